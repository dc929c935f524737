// One world step over full pools of the real unit kinds against updating the
// same units straight from arrays with the base update only; the towers'
// energy for a squad of pods against a plain loop over float records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/pairs.h"
#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/aircraft_ground.h"
#include "client/sim/drop_requests.h"
#include "client/sim/pool_sizes.h"
#include "client/sim/tower_list.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("RealKinds TowerPower", "BaseUpdateArrays NaiveTowerLoop");

struct Clock : ClientServices {
  uint32_t GameTicks() override { return ticks; }
  uint32_t ticks = 0;
};
Clock gClock;

// Registers gClock, resets the game values, installs flat ground (height 0 and rectangle minimum 0
// everywhere) for aircraft, and initialises subsystems before any unit is created.
void fillUnits() {
  randomSeed(1);
  setClientServices(&gClock);
  ResetGameValues();
  AircraftGround flat;
  flat.heightAt = [](int32_t, int32_t) { return 0; };
  flat.minOverRect = [](int32_t, int32_t, int32_t, int32_t) { return 0; };
  setAircraftGround(flat);
  MessageSystem::Init();
  IdRegistry::Init();
  TimedMessages::Init();
  World::Init();
  DropRequests::Init();
  auto units = [](int32_t type, int32_t subtype, int32_t n, uint32_t status) {
    for (int32_t i = 0; i < n; ++i) {
      // Unit i goes to x = 640i, z = 320i. Its status and last argument both carry i % 4 in their
      // low bits.
      World::CreateEntity(type, subtype, -2, i * 640, 0, i * 320, 0, 0, 0, -1,
                          status | static_cast<uint32_t>(i % 4), i % 4);
    }
  };
  units(E_HTANK, 0, kVehicleUnitCapacity, 0);
  // Defences are fixed at 40 rather than a pool capacity.
  units(E_BASED, 0, 40, 0);
  units(E_RAVEN, 0, kAircraftUnitCapacity, 0);
  units(E_TOWER, 0, kTowerRecordCapacity, 0);
  units(E_MODULE, 40, kModuleUnitCapacity, 0);
  // Ten elevators at height 3000 and ten outposts at z = 9000, spaced 5000 apart in x.
  for (int32_t i = 0; i < 10; ++i) {
    World::CreateEntity(E_ELEVATOR, 0, -2, i * 5000, 3000, 0, 0, 0, 0, -1, 0, 1);
    World::CreateEntity(E_OUTPOST, 0, -2, i * 5000, 0, 9000, 0, 0, 0, -1, 0, 1);
  }
  // Send every raven somewhere far so that it probes ahead each tick.
  for (AircraftUnit* a = World::Aircraft()->head(); a; a = PooledList<AircraftUnit>::after(a)) {
    a->GoTo({a->position.x + 900000, 0, a->position.z + 700000}, -1);
  }
}

// Tears down in reverse, then restores default aircraft ground and clears client services so
// gClock is not left registered.
void emptyUnits() {
  DropRequests::Shutdown();
  World::Shutdown();
  TimedMessages::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
  setAircraftGround(AircraftGround{});
  setClientServices(nullptr);
}

int32_t unitCount() {
  return World::Vehicles()->count() + World::Defences()->count() + World::Towers()->count() +
         World::Aircraft()->count() + World::Outposts()->count() + World::Modules()->count();
}

// Each iteration advances the clock one tick, delivers due timed messages, then updates the world.
// Over 2000 fixed iterations the clock advances by 2000 ticks.
void BM_StepRealKinds(benchmark::State& state) {
  fillUnits();
  for (auto _ : state) {
    ++gClock.ticks;
    TimedMessages::DeliverDue();
    World::UpdateAll();
  }
  state.counters["units"] = unitCount();
  emptyUnits();
}
BENCHMARK(BM_StepRealKinds)->Iterations(2000)->Unit(benchmark::kMicrosecond);

template <class T>
void collect(PooledList<T>* list, std::vector<Unit*>* out) {
  for (T* e = list->head(); e; e = PooledList<T>::after(e)) out->push_back(e);
}

// The same units, each given only the base update from a flat array.
void BM_StepBaseUpdateArrays(benchmark::State& state) {
  fillUnits();
  std::vector<Unit*> units;
  collect(World::Vehicles(), &units);
  collect(World::Defences(), &units);
  collect(World::Towers(), &units);
  collect(World::Aircraft(), &units);
  collect(World::Outposts(), &units);
  collect(World::Modules(), &units);
  for (auto _ : state) {
    // The qualified call runs Unit's own Update, not any kind's override.
    for (Unit* u : units) benchmark::DoNotOptimize(u->Unit::Update());
  }
  state.counters["units"] = static_cast<double>(units.size());
  emptyUnits();
}
BENCHMARK(BM_StepBaseUpdateArrays)->Iterations(2000)->Unit(benchmark::kMicrosecond);

constexpr int32_t kPods = 64;

struct PodPoint {
  int32_t x, z, team;
};

// Pod i sits at x = 3000i − 90000, z = 1700i − 50000, with team i % 4. For example, pod 0 is at
// (−90000, −50000) and pod 63 at (99000, 57100).
std::vector<PodPoint> pods() {
  std::vector<PodPoint> out;
  for (int32_t i = 0; i < kPods; ++i) out.push_back({i * 3000 - 90000, i * 1700 - 50000, i % 4});
  return out;
}

// Uses TowerList alone, without the world. Tower i sits at x = 1500i − 96000 in one of 16 rows
// 6000 apart, and its status holds i % 4 in both the top two and the low bits. Every record is
// then marked active.
void BM_TowerPower(benchmark::State& state) {
  setClientServices(&gClock);
  ResetGameValues();
  MessageSystem::Init();
  TimedMessages::Init();
  TowerList::Init();
  for (int32_t i = 0; i < kTowerRecordCapacity; ++i) {
    TowerList::Add(i + 1, i * 1500 - 96000, (i % 16) * 6000 - 48000,
                   (static_cast<uint32_t>(i % 4) << 30) | static_cast<uint32_t>(i % 4));
  }
  for (TowerRecord* r = TowerList::Records()->head(); r; r = PooledList<TowerRecord>::after(r)) {
    r->active = 1;
  }
  const std::vector<PodPoint> squad = pods();
  for (auto _ : state) {
    int64_t sum = 0;
    // Sums Power for each pod in the squad, with the same last two arguments for every call.
    for (const PodPoint& p : squad) sum += TowerList::Power(p.x, p.z, p.team, 0, false);
    benchmark::DoNotOptimize(sum);
  }
  TowerList::Shutdown();
  TimedMessages::Shutdown();
  MessageSystem::Shutdown();
  setClientServices(nullptr);
}
BENCHMARK(BM_TowerPower);

// A plain loop over float records with the same rule.
struct FloatTower {
  float x, z;
  int32_t state, team;
  bool active;
};

void BM_NaiveTowerLoop(benchmark::State& state) {
  std::vector<FloatTower> towers;
  for (int32_t i = 0; i < kTowerRecordCapacity; ++i) {
    towers.push_back({static_cast<float>(i * 1500 - 96000),
                      static_cast<float>((i % 16) * 6000 - 48000), i % 4, i % 4, true});
  }
  const std::vector<PodPoint> squad = pods();
  // Both squares are 112000². A tower at or beyond that distance is skipped; otherwise v = p2/d2,
  // capped at 10^6. d2 is floored at 0.001, so a tower on the pod gives 10^6 rather than dividing
  // by zero. At a distance of 56000, v = 4.
  const float r2 = 112000.0f * 112000.0f;
  const float p2 = 112000.0f * 112000.0f;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const PodPoint& p : squad) {
      int64_t s = 0;
      for (const FloatTower& t : towers) {
        if (!t.active) continue;
        const float dx = static_cast<float>(p.x) - t.x;
        const float dz = static_cast<float>(p.z) - t.z;
        const float d2 = dx * dx + dz * dz;
        if (!(d2 < r2)) continue;
        const int32_t v = static_cast<int32_t>(std::min(p2 / std::max(d2, 0.001f), 1000000.0f));
        if (t.team == p.team) {
          // For the same team, state 1 doubles v, state 2 adds nothing, state 3 adds two thirds,
          // and any other state adds v. For another team only state 2 counts, subtracting half
          // with truncation toward zero, so v = 5 gives −2.
          s += t.state == 1 ? 2 * v : t.state == 2 ? 0 : t.state == 3 ? 2 * v / 3 : v;
        } else if (t.state == 2) {
          s += v / -2;
        }
      }
      sum += s;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NaiveTowerLoop);

}  // namespace

// The tables are built once, before benchmark setup and any benchmark.
int main(int argc, char** argv) {
  SinCosTables::Build();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
