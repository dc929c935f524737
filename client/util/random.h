// The one pseudo-random generator of the client: the classic linear
// congruential generator (214013, 2531011) with 15-bit results, so that a
// given seed always replays the same sequence.
#pragma once

#include <cstdint>

inline constexpr int32_t kRandomMax = 0x7FFF;

// Restarts the sequence; the runtime starts as if seeded with 1.
void randomSeed(uint32_t seed);

// Next value in 0..kRandomMax.
int32_t randomNext();
