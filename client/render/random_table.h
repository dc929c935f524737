// Tables of pre-drawn random numbers: cheap randomness for effects and aim
// jitter. Each table holds 1024 entries and a cursor; readers take entries
// from the cursor onward, wrapping at 1024.
#pragma once

#include <cstdint>

inline constexpr int32_t kRandomTableSize = 1024;
inline constexpr int32_t kRandomTableMask = kRandomTableSize - 1;

struct RandomFloatTable;
struct RandomDiscTable;

struct RandomTable {
  int32_t cursor;
  int32_t values[kRandomTableSize];

  // The entry at the cursor; the cursor moves on, wrapping.
  int32_t Next() {
    const int32_t v = values[cursor & kRandomTableMask];
    cursor = (cursor + 1) & kRandomTableMask;
    return v;
  }

  // Entries rand() % (hi - lo) + lo; all lo, without drawing, when hi == lo.
  static void Fill(RandomTable& table, int32_t lo, int32_t hi);
  // Entries lo + (hi - lo) * (rand() & 0x7fff) / 32768; all lo when hi == lo.
  static void FillFloat(RandomFloatTable& table, float lo, float hi);
  // Points at a random radius in lo..hi and a random angle; when hi == lo
  // every point is (lo, 0) and nothing is drawn.
  static void FillDisc(RandomDiscTable& table, int32_t lo, int32_t hi);
};

struct RandomFloatTable {
  int32_t cursor;
  float values[kRandomTableSize];

  float Next() {
    const float v = values[cursor & kRandomTableMask];
    cursor = (cursor + 1) & kRandomTableMask;
    return v;
  }
};

struct RandomDiscTable {
  int32_t cursor;
  int32_t x[kRandomTableSize];
  int32_t y[kRandomTableSize];
};
