// The object grid's neighbour search against testing every pair, the
// integer heading against a plain atan2f, and one world step over full pools
// against updating the same objects straight from arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/angle_math.h"
#include "client/sim/object_grid.h"
#include "client/sim/pool_sizes.h"
#include "client/sim/world.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("Grid HeadingTo FullPools", "AllPairs Atan2f ReferenceArrays");

struct Body;

// A vertical cylinder test on x and z, as cheap as the real narrow phase.
struct BodyEntry : GridEntryBase<Body> {
  using Object = Body;
  static int32_t ObjectX(const Body& b);
  static int32_t ObjectZ(const Body& b);
  static int32_t ObjectId(const Body& b);
  static GridFilterInfo FilterInfo(const Body& b);
  static void ClearCollision(Body& b);
  void Init() {}
  // Test ignores the top flag. On a touch it records this entry in mover.collider and returns
  // true; otherwise it leaves the mover unchanged.
  bool Test(Body& mover, bool top);
  void Step() {}
};

struct Body {
  int32_t id;
  int32_t x;
  int32_t z;
  int32_t radius;
  GridFilterInfo info;
  BodyEntry* collider;
};

int32_t BodyEntry::ObjectX(const Body& b) {
  return b.x;
}
int32_t BodyEntry::ObjectZ(const Body& b) {
  return b.z;
}
int32_t BodyEntry::ObjectId(const Body& b) {
  return b.id;
}
GridFilterInfo BodyEntry::FilterInfo(const Body& b) {
  return b.info;
}
// Forgets any collider recorded by an earlier Test.
void BodyEntry::ClearCollision(Body& b) {
  b.collider = nullptr;
}

// The distance is computed in 64 bits because spread coordinates reach ±131071. dx can then be
// about 262142 and dx² about 6.9 × 10^10, beyond int32. The test uses <=, so two radius-150 bodies
// exactly 300 apart count as touching.
bool touching(const Body& a, const Body& b) {
  const int64_t dx = int64_t{a.x} - b.x;
  const int64_t dz = int64_t{a.z} - b.z;
  const int64_t r = int64_t{a.radius} + b.radius;
  return dx * dx + dz * dz <= r * r;
}

bool BodyEntry::Test(Body& mover, bool) {
  if (!touching(mover, *object)) return false;
  mover.collider = this;
  return true;
}

constexpr int kBodies = 1000;

// Clustered: 1000 units packed into a square 24000 units across (about a
// dozen cells); spread: scattered over the whole map.
std::vector<Body> makeBodies(bool clustered) {
  // The fixed seed gives the grid and all-pairs benchmarks identical bodies for the same argument.
  // Ids start at 100, every radius is 150, and one filter field alternates with i & 1.
  std::mt19937 rng(12345);
  const int32_t half = clustered ? 12000 : 0x1FFFF;
  std::uniform_int_distribution<int32_t> pos(-half, half);
  std::vector<Body> bodies(kBodies);
  for (int i = 0; i < kBodies; ++i) {
    bodies[i] =
        Body{i + 100, pos(rng), pos(rng), 150, GridFilterInfo{true, 2, i & 1, 0, false}, nullptr};
  }
  return bodies;
}

void BM_GridCollide(benchmark::State& state) {
  std::vector<Body> bodies = makeBodies(state.range(0) != 0);
  auto grid = std::make_unique<ObjectGrid<BodyEntry>>();
  grid->Init();
  // All bodies are inserted once before timing, and none moves afterwards, so every iteration
  // queries the same grid.
  for (Body& b : bodies) grid->Insert(&b);
  int64_t hits = 0;
  for (auto _ : state) {
    // Each body asks the grid for its neighbours; hits accumulate across iterations and are kept
    // observable only after the loop.
    for (Body& b : bodies) hits += grid->CollideNeighbours(b, -1);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kBodies);
  state.SetLabel(state.range(0) ? "clustered" : "spread");
}
BENCHMARK(BM_GridCollide)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Baseline: each body scans every other body, skipping itself and pairs the filter rejects, and
// stops at its first touch. A pass therefore counts at most one hit per body and makes up to 1000
// × 999 checks.
void BM_AllPairsCollide(benchmark::State& state) {
  std::vector<Body> bodies = makeBodies(state.range(0) != 0);
  int64_t hits = 0;
  for (auto _ : state) {
    for (Body& b : bodies) {
      for (const Body& other : bodies) {
        if (&other == &b) continue;
        if (GridCollisionFilter(b.info, other.info) == GridFilterResult::kSkip) continue;
        if (touching(b, other)) {
          ++hits;
          break;
        }
      }
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kBodies);
  state.SetLabel(state.range(0) ? "clustered" : "spread");
}
BENCHMARK(BM_AllPairsCollide)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// 4096 offsets with x and z in ±200000 and y always 0, regenerated identically by both heading
// benchmarks.
std::vector<WorldPoint> makeOffsets() {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int32_t> d(-200000, 200000);
  std::vector<WorldPoint> points(4096);
  for (auto& p : points) p = WorldPoint{d(rng), 0, d(rng)};
  return points;
}

void BM_HeadingTo(benchmark::State& state) {
  const std::vector<WorldPoint> points = makeOffsets();
  const WorldPoint origin{0, 0, 0};
  for (auto _ : state) {
    int32_t sum = 0;
    for (const WorldPoint& p : points) sum += HeadingTo(origin, p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_HeadingTo);

void BM_Atan2f(benchmark::State& state) {
  const std::vector<WorldPoint> points = makeOffsets();
  for (auto _ : state) {
    int32_t sum = 0;
    for (const WorldPoint& p : points) {
      // atan2f takes x first, so the angle is measured from the z axis. The scaled, rounded angle
      // is masked into 0..4095, which also wraps negatives: −1 & 4095 = 4095. The sum therefore
      // stays below 4096 × 4095 = 16,773,120.
      sum += static_cast<int32_t>(std::lrintf(
                 ::atan2f(static_cast<float>(p.x), static_cast<float>(p.z)) * 651.8984f)) &
             4095;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_Atan2f);

// Full pools: 200 shots, 800 smoke emitters, 500 drops and 680 units of
// every kind, all lasting the whole run.
void fillWorld() {
  // A fixed seed and freshly initialised message system, id registry and world come before any
  // entity is created.
  randomSeed(1);
  MessageSystem::Init();
  IdRegistry::Init();
  World::Init();
  auto units = [](int32_t type, int32_t subtype, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // Unit i of each kind is placed at x = 64i, z = 32i, and its last argument cycles through
      // 0..3.
      World::CreateEntity(type, subtype, -2, i * 64, 0, i * 32, 0, 0, 0, -1, 0, i % 4);
    }
  };
  units(E_HTANK, 0, kVehicleUnitCapacity);
  units(E_BASED, 0, kDefenceUnitCapacity);
  units(E_TOWER, 0, kTowerUnitCapacity);
  units(E_RAVEN, 0, kAircraftUnitCapacity);
  units(E_MINE1, 0, kMineUnitCapacity);
  units(E_OUTPOST, 0, kOutpostUnitCapacity);
  units(E_MODULE, 40, kModuleUnitCapacity);
  // Fires until FireProjectile fails, then gives every shot the largest lifetime so none expires
  // in the run.
  while (World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 20, -1, 119, 0, 1)) {
  }
  for (Projectile* p = World::Projectiles()->head(); p; p = PooledList<Projectile>::after(p)) {
    p->lifetime = 0x7FFFFFFF;
  }
  // Spawns smoke until spawning fails or the emitter count reaches kSmokeEmitterCapacity,
  // whichever comes first.
  while (World::SpawnSmoke(E_BLACKSMOKERING, 0, 0, 0, 0) &&
         World::SmokeEmitters()->count() < kSmokeEmitterCapacity) {
  }
  // Takes raindrops until the pool hands out no node, giving each the largest ground height.
  while (Raindrop* r = World::Raindrops()->NewNode()) {
    r->Spawn(0, 0, 0);
    r->groundHeight = 0x7FFFFFFF;
  }
}

// Shuts the subsystems down, clearing message handlers before the message system itself, so the
// next fillWorld starts from empty pools.
void emptyWorld() {
  World::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
}

// Fixed at 1000 iterations. The entities counter sums the live counts of all ten pools after the
// run.
void BM_WorldStepFullPools(benchmark::State& state) {
  fillWorld();
  for (auto _ : state) World::UpdateAll();
  state.counters["entities"] = World::Projectiles()->count() + World::SmokeEmitters()->count() +
                               World::Raindrops()->count() + World::Vehicles()->count() +
                               World::Defences()->count() + World::Towers()->count() +
                               World::Aircraft()->count() + World::Mines()->count() +
                               World::Outposts()->count() + World::Modules()->count();
  emptyWorld();
}
BENCHMARK(BM_WorldStepFullPools)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Copies a pooled list's node pointers in list order.
template <class T>
std::vector<T*> collect(PooledList<T>* list) {
  std::vector<T*> out;
  for (T* e = list->head(); e; e = PooledList<T>::after(e)) out.push_back(e);
  return out;
}

// The same objects and updates without the lists, the cursor and the kinds'
// dispatch: what a step costs beyond the objects' own work.
void BM_WorldStepReferenceArrays(benchmark::State& state) {
  fillWorld();
  const auto shots = collect(World::Projectiles());
  const auto smoke = collect(World::SmokeEmitters());
  const auto rain = collect(World::Raindrops());
  // Units from seven pools are gathered as Unit* so a single loop calls Update on each.
  std::vector<Unit*> units;
  for (auto* u : collect(World::Towers())) units.push_back(u);
  for (auto* u : collect(World::Aircraft())) units.push_back(u);
  for (auto* u : collect(World::Mines())) units.push_back(u);
  for (auto* u : collect(World::Outposts())) units.push_back(u);
  for (auto* u : collect(World::Vehicles())) units.push_back(u);
  for (auto* u : collect(World::Defences())) units.push_back(u);
  for (auto* u : collect(World::Modules())) units.push_back(u);
  // Updates run in a fixed order: shots, units, smoke, then rain. Results are only kept
  // observable, and the arrays never change during the run.
  for (auto _ : state) {
    for (Projectile* p : shots) benchmark::DoNotOptimize(p->Update());
    for (Unit* u : units) benchmark::DoNotOptimize(u->Update());
    for (SmokeEmitter* e : smoke) benchmark::DoNotOptimize(e->Update());
    for (Raindrop* r : rain) benchmark::DoNotOptimize(r->Update());
  }
  emptyWorld();
}
BENCHMARK(BM_WorldStepReferenceArrays)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The tables are built once, before benchmark setup and any benchmark.
  SinCosTables::Build();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
