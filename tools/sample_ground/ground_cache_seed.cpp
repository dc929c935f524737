// ground_cache_seed DIRECTORY: writes the sample ground's cache file, and a
// copy cut short, as seeds for the cache reader's fuzz target.
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "client/sim/ground/ground_cache.h"
#include "platform/os/file.h"
#include "tools/sample_ground/sample_ground.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ground_cache_seed DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const GroundMesh mesh = MakeSampleGround(1);
  GroundHash::BuildFromMesh(mesh.view());
  std::vector<uint8_t> bytes = GroundCache::Serialize();
  bool ok = platform::writeFileAtomic((dir / "city1.CT3").string(), std::span<const uint8_t>(bytes));
  bytes.resize(bytes.size() / 2);
  ok = ok && platform::writeFileAtomic((dir / "short.CT3").string(), std::span<const uint8_t>(bytes));
  if (!ok) std::fprintf(stderr, "ground_cache_seed: cannot write into %s\n", dir.string().c_str());
  return ok ? 0 : 1;
}
