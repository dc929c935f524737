/*
 * Runs the rendering window on top of the d3dapp device layer. It creates a window whose inside
 * matches the requested size, starts the device and its render state, and draws frames: restore
 * lost surfaces, clear if set, call the scene hook, then present. It also handles pauses, error
 * boxes, quitting and window messages. gD3DApp holds the application's state, and gHooks holds the
 * scene callbacks the game supplies. D3DAppQuit runs only once, guarded by bQuit, and resetD3DApp
 * returns everything to defaults.
 */
#include "client/render/d3dapp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_error_text.h"
#include "client/render/d3dapp_textures.h"
#include "client/render/d3dapp_overlay.h"
#include "client/render/renderer.h"
#include "client/util/debug_log.h"
#include "platform/os/message_box.h"
#include "platform/window/messages.h"

using namespace platform;

D3DAppApplication gD3DApp;
// Filled by D3DAppSetRequestedMode; D3DAppCreateWindow sizes the window's inside from it.
D3DAppRequestedMode gD3DAppRequested;

namespace {

// Copied by value from D3DAppSetSceneHooks. Each use below checks the member for null first.
D3DAppSceneHooks gHooks;

const char* lastText() {
  return D3DAppErrorText(d3dapp.LastError);
}

bool lost(DdSurface s) {
  // A missing surface never counts as lost, and only DDERR_SURFACELOST counts.
  return s != DdSurface::none && surfaceIsLost(s) == DDERR_SURFACELOST;
}

// Commands of the framework's menu. The window has no menu bar, so no
// player sends them; a posted WM_COMMAND still reaches them.
constexpr uintptr_t kMenuAbout = 1;
constexpr uintptr_t kMenuExit = 2;
constexpr uintptr_t kMenuFullscreen = 7;
constexpr uintptr_t kMenuNextMode = 8;
constexpr uintptr_t kMenuPrevMode = 9;
constexpr uintptr_t kMenuFirstFormat = 40;
constexpr uintptr_t kMenuLastFormat = 89;
constexpr uintptr_t kMenuFirstDriver = 100;
constexpr uintptr_t kMenuLastDriver = 104;
constexpr uintptr_t kMenuFirstMode = 200;
constexpr uintptr_t kMenuLastMode = 299;

// The next (step 1) or previous (-1) display mode the driver renders.
int stepMode(int step) {
  const int n = d3dappi.NumModes;
  if (n <= 0) return -1;
  int mode = d3dappi.CurrMode;
  for (int i = 0; i < n; ++i) {
    // Wraps in both directions: with 5 modes, current 0 and step -1, ((0-1)%5+5)%5 gives 4. At
    // most n modes are tried, the current one last, and -1 means the driver can render none.
    mode = ((mode + step) % n + n) % n;
    if (d3dappi.Mode[mode].bThisDriverCanDo) return mode;
  }
  return -1;
}

// False when the change failed (the caller shows the error and quits).
bool runCommand(uintptr_t id) {
  // Returns false only when a requested change fails. Apart from Exit, commands are ignored until
  // the device info exists.
  if (id == kMenuAbout) return true;  // no About dialog in this build
  if (id == kMenuExit) {
    D3DAppQuit();
    return true;
  }
  if (!gD3DApp.info) return true;
  if (id == kMenuFullscreen) {
    return d3dappi.bFullscreen ? D3DAppWindow(D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE)
                               : D3DAppEnterFullscreen(d3dappi.CurrMode);
  }
  if (id == kMenuNextMode || id == kMenuPrevMode) {
    const int mode = stepMode(id == kMenuNextMode ? 1 : -1);
    // With no mode the driver can render, the display stays as it is and the result counts as
    // success.
    return mode < 0 || D3DAppEnterFullscreen(mode);
  }
  if (id >= kMenuFirstFormat && id <= kMenuLastFormat) {
    // Ids 40 to 89 map to formats 0 to 49. Textures are released through the hook before the
    // switch. A failed InitView still returns true, because D3DAppInitView has already shown its
    // box and quit.
    const int format = int(id - kMenuFirstFormat);
    if (format == D3DAppCurrentTextureFormat()) return true;
    if (gHooks.releaseTextures) gHooks.releaseTextures();
    if (!D3DAppSelectTextureFormat(format)) return false;
    if (!D3DAppInitView()) return true;
    StatsResetTiming();
    return true;
  }
  if (id >= kMenuFirstDriver && id <= kMenuLastDriver) {
    const int driver = int(id - kMenuFirstDriver);
    // Choosing the current driver does nothing.
    return driver == d3dappi.CurrDriver || D3DAppSelectDriver(driver, 0);
  }
  if (id >= kMenuFirstMode && id <= kMenuLastMode)
    return D3DAppEnterFullscreen(int(id - kMenuFirstMode));
  return true;
}

}  // namespace

void D3DAppSetSceneHooks(const D3DAppSceneHooks& hooks) {
  gHooks = hooks;
}

const D3DAppSceneHooks& D3DAppGetSceneHooks() {
  return gHooks;
}

void D3DAppSetRequestedMode(int32_t driver, int32_t width, int32_t height) {
  gD3DAppRequested.driver = driver;
  gD3DAppRequested.width = width;
  gD3DAppRequested.height = height;
  // The global screen size follows the request as well.
  ScreenWidth = width;
  ScreenHeight = height;
}

void D3DAppGetRequestedSize(int32_t* width, int32_t* height) {
  if (width) *width = gD3DAppRequested.width;
  if (height) *height = gD3DAppRequested.height;
}

// --- Window and start-up -------------------------------------------------------

bool D3DAppCreateWindow(const char*) {
  // Each creation starts from a fresh application state.
  gD3DApp = D3DAppApplication{};
  if (!registerWindowClass(kD3DAppClassName, CS_HREDRAW | CS_VREDRAW, D3DAppWindowProc))
    return false;
  int32_t w = 0, h = 0;
  D3DAppGetRequestedSize(&w, &h);
  DebugPrint("Creating direct3d window %d,%d\n", w, h);
  // The frame and caption around an inside of the requested size, as this
  // desktop draws them.
  const uint32_t style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  const Rect frame = nonClientInsets(style);
  Window window =
      createWindow(WS_EX_APPWINDOW, kD3DAppClassName, kD3DAppTitle, style, CW_USEDEFAULT,
                   CW_USEDEFAULT, w + frame.left + frame.right, h + frame.top + frame.bottom);
  if (!window) {
    D3DAppMessageBox("CreateWindowEx failed");
    return false;
  }
  gD3DApp.hwnd = window;
  showWindow(window, SW_SHOWNORMAL);
  updateWindow(window);
  // initScene runs after the window is shown and before the device starts.
  if (gHooks.initScene) gHooks.initScene();
  return D3DAppStartUp();
}

bool D3DAppStartUp() {
  D3DAppInfo* info = nullptr;
  if (!D3DAppCreate(0, gD3DApp.hwnd, D3DAppDeviceCreated, nullptr, D3DAppDeviceDestroyed, nullptr,
                    &info)) {
    D3DAppShowLastError();
    return false;
  }
  // info is stored only after a successful create, so runCommand and D3DAppFrameAllowed treat the
  // application as not started until then.
  gD3DApp.info = info;
  // The window has no menu bar, so the display modes get no menu items.
  D3DAppReadRenderState(&gD3DApp.renderState);
  gD3DApp.title = kD3DAppTitle;
  // The hook may change the title and the per-frame clear. The render state read from the device
  // is applied back next.
  if (gHooks.appDefaults) gHooks.appDefaults(gD3DApp.title, gD3DApp.bClearEachFrame);
  if (!D3DAppChangeRenderState(gD3DApp.renderState)) {
    D3DAppShowLastError();
    return false;
  }
  setWindowText(gD3DApp.hwnd, gD3DApp.title);
  return true;
}

// --- The frame -------------------------------------------------------------------

bool D3DAppFrameAllowed() {
  // In full screen, frames need the application to be active; a window keeps drawing while
  // inactive.
  return gD3DApp.info && d3dappi.bRenderingIsOK && !d3dappi.bMinimized && !d3dappi.bPaused &&
         !gD3DApp.bQuit && (d3dappi.bAppActive || !d3dappi.bFullscreen);
}

bool D3DAppRenderFrame() {
  // A frame that cannot render, or whose surfaces cannot be restored, is skipped but still returns
  // true. False comes only from a failed clear or a failed scene hook.
  if (!d3dappi.bRenderingIsOK || !D3DAppRestoreSurfaces()) return true;
  if (gD3DApp.bClearEachFrame && !D3DAppClearBackBuffer()) {
    D3DAppShowLastError();
    return false;
  }
  if (gHooks.renderScene && !gHooks.renderScene()) return false;
  D3DAppShowBackBuffer(1);
  return true;
}

bool D3DAppRestoreLost() {
  bool restored = false;
  // Front, back and depth buffers are restored first. If any was lost, both buffers are cleared
  // and the hook is told before textures are restored and reloaded. The first failure records the
  // error and stops.
  for (DdSurface s : {d3dappi.lpFrontBuffer, d3dappi.lpBackBuffer, d3dappi.lpZBuffer}) {
    if (!lost(s)) continue;
    d3dapp.LastError = surfaceRestore(s);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("Restoring of a lost surface failed.\n%s", lastText());
      return false;
    }
    restored = true;
  }
  if (restored && !D3DAppClearFrontAndBack()) return false;
  if (restored && gHooks.surfacesRestored) gHooks.surfacesRestored();
  for (int i = 0; i < D3DAppTextureCount(); ++i) {
    const DdSurface s = D3DAppTextureSurface(i);
    if (!lost(s)) continue;
    d3dapp.LastError = surfaceRestore(s);
    if (ddFailed(d3dapp.LastError) || !D3DAppReloadTextureSurface(i)) {
      D3DAppSetError("Restoring of a lost surface failed.\n%s", lastText());
      return false;
    }
  }
  return true;
}

bool D3DAppRestoreSurfaces() {
  // The stats surfaces are restored only after d3dapp's own; a failure skips them.
  return D3DAppRestoreLost() && StatsRestoreSurfaces();
}

bool D3DAppShowBackBuffer(uint32_t flags) {
  if (!d3dappi.bRenderingIsOK) {
    D3DAppSetError("Cannot call D3DAppShowBackBuffer while bRenderingIsOK is FALSE.\n");
    return false;
  }
  if (d3dappi.bPaused) return true;
  // While paused nothing is shown. In full screen a lost flip restores and clears both buffers and
  // counts as success.
  if (d3dappi.bFullscreen) {
    d3dapp.LastError = surfaceFlip(d3dappi.lpFrontBuffer, DdSurface::none, DDFLIP_WAIT);
    if (d3dapp.LastError == DDERR_SURFACELOST) {
      surfaceRestore(d3dappi.lpFrontBuffer);
      surfaceRestore(d3dappi.lpBackBuffer);
      D3DAppClearFrontAndBack();
    } else if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("Flipping complex display surface failed.\n%s", lastText());
      return false;
    }
  } else {
    D3DAppRectList whole;
    whole.count = 1;
    whole.rects[0] = {0, 0, d3dappi.szClient.cx, d3dappi.szClient.cy};
    // Bit 1 of flags blits the whole client area; otherwise only this frame's dirty rectangles are
    // copied. Each one is moved by the client's origin on the primary, so with origin (100,50),
    // (0,0,640,480) goes to (100,50,740,530). A lost surface is restored without a clear.
    const D3DAppRectList& list = (flags & 1) ? whole : D3DAppFrameDirtyRects();
    const Point origin = d3dappi.pClientOnPrimary;
    // The count is clamped to the list's capacity.
    for (int i = 0; i < std::clamp(list.count, 0, D3DAPP_MAXLISTRECTS); ++i) {
      const Rect src = list.rects[i];
      const Rect dst = {src.left + origin.x, src.top + origin.y, src.right + origin.x,
                        src.bottom + origin.y};
      d3dapp.LastError =
          surfaceBlt(d3dappi.lpFrontBuffer, &dst, d3dappi.lpBackBuffer, &src, DDBLT_WAIT, nullptr);
      if (d3dapp.LastError == DDERR_SURFACELOST) {
        surfaceRestore(d3dappi.lpFrontBuffer);
        surfaceRestore(d3dappi.lpBackBuffer);
      } else if (ddFailed(d3dapp.LastError)) {
        D3DAppSetError("Blt of back buffer to front buffer failed.\n%s", lastText());
        return false;
      }
    }
  }
  D3DAppRollDirtyRects();
  return true;
}

bool D3DAppClearBackBuffer() {
  if (!d3dappi.bRenderingIsOK) {
    D3DAppSetError("Cannot call D3DAppClearBackBuffer while bRenderingIsOK is FALSE.\n");
    return false;
  }
  // While the sky-dome hook reports active, the clear is skipped except on chipsets 6, 8 and 9.
  if (gHooks.skyDomeActive && gHooks.skyDomeActive()) {
    const int32_t chipset = gHooks.chipset ? gHooks.chipset() : 0;
    if (chipset != 6 && chipset != 8 && chipset != 9) return true;
  }
  DdBltFx fx;
  fx.fillColor = gD3DApp.clearColor;
  surfaceBlt(d3dappi.lpBackBuffer, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL | DDBLT_WAIT,
             &fx);
  if (d3dappi.lpZBuffer != DdSurface::none) {
    DdBltFx depth;
    // The depth buffer, when present, is filled with 0 as well.
    depth.fillDepth = 0;
    surfaceBlt(d3dappi.lpZBuffer, nullptr, DdSurface::none, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT,
               &depth);
  }
  return true;
}

bool D3DAppClearRects(int count, const Rect* rects, uint32_t flags) {
  // Bit 1 of flags marks the whole client area and also writes it to the last dirty list.
  // Otherwise the given rectangles are copied, and a null array or a negative count gives an empty
  // list.
  if (count > D3DAPP_MAXCLEARRECTS) {
    D3DAppSetError("The number of clear rectangles exceeded D3DAPP_MAXCLEARRECTS.");
    return false;
  }
  D3DAppRectList given;
  if (flags & 1) {
    given.count = 1;
    given.rects[0] = {0, 0, d3dappi.szClient.cx, d3dappi.szClient.cy};
    D3DAppCopyRectList(d3dapp.LastDirtyList, given);
  } else {
    given.count = rects ? std::max(count, 0) : 0;
    std::copy_n(rects, given.count, given.rects);
  }
  D3DAppCopyRectList(d3dapp.CurrDirtyList, given);
  D3DAppCopyRectList(d3dapp.BlitList, given);
  return true;
}

uint32_t D3DAppClearPixel(uint32_t rgb, bool layout555) {
  // Keeps the top five bits of each 8-bit channel. Example 0xFF8040 gives r 31, g 16, b 8: 5-6-5
  // gives 0xFC08 and 5-5-5 gives 0x7E08. In 5-6-5 the low green bit stays 0.
  const uint32_t r = (rgb >> 19) & 0x1F, g = (rgb >> 11) & 0x1F, b = (rgb >> 3) & 0x1F;
  return layout555 ? (r << 10) | (g << 5) | b : (r << 11) | (g << 6) | b;
}

void D3DAppSetClearColor(uint32_t rgb) {
  // The clear fills the back buffer, so the back buffer's own green mask
  // decides between 5-5-5 and 5-6-5. The packing code that the texture
  // format choice keeps describes the textures instead: a device whose first
  // 16-bit texture offer is 1555 (the alphatex adapter) still renders into a
  // 5-6-5 back buffer, which a 5-5-5 clear pixel would paint in wrong colours.
  DdSurfaceDesc desc;
  // A missing back buffer, or a failed description, falls back to 5-6-5.
  const bool layout555 = d3dappi.lpBackBuffer != DdSurface::none &&
                         !ddFailed(surfaceGetDesc(d3dappi.lpBackBuffer, desc)) &&
                         desc.pixelFormat.greenMask == 0x3E0;
  gD3DApp.clearColor = D3DAppClearPixel(rgb, layout555);
}

DdSurface D3DAppGetBackBuffer() {
  return d3dappi.lpBackBuffer;
}

// --- Pauses and boxes --------------------------------------------------------------

bool D3DAppSetPaused(bool pause) {
  // Pauses nest: pause, pause, unpause leaves the scene paused, and a second unpause resumes it.
  // An unpause with nothing paused is ignored. Only the outermost call reaches the state and the
  // palette.
  if (pause) {
    if (gD3DApp.pauseNesting++ > 0) return true;
  } else {
    if (gD3DApp.pauseNesting == 0) return true;
    if (--gD3DApp.pauseNesting > 0) return true;
  }
  d3dappi.bPaused = pause;
  const bool palettized =
      d3dappi.bFullscreen && d3dapp.bPrimaryPalettized && d3dappi.lpPalette != DdPalette::none;
  if (!palettized) return true;
  if (pause) {
    // In palettized full screen, a pause saves the current palette and puts the default entries
    // back; the unpause puts the saved entries back.
    d3dapp.LastError = paletteGetEntries(d3dappi.lpPalette, 0, gD3DApp.savedPalette);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("Getting palette entries before a pause failed.\n%s", lastText());
      return false;
    }
    d3dapp.LastError = paletteSetEntries(d3dappi.lpPalette, 0, d3dapp.wPalette);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("Returning palette entries to defaults failed.\n%s", lastText());
      return false;
    }
    // The stand-in shows the flipping chain's front buffer to the desktop
    // already; there is no separate GDI surface to flip to.
  } else {
    d3dapp.LastError = paletteSetEntries(d3dappi.lpPalette, 0, gD3DApp.savedPalette);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("Setting palette entries during unpause failed.\n%s", lastText());
      return false;
    }
  }
  return true;
}

bool D3DAppPauseScene(bool pause) {
  const bool ok = D3DAppSetPaused(pause);
  // Timing is reset on each unpause call, even one that the nesting count ignores.
  if (!pause) StatsResetTiming();
  return ok;
}

bool D3DAppMessageBox(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  // Text longer than 1023 characters is cut. The scene is paused while the box is shown, and the
  // result is always true.
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  D3DAppPauseScene(true);
  messageBox(text, std::string(kD3DAppTitle) + " message");
  D3DAppPauseScene(false);
  return true;
}

bool D3DAppShowLastError() {
  return D3DAppMessageBox("%s", D3DAppLastErrorText());
}

bool D3DAppInitView() {
  // A missing hook counts as success.
  if (gHooks.initView && !gHooks.initView(d3dappi.szClient.cx, d3dappi.szClient.cy)) {
    D3DAppMessageBox("InitView failed.\n");
    D3DAppQuit();
    return false;
  }
  return true;
}

void D3DAppQuit() {
  if (gD3DApp.bQuit) return;
  // Set first: a failed release shows a box, and nothing it runs may quit
  // a second time.
  gD3DApp.bQuit = 1;
  // A failed release is reported, but the quit goes on: the info is cleared, the scene is released
  // and a quit message is posted.
  if (!D3DAppReleaseAll()) D3DAppShowLastError();
  gD3DApp.info = nullptr;
  if (gHooks.releaseScene) gHooks.releaseScene();
  postQuitMessage(0);
}

// --- The window procedure -----------------------------------------------------------

bool D3DAppFilterMessage(bool& consumed, intptr_t& result, Window window, uint32_t message,
                         uintptr_t wParam, intptr_t lParam) {
  // Until the device info exists, nothing is handled here. consumed makes the window procedure
  // return result without default handling. Only WM_SIZE can yield false, which makes the window
  // procedure show the error and quit.
  consumed = false;
  result = 0;
  if (!gD3DApp.info) return true;
  switch (message) {
    case WM_ACTIVATEAPP:
      d3dappi.bAppActive = wParam != 0;
      break;
    case WM_MOVE:
      d3dappi.pClientOnPrimary = clientToScreen(window, {0, 0});
      break;
    case WM_SIZE:
      if (!d3dapp.bIgnoreWM_SIZE && d3dappi.lpDD != DirectDraw::none)
        return D3DAppOnResize(window, wParam, lParam);
      break;
    case WM_ACTIVATE:
      if (d3dappi.lpPalette != DdPalette::none && d3dappi.lpFrontBuffer != DdSurface::none)
        surfaceSetPalette(d3dappi.lpFrontBuffer, d3dappi.lpPalette);
      break;
    case WM_PAINT:
      // A windowed repaint presents the whole back buffer, and the dirty rectangles start over.
      if (d3dappi.bRenderingIsOK && !d3dappi.bFullscreen) D3DAppShowBackBuffer(1);
      D3DAppResetDirtyRects();
      consumed = true;
      break;
    case WM_SETCURSOR:
      // In full screen, returning 1 skips the default handling, which would set a cursor.
      if (d3dappi.bFullscreen && !d3dappi.bPaused) {
        consumed = true;
        result = 1;
      }
      break;
    case WM_NCPAINT:
      if (d3dappi.bFullscreen && !d3dappi.bPaused) consumed = true;
      break;
    case WM_MOVING:
      // The window cannot move in full screen; the stand-in sends no
      // moving rectangle, so there is nothing to reset.
      if (d3dappi.bFullscreen) consumed = true;
      break;
    default:
      break;
  }
  return true;
}

intptr_t D3DAppWindowProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  bool consumed = false;
  intptr_t result = 0;
  // After a failure the error is shown and the application quits, yet the message still goes
  // through the switch below and the default procedure.
  if (!D3DAppFilterMessage(consumed, result, window, message, wParam, lParam)) {
    D3DAppShowLastError();
    D3DAppQuit();
  } else if (consumed) {
    return result;
  }
  // Input messages go to the key hook, and a true answer stops default handling. System keys
  // always return 1 after the hook has seen them.
  const D3DAppKeyHook hook = gD3DApp.keyHook;
  switch (message) {
    case WM_DESTROY:
      gD3DApp.hwnd = nullptr;
      D3DAppQuit();
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (hook && hook(message, wParam, lParam)) return 1;
      break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt combinations and F10 stay away from the system menu.
      if (hook) hook(message, wParam, lParam);
      return 1;
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      return 1;
    case WM_ENTERMENULOOP:
      D3DAppPauseScene(true);
      break;
    case WM_EXITMENULOOP:
      D3DAppPauseScene(false);
      break;
    case WM_COMMAND:
      // The command id is the low word of wParam.
      if (!runCommand(wParam & 0xFFFF)) {
        D3DAppShowLastError();
        D3DAppQuit();
      }
      return 0;
    default:
      break;
  }
  return defWindowProc(window, message, wParam, lParam);
}

void resetD3DApp() {
  // bQuit is set so that the D3DAppQuit run by WM_DESTROY returns at once. Everything then returns
  // to defaults, including a 640 by 480 screen size and empty hooks.
  D3DAppReleaseAll();
  gD3DApp.bQuit = 1;  // the window's destruction must not post a quit
  if (gD3DApp.hwnd && isWindow(gD3DApp.hwnd)) destroyWindow(gD3DApp.hwnd);
  gD3DApp = D3DAppApplication{};
  gD3DAppRequested = D3DAppRequestedMode{};
  ScreenWidth = 640;
  ScreenHeight = 480;
  gHooks = D3DAppSceneHooks{};
  D3DAppResetState();
}
