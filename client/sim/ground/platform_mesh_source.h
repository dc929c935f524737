// What a platform mesh is made from: the polygons of a model's level-0 mesh
// as the renderer keeps them, read without the renderer's mesh header (its
// polygon flag names are the ground's too).
#pragma once

#include <cstdint>

class Object3D;

struct SourcePolygon {
  uint32_t flags = 0;
  int32_t corners = 0;  // at most 8
  float corner[8][3] = {};
  float nx = 0, ny = 0, nz = 0, invNy = 0, d = 0;
};

namespace PlatformSource {
// The level-0 mesh of the model (an identity for caching) and its sizes;
// null without one.
const void* Mesh(const Object3D* model, int32_t* polygons, int32_t* vertices);
// Polygon i of that mesh.
void Polygon(const void* mesh, int32_t i, SourcePolygon* out);
}  // namespace PlatformSource
