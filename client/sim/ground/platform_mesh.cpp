/*
 * Turns a model's level-0 render mesh into ground collision meshes. ModelCollisionMesh converts
 * afresh on each call. PlatformMeshes::Of caches by source mesh address and builds bounds records
 * once, redoing both only when the polygon or vertex count changes. The returned pointers stay
 * valid until Clear, since unordered_map keeps element addresses across rehashing.
 */
#include "client/sim/ground/platform_mesh.h"

#include <unordered_map>

#include "client/sim/ground/platform_mesh_source.h"

namespace {
struct Kept {
  int32_t polygonCount = 0;
  int32_t vertexCount = 0;
  PlatformMesh mesh;
};
std::unordered_map<const void*, Kept> gMeshes;

// Corners go into one shared vertex array, and firstVertex marks where each polygon's run starts:
// a triangle then a quad get 0 and 3.
void convert(const void* source, int32_t count, GroundMesh* out) {
  out->polygons.clear();
  out->vertices.clear();
  SourcePolygon p;
  for (int32_t i = 0; i < count; ++i) {
    PlatformSource::Polygon(source, i, &p);
    MeshPolygon poly;
    poly.flags = p.flags;
    poly.firstVertex = static_cast<uint32_t>(out->vertices.size());
    for (int32_t c = 0; c < p.corners; ++c)
      out->vertices.push_back(MeshVertex{p.corner[c][0], p.corner[c][1], p.corner[c][2]});
    poly.vertexCount = static_cast<uint32_t>(p.corners);
    poly.nx = p.nx;
    poly.ny = p.ny;
    poly.nz = p.nz;
    poly.recip = p.invNy;
    poly.d = p.d;
    out->polygons.push_back(poly);
  }
}
}  // namespace

bool ModelCollisionMesh(const Object3D* model, GroundMesh* out) {
  int32_t polygons = 0, vertices = 0;
  const void* source = PlatformSource::Mesh(model, &polygons, &vertices);
  if (!source) {
    *out = GroundMesh{};
    return false;
  }
  convert(source, polygons, out);
  return true;
}

namespace PlatformMeshes {
const PlatformMesh* Of(const Object3D* model) {
  int32_t polygons = 0, vertices = 0;
  const void* source = PlatformSource::Mesh(model, &polygons, &vertices);
  if (!source) return nullptr;
  Kept& kept = gMeshes[source];
  // Empty records also mark a fresh map entry, so the first call builds it.
  if (kept.mesh.records.empty() || kept.polygonCount != polygons || kept.vertexCount != vertices) {
    convert(source, polygons, &kept.mesh);
    kept.mesh.records = CollisionMesh::BuildBounds(kept.mesh.view());
    kept.polygonCount = polygons;
    kept.vertexCount = vertices;
  }
  return &kept.mesh;
}

void Clear() {
  gMeshes.clear();
}
}  // namespace PlatformMeshes
