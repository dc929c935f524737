/*
 * Tests the window layer: registration, creation, the message queue and pump, and scripted
 * keyboard, text and mouse input becoming messages. It also covers input scripts named by an
 * environment variable, z-order and enable state, cursors, quit messages and signal-driven
 * closing, plus the script parser, program-name matching and key tables. Windows use
 * recordingProc, which appends every message to gSeen before default handling, so tests read the
 * delivered sequence from it. pump() clears gSeen and drains the queue as a program loop does, and
 * resetWindows() in SetUp and TearDown keeps windows and input state from carrying over.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/os/message_box.h"
#include "platform/os/program_name.h"
#include "platform/os/system.h"
#include "platform/window/input_pending.h"
#include "platform/window/keys.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

struct Seen {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};
std::vector<Seen> gSeen;

intptr_t recordingProc(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  gSeen.push_back({message, wParam, lParam});
  // Passing messages on keeps default handling; the Alt+F4 and signal tests expect their windows
  // to end up destroyed through it.
  return defWindowProc(w, message, wParam, lParam);
}

ScriptedInput key(ScriptedInput::Kind kind, int vk) {
  ScriptedInput e;
  e.kind = kind;
  e.vk = vk;
  return e;
}

ScriptedInput text(const char* characters) {
  ScriptedInput e;
  e.kind = ScriptedInput::Kind::Text;
  e.text = characters;
  return e;
}

ScriptedInput mouse(ScriptedInput::Kind kind, int button, int x, int y) {
  ScriptedInput e;
  e.kind = kind;
  e.button = button;
  e.x = x;
  e.y = y;
  return e;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWindows();
    gSeen.clear();
    ASSERT_TRUE(registerWindowClass("Example", CS_DBLCLKS, recordingProc));
    // The outer rectangle is 648x503 at (10,20). With a 4-pixel frame and 19-pixel caption, the
    // client area is 640x476 with its origin at (14,43).
    window =
        createWindow(WS_EX_APPWINDOW, "example", "Test", WS_OVERLAPPEDWINDOW, 10, 20, 648, 503);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { resetWindows(); }

  // Pumps as a program's loop does; returns the messages the procedure saw.
  std::vector<Seen> pump() {
    gSeen.clear();
    Message m;
    while (peekMessage(m, nullptr, true)) {
      // translateMessage sits between peek and dispatch so a key-down queues its WM_CHAR before
      // the next message is read.
      translateMessage(m);
      dispatchMessage(m);
    }
    return gSeen;
  }

  Window window = nullptr;
};

TEST_F(WindowTest, ShowActivatesAndSizesTheClientArea) {
  gSeen.clear();
  showWindow(window, SW_SHOWNORMAL);
  std::vector<uint32_t> kinds;
  for (const auto& s : gSeen) kinds.push_back(s.message);
  EXPECT_EQ(kinds,
            (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(gSeen[3].lParam, makeLParam(640, 476));  // frame 4, caption 19
  EXPECT_EQ(clientToScreen(window, {0, 0}), (Point{14, 43}));
  EXPECT_EQ(activeWindow(), window);
  // The activation, size and move messages arrived during showWindow itself; the queue holds just
  // one WM_PAINT.
  const auto painted = pump();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].message, WM_PAINT);
}

// A burst of invalidations paints once, after what was already queued.
TEST_F(WindowTest, InvalidationPaintsOnceWhenTheQueueIsRead) {
  showWindow(window, SW_SHOWNORMAL);
  pump();
  EXPECT_TRUE(pump().empty());
  postMessage(window, WM_USER, 0, 0);
  // Each call succeeds but all merge into one WM_PAINT, delivered after the WM_USER posted first.
  // Once the window is destroyed, its handle is refused.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(invalidateWindow(window));
  const auto seen = pump();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, WM_USER);
  EXPECT_EQ(seen[1].message, WM_PAINT);
  EXPECT_TRUE(pump().empty());

  Window gone = window;
  destroyWindow(gone);
  EXPECT_FALSE(invalidateWindow(gone));
}

TEST_F(WindowTest, KeysBecomeKeyAndCharacterMessages) {
  showWindow(window, SW_SHOW);
  pump();
  injectInput(key(ScriptedInput::Kind::KeyDown, VK_SHIFT));
  injectInput(key(ScriptedInput::Kind::Key, VK_RETURN));
  injectInput(text("a\xC3\xA9\xE2\x82\xAC"));
  EXPECT_NE(getAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_NE(getAsyncKeyState(VK_LSHIFT) & 0x8000, 0);
  injectInput(key(ScriptedInput::Kind::KeyUp, VK_SHIFT));
  injectInput(key(ScriptedInput::Kind::KeyDown, VK_MENU));
  injectInput(key(ScriptedInput::Kind::Key, VK_F1 + 3));  // Alt+F4 closes

  const auto seen = pump();
  // A Key event gives down, character and up, so Return yields 13 between its down and up. The
  // text gives one WM_CHAR per character before Shift's key-up. Alt and F4 come as WM_SYSKEYDOWN,
  // and the close ends in WM_DESTROY.
  ASSERT_GE(seen.size(), 9u);
  EXPECT_EQ(seen[0].message, WM_KEYDOWN);
  EXPECT_EQ(seen[0].wParam, static_cast<uintptr_t>(VK_SHIFT));
  // Repeat count 1 with scan code 0x2A in bits 16..23. The Return key-up below adds bits 30 and 31
  // to scan code 0x1C.
  EXPECT_EQ(seen[0].lParam, 0x002A0001);
  EXPECT_EQ(seen[1].message, WM_KEYDOWN);
  EXPECT_EQ(seen[2].message, WM_CHAR);  // translated from the key, ahead of its key-up
  EXPECT_EQ(seen[2].wParam, 13u);
  EXPECT_EQ(seen[3].message, WM_KEYUP);
  EXPECT_EQ(static_cast<uint32_t>(seen[3].lParam), 0xC01C0001u);
  EXPECT_EQ(seen[4].wParam, static_cast<uintptr_t>('a'));
  EXPECT_EQ(seen[5].wParam, 0xE9u);  // the euro sign has no single-byte code
  EXPECT_EQ(seen[6].message, WM_KEYUP);
  EXPECT_EQ(seen[7].message, WM_SYSKEYDOWN);
  EXPECT_EQ(seen[8].message, WM_SYSKEYDOWN);
  EXPECT_EQ(static_cast<uint32_t>(seen[8].lParam) >> 29 & 1u, 1u);
  EXPECT_EQ(seen.back().message, WM_DESTROY);
  EXPECT_FALSE(isWindow(window));
}

// A scripted key press types what a keyboard types for it, after its
// key-down; a half press types nothing.
TEST_F(WindowTest, ScriptedKeysTypeTheirCharacters) {
  showWindow(window, SW_SHOW);
  pump();
  struct Case {
    std::vector<ScriptedInput> input;
    std::string typed;
  };
  using K = ScriptedInput::Kind;
  // Cases run in order on one window and share modifier state. The Control pressed in the fourth
  // case is released at the start of the fifth. With Caps Lock on, Q types Q and Shift turns it to
  // q, while F1 types nothing.
  const Case cases[] = {
      {{key(K::Key, 'R'), key(K::Key, '7'), key(K::Key, VK_SPACE), key(K::Key, VK_OEM_2)}, "r7 /"},
      {{key(K::KeyDown, VK_SHIFT), key(K::Key, 'R'), key(K::Key, '7'), key(K::Key, VK_OEM_2),
        key(K::KeyUp, VK_SHIFT)},
       "R&?"},
      {{key(K::Key, VK_CAPITAL), key(K::Key, 'Q'), key(K::KeyDown, VK_SHIFT), key(K::Key, 'Q'),
        key(K::KeyUp, VK_SHIFT), key(K::Key, VK_CAPITAL)},
       "Qq"},
      // Control is still down when the pump translates the key.
      {{key(K::KeyDown, VK_CONTROL), key(K::Key, 'C')}, "\x03"},
      {{key(K::KeyUp, VK_CONTROL), key(K::Key, VK_NUMPAD0 + 4), key(K::Key, VK_DIVIDE),
        key(K::Key, VK_BACK), key(K::Key, VK_F1), key(K::KeyDown, 'Z'), key(K::KeyUp, 'Z')},
       "4/\b"},
  };
  for (const Case& c : cases) {
    for (const auto& in : c.input) injectInput(in);
    std::string typed;
    // Tracks whether the message just before was a WM_KEYDOWN, so each WM_CHAR must directly
    // follow its key's down.
    bool afterKeyDown = false;
    for (const Seen& s : pump()) {
      if (s.message == WM_CHAR) {
        EXPECT_TRUE(afterKeyDown) << c.typed;
        typed.push_back(static_cast<char>(s.wParam));
      }
      afterKeyDown = s.message == WM_KEYDOWN;
    }
    EXPECT_EQ(typed, c.typed);
  }
}

TEST_F(WindowTest, DoubleClicksAndMouseFlags) {
  showWindow(window, SW_SHOW);
  pump();
  // Clicking at (5,6) gives move, down and up, and the press right after at the same spot is
  // reported as a double click. The cursor ends at (5,6) plus the client origin (14,43), which is
  // (19,49).
  injectInput(mouse(ScriptedInput::Kind::Click, 0, 5, 6));
  injectInput(mouse(ScriptedInput::Kind::ButtonDown, 0, 5, 6));
  const auto seen = pump();
  std::vector<uint32_t> kinds;
  for (const auto& s : seen) kinds.push_back(s.message);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
                                          WM_LBUTTONDBLCLK}));
  EXPECT_EQ(seen[1].wParam, MK_LBUTTON);
  EXPECT_EQ(seen[2].wParam, 0u);
  EXPECT_EQ(seen[1].lParam, makeLParam(5, 6));
  EXPECT_EQ(cursorPos(), (Point{19, 49}));
}

TEST_F(WindowTest, ScriptedInputFollowsThePumpPasses) {
  test_support::TempDir dir;
  const std::string me = platform::programName();
  // A line is a pass number, a verb and arguments, with '#' starting a comment. A "name:" prefix
  // keeps a line for that program only, so the someoneelse line is dropped while this program's
  // line runs. Lines need not be in pass order, and a CRLF ending is accepted.
  const auto script = dir.write("input.txt", "# comment\n"
                                             "3 key ESCAPE\n"
                                             "1 text hi  # trailing comment\n"
                                             "someoneelse: 2 key ESCAPE\n" +
                                                 me + ": 4 text x\n"
                                                 "5 close\r\n");
  test_support::ScopedEnv env("VORANTIS_INPUT", script.string());
  resetWindows();
  ASSERT_TRUE(registerWindowClass("Example", 0, recordingProc));
  window = createWindow(0, "Example", "Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  std::vector<std::pair<uint32_t, uint32_t>> got;  // pass, message
  Message m;
  // Nothing is translated in this loop, so ESCAPE yields only WM_KEYDOWN and WM_KEYUP, while text
  // lines arrive directly as WM_CHAR. The loop stops once the window is gone or after 20 passes.
  for (int i = 0; i < 20 && isWindow(window); ++i) {
    gSeen.clear();
    while (peekMessage(m, nullptr, true)) dispatchMessage(m);
    // Paint messages are left out, and each batch is recorded against pumpPass() minus one.
    for (const auto& s : gSeen)
      if (s.message != WM_PAINT) got.push_back({pumpPass() - 1, s.message});
  }
  // "hi" arrives on pass 1 as two characters without its trailing comment. The close on pass 5
  // deactivates and destroys the window.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{1, WM_CHAR},
                                                             {1, WM_CHAR},
                                                             {3, WM_KEYDOWN},
                                                             {3, WM_KEYUP},
                                                             {4, WM_CHAR},
                                                             {5, WM_CLOSE},
                                                             {5, WM_ACTIVATE},
                                                             {5, WM_KILLFOCUS},
                                                             {5, WM_ACTIVATEAPP},
                                                             {5, WM_DESTROY}}));
}

// A main loop keeps full speed only for events counted in passes; events
// due at a time let it sleep until then.
TEST_F(WindowTest, OnlyPassCountedInputKeepsTheLoopBusy) {
  test_support::TempDir dir;
  struct Case {
    const char* script;
    bool pending;
  };
  // A millisecond-timed "@" event leaves nothing pending, a pass-counted event does even with a
  // timed one after it, and an empty script has nothing.
  for (const Case c : {Case{"@60000 close\n", false}, Case{"400 close\n@60000 close\n", true},
                       Case{"", false}}) {
    test_support::ScopedEnv env("VORANTIS_INPUT", dir.write("input.txt", c.script).string());
    resetWindows();
    EXPECT_EQ(scriptedInputPending(), c.pending) << c.script;
  }
  resetWindows();
}

TEST_F(WindowTest, ExtendedStyleTopmostAndDisabledWindows) {
  // The topmost bit moves only with the stacking order, never with the style.
  EXPECT_EQ(windowExStyle(window), WS_EX_APPWINDOW);
  EXPECT_TRUE(setWindowZOrder(window, ZOrder::Topmost));
  // Clearing the style keeps WS_EX_TOPMOST while the window is topmost. The bit set in the style
  // is gone after NotTopmost, and Top leaves it clear.
  EXPECT_TRUE(setWindowExStyle(window, 0));
  EXPECT_EQ(windowExStyle(window), WS_EX_TOPMOST);
  EXPECT_TRUE(setWindowExStyle(window, WS_EX_APPWINDOW | WS_EX_TOPMOST));
  EXPECT_TRUE(setWindowZOrder(window, ZOrder::NotTopmost));
  EXPECT_EQ(windowExStyle(window), WS_EX_APPWINDOW);
  EXPECT_TRUE(setWindowZOrder(window, ZOrder::Top));
  EXPECT_EQ(windowExStyle(window), WS_EX_APPWINDOW);

  // A disabled window takes no input, but the key state still follows it.
  showWindow(window, SW_SHOW);
  pump();
  // enableWindow returns whether the window was disabled before: false when disabling an enabled
  // window, true when re-enabling it.
  EXPECT_FALSE(enableWindow(window, false));
  EXPECT_FALSE(isWindowEnabled(window));
  injectInput(key(ScriptedInput::Kind::KeyDown, 'A'));
  injectInput(mouse(ScriptedInput::Kind::Click, 0, 5, 6));
  injectInput(text("a"));
  // Key, click and text all go undelivered while disabled, yet 'A' still reads as down; after
  // enabling, only its key-up arrives.
  EXPECT_TRUE(pump().empty());
  EXPECT_NE(getAsyncKeyState('A') & 0x8000, 0);
  EXPECT_TRUE(enableWindow(window, true));
  injectInput(key(ScriptedInput::Kind::KeyUp, 'A'));
  const auto seen = pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_KEYUP);

  Window nothing = nullptr;
  EXPECT_FALSE(setWindowZOrder(nothing, ZOrder::Top));
  EXPECT_FALSE(enableWindow(nothing, true));
  EXPECT_FALSE(setWindowExStyle(nothing, 0));
}

TEST_F(WindowTest, ActivationWithoutRaisingAndTheArrowCursor) {
  Window other = createWindow(0, "Example", "Other", WS_POPUP, 0, 0, 10, 10);
  showWindow(window, SW_SHOW);
  EXPECT_EQ(setActiveWindow(other), window);
  EXPECT_EQ(activeWindow(), other);
  EXPECT_EQ(systemCursor(), 0);
  // setSystemCursor returns the previous cursor, starting from 0, and an id it does not offer
  // changes nothing.
  EXPECT_EQ(setSystemCursor(IDC_ARROW), 0);
  EXPECT_EQ(systemCursor(), IDC_ARROW);
  EXPECT_EQ(setSystemCursor(12345), IDC_ARROW);  // not offered: unchanged
  EXPECT_EQ(systemCursor(), IDC_ARROW);
}

TEST_F(WindowTest, QuitComesAfterQueuedMessages) {
  postMessage(window, WM_USER, 1, 2);
  postQuitMessage(3);
  Message m;
  ASSERT_TRUE(peekMessage(m, nullptr, true));
  EXPECT_EQ(m.message, WM_USER);
  // getMessage returns false on WM_QUIT, which comes after the earlier WM_USER and carries the
  // code 3 in wParam.
  EXPECT_FALSE(getMessage(m, nullptr));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

// SIGTERM, SIGINT and SIGHUP close the top-level windows once, as their
// close buttons would, and boxes stop asking.
TEST_F(WindowTest, SystemQuitClosesEachTopLevelWindowOnce) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // Each signal starts with a cleared flag and fresh windows, including a child of other, which
    // must not be closed itself.
    setSystemQuitRequested(false);
    resetWindows();
    ASSERT_TRUE(registerWindowClass("Example", 0, recordingProc));
    window = createWindow(0, "example", "Test", WS_OVERLAPPEDWINDOW, 10, 20, 648, 503);
    Window other = createWindow(0, "example", "Other", WS_POPUP, 0, 0, 10, 10);
    Window child = createWindow(0, "example", "Child", 0, 0, 0, 5, 5, other);
    ASSERT_NE(child, nullptr);
    pump();
    installQuitSignalHandlers();
    ASSERT_EQ(::raise(sig), 0);
    EXPECT_TRUE(systemQuitRequested()) << sig;
    // Once quit is requested, messageBox returns kIdNo at once.
    EXPECT_EQ(messageBox("Really?", "Test", MessageBoxButtons::YesNo, MessageBoxIcon::Question, 1),
              kIdNo);
    size_t closes = 0;
    for (const Seen& s : pump()) closes += s.message == WM_CLOSE;
    EXPECT_EQ(closes, 2u) << sig;  // the two top-level windows, not the child
    EXPECT_FALSE(isWindow(window));
    EXPECT_FALSE(isWindow(other));
    // A window made afterwards (a farewell box, say) is left alone.
    Window later = createWindow(0, "example", "Later", WS_POPUP, 0, 0, 10, 10);
    pump();
    EXPECT_TRUE(isWindow(later));
  }
  setSystemQuitRequested(false);
  // Restores the default actions so the installed handlers do not outlive this test.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
}

TEST(InputScript, ParsesAndRefuses) {
  // Key names ignore case, "@" gives a time in milliseconds, "right" is button 1, and the numeric
  // code 65 is 'A'.
  auto ok = parseInputScript("10 key escape\n@1500 click right 320 240\n20 keydown 65\n");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 3u);
  EXPECT_EQ((*ok)[0].vk, VK_ESCAPE);
  EXPECT_TRUE((*ok)[1].atMillis);
  EXPECT_EQ((*ok)[1].at, 1500u);
  EXPECT_EQ((*ok)[1].button, 1);
  EXPECT_EQ((*ok)[2].vk, 'A');
  // Refused, in order: pass 0, a non-numeric pass, an unknown key, a click short one coordinate, a
  // move with an extra argument, an unknown verb, a non-numeric time, a bad button name, an
  // out-of-range coordinate and an oversized pass.
  const char* bad[] = {"0 key A",        "x key A",          "1 key NOSUCH", "1 click left 1",
                       "1 move 1 2 3",   "1 jump",           "@x close",     "1 click up 1 2",
                       "1 move 99999 1", "99999999999 close"};
  for (const char* text : bad) EXPECT_FALSE(parseInputScript(text)) << text;

  auto named = parseInputScript("frontend: 4 close\n@20 key A\n");
  ASSERT_TRUE(named);
  EXPECT_EQ((*named)[0].program, "frontend");
  EXPECT_EQ((*named)[0].at, 4u);
  EXPECT_EQ((*named)[1].program, "");
  // A prefix needs a name before the colon and a valid line after it.
  for (const char* text : {": 1 close", "direct:", "direct: x close"})
    EXPECT_FALSE(parseInputScript(text)) << text;
}

TEST(InputScript, ProgramNamesAnswerWithOrWithoutTheExtension) {
  // Matching ignores case and an optional extension on the program, but needs the whole name: a
  // prefix, an empty name or the bare extension of ".fun" answers nothing.
  struct Case {
    const char* name;
    const char* program;
    bool answers;
  } cases[] = {{"frontend", "frontend.fun", true}, {"FRONTEND", "frontend.fun", true},
               {"frontend.fun", "frontend.fun", true}, {"direct", "direct", true},
               {"direct", "frontend.fun", false}, {"front", "frontend.fun", false},
               {"", "direct", false}, {"fun", ".fun", false}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::programAnswersTo(c.name, c.program), c.answers) << c.name << " " << c.program;
}

TEST(Keys, NamesAndScanCodes) {
  EXPECT_EQ(virtualKeyFromName("VK_F10"), VK_F10);
  EXPECT_EQ(virtualKeyFromName("space"), VK_SPACE);
  EXPECT_EQ(virtualKeyFromName("7"), '7');
  // A single digit names its own key while longer numbers are key codes, so 112 is VK_F1 and 256
  // is refused. Left and keypad 4 share scan code 0x4B and are told apart by the extended flag.
  EXPECT_EQ(virtualKeyFromName("112"), VK_F1);
  EXPECT_FALSE(virtualKeyFromName("256"));
  bool ext = false;
  EXPECT_EQ(scanCodeOfVirtualKey(VK_LEFT, &ext), 0x4B);
  EXPECT_TRUE(ext);
  EXPECT_EQ(virtualKeyOfScanCode(0x4B, true), VK_LEFT);
  EXPECT_EQ(virtualKeyOfScanCode(0x4B, false), VK_NUMPAD0 + 4);
  EXPECT_EQ(virtualKeyOfScanCode(0x1E, false), 'A');
}

}  // namespace
