/*
 * Tests the Windows-facing layer on a scripted window system. The areas covered are switch-away
 * key decisions, the full-screen and subclassed window procedures, converting and restoring an
 * application window, the DIB and helper-library full-screen starts and the restore that undoes
 * them, the autorun policy bit, mouse scaling and the platform binding report. Each test builds on
 * WindowTest's plain window. Callbacks count deactivate questions and answer with gAnswer. The
 * system cursor count shows each full-screen start hiding the cursor once and each restore showing
 * it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/startup.h"
#include "platform/os/registry.h"
#include "tests/frontend/gfx/window_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using gfxtest::WindowTest;
using namespace platform;

int32_t gAnswer = 1;
int gAsked = 0;
int32_t askedCallback(ZVGDC*, int32_t code) {
  // Only deactivate questions are counted, so the tests see how often the application was asked.
  if (code == ZVG_DEACTIVATE) gAsked++;
  return gAnswer;
}

class PlatformLayerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    gAnswer = 1;
    gAsked = 0;
  }
};

// Bit 29 of a key message's lParam is the context bit that marks Alt as held.
constexpr intptr_t kAlt = intptr_t{1} << 29;

// Under DIB full screen, Alt+Tab down, Alt+Esc up and Ctrl+Esc down minimise, and every other key
// passes. A callback answering 0 swallows the key instead, and the other kinds never look at keys.
TEST_F(PlatformLayerTest, SwitchAwayDecisions) {
  struct Case {
    int32_t kind;
    uint32_t message;
    int key;
    bool alt, ctrl;
    ZVGSuspendAppCallback callback;
    int32_t answer;
    ZVGSwitchAction action;
  } cases[] = {
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYDOWN, VK_TAB, true, false, nullptr, 0,
       ZVGSwitchAction::Minimize},
      {ZVG_FULLSCREEN_DIB, WM_KEYDOWN, VK_TAB, false, false, nullptr, 0, ZVGSwitchAction::Pass},
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYUP, VK_ESCAPE, true, false, nullptr, 0,
       ZVGSwitchAction::Minimize},
      {ZVG_FULLSCREEN_DIB, WM_KEYDOWN, VK_ESCAPE, false, true, nullptr, 0,
       ZVGSwitchAction::Minimize},
      {ZVG_FULLSCREEN_DIB, WM_KEYDOWN, VK_ESCAPE, false, false, nullptr, 0, ZVGSwitchAction::Pass},
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYDOWN, VK_TAB, false, true, nullptr, 0, ZVGSwitchAction::Pass},
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYDOWN, 'A', true, true, nullptr, 0, ZVGSwitchAction::Pass},
      {ZVG_FULLSCREEN_DIB, WM_CHAR, VK_TAB, true, false, nullptr, 0, ZVGSwitchAction::Pass},
      // The application may refuse; any other answer lets the window go.
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYDOWN, VK_TAB, true, false, askedCallback, 0,
       ZVGSwitchAction::Swallow},
      {ZVG_FULLSCREEN_DIB, WM_SYSKEYDOWN, VK_TAB, true, false, askedCallback, 2,
       ZVGSwitchAction::Minimize},
      // Only full-screen DIB output watches these keys.
      {ZVG_FULLSCREEN_DDRAW, WM_SYSKEYDOWN, VK_TAB, true, false, askedCallback, 0,
       ZVGSwitchAction::Pass},
      {ZVG_FULLSCREEN_DIRECT, WM_KEYDOWN, VK_ESCAPE, false, true, nullptr, 0,
       ZVGSwitchAction::Pass},
  };
  int row = 0;
  for (const Case& c : cases) {
    ZVG_state.fullScreenKind = c.kind;
    ZVG_state.suspendCallback = c.callback;
    gAnswer = c.answer;
    EXPECT_EQ(ZVG_switchAwayAction(c.message, uintptr_t(c.key), c.alt ? kAlt : 0, c.ctrl), c.action)
        << "row " << row;
    row++;
  }
  // Only the two DIB rows with a callback ask it; the DirectDraw row with a callback does not.
  EXPECT_EQ(gAsked, 2);
  ZVG_state.suspendCallback = nullptr;
}

// Removes every queued message, counting those that match; everything else in the queue is thrown
// away.
int countPosted(uint32_t message, uintptr_t wParam) {
  int n = 0;
  Message m;
  while (peekMessage(m, nullptr, true))
    if (m.message == message && m.wParam == wParam) n++;
  return n;
}

TEST_F(PlatformLayerTest, FullScreenWindowMinimisesOnSwitchKeysAndAsksForOneSuspend) {
  ZVGHandle fs = ZVG_createFullScreenWindow();
  ASSERT_NE(fs, 0);
  auto w = reinterpret_cast<Window>(fs);
  ZVG_state.fullScreenWindow = fs;
  ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DIB;
  ZVG_platformState.fullScreenActive = true;
  countPosted(0, 0);  // drop what creation queued
  // An auto-repeated Alt+Tab is not looked at.
  EXPECT_EQ(sendMessage(w, WM_SYSKEYDOWN, VK_TAB, kAlt | intptr_t{1} << 30), 0);
  EXPECT_FALSE(isIconic(w));
  EXPECT_EQ(sendMessage(w, WM_SYSKEYDOWN, VK_TAB, kAlt), 0);
  EXPECT_TRUE(isIconic(w));
  // The minimise arrives as a size message: one suspend request is posted.
  EXPECT_EQ(countPosted(WM_USER, 0), 1);
  // Screen savers and monitor power-down are refused.
  EXPECT_EQ(sendMessage(w, WM_SYSCOMMAND, 0xF140, 0), 0);
  // The restore destroys the full-screen window and clears the recorded handle.
  ZVG_fdRestoreGDI();
  EXPECT_FALSE(isWindow(w));
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
}

std::vector<uint32_t> gPassed;
intptr_t passedProc(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Records every message that reaches the application's own procedure.
  gPassed.push_back(message);
  return defWindowProc(w, message, wParam, lParam);
}

// Unlike ZVG_switchAwayAction, the subclass asks under the DirectDraw kind. Only key releases are
// examined, a refusal keeps the message from the application, and under NT nothing is asked.
TEST_F(PlatformLayerTest, SubclassedWindowAsksAboutSwitchKeysWhateverTheKind) {
  setWindowProc(window, passedProc);
  ZVG_subclassWindow(handle());
  ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DDRAW;
  ZVG_state.suspendCallback = askedCallback;
  struct Case {
    uint32_t message;
    int key;
    bool alt;
    bool nt;
    int32_t answer;
    int asked;
    bool passed;
  } cases[] = {
      {WM_SYSKEYUP, VK_TAB, true, false, 0, 1, false},  // refused: swallowed
      {WM_SYSKEYUP, VK_ESCAPE, true, false, 1, 1, true},
      {WM_SYSKEYDOWN, VK_TAB, true, false, 0, 0, true},  // only releases are looked at
      {WM_KEYUP, 'A', false, false, 0, 0, true},
      {WM_SYSKEYUP, VK_TAB, true, true, 0, 0, true},  // NT does not ask
  };
  int row = 0;
  for (const Case& c : cases) {
    gAsked = 0;
    gPassed.clear();
    gAnswer = c.answer;
    ZVG_platformState.isNT = c.nt;
    sendMessage(window, c.message, uintptr_t(c.key), c.alt ? kAlt : 0);
    EXPECT_EQ(gAsked, c.asked) << "row " << row;
    EXPECT_EQ(gPassed.size(), c.passed ? 1u : 0u) << "row " << row;
    row++;
  }
  ZVG_platformState.isNT = false;
  // Ctrl+Esc as well, with Ctrl held on the keyboard.
  ScriptedInput ctrl;
  ctrl.kind = ScriptedInput::Kind::KeyDown;
  ctrl.vk = VK_CONTROL;
  injectInput(ctrl);
  gAsked = 0;
  gAnswer = 0;
  sendMessage(window, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(gAsked, 1);
  // Unsubclassing puts the application's procedure back in place.
  ZVG_unsubclassWindow(handle());
  EXPECT_EQ(windowProc(window), passedProc);
  ZVG_state.suspendCallback = nullptr;
}

TEST_F(PlatformLayerTest, ConvertedWindowGetsItsStylesAndPlaceBack) {
  setWindowExStyle(window, 0);
  // Position 5, 6 with size 64x48 gives the rectangle {5, 6, 69, 54} that the restore must bring
  // back.
  moveWindow(window, 5, 6, 64, 48);
  ZVG_makeWindowFullscreen(handle(), 640, 480);
  EXPECT_EQ(windowStyle(window), WS_POPUP | WS_SYSMENU);
  EXPECT_EQ(windowExStyle(window), WS_EX_APPWINDOW | WS_EX_TOPMOST);
  EXPECT_EQ(windowRect(window), (Rect{0, 0, 640, 480}));
  EXPECT_NE(windowProc(window), gfxtest::plainProc);
  ZVG_restoreWindow(handle());
  EXPECT_EQ(windowStyle(window), WS_POPUP);
  EXPECT_EQ(windowExStyle(window), 0u);
  EXPECT_EQ(windowRect(window), (Rect{5, 6, 69, 54}));
  EXPECT_EQ(windowProc(window), gfxtest::plainProc);
}

int systemCursorCount() {
  // showCursor returns the new count, so showing and then hiding reads the count and leaves it
  // unchanged. A count of -1 returns 0 here, giving -1.
  const int c = showCursor(true);
  showCursor(false);
  return c - 1;
}

TEST_F(PlatformLayerTest, WithoutARegisteredWindowTheLibraryMakesItsOwn) {
  ZVGDC dc{};
  dc.maxX = 639;
  dc.maxY = 479;
  dc.bitsPerPixel = 8;
  ZVGDeviceRecord record{};
  record.driverWords2[0] = 7;
  dc.v = &record;
  // With no registered window, the DIB start makes its own window sized maxX+1 by maxY+1 (640x480)
  // and clears driverWords2[0] from 7 to 0.
  ZVG_dibStartFullScreen(&dc);
  ASSERT_NE(ZVG_state.fullScreenWindow, 0);
  auto fs = reinterpret_cast<Window>(ZVG_state.fullScreenWindow);
  EXPECT_NE(fs, window);
  EXPECT_EQ(windowText(fs), "ZVG Fullscreen Application");
  EXPECT_EQ(record.driverWords2[0], 0);
  EXPECT_EQ(windowExStyle(fs) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(windowRect(fs), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(systemCursorCount(), -1);  // the library draws its own
  EXPECT_EQ(activeWindow(), fs);
  EXPECT_TRUE(isWindowEnabled(window));  // not the application's: left alone
  // The DC handed out for the full-screen window is released before the restore destroys that
  // window.
  releaseDc(fs, reinterpret_cast<Dc>(dc.hdc));
  ZVG_fdRestoreGDI();
  EXPECT_FALSE(isWindow(fs));
  EXPECT_EQ(systemCursorCount(), 0);
  EXPECT_EQ(systemCursor(), IDC_ARROW);
  // A second restore has no full-screen window: the count stays balanced.
  ZVG_fdRestoreGDI();
  EXPECT_EQ(systemCursorCount(), 0);
}

std::vector<uint32_t> gAppMessages;
intptr_t appProc(Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m == WM_CLOSE || m == WM_KEYDOWN || m == WM_MOUSEMOVE || m == WM_USER + 7) {
    gAppMessages.push_back(m);
  }
  // WM_CLOSE returns 0 so the injected close does not destroy the window.
  if (m == WM_CLOSE) return 0;
  return defWindowProc(w, m, wp, lp);
}

// The application registers its main window for full-screen use: that very
// window goes full screen, takes the input, and its own procedure goes on
// seeing its messages behind the full-screen procedure.
TEST_F(PlatformLayerTest, TheRegisteredWindowGoesFullScreenAndKeepsItsProcedure) {
  registerWindowClass("ZVGAppWindow", CS_DBLCLKS, appProc);
  const uint32_t style = WS_OVERLAPPEDWINDOW;
  Window app = createWindow(0, "ZVGAppWindow", "app", style, 5, 6, 64, 48);
  showWindow(app, SW_SHOW);
  setForegroundWindow(app);
  const Rect before = windowRect(app);
  ZVG_registerFullScreenWindow(reinterpret_cast<ZVGHandle>(app));
  gAppMessages.clear();

  ZVGDC dc{};
  dc.maxX = 639;
  dc.maxY = 479;
  dc.bitsPerPixel = 8;
  ZVG_dibStartFullScreen(&dc);
  // The registered window itself becomes the full-screen window instead of a new one.
  ASSERT_EQ(ZVG_state.fullScreenWindow, reinterpret_cast<ZVGHandle>(app));
  EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DIB);
  EXPECT_EQ(windowStyle(app), WS_POPUP | WS_SYSMENU);
  EXPECT_EQ(windowExStyle(app) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(windowRect(app), (Rect{0, 0, 640, 480}));  // the new mode's screen
  EXPECT_TRUE(isWindowEnabled(app));
  EXPECT_EQ(activeWindow(), app);
  EXPECT_EQ(ZVG_getEventWindow(), ZVG_state.fullScreenWindow);
  EXPECT_EQ(systemCursorCount(), -1);

  // Keys and the mouse reach it, and so do the messages it is sent.
  ScriptedInput key;
  key.kind = ScriptedInput::Kind::Key;
  key.vk = 'A';
  injectInput(key);
  ScriptedInput move;
  move.kind = ScriptedInput::Kind::Move;
  move.x = 30;
  move.y = 20;
  injectInput(move);
  postMessage(app, WM_USER + 7, 0, 0);
  ScriptedInput close;
  close.kind = ScriptedInput::Kind::Close;
  injectInput(close);
  ZVG_pumpMessages();
  // Messages arrive in the order they were queued: key, move, posted user message, close.
  EXPECT_EQ(gAppMessages, (std::vector<uint32_t>{WM_KEYDOWN, WM_MOUSEMOVE, WM_USER + 7, WM_CLOSE}));
  // The full-screen procedure still stands in front of it.
  gAppMessages.clear();
  // A system character sent through the current procedure returns 0 without reaching appProc, so
  // the full-screen procedure still handles it first.
  EXPECT_EQ(callWindowProc(windowProc(app), app, WM_SYSCHAR, 'x', 0), 0);

  releaseDc(app, reinterpret_cast<Dc>(dc.hdc));
  ZVG_fdRestoreGDI();
  ASSERT_TRUE(isWindow(app));
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
  EXPECT_EQ(windowStyle(app), style);
  EXPECT_EQ(windowExStyle(app) & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(windowRect(app), before);
  EXPECT_EQ(windowProc(app), appProc);
  EXPECT_TRUE(isWindowEnabled(app));
  EXPECT_EQ(activeWindow(), app);
  EXPECT_EQ(systemCursorCount(), 0);
  EXPECT_EQ(systemCursor(), IDC_ARROW);
  // Clears the registration so later tests go back to the library's own window.
  ZVG_state.registeredWindow = 0;
  destroyWindow(app);
}

// What the helper library is asked to do around its full screen.
std::vector<std::string> gFdCalls;

class FullDirectTest : public PlatformLayerTest {
 protected:
  void SetUp() override {
    PlatformLayerTest::SetUp();
    // The helper library is loaded, then its restore and registration entries are replaced with
    // loggers; a zero window is logged under its own name.
    ASSERT_TRUE(ZVG_fdLoad());
    ZVG_fd.restoreGDI = [] { gFdCalls.push_back("restoreGDI"); };
    ZVG_fd.registerFullScreenWindow = [](intptr_t w) {
      gFdCalls.push_back(w ? "registerFullScreenWindow" : "registerFullScreenWindow(0)");
    };
    gFdCalls.clear();
  }
  static Window fullScreenWindow() { return reinterpret_cast<Window>(ZVG_state.fullScreenWindow); }
};

TEST_F(FullDirectTest, LeavingItGivesTheDesktopBackAndClearsTheKind) {
  ZVG_wdStartFullScreen(640, 480);
  ASSERT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DIRECT);
  const Window fs = fullScreenWindow();
  ASSERT_TRUE(isWindow(fs));
  EXPECT_EQ(systemCursorCount(), -1);
  gFdCalls.clear();

  // The restore calls restoreGDI, then registers a zero window. The kind drops back to DirectDraw,
  // not to zero.
  ZVG_fdRestoreGDI();
  EXPECT_EQ(gFdCalls, (std::vector<std::string>{"restoreGDI", "registerFullScreenWindow(0)"}));
  EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DDRAW);
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
  EXPECT_FALSE(isWindow(fs));
  EXPECT_FALSE(ZVG_platformState.fullScreenActive);
  EXPECT_EQ(systemCursorCount(), 0);
  EXPECT_EQ(systemCursor(), IDC_ARROW);

  // Nothing is full screen any more: a second restore asks the library nothing.
  gFdCalls.clear();
  ZVG_fdRestoreGDI();
  EXPECT_TRUE(gFdCalls.empty());
}

// Its start puts away a full screen of another kind first, and only then.
TEST_F(FullDirectTest, StartingItOverAnotherFullScreenRestoresTheDesktopFirst) {
  // One DC serves all cases; its handle is released and cleared after each start, before the next
  // full screen.
  ZVGDC dc{};
  dc.maxX = 639;
  dc.maxY = 479;
  dc.bitsPerPixel = 8;
  struct Case {
    const char* name;
    void (*before)(ZVGDC*);
    bool restored;
  } cases[] = {
      {"DIB", [](ZVGDC* d) { ZVG_dibStartFullScreen(d); }, true},
      {"DirectDraw",
       [](ZVGDC*) {
         ZVG_state.fullScreenWindow = ZVG_createFullScreenWindow();
         ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DDRAW;
       },
       true},
      {"its own", [](ZVGDC*) { ZVG_wdStartFullScreen(640, 480); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(&dc);
    const Window before = fullScreenWindow();
    ASSERT_TRUE(isWindow(before));
    if (dc.hdc) releaseDc(before, reinterpret_cast<Dc>(dc.hdc));
    dc.hdc = 0;
    gFdCalls.clear();

    ZVG_wdStartFullScreen(800, 600);
    EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DIRECT);
    EXPECT_TRUE(isWindow(fullScreenWindow()));
    // A start over DIB or DirectDraw full screen destroys the old window first, while one over its
    // own kind keeps the same window.
    EXPECT_EQ(isWindow(before), !c.restored);
    EXPECT_EQ(fullScreenWindow() == before, !c.restored);
    // The system cursor was hidden once for the one full screen up.
    EXPECT_EQ(systemCursorCount(), -1);

    ZVG_fdRestoreGDI();
    EXPECT_EQ(systemCursorCount(), 0);
  }
}

TEST_F(PlatformLayerTest, AutoPlayBitOfTheExplorerPolicies) {
  test_support::TempDir dir;
  // The registry is redirected to a file in a temp directory, so the test starts with no key.
  test_support::ScopedEnv env("VORANTIS_REGISTRY", (dir.path() / "registry.reg").string());
  const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
  ZVG_disableAutorun();  // no key: nothing happens
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::CurrentUser, kKey));
  auto key = RegistryKey::create(RegistryRoot::CurrentUser, kKey);
  ASSERT_TRUE(key);
  ASSERT_EQ(key->set("NoDriveTypeAutoRun", RegistryValue::dword(0x91)), RegistryResult::Success);
  auto read = [&] {
    RegistryValue v;
    RegistryKey::open(RegistryRoot::CurrentUser, kKey)->query("NoDriveTypeAutoRun", &v);
    uint32_t n = 0;
    // The value's first four bytes are read as the dword.
    std::memcpy(&n, v.data.data(), 4);
    return n;
  };
  // Disabling sets bit 0x20 (0x91 | 0x20 = 0xB1), and restoring gives back the 0x91 it found.
  ZVG_disableAutorun();
  EXPECT_EQ(read(), 0xB1u);
  ZVG_restoreAutorun();
  EXPECT_EQ(read(), 0x91u);
}

TEST_F(PlatformLayerTest, MousePositionScalesOnlyWithRecordedSizes) {
  // Before any full-screen start the sizes are 0: positions pass unscaled.
  ZVG_setMousePos(33, 44);
  EXPECT_EQ(cursorPos(), (Point{33, 44}));
  EXPECT_EQ(ZVG_mouseScale.lastX, 33);
  // The first pair of sizes is twice the second, so positions double going to the cursor (101, 51
  // to 202, 102) and halve coming back from events (300, 200 to 150, 100).
  ZVG_mouseScale = {1280, 960, 640, 480, 0, 0};
  ZVG_setMousePos(101, 51);
  EXPECT_EQ(cursorPos(), (Point{202, 102}));
  EXPECT_EQ(ZVG_mouseScale.lastX, 101);
  // Mouse events of the pump are scaled the same way.
  ScriptedInput move;
  move.kind = ScriptedInput::Kind::Move;
  move.x = 300;
  move.y = 200;
  injectInput(move);
  ZVGEvent e;
  ASSERT_TRUE(ZVG_getEvent(&e, ZVG_EVT_MOUSEMOVE));
  EXPECT_EQ(e.where_x, 150);
  EXPECT_EQ(e.where_y, 100);
  // The full-screen window's moves need all four sizes as well: a DC size
  // of 0 leaves positions as they come instead of pinning them to 0.
  ZVG_mouseScale = {1280, 960, 0, 0, 0, 0};
  ZVG_fullScreenWindowProc(handle(), WM_MOUSEMOVE, 0, makeLParam(300, 200));
  EXPECT_EQ(ZVG_mouseScale.lastX, 300);
  EXPECT_EQ(ZVG_mouseScale.lastY, 200);
  ZVG_mouseScale = {1280, 960, 640, 480, 0, 0};
  ZVG_fullScreenWindowProc(handle(), WM_MOUSEMOVE, 0, makeLParam(300, 200));
  EXPECT_EQ(ZVG_mouseScale.lastX, 150);
}

TEST_F(PlatformLayerTest, BindingReportsWhatThisPlatformHas) {
  {
    test_support::ScopedEnv env("ZVG_NO_FULLDIRECT", "1");
    // The environment variable makes the platform init leave out the helper library; it is cleared
    // again once the block ends.
    ZVG_initPlatform();
  }
  // DirectDraw's estimate: the largest mode's footprint (1600x1200x32 is
  // 8 MB) over the card's 8 MB, less 8192.
  EXPECT_TRUE(ZVG_platformState.ddrawPresent);
  EXPECT_EQ(ZVG_platformState.videoMemory, 8u * 1024 * 1024 - 8192);
  EXPECT_FALSE(ZVG_platformState.fullDirectPresent);
  EXPECT_TRUE(ZVG_platformState.gdiPresent);
  EXPECT_EQ(ZVG_platformState.backEnd, ZVG_BACKEND_GDI);
  EXPECT_FALSE(ZVG_bindWinG());
  EXPECT_TRUE(ZVG_platformState.isWin95 && !ZVG_platformState.isNT);
}

// Each result is width × height × bytes per pixel, raised to the next power of two except in the
// first case. For example, 640×480×2 = 614400 becomes 0x100000, 1600×1200×4 = 7680000 becomes
// 0x800000, and 320×200 = 64000 comes back as it is.
TEST_F(PlatformLayerTest, VideoMemoryFootprints) {
  EXPECT_EQ(ZVG_modeFootprint(320, 200, 8), 64000u);
  EXPECT_EQ(ZVG_modeFootprint(1024, 512, 8), 0x80000u);  // not above: kept
  EXPECT_EQ(ZVG_modeFootprint(640, 480, 16), 0x100000u);
  EXPECT_EQ(ZVG_modeFootprint(1024, 768, 16), 0x200000u);
  EXPECT_EQ(ZVG_modeFootprint(800, 600, 32), 0x200000u);
  EXPECT_EQ(ZVG_modeFootprint(1024, 768, 32), 0x400000u);
  EXPECT_EQ(ZVG_modeFootprint(1600, 1200, 32), 0x800000u);
}

}  // namespace
