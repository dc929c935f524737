/*
 * Wraps platform services used by the client: a periodic timer that drives GameTick, switching the
 * screen saver off and back on around play, turning window key messages into a fixed queue of key
 * codes, a message pump, time-stamp text, file deletion and window centring. All state lives in
 * file-scope globals. Reads of the key queue pump messages, and that pumping is what fills the
 * queue through WindowKeyMessage. SystemKeysOn undoes only what an earlier SystemKeysOff did.
 * resetSystemServices returns the state to its start, but keeps the stored command line.
 */
#include "client/core/system_services.h"

#include <algorithm>
#include <string>

#include "client/core/game.h"
#include "client/util/debug_log.h"
#include "platform/os/file.h"
#include "platform/os/periodic_timer.h"
#include "platform/os/screen_saver.h"
#include "platform/os/system.h"

namespace {

// A copy, so the caller's buffer need not outlive the call.
std::string gKeptCommandLine;

platform::PeriodicTimer gTimer;
// Holds the result of start, so a failed start leaves it false and a later StartTimer tries again.
bool gTimerRunning = false;
constexpr uint32_t kTickPeriodMs = 8;

// Set only when SystemKeysOff turned an active screen saver off, so SystemKeysOn turns it back on
// only in that case.
bool gScreenSaverWasActive = false;
bool gSystemKeysOff = false;

// Oldest key at index 0; gKeyCount entries are in use, never more than kSize.
uint32_t gKeys[KeyQueue::kSize] = {};
int32_t gKeyCount = 0;

void timerCallback(void*) {
  GameTick();
}

// Modifier state is read when the message is handled, not taken from the message itself.
uint32_t modifierBits() {
  uint32_t bits = 0;
  if (IsShiftDown()) bits |= kKeyShift;
  if (IsCtrlDown()) bits |= kKeyCtrl;
  if (IsAltDown()) bits |= kKeyAlt;
  return bits;
}

}  // namespace

void SetKeptCommandLine(const char* commandLine) {
  gKeptCommandLine = commandLine ? commandLine : "";
}

const char* KeptCommandLine() {
  return gKeptCommandLine.c_str();
}

void StartTimer() {
  if (gTimerRunning) return;
  gTimerRunning = gTimer.start(kTickPeriodMs, timerCallback, nullptr);
}

void StopTimer() {
  if (!gTimerRunning) return;
  gTimer.stop();
  gTimerRunning = false;
}

bool TimerRunning() {
  return gTimerRunning;
}

void SystemKeysOff() {
  if (platform::screenSaverActive()) {
    platform::setScreenSaverActive(false);
    gScreenSaverWasActive = true;
  }
  platform::setScreenSaverRunning(true);
  gSystemKeysOff = true;
}

void SystemKeysOn() {
  // A failed start shuts down before the keys were switched off; the
  // screen-saver switch then still holds the system's own value.
  if (!gSystemKeysOff) return;
  if (gScreenSaverWasActive) {
    platform::setScreenSaverActive(true);
    gScreenSaverWasActive = false;
  }
  platform::setScreenSaverRunning(false);
  gSystemKeysOff = false;
}

bool WindowKeyMessage(uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN: {
      // The virtual key goes in bits 8..15; for example, wParam 0x41 with Shift held gives 0x4100
      // | 0x10000 = 0x14100.
      const uint32_t code = static_cast<uint32_t>(wParam & 0xFF) << 8;
      // A zero code is not queued, yet the message still counts as handled.
      if (code) KeyQueue::Add(code | modifierBits());
      return true;
    }
    case platform::WM_CHAR:
    case platform::WM_SYSCHAR: {
      // Characters keep their low byte; for example, 'a' (0x61) with Ctrl held gives 0x20061.
      const uint32_t code = static_cast<uint32_t>(wParam & 0xFF);
      if (code) KeyQueue::Add(code | modifierBits());
      return true;
    }
    // Releases are consumed without queueing anything.
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

namespace KeyQueue {

void Add(uint32_t key) {
  // A full queue drops the newest key and keeps the older ones.
  if (gKeyCount >= kSize) return;
  gKeys[gKeyCount++] = key;
}

int32_t Pending() {
  // Pumping can run window procedures that call Add, so the count includes keys that just arrived.
  PumpMessages();
  return gKeyCount;
}

uint32_t Wait() {
  // Blocks until a key arrives, sleeping 1 ms between pumps while the queue stays empty.
  while (gKeyCount == 0) {
    PumpMessages();
    if (gKeyCount == 0) platform::sleepMs(1);
  }
  const uint32_t key = gKeys[0];
  // Shifts the remaining keys down one place so the order stays first in, first out.
  std::copy(gKeys + 1, gKeys + gKeyCount, gKeys);
  --gKeyCount;
  return key;
}

void Clear() {
  gKeyCount = 0;
}

}  // namespace KeyQueue

void PumpMessages() {
  platform::Message message;
  while (platform::peekMessage(message, nullptr, true)) {
    // A quit request stays for the main loop to see.
    if (message.message == platform::WM_QUIT) {
      // Posting the quit again puts it back for the main loop's own message read; pumping stops
      // there.
      platform::postQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    platform::translateMessage(message);
    platform::dispatchMessage(message);
  }
}

void TimeStampText(char* buffer, std::tm* brokenDown, bool useNow) {
  if (!buffer) return;
  // Emptied first, so useNow false or a failed format leaves an empty string, and *brokenDown is
  // untouched when useNow is false.
  buffer[0] = '\0';
  if (!useNow) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (brokenDown) *brokenDown = local;
  // strftime returns 0 when the text does not fit in 128 bytes, and the buffer contents are then
  // unspecified.
  if (std::strftime(buffer, 128, "%H:%M:%S : %A, %B %d, %Y, %I:%M %p", &local) == 0)
    buffer[0] = '\0';
}

void LogTimeStamp() {
  char text[128];
  TimeStampText(text, nullptr, true);
  DebugPrint("TimeStamp: %s\n", text);
}

bool RemoveFile(const char* name) {
  return name && platform::deleteFile(name);
}

platform::Rect CenteredRect(const platform::Rect& window, const platform::Rect& around,
                            int32_t screenWidth, int32_t screenHeight) {
  const int width = window.width();
  const int height = window.height();
  // Example: a 200x100 window around {0,0,800,600} gives left 300 and top 250.
  int left = around.left + (around.width() - width) / 2;
  int top = around.top + (around.height() - height) / 2;
  // Off the right or bottom edge first, so that a window larger than the
  // screen ends with its top-left corner visible.
  if (left + width > screenWidth) left = screenWidth - width;
  if (top + height > screenHeight) top = screenHeight - height;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  return {left, top, left + width, top + height};
}

void CenterWindow(platform::Window window, platform::Window parent) {
  if (!platform::isWindow(window)) return;
  const int sw = platform::screenWidth();
  const int sh = platform::screenHeight();
  // Without a valid parent, the window is centred on the whole screen.
  const platform::Rect around =
      platform::isWindow(parent) ? platform::windowRect(parent) : platform::Rect{0, 0, sw, sh};
  const platform::Rect r = CenteredRect(platform::windowRect(window), around, sw, sh);
  platform::moveWindow(window, r.left, r.top, r.width(), r.height());
}

bool IsShiftDown() {
  // A negative result means the key's high bit is set, that is, the key is down now.
  return platform::getAsyncKeyState(platform::VK_SHIFT) < 0;
}

bool IsCtrlDown() {
  return platform::getAsyncKeyState(platform::VK_CONTROL) < 0;
}

bool IsAltDown() {
  return platform::getAsyncKeyState(platform::VK_MENU) < 0;
}

// Clears the switches without restoring the screen saver; the platform reset handles that side.
void resetSystemServices() {
  StopTimer();
  gScreenSaverWasActive = false;
  gSystemKeysOff = false;
  gKeyCount = 0;
  platform::resetScreenSaver();
}
