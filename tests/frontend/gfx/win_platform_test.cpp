#include <gtest/gtest.h>

#include <cstring>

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

constexpr intptr_t kAlt = intptr_t{1} << 29;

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
  EXPECT_EQ(gAsked, 2);
  ZVG_state.suspendCallback = nullptr;
}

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
  ZVG_fdRestoreGDI();
  EXPECT_FALSE(isWindow(w));
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
}

TEST_F(PlatformLayerTest, AutoPlayBitOfTheExplorerPolicies) {
  test_support::TempDir dir;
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
    std::memcpy(&n, v.data.data(), 4);
    return n;
  };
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
}

TEST_F(PlatformLayerTest, BindingReportsWhatThisPlatformHas) {
  {
    test_support::ScopedEnv env("ZVG_NO_FULLDIRECT", "1");
    ZVG_initPlatform();
  }
  EXPECT_FALSE(ZVG_platformState.ddrawPresent);
  EXPECT_FALSE(ZVG_platformState.fullDirectPresent);
  EXPECT_TRUE(ZVG_platformState.gdiPresent);
  EXPECT_EQ(ZVG_platformState.backEnd, ZVG_BACKEND_GDI);
  EXPECT_FALSE(ZVG_bindWinG());
  EXPECT_TRUE(ZVG_platformState.isWin95 && !ZVG_platformState.isNT);
}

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
