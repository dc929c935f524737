/*
 * Binds the display services the library can use (DirectDraw, the full-direct helper, GDI; WinG
 * never) and runs full-screen output on top of them. It builds or converts the full-screen window,
 * routes that window's messages, decides what the task-switch keys do, scales mouse positions
 * between screen and DC, and puts the desktop back. Three globals hold the shared state:
 * ZVG_platformState records what was bound and what was saved from a converted or subclassed
 * window, ZVG_mouseScale holds the sizes used for scaling, and ZVG_dd holds the DirectDraw
 * objects. ZVG_initPlatform does the binding and must run before the full-screen routines, and
 * ZVG_fdRestoreGDI undoes each kind of full-screen start. WindowsLayer hands these routines to the
 * rest of the library as its platform layer.
 */
#include "frontend/gfx/win_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/ddraw_state.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/windc.h"
#include "platform/ddraw/ddraw.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/os/registry.h"
#include "platform/os/screen_saver.h"
#include "platform/os/system.h"
#include "platform/window/window.h"

// lastX and lastY hold the last DC-space position passed to ZVG_cursorMoved, so a move to the same
// point is reported only once.
ZVGMouseScale ZVG_mouseScale;
ZVGPlatformState ZVG_platformState;
// The DirectDraw object, its capabilities and its surfaces; none marks an absent object, and
// ZVG_resetPlatform zeroes the whole record.
ZVGDDState ZVG_dd;

namespace {

constexpr const char* kWindowClass = "ZVGDirectDrawWindow";
constexpr const char* kWindowTitle = "ZVG Fullscreen Application";
constexpr const char* kExplorerPolicies =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr uint32_t kAutoRunCdRom = 0x20;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

// Set once the library's window class is registered, so a process registers it only once; only
// ZVG_resetPlatform clears it, after unregistering.
bool gClassRegistered = false;

platform::Window asWindow(ZVGHandle h) {
  return reinterpret_cast<platform::Window>(h);
}
ZVGHandle asHandle(platform::Window w) {
  return reinterpret_cast<ZVGHandle>(w);
}

// The procedure given to the platform; it only converts the handle and forwards to
// ZVG_fullScreenWindowProc.
intptr_t fullScreenProc(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return ZVG_fullScreenWindowProc(asHandle(w), message, wParam, lParam);
}

// Default processing for the full-screen window: a converted application window goes back to the
// procedure it had before conversion, so the application still handles its own messages; the
// library's own window falls to the system default.
intptr_t defaultHandling(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const ZVGPlatformState& s = ZVG_platformState;
  if (s.savedProc) {
    return platform::callWindowProc(reinterpret_cast<platform::WindowProc>(s.savedProc), w, message,
                                    wParam, lParam);
  }
  return platform::defWindowProc(w, message, wParam, lParam);
}

// The first DC on the display list, or null when there is no list; this is what the suspend
// callback receives.
ZVGDC* displayDC() {
  ZVGList* list = ZVG_displayList();
  return list ? static_cast<ZVGDC*>(LST_first(list)) : nullptr;
}

// Reads NoDriveTypeAutoRun from the user's Explorer policy key, sets or clears the kAutoRunCdRom
// bit and writes the value back. A missing value, a non-DWORD value or one shorter than four bytes
// counts as 0. When the key cannot be opened, nothing changes.
void setAutoRunBit(bool set) {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, kExplorerPolicies);
  if (!key) return;
  platform::RegistryValue v;
  uint32_t value = 0;
  if (key->query("NoDriveTypeAutoRun", &v) == platform::RegistryResult::Success &&
      v.type == platform::kRegDword && v.data.size() >= 4) {
    std::memcpy(&value, v.data.data(), 4);
  }
  value = set ? (value | kAutoRunCdRom) : (value & ~kAutoRunCdRom);
  key->set("NoDriveTypeAutoRun", platform::RegistryValue::dword(value));
}

// Whether the application refuses to be switched away from (NT never asks).
bool applicationRefusesSwitch() {
  // A zero result from the suspend callback for ZVG_DEACTIVATE means refusal; with no callback
  // set, the switch is never refused.
  return !ZVG_platformState.isNT && ZVG_state.suspendCallback &&
         ZVG_state.suspendCallback(displayDC(), ZVG_DEACTIVATE) == 0;
}

// Key filter of an application window subclassed for full-screen output.
// It serves full-screen kinds other than DIB output, so it asks the
// application about the switch keys without looking at the kind; the system
// itself does the switching, on the key's release.
intptr_t keyFilterProc(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Only key releases are checked, to match the system switching on release. A refused switch-away
  // key is swallowed with 0. Everything else reaches the window's original procedure, or the
  // system default when no procedure was recorded.
  if ((message == platform::WM_KEYUP || message == platform::WM_SYSKEYUP) &&
      ZVG_isSwitchAwayKey(wParam, lParam, platform::getKeyState(platform::VK_CONTROL) < 0) &&
      applicationRefusesSwitch()) {
    return 0;
  }
  auto original = reinterpret_cast<platform::WindowProc>(ZVG_platformState.subclassedProc);
  if (!original) return platform::defWindowProc(w, message, wParam, lParam);
  return platform::callWindowProc(original, w, message, wParam, lParam);
}

}  // namespace

// ---- binding ----

void ZVG_detectOS() {
  // The platform stands in for the consumer system: neither NT nor Win32s.
  ZVGPlatformState& s = ZVG_platformState;
  s.isNT = false;
  s.isWin32s = false;
  s.isWin95 = true;
}

bool ZVG_bindDirectDraw() {
  ZVGPlatformState& s = ZVG_platformState;
  // Binding happens once: later calls return the cached result, even a failure, until
  // releaseDirectDraw or ZVG_resetPlatform clears ddrawBound.
  if (s.ddrawBound) return s.ddrawPresent;
  s.ddrawBound = true;
  s.ddrawPresent = false;
  // A screen of fewer than 8 bits per pixel never gets DirectDraw.
  platform::Dc screen = platform::getDc(nullptr);
  const int bits = screen ? platform::getDeviceCaps(screen, platform::BITSPIXEL) : 0;
  if (screen) platform::releaseDc(nullptr, screen);
  if (bits < 8) return false;
  // An existing object is kept as it is, and then the video-memory estimate is not computed again.
  if (ZVG_dd.dd == platform::DirectDraw::none) {
    if (platform::directDrawCreate(nullptr, ZVG_dd.dd) != platform::DD_OK) return false;
    if (platform::ddGetCaps(ZVG_dd.dd, &ZVG_dd.caps, nullptr) != platform::DD_OK) {
      platform::ddRelease(ZVG_dd.dd);
      ZVG_dd.dd = platform::DirectDraw::none;
      return false;
    }
    // Video memory: what the card reports, but at least what its largest
    // mode needs, less 8192 bytes.
    uint32_t estimate = ZVG_dd.caps.totalVideoMemory;
    // Mode X modes are skipped. Example: a card reporting 0x100000 bytes with an 800x600 16-bit
    // mode has a footprint of 0x100000, so the estimate stays 1048576 and videoMemory becomes
    // 1048576 - 8192 = 1040384.
    platform::ddEnumDisplayModes(ZVG_dd.dd, [&](const platform::DdSurfaceDesc& m) {
      if (!(m.caps & platform::DDSCAPS_MODEX)) {
        estimate = std::max(estimate,
                            ZVG_modeFootprint(m.width, m.height, m.pixelFormat.bitCount));
      }
      return true;
    });
    // An estimate of 8192 or less gives 0 rather than wrapping around.
    s.videoMemory = estimate > 8192 ? estimate - 8192 : 0;
  }
  s.ddrawPresent = true;
  return true;
}

void ZVG_bindFullDirect() {
  ZVGPlatformState& s = ZVG_platformState;
  if (s.fullDirectBound) return;
  s.fullDirectBound = true;
  s.fullDirectPresent = false;
  // Setting ZVG_NO_FULLDIRECT to a nonzero number turns the helper off; a non-numeric value parses
  // as 0 and leaves it on.
  if (auto v = platform::getEnv("ZVG_NO_FULLDIRECT"); v && std::atoi(v->c_str()) != 0) return;
  // NT never uses the helper. A failed ZVG_fdLoad leaves fullDirectPresent false, with the binding
  // still marked done.
  if (s.isNT) return;
  if (!ZVG_fdLoad()) return;
  s.fullDirectPresent = true;
}

bool ZVG_bindGDI() {
  ZVGPlatformState& s = ZVG_platformState;
  if (s.gdiBound) return s.gdiPresent;
  s.gdiBound = true;
  // GDI always counts as present and is made the back end.
  s.gdiPresent = true;
  s.backEnd = ZVG_BACKEND_GDI;
  return true;
}

bool ZVG_bindWinG() {
  ZVGPlatformState& s = ZVG_platformState;
  if (s.winGBound) return s.winGPresent;
  s.winGBound = true;
  // WinG is never available here; the call only marks the binding done.
  s.winGPresent = false;
  return false;
}

void ZVG_initPlatform() {
  // The floating-point environment is saved once, before any service is bound, so the environment
  // recorded is the caller's.
  if (!ZVG_state.fpuSaved) {
    std::fegetenv(&ZVG_state.fpuEnv);
    ZVG_state.fpuSaved = true;
  }
  ZVG_detectOS();
  ZVG_bindDirectDraw();
  ZVG_bindFullDirect();
  ZVG_bindGDI();
  // The helper's setup runs only when the helper bound. A nonzero ZVG_biosSelector marks the setup
  // as done, so the selector fetch, the VESA hook and saveDS happen once per process.
  if (ZVG_platformState.fullDirectPresent) {
    ZVG_fd.setSuspendAppCallback(ZVG_fdSuspendHandler);
    if (!ZVG_biosSelector) {
      ZVG_biosSelector = uint16_t(ZVG_fd.getBIOSSelector());
      if (ZVG_vesaInitHook) ZVG_vesaInitHook();
      ZVG_fd.saveDS();
    }
  }
  ZVG_restoreFPU();
}

void ZVG_pumpMessages() {
  platform::Message m;
  // Removes and dispatches every pending message for any window, then lets the helper refresh the
  // display.
  while (platform::peekMessage(m, nullptr, true)) {
    platform::translateMessage(m);
    platform::dispatchMessage(m);
  }
  ZVG_fdRefreshDisplay();
}

void ZVG_disableAutorun() {
  setAutoRunBit(true);
}
void ZVG_restoreAutorun() {
  setAutoRunBit(false);
}

// ---- the full-screen window ----

ZVGHandle ZVG_createFullScreenWindow() {
  ZVGPlatformState& s = ZVG_platformState;
  platform::Window w = nullptr;
  // The screen size a full-screen start recorded (the mode about to be set),
  // else the desktop's.
  const ZVGMouseScale& m = ZVG_mouseScale;
  // Example: a DIB start for a 640x480 DC records 640 and 480, so the window is made 640x480 even
  // while the desktop is still larger.
  const int32_t width = m.screenWidth > 0 ? m.screenWidth : platform::screenWidth();
  const int32_t height = m.screenHeight > 0 ? m.screenHeight : platform::screenHeight();
  const ZVGHandle registered = ZVG_state.registeredWindow;
  // A registered handle that no longer names a window is ignored, and a library window is made
  // instead.
  if (registered && platform::isWindow(asWindow(registered))) {
    // The application's own window goes full screen, so its procedure keeps
    // seeing its messages (paint, close) behind the full-screen one.
    ZVG_makeWindowFullscreen(registered, width, height);
    w = asWindow(registered);
    s.libraryMadeWindow = false;
  } else {
    if (!gClassRegistered) {
      // A failed registration is fatal. A failed createWindow instead returns 0, with the cursor
      // still shown.
      if (!platform::registerWindowClass(kWindowClass, platform::CS_DBLCLKS, fullScreenProc)) {
        ZVG_fatalError("Unable to register Window Class!");
      }
      gClassRegistered = true;
    }
    w = platform::createWindow(platform::WS_EX_APPWINDOW, kWindowClass, kWindowTitle,
                               platform::WS_POPUP | platform::WS_SYSMENU, 0, 0, width, height);
    if (!w) return 0;
    s.libraryMadeWindow = true;
  }
  // The library draws its own cursor full screen; the flag lets the desktop
  // restore show the system one again exactly once.
  if (!s.cursorHidden) {
    platform::showCursor(false);
    s.cursorHidden = true;
  }
  // Both paths end with the window topmost, shown, in the foreground and set as the full-screen
  // display window.
  platform::setWindowZOrder(w, platform::ZOrder::Topmost);
  platform::showWindow(w, platform::SW_SHOW);
  platform::setForegroundWindow(w);
  platform::setDisplayWindow(w);
  platform::setDisplayFullScreen(true);
  return asHandle(w);
}

void ZVG_makeWindowFullscreen(ZVGHandle window, int32_t width, int32_t height) {
  ZVGPlatformState& s = ZVG_platformState;
  platform::Window w = asWindow(window);
  // The rectangle, both styles and the procedure are saved before any change, so ZVG_restoreWindow
  // can put them back.
  platform::Rect r = platform::windowRect(w);
  s.savedRect[0] = r.left;
  s.savedRect[1] = r.top;
  s.savedRect[2] = r.right;
  s.savedRect[3] = r.bottom;
  s.savedStyle = platform::windowStyle(w);
  s.savedExStyle = platform::windowExStyle(w);
  platform::setWindowStyle(w, platform::WS_POPUP | platform::WS_SYSMENU);
  platform::setWindowExStyle(w, platform::WS_EX_APPWINDOW);
  platform::showWindow(w, platform::SW_SHOW);
  platform::moveWindow(w, 0, 0, width, height);
  platform::setWindowZOrder(w, platform::ZOrder::Topmost);
  platform::setDisplayWindow(w);
  platform::setDisplayFullScreen(true);
  // The old procedure is kept only if it is not fullScreenProc. Converting the same window twice
  // therefore never makes defaultHandling call fullScreenProc again in a loop.
  platform::WindowProc old = platform::setWindowProc(w, fullScreenProc);
  if (old != fullScreenProc) s.savedProc = reinterpret_cast<intptr_t>(old);
}

void ZVG_restoreWindow(ZVGHandle window) {
  ZVGPlatformState& s = ZVG_platformState;
  platform::Window w = asWindow(window);
  // The procedure goes back first; savedProc is cleared at the end, so defaultHandling then falls
  // to the system default. Example: saved corners 100,50,740,530 move the window to 100,50 at size
  // 640x480.
  if (s.savedProc) {
    platform::setWindowProc(w, reinterpret_cast<platform::WindowProc>(s.savedProc));
  }
  platform::setWindowExStyle(w, s.savedExStyle);
  platform::setWindowStyle(w, s.savedStyle);
  platform::setWindowZOrder(w, platform::ZOrder::NotTopmost);
  platform::setDisplayFullScreen(false);
  platform::showWindow(w, platform::SW_SHOW);
  platform::moveWindow(w, s.savedRect[0], s.savedRect[1], s.savedRect[2] - s.savedRect[0],
                       s.savedRect[3] - s.savedRect[1]);
  s.savedProc = 0;
}

void ZVG_subclassWindow(ZVGHandle window) {
  ZVGPlatformState& s = ZVG_platformState;
  platform::WindowProc old = platform::setWindowProc(asWindow(window), keyFilterProc);
  // Only the first original procedure is recorded, and never keyFilterProc itself, so repeated
  // subclassing still leads back to the real procedure.
  if (!s.subclassedProc && old != keyFilterProc) {
    s.subclassedProc = reinterpret_cast<intptr_t>(old);
    s.subclassedWindow = window;
  }
}

void ZVG_unsubclassWindow(ZVGHandle window) {
  ZVGPlatformState& s = ZVG_platformState;
  // Without a recorded procedure there is nothing to put back.
  if (!s.subclassedProc) return;
  platform::setWindowProc(asWindow(window),
                          reinterpret_cast<platform::WindowProc>(s.subclassedProc));
  s.subclassedProc = 0;
  s.subclassedWindow = 0;
}

void ZVG_setMousePos(int32_t x, int32_t y) {
  ZVGMouseScale& m = ZVG_mouseScale;
  // The position is mapped from DC to screen space and back, so lastX and lastY hold where a mouse
  // move at the new screen point will map to. Example: DC width 640 and screen width 800 turn x=3
  // into sx=3*800/640=3 and rx=3*640/800=2. The later WM_MOUSEMOVE at 3 also maps to 2 and is not
  // reported again. The 64-bit products keep large coordinates from overflowing.
  int32_t sx = x, sy = y, rx = x, ry = y;
  // Without a recorded full-screen size the two spaces are one.
  if (m.screenWidth > 0 && m.screenHeight > 0 && m.dcWidth > 0 && m.dcHeight > 0) {
    sx = static_cast<int32_t>(int64_t{x} * m.screenWidth / m.dcWidth);
    sy = static_cast<int32_t>(int64_t{y} * m.screenHeight / m.dcHeight);
    rx = static_cast<int32_t>(int64_t{sx} * m.dcWidth / m.screenWidth);
    ry = static_cast<int32_t>(int64_t{sy} * m.dcHeight / m.screenHeight);
  }
  m.lastX = rx;
  m.lastY = ry;
  ZVG_cursorMoved(rx, ry);
  platform::setCursorPos(sx, sy);
}

bool ZVG_isSwitchAwayKey(uintptr_t wParam, intptr_t lParam, bool ctrlDown) {
  using namespace platform;
  const bool alt = static_cast<uint32_t>(lParam) & (1u << 29);
  const int key = static_cast<int>(wParam);
  // Alt+Tab and Alt+Esc need Alt; Ctrl+Esc counts only without Alt.
  return (alt && (key == VK_TAB || key == VK_ESCAPE)) || (!alt && key == VK_ESCAPE && ctrlDown);
}

ZVGSwitchAction ZVG_switchAwayAction(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                     bool ctrlDown) {
  using namespace platform;
  // Under other full-screen kinds these keys are left to the key filter of a subclassed window.
  if (ZVG_state.fullScreenKind != ZVG_FULLSCREEN_DIB) return ZVGSwitchAction::Pass;
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_KEYUP &&
      message != WM_SYSKEYUP) {
    return ZVGSwitchAction::Pass;
  }
  if (!ZVG_isSwitchAwayKey(wParam, lParam, ctrlDown)) return ZVGSwitchAction::Pass;
  if (applicationRefusesSwitch()) return ZVGSwitchAction::Swallow;
  return ZVGSwitchAction::Minimize;
}

intptr_t ZVG_fullScreenWindowProc(ZVGHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam) {
  using namespace platform;
  Window w = asWindow(window);
  ZVGPlatformState& s = ZVG_platformState;
  switch (message) {
    case WM_SIZE:
      // Restoring a suspended, waiting application, or minimising an active full-screen one, posts
      // WM_USER instead of calling directly. The suspend or restore then runs when the message is
      // pumped, after this size change has had its default handling. wParam 1 restores and 0
      // suspends.
      if (ZVG_state.suspended && ZVG_state.waiting && wParam != SIZE_MINIMIZED) {
        postMessage(w, WM_USER, 1, 0);
      } else if (!ZVG_state.suspended && s.fullScreenActive && wParam == SIZE_MINIMIZED) {
        postMessage(w, WM_USER, 0, 0);
      }
      return defaultHandling(w, message, wParam, lParam);
    case WM_USER:
      // Other WM_USER values are taken and ignored.
      if (wParam == 0) {
        ZVG_suspendApp();
      } else if (wParam == 1) {
        ZVG_restoreSuspendedApp();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      // Bit 30 set on a key press marks an auto-repeat. Repeats of system keys are dropped; other
      // repeats go to default handling without the switch-away check.
      if (down && (static_cast<uint32_t>(lParam) & (1u << 30))) {
        if (message == WM_SYSKEYDOWN) return 0;
        return defaultHandling(w, message, wParam, lParam);
      }
      // After a minimise the key still reaches the code below, so an allowed Ctrl+Esc also gets
      // default handling.
      switch (ZVG_switchAwayAction(message, wParam, lParam, getKeyState(VK_CONTROL) < 0)) {
        case ZVGSwitchAction::Swallow:
          return 0;
        case ZVGSwitchAction::Minimize:
          showWindow(w, SW_MINIMIZE);
          break;
        case ZVGSwitchAction::Pass:
          break;
      }
      // System keys other than Alt+Enter are dropped here, even after a minimise.
      if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        const bool altEnter =
            static_cast<int>(wParam) == VK_RETURN && (static_cast<uint32_t>(lParam) & (1u << 29));
        if (!altEnter) return 0;
      }
      return defaultHandling(w, message, wParam, lParam);
    }
    case WM_SYSCHAR:
      // Every system character is dropped.
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing; screen-saver and monitor
      // power-off requests are refused by returning 0.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      return defaultHandling(w, message, wParam, lParam);
    case WM_MOUSEMOVE: {
      ZVGMouseScale& m = ZVG_mouseScale;
      // Example: with screen width 800 and DC width 640, x=400 becomes 400*640/800=320.
      int32_t x = pointX(lParam), y = pointY(lParam);
      // As in the pump: without all four recorded sizes the spaces are one.
      if (m.screenWidth > 0 && m.screenHeight > 0 && m.dcWidth > 0 && m.dcHeight > 0) {
        x = static_cast<int32_t>(int64_t{x} * m.dcWidth / m.screenWidth);
        y = static_cast<int32_t>(int64_t{y} * m.dcHeight / m.screenHeight);
      }
      // Only a changed DC position is reported, which also drops the move that follows
      // ZVG_setMousePos.
      if (x != m.lastX || y != m.lastY) {
        m.lastX = x;
        m.lastY = y;
        ZVG_cursorMoved(x, y);
      }
      return defaultHandling(w, message, wParam, lParam);
    }
    default:
      return defaultHandling(w, message, wParam, lParam);
  }
}

void ZVG_fdRestoreGDI() {
  ZVGPlatformState& s = ZVG_platformState;
  // With no full-screen window, only ZVG_restoreFPU runs and fullScreenWindow is cleared.
  ZVGHandle fs = ZVG_state.fullScreenWindow;
  if (fs) {
    if (ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DIRECT) {
      // The helper library gives the desktop its mode back and lets go of
      // the window; the window itself is ours (it was handed to the
      // library at the start), so it is put away below like the others.
      if (ZVG_fd.restoreGDI) ZVG_fd.restoreGDI();
      if (ZVG_fd.registerFullScreenWindow) ZVG_fd.registerFullScreenWindow(0);
      // The kind becomes DDRAW, yet the DDRAW branch below does not run in this call.
      ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DDRAW;
    } else if (ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DIB) {
      // Also lets the system have the task-switch keys back, which the
      // desktop would otherwise keep losing after full-screen DIB output.
      ZVG_dibRestoreDisplayMode(true);
    } else if (ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DDRAW) {
      // This branch also removes the key filter and returns DirectDraw to normal cooperation
      // before the mode is restored.
      if (s.subclassedProc) ZVG_unsubclassWindow(s.subclassedWindow);
      if (ZVG_dd.dd != platform::DirectDraw::none) {
        platform::ddSetCooperativeLevel(ZVG_dd.dd, asWindow(fs), platform::DDSCL_NORMAL);
        platform::ddRestoreDisplayMode(ZVG_dd.dd);
      }
    }
    platform::setDisplayFullScreen(false);
    // The library's own window is destroyed; a converted application window gets its style, place
    // and procedure back.
    if (s.libraryMadeWindow) {
      platform::destroyWindow(asWindow(fs));
      s.libraryMadeWindow = false;
    } else {
      ZVG_restoreWindow(fs);
    }
    if (ZVG_state.registeredWindow) {
      // A full-screen start disabled and hid it.
      platform::Window app = asWindow(ZVG_state.registeredWindow);
      platform::enableWindow(app, true);
      platform::showWindow(app, platform::SW_SHOW);
      platform::setActiveWindow(app);
      platform::setWindowZOrder(app, platform::ZOrder::Top);
      platform::setForegroundWindow(app);
    }
    // The system cursor's show count is a counter: it is shown only when the
    // full-screen window took it away, or it would stay one too high.
    if (s.cursorHidden) {
      platform::showCursor(true);
      s.cursorHidden = false;
    }
    // Whenever a full-screen window was recorded, the arrow cursor is set, AutoPlay is restored
    // and input capture ends.
    platform::setSystemCursor(platform::IDC_ARROW);
    ZVG_restoreAutorun();
    s.fullScreenActive = false;
  }
  ZVG_restoreFPU();
  ZVG_state.fullScreenWindow = 0;
}

uint32_t ZVG_modeFootprint(int32_t width, int32_t height, int32_t bits) {
  // Bytes in one frame: one byte per pixel unless bits is 15, 16, 24 or 32. Sizes above 0x80000
  // are rounded up to a power of two, and anything above 0x400000 is set to 0x800000. Example:
  // 800x600 at 16 bits is 960000 bytes, above 0x80000, so it becomes 0x100000; 640x480 at 8 bits
  // stays 307200. Negative sizes count as 0.
  uint64_t size = uint64_t(std::max(0, width)) * uint64_t(std::max(0, height));
  if (bits == 16 || bits == 15) size *= 2;
  if (bits == 24) size *= 3;
  if (bits == 32) size *= 4;
  if (size > 0x400000) {
    size = 0x800000;
  } else if (size > 0x200000) {
    size = 0x400000;
  } else if (size > 0x100000) {
    size = 0x200000;
  } else if (size > 0x80000) {
    size = 0x100000;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

// ---- the layer ----

namespace {

class WindowsLayer : public ZVGPlatformLayer {
 public:
  // Binds every service through ZVG_initPlatform; success means GDI is present.
  bool bindDisplayServices() override {
    ZVG_initPlatform();
    return ZVG_platformState.gdiPresent;
  }
  void resetSystemPalette() override {
    // Realizes a temporary 256-entry all-black palette on the screen DC, then reselects the old
    // palette and deletes the temporary one.
    platform::Dc screen = platform::getDc(nullptr);
    if (!screen) return;
    platform::PaletteEntry black[256] = {};
    platform::Palette pal = platform::createPalette(black);
    if (pal) {
      platform::Palette old = platform::selectPalette(screen, pal, false);
      platform::realizePalette(screen);
      platform::selectPalette(screen, old, false);
      platform::deletePalette(pal);
    }
    platform::releaseDc(nullptr, screen);
  }
  void pumpMessages() override { ZVG_pumpMessages(); }
  bool fullScreenWindowIsActive() override {
    // True only while the full-screen window exists, is the active window and is not minimised.
    return ZVG_state.fullScreenWindow &&
           platform::activeWindow() == asWindow(ZVG_state.fullScreenWindow) &&
           !platform::isIconic(asWindow(ZVG_state.fullScreenWindow));
  }
  bool setDibDisplayMode(ZVGDC* dc) override { return ZVG_dibSetDisplayMode(dc); }
  void restoreDesktopDisplayMode() override { ZVG_dibRestoreDisplayMode(true); }
  void setScreenSaverRunning(bool on) override { platform::setScreenSaverRunning(on); }
  void setSystemPaletteStatic(bool on) override {
    platform::Dc screen = platform::getDc(nullptr);
    if (!screen) return;
    platform::setSystemPaletteUse(screen, on ? platform::SYSPAL_STATIC : platform::SYSPAL_NOSTATIC);
    platform::releaseDc(nullptr, screen);
  }
  bool systemPaletteNoStatic() override {
    platform::Dc screen = platform::getDc(nullptr);
    if (!screen) return false;
    bool noStatic = platform::getSystemPaletteUse(screen) == platform::SYSPAL_NOSTATIC;
    platform::releaseDc(nullptr, screen);
    return noStatic;
  }
  void disableAutoPlay() override { ZVG_disableAutorun(); }
  void restoreAutoPlay() override { ZVG_restoreAutorun(); }
  void restoreDesktop() override { ZVG_fdRestoreGDI(); }
  bool restoreSurfaces() override {
    // No primary surface means there is nothing to restore. A failed restore of the primary is
    // reported, but the result for the second surface is ignored.
    if (ZVG_dd.primary == platform::DdSurface::none) return true;
    if (platform::surfaceRestore(ZVG_dd.primary) != platform::DD_OK) return false;
    if (ZVG_dd.surfaceCount > 1) platform::surfaceRestore(ZVG_dd.surfaces[1]);
    return true;
  }
  void rebuildSurfaceState() override {
    if (ZVG_dd.rebuildSurfaces) ZVG_dd.rebuildSurfaces();
  }
  void releaseDirectDraw() override {
    if (ZVG_dd.dd == platform::DirectDraw::none) return;
    platform::ddRelease(ZVG_dd.dd);
    // The mode list stays: it is read once per process.
    ZVG_dd.dd = platform::DirectDraw::none;
    ZVG_dd.primary = ZVG_dd.offscreen = ZVG_dd.drawing = platform::DdSurface::none;
    ZVG_dd.palette = platform::DdPalette::none;
    ZVG_dd.surfaceCount = 0;
    // Clearing the binding flags makes the next ZVG_bindDirectDraw create a new object.
    ZVG_platformState.ddrawBound = false;
    ZVG_platformState.ddrawPresent = false;
  }
  void destroyWindow(ZVGHandle w) override { platform::destroyWindow(asWindow(w)); }
  bool cursorShown() override { return ZVG_isCursorShown(); }
  void hideCursor() override { ZVG_hideCursor(); }
  void showCursor() override { ZVG_showCursor(); }
  void showCursorOnPage(int32_t page) override { ZVG_showCursorOnPage(page); }
  void hideCursorOnPage(int32_t page) override { ZVG_hideCursorOnPage(page); }
  void installCursorDC(ZVGDC* dc) override {
    ZVG_initCursor(dc);
    ZVG_setCursor(ZVG_defaultCursor());
    // The new cursor starts at the centre of the DC.
    ZVG_moveMouse(dc->maxX / 2, dc->maxY / 2);
  }
  void removeCursorDC(ZVGDC* dc) override { ZVG_releaseCursorDC(dc); }
  void moveCursorDC(ZVGDC* from, ZVGDC* to) override { ZVG_moveCursorDC(from, to); }
  void flushEvents() override { ZVG_flushEvents(ZVG_EVT_EVERYEVENT); }
  void stopEventCapture() override { ZVG_platformState.fullScreenActive = false; }
  void resumeEventCapture() override {
    // Capture resumes only when a full-screen window is still recorded.
    ZVG_platformState.fullScreenActive = ZVG_state.fullScreenWindow != 0;
  }
};

// The single layer instance, handed out by ZVG_windowsLayer and installed by
// ZVG_installWindowsLayer.
WindowsLayer gWindowsLayer;

}  // namespace

ZVGPlatformLayer* ZVG_windowsLayer() {
  return &gWindowsLayer;
}

void ZVG_installWindowsLayer() {
  ZVG_setPlatformLayer(&gWindowsLayer);
}

void ZVG_resetPlatform() {
  // The DirectDraw object is released before ZVG_dd is zeroed. The class is unregistered, so the
  // next full-screen window registers it again.
  if (ZVG_dd.dd != platform::DirectDraw::none) platform::ddRelease(ZVG_dd.dd);
  ZVG_dd = {};
  ZVG_platformState = {};
  ZVG_mouseScale = {};
  ZVG_fdUnload();
  if (gClassRegistered) platform::unregisterWindowClass(kWindowClass);
  gClassRegistered = false;
}
