// The collision view of a model that others stand on (a platform): the
// polygons of the model's level-0 mesh with their key records, made once
// per mesh and kept while the mesh keeps its size.
#pragma once

#include <vector>

#include "client/sim/ground/ground_hash.h"

class Object3D;

struct PlatformMesh : GroundMesh {
  std::vector<GroundKeyRecord> records;
};

// The collision mesh of the model's level-0 mesh: its polygons, planes and
// corners as the renderer keeps them. False (and `out` empty) without one.
bool ModelCollisionMesh(const Object3D* model, GroundMesh* out);

namespace PlatformMeshes {
// The model's platform mesh; null without a level-0 mesh.
const PlatformMesh* Of(const Object3D* model);
// Forgets every platform mesh (the models are unloaded).
void Clear();
}  // namespace PlatformMeshes
