// The environment-map mode the player chose ("setsky"; 0 until then). A
// storm sets its own mode while it lasts; clear weather puts this one back.
#pragma once

#include <cstdint>

void SetConfiguredEnvMapMode(int32_t mode);
int32_t ConfiguredEnvMapMode();
