/*
 * Checks the two-state buttons. A toggle takes on a pressed look while on and flips on release.
 * Radio boxes exclude each other within a named group through RadioGroupRegistry, and the registry
 * follows deferred destruction. The disabled look of check and radio boxes is read back from
 * screen pixels. click() plays a full enter, down, up and leave sequence at (2, 2) with button 1.
 * Buttons sit under a MemoLog panel wherever their memos are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/two_state_button.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

class TwoStateTest : public WidgetTest {
 protected:
  static void click(Button* b) {
    b->OnMouseEnter();
    b->OnMouseDown(2, 2, 1);
    b->OnMouseUp(2, 2, 1);
    b->OnMouseLeave();
  }
  std::vector<std::string> memos;
};

TEST_F(TwoStateTest, ToggleLooksPressedWhileOnAndFlipsWhileHeld) {
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
  auto* t = put(panel, new TwoStateButton("t", "ab"), {10, 10, 60, 30});
  paint();
  // The top-left pixel of the frame, used to tell the pressed look from the unpressed one.
  const uint32_t offTopLeft = pixel(10, 10);
  click(t);
  EXPECT_TRUE(t->GetState());
  paint();
  const uint32_t onTopLeft = pixel(10, 10);
  EXPECT_NE(onTopLeft, offTopLeft) << "on looks pressed";
  // On and held under the mouse: the normal look.
  t->OnMouseEnter();
  t->OnMouseDown(2, 2, 1);
  paint();
  // Held down while on, the button shows the same pixel it had before the first click.
  EXPECT_EQ(pixel(10, 10), offTopLeft);
  t->OnMouseUp(2, 2, 1);
  EXPECT_FALSE(t->GetState());
  // There are two ClickMemos, one for each completed click.
  EXPECT_EQ(std::count(memos.begin(), memos.end(), "ClickMemo t"), 2);
}

TEST_F(TwoStateTest, RadioGroupExcludesAndReselectingStillClicks) {
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
  auto* a = put(panel, new RadioBox("a", "g1", "A"), {10, 10, 100, 30});
  auto* b = put(panel, new RadioBox("b", "g1", "B"), {10, 40, 100, 60});
  auto* other = put(panel, new RadioBox("o", "g2", "O"), {10, 70, 100, 90});
  // other is in group g2, so selecting in g1 later must leave it on.
  click(other);
  click(a);
  EXPECT_TRUE(a->GetState());
  click(b);
  EXPECT_FALSE(a->GetState());
  EXPECT_TRUE(b->GetState());
  EXPECT_TRUE(other->GetState()) << "another group is untouched";
  EXPECT_EQ(RadioGroupRegistry::GetSelected("g1"), b);
  b->Tick(1000);
  memos.clear();
  // Clicking the box that is already selected keeps it on and still sends a ClickMemo, between the
  // down and up memos.
  click(b);
  EXPECT_TRUE(b->GetState());
  EXPECT_EQ(memos, (std::vector<std::string>{"MouseEnterMemo b", "MouseDownMemo b", "ClickMemo b",
                                             "MouseUpMemo b", "MouseLeaveMemo b"}));
  // Destroy is deferred; each group disappears only when the flush frees its boxes.
  panel->Destroy();
  FlushDestroyedGadgets();
  EXPECT_FALSE(RadioGroupRegistry::HasGroup("g1"));
  EXPECT_FALSE(RadioGroupRegistry::HasGroup("g2"));
}

TEST_F(TwoStateTest, RegistryForgetsDeadBoxesAndIgnoresStrangers) {
  auto* page = add<MemoLog>(root, "page", {0, 0, 300, 300}, &memos);
  auto* only = put(page, new RadioBox("x", "solo", "X"), {0, 0, 50, 20});
  only->Select();
  ASSERT_EQ(RadioGroupRegistry::GetSelected("solo"), only);
  // A page rebuilt under the same group while the old one dies deferred.
  page->Destroy();
  auto* page2 = add<MemoLog>(root, "page2", {0, 0, 300, 300}, &memos);
  auto* fresh = put(page2, new RadioBox("y", "solo", "Y"), {0, 0, 50, 20});
  // Until the flush, the old box is still registered and selected, even though its page was
  // destroyed.
  EXPECT_EQ(RadioGroupRegistry::GetSelected("solo"), only) << "still alive until flushed";
  FlushDestroyedGadgets();
  EXPECT_EQ(RadioGroupRegistry::GetSelected("solo"), nullptr);
  // The group stays after the flush because fresh is still a member.
  EXPECT_TRUE(RadioGroupRegistry::HasGroup("solo"));
  fresh->Select();  // nothing left to turn off
  EXPECT_EQ(RadioGroupRegistry::GetSelected("solo"), fresh);

  // stranger belongs to another group and is never added to a tree, so both SetSelected calls are
  // ignored and neither creates a group.
  RadioBox stranger("s", "elsewhere", "S");
  RadioGroupRegistry::SetSelected("solo", &stranger);
  RadioGroupRegistry::SetSelected("missing", &stranger);
  EXPECT_EQ(RadioGroupRegistry::GetSelected("solo"), fresh);
  EXPECT_EQ(RadioGroupRegistry::GetSelected("missing"), nullptr);
  EXPECT_FALSE(RadioGroupRegistry::HasGroup("missing"));
  page2->Destroy();
  FlushDestroyedGadgets();
  EXPECT_FALSE(RadioGroupRegistry::HasGroup("solo"));
}

TEST_F(TwoStateTest, DisabledCheckHidesTheCrossButRadioKeepsItsDot) {
  // AutoSize replaces the placeholder rectangles.
  auto* check = put(root, new CheckBox("c", "Check"), {10, 10, 10, 10});
  check->AutoSize();
  auto* radio = put(root, new RadioBox("r", "dots", "Radio"), {10, 100, 10, 100});
  radio->AutoSize();
  Gfx::UseFont(nullptr);
  // Measures with the check box's own font, once no font is in use.
  check->GetFont().Use();
  const int32_t h = Gfx::TextHeight();
  ASSERT_GT(h, 8);
  // The width is 5 characters of "Check" at 8 pixels, a square box of side h, and 10 more pixels;
  // the height is h + 1.
  EXPECT_EQ(check->Width(), 5 * 8 + 10 + h);
  EXPECT_EQ(check->Height(), h + 1);
  check->SetState(true);
  radio->Select();
  // mid is the centre of the square box in both gadgets.
  const int32_t mid = h / 2;
  paint();
  EXPECT_EQ(pixel(10 + mid, 10 + mid), 0x000000u) << "cross";
  EXPECT_EQ(pixel(10 + 2, 10 + mid), 0x9C9A9Cu) << "box face";
  EXPECT_EQ(pixel(10 + mid, 100 + mid), 0x000000u) << "dot";
  check->SetEnabled(false);
  radio->SetEnabled(false);
  paint();
  // The face colour 0x9C9A9C with each channel halved gives 0x4E4D4E.
  const uint32_t mixed = 0x4E4D4E;
  EXPECT_EQ(pixel(10 + mid, 10 + mid), mixed) << "no cross, the mixed face";
  EXPECT_EQ(pixel(10 + mid, 100 + mid), 0x000000u) << "the dot stays";
  // The label is drawn in the mixed colour too.
  bool labelMixed = false;
  // The label starts after the box and a 5-pixel gap.
  for (int32_t x = 10 + h + 5; x < check->absRight; x++) {
    for (int32_t y = 13; y < check->absBottom; y++) labelMixed |= pixel(x, y) == mixed;
  }
  EXPECT_TRUE(labelMixed);
}

}  // namespace
}  // namespace uitest
