#include "client/render/random_table.h"

#include <cstdint>

#include "client/render/sin_cos_tables.h"
#include "client/util/random.h"

namespace {
// rand() % (hi - lo) + lo, with the span taken in 64 bits so extreme bounds
// cannot overflow; the C remainder keeps the sign of rand(), so hi < lo
// yields lo .. lo + |hi - lo| - 1 (a reversed range still fills forward).
int32_t drawBetween(int32_t lo, int32_t hi) {
  const int64_t span = static_cast<int64_t>(hi) - lo;
  return static_cast<int32_t>(static_cast<int64_t>(randomNext()) % span + lo);
}
}  // namespace

void RandomTable::Fill(RandomTable& table, int32_t lo, int32_t hi) {
  table.cursor = 0;
  for (int32_t i = 0; i < kRandomTableSize; ++i) {
    table.values[i] = (hi == lo) ? lo : drawBetween(lo, hi);
  }
}

void RandomTable::FillFloat(RandomFloatTable& table, float lo, float hi) {
  table.cursor = 0;
  for (int32_t i = 0; i < kRandomTableSize; ++i) {
    if (hi == lo) {
      table.values[i] = lo;
    } else {
      // Float span times the draw, then scaled in double (the constant is a
      // double), which fixes the last bit of each entry.
      table.values[i] = static_cast<float>(
          lo + (hi - lo) * static_cast<float>(randomNext() & 0x7fff) * 0.000030517578);
    }
  }
}

void RandomTable::FillDisc(RandomDiscTable& table, int32_t lo, int32_t hi) {
  table.cursor = 0;
  for (int32_t i = 0; i < kRandomTableSize; ++i) {
    if (hi == lo) {
      // Radius lo at angle 0. The y entries were once left as they were,
      // which handed readers whatever the memory held.
      table.x[i] = lo;
      table.y[i] = 0;
      continue;
    }
    const int32_t r = drawBetween(lo, hi);
    const int32_t a = randomNext() & kAngleMask;
    table.x[i] = truncToInt32(gCosTable[a] * static_cast<float>(r));
    table.y[i] = truncToInt32(gSinTable[a] * static_cast<float>(r));
  }
}
