/*
 * Checks the free functions that pick a detail level from the frame rate, a sprite area budget for
 * each level, and a view range clamped at its minimum.
 */
#include "client/render/pipe/pipe_detail.h"

#include <gtest/gtest.h>

using namespace RenderPipe;

namespace {

TEST(PipeDetailTest, LevelFromFrameRate) {
  const struct {
    int32_t fps, level;
  } cases[] = {{60, 0}, {23, 0}, {22, 1}, {18, 1}, {17, 2}, {12, 2}, {11, 3}, {8, 3}, {7, 4}, {0, 4}, {-5, 4}};
  for (const auto& c : cases) EXPECT_EQ(DetailLevelForFps(c.fps), c.level) << c.fps;
}

TEST(PipeDetailTest, SpriteBudgetShrinksWithLevel) {
  EXPECT_EQ(SpriteBudgetForLevel(0).areaBudget, 400000.0f);
  EXPECT_EQ(SpriteBudgetForLevel(3).areaBudget, 50000.0f);
  EXPECT_EQ(SpriteBudgetForLevel(3).areaThreshold, 256.0f);
  EXPECT_EQ(SpriteBudgetForLevel(4).areaThreshold, 128.0f);
  // A level past 4 gets the same 20000 budget.
  EXPECT_EQ(SpriteBudgetForLevel(9).areaBudget, 20000.0f);
}

TEST(PipeDetailTest, ViewRangeIsClampedAtItsMinimum) {
  // With false the change is added to the range, and with true it replaces the range; either way
  // the result never goes below kMinViewRange.
  EXPECT_EQ(AdjustedViewRange(kInitialViewRange, -1000, false), 159000.0f);
  EXPECT_EQ(AdjustedViewRange(kInitialViewRange, 5000, true), 5000.0f);
  EXPECT_EQ(AdjustedViewRange(5000.0f, -2000, false), kMinViewRange);
  EXPECT_EQ(AdjustedViewRange(5000.0f, -100000, true), kMinViewRange);
}

}  // namespace
