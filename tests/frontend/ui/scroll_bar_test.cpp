#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ui/scroll_bar.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

class ScrollBarTest : public WidgetTest {
 protected:
  // A vertical bar 15 wide and 150 long: travel 150 - 45 = 105.
  ScrollBar* bar(int32_t maximum = 9) {
    panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
    auto* b = put(panel, new ScrollBar("bar", 15, 150, false), {10, 10, 25, 160});
    b->Invalidate();
    b->maximum = maximum;
    return b;
  }
  int32_t scrolls() const {
    int32_t n = 0;
    for (const auto& m : memos) n += m == "ScrollMemo bar";
    return n;
  }
  MemoLog* panel = nullptr;
  std::vector<std::string> memos;
};

TEST_F(ScrollBarTest, SetPositionClampsWithoutSnappingAndPlacesTheThumb) {
  ScrollBar* b = bar(9);
  b->step = 2;
  struct Case {
    int32_t value, position, thumb;
  } cases[] = {{20, 9, 15 + 105}, {-4, 0, 15}, {3, 3, 15 + 35}};
  for (const Case& c : cases) {
    b->SetPosition(c.value);
    EXPECT_EQ(b->GetPosition(), c.position) << c.value;
    EXPECT_EQ(b->ThumbAlong(), c.thumb) << c.value;
  }
  EXPECT_EQ(scrolls(), 0);
}

TEST_F(ScrollBarTest, PagingMovesWholeStepsOfAPage) {
  struct Case {
    int32_t page, step, expected;
  } cases[] = {{3, 2, 2}, {1, 2, 0}, {3, 1, 3}, {3, 0, 3}, {3, -5, 3}};
  for (const Case& c : cases) {
    ScrollBar* b = bar(9);
    b->page = c.page;
    b->step = c.step;
    b->OnMouseDown(5, 100, 1);  // below the thumb
    EXPECT_EQ(b->GetPosition(), c.expected) << c.page << "/" << c.step;
    EXPECT_EQ(b->paging, 1);
    b->OnMouseUp(5, 100, 1);
    EXPECT_EQ(b->paging, 0);
    b->OnMouseDown(5, 16, 1);  // above
    EXPECT_EQ(b->GetPosition(), 0);
    panel->Destroy();
  }
  FlushDestroyedGadgets();
}

TEST_F(ScrollBarTest, ArrowsStepAndTellTheParent) {
  ScrollBar* b = bar(9);
  ClickMemo down(b->down, 1), up(b->up, 1);
  EXPECT_TRUE(b->OnMemo(down));
  EXPECT_TRUE(b->OnMemo(down));
  EXPECT_TRUE(b->OnMemo(up));
  EXPECT_EQ(b->GetPosition(), 1);
  EXPECT_EQ(scrolls(), 3);
  b->SetPosition(9);
  EXPECT_TRUE(b->OnMemo(down));
  EXPECT_EQ(b->GetPosition(), 9);
}

TEST_F(ScrollBarTest, DragFollowsInsideTheBandAndRestoresTheStartOutside) {
  ScrollBar* b = bar(9);
  b->SetPosition(3);  // thumb at 15 + 35 = 50
  MouseDownMemo press(b->thumb, 1, 7, 7);
  b->OnMemo(press);
  EXPECT_EQ(b->grab, 50);
  // 35 pixels on: the thumb follows the pointer, centred.
  MouseMoveMemo move(b->thumb, 1, 7, 7 + 35);
  EXPECT_TRUE(b->OnMemo(move));
  EXPECT_EQ(b->ThumbAlong(), 85);
  EXPECT_EQ(b->GetPosition(), 6);
  // 51 pixels to the side of the bar: back where the drag began.
  MouseMoveMemo away(b->thumb, 1, 15 + 51, 7);
  b->OnMemo(away);
  EXPECT_EQ(b->GetPosition(), 3);
  EXPECT_EQ(b->ThumbAlong(), 50);
  // Back inside the band it follows again; it never leaves the track.
  MouseMoveMemo back(b->thumb, 1, 15 + 50, 7 + 500);
  b->OnMemo(back);
  EXPECT_EQ(b->ThumbAlong(), 150 - 30);
  EXPECT_EQ(b->GetPosition(), 9);
}

TEST_F(ScrollBarTest, DegenerateRangesAndShortBarsAreSafe) {
  ScrollBar* b = bar(0);  // maximum = minimum
  b->SetPosition(5);
  EXPECT_EQ(b->GetPosition(), 0);
  EXPECT_EQ(b->ThumbAlong(), 15);
  MouseMoveMemo move(b->thumb, 1, 7, 60);
  b->OnMemo(move);
  EXPECT_EQ(b->GetPosition(), 0);
  b->maximum = -3;  // an inverted range ends at the minimum
  b->SetPosition(2);
  EXPECT_EQ(b->GetPosition(), 0);
  b->OnMouseDown(5, 100, 1);
  EXPECT_EQ(b->GetPosition(), 0);

  // No longer than three thumbs: the thumb stays put and does not drag.
  auto* s = put(panel, new ScrollBar("short", 200, 15, true), {0, 200, 40, 215});
  s->Invalidate();
  s->maximum = 1000000;
  s->SetPosition(999999);
  EXPECT_EQ(s->ThumbAlong(), 15);
  MouseMoveMemo drag(s->thumb, 1, 30, 5);
  s->OnMemo(drag);
  EXPECT_EQ(s->GetPosition(), 999999);
  // A range past 32 bits wide still places the thumb inside the track.
  b->minimum = INT32_MIN;
  b->maximum = INT32_MAX;
  b->SetPosition(INT32_MAX);
  EXPECT_EQ(b->ThumbAlong(), 15 + 105);
  paint();
}

}  // namespace
}  // namespace uitest
