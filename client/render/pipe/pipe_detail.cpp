/*
 * Maps the measured frame rate to a detail level and a sprite budget, and bounds the view range.
 */
#include "client/render/pipe/pipe_detail.h"

namespace RenderPipe {

int32_t DetailLevelForFps(int32_t framesPerSecond) {
  // For example, 20 fps gives level 1, and 7 fps gives level 4.
  if (framesPerSecond >= 23) return 0;
  if (framesPerSecond >= 18) return 1;
  if (framesPerSecond >= 12) return 2;
  if (framesPerSecond >= 8) return 3;
  return 4;
}

SpriteBudget SpriteBudgetForLevel(int32_t level) {
  static constexpr SpriteBudget kBudgets[] = {
      {400000.0f, 2048.0f}, {200000.0f, 1024.0f}, {100000.0f, 512.0f}, {50000.0f, 256.0f},
      {20000.0f, 128.0f}};
  // Clamps out-of-range levels into the table.
  if (level < 0) level = 0;
  if (level > 4) level = 4;
  return kBudgets[level];
}

float AdjustedViewRange(float range, int32_t amount, bool set) {
  // Range 5000 with amount -2000 (not set) gives 3000, which is raised to 4000.
  const float next = set ? static_cast<float>(amount) : range + static_cast<float>(amount);
  // A NaN range (never expected) also falls back to the minimum.
  return next >= kMinViewRange ? next : kMinViewRange;
}

}  // namespace RenderPipe
