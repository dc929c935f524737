// The ground beside its references: a brute-force scan of every polygon
// and, when installed, Bullet's triangle-mesh ray tests and GSL's spline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/ground_cache.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/ground/spline_path.h"
#include "client/sim/physical_object.h"
#include "tools/sample_ground/sample_ground.h"

#ifdef VORANTIS_BENCH_BULLET
#include <btBulletCollisionCommon.h>
#endif
#ifdef VORANTIS_BENCH_GSL
#include <gsl/gsl_spline.h>
#endif

namespace {

// Times ground queries on a generated city mesh and compares them with reference methods. A City
// is built once on first use and holds the mesh, its spatial hash, and a fixed set of query points
// and segments; every ground benchmark reaches it through city(). Height, contact and segment
// queries go through GroundHash, the scan benchmark tests polygons directly, the build benchmarks
// rebuild the hash, and the cache benchmark parses a serialized copy of it. When the Bullet option
// is on, BulletCity splits the same mesh into triangles inside a collision world for ray tests,
// and the GSL option adds its spline beside CubicSpline.
struct City {
  GroundMesh mesh = MakeBenchCity(1, 30000);
  std::vector<WorldPoint> points;
  std::vector<std::pair<WorldPoint, WorldPoint>> segments;
  City() {
    // The sine and cosine tables are built first because the segment loop below reads TableSin and
    // TableCos.
    SinCosTables::Build();
    HeightGrid::Free();
    GroundHash::BuildFromMesh(mesh.view());
    // A fixed-seed linear congruential generator makes every run query the same inputs; next()
    // keeps bits 16 to 30 of the state, so it returns 0 to 32767.
    uint32_t s = 12345;
    auto next = [&] {
      s = s * 214013u + 2531011u;
      return static_cast<int32_t>((s >> 16) & 0x7FFF);
    };
    // Point x and z values run from -65536 to 65532 in steps of 4, and every point has y = -200;
    // for example, next() = 16384 gives 0.
    for (int i = 0; i < 100000; ++i) points.push_back({next() * 4 - 65536, -200, next() * 4 - 65536});
    for (int i = 0; i < 10000; ++i) {
      // Unary minus applies before %, so -next() % 3000 lies in -2999..0 and the start y lies in
      // -3099..-100.
      const WorldPoint a{next() * 4 - 65536, -next() % 3000 - 100, next() * 4 - 65536};
      const int32_t len = 2000 + next() % 38001;
      // Masking with 4095 gives a heading index from 0 to 4095 into the tables; the segment length
      // above ranges from 2000 to 40000.
      const int32_t h = next() & 4095;
      const WorldPoint b{a.x + static_cast<int32_t>(TableSin(h) * len), a.y - 500,
                         a.z + static_cast<int32_t>(TableCos(h) * len)};
      segments.push_back({a, b});
    }
  }
};

// The function-local static builds the City on the first call, so each benchmark that calls city()
// before its timed loop keeps the setup out of the timing.
City& city() {
  static City c;
  return c;
}

void BM_HeightAt(benchmark::State& state) {
  City& c = city();
  for (auto _ : state) {
    int64_t sum = 0;
    // The heights are summed into a value passed to DoNotOptimize, which stops the compiler from
    // dropping the queries.
    for (const WorldPoint& p : c.points) sum += GroundHash::HeightAt(p.x, p.z);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.points.size()));
}
BENCHMARK(BM_HeightAt)->Unit(benchmark::kMillisecond);

// Every polygon for every point: 1,000 of the queries.
void BM_HeightAtScan(benchmark::State& state) {
  City& c = city();
  const auto view = c.mesh.view();
  for (auto _ : state) {
    int64_t sum = 0;
    // Only the first 1000 points are used because every query tests every polygon; the item count
    // below matches that 1000.
    for (size_t i = 0; i < 1000; ++i) {
      const WorldPoint& p = c.points[i];
      int32_t best = 0;
      for (const MeshPolygon& poly : view.polygons) {
        // Polygons whose ny is -0.2 or above are skipped, so only the others can supply a height.
        if (poly.ny >= -0.2f) continue;
        const int32_t h = PlaneHeightAt(poly, p.x, p.z);
        // best starts at 0 and keeps the lowest plane height at or below it among the polygons
        // that contain the point in XZ. The height test comes first, so the costlier containment
        // test runs only for candidates. Covering heights of -50 and then -300 leave -300, a
        // covering +40 is never taken, and a point that no polygon covers adds 0.
        if (h <= best && InsideXZ(PolygonVertices(view, poly), static_cast<float>(p.x), static_cast<float>(p.z))) best = h;
      }
      sum += best;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HeightAtScan)->Unit(benchmark::kMillisecond);

void BM_GroundContact(benchmark::State& state) {
  City& c = city();
  PhysicalObject o;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const WorldPoint& p : c.points) {
      // position and saved are set to the same point for each query; out receives the contact
      // polygon but is not read.
      o.position = p;
      o.saved = p;
      const MeshPolygon* out = nullptr;
      sum += GroundHash::GroundContact(o, &out);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.points.size()));
}
BENCHMARK(BM_GroundContact)->Unit(benchmark::kMillisecond);

void BM_SegmentClear(benchmark::State& state) {
  City& c = city();
  for (auto _ : state) {
    int64_t clear = 0;
    for (const auto& s : c.segments) clear += GroundHash::SegmentClear(s.first, s.second, false);
    benchmark::DoNotOptimize(clear);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.segments.size()));
}
BENCHMARK(BM_SegmentClear)->Unit(benchmark::kMillisecond);

void BM_BuildBinned(benchmark::State& state) {
  // city() is called only for its one-time setup, so the timed loop holds nothing but Build().
  city();
  for (auto _ : state) GroundHash::Build();
}
BENCHMARK(BM_BuildBinned)->Unit(benchmark::kMillisecond);

// The build and the per-cell tables the queries read, laid out on the
// first query after it.
void BM_BuildWithQueryTables(benchmark::State& state) {
  city();
  for (auto _ : state) {
    GroundHash::Build();
    benchmark::DoNotOptimize(GroundHash::HeightAt(0, 0));
  }
}
BENCHMARK(BM_BuildWithQueryTables)->Unit(benchmark::kMillisecond);

void BM_BuildCellByCell(benchmark::State& state) {
  city();
  for (auto _ : state) GroundHash::BuildCellByCell();
}
// Iterations(1) runs this build exactly once instead of letting the library choose a count.
BENCHMARK(BM_BuildCellByCell)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CacheParse(benchmark::State& state) {
  City& c = city();
  // Build and Serialize run once before the loop, so only Parse is timed; each iteration parses
  // into fresh tables, so no parsed state carries over.
  GroundHash::Build();
  const std::vector<uint8_t> bytes = GroundCache::Serialize();
  for (auto _ : state) {
    GroundCacheTables t;
    benchmark::DoNotOptimize(GroundCache::Parse(bytes, c.mesh.view(), &t));
  }
}
BENCHMARK(BM_CacheParse)->Unit(benchmark::kMillisecond);

void BM_Spline(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<double> xs(n), ys(n), second(n);
  for (int32_t i = 0; i < n; ++i) {
    xs[i] = i;
    ys[i] = std::sin(i * 0.3);
  }
  for (auto _ : state) {
    // Prepare runs inside the loop, so every iteration pays for filling second as well as for the
    // evaluations.
    CubicSpline::Prepare(n, xs.data(), ys.data(), 1.0, 1.0, second.data());
    double sum = 0;
    // The 30 sample positions are k*(n-1)/30 for k = 0..29, so they start at the first knot and
    // stay below the last one. With n = 30 the step is 29/30, about 0.967; with n = 2 it is 1/30.
    for (int32_t k = 0; k < 30; ++k) sum += CubicSpline::Evaluate(xs.data(), ys.data(), second.data(), n, k * (n - 1) / 30.0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Spline)->Arg(2)->Arg(30);

#ifdef VORANTIS_BENCH_GSL
void BM_SplineGsl(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<double> xs(n), ys(n);
  for (int32_t i = 0; i < n; ++i) {
    xs[i] = i;
    ys[i] = std::sin(i * 0.3);
  }
  // GSL's natural spline needs 3 knots; 2 knots use its linear interpolation.
  const gsl_interp_type* type = n >= 3 ? gsl_interp_cspline : gsl_interp_linear;
  // The accelerator and spline are allocated once outside the loop, so only init and eval are
  // timed, matching Prepare and Evaluate above.
  gsl_interp_accel* acc = gsl_interp_accel_alloc();
  gsl_spline* spline = gsl_spline_alloc(type, static_cast<size_t>(n));
  for (auto _ : state) {
    gsl_spline_init(spline, xs.data(), ys.data(), static_cast<size_t>(n));
    double sum = 0;
    for (int32_t k = 0; k < 30; ++k) sum += gsl_spline_eval(spline, k * (n - 1) / 30.0, acc);
    benchmark::DoNotOptimize(sum);
  }
  gsl_spline_free(spline);
  gsl_interp_accel_free(acc);
}
BENCHMARK(BM_SplineGsl)->Arg(2)->Arg(30);
#endif

#ifdef VORANTIS_BENCH_BULLET
// Member order matters: dispatcher takes config's address in its initializer, and destruction in
// reverse order removes the object and world before the broadphase, dispatcher, shape and
// triangles they use.
struct BulletCity {
  btTriangleMesh triangles;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btCollisionWorld> world;
  btCollisionObject object;
  BulletCity() {
    const auto view = city().mesh.view();
    for (const MeshPolygon& poly : view.polygons) {
      const auto v = PolygonVertices(view, poly);
      // Each polygon becomes a fan of triangles (v0, vi, vi+1), so k vertices give k-2 triangles;
      // a pentagon gives 3, and a polygon with fewer than three vertices adds none.
      for (size_t i = 1; i + 1 < v.size(); ++i) {
        triangles.addTriangle(btVector3(v[0].x, v[0].y, v[0].z), btVector3(v[i].x, v[i].y, v[i].z),
                              btVector3(v[i + 1].x, v[i + 1].y, v[i + 1].z));
      }
    }
    // The shape is created only after every triangle is added; true enables Bullet's quantized
    // AABB compression.
    shape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
    world = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &config);
    object.setCollisionShape(shape.get());
    world->addCollisionObject(&object);
    // updateAabbs gives the broadphase the object's bounds before the first rayTest.
    world->updateAabbs();
  }
};
BulletCity& bullet() {
  // The world is built on the first call, which itself calls city(), so Bullet sees the same mesh
  // as GroundHash.
  static BulletCity b;
  return b;
}

void BM_BulletRayDown(benchmark::State& state) {
  City& c = city();
  BulletCity& b = bullet();
  for (auto _ : state) {
    double sum = 0;
    for (const WorldPoint& p : c.points) {
      // A vertical ray runs from y -20000 to 1000 through the point's x and z. The closest-hit
      // callback keeps the hit nearest the start, and a miss adds 0.
      btCollisionWorld::ClosestRayResultCallback hit(btVector3(p.x, -20000, p.z), btVector3(p.x, 1000, p.z));
      b.world->rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
      sum += hit.hasHit() ? hit.m_hitPointWorld.y() : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.points.size()));
}
BENCHMARK(BM_BulletRayDown)->Unit(benchmark::kMillisecond);

void BM_BulletSegment(benchmark::State& state) {
  City& c = city();
  BulletCity& b = bullet();
  for (auto _ : state) {
    int64_t clear = 0;
    for (const auto& s : c.segments) {
      const btVector3 from(s.first.x, s.first.y, s.first.z), to(s.second.x, s.second.y, s.second.z);
      btCollisionWorld::ClosestRayResultCallback hit(from, to);
      b.world->rayTest(from, to, hit);
      // Misses are counted, which is the same quantity BM_SegmentClear sums.
      clear += !hit.hasHit();
    }
    benchmark::DoNotOptimize(clear);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.segments.size()));
}
BENCHMARK(BM_BulletSegment)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
