// Debug line segments queued by anyone and drawn over the world once a
// frame, and the 45-byte node pools they (and the towers of the power grid)
// are kept in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/util/pooled_list.h"

namespace PooledList45 {
// Fills the pool with count nodes kept in storage (which must outlive it).
template <class T>
void InitPool(std::vector<T>& storage, NodeFreeList& pool, int32_t count) {
  storage.assign(size_t(count > 0 ? count : 0), T{});
  pool.head = nullptr;
  for (size_t i = storage.size(); i-- > 0;) pool.push(&storage[i]);
}
// A node from the list's pool, tagged alive in the list; null when the pool
// is empty.
template <class T>
T* Alloc(PooledList<T>& list) {
  return list.NewNode();
}
}  // namespace PooledList45

struct DebugSegment : ListNode {
  uint32_t colour = 0;  // 0xRRGGBB
  int32_t frames = 0;   // frames left; removed once below 0
  int32_t start[3] = {};
  int32_t end[3] = {};
  uint8_t flag = 0;
};

namespace DebugShapes {
inline constexpr int32_t kListId = 28;
inline constexpr int32_t kPoolSize = 1000;

// Queues a segment (the pool is made on first use); nothing when the pool
// is empty.
void AddSegment(const int32_t start[3], const int32_t end[3], uint32_t colour, int32_t frames,
                uint8_t flag);
// Four segments in 0xFFFF00 for one frame.
void AddQuadOutline(const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3]);
// The six faces of the box (min x, y, z, max x, y, z) as quad outlines.
void AddBoxOutline(const int32_t box[6]);
// Draws every queued segment through the current matrix as an untextured
// line, counts its frames down and drops it once they run out.
void Draw();
int32_t Count();
// Empties the queue and frees the pool (tests, the end of a game).
void Reset();
}  // namespace DebugShapes
