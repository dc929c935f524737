// City buildings and positional sound: grouping a generated city of 30,000
// polygons into 512 buildings beside a naive std::map grouping; destroying a
// 60-polygon building through the per-building index beside a scan of every
// polygon; and audibility, volume and pan of 10,000 points beside the same
// in float with std::sqrt and std::atan2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "bench/pairs.h"
#include "client/core/sfx.h"
#include "client/sim/city_buildings.h"
#include "client/sim/physical_object.h"

namespace {

const bench::Pairs kPairs("Ours", "Map Scan Float");

constexpr int32_t kPolygons = 30000;
constexpr int32_t kBuildings = 512;

// Building b owns polygons in runs spread over the mesh; building 7 has 60.
std::vector<CityPolygon> makeCity() {
  std::vector<CityPolygon> mesh(kPolygons);
  uint32_t seed = 12345;
  for (int32_t i = 0; i < kPolygons; ++i) {
    seed = seed * 214013u + 2531011u;
    CityPolygon& p = mesh[static_cast<size_t>(i)];
    int32_t b = static_cast<int32_t>((seed >> 16) % kBuildings);
    if (b == 7) b = 8;
    if (i < 60 * 100 && i % 100 == 0) b = 7;
    p.material = b < 257 ? 1000 + b : (b % 2 ? 1000 + b : b + 1744);
    p.flags = (i % 3 == 0) ? 0x100u : 0x80u;
    for (int v = 0; v < 4; ++v)
      for (int k = 0; k < 3; ++k)
        p.vertices[v][k] = static_cast<float>((b * 1000) % 90000 + v * 37 + k * 11 + (i & 63));
  }
  return mesh;
}

// Hands out objects without a world.
class BenchServices : public CityBuildingServices {
 public:
  PhysicalObject* CreateStaticObject(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                     int32_t) override {
    object_.id = next_++;
    return &object_;
  }
  void SetShielded(PhysicalObject*, bool) override {}
  void ThrowParticles(const CityPolygon&) override {}
  bool GlowsNear(const int32_t*, int32_t) override { return glowsNear; }
  void RemoveGlowsNear(std::span<const WorldPoint>, int32_t) override {}
  // Whether the building has lamps near it (the bench's glows remove
  // nothing either way).
  bool glowsNear = false;

 private:
  PhysicalObject object_;
  int32_t next_ = 1;
};

void BM_CityInitOurs(benchmark::State& state) {
  std::vector<CityPolygon> mesh = makeCity();
  BenchServices services;
  CityBuildings city;
  for (auto _ : state) {
    city.Init(mesh, 2, &services);
    benchmark::DoNotOptimize(city.At(7).box[0]);
  }
}
BENCHMARK(BM_CityInitOurs);

// The naive grouping: a map of building to polygon list, boxes from it.
void BM_CityInitMap(benchmark::State& state) {
  std::vector<CityPolygon> mesh = makeCity();
  for (auto _ : state) {
    std::map<int, std::vector<int>> groups;
    for (int32_t i = 0; i < kPolygons; ++i) {
      const int32_t b = CityBuildings::BuildingOfMaterial(mesh[static_cast<size_t>(i)].material);
      if (b < 0) continue;
      mesh[static_cast<size_t>(i)].flags |= 0x2u | static_cast<uint32_t>(b) << 16;
      groups[b].push_back(i);
    }
    int32_t boxes[kBuildings][6] = {};
    for (const auto& [b, list] : groups) {
      bool first = true;
      for (int p : list) {
        const CityPolygon& poly = mesh[static_cast<size_t>(p)];
        for (int v = 0; v < CityPolygonVertexCount(poly.flags); ++v)
          for (int k = 0; k < 3; ++k) {
            const int32_t c = static_cast<int32_t>(std::lround(poly.vertices[v][k]));
            if (first || c < boxes[b][k]) boxes[b][k] = c;
            if (first || c > boxes[b][k + 3]) boxes[b][k + 3] = c;
          }
        first = false;
      }
    }
    benchmark::DoNotOptimize(boxes[7][0]);
  }
}
BENCHMARK(BM_CityInitMap);

// Argument 1: glows stand near the building, so its vertices are swept.
void BM_DestroyOurs(benchmark::State& state) {
  std::vector<CityPolygon> mesh = makeCity();
  BenchServices services;
  services.glowsNear = state.range(0) != 0;
  CityBuildings city;
  for (auto _ : state) {
    city.Init(mesh, 2, &services);
    const auto start = std::chrono::steady_clock::now();
    city.Destroyed(7);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DestroyOurs)->Arg(0)->Arg(1)->UseManualTime()->Iterations(500);

// The scan: every polygon's building word compared with the one destroyed.
void BM_DestroyScan(benchmark::State& state) {
  std::vector<CityPolygon> mesh = makeCity();
  BenchServices services;
  services.glowsNear = state.range(0) != 0;
  CityBuildings city;
  city.Init(mesh, 2, &services);
  const int32_t* box = city.At(7).box;
  std::vector<WorldPoint> points;
  std::vector<uint8_t> hidden(kBuildings);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The same work as ours: the building's hidden byte, particles, the
    // vertices gathered for one glow sweep.
    int32_t thrown = 0;
    CityBuildingServices& s = services;
    points.clear();
    const bool sweep = s.GlowsNear(box, 800);
    hidden[7] = 1;
    for (CityPolygon& p : mesh) {
      if ((p.flags & 0x2u) == 0 || (p.flags >> 16) != 7u) continue;
      if (thrown < 20) {
        s.ThrowParticles(p);
        ++thrown;
      }
      if (!sweep) continue;
      for (int v = 0; v < CityPolygonVertexCount(p.flags); ++v)
        points.push_back({static_cast<int32_t>(p.vertices[v][0]), static_cast<int32_t>(p.vertices[v][1]),
                          static_cast<int32_t>(p.vertices[v][2])});
    }
    if (!points.empty()) s.RemoveGlowsNear(points, 800);
    benchmark::DoNotOptimize(thrown);
    benchmark::DoNotOptimize(hidden.data());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DestroyScan)->Arg(0)->Arg(1)->UseManualTime()->Iterations(500);

struct Point {
  int32_t x, y, z;
};

std::vector<Point> points() {
  std::vector<Point> out;
  uint32_t seed = 99;
  for (int i = 0; i < 10000; ++i) {
    seed = seed * 214013u + 2531011u;
    const int32_t x = static_cast<int32_t>(seed >> 8) % 60000 - 30000;
    seed = seed * 214013u + 2531011u;
    const int32_t z = static_cast<int32_t>(seed >> 8) % 60000 - 30000;
    out.push_back({x, 0, z});
  }
  return out;
}

void BM_HearOurs(benchmark::State& state) {
  const std::vector<Point> pts = points();
  Sfx::SetListener(0, 0, 0, 300);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Point& p : pts) {
      const Sfx::Heard h = Sfx::HearPoint(p.x, p.y, p.z);
      sum += h.volume + h.pan;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HearOurs);

void BM_HearFloat(benchmark::State& state) {
  const std::vector<Point> pts = points();
  const float heading = 300.0f * 6.2831853f / 4096.0f;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Point& p : pts) {
      const float dx = static_cast<float>(p.x / 4), dy = static_cast<float>(p.y / 4),
                  dz = static_cast<float>(p.z / 4);
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d >= 12000.0f) {
        sum += 64;
        continue;
      }
      const int32_t volume = 105 - static_cast<int32_t>(d) / 96;
      float r = std::atan2(dx, dz) - heading;
      r = std::remainder(r, 6.2831853f);
      if (r > 1.5707963f) r = 3.1415926f - r;
      if (r < -1.5707963f) r = -3.1415926f - r;
      const int32_t pan = d < 300.0f ? 64 : 127 - static_cast<int32_t>(64 + r * 40.743665f);
      sum += volume + pan;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HearFloat);

}  // namespace
BENCHMARK_MAIN();
