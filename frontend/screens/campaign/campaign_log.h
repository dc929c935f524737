// Where the campaign's messages go. The debug trace (every money change
// among it) is handed to a hook that discards it unless the application or
// a test installs one; problems in campaign files are appended to
// "PlayerDbg.txt"; the one message box the containers show and the pause
// between results-file retries are hooks too, so tests run without a
// screen or a clock.
#pragma once

#include <cstdint>
#include <functional>

using CampaignTextHook = std::function<void(const char*)>;

void SetCampaignTraceHook(CampaignTextHook hook);
void SetCampaignMessageHook(CampaignTextHook hook);
void SetCampaignSleepHook(std::function<void(uint32_t)> hook);
// When set, receives the "PlayerDbg.txt" lines in place of the file.
void SetPlayerDebugHook(CampaignTextHook hook);

void CampaignTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CampaignMessage(const char* text);
void CampaignSleep(uint32_t milliseconds);

// Appends the text and a line feed to "PlayerDbg.txt"; best effort.
void DebugLog(const char* text);
void DebugLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
