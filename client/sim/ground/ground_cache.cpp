/*
 * Reads, checks and writes the ground cache that holds GroundHash's per-polygon key records, cell
 * tables and index list. LoadCentroids resets the hash and loads "<city>.CT3" through
 * SLAPI::FLOAD. It keeps the file's tables only when Parse accepts them for this mesh. Otherwise
 * it builds the hash from the mesh, drops the bounds used only by the build, and writes
 * Serialize's bytes back as one atomic file. Parse fills its output as it goes, so a rejected file
 * leaves partial tables, which LoadCentroids simply discards.
 */
#include "client/sim/ground/ground_cache.h"

#include <cstring>

#include "client/util/debug_log.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"

namespace {
// Reads four little-endian bytes. Callers must already have checked that they lie inside the
// buffer.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
int16_t le16(std::span<const uint8_t> b, size_t at) {
  // Reads a signed 16-bit count. The bytes FF FF read as -1, which Parse rejects as a negative
  // count.
  return static_cast<int16_t>(uint16_t(b[at] | b[at + 1] << 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

namespace GroundCache {

std::string Parse(std::span<const uint8_t> b, const CollisionMeshView& mesh, GroundCacheTables* out) {
  if (b.size() < 4) return "short file";
  const int32_t n = static_cast<int32_t>(le32(b, 0));
  if (n < 0 || static_cast<size_t>(n) != mesh.polygons.size()) return "polygon count differs from the mesh";
  const size_t recordBytes = 12 * static_cast<size_t>(n);
  // kFixedBytes is 4 for N, plus 16384 × 4 for the starts, plus 16384 × 2 for the counts, plus 4
  // for M, which gives 98312.
  if (b.size() < kFixedBytes + recordBytes) return "short file";
  // M sits just after the cell counts, at 4 + 12N + 16384 × 6. For N = 2 that is offset 98332.
  const size_t mAt = kFixedBytes - 4 + recordBytes;
  const int32_t m = static_cast<int32_t>(le32(b, mAt));
  // The length must match exactly. For example, N = 2 and M = 3 need 98312 + 24 + 12 = 98348
  // bytes.
  if (m < 0 || b.size() != kFixedBytes + recordBytes + 4 * static_cast<size_t>(m)) {
    return "length does not match its counts";
  }
  // The records must be those of this mesh: a file left from another mesh
  // would name polygons that are not there.
  out->records.resize(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) {
    const size_t at = 4 + 12 * static_cast<size_t>(p);
    const GroundKeyRecord r{static_cast<int32_t>(le32(b, at)), static_cast<int32_t>(le32(b, at + 4)),
                            static_cast<int32_t>(le32(b, at + 8))};
    GroundKeyRecord expected;
    // Each stored record is compared with one recomputed from the mesh. Any field that differs
    // rejects the whole file.
    GroundHash::RecordFor(mesh, mesh.polygons[static_cast<size_t>(p)], &expected, nullptr);
    if (!(r == expected)) return "records do not match the mesh";
    out->records[static_cast<size_t>(p)] = r;
  }
  const size_t startsAt = 4 + recordBytes;
  const size_t countsAt = startsAt + 4 * GroundHash::kCells;
  uint64_t next = 0;
  for (int32_t c = 0; c < GroundHash::kCells; ++c) {
    const uint32_t start = le32(b, startsAt + 4 * static_cast<size_t>(c));
    const int16_t count = le16(b, countsAt + 2 * static_cast<size_t>(c));
    // The cells must tile the index list in order. Each start equals the sum of the earlier
    // counts, so counts 2, 0, 3 need starts 0, 2, 2. The counts together must also equal M, which
    // is checked after the loop.
    if (count < 0 || start != next || next + static_cast<uint64_t>(count) > static_cast<uint64_t>(m)) {
      return "cell table out of order";
    }
    out->starts[static_cast<size_t>(c)] = start;
    out->counts[static_cast<size_t>(c)] = count;
    next += static_cast<uint64_t>(count);
  }
  if (next != static_cast<uint64_t>(m)) return "cell table out of order";
  out->index.resize(static_cast<size_t>(m));
  const size_t indexAt = mAt + 4;
  for (int32_t i = 0; i < m; ++i) {
    const uint32_t p = le32(b, indexAt + 4 * static_cast<size_t>(i));
    // Each index entry must name a polygon within range whose record has a kind other than
    // kKindNone.
    if (p >= static_cast<uint32_t>(n) || out->records[p].kind == kKindNone) return "index names no ground polygon";
    out->index[static_cast<size_t>(i)] = p;
  }
  return {};
}

std::vector<uint8_t> Serialize() {
  const auto& records = GroundHash::Records();
  const auto& index = GroundHash::IndexList();
  std::vector<uint8_t> out;
  out.reserve(kFixedBytes + 12 * records.size() + 4 * index.size());
  put32(out, static_cast<uint32_t>(records.size()));
  for (const GroundKeyRecord& r : records) {
    put32(out, static_cast<uint32_t>(r.minY));
    put32(out, static_cast<uint32_t>(r.maxY));
    put32(out, static_cast<uint32_t>(r.kind));
  }
  for (uint32_t s : GroundHash::CellStarts()) put32(out, s);
  for (int16_t c : GroundHash::CellCounts()) put16(out, static_cast<uint16_t>(c));
  put32(out, static_cast<uint32_t>(index.size()));
  for (uint32_t p : index) put32(out, p);
  return out;
}
}  // namespace GroundCache

namespace GroundHash {
void LoadCentroids(const char* cityName, const CollisionMeshView& mesh) {
  Free();
  SetMesh(mesh);
  const std::string name = std::string(cityName) + ".CT3";
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> data = SLAPI::FLOAD(name, &size);
  // A missing file or a negative size skips straight to the build.
  if (data && size >= 0) {
    GroundCacheTables t;
    const std::string why =
        GroundCache::Parse(std::span<const uint8_t>(data.get(), static_cast<size_t>(size)), mesh, &t);
    if (why.empty()) {
      // The parsed tables replace the hash's tables only after the whole file has been accepted.
      Records() = std::move(t.records);
      CellStarts() = t.starts;
      CellCounts() = t.counts;
      IndexList() = std::move(t.index);
      return;
    }
    DebugPrint("%s: %s; rebuilding.\n", name.c_str(), why.c_str());
  }
  DebugPrint("Building centroids.\n");
  BuildFromMesh(mesh);
  // The integer boxes serve the build only.
  Bounds().clear();
  Bounds().shrink_to_fit();
  const std::vector<uint8_t> bytes = GroundCache::Serialize();
  // A failed write is not fatal. The tables built in memory serve this run, and the next run
  // rebuilds them again.
  if (!platform::writeFileAtomic(name, std::span<const uint8_t>(bytes))) {
    DebugPrint("Cannot write %s; the ground data serve this run from memory.\n", name.c_str());
  }
}
}  // namespace GroundHash
