// The client's thin layer over the system: the tick timer, the screen saver
// and system keys, keyboard capture and its key queue, the message pump,
// time stamps and small file and window helpers.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/window/window.h"

// The command line as the program received it, kept for the shutdown report.
void SetKeptCommandLine(const char* commandLine);
const char* KeptCommandLine();

// The 8 ms tick timer; both may be called more than once.
void StartTimer();
void StopTimer();
bool TimerRunning();

void SystemKeysOff();
void SystemKeysOn();

// Modifier bits of a queued key.
inline constexpr uint32_t kKeyShift = 0x10000;
inline constexpr uint32_t kKeyCtrl = 0x20000;
inline constexpr uint32_t kKeyAlt = 0x40000;

// For every message of the game's window procedures: key presses queue
// (virtual key << 8) and characters their code, each with the modifier
// bits; true when the message was a keyboard message handled here.
bool WindowKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

namespace KeyQueue {
inline constexpr int32_t kSize = 32;
// Adds a key as the newest; dropped when 32 are queued.
void Add(uint32_t key);
// Keys queued, after pumping the waiting messages.
int32_t Pending();
// The oldest key, pumping messages until there is one.
uint32_t Wait();
void Clear();
}  // namespace KeyQueue

// Handles every waiting window message and returns when none is left.
void PumpMessages();

// "%H:%M:%S : %A, %B %d, %Y, %I:%M %p" of the local time, into a buffer of
// 128 characters; *brokenDown (when given) receives the time's parts.
void TimeStampText(char* buffer, std::tm* brokenDown, bool useNow);
void LogTimeStamp();

// Deletes a file; callers ignore the result.
bool RemoveFile(const char* name);

// Centres the window on the parent (or the screen), then keeps it on the
// screen. Size and Z order stay.
void CenterWindow(platform::Window window, platform::Window parent);
// The rectangle CenterWindow gives a window of `window` centred on `around`
// within a screen of the given size.
platform::Rect CenteredRect(const platform::Rect& window, const platform::Rect& around,
                            int32_t screenWidth, int32_t screenHeight);

bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();

// Forgets the timer, switches, queue and the shutdown flag (tests).
void resetSystemServices();
