/*
 * Builds and reads the polygons of a collision mesh. GroundMesh::add appends a polygon's vertices
 * and works out its flags and plane: a unit normal turned by `up`, the offset d, and the factor
 * recip that PlaneHeightAt uses. PromisedVertexCount and PolygonVertices then limit every reader
 * to the vertices that the flags promise and that the mesh actually stores.
 */
#include "client/sim/ground/collision_mesh.h"

#include <cmath>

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
  // The first test keeps the subtraction from wrapping. For example, with 10 vertices, firstVertex
  // 8 and a promise of 4, only 10 - 8 = 2 remain, so the polygon gets 0.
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

void GroundMesh::add(const std::vector<MeshVertex>& p, bool up, uint32_t extraFlags) {
  MeshPolygon poly;
  poly.firstVertex = static_cast<uint32_t>(vertices.size());
  poly.vertexCount = static_cast<uint32_t>(p.size());
  // Any size other than 4 or 8 gets the 0x80 flag. A five-point outline therefore promises only
  // its first 3 vertices to readers.
  poly.flags = extraFlags | (p.size() == 4 ? 0x100u : p.size() == 8 ? 0x800u : 0x80u);
  // Newell's normal handles every convex outline.
  double n[3] = {0, 0, 0};
  for (size_t i = 0; i < p.size(); ++i) {
    const MeshVertex& a = p[i];
    const MeshVertex& b = p[(i + 1) % p.size()];
    n[0] += (static_cast<double>(a.y) - b.y) * (static_cast<double>(a.z) + b.z);
    n[1] += (static_cast<double>(a.z) - b.z) * (static_cast<double>(a.x) + b.x);
    n[2] += (static_cast<double>(a.x) - b.x) * (static_cast<double>(a.y) + b.y);
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len > 0) {
    for (double& c : n) c /= len;
  }
  // The normal is negated so that ny is negative for an up-facing polygon and positive otherwise.
  // A normal with ny near 0 keeps its winding's direction.
  if (std::fabs(n[1]) > 1e-6 && ((up && n[1] > 0) || (!up && n[1] < 0))) {
    for (double& c : n) c = -c;
  }
  poly.nx = static_cast<float>(n[0]);
  poly.ny = static_cast<float>(n[1]);
  poly.nz = static_cast<float>(n[2]);
  poly.d = static_cast<float>(-(n[0] * p[0].x + n[1] * p[0].y + n[2] * p[0].z));
  // With recip = -1/ny, (x nx + z nz + d) * recip solves the plane for y. For a flat floor at y =
  // -100 facing up, n = (0,-1,0), d = -100 and recip = 1, so the height is -100. Vertical polygons
  // get 0 and so always read height 0.
  poly.recip = std::fabs(n[1]) > 1e-6 ? static_cast<float>(-1.0 / n[1]) : 0.0f;
  polygons.push_back(poly);
  vertices.insert(vertices.end(), p.begin(), p.end());
}

void GroundMesh::add(std::initializer_list<MeshVertex> points, bool up, uint32_t extraFlags) {
  add(std::vector<MeshVertex>(points), up, extraFlags);
}
