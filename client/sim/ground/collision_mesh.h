// The narrow view of a collision mesh that the ground code reads: polygons
// with their flags, plane and a run of float vertices. The renderer's meshes
// provide it for real models; tests and the sample world build one directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "client/render/obj3d/polygon_vertex_flags.h"
#include "client/render/sin_cos_tables.h"

// Polygon flags the ground code looks at.
inline constexpr uint32_t kPolySkip = 0x1;         // no collision
inline constexpr uint32_t kPolyNotGround = 0x601;  // never a ground surface

struct MeshVertex {
  float x = 0, y = 0, z = 0;
};

struct MeshPolygon {
  uint32_t flags = 0;
  // The polygon's vertices: vertexCount entries of the mesh's vertex array
  // from firstVertex.
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  // Plane: unit normal, the reciprocal factor that turns (x nx + z nz + d)
  // into a height, and d.
  float nx = 0, ny = 0, nz = 0, recip = 0, d = 0;
};

struct CollisionMeshView {
  std::span<const MeshPolygon> polygons;
  std::span<const MeshVertex> vertices;
};

// A collision mesh that owns its polygons and vertices.
struct GroundMesh {
  std::vector<MeshPolygon> polygons;
  std::vector<MeshVertex> vertices;
  CollisionMeshView view() const { return {polygons, vertices}; }

  // Adds a polygon with its plane; the normal is turned to face up (-y)
  // when `up`, down (+y) otherwise; vertical polygons keep the winding's.
  void add(std::initializer_list<MeshVertex> points, bool up = true, uint32_t extraFlags = 0);
  void add(const std::vector<MeshVertex>& points, bool up = true, uint32_t extraFlags = 0);
};

// The number of vertices the flags promise: 3 with 0x80, else 4 with 0x100,
// else 8 with 0x800, else 3. 0 when the polygon does not store that many
// vertices inside the mesh: such a polygon counts as no ground anywhere.
int32_t PromisedVertexCount(const CollisionMeshView& mesh, const MeshPolygon& poly);

// The polygon's vertices, empty when PromisedVertexCount is 0.
std::span<const MeshVertex> PolygonVertices(const CollisionMeshView& mesh, const MeshPolygon& poly);

// round((x nx + z nz + d) x recip): the polygon's height at (x, z).
inline int32_t PlaneHeightAt(const MeshPolygon& poly, int32_t x, int32_t z) {
  return roundToInt32((static_cast<double>(x) * poly.nx + static_cast<double>(z) * poly.nz + poly.d) * poly.recip);
}

// Crossing-number tests of a point against the outline projected onto x/z,
// x/y and z/y: an edge counts when the first coordinate lies in its
// half-open range and the point lies at or beyond the edge's position.
namespace collision_detail {
template <float MeshVertex::*A, float MeshVertex::*B>
inline bool crossing(std::span<const MeshVertex> v, float a, float b) {
  bool inside = false;
  const size_t n = v.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ai = v[i].*A, bi = v[i].*B;
    const float aj = v[j].*A, bj = v[j].*B;
    if ((bi > b) == (bj > b)) continue;
    const float at = ai + (aj - ai) * (b - bi) / (bj - bi);
    if (a >= at) inside = !inside;
  }
  return inside;
}
}  // namespace collision_detail

inline bool InsideXZ(std::span<const MeshVertex> v, float x, float z) {
  return !v.empty() && collision_detail::crossing<&MeshVertex::x, &MeshVertex::z>(v, x, z);
}
inline bool InsideXY(std::span<const MeshVertex> v, float x, float y) {
  return !v.empty() && collision_detail::crossing<&MeshVertex::x, &MeshVertex::y>(v, x, y);
}
inline bool InsideZY(std::span<const MeshVertex> v, float z, float y) {
  return !v.empty() && collision_detail::crossing<&MeshVertex::z, &MeshVertex::y>(v, z, y);
}
