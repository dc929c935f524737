// The narrow view of a collision mesh that the ground code reads: polygons
// with their flags, plane and a run of float vertices. The renderer's meshes
// provide it for real models; tests and the sample world build one directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Polygon flags the ground code looks at.
inline constexpr uint32_t kPolySkip = 0x1;         // no collision
inline constexpr uint32_t kPolyThree = 0x80;       // three vertices (wins over the others)
inline constexpr uint32_t kPolyFour = 0x100;       // four vertices
inline constexpr uint32_t kPolyEight = 0x800;      // eight vertices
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

// The number of vertices the flags promise: 3 with 0x80, else 4 with 0x100,
// else 8 with 0x800, else 3. 0 when the polygon does not store that many
// vertices inside the mesh: such a polygon counts as no ground anywhere.
int32_t PromisedVertexCount(const CollisionMeshView& mesh, const MeshPolygon& poly);

// The polygon's vertices, empty when PromisedVertexCount is 0.
std::span<const MeshVertex> PolygonVertices(const CollisionMeshView& mesh, const MeshPolygon& poly);

// round((x nx + z nz + d) x recip): the polygon's height at (x, z).
int32_t PlaneHeightAt(const MeshPolygon& poly, int32_t x, int32_t z);

// Crossing-number tests of a point against the outline projected onto x/z,
// x/y and z/y: an edge counts when the first coordinate lies in its
// half-open range and the point lies at or beyond the edge's position.
bool InsideXZ(std::span<const MeshVertex> v, float x, float z);
bool InsideXY(std::span<const MeshVertex> v, float x, float y);
bool InsideZY(std::span<const MeshVertex> v, float z, float y);
