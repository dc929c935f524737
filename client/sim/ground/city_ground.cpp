#include "client/sim/ground/city_ground.h"

#include <string>

#include "client/core/seams/sim_seam.h"
#include "client/sim/ground/ground_cache.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/ground/platform_mesh.h"
#include "client/sim/ground/ray_queue.h"

namespace {
GroundMesh gGround;
CollisionMeshView gView;

// Flat ground at height 0 over the whole hash, for a city without a mesh:
// 16 x 16 tiles of 8 x 8 hash cells, so that no tile is listed in more cells
// than the hash has room for.
GroundMesh flatGround() {
  constexpr int32_t kTiles = 16;
  constexpr float kTile = 32768.0f;
  constexpr float kReach = kTile * kTiles / 2;
  GroundMesh m;
  for (int32_t tz = 0; tz < kTiles; ++tz) {
    for (int32_t tx = 0; tx < kTiles; ++tx) {
      const float x0 = -kReach + tx * kTile, x1 = x0 + kTile;
      const float z0 = -kReach + tz * kTile, z1 = z0 + kTile;
      m.add({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
    }
  }
  return m;
}

void loadCity(int32_t cityNumber, Object3D* cityMesh) {
  CityGround::Load(cityNumber, cityMesh);
}

void hashFree() {
  GroundHash::Free();
}

constexpr GroundExports kExports{&GroundHash::Reset, &hashFree, &HeightGrid::Reset,
                                 &HeightGrid::Free,  &loadCity, &RayQueue::Init,
                                 &RayQueue::Update};
}  // namespace

namespace CityGround {
const GroundExports& Exports() {
  return kExports;
}

void Load(int32_t cityNumber, const Object3D* cityMesh) {
  if (!ModelCollisionMesh(cityMesh, &gGround)) {
    // The flat ground is made in memory: the city's cache file belongs to
    // its mesh, which this data set lacks, and is left as it is.
    gGround = flatGround();
    gView = gGround.view();
    HeightGrid::Build(gView);
    GroundHash::Free();
    GroundHash::BuildFromMesh(gView);
    GroundHash::Bounds().clear();
    return;
  }
  gView = gGround.view();
  HeightGrid::Build(gView);
  const std::string name = "city" + std::to_string(cityNumber);
  GroundHash::LoadCentroids(name.c_str(), gView);
}

const CollisionMeshView& Mesh() {
  return gView;
}

void MarkPolygon(int32_t polygon, uint32_t mask, uint32_t flags) {
  if (polygon < 0 || static_cast<size_t>(polygon) >= gGround.polygons.size()) return;
  MeshPolygon& p = gGround.polygons[static_cast<size_t>(polygon)];
  const uint32_t was = p.flags;
  p.flags = (p.flags & ~mask) | (flags & mask);
  // A polygon hidden (its building gone) no longer stops anyone.
  if ((was ^ p.flags) & kPolySkip) GroundHash::PolygonFlagsChanged();
}
}  // namespace CityGround
