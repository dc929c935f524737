// Interim: the client's one seeded generator (the C runtime's sequence) is
// being added to client/util; until then this stand-in provides the same two
// calls. Remove this file and random_standin.cpp when that lands and include
// the real header instead.
#pragma once

#include <cstdint>

void randomSeed(uint32_t seed);
// Next value in 0..0x7FFF.
int32_t randomNext();
