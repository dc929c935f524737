#include "client/sim/ground/collision_mesh.h"

#include "client/render/sin_cos_tables.h"

int32_t PromisedVertexCount(const CollisionMeshView& mesh, const MeshPolygon& poly) {
  int32_t n = 3;
  if (poly.flags & kPolyThree) {
    n = 3;
  } else if (poly.flags & kPolyFour) {
    n = 4;
  } else if (poly.flags & kPolyEight) {
    n = 8;
  }
  // A polygon promising more vertices than it stores in the mesh would have
  // every reader walk past its run: it takes no part in the ground at all.
  if (static_cast<uint32_t>(n) > poly.vertexCount) return 0;
  if (poly.firstVertex > mesh.vertices.size() || mesh.vertices.size() - poly.firstVertex < static_cast<size_t>(n)) {
    return 0;
  }
  return n;
}

std::span<const MeshVertex> PolygonVertices(const CollisionMeshView& mesh, const MeshPolygon& poly) {
  const int32_t n = PromisedVertexCount(mesh, poly);
  if (n == 0) return {};
  return mesh.vertices.subspan(poly.firstVertex, static_cast<size_t>(n));
}

int32_t PlaneHeightAt(const MeshPolygon& poly, int32_t x, int32_t z) {
  const double v = (static_cast<double>(x) * poly.nx + static_cast<double>(z) * poly.nz + poly.d) * poly.recip;
  return roundToInt32(v);
}

namespace {
// Generic crossing-number test on two of the three axes.
template <typename A, typename B>
bool crossing(std::span<const MeshVertex> v, float a, float b, A axisA, B axisB) {
  bool inside = false;
  const size_t n = v.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ai = axisA(v[i]), bi = axisB(v[i]);
    const float aj = axisA(v[j]), bj = axisB(v[j]);
    if ((bi > b) == (bj > b)) continue;
    const float at = ai + (aj - ai) * (b - bi) / (bj - bi);
    if (a >= at) inside = !inside;
  }
  return inside;
}
}  // namespace

bool InsideXZ(std::span<const MeshVertex> v, float x, float z) {
  if (v.empty()) return false;
  return crossing(v, x, z, [](const MeshVertex& p) { return p.x; }, [](const MeshVertex& p) { return p.z; });
}
bool InsideXY(std::span<const MeshVertex> v, float x, float y) {
  if (v.empty()) return false;
  return crossing(v, x, y, [](const MeshVertex& p) { return p.x; }, [](const MeshVertex& p) { return p.y; });
}
bool InsideZY(std::span<const MeshVertex> v, float z, float y) {
  if (v.empty()) return false;
  return crossing(v, z, y, [](const MeshVertex& p) { return p.z; }, [](const MeshVertex& p) { return p.y; });
}
