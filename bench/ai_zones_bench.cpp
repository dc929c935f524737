// Visibility-zone lookups along a camera path crossing 200 zones of a
// 1,024-zone table (imploded rows, half of them stored as the XOR
// difference to a neighbour) beside zlib's inflate of the same rows, in
// bytes of rows per second; the camera's row per frame with a zone change
// every 30 frames; "aipoint" and "connect" on a synthetic 10,000-polygon
// floor with walls (offline tools, one run each).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/pairs.h"
#include "client/ai/ai_points.h"
#include "client/ai/nav_graph.h"
#include "client/ai/pvs.h"
#include "client/ai/pvz.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/ground_hash.h"
#include "client/util/random.h"
#include "tools/pvztool/pvz_writer.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

const bench::Pairs kPairs("Ours", "Zlib");

constexpr uint32_t kPolygons = 24000;
constexpr uint32_t kBytes = kPolygons / 8;
constexpr uint32_t kRows = 3;
constexpr int32_t kPathZones = 200;

// Rows as a visibility table looks: runs of seen and unseen polygons, the
// rows of neighbouring zones much alike.
std::vector<pvz_writer::Zone> MakeZones() {
  randomSeed(7);
  std::vector<pvz_writer::Zone> zones = pvz_writer::EmptyZones();
  std::vector<uint8_t> base(kRows * kBytes);
  for (uint32_t i = 0; i < base.size();) {
    const uint32_t run = 1 + randomNext() % 40;
    const uint8_t v = (randomNext() & 1) ? 0xFF : 0x00;
    for (uint32_t k = 0; k < run && i < base.size(); ++k) base[i++] = v;
  }
  for (uint32_t z = 0; z < zones.size(); ++z) {
    pvz_writer::Zone& zone = zones[z];
    zone.rows = kRows;
    zone.bits = base;
    for (int k = 0; k < 60; ++k) zone.bits[randomNext() % zone.bits.size()] ^= uint8_t(1u << (randomNext() % 8));
    if (z % 2 == 1) zone.reference = static_cast<int32_t>(z - 1);
    base = zone.bits;
  }
  return zones;
}

const std::vector<pvz_writer::Zone>& Zones() {
  static const std::vector<pvz_writer::Zone> zones = MakeZones();
  return zones;
}

// The path: 200 zones in a snake over the grid.
std::vector<int32_t> PathZones() {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kPathZones; ++i) {
    const int32_t row = 8 + i / 32, column = (row % 2 == 0) ? i % 32 : 31 - i % 32;
    out.push_back(row * 32 + column);
  }
  return out;
}

void BM_LookupOurs(benchmark::State& state) {
  const std::vector<uint8_t> file = pvz_writer::Pvz(kBytes, Zones());
  const std::vector<int32_t> path = PathZones();
  uint64_t sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PvzTable table(kBytes);
    table.OpenPvz(MemoryPvzSource(file));
    state.ResumeTiming();
    for (int32_t z : path) {
      const uint8_t* row = table.Lookup(z, 0, 1, 2);
      sum += row ? row[7] : 0;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * kPathZones * kRows * kBytes);
}
BENCHMARK(BM_LookupOurs)->Unit(benchmark::kMillisecond);

void BM_LookupZlib(benchmark::State& state) {
  const std::vector<int32_t> path = PathZones();
  std::vector<std::vector<uint8_t>> packed(Zones().size());
  for (int32_t z : path) {
    const std::vector<uint8_t>& raw = Zones()[z].bits;
    uLongf n = compressBound(raw.size());
    packed[z].resize(n);
    compress2(packed[z].data(), &n, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
    packed[z].resize(n);
  }
  std::vector<uint8_t> rows(kRows * kBytes), result(kBytes);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int32_t z : path) {
      uLongf n = rows.size();
      uncompress(rows.data(), &n, packed[z].data(), packed[z].size());
      for (uint32_t i = 0; i < kBytes; ++i) result[i] = rows[i] | rows[kBytes + i] | rows[2 * kBytes + i];
      sum += result[7];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * kPathZones * kRows * kBytes);
}
BENCHMARK(BM_LookupZlib)->Unit(benchmark::kMillisecond);

class NullMesh : public ZonedMesh {
 public:
  int32_t PolyBitsetSize() const override { return kBytes; }
  void SetVisZone(const uint8_t* row) override { last = row; }
  const uint8_t* last = nullptr;
};

// One frame of the camera's row: the camera flies along the path and
// crosses into the next zone every 30 frames.
void BM_CameraFrameOurs(benchmark::State& state) {
  SinCosTables::Build();
  GroundHash::Free();
  GroundMesh ground = MakeBenchCity(3, 10000);
  GroundHash::BuildFromMesh(ground.view());
  auto table = std::make_unique<PvzTable>(kBytes);
  table->OpenPvz(MemoryPvzSource(pvz_writer::Pvz(kBytes, Zones())));
  NullMesh mesh;
  Pvz::Install(std::move(table), &mesh);
  Pvs::Reset();
  const std::vector<int32_t> path = PathZones();
  int64_t frame = 0;
  for (auto _ : state) {
    const int32_t zone = path[(frame / 30) % kPathZones];
    // The zone's centre in world units (grid x 256 / 170), moving a little
    // each frame.
    const int32_t gx = (zone % 32 - 16) * 4096 + 2048 + int32_t(frame % 30), gz = (zone / 32 - 16) * 4096 + 2048;
    const int32_t x = gx * 256 / 170, z = gz * 256 / 170;
    Pvs::UpdateForCamera(x, GroundHash::HeightAt(x, z) - 2000, z);
    ++frame;
  }
  benchmark::DoNotOptimize(mesh.last);
  Pvz::Free();
  GroundHash::Free();
}
BENCHMARK(BM_CameraFrameOurs)->Unit(benchmark::kMicrosecond);

// Links found by a clear line between the circles, a little above them.
class LineTester : public AiConnectionTester {
 public:
  bool Walk(const WorldPoint& a, const WorldPoint& b) override {
    return GroundHash::SegmentClear({a.x, a.y - 200, a.z}, {b.x, b.y - 200, b.z}, false);
  }
  bool Jump(const WorldPoint& a, const WorldPoint& b) override {
    return GroundHash::SegmentClear({a.x, a.y - 1500, a.z}, {b.x, b.y - 1500, b.z}, false);
  }
};

void BM_AipointConnectOurs(benchmark::State& state) {
  SinCosTables::Build();
  GroundHash::Free();
  GroundMesh ground = MakeBenchCity(5, 10000);
  GroundHash::BuildFromMesh(ground.view());
  const auto dir = std::filesystem::temp_directory_path() / "ai_zones_bench";
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  LineTester tester;
  AiPoints::SetConnectionTester(&tester);
  for (auto _ : state) {
    NavGraph::Instance().LoadForMap("BENCH");
    const bool generated = AiPoints::Generate();
    const bool connected = AiPoints::Connect();
    state.counters["circles"] = double(NavGraph::Instance().NodeCount());
    state.counters["links"] = double(NavGraph::Instance().LinkCount());
    state.counters["raw"] = double(NavGraph::Instance().RawPoints() ? NavGraph::Instance().RawPoints()->count() : 0);
    if (!generated || !connected) state.SkipWithError("node file not written");
  }
  AiPoints::SetConnectionTester(nullptr);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  GroundHash::Free();
}
BENCHMARK(BM_AipointConnectOurs)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
