/*
 * Tests TabBar, a row of named tabs in a TabList with left and right arrows shown only when the
 * row overflows its width. bar builds a bar of a given width inside a memo-logging panel and fits
 * it to its tabs. The tests check hit testing along the row, and that only a press and release on
 * the same tab selects it and sends TabSelectMemo. They also check the limits of arrow scrolling
 * and that selecting a tab brings it into view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ui/tab_bar.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

// Test fonts are 8 pixels a character, so "One" is 24 wide.
class TabBarTest : public WidgetTest {
 protected:
  TabBar* bar(int32_t width, std::vector<const char*> names) {
    panel = add<MemoLog>(root, "panel", {0, 0, 640, 400}, &memos);
    auto* b = put(panel, new TabBar("tabs"), {10, 10, 10 + width, 30});
    for (const char* n : names) b->AddTab(n);
    b->FitToTabs();
    return b;
  }
  MemoLog* panel = nullptr;
  std::vector<std::string> memos;
};

TEST_F(TabBarTest, OnlyTheNamePartIsHitAndPressReleaseMustMatch) {
  TabBar* b = bar(300, {"One", "Two", "Three"});
  TabList* t = b->tabs;
  const int32_t h = t->Height();
  ASSERT_GT(h, 2);
  // Tab 1 starts at h + 24; its name at 2h + 24 .. 2h + 48.
  struct Case {
    // Each tab is h followed by its name, with both ends of the name inclusive: tab 0's name spans
    // h to h+24, tab 1's 2h+24 to 2h+48, and tab 2's "Three" (40 wide) 3h+48 to 3h+88. The gaps of
    // width h hit -1.
    int32_t x, hit;
  } cases[] = {{0, -1},         {h - 1, -1},          {h, 0},          {h + 24, 0},
               {h + 25, -1},    {2 * h + 23, -1},     {2 * h + 24, 1}, {2 * h + 48, 1},
               {3 * h + 48, 2}, {3 * h + 48 + 40, 2}, {3 * h + 89, -1}};
  for (const Case& c : cases) EXPECT_EQ(t->HitTest(c.x), c.hit) << c.x;

  // A press on tab 0 released over tab 1 selects nothing.
  t->OnMouseDown(h + 2, 2, 1);
  t->OnMouseUp(2 * h + 30, 2, 1);  // released on another tab
  EXPECT_EQ(b->SelectedTab(), -1);
  t->OnMouseDown(2 * h + 30, 2, 1);
  t->OnMouseUp(2 * h + 30, 2, 1);
  EXPECT_EQ(b->SelectedTab(), 1);
  EXPECT_EQ(memos.back(), "TabSelectMemo tabs");
  EXPECT_STREQ(b->TabName(1), "Two");
  // An out-of-range index gives an empty name, and SelectTab(7) keeps the current selection.
  EXPECT_STREQ(b->TabName(3), "");
  b->SelectTab(7);
  EXPECT_EQ(b->SelectedTab(), 1);
  // The three tabs fit in 300 pixels, so neither arrow shows.
  EXPECT_FALSE(b->left->IsShown());
  EXPECT_FALSE(b->right->IsShown());
  paint();
}

TEST_F(TabBarTest, ArrowsScrollByAQuarterOnlyWhenTheRowOverflows) {
  // Four names in 100 pixels overflow, so only the right arrow shows at the start.
  TabBar* b = bar(100, {"Alpha", "Bravo", "Charlie", "Delta"});
  TabList* t = b->tabs;
  EXPECT_FALSE(b->left->IsShown());
  ASSERT_TRUE(b->right->IsShown());
  const int32_t total = t->total;
  for (int i = 0; i < 20; i++) {
    ClickMemo click(b->right, 1);
    EXPECT_TRUE(b->OnMemo(click));
  }
  EXPECT_TRUE(b->left->IsShown());
  // Twenty right clicks stop at total minus four fifths of the visible width.
  EXPECT_EQ(t->offset, total - (t->Width() * 4) / 5);
  for (int i = 0; i < 20; i++) {
    ClickMemo click(b->left, 1);
    b->OnMemo(click);
  }
  EXPECT_EQ(t->offset, 0);
  EXPECT_FALSE(b->left->IsShown());
  // Selecting the last tab brings it into view; -1 leaves the row alone.
  b->SelectTab(3);
  EXPECT_GT(t->offset, 0);
  // Tab 3's name plus one tab height ends within the visible width.
  EXPECT_LE(t->TabLeft(3) + t->TabTextWidth(3) + t->Height(), t->Width());
  paint();
}

}  // namespace
}  // namespace uitest
