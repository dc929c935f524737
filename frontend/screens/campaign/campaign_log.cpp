/*
 * Routes campaign text to hooks that the application or a test installs. Each hook lives in a
 * function-local static created on first use, so setters and callers work in any initialisation
 * order. Without a hook, trace and message text is dropped, a sleep falls back to the platform
 * sleep, and a debug line is appended to PlayerDbg.txt, which is opened and closed for each line.
 */
#include "frontend/screens/campaign/campaign_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/os/file.h"
#include "platform/os/system.h"

namespace {

CampaignTextHook& traceHook() {
  static CampaignTextHook hook;
  return hook;
}
CampaignTextHook& messageHook() {
  static CampaignTextHook hook;
  return hook;
}
CampaignTextHook& playerDebugHook() {
  static CampaignTextHook hook;
  return hook;
}
std::function<void(uint32_t)>& sleepHook() {
  static std::function<void(uint32_t)> hook;
  return hook;
}

// Output longer than 1023 characters is cut, and the buffer always ends in a terminator.
std::string format(const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

}  // namespace

void SetCampaignTraceHook(CampaignTextHook hook) { traceHook() = std::move(hook); }
void SetCampaignMessageHook(CampaignTextHook hook) { messageHook() = std::move(hook); }
void SetCampaignSleepHook(std::function<void(uint32_t)> hook) { sleepHook() = std::move(hook); }
void SetPlayerDebugHook(CampaignTextHook hook) { playerDebugHook() = std::move(hook); }

void CampaignTrace(const char* fmt, ...) {
  // The hook is tested before formatting, so an absent hook costs no formatting.
  if (!traceHook()) return;
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  traceHook()(text.c_str());
}

void CampaignMessage(const char* text) {
  if (messageHook()) messageHook()(text);
}

void CampaignSleep(uint32_t milliseconds) {
  if (sleepHook()) {
    sleepHook()(milliseconds);
  } else {
    platform::sleepMs(milliseconds);
  }
}

void DebugLog(const char* text) {
  if (playerDebugHook()) {
    playerDebugHook()(text ? text : "");
    return;
  }
  platform::File file = platform::File::open("PlayerDbg.txt", "a");
  if (!file) return;
  file.write(std::string(text ? text : "") + "\n");
  file.close();
}

void DebugLogf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  DebugLog(text.c_str());
}
