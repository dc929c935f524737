/*
 * Drives a text field through synthetic key events and checks its text, caret, scroll and the
 * change memos it sends up the tree. Each test builds its field with field(), which hangs a
 * TextLog panel under the root and places the field inside it, so every TextChangedMemo the field
 * raises lands in memos. ch() builds a character event with no virtual key, vk() builds a
 * virtual-key event with optional modifier bits, and type() sends one character event per byte.
 * The last test checks the scan-code mapping that key events pass through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ui/text_input.h"
#include "platform/window/keys.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

// Keeps what each TextChangedMemo carries: "text flag".
class TextLog : public Gadget {
 public:
  explicit TextLog(std::vector<std::string>* log) : Gadget("panel"), log_(log) {}
  // Logs only TextChangedMemo and returns false for every memo it sees.
  bool OnMemo(GadgetMemo& memo) override {
    if (memo.IsA(TextChangedMemo::kClassName)) {
      auto& m = static_cast<TextChangedMemo&>(memo);
      // Each entry is the text, a space and the tab number, for example "hellp 0".
      log_->push_back(m.text + " " + std::to_string(m.tab));
    }
    return false;
  }

 private:
  std::vector<std::string>* log_;
};

class TextInputTest : public WidgetTest {
 protected:
  // Each call adds a new panel to the root, so all fields in one test share the one memos log. The
  // rectangle is in panel coordinates; at the fixture's 8 pixels a character, the default width of
  // 300 holds 37 whole characters.
  TextInput* field(uint32_t maxLength, int32_t width = 300) {
    auto* panel = new TextLog(&memos);
    root->AddChild(panel);
    panel->SetRect({0, 0, 640, 480});
    panel->Show(true);
    return put(panel, new TextInput("input", "helv15.fnt", maxLength), {40, 220, 40 + width, 242});
  }
  // Going through uint8_t first keeps bytes above 0x7F from sign-extending into a huge character
  // code.
  static KeyEvent ch(char c) { return KeyEvent{0, uint32_t(uint8_t(c)), 0}; }
  static KeyEvent vk(uint32_t v, uint32_t mods = 0) { return KeyEvent{v, 0, mods}; }
  static void type(TextInput* t, const std::string& s) {
    for (char c : s) t->OnKeyDown(ch(c));
  }
  std::vector<std::string> memos;
};

TEST_F(TextInputTest, TypingRespectsMaximumLengthAndTheAllowedSet) {
  TextInput* t = field(16);
  type(t, "hello");
  t->OnKeyDown(vk(0x08));
  type(t, "p");
  t->OnKeyDown(vk(0x0D));
  // Typing and the edit before it send no memo; only the closing 0x0D key does.
  EXPECT_EQ(memos, std::vector<std::string>{"hellp 0"});
  type(t, "abcdefghijklmnopqrst");
  // The limit is 16 characters: "hellp" is 5, so only the first 11 of the 20 typed letters fit and
  // the rest are dropped.
  EXPECT_EQ(t->GetText(), "hellpabcdefghijk");

  TextInput* d = field(TextInput::kUnlimited);
  d->allowed = "0123456789";
  // Characters outside allowed are dropped, the blank included, so "a1b2 3" leaves "123".
  type(d, "a1b2 3");
  EXPECT_EQ(d->GetText(), "123");
  d->OnKeyDown(vk(0x25));
  d->OnKeyDown(vk(0x08));
  // 0x25 moves the caret from 3 to 2, and 0x08 then removes the "2" before it, leaving the caret
  // at 1.
  EXPECT_EQ(d->GetText(), "13");
  EXPECT_EQ(d->caret, 1);
  d->OnKeyDown(vk(0x2E));
  d->OnKeyDown(vk(0x23));
  // At caret 1, 0x2E removes the "3" after it; 0x23 then leaves the caret at 1, the end of "1".
  EXPECT_EQ(d->GetText(), "1");
  EXPECT_EQ(d->caret, 1);
}

TEST_F(TextInputTest, HistoryEnterAndArrows) {
  TextInput* t = field(TextInput::kUnlimited);
  t->maxHistory = 2;
  t->OnKeyDown(vk(0x26));  // empty history: nothing
  EXPECT_EQ(t->historyIndex, -1);
  t->OnKeyDown(vk(0x0D));  // empty: reported, not kept
  EXPECT_EQ(memos, std::vector<std::string>{" 0"});
  EXPECT_TRUE(t->history.empty());
  for (const char* line : {"one", "two", "three"}) {
    // Clears the field so the lines don't run together.
    t->SetText("");
    type(t, line);
    t->OnKeyDown(vk(0x0D));
  }
  ASSERT_EQ(t->history.size(), 2u);
  EXPECT_EQ(t->history.front(), "three");
  // Browsing starts at index 0, the newest line "three"; the second 0x26 reaches index 1, "two".
  t->OnKeyDown(vk(0x26));
  t->OnKeyDown(vk(0x26));
  EXPECT_EQ(t->GetText(), "two");
  t->OnKeyDown(vk(0x26));  // no older line
  EXPECT_EQ(t->GetText(), "two");
  t->OnKeyDown(vk(0x28));
  EXPECT_EQ(t->GetText(), "three");
  t->OnKeyDown(vk(0x28));  // at 0: empty
  EXPECT_EQ(t->GetText(), "");
  EXPECT_EQ(t->historyIndex, -1);

  // maxHistory keeps its default here.
  TextInput* none = field(TextInput::kUnlimited);
  type(none, "x");
  none->OnKeyDown(vk(0x0D));
  EXPECT_TRUE(none->history.empty()) << "history size 0 drops every line";
}

// In "one two", Ctrl with 0x25 stops at word starts (4, then 0), and Ctrl with 0x27 stops at word
// ends (3, then 7).
TEST_F(TextInputTest, ControlArrowsMoveByWords) {
  TextInput* t = field(TextInput::kUnlimited);
  type(t, "one two");
  ASSERT_EQ(t->caret, 7);
  const uint32_t ctrl = 0x20;
  t->OnKeyDown(vk(0x25, ctrl));
  EXPECT_EQ(t->caret, 4);
  t->OnKeyDown(vk(0x25, ctrl));
  EXPECT_EQ(t->caret, 0);
  t->OnKeyDown(vk(0x27, ctrl));
  EXPECT_EQ(t->caret, 3);
  t->OnKeyDown(vk(0x27, ctrl));
  EXPECT_EQ(t->caret, 7);
  t->OnKeyDown(vk(0x24));
  EXPECT_EQ(t->caret, 0);
}

TEST_F(TextInputTest, LongTextScrollsToTheCaretAndAWideMarginEndsTheLoop) {
  // 30 characters of 8 pixels need 240 pixels, so the text must scroll; the check keeps the
  // caret's offset from scroll inside the 100 pixels.
  TextInput* t = field(TextInput::kUnlimited, 100);  // 12 characters of 8 pixels
  type(t, std::string(30, 'w'));
  paint();
  EXPECT_GT(t->scroll, 0);
  EXPECT_LE(8 * (t->caret - t->scroll), 100);
  t->OnKeyDown(vk(0x24));
  paint();
  EXPECT_EQ(t->scroll, 0);

  t->SetMargin(200);  // wider than the field
  t->OnKeyDown(vk(0x23));
  paint();
  // With the margin wider than the field, moving to the end leaves scroll exactly on the caret.
  EXPECT_EQ(t->scroll, t->caret);
  t->password = 1;
  // Painting in password mode only has to return; nothing is read back.
  paint();
}

// Keys arrive as scan codes; every key the field reads must map back.
TEST(KeyEventScanCodes, CoverEveryEditingKey) {
  for (int vk : {0x08, 0x09, 0x0D, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2E}) {
    const int scan = platform::scanCodeOfVirtualKey(vk);
    ASSERT_NE(scan, 0) << vk;
    // Every key the field reads needs a nonzero scan code that maps back to the same virtual key.
    EXPECT_EQ(VirtualKeyOfScanCode(scan), uint32_t(vk)) << vk;
  }
  // An unknown scan code maps to 0.
  EXPECT_EQ(VirtualKeyOfScanCode(0xFF), 0u);
  // IsCtrl reads the third field: 0x80 counts as Ctrl and 0x18 doesn't.
  EXPECT_TRUE((KeyEvent{0, 0, 0x80}).IsCtrl());
  EXPECT_FALSE((KeyEvent{0, 0, 0x18}).IsCtrl());
}

}  // namespace
}  // namespace uitest
