// A clean graphics library over clean platform stand-ins, with the
// library's platform layer installed and one window to take input.
#pragma once
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/os/screen_saver.h"
#include "platform/window/window.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace gfxtest {

// Every message goes to the default procedure, so the window reacts to nothing itself.
inline intptr_t plainProc(platform::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::defWindowProc(w, m, wp, lp);
}

class WindowTest : public GfxTest {
 protected:
  void SetUp() override {
    // The reset runs before GfxTest::SetUp, so state left by an earlier test cannot reach this
    // one.
    cleanPlatform();
    GfxTest::SetUp();
    ZVG_registerPackedDrivers();
    ZVG_installWindowsLayer();
    platform::registerWindowClass("ZVGTestWindow", platform::CS_DBLCLKS, plainProc);
    window = platform::createWindow(0, "ZVGTestWindow", "test", platform::WS_POPUP, 0, 0, 64, 48);
    platform::showWindow(window, platform::SW_SHOW);
    // Palette realization only takes effect while this window is in front.
    platform::setForegroundWindow(window);
    ZVG_setEventWindow(handle());
  }
  void TearDown() override {
    // The cursor is reset before GfxTest tears down the library.
    ZVG_initCursor(nullptr);
    GfxTest::TearDown();
    cleanPlatform();
  }
  static void cleanPlatform() {
    ZVG_resetPlatform();
    ZVG_dibResetModes();
    ZVG_initCursor(nullptr);
    platform::resetGdi();
    platform::resetDisplay();
    platform::resetWindows();
    platform::resetScreenSaver();
    // The event window is cleared last, after the windows it pointed to are gone.
    ZVG_setEventWindow(0);
  }
  ZVGHandle handle() const { return reinterpret_cast<ZVGHandle>(window); }

  platform::Window window = nullptr;
};

}  // namespace gfxtest
