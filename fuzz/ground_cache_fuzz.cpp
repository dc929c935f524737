// Arbitrary bytes as the ground cache file of the sample ground: either they
// fit the mesh and every index they give is a ground polygon of it, or they
// are refused.
#include <span>

#include "client/sim/ground/ground_cache.h"
#include "tools/sample_ground/sample_ground.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GroundMesh mesh = MakeSampleGround(1);
  GroundCacheTables t;
  if (!GroundCache::Parse(std::span<const uint8_t>(data, size), mesh.view(), &t).empty()) return 0;
  for (uint32_t p : t.index) {
    if (p >= mesh.polygons.size() || t.records[p].kind == 0) __builtin_trap();
  }
  return 0;
}
