// The 4096-entry sine and cosine tables behind the client's 12-bit angles
// (4096 units to a turn). Only the low 12 bits of an angle index a table, so
// 4096 reads the same entry as 0 and -1 the same as 4095.
#pragma once

#include <cstdint>

inline constexpr int32_t kAngleUnits = 4096;
inline constexpr int32_t kAngleMask = kAngleUnits - 1;

extern float gCosTable[kAngleUnits];
extern float gSinTable[kAngleUnits];

namespace SinCosTables {
// Fills both tables; called once at start-up before any transform is used.
void Build();
// Nothing to release; kept so start-up and shutdown stay symmetrical.
void Free();
}  // namespace SinCosTables

inline float TableCos(int32_t angle) {
  return gCosTable[angle & kAngleMask];
}
inline float TableSin(int32_t angle) {
  return gSinTable[angle & kAngleMask];
}

// The nearest integer to cos[angle] * scale + offset (sin[angle] for the
// second); used for needles and dials.
int32_t TableCosScale(int32_t angle, float offset, float scale);
int32_t TableSinScale(int32_t angle, float offset, float scale);

// The three axis angles of a vector, rounded to the nearest 12-bit unit:
// a from atan2(z, y), b from atan2(x, z), c from atan2(x, y).
void VectorToAngles(const float v[3], int32_t* a, int32_t* b, int32_t* c);

// Rounds to the nearest integer (ties to even), saturating at the int32 range;
// NaN gives 0. Every float-to-angle conversion goes through it so a wild value
// cannot reach an undefined conversion.
int32_t roundToInt32(double value);
// The same with truncation toward zero, as a C cast would do in range.
int32_t truncToInt32(double value);
