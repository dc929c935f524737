/*
 * A single global linear congruential generator; each result is bits 16 to 30 of its state.
 */
#include "client/util/random.h"

namespace {
uint32_t gRandomState = 1;
}

void randomSeed(uint32_t seed) {
  gRandomState = seed;
}

int32_t randomNext() {
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomState >> 16) & 0x7FFF);
}
