// Where the client starts: the data load, the screen size from the `mode`
// setting, and the one display path for the whole run (the Glide loop or
// the Direct3D framework's message loop).
#pragma once

#include <cstdint>

#include "platform/window/window.h"

struct ScreenSize {
  int32_t width = 640;
  int32_t height = 480;
  bool operator==(const ScreenSize&) const = default;
};
// 0: 512x384, 1: 640x400, 2: 640x480, 3: 800x600, anything else 640x480.
ScreenSize ScreenSizeForMode(int32_t mode);

// True when the `Direct3D` setting (the command-line word `glide` clears
// it) sends the client down the Glide path.
bool GlidePathChosen();

// The program entry; result 0.
int WinMain(void* instance, void* previous, const char* commandLine, int show);

// Starts the game once the framework window exists; result true.
bool GameInitHook(const char* commandLine);

// The Direct3D path: window, framework, game, and the busy loop that
// renders a frame whenever no message waits. Result: the wParam of the
// last message read (0 when start-up failed).
uintptr_t D3DAppMessageLoop(void* instance, void* previous, const char* commandLine, int show);

// The Glide path: its own window, then Glide and the game's loop.
inline constexpr const char* kGlideWindowClass = "WinGlideClass";
int WinMainGlide(void* instance, void* previous, const char* commandLine, int show);
// A window of the screen size plus the frame, centred, without a cursor.
bool CreateMainWindow(void* instance);
intptr_t MainWndProc(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Glide 3, else Glide 2; then the game and its frames until it ends.
void OpenGraphics(const char* commandLine);
