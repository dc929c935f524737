#include "client/sim/ground/city_ground.h"

#include <string>

#include "client/core/seams/sim_seam.h"
#include "client/sim/ground/ground_cache.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/ground/ray_queue.h"
#include "client/util/stand_ins.h"
#include "tools/sample_ground/sample_ground.h"

namespace {
GroundMesh gGround;
CollisionMeshView gView;

void loadCity(int32_t cityNumber) {
  standIn(StandIn::SampleCityGround);
  gGround = MakeSampleGround(1);
  gView = gGround.view();
  HeightGrid::Build(gView);
  const std::string name = "city" + std::to_string(cityNumber);
  GroundHash::LoadCentroids(name.c_str(), gView);
}

void hashFree() {
  GroundHash::Free();
}

constexpr GroundExports kEntries{&GroundHash::Reset, &hashFree, &HeightGrid::Reset,
                                 &HeightGrid::Free,  &loadCity, &RayQueue::Init,
                                 &RayQueue::Update};
}  // namespace

namespace CityGround {
const GroundExports& Exports() {
  return kEntries;
}
const CollisionMeshView& Mesh() {
  return gView;
}
}  // namespace CityGround
