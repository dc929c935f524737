/*
 * Maps world points onto the 128 x 128 broad-phase grid and decides, for a pair of objects,
 * whether the moving one tests contact with the other. GridCellOf and GridNeighbourCells give the
 * cells a search walks, and ObjectGrid's contact search asks GridCollisionFilter about each
 * neighbour entry it meets. The functions keep no state.
 */
#include "client/sim/object_grid.h"

#include <cstdint>

namespace {
// Type codes the filter tells apart.
constexpr int32_t kTypeModule = 1;
constexpr int32_t kTypeMine1 = 5;
constexpr int32_t kTypeMine2 = 6;
constexpr int32_t kTypePod = 19;
constexpr int32_t kTypeTower = 20;
constexpr int32_t kTypeShieldBarrier = 203;
constexpr int32_t kTypeElevator = 208;
// Objects of the same team that both move with either flag pass through
// each other.
constexpr uint32_t kPassThroughTeamFlags = 0x10000 | 0x20000;

// Truncating division after the shift: x = 0 gives 0x20000 / 2048 = 64, x = -0x20000 gives 0, and
// x = 300000 gives 210, which clamps to 127, so off-map points land in edge cells.
int32_t clampAxis(int64_t v) {
  const int64_t c = (v + kGridOrigin) / kGridCellWidth;
  if (c < 0) return 0;
  if (c >= kGridSide) return kGridSide - 1;
  return static_cast<int32_t>(c);
}

int32_t cellOf64(int64_t x, int64_t z) {
  // Row-major layout: z picks the row and x the column.
  return clampAxis(z) * kGridSide + clampAxis(x);
}

bool isModuleOrMine(int32_t type) {
  return type == kTypeModule || type == kTypeMine1 || type == kTypeMine2;
}

// Units that drive into each other; other types are passed through.
bool isSolidType(int32_t type) {
  switch (type) {
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 216:
    case 230:
    case 231:
      return true;
    default:
      return false;
  }
}
}  // namespace

int32_t GridCellOf(int32_t x, int32_t z) {
  return cellOf64(x, z);
}

int32_t GridNeighbourCells(int32_t x, int32_t z, int32_t cells[9]) {
  static constexpr int32_t kProbes[8][2] = {
      {kGridNeighbourReach, 0},
      {-kGridNeighbourReach, 0},
      {0, kGridNeighbourReach},
      {0, -kGridNeighbourReach},
      {kGridNeighbourReach, kGridNeighbourReach},
      {kGridNeighbourReach, -kGridNeighbourReach},
      {-kGridNeighbourReach, kGridNeighbourReach},
      {-kGridNeighbourReach, -kGridNeighbourReach},
  };
  int32_t n = 0;
  cells[n++] = cellOf64(x, z);
  for (const auto& p : kProbes) {
    // The sums are 64-bit so a probe 400 units past a point near the int32 limits cannot overflow;
    // probes past the map edge clamp into edge cells and are merged below.
    const int32_t cell = cellOf64(int64_t{x} + p[0], int64_t{z} + p[1]);
    bool seen = false;
    // A cell already listed is not added again, so a point in mid-cell, whose probes all stay in
    // its own cell, returns just 1.
    for (int32_t i = 0; i < n; ++i) seen = seen || cells[i] == cell;
    if (!seen) cells[n++] = cell;
  }
  // Since 400 is under half of 2048, no point has probes leaving its cell on both sides of one
  // axis, so at most four distinct cells come out (own, one x neighbour, one z neighbour, one
  // diagonal).
  return n;
}

GridFilterResult GridCollisionFilter(const GridFilterInfo& mover, const GridFilterInfo& other) {
  // A mover without a drive skips only modules and mines, and only when it is not one itself;
  // everything else is tested without the top height.
  if (!mover.hasDrive) {
    if (isModuleOrMine(other.type) && !isModuleOrMine(mover.type)) return GridFilterResult::kSkip;
    return GridFilterResult::kTest;
  }
  // Team pass-through needs both objects to carry at least one of the two flags, not necessarily
  // the same one.
  if (mover.team == other.team && (mover.motionFlags & kPassThroughTeamFlags) != 0 &&
      (other.motionFlags & kPassThroughTeamFlags) != 0) {
    return GridFilterResult::kSkip;
  }
  // Only a pod mover counts as riding together with another attached object.
  const bool bothAttached = mover.type == kTypePod && mover.attached && other.attached;
  switch (other.type) {
    case kTypeShieldBarrier:
    case kTypeElevator:
      return GridFilterResult::kTest;
    case kTypePod:
      // Attached pods are never tested against; free pods are tested with their top reported, so
      // the mover can stand on them.
      return other.attached ? GridFilterResult::kSkip : GridFilterResult::kTestTop;
    case kTypeTower:
      return bothAttached ? GridFilterResult::kSkip : GridFilterResult::kTestTop;
    default:
      // Non-solid types are passed through, and so is any solid type when both ride on carriers.
      if (!isSolidType(other.type) || bothAttached) return GridFilterResult::kSkip;
      return GridFilterResult::kTest;
  }
}
