// The HUD panels, rules and weather that received packets reach, by the
// names those modules give their operations. game_link_least.cpp stands in
// until they are built: every call does nothing (and reports itself, see
// least_layer.h); the shot speed is 0.
#pragma once

#include <cstdint>

namespace ScoreHud {
void SetLinkQuality(int32_t percent);
void QueueLine(const char* text);
void SetTimeLeft(int32_t seconds);
}  // namespace ScoreHud

namespace PowerHud {
void UpdatePlayers(int32_t key, const char* name, int32_t x, int32_t y, int32_t font,
                   int32_t colour);
}  // namespace PowerHud

// The two 9 x 9 grids of the power panel.
void AppSetPowerGridCellA(int32_t x, int32_t z, int32_t value);
void AppSetPowerGridCellB(int32_t x, int32_t z, int32_t value);

