/*
 * Builds a 128 by 128 grid of cells over a collision mesh, each cell listing the polygons that may
 * reach into it, and answers height, surface and segment-crossing queries from that grid.
 * RecordFor classifies each polygon by its normal and gives it a height band. Build or
 * BuildCellByCell then lays the qualifying polygons into one index list as contiguous per-cell
 * runs, each run sorted by minY. buildEntries turns that list into flat per-entry extents,
 * per-cell ascending flags, four-lane contact blocks and stray flags, all kept in the shared gHash
 * state. Each accessor that hands out a mutable table, and SetMesh, clears entriesValid so these
 * derived tables are marked stale.
 */
#include "client/sim/ground/ground_hash.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/core/shutdown.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/ground_hash_internal.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/ground/platform_mesh.h"
#include "client/sim/world.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"

using namespace ground_hash_detail;

namespace {
// Packs a cell's entries into blocks of four lanes, one entry per lane in order, optionally walls
// only. lane starts at 4 so the first entry opens a block; a full block is pushed at once, and a
// partial last one is pushed with its unused lanes left as padding. Five entries give two blocks,
// the second with three padding lanes.
void appendBlocks(std::span<const CellEntry> entries, bool wallsOnly, std::vector<ContactBlock>* out) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  ContactBlock b;
  size_t lane = 4;
  // A padding lane has an open X and Z range but an empty Y band (low above high), so the vector
  // band test rejects it for any step whose Y span is not the whole int32 range.
  auto open = [&] {
    for (size_t l = 0; l < 4; ++l) {
      b.minX[l] = b.minZ[l] = -kInf;
      b.maxX[l] = b.maxZ[l] = kInf;
      b.minY[l] = std::numeric_limits<int32_t>::max();
      b.maxY[l] = std::numeric_limits<int32_t>::min();
      b.tag[l] = 0;
      b.firstVertex[l] = 0;
    }
    lane = 0;
  };
  for (const CellEntry& e : entries) {
    if (wallsOnly && !wallKind(e.kind)) continue;
    if (lane == 4) open();
    const size_t l = lane++;
    // A skipped polygon still uses up a lane but keeps the padding values, so it is never tested.
    if (!e.skip) {
      // Without testX or testZ the lane's range on that axis stays infinite and never rejects it,
      // as in the scalar path.
      if (e.testX) b.minX[l] = e.minX, b.maxX[l] = e.maxX;
      if (e.testZ) b.minZ[l] = e.minZ, b.maxZ[l] = e.maxZ;
      b.minY[l] = e.minY;
      b.maxY[l] = e.maxY;
      // The tag packs polygon index and kind; buildContactBlocks marks the blocks usable only when
      // both fit.
      b.tag[l] = e.polygon | static_cast<uint32_t>(e.kind) << kTagKindShift;
      b.firstVertex[l] = gHash.mesh.polygons[e.polygon].firstVertex;
    }
    if (lane == 4) out->push_back(b);
  }
  if (lane > 0 && lane < 4) out->push_back(b);
}

// Entries of one cell, or an empty span when its count is zero or negative or its run does not fit
// inside the entries.
std::span<const CellEntry> cellRun(int32_t c) {
  const size_t start = gHash.starts[c];
  const size_t n = gHash.counts[c] > 0 ? static_cast<size_t>(gHash.counts[c]) : 0;
  if (start > gHash.entries.size() || gHash.entries.size() - start < n) return {};
  return std::span<const CellEntry>(gHash.entries).subspan(start, n);
}

void cellRect(int32_t cx, int32_t cz, int32_t* x0, int32_t* x1, int32_t* z0, int32_t* z1);

void buildContactBlocks() {
  // Tags can be decoded only if every polygon index fits under kTagPolygonMask and every kind is
  // below 16; otherwise tagged stays false and Step uses the scalar loop.
  gHash.tagged = gHash.mesh.polygons.size() <= size_t{kTagPolygonMask} + 1;
  for (const CellEntry& e : gHash.entries) gHash.tagged &= e.kind < 16;
  gHash.blocks.clear();
  gHash.wallBlocks.clear();
  // Start tables carry one extra slot, so a cell's blocks run from starts[c] to starts[c + 1], and
  // the last slot holds the total.
  gHash.blockStarts.assign(GroundHash::kCells + 1, 0);
  gHash.wallBlockStarts.assign(GroundHash::kCells + 1, 0);
  for (int32_t c = 0; c < GroundHash::kCells; ++c) {
    gHash.blockStarts[static_cast<size_t>(c)] = static_cast<uint32_t>(gHash.blocks.size());
    gHash.wallBlockStarts[static_cast<size_t>(c)] = static_cast<uint32_t>(gHash.wallBlocks.size());
    appendBlocks(cellRun(c), false, &gHash.blocks);
    appendBlocks(cellRun(c), true, &gHash.wallBlocks);
  }
  gHash.blockStarts[GroundHash::kCells] = static_cast<uint32_t>(gHash.blocks.size());
  gHash.wallBlockStarts[GroundHash::kCells] = static_cast<uint32_t>(gHash.wallBlocks.size());

  // A floor or ceiling of a neighbouring cell that is listed in this cell
  // too has been met here first, and meeting it again changes nothing; one
  // that is not, yet reaches into this cell, makes the cell a stray's.
  gHash.strays.assign(GroundHash::kCells, 0);
  // stamp keeps the last cell that listed each polygon, so comparing it with c tells whether a
  // neighbour's polygon is also in this cell without a search.
  std::vector<int32_t> stamp(gHash.mesh.polygons.size(), -1);
  for (int32_t c = 0; c < GroundHash::kCells; ++c) {
    for (const CellEntry& e : cellRun(c)) {
      if (e.polygon < stamp.size()) stamp[e.polygon] = c;
    }
    // c splits into column c % 128 and row c / 128, the inverse of how CellIndex builds it.
    const int32_t cx = c % 128, cz = c / 128;
    int32_t x0, x1, z0, z1;
    cellRect(cx, cz, &x0, &x1, &z0, &z1);
    const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
    const float fz0 = static_cast<float>(z0), fz1 = static_cast<float>(z1);
    bool stray = false;
    for (int32_t nz = std::max(cz - 1, 0); nz <= std::min(cz + 1, 127) && !stray; ++nz) {
      for (int32_t nx = std::max(cx - 1, 0); nx <= std::min(cx + 1, 127) && !stray; ++nx) {
        if (nz * 128 + nx == c) continue;
        for (const CellEntry& e : cellRun(nz * 128 + nx)) {
          // Kindless, skipped and wall-kind entries never make a cell a stray's.
          if (e.skip || e.kind == kKindNone || wallKind(e.kind) || stamp[e.polygon] == c) continue;
          // Float extents against the cell's integer rectangle, both ends inclusive.
          if (!(e.maxX < fx0 || e.minX > fx1 || e.maxZ < fz0 || e.minZ > fz1)) {
            stray = true;
            break;
          }
        }
      }
    }
    gHash.strays[static_cast<size_t>(c)] = stray ? 1 : 0;
  }
}

// The rectangle a cell takes in the build; border cells reach out far.
void cellRect(int32_t cx, int32_t cz, int32_t* x0, int32_t* x1, int32_t* z0, int32_t* z1) {
  *x0 = cx == 0 ? -kBorder : (cx - 64) * kCellUnits;
  *x1 = cx == 127 ? kBorder : (cx - 64) * kCellUnits + (kCellUnits - 1);
  *z0 = cz == 0 ? -kBorder : (cz - 64) * kCellUnits;
  *z1 = cz == 127 ? kBorder : (cz - 64) * kCellUnits + (kCellUnits - 1);
}

// Tells whether polygon p may reach into cell (cx, cz): first by its rounded bounds, then by
// vertex outcodes.
bool overlapsCell(uint32_t p, int32_t cx, int32_t cz) {
  const GroundBounds& b = gHash.bounds[p];
  int32_t x0, x1, z0, z1;
  cellRect(cx, cz, &x0, &x1, &z0, &z1);
  if (b.maxX < x0 || b.minX > x1 || b.maxZ < z0 || b.minZ > z1) return false;
  // Outcodes: every vertex outside one and the same side drops the polygon.
  // The vertices are rounded as the bounds are: a wall whose vertices lie a
  // hair below a cell's edge stays in the cell its bounds put it in.
  uint32_t all = 0x3C;
  for (const MeshVertex& v : PolygonVertices(gHash.mesh, gHash.mesh.polygons[p])) {
    const int32_t x = roundToInt32(v.x), z = roundToInt32(v.z);
    uint32_t code = 0;
    if (x < x0) code |= 16;
    if (x > x1) code |= 32;
    if (z < z0) code |= 4;
    if (z > z1) code |= 8;
    all &= code;
  }
  return all == 0;
}

// A polygon goes into the grid only if it has a record with a kind and a mesh polygon.
bool hashed(uint32_t p) {
  return p < gHash.records.size() && gHash.records[p].kind != kKindNone &&
         p < gHash.mesh.polygons.size();
}

// Each cell's polygons in ascending order of their lowest height by
// selection sort; heights of 0x40000 and more keep their place.
void sortCells() {
  DebugPrint("Sorting hash.\n");
  for (int32_t c = 0; c < GroundHash::kCells; ++c) {
    uint32_t* list = gHash.index.data() + gHash.starts[c];
    const int32_t n = gHash.counts[c];
    for (int32_t i = 0; i < n; ++i) {
      // Only a minY below 0x40000 can be selected; when none is left in the tail, at stays -1 and
      // nothing moves. The swap can reorder equal heights, as selection sort is not stable.
      int32_t best = 0x40000;
      int32_t at = -1;
      for (int32_t j = i; j < n; ++j) {
        const int32_t y = gHash.records[list[j]].minY;
        if (y < best) {
          best = y;
          at = j;
        }
      }
      if (at >= 0) std::swap(list[i], list[at]);
    }
  }
}

// Shuts the game down and returns true, so callers write !overflowed() to stop a pass.
bool overflowed() {
  ShutdownGame(nullptr, "overflowed ground index", "GameClient\\game\\collide", 276);
  return true;
}

// Index slots allowed in all: 128 per mesh polygon, so a mesh of 1000 polygons may hold 128000
// cell memberships.
size_t capacity() {
  return gHash.mesh.polygons.size() * 128;
}
}  // namespace

namespace ground_hash_detail {

HashState gHash;

// Rebuilds every derived table from index, records and mesh: one CellEntry per index slot, then
// the ascending flags, then the contact blocks and stray flags, and only then marks them valid.
void buildEntries() {
  const CollisionMeshView& mesh = gHash.mesh;
  gHash.entries.resize(gHash.index.size());
  for (size_t i = 0; i < gHash.index.size(); ++i) {
    const uint32_t p = gHash.index[i];
    CellEntry& e = gHash.entries[i];
    // Polygons outside records or the mesh keep this default entry.
    e = CellEntry{1.0f, 0.0f, 1.0f, 0.0f, 0, -1, kKindNone, 1, 1, 0, 1, p};
    if (p >= gHash.records.size() || p >= mesh.polygons.size()) continue;
    const GroundKeyRecord& r = gHash.records[p];
    e.minY = r.minY;
    e.maxY = r.maxY;
    e.kind = static_cast<uint8_t>(r.kind);
    e.skip = (mesh.polygons[p].flags & kPolySkip) != 0;
    // A wall is not tested on the axis it runs along: kKindWallZ skips the X extent and kKindWallX
    // the Z extent.
    e.testX = r.kind != kKindWallZ;
    e.testZ = r.kind != kKindWallX;
    // Slopes count as floors here, so HeightAt also considers them.
    e.floor = r.kind == kKindFloor || r.kind == kKindFloorSteep || r.kind == kKindSlopeX ||
              r.kind == kKindSlopeZ;
    const auto verts = PolygonVertices(mesh, mesh.polygons[p]);
    if (verts.empty()) continue;
    e.minX = e.maxX = verts[0].x;
    e.minZ = e.maxZ = verts[0].z;
    for (const MeshVertex& v : verts) {
      e.minX = std::min(e.minX, v.x), e.maxX = std::max(e.maxX, v.x);
      e.minZ = std::min(e.minZ, v.z), e.maxZ = std::max(e.maxZ, v.z);
    }
  }
  gHash.ascending.assign(GroundHash::kCells, 0);
  for (int32_t c = 0; c < GroundHash::kCells; ++c) {
    const size_t start = gHash.starts[c];
    const size_t n = gHash.counts[c] > 0 ? static_cast<size_t>(gHash.counts[c]) : 0;
    if (start > gHash.entries.size() || gHash.entries.size() - start < n) continue;
    bool ok = true;
    bool tail = false;
    // A cell is ascending when its minY values below 0x40000 never fall and none follows an entry
    // at 0x40000 or more: 5, 9, 0x40000 passes, while 5, 0x40000, 9 does not.
    for (size_t i = start; i < start + n && ok; ++i) {
      const int32_t y = gHash.entries[i].minY;
      if (y >= 0x40000) {
        tail = true;
      } else {
        ok = !tail && (i == start || y >= gHash.entries[i - 1].minY);
      }
    }
    gHash.ascending[static_cast<size_t>(c)] = ok ? 1 : 0;
  }
  buildContactBlocks();
  gHash.entriesValid = true;
}
}  // namespace ground_hash_detail

namespace CollisionMesh {
// Records for every polygon of mesh in polygon order, without the integer bounds.
std::vector<GroundKeyRecord> BuildBounds(const CollisionMeshView& mesh) {
  std::vector<GroundKeyRecord> records(mesh.polygons.size());
  for (size_t p = 0; p < records.size(); ++p)
    GroundHash::RecordFor(mesh, mesh.polygons[p], &records[p], nullptr);
  return records;
}
}  // namespace CollisionMesh

namespace GroundHash {

// Classifies one polygon by the Y part of its normal, scaled by 64 and truncated, and writes its
// height band and, when bounds is given, its rounded vertex extents.
void RecordFor(const CollisionMeshView& mesh, const MeshPolygon& poly, GroundKeyRecord* record,
               GroundBounds* bounds) {
  const auto verts = PolygonVertices(mesh, poly);
  float lo[3] = {1e9f, 1e9f, 1e9f};
  float hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const MeshVertex& v : verts) {
    lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
    lo[1] = std::min(lo[1], v.y), hi[1] = std::max(hi[1], v.y);
    lo[2] = std::min(lo[2], v.z), hi[2] = std::max(hi[2], v.z);
  }
  int32_t kind = kKindNone;
  float minY = lo[1], maxY = hi[1];
  // With no vertices or with kPolyNotGround set, the kind stays kKindNone.
  if (!verts.empty() && !(poly.flags & kPolyNotGround)) {
    // Example: ny -0.95 gives n = -60, past both floor limits, so kKindFloor; ny -0.6 gives -38,
    // kKindFloorSteep; ny 0.1 gives 6, a wall; ny 0.95 gives 60, a ceiling. Each later check
    // overrules the earlier ones.
    const int32_t n = truncToInt32(poly.ny * 64.0f);
    const float dx = hi[0] - lo[0], dz = hi[2] - lo[2];
    // Slopes and walls are split by whichever horizontal extent is larger.
    kind = dx > dz ? kKindSlopeX : kKindSlopeZ;
    if (n < -34) kind = kKindFloorSteep;
    if (n < -59) kind = kKindFloor;
    if (n >= 60) kind = kKindCeiling;
    if (std::abs(n) < 12) kind = dx > dz ? kKindWallX : kKindWallZ;
    // Non-wall bands widen by 1024 each way; HeightAt relies on this when it adds 1023 back to
    // minY.
    if (kind != kKindWallX && kind != kKindWallZ) {
      minY -= 1024.0f;
      maxY += 1024.0f;
    }
  }
  record->minY = roundToInt32(minY);
  record->maxY = roundToInt32(maxY);
  record->kind = kind;
  if (bounds) {
    *bounds = GroundBounds{roundToInt32(lo[0]), roundToInt32(lo[1]), roundToInt32(lo[2]),
                           roundToInt32(hi[0]), roundToInt32(hi[1]), roundToInt32(hi[2])};
  }
}

// Empties every table and marks entries stale, but keeps vector capacity; Free also gives that
// memory back.
void Reset() {
  gHash.mesh = {};
  gHash.entries.clear();
  gHash.ascending.clear();
  gHash.blocks.clear();
  gHash.blockStarts.clear();
  gHash.wallBlocks.clear();
  gHash.wallBlockStarts.clear();
  gHash.strays.clear();
  gHash.entriesValid = false;
  gHash.records.clear();
  gHash.bounds.clear();
  gHash.index.clear();
  gHash.starts.fill(0);
  gHash.counts.fill(0);
}

// Reset, plus clearing the platform meshes and releasing the vectors' memory.
void Free() {
  Reset();
  // The platforms' meshes go with the city's models.
  PlatformMeshes::Clear();
  gHash.records.shrink_to_fit();
  gHash.bounds.shrink_to_fit();
  gHash.index.shrink_to_fit();
  gHash.entries.shrink_to_fit();
  gHash.blocks.shrink_to_fit();
  gHash.wallBlocks.shrink_to_fit();
}

const CollisionMeshView& Mesh() {
  return gHash.mesh;
}
// Each mutable accessor marks the derived tables stale, because the caller may change what they
// were built from.
std::vector<GroundKeyRecord>& Records() {
  gHash.entriesValid = false;
  return gHash.records;
}
std::vector<GroundBounds>& Bounds() {
  gHash.entriesValid = false;
  return gHash.bounds;
}
std::array<uint32_t, kCells>& CellStarts() {
  gHash.entriesValid = false;
  return gHash.starts;
}
std::array<int16_t, kCells>& CellCounts() {
  gHash.entriesValid = false;
  return gHash.counts;
}
std::vector<uint32_t>& IndexList() {
  gHash.entriesValid = false;
  return gHash.index;
}
void PolygonFlagsChanged() {
  gHash.entriesValid = false;
}
void SetMesh(const CollisionMeshView& mesh) {
  gHash.mesh = mesh;
  gHash.entriesValid = false;
}

// Polygon indices of one cell; empty for a cell outside 0 to kCells - 1, a non-positive count or a
// run past the index list.
std::span<const uint32_t> CellPolygons(int32_t cell) {
  if (cell < 0 || cell >= kCells || gHash.counts[cell] <= 0) return {};
  const size_t start = gHash.starts[cell];
  const size_t n = static_cast<size_t>(gHash.counts[cell]);
  if (start > gHash.index.size() || gHash.index.size() - start < n) return {};
  return std::span<const uint32_t>(gHash.index).subspan(start, n);
}

// Full rebuild from a mesh: records and bounds for every polygon, then Build.
void BuildFromMesh(const CollisionMeshView& mesh) {
  gHash.mesh = mesh;
  gHash.entriesValid = false;
  const size_t n = mesh.polygons.size();
  gHash.records.assign(n, {});
  gHash.bounds.assign(n, {});
  for (size_t p = 0; p < n; ++p) RecordFor(mesh, mesh.polygons[p], &gHash.records[p], &gHash.bounds[p]);
  Build();
}

void Build() {
  gHash.entriesValid = false;
  // Count the cells each polygon lands in, lay the cells out one after
  // another, then fill them in polygon order: the same tables as testing
  // every polygon against every cell, without 16384 passes.
  const size_t n = std::min(gHash.records.size(), gHash.bounds.size());
  std::vector<uint32_t> counts(kCells, 0);
  // Calls visit for each hashed polygon and each cell it overlaps, scanning only the columns and
  // rows its bounds span; a visit returning false ends the whole walk with false.
  auto forEachCell = [&](auto&& visit) {
    for (uint32_t p = 0; p < n; ++p) {
      if (!hashed(p)) continue;
      const GroundBounds& b = gHash.bounds[p];
      const int32_t cx0 = columnOf(b.minX), cx1 = columnOf(b.maxX);
      const int32_t cz0 = columnOf(b.minZ), cz1 = columnOf(b.maxZ);
      for (int32_t cz = cz0; cz <= cz1; ++cz) {
        for (int32_t cx = cx0; cx <= cx1; ++cx) {
          if (overlapsCell(p, cx, cz) && !visit(p, cz * 128 + cx)) return false;
        }
      }
    }
    return true;
  };
  const size_t cap = capacity();
  size_t used = 0;
  bool ok = forEachCell([&](uint32_t, int32_t cell) {
    // The total must stay within capacity and each cell below 32767, the top of its int16 count;
    // passing either limit shuts the game down and stops the count.
    if (used >= cap || counts[cell] >= 32767) return !overflowed();
    ++counts[cell];
    ++used;
    return true;
  });
  // On overflow the index is left empty and every cell has no polygons.
  gHash.index.assign(ok ? used : 0, 0);
  gHash.counts.fill(0);
  gHash.starts.fill(0);
  if (!ok) return;
  // Prefix sums: counts 3, 0, 2 give starts 0, 3, 3.
  uint32_t start = 0;
  for (int32_t c = 0; c < kCells; ++c) {
    if (c % 100 == 0) DebugPrint("Building hash %d of %d\n", c + 1, kCells);
    gHash.starts[c] = start;
    start += counts[c];
  }
  // counts was zeroed above and now serves as each cell's fill cursor. It ends at the first pass's
  // totals, because both passes visit the same pairs in the same order.
  forEachCell([&](uint32_t p, int32_t cell) {
    gHash.index[gHash.starts[cell] + static_cast<uint32_t>(gHash.counts[cell]++)] = p;
    return true;
  });
  sortCells();
}

// Same tables as Build, found by testing every polygon against every cell; the index is sized to
// capacity up front and cut to the used length at the end.
void BuildCellByCell() {
  gHash.entriesValid = false;
  const size_t n = std::min(gHash.records.size(), gHash.bounds.size());
  const size_t cap = capacity();
  gHash.index.assign(cap, 0);
  size_t used = 0;
  for (int32_t c = 0; c < kCells; ++c) {
    if (c % 100 == 0) DebugPrint("Building hash %d of %d\n", c + 1, kCells);
    gHash.starts[c] = static_cast<uint32_t>(used);
    gHash.counts[c] = 0;
    for (uint32_t p = 0; p < n; ++p) {
      if (!hashed(p) || !overlapsCell(p, c % 128, c / 128)) continue;
      if (used >= cap || gHash.counts[c] >= 32767) {
        overflowed();
        gHash.index.clear();
        gHash.counts.fill(0);
        gHash.starts.fill(0);
        return;
      }
      gHash.index[used++] = p;
      ++gHash.counts[c];
    }
  }
  gHash.index.resize(used);
  sortCells();
}

// Cell of a point: the row comes from z, the column from x.
int32_t CellIndex(int32_t x, int32_t z) {
  return columnOf(z) * 128 + columnOf(x);
}

// Least floor-plane height at or below 0 over (x, z) among the cell's floor entries whose outline
// holds the point, or 0 when there is none. The height grid is read first, and any value below 1
// from it is returned as is.
int32_t HeightAt(int32_t x, int32_t z) {
  const int32_t h = HeightGrid::At(x, z);
  if (h < 1) return h;
  int32_t best = 0;
  const float fx = static_cast<float>(x), fz = static_cast<float>(z);
  const int32_t cell = CellIndex(x, z);
  const auto entries = cellEntries(cell);
  // In an ascending cell no polygon after one whose top lies below the best
  // height so far can rise above it (inside a polygon its plane lies within
  // its vertices' heights, the top 1024 above them).
  const bool ascending = ascendingCell(cell);
  for (const CellEntry& e : entries) {
    // Example: best -500 and an entry with minY -1200 give -177 > -500. Its vertices lie no lower
    // than -176, so neither it nor any later entry can beat -500.
    if (ascending && int64_t{e.minY} + 1023 > best) break;
    // The cheap extent test runs before the plane and outline tests.
    const bool off = !e.floor | (fx < e.minX) | (fx > e.maxX) | (fz < e.minZ) | (fz > e.maxZ);
    if (off) continue;
    const int32_t ph = PlaneHeightAt(gHash.mesh.polygons[e.polygon], x, z);
    if (ph <= best && insideXZ(e.polygon, x, z)) best = ph;
  }
  return best;
}

// Looks for a surface near y - 80 in the cell of (x, z). Returns 3 at the first ceiling within 80
// of 960 below that reference, and 4 at the first wall within 100 of the point whose outline holds
// it. Otherwise it takes the nearest floor-kind polygon within 1600: code 1 for floors and steep
// floors, 4 for the rest. Finding nothing gives 1 with height 0 and no polygon.
int32_t Probe(int32_t x, int32_t y, int32_t z, int32_t* height, const MeshPolygon** polygon) {
  *height = 0;
  *polygon = nullptr;
  // y 1000 gives ref 920; a floor at 900 is 20 away and beats one at 1500.
  const int64_t ref = int64_t{y} - 80;
  int64_t bestDist = 1600;
  int32_t code = 1;
  for (uint32_t p : CellPolygons(CellIndex(x, z))) {
    const GroundKeyRecord& r = gHash.records[p];
    if (ref < r.minY || ref > r.maxY) continue;
    const MeshPolygon& poly = gHash.mesh.polygons[p];
    const auto outline = outlineOf(p);
    if (r.kind == kKindCeiling) {
      const int32_t h = PlaneHeightAt(poly, x, z);
      if (std::llabs(h - (ref - 960)) <= 80 && InsideXZ(outline, static_cast<float>(x), static_cast<float>(z))) {
        *height = h;
        *polygon = &poly;
        return 3;
      }
    } else if (r.kind == kKindWallX || r.kind == kKindWallZ) {
      // Walls are tested in the vertical plane along their axis, using the raw y rather than ref.
      if (std::fabs(planeSide(poly, x, y, z)) >= 100.0) continue;
      const bool in = r.kind == kKindWallX
                          ? InsideXY(outline, static_cast<float>(x), static_cast<float>(y))
                          : InsideZY(outline, static_cast<float>(z), static_cast<float>(y));
      if (in) {
        *polygon = &poly;
        return 4;
      }
    } else if (floorKind(r.kind)) {
      const int32_t h = PlaneHeightAt(poly, x, z);
      const int64_t dist = std::llabs(int64_t{h} - ref);
      if (dist < bestDist && InsideXZ(outline, static_cast<float>(x), static_cast<float>(z))) {
        bestDist = dist;
        *height = h;
        *polygon = &poly;
        code = (r.kind == kKindFloor || r.kind == kKindFloorSteep) ? 1 : 4;
      }
    }
  }
  return code;
}

int32_t CellsNear(int32_t x, int32_t z, int32_t out[9]) {
  return cellsNear(x, z, out);
}

// Samples HeightAt on a 1024 grid from the low corner, leaving out the high edges: x from 0 to
// 2048 samples 0 and 1024. An empty range on either axis takes no sample and returns kNoHeight.
int32_t MinHeightOverRect(int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
  if (x0 > x1) std::swap(x0, x1);
  if (z0 > z1) std::swap(z0, z1);
  int32_t best = kNoHeight;
  for (int64_t x = x0; x < x1; x += 1024) {
    for (int64_t z = z0; z < z1; z += 1024) {
      best = std::min(best, HeightAt(static_cast<int32_t>(x), static_cast<int32_t>(z)));
    }
  }
  return best;
}

namespace {
struct Surface {
  int32_t height;
  bool floor;  // faces up: one can stand on it
};

// Pairs the surfaces over a point into free spans, top down: the first
// span runs from -80000 to the topmost floor; after that each ceiling opens
// a span (its top raised by 640) that the next floor closes. Spans shorter
// than 240 are dropped.
int32_t pairSurfaces(std::vector<Surface>& s, int32_t* out) {
  // The stable sort keeps equal heights in the order their polygons were found.
  std::stable_sort(s.begin(), s.end(),
                   [](const Surface& a, const Surface& b) { return a.height < b.height; });
  int32_t n = 0;
  int32_t top = -80000;
  bool open = true;
  for (const Surface& f : s) {
    if (!f.floor) {
      // A ceiling after a closed span opens a new one starting 640 below its height; a second
      // ceiling before the next floor changes nothing.
      if (!open) top = f.height - 640;
      open = true;
      continue;
    }
    if (!open) continue;
    // Example: floor 0, ceiling 3000, floor 5000 give the spans [-80000, 0] and [2360, 5000]. A
    // floor too close to the top still closes the span.
    if (int64_t{f.height} - top >= 240 && n < kMaxSurfaces) {
      out[2 * n] = top;
      out[2 * n + 1] = f.height;
      ++n;
    }
    open = false;
  }
  return n;
}
}  // namespace

// Classifies by the sign of the normal: ny < 0 is a floor, a positive ny a ceiling, and 0 is
// skipped, so slopes count too.
int32_t SurfacesAt(int32_t* out, int32_t x, int32_t z) {
  std::vector<Surface> s;
  for (uint32_t p : CellPolygons(CellIndex(x, z))) {
    const MeshPolygon& poly = gHash.mesh.polygons[p];
    if (poly.ny == 0 || !insideXZ(p, x, z)) continue;
    s.push_back({PlaneHeightAt(poly, x, z), poly.ny < 0});
  }
  return pairSurfaces(s, out);
}

// Uses the record kinds instead: only floors, steep floors and ceilings, leaving slopes and walls
// out.
int32_t SurfacesByKind(int32_t* out, int32_t x, int32_t z) {
  std::vector<Surface> s;
  for (uint32_t p : CellPolygons(CellIndex(x, z))) {
    const int32_t k = gHash.records[p].kind;
    if (k != kKindFloor && k != kKindFloorSteep && k != kKindCeiling) continue;
    if (!insideXZ(p, x, z)) continue;
    s.push_back({PlaneHeightAt(gHash.mesh.polygons[p], x, z), k != kKindCeiling});
  }
  return pairSurfaces(s, out);
}

// Floor height of a random span over (x, z), or 0 when there is none.
int32_t RandomSurface(int32_t x, int32_t z) {
  int32_t spans[2 * kMaxSurfaces];
  const int32_t n = SurfacesAt(spans, x, z);
  if (n == 0) return 0;
  return spans[2 * (randomNext() % n) + 1];
}

namespace {
// Steps t from a to b until Step reports a hit (1) or the end (2); in debug it marks the stop
// position with an effect and an entity.
int32_t walk(const WorldPoint& a, const WorldPoint& b, bool debug, Trajectory* t) {
  t->Init(a, b, 0);
  int32_t r = 0;
  while ((r = t->Step()) == 0) {
  }
  if (debug) {
    const WorldPoint& s = t->position;
    World::SpawnEffect(183, s.x, s.y, s.z, 0, 0);
    World::CreateEntity(179, 0, -1, s.x, s.y, s.z, 0, 0, 0, -1, 0, 0);
  }
  return r;
}
}  // namespace

// True only when the walk hits a polygon and the position after the hitting step lies on the
// negative side of that polygon's plane.
bool TraceSegment(const WorldPoint& a, const WorldPoint& b, bool debug) {
  Trajectory t;
  if (walk(a, b, debug, &t) != 1) return false;
  return planeSide(*t.hit, t.position.x, t.position.y, t.position.z) < 0;
}

// True when the walk reaches b without crossing any polygon.
bool SegmentClear(const WorldPoint& a, const WorldPoint& b, bool debug) {
  Trajectory t;
  return walk(a, b, debug, &t) == 2;
}
}  // namespace GroundHash

// Splits the move into n equal steps, where n is the larger horizontal distance over 512, and at
// least 1. A move of 1300 in x and -200 in z takes 2 steps of 650 and -100. The division
// truncates, but the last Step goes straight to end, so the remainder is not lost.
void Trajectory::Init(const WorldPoint& start, const WorldPoint& e, int32_t m) {
  position = start;
  end = e;
  mode = m;
  hit = nullptr;
  const int64_t d[3] = {int64_t{e.x} - start.x, int64_t{e.y} - start.y, int64_t{e.z} - start.z};
  const int64_t n = std::max<int64_t>(1, std::max(std::llabs(d[0]), std::llabs(d[2])) / 512);
  for (int i = 0; i < 3; ++i) step[i] = d[i] / n;
  stepsLeft = n;
}

// Fixed per-step velocity v for steps steps (at least 1); end is the point reached, clamped to
// int32 on each axis.
void Trajectory::Init(const WorldPoint& start, const int32_t v[3], int32_t steps, int32_t m) {
  position = start;
  mode = m;
  hit = nullptr;
  stepsLeft = std::max<int64_t>(1, steps);
  for (int i = 0; i < 3; ++i) step[i] = v[i];
  auto at = [&](int32_t c, int i) {
    return static_cast<int32_t>(std::clamp<int64_t>(c + step[i] * stepsLeft, INT32_MIN, INT32_MAX));
  };
  end = WorldPoint{at(start.x, 0), at(start.y, 1), at(start.z, 2)};
}

// Advances one step and tests the segment from the old position to the new one against the
// polygons of both endpoints' cells, keeping the crossing nearest the start. Returns 1 on a hit,
// with hit and hitPoint set; 2 once the last step passes without one; 0 otherwise. With no steps
// left it returns 2 without moving.
int32_t Trajectory::Step() {
  if (stepsLeft <= 0) return 2;
  const WorldPoint from = position;
  WorldPoint to = end;
  if (stepsLeft > 1) {
    auto next = [&](int32_t c, int i) {
      return static_cast<int32_t>(std::clamp<int64_t>(c + step[i], INT32_MIN, INT32_MAX));
    };
    to = WorldPoint{next(from.x, 0), next(from.y, 1), next(from.z, 2)};
  }
  --stepsLeft;
  position = to;
  const int64_t yLo = std::min(from.y, to.y), yHi = std::max(from.y, to.y);
  const double xLo = std::min(from.x, to.x), xHi = std::max(from.x, to.x);
  const double zLo = std::min(from.z, to.z), zHi = std::max(from.z, to.z);
  const CollisionMeshView& mesh = GroundHash::Mesh();
  double bestT = 2.0;
  const int32_t cells[2] = {GroundHash::CellIndex(from.x, from.z), GroundHash::CellIndex(to.x, to.z)};
  auto test = [&](int32_t kind, uint32_t polygon) {
    const MeshPolygon& poly = mesh.polygons[polygon];
    const double d0 = planeSide(poly, from.x, from.y, from.z);
    const double d1 = planeSide(poly, to.x, to.y, to.z);
    // Both points strictly on one side, or equal distances (both on the plane included), give no
    // single crossing.
    if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0) || d0 == d1) return;
    // d0 30 and d1 -10 give t = 0.75, three quarters along the step.
    const double t = d0 / (d0 - d1);
    if (t >= bestT) return;
    const double cx = from.x + (static_cast<double>(to.x) - from.x) * t;
    const double cy = from.y + (static_cast<double>(to.y) - from.y) * t;
    const double cz = from.z + (static_cast<double>(to.z) - from.z) * t;
    const auto outline = PolygonVertices(mesh, poly);
    bool in;
    if (kind == kKindWallX) {
      in = InsideXY(outline, static_cast<float>(cx), static_cast<float>(cy));
    } else if (kind == kKindWallZ) {
      in = InsideZY(outline, static_cast<float>(cz), static_cast<float>(cy));
    } else {
      in = InsideXZ(outline, static_cast<float>(cx), static_cast<float>(cz));
    }
    if (!in) return;
    bestT = t;
    hit = &poly;
    hitPoint = WorldPoint{roundToInt32(cx), roundToInt32(cy), roundToInt32(cz)};
  };
  // The step may end in a second cell; when both ends share a cell it is scanned once.
  for (int ci = 0; ci < (cells[0] == cells[1] ? 1 : 2); ++ci) {
    const auto entries = cellEntries(cells[ci]);
#if defined(__SSE2__)
    // Four entries at a time, by the same tests in the same precision; the
    // padding lanes lie below any step unless the step spans every height.
    if (gHash.tagged && (yLo > std::numeric_limits<int32_t>::min() || yHi < std::numeric_limits<int32_t>::max())) {
      // blockStarts[c + 1] bounds this cell's blocks. The aligned loads below need every lane
      // array of ContactBlock on a 16-byte boundary.
      const ContactBlock* b = gHash.blocks.data() + gHash.blockStarts[static_cast<size_t>(cells[ci])];
      const ContactBlock* end = gHash.blocks.data() + gHash.blockStarts[static_cast<size_t>(cells[ci]) + 1];
      // Y bounds compare as int32 with signed SSE2 compares, matching the scalar test.
      const __m128i vyLo = _mm_set1_epi32(static_cast<int32_t>(yLo)), vyHi = _mm_set1_epi32(static_cast<int32_t>(yHi));
      const __m128d one = _mm_set1_pd(1.0);
      const __m128d vxLo = _mm_set1_pd(xLo), vxHi = _mm_set1_pd(xHi), vzLo = _mm_set1_pd(zLo), vzHi = _mm_set1_pd(zHi);
      // Below the extent's low side less a unit, or above its high side plus one.
      auto outside = [&](const float* lo, const float* hi, __m128d vLo, __m128d vHi) {
        const __m128 l = _mm_load_ps(lo), h = _mm_load_ps(hi);
        // Each four-float extent widens to two pairs of doubles with a unit margin, so the
        // comparison matches the scalar path in double precision; the two halves' masks combine
        // into one 4-bit lane mask.
        const __m128d l0 = _mm_sub_pd(_mm_cvtps_pd(l), one), l1 = _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(l, l)), one);
        const __m128d h0 = _mm_add_pd(_mm_cvtps_pd(h), one), h1 = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(h, h)), one);
        const int lowHalf = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(vHi, l0), _mm_cmpgt_pd(vLo, h0)));
        const int highHalf = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(vHi, l1), _mm_cmpgt_pd(vLo, h1)));
        return static_cast<uint32_t>(lowHalf | highHalf << 2);
      };
      for (; b != end; ++b) {
        const __m128i band =
            _mm_or_si128(_mm_cmplt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(b->maxY)), vyLo),
                         _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(b->minY)), vyHi));
        // Lanes whose Y band misses the step's Y span drop out, padding lanes included.
        uint32_t keep = ~static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(band))) & 0xF;
        if (!keep) continue;
        keep &= ~(outside(b->minX, b->maxX, vxLo, vxHi) | outside(b->minZ, b->maxZ, vzLo, vzHi));
        while (keep) {
          // The lowest remaining lane goes first, so lanes are tested in entry order.
          const int lane = __builtin_ctz(keep);
          keep &= keep - 1;
          test(static_cast<int32_t>(b->tag[lane] >> kTagKindShift), b->tag[lane] & kTagPolygonMask);
        }
      }
      // The vector path stands in for the scalar loop for this cell.
      continue;
    }
#endif
    for (const CellEntry& r : entries) {
      // The crossing lies on the step, so within the step's extent: a
      // polygon whose own extent (a unit wider) misses it is not crossed.
      const bool xOff = (xHi < r.minX - 1.0) | (xLo > r.maxX + 1.0);
      const bool zOff = (zHi < r.minZ - 1.0) | (zLo > r.maxZ + 1.0);
      // Skipped entries and those whose Y band misses the step never reach the plane test.
      if ((r.maxY < yLo) | (r.minY > yHi) | r.skip | (r.testX & xOff) | (r.testZ & zOff)) continue;
      test(r.kind, r.polygon);
    }
  }
  // A hit is reported even when steps remain; walk stops on it.
  if (hit) return 1;
  return stepsLeft <= 0 ? 2 : 0;
}
