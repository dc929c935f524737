/*
 * Tests ListBox and SimpleList layout through the WidgetTest fixture. It covers when the vertical
 * bar appears and goes, follow-end scrolling, selection memos, sorted inserts, and column flow
 * with sideways scrolling. ListBoxTest builds a 600x400 MemoLog panel that records its memos into
 * memos, places the list inside it, and makes 50x10 rows that record their own memos into
 * rowMemos. Each test can then check both where rows stand and which memos reach the list's parent
 * and the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ui/list_box.h"
#include "frontend/ui/natural_compare.h"
#include "frontend/ui/scroll_bar.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

class ListBoxTest : public WidgetTest {
 protected:
  // The list goes at 10,10 inside the panel, with the given width and height.
  ListBox* box(int32_t w, int32_t h) {
    panel = add<MemoLog>(root, "panel", {0, 0, 600, 400}, &memos);
    return put(panel, new ListBox("list", w, h), {10, 10, 10 + w, 10 + h});
  }
  // A row 10 pixels high that logs the memos it gets.
  Gadget* row(const char* name) {
    auto* g = new MemoLog(name, &rowMemos);
    g->SetSize(50, 10);
    return g;
  }
  MemoLog* panel = nullptr;
  std::vector<std::string> memos, rowMemos;
};

// Three 10-pixel rows fit in 40 pixels. The fourth makes the content as tall as the list and adds
// the bar, which takes 15 pixels of the list area's width.
TEST_F(ListBoxTest, ContentAsTallAsTheListGetsABar) {
  ListBox* b = box(100, 40);
  for (const char* n : {"a", "b", "c"}) b->AddItem(row(n), nullptr);
  EXPECT_EQ(b->VBar(), nullptr);
  b->AddItem(row("d"), nullptr);
  ASSERT_NE(b->VBar(), nullptr);
  EXPECT_EQ(b->ListArea()->Width(), 100 - 15);
  // ItemAt returns nullptr for indexes outside 0 to count - 1.
  EXPECT_EQ(b->ItemAt(4), nullptr);
  EXPECT_EQ(b->ItemAt(-1), nullptr);
  EXPECT_EQ(b->ItemAt(3)->Name(), std::string("d"));
  // Rows leave: the bar goes again.
  b->RemoveItem(0, true);
  EXPECT_EQ(b->VBar(), nullptr);
  FlushDestroyedGadgets();
}

// Eight rows make 80 pixels of content in a 40-pixel list, so the bar's maximum is 80 - 40 + 1 =
// 41, and row 7 at y 70 moves to 70 - 41 = 29.
TEST_F(ListBoxTest, FollowEndStaysAtTheBottomUnlessScrolledUp) {
  ListBox* b = box(100, 40);
  b->SetFollowEnd(true);
  for (int i = 0; i < 8; i++) b->AddItem(row("r"), nullptr);
  ASSERT_NE(b->VBar(), nullptr);
  EXPECT_EQ(b->VBar()->GetPosition(), b->VBar()->maximum);
  EXPECT_EQ(b->VBar()->maximum, 80 - 40 + 1);
  EXPECT_EQ(b->ItemAt(7)->GetY(), 70 - 41);
  EXPECT_TRUE(b->ItemAt(7)->IsShown());
  // Once the list is scrolled to 5, adding a row leaves the position alone.
  b->VBar()->SetPosition(5);
  b->AddItem(row("r"), nullptr);
  EXPECT_EQ(b->VBar()->GetPosition(), 5);
}

TEST_F(ListBoxTest, SelectionMemosOnRemoveAndReclick) {
  ListBox* b = box(100, 100);
  auto* a = b->ItemAt(b->AddItem(row("a"), nullptr));
  b->AddItem(row("b"), nullptr);
  ClickMemo click(a, 1);
  b->ListArea()->OnMemo(click);
  EXPECT_EQ(b->selectedIndex, 0);
  rowMemos.clear();
  memos.clear();
  // Clicking the selected row again unselects and reselects it, and the list sends one ClickMemo
  // up to the panel.
  b->ListArea()->OnMemo(click);  // the same row again
  EXPECT_EQ(rowMemos, (std::vector<std::string>{"ListItemUnSelectMemo ListArea",
                                                "ListItemSelectMemo ListArea"}));
  EXPECT_EQ(memos, std::vector<std::string>{"ClickMemo list"});
  rowMemos.clear();
  // Removing the selected row unselects it and leaves no selection.
  b->RemoveItem(0, true);
  EXPECT_EQ(rowMemos, std::vector<std::string>{"ListItemUnSelectMemo ListArea"});
  EXPECT_EQ(b->ListArea()->SelectedIndex(), -1);
  EXPECT_EQ(b->SelectedItem(), nullptr);
  // Out-of-range selections are ignored.
  b->SelectIndex(5);
  b->SelectIndex(-2);
  EXPECT_EQ(b->ListArea()->SelectedIndex(), -1);
  b->SelectIndex(0);
  EXPECT_EQ(b->SelectedItem()->Name(), std::string("b"));
  FlushDestroyedGadgets();
}

TEST_F(ListBoxTest, SortedInsertAndScrollingMovesRows) {
  ListBox* b = box(100, 30);
  auto byName = [](Gadget* x, Gadget* y) -> int32_t {
    return std::string(x->Name()).compare(y->Name());
  };
  // The rows end up in name order whatever the insertion order.
  for (const char* n : {"c", "a", "d", "b", "b2"}) b->AddItem(row(n), byName);
  std::string order;
  for (int i = 0; i < b->ItemCount(); i++) order += std::string(b->ItemAt(i)->Name()) + " ";
  EXPECT_EQ(order, "a b b2 c d ");
  ASSERT_NE(b->VBar(), nullptr);
  // Five rows are 50 pixels in a 30-pixel list: 50 - 30 + 1 = 21.
  EXPECT_EQ(b->VBar()->maximum, 21);
  memos.clear();
  // The down button scrolls by one pixel, and the list reports a ScrollMemo to the panel.
  ClickMemo down(b->VBar()->down, 1);
  b->VBar()->OnMemo(down);
  EXPECT_EQ(memos, std::vector<std::string>{"ScrollMemo list"});
  EXPECT_EQ(b->ItemAt(0)->GetY(), -1);
  // At position 20, row 0 sits at -20, above the list, and is hidden, while row 4 at 20 ends at
  // the list's bottom and is shown.
  b->VBar()->SetPosition(20);
  ScrollMemo scrolled(b->VBar());
  b->OnMemo(scrolled);
  EXPECT_FALSE(b->ItemAt(0)->IsShown());
  EXPECT_TRUE(b->ItemAt(4)->IsShown());
  paint();
}

// Sorted inserts move only the rows after the new one; the rows stand where
// a whole new layout puts them, scrolled or not.
TEST_F(ListBoxTest, SortedInsertsMatchAWholeLayout) {
  ListBox* b = box(100, 95);
  auto byName = [](Gadget* x, Gadget* y) -> int32_t {
    return NaturalCompare(x->Name(), y->Name());
  };
  std::vector<std::string> names;
  // A fixed-seed linear congruential sequence gives the same 60 names, possibly with repeats, on
  // each run.
  uint32_t seed = 5;
  for (int i = 0; i < 60; i++) {
    seed = seed * 1103515245u + 12345u;
    names.push_back("r" + std::to_string((seed >> 16) % 100));
  }
  auto places = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < b->ItemCount(); i++) {
      Gadget* r = b->ItemAt(i);
      out.push_back(std::string(r->Name()) + "@" + std::to_string(r->GetY()) +
                    (r->IsShown() ? "+" : "-"));
    }
    return out;
  };
  for (size_t i = 0; i < names.size(); i++) {
    b->AddItem(row(names[i].c_str()), byName);
    // After 21 rows the list is scrolled to 37, so the remaining inserts happen while scrolled.
    if (i == 20) {
      b->VBar()->SetPosition(37);
      ScrollMemo scrolled(b->VBar());
      b->OnMemo(scrolled);
    }
  }
  const auto incremental = places();
  // Invalidate lays the whole list out again, which must put each row where the sorted inserts
  // left it.
  b->ListArea()->Invalidate();
  EXPECT_EQ(incremental, places());
  for (int i = 1; i < b->ItemCount(); i++) {
    EXPECT_LE(NaturalCompare(b->ItemAt(i - 1)->Name(), b->ItemAt(i)->Name()), 0);
  }
  EXPECT_EQ(b->ItemAt(0)->GetY(), -37) << "the scroll position stays";
}

// Rows flow down a column until the next would end below the list, then
// start the next column at the previous column's widest row.
TEST_F(ListBoxTest, ColumnFlowFillsColumnsAndScrollsSideways) {
  panel = add<MemoLog>(root, "panel", {0, 0, 600, 400}, &memos);
  // The list is 120 by 30, so three 10-pixel rows fill a column.
  auto* list = put(panel, new SimpleList("flow"), {10, 10, 130, 40});
  list->SetColumnFlow(true);
  const int widths[] = {50, 70, 40, 30, 30, 60, 20};
  for (int w : widths) {
    Gadget* r = row("r");
    r->SetSize(w, 10);
    list->AddItem(r, nullptr);
  }
  std::vector<std::pair<int32_t, int32_t>> at;
  for (int i = 0; i < list->ItemCount(); i++)
    at.emplace_back(list->ItemAt(i)->GetX(), list->ItemAt(i)->GetY());
  // The first column's widest row is 70, so the second column starts at 70. Its widest row is 60,
  // so the third starts at 130, and the content is 150 wide.
  EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{
                    {0, 0}, {0, 10}, {0, 20}, {70, 0}, {70, 10}, {70, 20}, {130, 0}}));
  EXPECT_EQ(list->ContentWidth(), 70 + 60 + 20);
  EXPECT_EQ(list->ContentHeight(), 29);
  EXPECT_FALSE(list->NeedsVScroll());
  EXPECT_TRUE(list->NeedsHScroll());
  EXPECT_FALSE(list->ItemAt(6)->IsShown()) << "its column starts at the list's right edge";
  list->ScrollV(20);
  EXPECT_EQ(list->ItemAt(1)->GetY(), 10) << "columns do not scroll vertically";
  // Scrolling 70 to the right moves each row left by 70: row 3 from 70 to 0, and row 6 from 130 to
  // 60.
  list->ScrollH(70);
  EXPECT_EQ(list->ItemAt(3)->GetX(), 0);
  EXPECT_EQ(list->ItemAt(6)->GetX(), 60);
  EXPECT_TRUE(list->ItemAt(6)->IsShown());
  EXPECT_FALSE(list->ItemAt(0)->IsShown()) << "scrolled off to the left";
  // Removing a row flows the rest again.
  list->RemoveItem(0, true);
  // Without the 50-pixel row, the first column holds the rows 70, 40 and 30 wide. The former row 3
  // therefore ends that column at y 20, and the next row starts a new column at y 0.
  EXPECT_EQ(list->ItemAt(2)->GetY(), 20);
  EXPECT_EQ(list->ItemAt(3)->GetY(), 0);
  FlushDestroyedGadgets();
}

}  // namespace
}  // namespace uitest
