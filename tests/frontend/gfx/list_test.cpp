/*
 * Tests a list of allocated items and the allocator beneath it. Items are placed at the front or
 * behind a given node, found through the node before them, removed, and finally freed through a
 * callback that records their order. The fixture's live-block count confirms that every block is
 * returned. A second test forces allocation failure through the fixture's counter, then checks the
 * result code and that calloc memory comes back zeroed.
 */
#include <cstdint>
#include <vector>

#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::GfxTest;

// Items handed to the destroy callback, in the order it saw them; cleared before use.
std::vector<void*> gFreed;
// Records the item before releasing it, so the test can check which items LST_destroy passed and
// in what order.
void recordFree(void* item) {
  gFreed.push_back(item);
  ZVG_freeListed(item);
}

TEST_F(GfxTest, ListKeepsItemsInInsertionPlaces) {
  ZVGList* list = LST_create();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(LST_first(list), nullptr);
  void* a = ZVG_allocListed(16);
  void* b = ZVG_allocListed(16);
  void* c = ZVG_allocListed(16);
  void* stranger = ZVG_allocListed(16);
  LST_add(list, a, list->head);
  LST_add(list, b, list->head);   // front: b a
  LST_add(list, c, LST_node(a));  // behind a: b a c
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(LST_first(list), b);
  // LST_findPrev gives the node before an item: the head for the first item, and nullptr for an
  // item that was never added.
  EXPECT_EQ(LST_findPrev(list, b), list->head);
  EXPECT_EQ(LST_findPrev(list, c), LST_node(a));
  EXPECT_EQ(LST_findPrev(list, stranger), nullptr);

  // Removal takes the predecessor node, not the item, and returns the item; its memory stays with
  // the caller, hence the free below.
  EXPECT_EQ(LST_remove(list, LST_findPrev(list, a)), a);  // b c
  EXPECT_EQ(list->count, 2);
  EXPECT_EQ(LST_findPrev(list, c), LST_node(b));
  ZVG_freeListed(a);

  gFreed.clear();
  LST_destroy(list, recordFree);
  // Destroy hands over the remaining items from front to back.
  EXPECT_EQ(gFreed, (std::vector<void*>{b, c}));
  ZVG_freeListed(stranger);
  ZVG_freeListed(nullptr);
  EXPECT_EQ(gfxtest::gLiveBlocks, 0);
}

TEST_F(GfxTest, AllocationFailuresAreReported) {
  // At 0 the fixture's next allocation fails; -1 below lets allocations succeed again.
  gfxtest::gFailAfter = 0;
  EXPECT_EQ(ZVG_allocListed(8), nullptr);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_MEMORY);
  EXPECT_EQ(LST_create(), nullptr);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_MEMORY);
  gfxtest::gFailAfter = -1;
  // A product beyond the address space is refused before the hook is asked.
  EXPECT_EQ(ZVG_calloc(SIZE_MAX / 2, 4), nullptr);
  EXPECT_EQ(gfxtest::gLiveBlocks, 0);
  auto* p = static_cast<uint8_t*>(ZVG_calloc(3, 5));
  ASSERT_NE(p, nullptr);
  // 3 * 5 = 15 bytes, each expected zero.
  for (int i = 0; i < 15; i++) EXPECT_EQ(p[i], 0);
  ZVG_free(p);
}

}  // namespace
