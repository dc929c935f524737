// Paths of per-tick states between two motion states: a cubic spline for
// moving pods, a straight interpolation for slow or reversing ones.
#pragma once

#include <cstdint>

namespace CubicSpline {
inline constexpr int32_t kMaxKnots = 64;
inline constexpr double kNaturalEnd = 9.9e29;
// Second derivatives of the spline through (xs, ys) with the end slopes
// (above kNaturalEnd: a natural end). False for fewer than 2 or more than
// kMaxKnots knots, or abscissae that are not strictly increasing.
bool Prepare(int32_t n, const double* xs, const double* ys, double slope0, double slopeN, double* second);
// The spline at x; the interval is found by bisection.
double Evaluate(const double* xs, const double* ys, const double* second, int32_t n, double x);
}  // namespace CubicSpline

struct PathPoint {
  double x = 0, z = 0, y = 0;
  double heading = 0;  // radians
  double speed = 0;
};

// n points from start to end (the last is end's place): x and z follow
// two-point splines whose end slopes are the speed along the heading.
// False (nothing written) when the spline cannot be made.
bool SplinePath(int32_t n, const PathPoint& start, const PathPoint& end, PathPoint* out);
void LinearPath(int32_t n, const PathPoint& start, const PathPoint& end, PathPoint* out);
