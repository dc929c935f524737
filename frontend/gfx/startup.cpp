/*
 * Holds the library-wide state and drives its life cycle. ZVG_init builds on ZVG_initWindows,
 * which builds on ZVG_initCore, and each is guarded by its own started flag. ZVG_exit tears
 * everything down and clears all three flags. Results go through a single code that ZVG_result
 * reads and clears, while ZVG_fatalError shuts the library down and ends the process. The suspend
 * functions hand full-screen output back to the desktop and then pump messages until the
 * full-screen window is active again, telling the application through its optional callback.
 */
#include "frontend/gfx/startup.h"

#include <cstring>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/region.h"
#include "platform/os/message_box.h"
#include "platform/os/system.h"

// The scratch buffer of scratchSize bytes is allocated by ZVG_initCore and freed by ZVG_exit.
// restoreEnabled starts at 1 so that the first restore can run.
ZVGLibraryState ZVG_state = {
    .result = 0,
    .coreStarted = 0,
    .windowsStarted = 0,
    .initDone = 0,
    .curMode = 0,
    .curDriver = 0,
    .fpuSaved = false,
    .fpuEnv = {},
    .path = {},
    .scratch = nullptr,
    .scratchSize = 32768,
    .suspendCallback = nullptr,
    .appInstance = 0,
    .registeredWindow = 0,
    .fullScreenWindow = 0,
    .fullScreenKind = ZVG_FULLSCREEN_DDRAW,
    .appActive = 1,
    .restoreEnabled = 1,
    .suspended = 0,
    .waiting = 0,
    .paletteActivation = 0,
};

namespace {

// Indexed by the negated result code, so entry k is the text of code -k. The static_assert keeps
// the table at 32 entries, matching codes 0 to -31.
constexpr const char* kErrorTexts[] = {
    "No error",
    "Graphics driver has not been installed",
    "Graphics hardware not detected",
    "Couldn't find graphics driver",
    "Graphics driver file corrupted",
    "Not enough memory to load graphics driver",
    "Invalid mode for selected driver",
    "Invalid driver number",
    "General graphics error",
    "Invalid graphics driver name",
    "Not enough memory to perform operation",
    "Selected graphics mode not supported",
    "Invalid font data",
    "Font file corrupted",
    "Couldn't find font file",
    "Incorrect version for driver file",
    "Invalid device type for operation",
    "Invalid device context",
    "Invalid cursor file",
    "Cursor file was not found",
    "Invalid icon file",
    "Icon file was not found",
    "Invalid bitmap file",
    "Bitmap file was not found",
    "Invalid error number",
    "Zbuffer allocation is too large",
    "Only Windows 2.x font files supported",
    "ZVG_endRegion() was not called",
    "Double buffering is not available",
    "OffscreenDC's require hardware bitBlt support",
    "No available Offscreen display memory",
    "Invalid pixel format for memory DC",
};
static_assert(std::size(kErrorTexts) == 32);

// Destroys the first DC of the list until the list is gone or empty. The break also stops the loop
// when a destroy fails, since that DC would otherwise be retried forever.
void destroyAll(ZVGList* (*list)()) {
  while (ZVGList* l = list()) {
    auto* dc = static_cast<ZVGDC*>(LST_first(l));
    if (!dc || !ZVG_destroyDC(dc)) break;
  }
}

// Returns the first DC on the display list, or null. This is the DC handed to the suspend callback
// and restored after suspension.
ZVGDC* displayDC() {
  ZVGList* l = ZVG_displayList();
  return l ? static_cast<ZVGDC*>(LST_first(l)) : nullptr;
}

// Only 8-bit displays switch the system palette's static colours.
bool isPaletteDisplay(const ZVGDC* dc) {
  return dc && dc->bitsPerPixel == 8;
}

// With no callback this answers 1, which is ZVG_SUSPEND_BLOCK, so ZVG_suspendApp suspends and
// waits.
int32_t callSuspendCallback(int32_t code) {
  if (!ZVG_state.suspendCallback) return 1;
  return ZVG_state.suspendCallback(displayDC(), code);
}

}  // namespace

void ZVG_setResult(int32_t code) {
  ZVG_state.result = code;
}

// Reading clears the code, so a second call returns 0 unless another code was set in between.
int32_t ZVG_result() {
  int32_t code = ZVG_state.result;
  ZVG_state.result = 0;
  return code;
}

const char* ZVG_errorMsg(int32_t code) {
  // Codes outside 0 to -31 give NONE instead of indexing past the table. For example, -6 gives
  // kErrorTexts[6], the invalid-mode text.
  if (code > 0 || code < -31) return "NONE";
  return kErrorTexts[-code];
}

void ZVG_fatalError(const char* message) {
  // A fault found while shutting down for an earlier one must not recurse.
  static bool shuttingDown = false;
  if (!shuttingDown) {
    struct Guard {
      Guard() { shuttingDown = true; }
      ~Guard() { shuttingDown = false; }
    } guard;
    // The flag stays set for the whole of ZVG_exit, so a fatal error raised inside it goes
    // straight to the message box and exits with status 1.
    ZVG_exit();
  }
  platform::messageBox(message, "ZVG Fatal Error!", platform::MessageBoxButtons::Ok,
                       platform::MessageBoxIcon::Warning);
  platform::exitProcess(1);
}

// Does nothing until ZVG_initCore has read the environment.
void ZVG_restoreFPU() {
  if (ZVG_state.fpuSaved) std::fesetenv(&ZVG_state.fpuEnv);
}

// Fatal both when no buffer exists (before ZVG_initCore or after ZVG_exit) and when bytes exceeds
// scratchSize. Otherwise it returns the same buffer start every time.
void* ZVG_scratchBuffer(size_t bytes) {
  if (!ZVG_state.scratch || bytes > ZVG_state.scratchSize) {
    ZVG_fatalError("Scratch buffer too small for rendering operation!\n");
  }
  return ZVG_state.scratch;
}

bool ZVG_initCore(const char* path) {
  // The result is cleared first, so even an already started core leaves code 0.
  ZVG_setResult(ZVG_RESULT_OK);
  if (ZVG_state.coreStarted) return true;
  // The environment is read only once, even across restarts after ZVG_exit.
  if (!ZVG_state.fpuSaved) {
    std::fegetenv(&ZVG_state.fpuEnv);
    ZVG_state.fpuSaved = true;
  }
  // Drops whatever a previous run left behind before the buffer and pools are created.
  ZVG_exit();
  ZVG_resetMemoryHooks();
  ZVG_state.scratch = ZVG_malloc(ZVG_state.scratchSize);
  if (!ZVG_state.scratch) ZVG_fatalError("Not enough memory to allocate scratch buffer!\n");
  ZVG_createRegionPools();
  std::memset(ZVG_state.path, 0, sizeof ZVG_state.path);
  // Copies at most ZVG_PATH_SIZE - 1 characters into the zeroed array, so a longer path is cut and
  // still terminated.
  if (path) std::strncpy(ZVG_state.path, path, sizeof ZVG_state.path - 1);
  ZVG_state.coreStarted = 1;
  return true;
}

bool ZVG_initWindows(const char* path) {
  if (ZVG_state.windowsStarted) return true;
  if (!ZVG_initCore(path)) return false;
  // Missing display services are fatal rather than a false return.
  if (!ZVG_platform().bindDisplayServices()) {
    ZVG_fatalError("Cannot load WinG. This application requires WinG to be loaded!");
  }
  ZVG_platform().resetSystemPalette();
  ZVG_state.windowsStarted = 1;
  return true;
}

// A second call without ZVG_exit is fatal. A detected driver of 0 sets ZVG_RESULT_NOT_DETECTED,
// and a mode of -1 only marks the library initialised without changing mode.
bool ZVG_init(int32_t* driver, int32_t* mode, const char* path) {
  if (ZVG_state.initDone) ZVG_fatalError("Nested call to ZVG_init!");
  if (!ZVG_initWindows(path)) return false;
  ZVG_detectGraph(driver, mode);
  if (*driver == 0) {
    ZVG_setResult(ZVG_RESULT_NOT_DETECTED);
    return false;
  }
  ZVG_state.curDriver = *driver;
  if (*mode == -1) {
    ZVG_state.initDone = 1;
    return true;
  }
  if (!ZVG_setMode(*mode)) return false;
  ZVG_state.initDone = 1;
  return true;
}

bool ZVG_setMode(int32_t mode) {
  ZVG_setResult(ZVG_RESULT_OK);
  // Restore-desktop is handled before the range check, which uses it as the top valid index of the
  // mode table.
  if (mode == ZVG_MODE_RESTORE_DESKTOP) {
    ZVG_platform().restoreDesktop();
    return true;
  }
  if (mode < 0 || mode > ZVG_MODE_RESTORE_DESKTOP ||
      ZVG_modeTable()[mode].driver == ZVG_NO_DRIVER) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return false;
  }
  ZVG_state.curMode = mode;
  // The current DC is deselected before the offscreen and display DCs of the old mode are
  // destroyed; memory and windowed DCs are kept.
  ZVG_makeCurrentDC(nullptr);
  destroyAll(ZVG_offscreenList);
  destroyAll(ZVG_displayList);
  return true;
}

void ZVG_exit() {
  // DCs go first, in the order memory, windowed, offscreen, display, then the platform resources.
  // The registered window is destroyed only if ZVG_init had completed.
  ZVG_makeCurrentDC(nullptr);
  destroyAll(ZVG_memoryList);
  destroyAll(ZVG_windowedList);
  destroyAll(ZVG_offscreenList);
  destroyAll(ZVG_displayList);
  ZVGPlatformLayer& p = ZVG_platform();
  p.restoreDesktop();
  p.unloadOpenGL();
  if (ZVG_state.initDone && ZVG_state.registeredWindow) p.destroyWindow(ZVG_state.registeredWindow);
  p.setSystemPaletteStatic(true);
  ZVG_destroyRegionPools();
  if (ZVG_state.scratch) ZVG_free(ZVG_state.scratch);
  // Nulling the pointer makes later scratch requests fatal until ZVG_initCore runs again.
  ZVG_state.scratch = nullptr;
  p.releaseDirectDraw();
  ZVG_state.suspendCallback = nullptr;
  ZVG_state.coreStarted = 0;
  ZVG_state.windowsStarted = 0;
  ZVG_state.initDone = 0;
}

void ZVG_setSuspendAppCallback(ZVGSuspendAppCallback callback) {
  ZVG_state.suspendCallback = callback;
}
void ZVG_setAppInstance(ZVGHandle instance) {
  ZVG_state.appInstance = instance;
}
void ZVG_registerFullScreenWindow(ZVGHandle window) {
  ZVG_state.registeredWindow = window;
}
ZVGHandle ZVG_getFullScreenWindow() {
  return ZVG_state.fullScreenWindow;
}

// Only windowed and display-DIB DCs take part. A stored 2 is never overwritten here; otherwise
// active maps to 0 and inactive to 1. The palette is realized and the window repainted only when
// the system palette has no static colours and the DC has at most 8 bits.
void ZVG_activatePalette(ZVGDC* dc, bool active) {
  if (!dc || (dc->type != ZVG_DC_WINDOWED && dc->type != ZVG_DC_DISPLAY_DIB)) return;
  if (ZVG_state.paletteActivation != 2) ZVG_state.paletteActivation = active ? 0 : 1;
  if (ZVG_platform().systemPaletteNoStatic() && dc->bitsPerPixel <= 8) {
    ZVG_realizePalette(dc, ZVG_getPaletteSize(dc), 0, -1);
    ZVG_platform().invalidateWindow(dc->hwnd);
  }
}

// A set suspended flag makes repeat calls return at once. A REFUSE answer leaves everything
// running. NO_SUSPEND_BLOCK returns with waiting still set. Any other answer polls messages every
// 200 ms until waiting is cleared, which ZVG_restoreSuspendedApp does on success.
void ZVG_suspendApp() {
  if (ZVG_state.suspended) return;
  ZVGPlatformLayer& p = ZVG_platform();
  int32_t answer = callSuspendCallback(ZVG_DEACTIVATE);
  if (answer == ZVG_SUSPEND_REFUSE) return;
  if (p.cursorShown()) p.hideCursor();
  p.stopEventCapture();
  ZVG_glSuspend(displayDC());
  if (isPaletteDisplay(displayDC())) p.setSystemPaletteStatic(true);
  if (ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DIB) {
    p.setScreenSaverRunning(false);
    p.restoreDesktopDisplayMode();
  }
  p.restoreAutoPlay();
  ZVG_state.suspended = 1;
  ZVG_state.waiting = 1;
  if (answer == ZVG_NO_SUSPEND_BLOCK) return;
  while (ZVG_state.waiting) {
    p.pumpMessages();
    if (!ZVG_state.waiting) break;
    p.sleep(200);
  }
}

void ZVG_restoreSuspendedApp() {
  // Clearing restoreEnabled makes a call re-entered from the message pump return at once. It is
  // set again only after a successful restore, which is the loop's only exit.
  if (!ZVG_state.restoreEnabled) return;
  ZVG_state.restoreEnabled = 0;
  ZVGPlatformLayer& p = ZVG_platform();
  ZVGDC* remembered = ZVG_currentDC;
  for (;;) {
    p.pumpMessages();
    if (p.fullScreenWindowIsActive()) {
      bool restored = p.restoreSurfaces();
      ZVGDC* dc = displayDC();
      if (ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DIB && dc) p.setDibDisplayMode(dc);
      if (p.cursorShown()) p.showCursor();
      if (restored) {
        if (isPaletteDisplay(dc)) p.setSystemPaletteStatic(false);
        // The pages are read before the current DC is switched, so that they can be set back
        // afterwards.
        int32_t active = dc ? ZVG_getActivePage(dc) : 0;
        int32_t visual = dc ? ZVG_getVisualPage(dc) : 0;
        // Switches through null and the display DC before putting back the remembered DC, so the
        // switch to the display DC happens after its surfaces were restored.
        ZVG_makeCurrentDC(nullptr);
        ZVG_makeCurrentDC(dc);
        ZVG_makeCurrentDC(remembered);
        if (dc) {
          ZVG_realizePalette(dc, ZVG_getPaletteSize(dc), 0, -1);
          p.rebuildSurfaceState();
          ZVG_setActivePage(dc, active);
          ZVG_setVisualPage(dc, visual, 0);
          ZVG_glRestore(dc);
        }
        callSuspendCallback(ZVG_REACTIVATE);
        p.resumeEventCapture();
        p.disableAutoPlay();
        ZVG_state.restoreEnabled = 1;
        ZVG_state.waiting = 0;
        ZVG_state.suspended = 0;
        return;
      }
    }
    p.sleep(200);
  }
}

void ZVG_suspendUntilRestored() {
  ZVGPlatformLayer& p = ZVG_platform();
  // Deactivation runs only while appActive is set, and the callback's answer is ignored. The call
  // then waits in ZVG_restoreSuspendedApp.
  if (ZVG_state.appActive) {
    if (ZVG_state.suspendCallback) callSuspendCallback(ZVG_DEACTIVATE);
    if (p.cursorShown()) p.hideCursor();
    p.stopEventCapture();
    ZVG_state.appActive = 0;
    if (isPaletteDisplay(displayDC())) p.setSystemPaletteStatic(true);
    p.restoreAutoPlay();
    ZVG_state.suspended = 1;
  }
  ZVG_restoreSuspendedApp();
  ZVG_state.appActive = 1;
}
