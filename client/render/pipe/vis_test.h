// Visibility entries: an entity found outside the view skips its view test
// for a while, the wait growing with its distance from the camera and cut
// short when the camera moves to another cell.
#pragma once

#include <cstdint>

#include "client/util/pooled_list.h"

struct VisEntry : ListNode {
  // In steps of 4 ticks; 0 = test at the next draw.
  int32_t countdown = 0;
  // The integer world position watched (x, y, z with 4 fractional bits).
  const int32_t* position = nullptr;
  uint32_t cellKey = 0;
};

namespace VisTest {

inline constexpr int32_t kListId = 22;

// Where Update reads the current tick from (null: tick 0).
void SetTickSource(uint32_t (*now)());
// A pool of n entries (the world load passes 4000); frees the previous one.
void Init(int32_t n);
void Shutdown();
// An entry watching the position, countdown 0; null without a pool. An
// empty pool ends the game.
VisEntry* Alloc(const int32_t* position);
void Free(VisEntry* entry);
// After a draw that found the entity outside the view.
void Defer(VisEntry* entry);
// Once a frame before entity drawing.
void Update(int32_t x, int32_t y, int32_t z, int32_t angleA, int32_t angleB);
// Whether the entity should skip its view test this frame.
inline bool Waiting(const VisEntry* entry) {
  return entry && entry->countdown > 0;
}
uint32_t CellKey(const int32_t* position);
uint32_t CameraSerial();
int32_t Count();

}  // namespace VisTest
