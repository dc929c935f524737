/*
 * Tests for buttons, help tags, frames, pop-ups and message boxes, driven on the WidgetTest
 * fixture's root. Most tests put widgets under a MemoLog panel that records each memo reaching it
 * as text in memos. They then call the mouse handlers and Tick directly, and compare the recorded
 * memos, the application's modal stack or painted pixels with what they expect. Widgets are
 * removed with Destroy followed by FlushDestroyedGadgets, and checks on the root's children are
 * made only after that flush.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/ui/button.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/sound_player.h"
#include "frontend/ui/static_bitmap.h"
#include "platform/os/system.h"
#include "tests/frontend/ui/widget_fixture.h"
#include "tools/sample_sounds/sound_writer.h"

namespace uitest {
namespace {

class ButtonTest : public WidgetTest {
 protected:
  // Places a Button named b with the given label inside parent at rectangle r, through the
  // fixture's put.
  Button* button(Gadget* parent, ZVGRect r, const char* text = "Go") {
    return put(parent, new Button("b", text), r);
  }
  // Press and release inside.
  static void click(Button* b) {
    // The pointer enters before the press, as it would for a real click.
    b->OnMouseEnter();
    b->OnMouseDown(2, 2, 1);
    b->OnMouseUp(2, 2, 1);
  }
  // Filled by the MemoLog panels with one string per memo, such as "ClickMemo b"; tests clear it
  // before the part they check.
  std::vector<std::string> memos;
};

TEST_F(ButtonTest, DoubleClicksNeedLessThan300MsByTheButtonsClock) {
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
  // Each gap gets a new button. Tick(1000) first moves that button's clock on, then gap ms pass
  // between the two clicks. 299 ms adds a DblClickMemo after the two clicks; 300 ms gives only the
  // two clicks.
  for (uint32_t gap : {299u, 300u}) {
    memos.clear();
    Button* b = button(panel, {10, 10, 60, 30});
    b->Tick(1000);
    click(b);
    b->Tick(gap);
    click(b);
    // rfind(prefix, 0) returns 0 only when the string starts with prefix. The predicate is
    // therefore true, and the memo dropped, only when it starts with neither Click nor Dbl.
    std::erase_if(memos,
                  [](const std::string& m) { return m.rfind("Click", 0) && m.rfind("Dbl", 0); });
    const std::vector<std::string> two{"ClickMemo b", "ClickMemo b"};
    const std::vector<std::string> dbl{"ClickMemo b", "ClickMemo b", "DblClickMemo b"};
    EXPECT_EQ(memos, gap == 299 ? dbl : two) << gap;
  }
}

TEST_F(ButtonTest, HeldRepeatClicksEveryIntervalAndStopsWhenTheMouseSlidesOff) {
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
  Button* b = button(panel, {10, 10, 60, 30});
  // With a 100 ms interval, seven 50 ms ticks (350 ms) while held give three clicks. Moving to x =
  // -5, outside the button, stops the repeats even through 500 ms more.
  b->SetRepeatInterval(100);
  b->OnMouseEnter();
  b->OnMouseDown(2, 2, 1);
  memos.clear();
  for (int i = 0; i < 7; i++) b->Tick(50);
  EXPECT_EQ(std::count(memos.begin(), memos.end(), "ClickMemo b"), 3);
  b->OnMouseMove(-5, 2);
  memos.clear();
  b->Tick(500);
  EXPECT_EQ(std::count(memos.begin(), memos.end(), "ClickMemo b"), 0);
}

TEST_F(ButtonTest, PressLeaveReleaseClicksNothingAndPlaysNoReleaseSound) {
  std::vector<std::string> sounds;
  // Every audio device made while the factory is in scope records into sounds. CachedSamples then
  // shows how many sound files were actually loaded.
  platform::ScopedAudioDeviceFactory factory(
      [&](const platform::AudioFormat&) { return std::make_unique<RecordingAudio>(&sounds); });
  write("press.wav", sound_writer::toneWav(1000, 20));
  write("release.wav", sound_writer::toneWav(1500, 20));
  // The default sounds are cleared again right after the button is made. The later counts still
  // rise, so the button keeps the sounds it had when it was built.
  Button::SetDefaultSounds("release.wav", "press.wav");
  app->effectsEnabled = 1;
  ASSERT_TRUE(app->StartSound());
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 300, 300}, &memos);
  Button* b = button(panel, {10, 10, 60, 30});
  Button::SetDefaultSounds(nullptr, nullptr);
  b->OnMouseEnter();
  b->OnMouseDown(2, 2, 1);
  EXPECT_EQ(SoundPlayer::CachedSamples(), 1);
  b->OnMouseMove(-5, 2);
  b->OnMouseLeave();
  // The press happened inside, but the release comes at x = -5 after leaving. That gives no click,
  // and the sample count stays at the single press sound.
  b->OnMouseUp(-5, 2, 1);
  EXPECT_EQ(std::count(memos.begin(), memos.end(), "ClickMemo b"), 0);
  EXPECT_EQ(SoundPlayer::CachedSamples(), 1) << "the release sound never loaded";
  // Inside, the release sound plays.
  click(b);
  EXPECT_EQ(SoundPlayer::CachedSamples(), 2);
  app->StopSound();
}

TEST_F(ButtonTest, FacesAndLabelsByState) {
  writePicture("up.bmp", 20, 10, {0, 0, 200}, {0, 0, 200});
  // The 20 x 10 picture sets the button's width to 20, though the rectangle given was 30 wide.
  auto* b = put(root, new Button("i", nullptr, "up.bmp"), {10, 10, 30, 20});
  EXPECT_EQ(b->Width(), 20);
  b->SetEnabled(false);
  paint();
  // With only the normal picture available, a disabled button still shows that picture's colour.
  EXPECT_EQ(pixel(15, 15), 0x0000C8u) << "disabled with only a normal picture";

  // A label with alignment 8 sits at the bottom right inside the border.
  auto* t = button(root, {100, 100, 200, 140}, "ab");
  t->SetLabelColor(0xFFFFFF);
  t->SetTextAlign(8);
  paint();
  // Finds the bounding box of the white label pixels inside the button's 100..200 by 100..140
  // area.
  int32_t right = -1, bottom = -1, left = 1000, top = 1000;
  for (int32_t y = 100; y < 140; y++) {
    for (int32_t x = 100; x < 200; x++) {
      if (pixel(x, y) != 0xFFFFFFu) continue;
      right = std::max(right, x);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  // "ab" is two 8-pixel characters. With a 2-pixel border on the right, the leftmost lit column is
  // 200 - 2 - 16 = 182.
  EXPECT_EQ(left, 200 - 2 - 16);
  EXPECT_LE(right, 200 - 2 - 1);
  EXPECT_GT(top, 110);
  EXPECT_LE(bottom, 140 - 2 - 1);
  // Raised face: light top-left, dark bottom-right, grey inside.
  EXPECT_EQ(pixel(100, 120), 0xA0A0A0u);
  EXPECT_EQ(pixel(199, 120), 0x606060u);
  EXPECT_EQ(pixel(110, 105), 0x808080u);
  // Each channel is multiplied and clamped at 0xFF: 0xC0 * 1.5 = 0x120 becomes 0xFF, 0x80 * 1.5 =
  // 0xC0, and 0x40 * 1.5 = 0x60.
  EXPECT_EQ(ScaleColor(0xC08040, 1.5), 0xFFC060u);
}

TEST_F(ButtonTest, HelpTagFollowsThePointerAndDiesWithTheButton) {
  auto* panel = add<MemoLog>(root, "panel", {0, 0, 640, 480}, &memos);
  Button* b = button(panel, {100, 100, 160, 120});
  b->SetHelpText("Help tag");
  b->OnMouseEnter();
  // The tag is made on entering and goes on the root, not the panel, as its front-most child. Its
  // top of 125 is the button's bottom of 120 plus 5.
  HelpTag* tag = b->GetHelpTag();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->parent, root);
  EXPECT_EQ(root->firstChild, tag);
  EXPECT_EQ(tag->absTop, 125);
  // Leaving drops the tag at once; the flush then removes it from the root.
  b->OnMouseLeave();
  EXPECT_EQ(b->GetHelpTag(), nullptr);
  FlushDestroyedGadgets();
  // The screen is torn down under the pointer: the tag goes with it.
  b->OnMouseEnter();
  ASSERT_NE(b->GetHelpTag(), nullptr);
  panel->Destroy();
  FlushDestroyedGadgets();
  FlushDestroyedGadgets();
  EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(ButtonTest, HelpTagPlacement) {
  struct Case {
    ZVGRect target;
    int32_t x, y;
  };
  // The tag is 8 * 4 + 6 wide; its height is the font's plus 6.
  auto* probe = new HelpTag("t", "abcd", nullptr);
  root->AddChild(probe);
  probe->Place();
  const int32_t w = probe->Width(), h = probe->Height();
  probe->Destroy();
  ASSERT_EQ(w, 38);
  // Under a target 100..160 wide, x = 100 + (60 - 38) / 2 = 111 and y = 120 + 5. A tag that would
  // pass the right edge is clamped to 640 - 38 = 602. One that would pass the bottom goes above
  // its target at top - h - 5. A negative left is clamped to 0.
  const Case cases[] = {
      {{100, 100, 160, 120}, 100 + (60 - w) / 2, 125},
      {{620, 100, 640, 120}, 640 - w, 125},                     // right edge: shifted left
      {{100, 460, 160, 480}, 100 + (60 - w) / 2, 460 - h - 5},  // bottom: above
      {{0, 0, 10, 10}, 0, 15},                                  // left edge: not below 0
      {{-50, 470, -40, 480}, 0, 470 - h - 5},
  };
  for (const Case& c : cases) {
    auto* target = put(root, new Gadget("target"), c.target);
    auto* tag = new HelpTag("t", "abcd", target);
    // The tag joins the root before Place, so Place sees it in the root's coordinates.
    root->AddChildFront(tag);
    tag->Place();
    EXPECT_EQ(tag->absLeft, c.x) << c.target.left << "," << c.target.top;
    EXPECT_EQ(tag->absTop, c.y) << c.target.left << "," << c.target.top;
    tag->Destroy();
    target->Destroy();
    FlushDestroyedGadgets();
  }
}

TEST_F(ButtonTest, FrameDrawsOnlyTheSidesOfItsMask) {
  auto* frame = put(root, new Frame("f"), {10, 10, 30, 30});
  frame->SetFillColor(0x400000);  // blue: red is the low byte
  frame->SetBorderVisible(true);
  // With sides mask 5, the checks expect white on the left and right columns, and the fill colour
  // along the top, the bottom and in the middle.
  frame->SetBorderSides(5);
  paint();
  EXPECT_EQ(pixel(10, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(29, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(20, 10), 0x000040u);
  EXPECT_EQ(pixel(20, 29), 0x000040u);
  EXPECT_EQ(pixel(20, 20), 0x000040u);
}

TEST_F(ButtonTest, PopUpClosesOnAReleaseOutsideAndMayOutliveNoOwner) {
  auto* owner = add<MemoLog>(root, "owner", {0, 0, 100, 100}, &memos);
  // Showing a pop-up puts it front-most on the root and pushes exactly one entry onto the modal
  // stack.
  auto* popup = new PopUp("pop", owner);
  popup->SetSize(50, 50);
  popup->Show(true);
  EXPECT_EQ(root->firstChild, popup);
  ASSERT_EQ(app->modalStack.size(), 1u);
  // (10, 10) is inside the 50 x 50 pop-up, so that release does nothing. (50, 10) is outside: it
  // sends one PopDownMemo and empties the modal stack. A second outside release after closing
  // sends no further memo.
  popup->OnMouseUp(10, 10, 1);
  EXPECT_TRUE(memos.empty());
  popup->OnMouseUp(50, 10, 1);
  EXPECT_EQ(memos, std::vector<std::string>{"PopDownMemo pop"});
  EXPECT_TRUE(app->modalStack.empty());
  popup->OnMouseUp(50, 10, 1);
  EXPECT_EQ(memos.size(), 1u) << "one memo per closing";

  // The owner dies first: the pop-up goes with it and tells nobody.
  popup->Show(true);
  owner->Destroy();
  FlushDestroyedGadgets();
  // The pop-up must be gone from the modal stack and the root without any memo reaching the
  // destroyed owner.
  FlushDestroyedGadgets();
  EXPECT_TRUE(app->modalStack.empty());
  EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(ButtonTest, MessageBoxesCloseOnOkInAnyOrder) {
  const auto rgb = gfxfix::testPictureRGB(390, 250);
  write("dialog.jpg", gfxfix::jpegFile(390, 250, 3, rgb));
  const auto small = gfxfix::testPictureRGB(80, 30);
  write("dismissn.jpg", gfxfix::jpegFile(80, 30, 3, small));
  write("dismissp.jpg", gfxfix::jpegFile(80, 30, 3, small));
  auto* first = new GadgetMessageBox("one", "dialog.jpg", false);
  root->AddChildFront(first);
  auto* second = new GadgetMessageBox("two", "dialog.jpg", false);
  root->AddChildFront(second);
  // The box stands at (35, 140), and its OK button is 288 pixels to the right of the box's left
  // edge.
  EXPECT_EQ(first->absLeft, 35);
  EXPECT_EQ(first->absTop, 140);
  EXPECT_EQ(first->okButton->absLeft, 35 + 288);
  // Each box pushes itself onto the modal stack as it is made, so the later box is on top.
  ASSERT_EQ(app->modalStack, (std::vector<Gadget*>{first, second}));

  // Another name, or another memo, leaves it open.
  Button other("cancel", "x");
  // A click from a button named cancel, and a non-click memo from the box's own OK button, both
  // leave the box open.
  ClickMemo notOk(&other, 1);
  EXPECT_FALSE(first->OnMemo(notOk));
  MouseUpMemo up(first->okButton, 1, 0, 0);
  EXPECT_FALSE(first->OnMemo(up));
  EXPECT_EQ(app->modalStack.size(), 2u);

  // The lower box closes first; the upper one stays modal.
  Button upper("OK", nullptr);
  ClickMemo ok(&upper, 1);
  EXPECT_FALSE(first->OnMemo(ok));
  EXPECT_EQ(app->modalStack, std::vector<Gadget*>{second});
  FlushDestroyedGadgets();
  // The second box closes through a real click on its own OK button. After the flush the root is
  // empty.
  second->okButton->OnMouseEnter();
  second->okButton->OnMouseDown(1, 1, 1);
  second->okButton->OnMouseUp(1, 1, 1);
  EXPECT_TRUE(app->modalStack.empty());
  FlushDestroyedGadgets();
  EXPECT_EQ(root->firstChild, nullptr);
}

}  // namespace
}  // namespace uitest
