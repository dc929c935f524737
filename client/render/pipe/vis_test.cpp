/*
 * Keeps a fixed pool of visibility entries in one pooled list and ages their countdowns once a
 * frame. Init builds the pool, and Alloc returns null until it has run. Defer sets an entry's wait
 * from its distance to the camera that the last Update recorded. Update subtracts the 4-tick steps
 * passed since it last ran, and rechecks distance when the camera's coarse cell or the entry's own
 * cell key changes. Time comes only from the function given to SetTickSource, and all state sits
 * in one function-local static.
 */
#include "client/render/pipe/vis_test.h"

#include <cmath>
#include <memory>

#include "client/render/render_fatal.h"

namespace VisTest {

namespace {

struct State {
  std::unique_ptr<VisEntry[]> nodes;
  NodeFreeList free;
  std::unique_ptr<PooledList<VisEntry>> list;
  uint32_t (*now)() = nullptr;
  uint32_t lastUpdate = 0;
  // x, y, z and the two angles, each divided by 8.
  int32_t camera[5] = {};
  // Counts the Updates on which that quantized camera changed.
  uint32_t cameraSerial = 0;
};

State& state() {
  static State s;
  return s;
}

uint32_t tickNow() {
  // Without a tick source time stays 0, so Update never finds 4 ticks elapsed.
  return state().now ? state().now() : 0;
}

int64_t distance(const int32_t a[3], const int32_t b[3]) {
  // Differences and squares are taken in double so int32 extremes cannot overflow; the root is
  // truncated.
  const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
  return int64_t(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace

void SetTickSource(uint32_t (*now)()) {
  state().now = now;
}

void Init(int32_t n) {
  State& s = state();
  // A second Init replaces the pool; entries handed out from the old one must not be used
  // afterwards.
  Shutdown();
  if (n < 1) n = 1;
  s.nodes = std::make_unique<VisEntry[]>(size_t(n));
  // Every node goes onto the free list, pushed from the last to the first.
  for (int32_t i = n - 1; i >= 0; --i) s.free.push(&s.nodes[i]);
  s.list = std::make_unique<PooledList<VisEntry>>(kListId, &s.free);
  s.lastUpdate = tickNow();
  for (int32_t& c : s.camera) c = 0;
  s.cameraSerial = 0;
}

void Shutdown() {
  State& s = state();
  // The list goes before the node array its entries come from.
  s.list.reset();
  s.nodes.reset();
  s.free = NodeFreeList{};
}

// Computed in unsigned 32 bits: the shifts would overflow a signed word.
uint32_t CellKey(const int32_t* p) {
  if (!p) return 0;
  // x and z drop their 4 fractional bits by arithmetic shift, while y stays in place with those
  // bits cleared. For {32, 48, 16}: x=2, y=48, z=1, and ((2<<14)|48)*64|1 = 2100225.
  const uint32_t x = uint32_t(p[0] >> 4), y = uint32_t(p[1]) & ~0xFu, z = uint32_t(p[2] >> 4);
  return ((x << 14) | y) * 64u | z;
}

VisEntry* Alloc(const int32_t* position) {
  State& s = state();
  // No pool (a world without the renderer, as in tests): no entry.
  if (!s.list) return nullptr;
  VisEntry* e = s.list->NewNode();
  if (!e) {
    // An empty pool is fatal; the null return only matters if the installed fatal routine returns.
    RenderFatal("Application error.", "failed to allocate vis entry", "GameClient\\maths\\vistest",
                39);
    return nullptr;
  }
  e->countdown = 0;
  e->position = position;
  // Cached so Update can tell when the watched position has moved into another cell.
  e->cellKey = CellKey(position);
  return e;
}

void Free(VisEntry* entry) {
  State& s = state();
  if (entry && s.list) s.list->Remove(entry);
}

void Defer(VisEntry* entry) {
  if (!entry) return;
  State& s = state();
  // The camera is kept divided by 8, so this rebuilds it only to within 7 units.
  const int32_t cam[3] = {s.camera[0] * 8, s.camera[1] * 8, s.camera[2] * 8};
  const int32_t zero[3] = {};
  const int64_t q = distance(cam, entry->position ? entry->position : zero) / 2048;
  // One step per 2048 units, and never fewer than 4: distance 1000 gives 4, 10000 gives 4, 100000
  // gives 48.
  entry->countdown = q == 0 ? 4 : int32_t(q > 0x7FFFFFFF ? 0x7FFFFFFF : q);
}

void Update(int32_t x, int32_t y, int32_t z, int32_t angleA, int32_t angleB) {
  State& s = state();
  if (!s.list) return;
  const uint32_t now = tickNow();
  // Unsigned subtraction stays right across tick wraparound.
  const uint32_t elapsed = now - s.lastUpdate;
  // lastUpdate does not move on this return, so short frames add up until they make a step.
  if (elapsed < 4) return;
  s.lastUpdate = now;
  // Leftover ticks are dropped: 10 elapsed ticks give 2 steps, yet lastUpdate jumps all 10.
  const int32_t steps = int32_t(elapsed / 4 > 0x7FFFFFFF ? 0x7FFFFFFF : elapsed / 4);
  const int32_t cell[5] = {x / 8, y / 8, z / 8, angleA / 8, angleB / 8};
  bool moved = false;
  for (int i = 0; i < 5; ++i) moved = moved || cell[i] != s.camera[i];
  if (moved) {
    for (int i = 0; i < 5; ++i) s.camera[i] = cell[i];
    ++s.cameraSerial;
  }
  const int32_t camera[3] = {x, y, z};
  s.list->First();
  while (VisEntry* e = s.list->Next()) {
    // Entries already at 0 are tested every draw anyway.
    if (e->countdown == 0) continue;
    // Overshooting 0 (countdown 2, 5 steps) ends the wait with no distance check; landing on
    // exactly 0 still falls through to the check.
    e->countdown = e->countdown - steps < 0 ? -1 : e->countdown - steps;
    if (e->countdown < 0) {
      e->countdown = 0;
      continue;
    }
    bool check = moved;
    // cellKey is refreshed only on Updates where the camera stayed put, so after a move the next
    // still Update may recheck too.
    if (!moved) {
      const uint32_t key = CellKey(e->position);
      if (key != e->cellKey) {
        e->cellKey = key;
        check = true;
      }
    }
    if (!check || !e->position) continue;
    // Uses the full camera position, not the quantized one.
    const int64_t d = distance(camera, e->position);
    // Under 30000 the entry tests at the next draw, over 90000 it waits 30 steps, and in between
    // its countdown is kept.
    if (d < 30000) {
      e->countdown = 0;
    } else if (d > 90000) {
      e->countdown = 30;
    }
  }
}

uint32_t CameraSerial() {
  return state().cameraSerial;
}

int32_t Count() {
  State& s = state();
  return s.list ? s.list->First() : 0;
}

}  // namespace VisTest
