#include "client/sim/angle_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "client/render/sin_cos_tables.h"

namespace {

TEST(AngleMathTest, AngleDeltaIsTheShortSignedTurn) {
  const struct {
    int32_t from, to, want;
  } cases[] = {
      {0, 2048, -2048},
      {2048, 0, -2048},
      {4000, 100, 196},
      {100, 4000, -196},
      {5, 5, 0},
      {0, 4096, 0},
      {-1, 0, 1},
      {0, 2047, 2047},
      {0, 2049, -2047},
      {INT_MIN, INT_MAX, -1},
      {INT_MAX, INT_MIN, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(AngleDelta(c.from, c.to), c.want) << c.from << " " << c.to;
}

TEST(AngleMathTest, TurnTowardStepsTheShortWayAndReportsTheNearWindow) {
  const struct {
    int32_t current, target, rate, nearWindow, want;
    uint8_t flagAfter;
  } cases[] = {
      {4090, 10, 30, 0, 10, 1},  // within one step: lands on target
      {0, 100, 30, 0, 30, 0},    // still turning: flag cleared
      {0, 100, 30, 200, 30, 1},  // still turning but within the near window
      {10, 4000, 30, 0, 4076, 0},
      {0, 30, 30, 0, 30, 0},  // exactly one step away is not "within" it
  };
  for (const auto& c : cases) {
    uint8_t flag = 1;
    EXPECT_EQ(TurnToward(c.current, c.target, c.rate, &flag, c.nearWindow), c.want) << c.current;
    EXPECT_EQ(flag, c.flagAfter) << c.current << " " << c.target;
  }
}

TEST(AngleMathTest, HeadingToRoundsHalfStepsByTheFloatScale) {
  const struct {
    int32_t dx, dz, want;
  } cases[] = {
      {0, 100, 0},
      {100, 0, 1024},
      {0, -100, 2048},
      {-100, 0, 3072},
      {0, 0, 0},
      // Products a few millionths either side of a half step.
      {253, 277, 483},
      {-253, 277, 3613},
      {295, -244, 1474},
      {-295, -244, 2622},
      {180, -47, 1191},
      {-180, -47, 2905},
      // Where the true 4096/2pi would give one unit less: the float scale
      // must be kept.
      {-294, -254, 2608},
      {-274, 20, 3120},
  };
  const WorldPoint origin{5000, -300, -7000};
  for (const auto& c : cases) {
    const WorldPoint to{origin.x + c.dx, 12345, origin.z + c.dz};
    EXPECT_EQ(HeadingTo(origin, to), c.want) << c.dx << " " << c.dz;
  }
}

TEST(AngleMathTest, IntSqrtIsTheFloorRoot) {
  const struct {
    int32_t n, want;
  } cases[] = {{0, 0},
               {1, 1},
               {15, 3},
               {16, 4},
               {17, 4},
               {-5, 0},
               {INT_MIN, 0},
               {2147483647, 46340},
               {46340 * 46340, 46340},
               {46340 * 46340 - 1, 46339}};
  for (const auto& c : cases) EXPECT_EQ(IntSqrt(c.n), c.want) << c.n;
}

TEST(AngleMathTest, IntDistanceInWholeUnitsWithoutOverflow) {
  EXPECT_EQ(IntDistance({0, 0, 0}, {48, 0, 64}), 80);
  EXPECT_EQ(IntDistance({0, 0, 0}, {0, 64, -48}), 80);
  EXPECT_EQ(IntDistance({15, 15, 15}, {0, 0, 0}), 0);
  // Each difference is shifted with its sign, so a shortfall below one whole
  // unit counts as -1 the other way round, as it always did.
  EXPECT_EQ(IntDistance({0, 0, 0}, {15, 15, 15}), 16);
  // Opposite corners far enough apart that 32-bit sums of squares would wrap.
  const int32_t c = 1 << 23;
  const int64_t whole = (int64_t{2} * c) >> 4;
  const int32_t want =
      static_cast<int32_t>(static_cast<int64_t>(std::sqrt(3.0L * whole * whole)) << 4);
  EXPECT_EQ(IntDistance({-c, -c, -c}, {c, c, c}), want);
  EXPECT_EQ(IntDistance({c, c, c}, {-c, -c, -c}), want);
  // Beyond the int32 result range it saturates instead of wrapping.
  EXPECT_EQ(IntDistance({INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX}), INT_MAX);
}

TEST(AngleMathTest, PodPointAtAngleAddsHeadingOffsets) {
  SinCosTables::Build();
  int32_t x = 0, z = 0;
  PodPointAtAngle({1000, 0, 2000}, 0, 0, 500, 0, &x, &z);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(z, 2500);
  PodPointAtAngle({1000, 0, 2000}, 1000, 4100, 500, -80, &x,
                  &z);  // (1000 + 4100 - 80) & 4095 = 924
  EXPECT_EQ(x, 1000 + static_cast<int32_t>(gSinTable[924] * 500.0f));
  EXPECT_EQ(z, 2000 + static_cast<int32_t>(gCosTable[924] * 500.0f));
  PodPointAtAngle({0, 0, 0}, 2048, 0, 100, 0, &x, &z);
  EXPECT_EQ(z, -100);
}

}  // namespace
