// Interim stand-in; see random_standin.h.
#include "client/render/random_standin.h"

namespace {
// Seed 1 until randomSeed runs.
uint32_t gRandomState = 1;
}

void randomSeed(uint32_t seed) {
  gRandomState = seed;
}

int32_t randomNext() {
  // A step modulo 2^32; bits 16..30 become the result.
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomState >> 16) & 0x7FFF);
}
