// The services of the simulation that the mission script calls, by the
// names their subsystems give them.
#pragma once

#include <cstdint>

#include "client/core/app_connect.h"

void ReceiveChatText(int32_t sender, int32_t flag, const char* text);
// The client's time of day in seconds.
void SetTimeOfDay(int32_t seconds);
