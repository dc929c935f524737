// Windows, window procedures and the message queue.
//
// The programs are written as window-message programs: they register a
// class with a procedure, create windows, and pump messages (peek with
// removal, translate, dispatch). This module keeps that model over SDL2.
// Input reaches the windows from three places, in this order: the SDL event
// queue (when a real display is used), the scripted input of VORANTIS_INPUT,
// and injectInput for tests. With VORANTIS_HEADLESS=1, or when no display
// can be opened, windows exist without anything on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/input_script.h"
#include "platform/window/messages.h"

namespace platform {

struct WindowObject;
using Window = WindowObject*;
using WindowProc = intptr_t (*)(Window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
  Window window = nullptr;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  uint32_t time = 0;
  int x = 0, y = 0;  // cursor position in screen coordinates when queued
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Classes and windows.
bool registerWindowClass(std::string_view name, uint32_t classStyle, WindowProc proc);
bool unregisterWindowClass(std::string_view name);
// x/y/width/height are of the whole window, frame included; CW_USEDEFAULT
// picks a position. The procedure gets WM_CREATE before this returns.
Window createWindow(uint32_t exStyle, std::string_view className, std::string_view title,
                    uint32_t style, int x, int y, int width, int height, Window parent = nullptr);
bool destroyWindow(Window window);
bool isWindow(Window window);
bool showWindow(Window window, int command);
void updateWindow(Window window);
// Marks the whole client area as needing paint. However often that happens
// before the program next reads its queue, the window gets one WM_PAINT,
// after the messages already queued (or at once through updateWindow).
bool invalidateWindow(Window window);
bool isIconic(Window window);
bool setWindowText(Window window, std::string_view text);
std::string windowText(Window window);
uint32_t windowStyle(Window window);
bool setWindowStyle(Window window, uint32_t style);
uint32_t windowExStyle(Window window);
// WS_EX_TOPMOST is kept as it is: only setWindowZOrder moves a window into
// or out of the topmost band.
bool setWindowExStyle(Window window, uint32_t exStyle);
// Replaces the window's procedure, returning the old one (subclassing).
WindowProc setWindowProc(Window window, WindowProc proc);
WindowProc windowProc(Window window);
intptr_t callWindowProc(WindowProc proc, Window window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam);

// Geometry, in screen coordinates unless named client.
Rect windowRect(Window window);
Rect clientRect(Window window);  // left and top are 0
bool moveWindow(Window window, int x, int y, int width, int height);
Point clientToScreen(Window window, Point p);
Point screenToClient(Window window, Point p);
// Frame and caption around the client area for a style.
Rect nonClientInsets(uint32_t style);
int screenWidth();
int screenHeight();

Window activeWindow();
bool setForegroundWindow(Window window);
// Activates without raising; returns the window that was active.
Window setActiveWindow(Window window);
// Places a window in the stacking order without moving or sizing it.
enum class ZOrder {
  Top,         // above the others of its band
  Topmost,     // into the band above every ordinary window
  NotTopmost,  // back among the ordinary windows
};
bool setWindowZOrder(Window window, ZOrder where);
// A disabled window takes no keyboard or mouse input. Returns whether the
// window was disabled before.
bool enableWindow(Window window, bool enable);
bool isWindowEnabled(Window window);

// The queue.
bool peekMessage(Message& out, Window filter, bool remove);
bool getMessage(Message& out, Window filter);  // false for WM_QUIT
bool translateMessage(const Message& message);
intptr_t dispatchMessage(const Message& message);
intptr_t sendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool postMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
intptr_t defWindowProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Passes of the message pump: a pass ends each time a peek finds the queue
// empty. Scripted input is timed by it, and so is the naming of captured
// frames.
uint32_t pumpPass();

// How the screen shows a window's inside when it scales it (full screen, or
// a window resized by hand): the size of the picture, and where it lands in
// the real window. Mouse positions are mapped back through it, so that the
// program sees positions in its picture.
void setWindowShownArea(Window window, int width, int height, Rect area);

// How often the desktop uncovered a window and lost what it showed: the
// screen shows its whole frame again after a change.
uint32_t windowExposures();

// Keyboard and mouse state as the input so far has left it. Bit 15 is set
// while the key is down.
int16_t getAsyncKeyState(int vk);
int16_t getKeyState(int vk);
int showCursor(bool show);  // the display counter, as it was counted
// Sets the shape of the system cursor (only IDC_ARROW is offered) and
// returns the previous one; 0 when the program never set one.
int setSystemCursor(int id);
int systemCursor();
Point cursorPos();
bool setCursorPos(int x, int y);

// Feeds one input event as if a player made it (tests).
void injectInput(const ScriptedInput& event);

// A message number of its own for a name, the same for the same name
// (compared without regard to case), from 0xC000 on; 0 when they run out.
uint32_t registerWindowMessage(std::string_view name);

// Ends every window and forgets all state; SDL stays initialised.
void resetWindows();

}  // namespace platform
