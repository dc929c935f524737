// The Direct3D application framework as the client drives it: the game
// window and its procedure, the frame (restore, clear, render, present),
// counted pauses around modal boxes, the framework's message box and its
// one-time quit. The device set-up beneath it is d3dapp_device.h.
#pragma once

#include <cstdint>
#include <string>

#include "client/render/d3dapp_state.h"
#include "platform/window/window.h"

// The game's key-message handler: true when it took the message.
using D3DAppKeyHook = bool (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// What the renderer's back end supplies to the framework. Empty entries do
// nothing (and renderScene's absence renders nothing, keeping the loop).
struct D3DAppSceneHooks {
  // Once the window exists.
  bool (*initScene)() = nullptr;
  // The title and whether every frame starts with a clear.
  void (*appDefaults)(std::string& title, int32_t& clearEachFrame) = nullptr;
  // One game frame; false when the game has ended.
  bool (*renderScene)() = nullptr;
  void (*releaseScene)() = nullptr;
  // Sets up the back end's view for the current device.
  bool (*initView)(int width, int height) = nullptr;
  // Lets go of the back end's textures before the device goes.
  void (*releaseTextures)() = nullptr;
  // The clear is skipped while the sky dome covers the frame on a chipset
  // that draws it over everything.
  int32_t (*chipset)() = nullptr;
  bool (*skyDomeActive)() = nullptr;
  // After lost display surfaces were restored: the game's textures must be
  // made again.
  void (*surfacesRestored)() = nullptr;
};

// Application state of the Direct3D path.
struct D3DAppApplication {
  platform::Window hwnd = nullptr;
  int32_t bQuit = 0;
  int32_t bClearEachFrame = 1;
  D3DAppRenderState renderState{};
  D3DAppKeyHook keyHook = nullptr;
  D3DAppInfo* info = nullptr;
  std::string title;
  // The back buffer's 16-bit pixel of the clear colour.
  uint32_t clearColor = 0;
  // Pause nesting beyond the outermost pause.
  int32_t pauseNesting = 0;
  platform::DdPaletteEntry savedPalette[256];
};
extern D3DAppApplication gD3DApp;

struct D3DAppRequestedMode {
  int32_t driver = 1;
  int32_t width = 640;
  int32_t height = 480;
  int32_t bpp = 16;
};
extern D3DAppRequestedMode gD3DAppRequested;

inline constexpr const char* kD3DAppClassName = "Example";
inline constexpr const char* kD3DAppTitle = "Vorantis 2";

void D3DAppSetSceneHooks(const D3DAppSceneHooks& hooks);
const D3DAppSceneHooks& D3DAppGetSceneHooks();

// Also the shared screen size (ScreenWidth, ScreenHeight of renderer.h).
void D3DAppSetRequestedMode(int32_t driver, int32_t width, int32_t height);
void D3DAppGetRequestedSize(int32_t* width, int32_t* height);

bool D3DAppCreateWindow(const char* commandLine);
bool D3DAppStartUp();
bool D3DAppRenderFrame();
bool D3DAppRestoreSurfaces();
bool D3DAppRestoreLost();
// Bit 0 of flags: the whole buffer.
bool D3DAppShowBackBuffer(uint32_t flags);
bool D3DAppClearBackBuffer();
bool D3DAppClearRects(int count, const platform::Rect* rects, uint32_t flags);
// The clear pixel in the back buffer's 16-bit layout (by its green mask).
void D3DAppSetClearColor(uint32_t rgb);
// The clear pixel of a colour 0x00RRGGBB in 5-5-5 or 5-6-5.
uint32_t D3DAppClearPixel(uint32_t rgb, bool layout555);
platform::DdSurface D3DAppGetBackBuffer();
bool D3DAppSetPaused(bool pause);
bool D3DAppPauseScene(bool pause);
bool D3DAppMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool D3DAppShowLastError();
bool D3DAppInitView();
// The first call releases the framework and posts the quit message; later
// calls do nothing.
void D3DAppQuit();
intptr_t D3DAppWindowProc(platform::Window window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam);
// The framework's own message handling ahead of the procedure's.
bool D3DAppFilterMessage(bool& consumed, intptr_t& result, platform::Window window,
                         uint32_t message, uintptr_t wParam, intptr_t lParam);

// Whether the loop may render a frame now.
bool D3DAppFrameAllowed();

// Back to the state before any window (tests start clean); releases what
// the framework holds.
void resetD3DApp();
