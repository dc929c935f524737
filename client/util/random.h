// The one pseudo-random generator of the client: the classic linear
// congruential generator of the C runtime the game was built with, so that
// seeded runs reproduce the original sequence of 15-bit values.
#pragma once

#include <cstdint>

inline constexpr int32_t kRandomMax = 0x7FFF;

// Restarts the sequence; the runtime starts as if seeded with 1.
void randomSeed(uint32_t seed);

// Next value in 0..kRandomMax.
int32_t randomNext();
