// Library start-up, modes, shutdown, result codes and the fatal path, and
// the suspend/restore protocol of full-screen output.
#pragma once
#include <cfenv>
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/types.h"

enum : int32_t {
  ZVG_RESULT_OK = 0,
  ZVG_RESULT_NOT_INSTALLED = -1,
  ZVG_RESULT_NOT_DETECTED = -2,
  ZVG_RESULT_DRIVER_NOT_FOUND = -3,
  ZVG_RESULT_DRIVER_CORRUPT = -4,
  ZVG_RESULT_DRIVER_NO_MEMORY = -5,
  ZVG_RESULT_INVALID_MODE = -6,
  ZVG_RESULT_INVALID_DRIVER = -7,
  ZVG_RESULT_GENERAL = -8,
  ZVG_RESULT_INVALID_DRIVER_NAME = -9,
  ZVG_RESULT_NO_MEMORY = -10,
  ZVG_RESULT_MODE_NOT_SUPPORTED = -11,
  ZVG_RESULT_INVALID_FONT = -12,
  ZVG_RESULT_FONT_CORRUPT = -13,
  ZVG_RESULT_FONT_NOT_FOUND = -14,
  ZVG_RESULT_DRIVER_VERSION = -15,
  ZVG_RESULT_INVALID_DEVICE = -16,
  ZVG_RESULT_INVALID_DC = -17,
  ZVG_RESULT_INVALID_CURSOR = -18,
  ZVG_RESULT_CURSOR_NOT_FOUND = -19,
  ZVG_RESULT_INVALID_ICON = -20,
  ZVG_RESULT_ICON_NOT_FOUND = -21,
  ZVG_RESULT_INVALID_BITMAP = -22,
  ZVG_RESULT_BITMAP_NOT_FOUND = -23,
  ZVG_RESULT_INVALID_ERROR = -24,
  ZVG_RESULT_ZBUFFER_TOO_LARGE = -25,
  ZVG_RESULT_WIN_FONT_ONLY = -26,
  ZVG_RESULT_END_REGION = -27,
  ZVG_RESULT_NO_DOUBLE_BUFFER = -28,
  ZVG_RESULT_NO_HW_BLT = -29,
  ZVG_RESULT_NO_OFFSCREEN_MEM = -30,
  ZVG_RESULT_INVALID_PIXEL_FORMAT = -31,
};

// Codes of the application's suspend callback.
enum : int32_t {
  ZVG_DEACTIVATE = 1,
  ZVG_REACTIVATE = 2,
};
// Answers of the callback to ZVG_DEACTIVATE.
enum : int32_t {
  ZVG_SUSPEND_REFUSE = 0,
  ZVG_SUSPEND_BLOCK = 1,
  ZVG_NO_SUSPEND_BLOCK = 2,
};

using ZVGSuspendAppCallback = int32_t (*)(ZVGDC* dc, int32_t code);

inline constexpr size_t ZVG_PATH_SIZE = 260;

// Full-screen kinds.
enum : int32_t {
  ZVG_FULLSCREEN_DIB = -1,
  ZVG_FULLSCREEN_DDRAW = 0,
  ZVG_FULLSCREEN_DIRECT = 1,
};

// The library-wide state.
struct ZVGLibraryState {
  int32_t result;
  int32_t coreStarted;
  int32_t windowsStarted;
  int32_t initDone;
  int32_t curMode;
  int32_t curDriver;
  bool fpuSaved;
  std::fenv_t fpuEnv;
  char path[ZVG_PATH_SIZE];
  void* scratch;
  size_t scratchSize;
  ZVGSuspendAppCallback suspendCallback;
  ZVGHandle appInstance;
  ZVGHandle registeredWindow;
  ZVGHandle fullScreenWindow;
  int32_t fullScreenKind;
  int32_t appActive;
  int32_t restoreEnabled;
  int32_t suspended;
  int32_t waiting;
  // Palette activation of the library's window: 0 active, 1 inactive, 2 fixed.
  int32_t paletteActivation;
};
extern ZVGLibraryState ZVG_state;

void ZVG_setResult(int32_t code);
int32_t ZVG_result();
const char* ZVG_errorMsg(int32_t code);
[[noreturn]] void ZVG_fatalError(const char* message);

bool ZVG_init(int32_t* driver, int32_t* mode, const char* path);
bool ZVG_initWindows(const char* path);
bool ZVG_initCore(const char* path);
bool ZVG_setMode(int32_t mode);
void ZVG_exit();

// Puts back the floating-point environment read at start-up, after calls
// that may let the platform change it.
void ZVG_restoreFPU();

// The scratch buffer, checked to hold a job of the given size; a job that
// does not fit is fatal.
void* ZVG_scratchBuffer(size_t bytes);

void ZVG_setSuspendAppCallback(ZVGSuspendAppCallback callback);
void ZVG_setAppInstance(ZVGHandle instance);
void ZVG_registerFullScreenWindow(ZVGHandle window);
ZVGHandle ZVG_getFullScreenWindow();
void ZVG_activatePalette(ZVGDC* dc, bool active);

void ZVG_suspendApp();
void ZVG_restoreSuspendedApp();
void ZVG_suspendUntilRestored();
