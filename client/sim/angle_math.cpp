#include "client/sim/angle_math.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "client/render/sin_cos_tables.h"

namespace {
// Radians to 12-bit units. The float constant is a hair below 4096 / 2pi
// (651.898647...); headings are compared bit for bit between machines and
// with stored data, and near half steps the slightly smaller factor decides
// the rounding, so the float value is kept rather than the true ratio.
constexpr float kHeadingScale = 651.8984f;

int32_t wrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Integer square root of a 64-bit value by the same bit-by-bit method.
int64_t intSqrt64(int64_t n) {
  if (n <= 0) return 0;
  int64_t result = 0;
  int64_t rest = n;
  for (int64_t bit = int64_t{1} << 62; bit > 0; bit >>= 2) {
    if (result + bit <= rest) {
      rest -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
  }
  return result;
}

int32_t clampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t AngleDelta(int32_t from, int32_t to) {
  if (to == from) return 0;
  const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(wrappingSub(to, from)) & 4095u);
  return d < 2048 ? d : d - 4096;
}

int32_t TurnToward(int32_t current, int32_t target, int32_t rate, uint8_t* flag,
                   int32_t nearWindow) {
  const int32_t d = AngleDelta(current, target);
  const int32_t a = std::abs(d);
  if (a < rate) return target;
  const uint32_t step = static_cast<uint32_t>(rate);
  const uint32_t c = static_cast<uint32_t>(current);
  const int32_t stepped = static_cast<int32_t>((d >= 0 ? c + step : c - step) & 4095u);
  if (nearWindow != 0 && a <= nearWindow) return stepped;
  if (flag) *flag = 0;
  return stepped;
}

int32_t HeadingTo(const WorldPoint& a, const WorldPoint& b) {
  const float dx = static_cast<float>(wrappingSub(b.x, a.x));
  const float dz = static_cast<float>(wrappingSub(b.z, a.z));
  // atan2 in double, rounded to float, then the product in double: this
  // sequence of roundings fixes which way a heading near a half step goes.
  const float h = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)));
  const double units = static_cast<double>(h) * static_cast<double>(kHeadingScale);
  // |units| <= pi * 652 always, so the conversion is in range; nearbyint
  // rounds ties to even in the default rounding mode.
  return static_cast<int32_t>(std::nearbyint(units)) & 4095;
}

int32_t IntSqrt(int32_t n) {
  int32_t result = 0;
  int32_t rest = n;
  for (int32_t bit = int32_t{1} << 30; bit > 0; bit >>= 2) {
    if (result + bit <= rest) {
      rest -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
  }
  return result;
}

int32_t IntDistance(const WorldPoint& a, const WorldPoint& b) {
  // A 32-bit sum of the squares would overflow for points about 46341
  // whole units apart; the 64-bit sum gives the true distance everywhere
  // (and the same result as a 32-bit sum wherever that would not overflow).
  const int64_t dx = (int64_t{a.x} - b.x) >> 4;
  const int64_t dy = (int64_t{a.y} - b.y) >> 4;
  const int64_t dz = (int64_t{a.z} - b.z) >> 4;
  const int64_t s = dx * dx + dy * dy + dz * dz;
  return clampToInt32(intSqrt64(s) << 4);
}

void PodPointAtAngle(const WorldPoint& position, int32_t heading, int32_t headingOffset,
                     int32_t distance, int32_t offset, int32_t* x, int32_t* z) {
  const uint32_t a = (static_cast<uint32_t>(heading) + static_cast<uint32_t>(headingOffset) +
                      static_cast<uint32_t>(offset)) &
                     4095u;
  const float d = static_cast<float>(distance);
  *x = clampToInt32(int64_t{position.x} + truncToInt32(gSinTable[a] * d));
  *z = clampToInt32(int64_t{position.z} + truncToInt32(gCosTable[a] * d));
}
