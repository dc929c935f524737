/*
 * Tests the client's system services: the fatal shutdown routine and its gamesout.cfg, the key
 * queue fed from window messages, window centring, the game timer, system-key handling through the
 * platform's screen saver flags, and the time-stamp text. The fixture's shutdown() wraps
 * ShutdownGame with process exits thrown, so a fatal exit returns true and the test can read the
 * results file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/path.h"
#include "platform/os/screen_saver.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"

namespace {

using platform::ScriptedInput;

// Adds a shutdown call that cannot end the test process, and a reader for the results file it
// writes.
class SystemServicesTest : public ClientTest {
 protected:
  // Runs the shutdown routine; true when it ended the process.
  bool shutdown(const char* shortText, const char* detail) {
    platform::ScopedExitThrows exits;
    try {
      ShutdownGame(shortText, detail, "GameClient\\game\\app", 42);
    } catch (const platform::ProcessExit& e) {
      EXPECT_EQ(e.code, 0);
      return true;
    }
    return false;
  }
  std::string results() const { return test_support::readText(dir_ / "gamesout.cfg"); }
};

// The file holds three lines: USERMSG, the shutdown reason with file and line, a blank line, then
// the kept command line.
TEST_F(SystemServicesTest, ShutdownWritesThreeLinesAndActsOnce) {
  SetKeptCommandLine("script m1 city 3");
  // Turned off first, so the test can see the shutdown turn the running flag back off.
  SystemKeysOff();
  ASSERT_TRUE(shutdown("Lost.", "no connection"));
  EXPECT_EQ(results(),
            "USERMSG=Lost.\n"
            "SHUTDOWN=Shutdown reason no connection, in file GameClient\\game\\app at line 42\n\n"
            "SHUTDOWN=Command Line Passed: 'script m1 city 3'\n");
  EXPECT_FALSE(platform::screenSaverRunning());
  EXPECT_TRUE(gGame.shutDown);
  // A second call, as from a failing stop step, returns and keeps the first reason.
  EXPECT_FALSE(shutdown("Other.", "other"));
  // The file still holds the first reason, so the second call wrote nothing.
  EXPECT_NE(results().find("no connection"), std::string::npos);
}

// Both texts missing give "unknown"; 41 is 16 characters of "USERMSG=unknown\n" plus 25 of
// "SHUTDOWN=Shutdown reason ".
TEST_F(SystemServicesTest, ShutdownWithoutTextsSaysUnknown) {
  ASSERT_TRUE(shutdown(nullptr, nullptr));
  EXPECT_EQ(results().substr(0, 41), "USERMSG=unknown\nSHUTDOWN=Shutdown reason ");
  EXPECT_NE(results().find("reason unknown, in file"), std::string::npos);
}

// An existing GamesOut.cfg is replaced, not joined by a second file that differs only in case, and
// its old content is gone; 14 is the length of "USERMSG=Short\n".
TEST_F(SystemServicesTest, ResultsFileIsOneFileWhateverItsCase) {
  dir_.write("GamesOut.cfg", "PRIMARY_END_GAME=1\n");
  ASSERT_TRUE(shutdown("Short", "Detail"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    if (platform::equalsIgnoreCase(e.path().filename().string(), "gamesout.cfg"))
      names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  const std::string text = test_support::readText(dir_ / names[0]);
  EXPECT_EQ(text.find("PRIMARY_END_GAME"), std::string::npos);
  EXPECT_EQ(text.substr(0, 14), "USERMSG=Short\n");
}

// Every one of the 40 characters from '!' onward is reported handled, but the queue holds 32; the
// rest are dropped and the first 32 come out in order.
TEST_F(SystemServicesTest, KeyQueueKeepsTheFirst32InOrder) {
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(WindowKeyMessage(platform::WM_CHAR, static_cast<uintptr_t>('!' + i), 1));
  EXPECT_EQ(KeyQueue::Pending(), 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(KeyQueue::Wait(), static_cast<uint32_t>('!' + i));
  EXPECT_EQ(KeyQueue::Pending(), 0);
}

// Key-down messages queue the virtual key shifted up eight bits, as 'A' (0x41) gives 0x4100;
// characters queue themselves, except 0; key-ups are handled but queue nothing; non-key messages
// are not handled.
TEST_F(SystemServicesTest, KeyMessagesAndModifiers) {
  struct Row {
    uint32_t message;
    uintptr_t wParam;
    bool handled;
    std::vector<uint32_t> queued;
  };
  const std::vector<Row> rows = {
      {platform::WM_KEYDOWN, platform::VK_F1, true, {0x7000}},
      {platform::WM_SYSKEYDOWN, 'A', true, {0x4100}},
      {platform::WM_CHAR, 'a', true, {'a'}},
      {platform::WM_SYSCHAR, 'x', true, {'x'}},
      {platform::WM_CHAR, 0, true, {}},
      {platform::WM_KEYUP, 'A', true, {}},
      {platform::WM_SYSKEYUP, 'A', true, {}},
      {platform::WM_MOUSEMOVE, 0, false, {}},
  };
  for (const Row& row : rows) {
    // Cleared each row, so each row's list holds only what its own message queued.
    KeyQueue::Clear();
    EXPECT_EQ(WindowKeyMessage(row.message, row.wParam, 0), row.handled) << row.message;
    std::vector<uint32_t> queued;
    while (KeyQueue::Pending() > 0) queued.push_back(KeyQueue::Wait());
    EXPECT_EQ(queued, row.queued) << row.message;
  }

  // Held modifiers, as the input has left them.
  KeyQueue::Clear();
  // KeyDown leaves shift, control and alt held, so the next character carries all three modifier
  // bits.
  ScriptedInput down;
  down.kind = ScriptedInput::Kind::KeyDown;
  for (int vk : {platform::VK_SHIFT, platform::VK_CONTROL, platform::VK_MENU}) {
    down.vk = vk;
    platform::injectInput(down);
  }
  WindowKeyMessage(platform::WM_CHAR, 'q', 0);
  EXPECT_EQ(KeyQueue::Wait(), 'q' | kKeyShift | kKeyCtrl | kKeyAlt);
  EXPECT_TRUE(IsShiftDown());
  EXPECT_TRUE(IsCtrlDown());
  EXPECT_TRUE(IsAltDown());
}

// A window whose procedure hands every message to the key capture.
intptr_t keyWindowProc(platform::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (WindowKeyMessage(m, wp, lp)) return 0;
  return platform::defWindowProc(w, m, wp, lp);
}

// The injected escape key goes through the window's procedure as a key-down plus its translated
// character, then the text gives one character each.
TEST_F(SystemServicesTest, PumpedKeysReachTheQueue) {
  ASSERT_TRUE(platform::registerWindowClass("KeyTest", 0, keyWindowProc));
  platform::Window w =
      platform::createWindow(0, "KeyTest", "", platform::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  platform::showWindow(w, platform::SW_SHOW);
  ScriptedInput key;
  key.kind = ScriptedInput::Kind::Key;
  key.vk = platform::VK_ESCAPE;
  platform::injectInput(key);
  ScriptedInput text;
  text.kind = ScriptedInput::Kind::Text;
  text.text = "hi";
  platform::injectInput(text);
  EXPECT_EQ(KeyQueue::Pending(), 4);  // the key, its translated character, and "h", "i"
  // The key-down code: the virtual key in the second byte, followed by the character 27.
  EXPECT_EQ(KeyQueue::Wait(), static_cast<uint32_t>(platform::VK_ESCAPE) << 8);
  EXPECT_EQ(KeyQueue::Wait(), 27u);
  EXPECT_EQ(KeyQueue::Wait(), static_cast<uint32_t>('h'));
}

// The window is centred on the rectangle around it, then kept on a 1024 by 768 screen. On a parent
// at (100,100)-(500,300), the 195 by 95 window gets left 100 + (400 - 195) / 2 = 202 and top 100 +
// (200 - 95) / 2 = 152. A centre past an edge is moved back, as 900 + 200 is pulled to 824; a
// window larger than the screen stays at the origin.
TEST(CenterWindow, Rectangles) {
  struct Row {
    platform::Rect window, around;
    platform::Rect expected;
  };
  const std::vector<Row> rows = {
      {{0, 0, 200, 100}, {0, 0, 1024, 768}, {412, 334, 612, 434}},       // on the screen
      {{5, 5, 200, 100}, {100, 100, 500, 300}, {202, 152, 397, 247}},    // on a parent
      {{0, 0, 200, 100}, {-300, -200, 0, 0}, {0, 0, 200, 100}},          // parent off the top left
      {{0, 0, 200, 100}, {900, 700, 1100, 800}, {824, 668, 1024, 768}},  // off the bottom right
      {{0, 0, 1200, 900}, {0, 0, 1024, 768}, {0, 0, 1200, 900}},         // larger than the screen
  };
  for (const Row& row : rows)
    EXPECT_EQ(CenteredRect(row.window, row.around, 1024, 768), row.expected)
        << row.around.left << "," << row.around.top;
}

// With no parent the window is centred on the real screen, and its size is kept.
TEST_F(SystemServicesTest, CenterWindowMovesARealWindow) {
  ASSERT_TRUE(platform::registerWindowClass("CenterTest", 0, platform::defWindowProc));
  platform::Window w =
      platform::createWindow(0, "CenterTest", "", platform::WS_POPUP, 0, 0, 200, 100);
  CenterWindow(w, nullptr);
  const platform::Rect r = platform::windowRect(w);
  EXPECT_EQ(r.width(), 200);
  EXPECT_EQ(r.left, (platform::screenWidth() - 200) / 2);
  EXPECT_EQ(r.top, (platform::screenHeight() - 100) / 2);
}

// Stopping with no timer does nothing, and a second start keeps one running timer; after the stop
// the counter must not move.
TEST_F(SystemServicesTest, TimerTicksUntilStopped) {
  StopTimer();  // harmless without a timer
  const uint32_t before = GetGameTicks(nullptr);
  StartTimer();
  StartTimer();
  EXPECT_TRUE(TimerRunning());
  // A starved timer thread may take a while to tick: wait for it, within reason.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (GetGameTicks(nullptr) == before && std::chrono::steady_clock::now() < deadline)
    platform::sleepMs(1);
  StopTimer();
  EXPECT_FALSE(TimerRunning());
  const uint32_t after = GetGameTicks(nullptr);
  EXPECT_GT(after, before);
  platform::sleepMs(30);
  EXPECT_EQ(GetGameTicks(nullptr), after);
}

// The test needs the screen saver active at first. Turning system keys off deactivates it and sets
// the running flag; turning them on restores both.
TEST_F(SystemServicesTest, SystemKeysRestoreTheScreenSaver) {
  ASSERT_TRUE(platform::screenSaverActive());
  SystemKeysOff();
  EXPECT_FALSE(platform::screenSaverActive());
  EXPECT_TRUE(platform::screenSaverRunning());
  SystemKeysOn();
  EXPECT_TRUE(platform::screenSaverActive());
  EXPECT_FALSE(platform::screenSaverRunning());
  // A screen saver that was off stays off.
  platform::setScreenSaverActive(false);
  SystemKeysOff();
  SystemKeysOn();
  EXPECT_FALSE(platform::screenSaverActive());
}

// On with no Off before it leaves the system's running flag as it was, and after one Off and On
// pair a further On does nothing either.
TEST_F(SystemServicesTest, SystemKeysOnWithoutOffLeavesTheSystemAlone) {
  platform::setScreenSaverRunning(true);  // the system's own value
  SystemKeysOn();
  EXPECT_TRUE(platform::screenSaverRunning());
  // Only the first of two restores acts.
  SystemKeysOff();
  SystemKeysOn();
  platform::setScreenSaverRunning(true);
  SystemKeysOn();
  EXPECT_TRUE(platform::screenSaverRunning());
}

// The text must match strftime on the same filled parts; the hour has two digits, so a colon is at
// index 2.
TEST(TimeStamp, Format) {
  char text[128];
  std::tm parts{};
  TimeStampText(text, &parts, true);
  char expected[128];
  std::strftime(expected, sizeof expected, "%H:%M:%S : %A, %B %d, %Y, %I:%M %p", &parts);
  EXPECT_STREQ(text, expected);
  EXPECT_EQ(text[2], ':');
}

}  // namespace
