// The services of later subsystems that the mission script calls, by the
// names their subsystems give them. script_least.cpp stands in until they
// are built: each call does nothing but report itself (least_calls.h), and
// queries answer "nothing".
#pragma once

#include <cstdint>

#include "client/core/app_connect.h"

namespace Awareness {
// Sends MSG_INRANGE with each matching object's record to the handle.
void AreaAlert(int32_t handle, const int32_t position[3], int32_t radius, uint32_t flags,
               int32_t source);
}  // namespace Awareness

void ReceiveChatText(int32_t sender, int32_t flag, const char* text);
// The client's time of day in seconds.
void SetTimeOfDay(int32_t seconds);
