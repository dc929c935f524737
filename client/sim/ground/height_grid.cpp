/*
 * Rasterises the collision mesh's polygons into a 512 x 512 grid of 16-bit values over x/z. Every
 * cell starts at 0 and keeps the smallest value any polygon writes, so only values below 0 ever
 * get stored. gMin and gMax follow the values written. gPresent gates every read: Reset hides the
 * grid without freeing it, Free releases it, and Build refills it.
 */
#include "client/sim/ground/height_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "client/render/kit/poly_fill.h"
#include "client/sim/ground/collision_mesh.h"

namespace HeightGrid {
uint8_t gGroundChanged = 0;

namespace {
std::vector<int16_t> gCells;
bool gPresent = false;
int32_t gMin = 0;
int32_t gMax = 0;

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// NaN fails both tests and gives the minimum; other out-of-range values saturate, and the rest
// truncate toward zero.
int32_t truncCoord(float c) {
  if (!(c > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (!(c < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(c);
}

// Cells outside the grid are ignored. gMin and gMax only ever widen.
void writeCell(int32_t cx, int32_t cz, int64_t value) {
  if (cx < 0 || cx >= kSize || cz < 0 || cz >= kSize) return;
  const int16_t v = clamp16(value);
  int16_t& cell = gCells[static_cast<size_t>(cz) * kSize + static_cast<size_t>(cx)];
  if (v >= cell) return;
  cell = v;
  gMin = std::min<int32_t>(gMin, v);
  gMax = std::max<int32_t>(gMax, v);
}

// One row of a ground polygon: the value runs from the span's start value
// toward its end value by an even share per cell (the last cell stops one
// share short of the end), and each cell keeps the smaller value.
void fillSpan(const PolygonSpan& span, void*) {
  if (span.row < 0 || span.row >= kSize) return;
  const int64_t cells = int64_t{span.last} - span.first + 1;
  // Values follow from the unclipped first cell, so clipping a span to the grid does not shift
  // them. The step truncates under integer division.
  const int64_t step = (span.lastValue - span.firstValue) / cells;
  const int32_t from = std::max(span.first, 0), to = std::min(span.last, kSize - 1);
  for (int32_t cx = from; cx <= to; ++cx) {
    const int64_t value = span.firstValue + step * (int64_t{cx} - span.first);
    writeCell(cx, span.row, value / 65536);
  }
}
}  // namespace

// 0x30000 is 256 x 768, so coordinate 0 falls in cell 256, the middle of the grid. Division
// truncates toward zero, so cell 0 covers -197375 to -195841, about twice the usual width.
int32_t CellOf(int32_t c) {
  return static_cast<int32_t>((int64_t{c} + 0x30000) / kCellUnits);
}

void Build(const CollisionMeshView& mesh) {
  gCells.assign(static_cast<size_t>(kSize) * kSize, 0);
  gPresent = true;
  gMin = 0;
  gMax = 0;
  for (const MeshPolygon& poly : mesh.polygons) {
    // Polygons carrying any of the 0x205 flag bits stay out of the grid.
    if (poly.flags & 0x205) continue;
    const auto verts = PolygonVertices(mesh, poly);
    if (verts.empty()) continue;
    PolygonSpanVertex gv[8] = {};
    int32_t n = 0;
    for (const MeshVertex& p : verts) {
      gv[n].x = CellOf(truncCoord(p.x));
      gv[n].z = CellOf(truncCoord(p.z));
      // Heights are stored divided by 4; At multiplies them back.
      gv[n].value = truncCoord(p.y) / 4;
      ++n;
    }
    // Only the grid's rows are walked: a polygon far outside costs nothing.
    FillPolygonSpans(n, gv, &fillSpan, nullptr, 0, kSize - 1);
  }
}

// Keeps the cells; reads act as if no grid existed until the next Build.
void Reset() {
  gPresent = false;
}

void Free() {
  gCells.clear();
  gCells.shrink_to_fit();
  gPresent = false;
}

bool Present() {
  return gPresent;
}
int32_t MinValue() {
  return gMin;
}
int32_t MaxValue() {
  return gMax;
}

int16_t CellValue(int32_t cx, int32_t cz) {
  if (!gPresent || cx < 0 || cx >= kSize || cz < 0 || cz >= kSize) return 0;
  return gCells[static_cast<size_t>(cz) * kSize + static_cast<size_t>(cx)];
}

void SetCellValue(int32_t cx, int32_t cz, int16_t value) {
  if (!gPresent || cx < 0 || cx >= kSize || cz < 0 || cz >= kSize) return;
  gCells[static_cast<size_t>(cz) * kSize + static_cast<size_t>(cx)] = value;
}

int32_t At(int32_t x, int32_t z) {
  const int32_t cx = CellOf(x), cz = CellOf(z);
  if (!gPresent || cx < 0 || cx >= kSize || cz < 0 || cz >= kSize) return 1;
  return CellValue(cx, cz) * 4;
}

bool IsDropPointFlat(int32_t x, int32_t z) {
  const int32_t cx = CellOf(x), cz = CellOf(z);
  // The cell must lie off the grid's outer ring, so that every neighbour exists. The windows are
  // the full 3 x 3, then the two pairs of rows and the two pairs of columns that hold the centre.
  // Example: a west column more than 140 off still passes through the centre-and-east window.
  if (!gPresent || cx < 1 || cx > kSize - 2 || cz < 1 || cz > kSize - 2) return false;
  const int32_t h = CellValue(cx, cz);
  // x range, z range of each window, in the order they are tried.
  static constexpr int32_t kWindows[5][4] = {
      {-1, 1, -1, 1}, {-1, 1, 0, 1}, {-1, 1, -1, 0}, {0, 1, -1, 1}, {-1, 0, -1, 1}};
  for (const auto& w : kWindows) {
    bool pass = true;
    for (int32_t dz = w[2]; dz <= w[3] && pass; ++dz) {
      for (int32_t dx = w[0]; dx <= w[1]; ++dx) {
        if (std::abs(CellValue(cx + dx, cz + dz) - h) > 140) {
          pass = false;
          break;
        }
      }
    }
    if (pass) return true;
  }
  return false;
}
}  // namespace HeightGrid
