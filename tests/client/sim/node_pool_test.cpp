/*
 * Tests NodePool, a fixed array of elements that hands slots out to a PooledList through the free
 * list the list was built on. New takes the most recently freed slot, or the next unused array
 * slot, and stamps the list's live tag on it. Delete swaps in the freed tag and returns the slot,
 * and it refuses anything it cannot match to this pool and this list.
 */
#include "client/sim/node_pool.h"

#include <gtest/gtest.h>

#include "client/sim/pool_sizes.h"

namespace {

struct Element : ListNode {
  int32_t payload = 0;
};

constexpr int32_t kListId = kSmokeEmitterListId;
// Tags the tests expect New and Delete to stamp on an element: each ORs the list id into a
// different fixed high part, so the same element reads kAlive while in the list and kFreed after.
constexpr uint32_t kAlive = 0x7EF10000u | kListId;
constexpr uint32_t kFreed = 0x1ED30000u | kListId;

struct PoolFixture : ::testing::Test {
  // The list is built after Create so it binds to this pool's free list; TearDown releases it
  // ahead of the pool.
  void make(int32_t capacity) {
    pool.Create(capacity);
    list = std::make_unique<PooledList<Element>>(kListId, pool.FreeList());
  }
  void TearDown() override { list.reset(); }
  NodePool<Element> pool;
  std::unique_ptr<PooledList<Element>> list;
};

TEST_F(PoolFixture, SingleElementIsReusedAndRetagged) {
  make(1);
  // New is static: the pool is reached only through the free list the list was constructed with.
  Element* a = NodePool<Element>::New(*list);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag, kAlive);
  EXPECT_TRUE(pool.Delete(*list, a));
  EXPECT_EQ(a->tag, kFreed);
  EXPECT_EQ(NodePool<Element>::New(*list), a);
  EXPECT_EQ(a->tag, kAlive);
}

TEST_F(PoolFixture, HandsOutInArrayOrderUntilExhausted) {
  make(3);
  Element* e[3];
  for (auto& p : e) p = NodePool<Element>::New(*list);
  // Unused slots come out in array order, so with capacity 3 the third New is e[0]+2 and a fourth
  // finds nothing.
  EXPECT_EQ(e[1], e[0] + 1);
  EXPECT_EQ(e[2], e[0] + 2);
  EXPECT_EQ(NodePool<Element>::New(*list), nullptr);
  EXPECT_EQ(list->count(), 3);
  // Last freed, first handed out.
  pool.Delete(*list, e[0]);
  pool.Delete(*list, e[2]);
  EXPECT_EQ(NodePool<Element>::New(*list), e[2]);
  EXPECT_EQ(NodePool<Element>::New(*list), e[0]);
}

TEST_F(PoolFixture, DeletingTheCursorElementMovesTheCursorOn) {
  make(4);
  Element* e[3];
  for (auto& p : e) p = NodePool<Element>::New(*list);
  // Next returns the cursor element and advances, so after one call the cursor sits on e[1];
  // deleting e[1] must step the cursor to e[2] so the walk carries on without ending early.
  list->First();
  EXPECT_EQ(list->Next(), e[0]);
  EXPECT_EQ(list->cursor(), e[1]);
  pool.Delete(*list, e[1]);
  EXPECT_EQ(list->cursor(), e[2]);
  EXPECT_EQ(list->Next(), e[2]);
  EXPECT_EQ(list->Next(), nullptr);
}

TEST_F(PoolFixture, FreeingTwiceOrFromTheWrongListIsRefused) {
  make(2);
  Element* a = NodePool<Element>::New(*list);
  ASSERT_TRUE(pool.Delete(*list, a));
  EXPECT_FALSE(pool.Delete(*list, a));
  EXPECT_FALSE(pool.Delete(*list, nullptr));
  // Had the second free gone through, `a` would now be handed out twice.
  Element* first = NodePool<Element>::New(*list);
  Element* second = NodePool<Element>::New(*list);
  EXPECT_NE(first, second);
  EXPECT_EQ(NodePool<Element>::New(*list), nullptr);

  // Same pool and free list but another list id: an element filed under kListId is not freed
  // through it.
  PooledList<Element> other(kDebrisListId, pool.FreeList());
  EXPECT_FALSE(pool.Delete(other, first));
  Element stranger;
  stranger.tag = kAlive;
  // Carrying a live tag is not enough when the element is not one of the pool's slots.
  EXPECT_FALSE(pool.Delete(*list, &stranger));
  EXPECT_EQ(list->count(), 2);
}

TEST_F(PoolFixture, AddressesOutsideThePoolAreRefusedUnread) {
  make(2);
  Element* first = NodePool<Element>::New(*list);
  NodePool<Element>::New(*list);
  // One past the array: never read (the sanitizer would see it).
  EXPECT_FALSE(pool.Delete(*list, first + 2));
  // An element of another pool, alive in a list with the same id.
  NodePool<Element> otherPool;
  otherPool.Create(1);
  PooledList<Element> otherList(kListId, otherPool.FreeList());
  Element* foreign = NodePool<Element>::New(otherList);
  ASSERT_NE(foreign, nullptr);
  // Its tag equals kAlive exactly, so only its address can tell it apart from this pool's own
  // elements.
  EXPECT_FALSE(pool.Delete(*list, foreign));
  EXPECT_FALSE(pool.Delete(otherList, foreign));  // not this pool's list
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(otherList.count(), 1);
  // Its own pool still accepts it, so the refusals above came from the pool mismatch alone.
  EXPECT_TRUE(otherPool.Delete(otherList, foreign));
}

TEST_F(PoolFixture, EmptyPoolRefusesEveryRequest) {
  // Zero capacity: Create succeeds, and New has no slot to give.
  make(0);
  EXPECT_EQ(pool.Capacity(), 0);
  EXPECT_EQ(NodePool<Element>::New(*list), nullptr);
}

}  // namespace
