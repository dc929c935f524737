// The power panel's count that PowerGridCount answers: the in-game display
// installs it at start-up; until then the count is 0.
#pragma once

#include <cstdint>

// Null puts the empty count back.
void InstallPowerGridCount(int32_t (*count)());
