/*
 * Reads polygons from the renderer's level-0 mesh. The mesh pointer is handed out as an opaque
 * identity and cast back in Polygon.
 */
#include "client/sim/ground/platform_mesh_source.h"

#include <algorithm>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/object3d.h"

namespace PlatformSource {
const void* Mesh(const Object3D* model, int32_t* polygons, int32_t* vertices) {
  const ::Mesh* mesh = model ? model->GetLodMesh(0) : nullptr;
  if (!mesh) return nullptr;
  *polygons = static_cast<int32_t>(mesh->polygons.size());
  *vertices = static_cast<int32_t>(mesh->vertices.size());
  return mesh;
}

void Polygon(const void* source, int32_t i, SourcePolygon* out) {
  const ::Mesh& mesh = *static_cast<const ::Mesh*>(source);
  const MeshPoly& p = mesh.polygons[static_cast<size_t>(i)];
  *out = SourcePolygon{};
  out->flags = p.flags;
  // Corners are capped at 8 to fit SourcePolygon. A polygon without a vertex array gives none, and
  // a null corner stays zero.
  out->corners = p.vertices ? std::min(p.Corners(), 8) : 0;
  for (int32_t c = 0; c < out->corners; ++c) {
    const MeshVert* v = p.vertices[c];
    if (!v) continue;
    out->corner[c][0] = v->x;
    out->corner[c][1] = v->y;
    out->corner[c][2] = v->z;
  }
  // Without a plane the normal and inverse stay zero, though d is still copied.
  if (p.plane) {
    out->nx = p.plane->nx;
    out->ny = p.plane->ny;
    out->nz = p.plane->nz;
    out->invNy = p.plane->invNy;
  }
  out->d = p.d;
}
}  // namespace PlatformSource
