// The ground cache file "<city>.CT3": the key record of every polygon of
// the city's ground mesh and the hash's cell tables and index list, so that
// later runs need not build them. Little-endian, no header:
//   N (i32), N records {min y, max y, kind} (i32 each),
//   16384 cell starts (u32), 16384 cell counts (i16),
//   M (i32), M polygon indices (i32).
// The file is untrusted: it is taken only when it fits the mesh exactly;
// anything else is rebuilt and the file rewritten whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/sim/ground/ground_hash.h"

struct GroundCacheTables {
  std::vector<GroundKeyRecord> records;
  std::array<uint32_t, GroundHash::kCells> starts{};
  std::array<int16_t, GroundHash::kCells> counts{};
  std::vector<uint32_t> index;
};

namespace GroundCache {
inline constexpr size_t kFixedBytes = 98312;
// Empty on success, else why the bytes do not fit the mesh.
std::string Parse(std::span<const uint8_t> bytes, const CollisionMeshView& mesh,
                  GroundCacheTables* out);
// The held hash tables in file form.
std::vector<uint8_t> Serialize();
}  // namespace GroundCache

namespace GroundHash {
// Reads "<cityName>.CT3" through the resource manager when it fits the
// mesh; else builds the records and the hash and writes the file.
void LoadCentroids(const char* cityName, const CollisionMeshView& mesh);
}  // namespace GroundHash
