#include "client/sim/ground/collision_mesh.h"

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
