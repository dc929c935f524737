// The pipe's frame-rate-driven detail level, its sprite budget and the view
// range rules.
#pragma once

#include <cstdint>

namespace RenderPipe {

inline constexpr float kMinViewRange = 4000.0f;
inline constexpr float kInitialViewRange = 160000.0f;

// 0 (full detail) .. 4 (least) from the measured frames per second.
int32_t DetailLevelForFps(int32_t framesPerSecond);

// Sprites larger than threshold are dropped once the sprite area drawn this
// frame exceeds budget.
struct SpriteBudget {
  float areaBudget;
  float areaThreshold;
};
SpriteBudget SpriteBudgetForLevel(int32_t level);

// The view range after an adjustment: amount replaces the range when set,
// else it is added; never below kMinViewRange.
float AdjustedViewRange(float range, int32_t amount, bool set);

}  // namespace RenderPipe
