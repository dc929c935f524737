/*
 * Checks CubicSpline and the path builders. Prepare loads second derivatives for given points and
 * end slopes, and Evaluate samples the resulting curve. SplinePath and LinearPath fill an array of
 * PathPoint from a start to an end.
 */
#include "client/sim/ground/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(CubicSpline, ReproducesACubicAndRefusesEqualAbscissae) {
  auto f = [](double x) { return 0.5 * x * x * x - 2 * x * x + x - 3; };
  auto df = [](double x) { return 1.5 * x * x - 4 * x + 1; };
  const double xs[5] = {-2, -0.5, 1, 2.5, 4};
  double ys[5], second[5];
  for (int i = 0; i < 5; ++i) ys[i] = f(xs[i]);
  // A clamped cubic spline given the true end slopes reproduces any cubic, so Evaluate must match
  // f to within 1e-9 across the range.
  ASSERT_TRUE(CubicSpline::Prepare(5, xs, ys, df(-2), df(4), second));
  for (double x = -2; x <= 4; x += 0.37) EXPECT_NEAR(CubicSpline::Evaluate(xs, ys, second, 5, x), f(x), 1e-9) << x;
  const double same[3] = {0, 1, 1};
  // Two equal abscissae, or a single point, make Prepare refuse.
  EXPECT_FALSE(CubicSpline::Prepare(3, same, ys, 0, 0, second));
  EXPECT_FALSE(CubicSpline::Prepare(1, xs, ys, 0, 0, second));
}

TEST(PathPlanning, SplineAndLinearPathsEndAtTheTarget) {
  // The fields run x, z, y, heading, speed, as the checks on out[11] against end show.
  const PathPoint start{0, 0, 0, 0, 100};  // heading +z at 100 a tick
  const PathPoint end{0, 1200, -50, 0, 100};
  PathPoint out[12];
  ASSERT_TRUE(SplinePath(12, start, end, out));
  EXPECT_NEAR(out[11].x, 0, 1e-9);
  EXPECT_NEAR(out[11].z, 1200, 1e-9);
  EXPECT_NEAR(out[0].speed, 100, 1e-6);
  EXPECT_NEAR(out[11].y, -50, 1e-9);
  // Headings more than half a turn apart go the short way round.
  const PathPoint a{0, 0, 0, 0.1, 0}, b{0, 0, 0, 2 * std::numbers::pi - 0.1, 0};
  LinearPath(2, a, b, out);
  EXPECT_NEAR(out[0].heading, 0, 1e-9);
  EXPECT_NEAR(out[1].heading, 2 * std::numbers::pi - 0.1, 1e-9);
}

}  // namespace
