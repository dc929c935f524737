// The game framework: a thin layer between the graphics library and the
// application class. It lists the usable display modes, owns the program's
// one main window, sets a full-screen or windowed mode with a display DC
// and, when needed, a memory back buffer, presents frames, polls the
// library's events into callbacks and tears it all down again.
#pragma once

#include <cstdint>

#include "frontend/gfx/events.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/types.h"
#include "platform/window/window.h"

inline constexpr int32_t GF_MAX_MODES = 75;

// Mode option mask bits (the eleventh option word).
enum : int32_t {
  GF_ALLOW_8 = 0x1,
  GF_ALLOW_15_16 = 0x2,
  GF_ALLOW_24 = 0x4,
  GF_ALLOW_32 = 0x8,
  GF_REQUIRE_400 = 0x10,
  GF_REQUIRE_800 = 0x20,
  GF_WINDOWED_ENTRIES = 0x40,
};

struct GFModeEntry {
  int32_t mode = -1;  // -1: a windowed entry
  int32_t xRes = 0, yRes = 0, bits = 0;
  int32_t pages = 0;
  uint32_t flags = 0;
  char name[12] = {};
  int32_t stretch = 0;  // 1: shown on a mode of double height; 2: both sizes doubled
  int32_t zoom = 0;     // window zoom
};

struct GFOptions {
  int32_t words[11] = {};
  bool operator==(const GFOptions&) const = default;
};

using GFEventCallback = void (*)(const ZVGEvent& event);
using GFActivateCallback = void (*)(bool active);
using GFWindowHook = intptr_t (*)(platform::Window, uint32_t, uintptr_t, intptr_t);

enum GFCallbackKind : int32_t {
  GF_CB_KEYDOWN,
  GF_CB_KEYREPEAT,
  GF_CB_KEYUP,
  GF_CB_MOUSEDOWN,
  GF_CB_MOUSEUP,
  GF_CB_MOUSEMOVE,
  GF_CB_OTHER,
  GF_CB_COUNT,
};

struct GFState {
  ZVGDC* drawDC = nullptr;
  ZVGDC* displayDC = nullptr;
  ZVGDC* backDC = nullptr;
  platform::Window window = nullptr;  // set by the application
  platform::Window mainWindow = nullptr;
  bool classRegistered = false;
  bool initialised = false;
  bool fullScreen = false;
  bool switching = false;
  int32_t stretchCode = 0;
  int32_t screenWidth = 0, screenHeight = 0, desktopBits = 0;
  int32_t frameExtraWidth = 0, frameExtraHeight = 0;
  int32_t clientWidth = 0, clientHeight = 0;
  int32_t backWidth = 0, backHeight = 0;
  int32_t windowX = -1, windowY = -1;
  char title[80] = {};
  GFModeEntry currentMode;
  int32_t pages = 1;
  int32_t waitFlag = 0;
  int32_t activePage = 0, visualPage = 0;
  bool appActive = true;
  bool active = true;
  bool minimised = false;
  bool leave = false;
  GFOptions options;
  GFModeEntry modeList[GF_MAX_MODES];
  int32_t modeCount = 0;
  int32_t fullScreenCount = 0;
  bool driversRegistered = false;
  bool oldWindows = false;
};

// The framework's state (tests look at it).
GFState& GF_state();

void GF_setDriverOptions(const GFOptions& options);
GFState* GF_init(const char* title);
void GF_resetState();
void GF_buildModeList();
bool GF_findModeEntry(GFModeEntry* out, int32_t x, int32_t y, int32_t bits);
bool GF_setMode(const GFModeEntry& entry, bool windowed, int32_t pages, int32_t waitFlag);
bool GF_setFullscreenMode(int32_t mode, int32_t pages, int32_t stretch, int32_t forceBack);
bool GF_setWindowedMode(int32_t width, int32_t height, int32_t zoom);
bool GF_createMainWindow();
bool GF_createDisplayDCs(ZVGDC* dc, bool forceBack);
void GF_swapBuffers(const ZVGRegion* region, int32_t waitFlag);
void GF_flipPages();
void GF_setPalette(ZVGPaletteEntry* entries, int32_t count, int32_t first);
void GF_realizePalette(int32_t count, int32_t first, int32_t waitFlag);
void GF_pollEvents();
void GF_requestQuit();
bool GF_quitRequested();
void GF_clearQuit();
void GF_shutdown();

void GF_setCallback(GFCallbackKind kind, GFEventCallback callback);
void GF_setActivateCallback(GFActivateCallback callback);
void GF_setSuspendCallback(ZVGSuspendAppCallback callback);
void GF_setWindowHook(GFWindowHook hook);
int32_t GF_onSuspend(ZVGDC* dc, int32_t code);
intptr_t GF_windowProc(platform::Window window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam);

// Runs after the built-in drivers are registered, before detection (tests
// add scripted drivers here); null for none.
void GF_setDriverRegistrationHook(void (*hook)());

// Back-buffer depth for a display depth under a mode option mask; 15 stands
// for the 5-5-5 format.
int32_t GF_backBufferBits(int32_t displayBits, int32_t mask, bool windowed, bool oldWindows);
