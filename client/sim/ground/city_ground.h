// The ground of the loaded city: the collision mesh the height grid, the
// ground hash, the ray queue and every ground query read, made from the
// city's own mesh when the city environment loads it.
#pragma once

#include <cstdint>

class Object3D;
struct GroundExports;
struct CollisionMeshView;

namespace CityGround {
const GroundExports& Exports();
// The height grid, the hash and its cache ("city<n>.CT3") of the city's
// level-0 mesh; flat ground at height 0 for a city without a mesh.
void Load(int32_t cityNumber, const Object3D* cityMesh);
// The ground mesh of the loaded city (empty before a load).
const CollisionMeshView& Mesh();
// Marks the ground polygon (the city mesh's polygon of that index) as the
// city's buildings mark theirs: the bits of `mask` take those of `flags`.
// Nothing for an index past the mesh.
void MarkPolygon(int32_t polygon, uint32_t mask, uint32_t flags);
}  // namespace CityGround
