/*
 * Tests for ComboBox: ordering and selection of keys, values not in the list, disabling items, and
 * the drop-down list pop-up. ComboLog is the panel that holds the box. It turns each memo reaching
 * it into a line of class name and sender name, and adds the selected text for selection memos;
 * tests compare those lines with the ones they expect. combo() builds a new panel each time it is
 * called, so selection memos sent while the keys are added are already in memos.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ui/combo_box.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/scroll_bar.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

// Keeps "Class sender key" for selections.
class ComboLog : public Gadget {
 public:
  // log_ points at the fixture's vector, which outlives the panel.
  ComboLog(const char* name, std::vector<std::string>* log) : Gadget(name), log_(log) {}
  // Logs every memo, then returns false.
  bool OnMemo(GadgetMemo& memo) override {
    std::string line = std::string(memo.ClassName()) + " " + memo.sender->Name();
    if (memo.IsA(ComboSelectMemo::kClassName)) {
      // The downcast is made only after IsA has confirmed the memo's class.
      line += " " + static_cast<ComboSelectMemo&>(memo).GetText();
    }
    log_->push_back(line);
    return false;
  }

 private:
  std::vector<std::string>* log_;
};

class ComboBoxTest : public WidgetTest {
 protected:
  // Makes a ComboLog covering the 640 x 480 screen, puts the box inside it at r, and adds the keys
  // in the given order.
  ComboBox* combo(ZVGRect r, const std::vector<const char*>& keys) {
    panel = add<ComboLog>(root, "panel", {0, 0, 640, 480}, &memos);
    auto* c = put(panel, new ComboBox("combo"), r);
    for (const char* k : keys) c->AddItem(k);
    return c;
  }
  // Releasing the button over a row, as the pointer does.
  static void clickRow(Gadget* row) {
    row->OnMouseEnter();
    row->OnMouseDown(1, 1, 1);
    row->OnMouseUp(1, 1, 1);
  }
  ComboLog* panel = nullptr;
  std::vector<std::string> memos;
};

TEST_F(ComboBoxTest, ItemsInNaturalOrderAndTheFirstIsSelected) {
  // Keys sort with numbers compared by value: -5, 7, 007, 9 x, 10 x, abc. Both "7" and "007" are
  // kept, with "7" first, but the repeated "7" is dropped. The first key added, "10 x", is
  // selected with one memo.
  ComboBox* c = combo({40, 40, 240, 60}, {"10 x", "9 x", "007", "7", "-5", "abc", "7"});
  EXPECT_EQ(memos, std::vector<std::string>{"ComboSelectMemo combo 10 x"}) << "one memo, first key";
  EXPECT_EQ(c->ItemCount(), 6) << "the repeated key adds nothing";
  std::vector<std::string> order(c->Items().begin(), c->Items().end());
  EXPECT_EQ(order, (std::vector<std::string>{"-5", "7", "007", "9 x", "10 x", "abc"}));
  memos.clear();
  c->SelectIndex(2, true);
  EXPECT_EQ(c->GetSelectedText(), "007");
  EXPECT_STREQ(c->GetText(), "007");
  // Index 6 (one past the end), index -1 and an unknown key change nothing and send nothing.
  // Select with false changes the selection silently, so only the memo for "007" is recorded.
  c->SelectIndex(6, true);
  c->SelectIndex(-1, true);
  c->Select("missing", true);
  c->Select("abc", false);
  EXPECT_EQ(memos, std::vector<std::string>{"ComboSelectMemo combo 007"});
  EXPECT_EQ(c->GetSelectedText(), "abc");
  // Clear removes the items and the selection. The next AddItem selects its key again.
  c->Clear();
  EXPECT_EQ(c->ItemCount(), 0);
  EXPECT_EQ(c->GetSelectedText(), "");
  c->AddItem("z");
  EXPECT_EQ(c->GetSelectedText(), "z") << "an emptied box selects its next first key";
}

// A stored value the list does not offer is shown as it is, with nothing
// selected; one it offers is selected as by Select.
TEST_F(ComboBoxTest, AValueOutsideTheListIsShownNotReplaced) {
  ComboBox* c = combo({40, 40, 240, 60}, {"00 a", "01 b"});
  memos.clear();
  // "07" is not a key, so it is shown as text while the selection stays empty and no memo is sent.
  c->ShowValue("07", true);
  EXPECT_STREQ(c->GetText(), "07");
  EXPECT_EQ(c->GetSelectedText(), "");
  EXPECT_TRUE(memos.empty());
  c->ShowValue("01 b", true);
  EXPECT_EQ(c->GetSelectedText(), "01 b");
  EXPECT_EQ(memos, std::vector<std::string>{"ComboSelectMemo combo 01 b"});
}

TEST_F(ComboBoxTest, DisablingTheSelectedAndTheLastEnabledItem) {
  ComboBox* c = combo({40, 40, 240, 60}, {"a", "b", "c"});
  c->Select("b", false);
  memos.clear();
  // An unknown key is ignored, and it is not recorded as disabled afterwards.
  c->DisableItem("missing");
  EXPECT_FALSE(c->IsItemDisabled("missing"));
  // Disabling the selected key moves the selection to the first enabled key, "a", and sends a memo
  // for it.
  c->DisableItem("b");
  EXPECT_EQ(memos, std::vector<std::string>{"ComboSelectMemo combo a"});
  c->DisableItem("c");
  EXPECT_EQ(c->GetSelectedText(), "a") << "not the selection: nothing moves";
  memos.clear();
  // Disabling the last enabled key sends nothing and leaves "a" selected, but it sets GF_DISABLED
  // on the box itself. EnableAllItems clears both that flag and the disabled items.
  c->DisableItem("a");
  EXPECT_TRUE(memos.empty());
  EXPECT_EQ(c->GetSelectedText(), "a");
  EXPECT_TRUE(c->flags & GF_DISABLED);
  c->EnableAllItems();
  EXPECT_FALSE(c->flags & GF_DISABLED);
  EXPECT_FALSE(c->IsItemDisabled("b"));
}

TEST_F(ComboBoxTest, TwelveItemsDropNineRowsWithABar) {
  std::vector<std::string> keys;
  for (int i = 1; i <= 12; i++) keys.push_back("item " + std::to_string(i));
  ComboBox* c = combo({40, 40, 240, 60}, {});
  for (const auto& k : keys) c->AddItem(k);
  c->DisableItem("item 3");
  // Click(1) opens the drop list: a PopUp, front-most on the root, holding a ListBox that bears
  // the box's name.
  c->Click(1);
  PopUp* pop = c->DropList();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(root->firstChild, pop) << "front-most on the root";
  auto* list = static_cast<ListBox*>(pop->FindChild("combo"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ItemCount(), 12);
  Gadget* first = list->ItemAt(0);
  const int32_t rowH = first->Height();  // the font's height + 1
  // The widest key, "item 10", takes 7 * 8 = 56 pixels, and the list adds 1 + 2 + 21, for 80 in
  // all.
  const int32_t w = 7 * 8 + 1 + 2 + 21;  // "item 10": 7 characters of 8 pixels
  // Twelve items show only nine rows, so the list has a vertical bar and no horizontal one. Its
  // rows are 17 pixels narrower than the list.
  EXPECT_EQ(list->Height(), 9 * rowH);
  EXPECT_EQ(list->Width(), w);
  ASSERT_NE(list->VBar(), nullptr);
  EXPECT_EQ(list->HBar(), nullptr);
  EXPECT_EQ(first->Width(), w - 17);
  EXPECT_STREQ(first->Name(), "item 1");
  EXPECT_TRUE(list->ItemAt(2)->flags & GF_DISABLED) << "item 3";
  // The pop-up's top is the box's bottom, 60, and the pop-up is 2 pixels taller than its nine
  // rows.
  EXPECT_EQ(pop->AbsRect().top, 60) << "directly below the box";
  EXPECT_EQ(pop->Height(), 9 * rowH + 2);
  paint();

  memos.clear();
  // Clicking the fourth row first sends the selection of "item 4", then a ClickMemo from the box.
  // The box forgets the pop-up at once; the pop-up is only marked dying until the flush.
  clickRow(list->ItemAt(3));
  EXPECT_EQ(memos, (std::vector<std::string>{"ComboSelectMemo combo item 4", "ClickMemo combo"}));
  EXPECT_EQ(c->DropList(), nullptr);
  EXPECT_TRUE(pop->IsDying());
  FlushDestroyedGadgets();
}

TEST_F(ComboBoxTest, ShortListsHaveNoBarAndLowBoxesOpenUpward) {
  // Placed at 440..460, near the bottom of the 480-high screen, the box opens its list upward,
  // with the pop-up's bottom at the box's top, 440. Three rows need no bar, so the rows are only 6
  // pixels narrower than the list.
  ComboBox* c = combo({40, 440, 240, 460}, {"a", "b", "c"});
  c->Click(1);
  PopUp* pop = c->DropList();
  ASSERT_NE(pop, nullptr);
  auto* list = static_cast<ListBox*>(pop->FindChild("combo"));
  const int32_t rowH = list->ItemAt(0)->Height();
  EXPECT_EQ(list->VBar(), nullptr);
  EXPECT_EQ(list->HBar(), nullptr);
  EXPECT_EQ(list->ItemAt(0)->Width(), list->Width() - 6);
  EXPECT_EQ(pop->AbsRect().bottom, 440) << "above the box";
  EXPECT_EQ(pop->Height(), 3 * rowH + 3);

  // Released outside: the pop-up goes, and the box forgets it.
  memos.clear();
  // A release at (-5, -5) lies outside the pop-up. It closes the pop-up without a memo, and the
  // box forgets it.
  pop->OnMouseUp(-5, -5, 1);
  EXPECT_EQ(c->DropList(), nullptr);
  EXPECT_TRUE(memos.empty());
  // A list taken away with the root's children is not touched again.
  c->Click(1);
  ASSERT_NE(c->DropList(), nullptr);
  // Destroying the pop-up directly also leaves the box without a list after the flush, and the
  // next Click opens a fresh one.
  c->DropList()->Destroy();
  FlushDestroyedGadgets();
  EXPECT_EQ(c->DropList(), nullptr);
  c->Click(1);
  EXPECT_NE(c->DropList(), nullptr);
  // The box dies with its list open.
  panel->Destroy();
  FlushDestroyedGadgets();
  EXPECT_EQ(root->firstChild, nullptr);
}

// A key too wide for the field ends in "..." after the longest prefix that
// leaves room, less one character: it looks like a box showing that text.
TEST_F(ComboBoxTest, WideTextIsShortenedWithDots) {
  // The 100-wide box gets the long key, and a second box at y = 100 gets the literal "abcde...".
  // Both use alignment 3. Each pair of pixels 60 rows apart must match.
  ComboBox* wide = combo({40, 40, 140, 60}, {"abcdefghijklmn"});
  auto* same = put(panel, new ComboBox("same"), {40, 100, 140, 120});
  same->AddItem("abcde...");
  wide->SetTextAlign(3);
  same->SetTextAlign(3);
  paint();
  int differing = 0, inked = 0;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 100; x++) {
      differing += pixel(40 + x, 40 + y) != pixel(40 + x, 100 + y);
      // Counts pixels that differ from the background at (41, 50), to show that text was really
      // drawn and the match is not between two empty boxes.
      inked += pixel(40 + x, 40 + y) != pixel(41, 50);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 100);
}

}  // namespace
}  // namespace uitest
