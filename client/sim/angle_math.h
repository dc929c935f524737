// Exact integer angle and distance routines. Angles are 12-bit (4096 to a
// turn; heading 0 along +z, 1024 along +x); world coordinates are signed
// 32-bit with 4 fractional bits. Pods, physics, AI and HUD compare the
// results exactly, so none of these may change by a single unit.
#pragma once

#include <cstdint>

struct WorldPoint {
  int32_t x;
  int32_t y;
  int32_t z;
};

// Signed difference from `from` to `to` in -2048..2047 (a half turn is
// -2048).
int32_t AngleDelta(int32_t from, int32_t to);

// `current` turned toward `target` by at most `rate`. Callers set *flag to 1
// beforehand; it is cleared when the remaining turn is at least `rate` and
// either `nearWindow` is 0 or the remaining turn exceeds it.
int32_t TurnToward(int32_t current, int32_t target, int32_t rate, uint8_t* flag,
                   int32_t nearWindow);

// Heading from a to b in 0..4095 (x and z only); 0 when they coincide.
int32_t HeadingTo(const WorldPoint& a, const WorldPoint& b);

// floor(sqrt(n)) for n >= 0, 0 for negative n.
int32_t IntSqrt(int32_t n);

// 3D distance in world units, a multiple of 16 (differences below one whole
// unit count as 0). Computed in 64 bits, so any two points give the true
// figure; it saturates at INT32_MAX.
int32_t IntDistance(const WorldPoint& a, const WorldPoint& b);

// The x and z of the point `distance` away from `position` along
// heading + headingOffset + offset (12-bit), through the sine and cosine
// tables, products truncated toward zero.
void PodPointAtAngle(const WorldPoint& position, int32_t heading, int32_t headingOffset,
                     int32_t distance, int32_t offset, int32_t* x, int32_t* z);
