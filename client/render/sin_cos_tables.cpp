#include "client/render/sin_cos_tables.h"

#include <cmath>
#include <cstdint>
#include <limits>

float gCosTable[kAngleUnits];
float gSinTable[kAngleUnits];

namespace {
// 2*pi/4096 as the float the tables were always stepped by; i * step is
// exact in double for every i below 4096, so each entry is the float nearest
// to the true cosine or sine of that product.
constexpr double kAngleStep = 0.0015339814126491547;
static_assert(static_cast<double>(static_cast<float>(kAngleStep)) == kAngleStep);

// Radians to 12-bit units at full precision (4096 / 2pi to 16 digits).
constexpr double kRadiansToUnits = 651.8983813976079;
}  // namespace

void SinCosTables::Build() {
  for (int32_t i = 0; i < kAngleUnits; ++i) {
    const double a = static_cast<double>(i) * kAngleStep;
    gCosTable[i] = static_cast<float>(std::cos(a));
    gSinTable[i] = static_cast<float>(std::sin(a));
  }
}

void SinCosTables::Free() {}

int32_t roundToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::nearbyint(value));
}

int32_t truncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t TableCosScale(int32_t angle, float offset, float scale) {
  return roundToInt32(TableCos(angle) * scale + offset);
}

int32_t TableSinScale(int32_t angle, float offset, float scale) {
  return roundToInt32(TableSin(angle) * scale + offset);
}

void VectorToAngles(const float v[3], int32_t* a, int32_t* b, int32_t* c) {
  *a = roundToInt32(std::atan2(static_cast<double>(v[2]), static_cast<double>(v[1])) *
                    kRadiansToUnits);
  *b = roundToInt32(std::atan2(static_cast<double>(v[0]), static_cast<double>(v[2])) *
                    kRadiansToUnits);
  *c = roundToInt32(std::atan2(static_cast<double>(v[0]), static_cast<double>(v[1])) *
                    kRadiansToUnits);
}
