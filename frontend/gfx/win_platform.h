// The platform layer of the library: which display services exist, the
// full-screen window and its procedure, the task-switch keys, AutoPlay,
// the message pump and the mouse scaling of full-screen modes.
#pragma once
#include <cstdint>

#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/types.h"

// Mouse scaling between the desktop and a full-screen DC; the sizes are 0
// until a full-screen start records them, and then no scaling is done.
struct ZVGMouseScale {
  int32_t screenWidth, screenHeight;
  int32_t dcWidth, dcHeight;
  int32_t lastX, lastY;
};
extern ZVGMouseScale ZVG_mouseScale;

// Back ends of the GDI path.
enum : int32_t {
  ZVG_BACKEND_GDI = 0,
  ZVG_BACKEND_WING = 1,
};

struct ZVGPlatformState {
  bool isNT, isWin32s, isWin95;
  bool ddrawBound, ddrawPresent;
  bool fullDirectBound, fullDirectPresent;
  bool gdiBound, gdiPresent;
  bool winGBound, winGPresent;
  int32_t backEnd;
  uint32_t videoMemory;
  bool fullScreenActive;   // a full-screen window takes the input
  bool libraryMadeWindow;  // the full-screen window is ours to destroy
  bool cursorHidden;       // the system cursor was hidden for full screen
  intptr_t savedProc;      // procedure of a converted application window
  uint32_t savedStyle;
  uint32_t savedExStyle;
  int32_t savedRect[4];
  intptr_t subclassedProc;  // original procedure of a subclassed window
  ZVGHandle subclassedWindow;
};
extern ZVGPlatformState ZVG_platformState;

void ZVG_initPlatform();
void ZVG_detectOS();
bool ZVG_bindDirectDraw();
void ZVG_bindFullDirect();
bool ZVG_bindGDI();
bool ZVG_bindWinG();
void ZVG_pumpMessages();
void ZVG_disableAutorun();
void ZVG_restoreAutorun();
void ZVG_makeWindowFullscreen(ZVGHandle window, int32_t width, int32_t height);
void ZVG_restoreWindow(ZVGHandle window);
void ZVG_subclassWindow(ZVGHandle window);
void ZVG_unsubclassWindow(ZVGHandle window);
void ZVG_setMousePos(int32_t x, int32_t y);
void ZVG_fdRestoreGDI();
// The procedure of the library's full-screen window class.
intptr_t ZVG_fullScreenWindowProc(ZVGHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);
// The full-screen window, covering the desktop: the window the application
// registered for full-screen use, converted, or else the library's own
// ("ZVGDirectDrawWindow"); 0 when none can be made.
ZVGHandle ZVG_createFullScreenWindow();

// Alt+Tab, Alt+Esc and Ctrl+Esc: the keys that switch away from a
// full-screen application (lParam bit 29 is Alt).
bool ZVG_isSwitchAwayKey(uintptr_t wParam, intptr_t lParam, bool ctrlDown);

// What the full-screen window does with a key message that may ask to
// switch away from the application.
enum class ZVGSwitchAction {
  Pass,      // not a switch-away key: handled as any other key
  Swallow,   // the application refused: the key is dropped
  Minimize,  // the window is minimised, which suspends the application
};
// The decision, from the key message, whether Ctrl is held and the state of
// the library (full-screen kind, system, suspend callback). Only full-screen
// DIB output watches these keys in its window; the key filter of a
// subclassed window asks the application whatever the kind.
ZVGSwitchAction ZVG_switchAwayAction(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                     bool ctrlDown);

// Footprint of one display mode for the video-memory estimate.
uint32_t ZVG_modeFootprint(int32_t width, int32_t height, int32_t bits);

// The layer the library uses on this platform.
ZVGPlatformLayer* ZVG_windowsLayer();
// Installs it (start-up of a program that shows the library's output).
void ZVG_installWindowsLayer();
// Forgets every bound service and saved window (tests).
void ZVG_resetPlatform();
