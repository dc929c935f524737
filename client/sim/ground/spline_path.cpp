/*
 * Builds per-tick paths between two motion states. CubicSpline::Prepare solves the tridiagonal
 * system for the second derivatives at the knots, and Evaluate interpolates with them. SplinePath
 * runs Prepare once for x and once for z over the two knots t = 0 and t = n, taking each end slope
 * as the speed's component along the heading. It then samples t = 1..n and gives each point the
 * heading and speed of the step to the next point. LinearPath interpolates every field in a
 * straight line and turns the heading the short way round.
 */
#include "client/sim/ground/spline_path.h"

#include <cmath>
#include <numbers>

namespace CubicSpline {
bool Prepare(int32_t n, const double* x, const double* y, double yp1, double ypn, double* y2) {
  // kMaxKnots bounds the stack buffer u below, so larger inputs are refused rather than overrun
  // it.
  if (n < 2 || n > kMaxKnots) return false;
  for (int32_t i = 1; i < n; ++i) {
    // Written as a negation so that NaN abscissae fail too; strictly increasing knots keep every
    // interval width below nonzero.
    if (!(x[i] > x[i - 1])) return false;
  }
  double u[kMaxKnots];
  // A slope above kNaturalEnd selects a natural end, where the second derivative is zero.
  if (yp1 > kNaturalEnd) {
    y2[0] = u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }
  // Forward sweep of the tridiagonal solve: y2 holds the decomposition factors for now, and u
  // holds the modified right-hand side.
  for (int32_t i = 1; i < n - 1; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0.0, un = 0.0;
  if (ypn <= kNaturalEnd) {
    qn = 0.5;
    un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  }
  // With a natural far end, qn and un are 0, so y2[n-1] comes out 0.
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
  // Back-substitution turns the stored factors into the second derivatives, from the last knot
  // down to the first.
  for (int32_t k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
  return true;
}

double Evaluate(const double* xa, const double* ya, const double* y2a, int32_t n, double x) {
  int32_t lo = 0, hi = n - 1;
  // Bisection leaves lo and hi bracketing x; an x outside the knots uses the first or last
  // interval. With n = 2 the loop does not run.
  while (hi - lo > 1) {
    const int32_t k = (hi + lo) >> 1;
    if (xa[k] > x) {
      hi = k;
    } else {
      lo = k;
    }
  }
  const double h = xa[hi] - xa[lo];
  if (h == 0.0) return ya[lo];
  const double inverse = 1.0 / h;
  // a and b are weights that sum to 1: with knots 0 and 4 and x = 1, a = 0.75 and b = 0.25.
  const double a = (xa[hi] - x) * inverse;
  const double b = (x - xa[lo]) * inverse;
  return a * ya[lo] + b * ya[hi] +
         ((a * a * a - a) * y2a[lo] + (b * b * b - b) * y2a[hi]) * (h * h) * (1.0 / 6.0);
}
}  // namespace CubicSpline

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
double wrap(double a) {
  // fmod keeps the sign of a, so a negative remainder is moved up: -π/2 becomes 3π/2.
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}
}  // namespace

bool SplinePath(int32_t n, const PathPoint& start, const PathPoint& end, PathPoint* out) {
  // A count below 1 writes nothing and still reports success.
  if (n < 1) return true;
  const double ts[2] = {0.0, static_cast<double>(n)};
  const double xs[2] = {start.x, end.x};
  const double zs[2] = {start.z, end.z};
  double x2[2], z2[2];
  // The x slope uses sin and the z slope uses cos, which matches the atan2(dx, dz) heading derived
  // below.
  if (!CubicSpline::Prepare(2, ts, xs, start.speed * std::sin(start.heading), end.speed * std::sin(end.heading), x2) ||
      !CubicSpline::Prepare(2, ts, zs, start.speed * std::cos(start.heading), end.speed * std::cos(end.heading), z2)) {
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    // Sampling at i + 1 puts out[n-1] at t = n, which is end's place.
    out[i].x = CubicSpline::Evaluate(ts, xs, x2, 2, i + 1.0);
    out[i].z = CubicSpline::Evaluate(ts, zs, z2, 2, i + 1.0);
    out[i].y = start.y + (end.y - start.y) * (i + 1.0) / n;
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double dx = out[i + 1].x - out[i].x, dz = out[i + 1].z - out[i].z;
    out[i].heading = wrap(std::atan2(dx, dz));
    out[i].speed = std::sqrt(dx * dx + dz * dz);
  }
  // The last point has no successor, so it repeats the previous step, or takes end's values when n
  // is 1.
  out[n - 1].heading = n > 1 ? out[n - 2].heading : end.heading;
  out[n - 1].speed = n > 1 ? out[n - 2].speed : end.speed;
  return true;
}

void LinearPath(int32_t n, const PathPoint& start, const PathPoint& end, PathPoint* out) {
  double h0 = start.heading, h1 = end.heading;
  // A gap of more than π is closed the short way: with h0 = 0.1 and h1 = 6.0, h0 becomes about
  // 6.38, and the heading then falls to 6.0 while wrap keeps each value inside [0, 2π).
  if (std::fabs(h1 - h0) > std::numbers::pi) {
    if (h0 < h1) {
      h0 += kTwoPi;
    } else {
      h1 += kTwoPi;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    // The loop does not run for n ≤ 0, so the division by n is never reached then.
    const double t = (i + 1.0) / n;
    out[i].x = start.x + (end.x - start.x) * t;
    out[i].y = start.y + (end.y - start.y) * t;
    out[i].z = start.z + (end.z - start.z) * t;
    out[i].heading = wrap(h0 + (h1 - h0) * t);
    out[i].speed = start.speed + (end.speed - start.speed) * t;
  }
}
