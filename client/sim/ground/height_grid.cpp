#include "client/sim/ground/height_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "client/sim/ground/collision_mesh.h"

namespace HeightGrid {
uint8_t gGroundChanged = 0;

namespace {
std::vector<int16_t> gCells;
bool gPresent = false;
int32_t gMin = 0;
int32_t gMax = 0;

struct GridVertex {
  float x, z, value;
};

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

int32_t truncCoord(float c) {
  if (!(c > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (!(c < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(c);
}

void writeCell(int32_t cx, int32_t cz, float value) {
  if (cx < 0 || cx >= kSize || cz < 0 || cz >= kSize) return;
  const int16_t v = clamp16(static_cast<int64_t>(std::trunc(value)));
  int16_t& cell = gCells[static_cast<size_t>(cz) * kSize + static_cast<size_t>(cx)];
  if (v >= cell) return;
  cell = v;
  gMin = std::min<int32_t>(gMin, v);
  gMax = std::max<int32_t>(gMax, v);
}

// Scan-converts one polygon given in cells, row by row: for each row the
// span between the leftmost and rightmost edge crossings.
void fillPolygon(const GridVertex* v, int n) {
  float zMin = v[0].z, zMax = v[0].z;
  for (int i = 1; i < n; ++i) {
    zMin = std::min(zMin, v[i].z);
    zMax = std::max(zMax, v[i].z);
  }
  const int32_t rowLo = std::max<int32_t>(0, static_cast<int32_t>(zMin));
  const int32_t rowHi = std::min<int32_t>(kSize - 1, static_cast<int32_t>(zMax));
  for (int32_t row = rowLo; row <= rowHi; ++row) {
    const float z = static_cast<float>(row);
    bool any = false;
    float xl = 0, xr = 0, vl = 0, vr = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const GridVertex& a = v[j];
      const GridVertex& b = v[i];
      auto take = [&](float x, float val) {
        if (!any || x < xl) { xl = x; vl = val; }
        if (!any || x > xr) { xr = x; vr = val; }
        any = true;
      };
      if (a.z == b.z) {
        if (a.z == z) { take(a.x, a.value); take(b.x, b.value); }
        continue;
      }
      if (z < std::min(a.z, b.z) || z > std::max(a.z, b.z)) continue;
      const float t = (z - a.z) / (b.z - a.z);
      take(a.x + (b.x - a.x) * t, a.value + (b.value - a.value) * t);
    }
    if (!any) continue;
    const int32_t first = static_cast<int32_t>(xl);
    const int32_t last = static_cast<int32_t>(xr);
    const int32_t cells = last - first + 1;
    const float step = (vr - vl) / static_cast<float>(cells);
    for (int32_t cx = std::max(first, 0); cx <= std::min(last, kSize - 1); ++cx) {
      writeCell(cx, row, vl + step * static_cast<float>(cx - first));
    }
  }
}
}  // namespace

int32_t CellOf(int32_t c) {
  return static_cast<int32_t>((int64_t{c} + 0x30000) / kCellUnits);
}

void Build(const CollisionMeshView& mesh) {
  gCells.assign(static_cast<size_t>(kSize) * kSize, 0);
  gPresent = true;
  gMin = 0;
  gMax = 0;
  for (const MeshPolygon& poly : mesh.polygons) {
    if (poly.flags & 0x205) continue;
    const auto verts = PolygonVertices(mesh, poly);
    if (verts.empty()) continue;
    GridVertex gv[8] = {};
    int n = 0;
    for (const MeshVertex& p : verts) {
      gv[n].x = static_cast<float>(CellOf(truncCoord(p.x)));
      gv[n].z = static_cast<float>(CellOf(truncCoord(p.z)));
      gv[n].value = static_cast<float>(truncCoord(p.y) / 4);
      ++n;
    }
    fillPolygon(gv, n);
  }
}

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
