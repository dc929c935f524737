// The cell tables the ground hash builds from the collision mesh, as its
// queries and segment traces (ground_hash.cpp) and the contact test
// (ground_contact.cpp) read them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "client/sim/ground/collision_mesh.h"
#include "client/sim/ground/ground_hash.h"

namespace ground_hash_detail {

constexpr int32_t kCellShift = 0x40000;
constexpr int32_t kCellUnits = 4096;
constexpr int32_t kBorder = 2621440;

// What the queries read of one polygon of a cell, beside the cell's index
// list and in its order: the polygon's x/z extent (a point outside it is
// outside the polygon), its heights and kind.
struct CellEntry {
  float minX, maxX, minZ, maxZ;
  int32_t minY, maxY;
  uint8_t kind;
  // Which of the extent's axes decide that a point beside it is off the
  // polygon for the contact test: both for floors and ceilings, x for walls
  // along x, z for walls along z. floor is set for the kinds one stands on,
  // skip for the polygons the contact test passes over.
  uint8_t testX, testZ;
  uint8_t floor : 1, skip : 1;
  uint32_t polygon;
};
static_assert(sizeof(CellEntry) == 32);

// The first look of the contact test and of segment steps at four entries
// of a cell at a time: their extents and heights side by side, with the
// polygon and kind of each (the kind in the top four bits) and where its
// outline starts. An axis the tests do not look at spans everything;
// padding lanes and the polygons the tests pass over lie below any feet.
struct alignas(64) ContactBlock {
  float minX[4], maxX[4], minZ[4], maxZ[4];
  int32_t minY[4], maxY[4];
  uint32_t tag[4];
  uint32_t firstVertex[4];
};
constexpr uint32_t kTagKindShift = 28;
constexpr uint32_t kTagPolygonMask = (1u << kTagKindShift) - 1;
static_assert(sizeof(ContactBlock) == 128);

struct HashState {
  CollisionMeshView mesh;
  std::vector<GroundKeyRecord> records;
  std::vector<GroundBounds> bounds;
  std::array<uint32_t, GroundHash::kCells> starts{};
  std::array<int16_t, GroundHash::kCells> counts{};
  std::vector<uint32_t> index;
  // Rebuilt from the tables above whenever they may have changed.
  std::vector<CellEntry> entries;
  // Per cell: its entries run in ascending order of their top while the
  // top is below 0x40000 (as the build sorts them), the rest after them.
  std::vector<uint8_t> ascending;
  // Per cell, its entries in blocks of four from blockStarts[cell], and its
  // walls alone in blocks from wallBlockStarts[cell].
  std::vector<ContactBlock> blocks;
  std::vector<uint32_t> blockStarts;
  std::vector<ContactBlock> wallBlocks;
  std::vector<uint32_t> wallBlockStarts;
  // Per cell: a neighbouring cell lists a floor or ceiling that reaches into
  // this cell without being listed here.
  std::vector<uint8_t> strays;
  // Every polygon index and kind fits a block's tag.
  bool tagged = false;
  bool entriesValid = false;
};
extern HashState gHash;

inline bool wallKind(int32_t k) {
  return k == kKindWallX || k == kKindWallZ;
}

// Rebuilds the entries, the order flags and the blocks from the tables.
void buildEntries();

inline bool ascendingCell(int32_t cell) {
  if (!gHash.entriesValid) buildEntries();
  return cell >= 0 && cell < GroundHash::kCells && gHash.ascending[static_cast<size_t>(cell)] != 0;
}

// The entries of a cell, in the order of its index list.
inline std::span<const CellEntry> cellEntries(int32_t cell) {
  if (!gHash.entriesValid) buildEntries();
  if (cell < 0 || cell >= GroundHash::kCells || gHash.counts[cell] <= 0) return {};
  const size_t start = gHash.starts[cell];
  const size_t n = static_cast<size_t>(gHash.counts[cell]);
  if (start > gHash.entries.size() || gHash.entries.size() - start < n) return {};
  return std::span<const CellEntry>(gHash.entries).subspan(start, n);
}

inline int32_t clampCell(int64_t c) {
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, 127));
}
inline int32_t columnOf(int32_t c) {
  return clampCell((int64_t{c} + kCellShift) / kCellUnits);
}

inline double planeSide(const MeshPolygon& p, double x, double y, double z) {
  return x * p.nx + y * p.ny + z * p.nz + p.d;
}

inline bool floorKind(int32_t k) {
  return k == kKindFloor || k == kKindFloorSteep || k == kKindSlopeX || k == kKindSlopeZ;
}

inline std::span<const MeshVertex> outlineOf(uint32_t p) {
  return PolygonVertices(gHash.mesh, gHash.mesh.polygons[p]);
}

inline bool insideXZ(uint32_t p, int32_t x, int32_t z) {
  return InsideXZ(outlineOf(p), static_cast<float>(x), static_cast<float>(z));
}

// The distinct cells under the point and the points 1024 beside it along
// x, z and both diagonals, in that order: the same column and row serve
// several of the nine points.
inline int32_t cellsNear(int32_t x, int32_t z, int32_t out[9]) {
  const int32_t cx[3] = {
      columnOf(x), columnOf(static_cast<int32_t>(std::min<int64_t>(int64_t{x} + 1024, INT32_MAX))),
      columnOf(static_cast<int32_t>(std::max<int64_t>(int64_t{x} - 1024, INT32_MIN)))};
  const int32_t cz[3] = {
      columnOf(z), columnOf(static_cast<int32_t>(std::min<int64_t>(int64_t{z} + 1024, INT32_MAX))),
      columnOf(static_cast<int32_t>(std::max<int64_t>(int64_t{z} - 1024, INT32_MIN)))};
  // Offsets as (x, z) picks: 0 none, 1 plus, 2 minus.
  static constexpr uint8_t kPicks[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2},
                                           {1, 1}, {1, 2}, {2, 1}, {2, 2}};
  int32_t n = 0;
  for (const auto& pick : kPicks) {
    const int32_t c = cz[pick[1]] * 128 + cx[pick[0]];
    bool seen = false;
    for (int32_t i = 0; i < n; ++i) seen |= out[i] == c;
    if (!seen) out[n++] = c;
  }
  return n;
}

}  // namespace ground_hash_detail
