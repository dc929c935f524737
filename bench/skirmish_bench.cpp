// The headless simulation of a skirmish: the director sets the battle up
// from a "skirmish.cfg" of our writer on a navigation grid, then the battle
// is topped up to 64 AI pods and 200 units (tanks, turrets, ravens, towers)
// and stepped on one core with no display: pods with their AI, the units,
// the threat scans, the route searches and the timed messages, as the
// frame's simulation step runs them. Beside it, the same 264 entities as
// flat structs moving straight with an all-pairs awareness pass. The counter
// realtime_factor is simulated steps per second over 30, the step rate of a
// running game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/pairs.h"
#include "client/ai/nav_entry.h"
#include "client/ai/nav_graph.h"
#include "client/ai/pod_ai.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/pods/pod_exports.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"
#include "client/sim/skirmish_director.h"
#include "client/sim/threat.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tools/asset_writers/sample_pod_parts.h"
#include "tools/mission_files/mission_files.h"
#include "tools/navtool/nav_writer.h"

namespace {

const bench::Pairs kPairs("Step", "Naive");

constexpr int32_t kAiPods = 64;
constexpr int32_t kUnits = 200;
constexpr double kStepsPerSecond = 30.0;

struct Clock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

// Unlinked seams report to the call probe; the bench only wants them quiet.
struct Quiet : CallProbe {
  int32_t Called(const char*, int32_t result) override { return result; }
};

int32_t countUnits() {
  return World::Vehicles()->count() + World::Defences()->count() + World::Towers()->count() +
         World::Aircraft()->count();
}

int32_t countPods() {
  int32_t n = 0;
  for (Robot* p = FirstPod(); p; p = NextPod(p)) ++n;
  return n;
}

class Skirmish {
 public:
  Skirmish() {
    setCallProbe(&quiet_);
    setClientServices(&clock_);
    ResetGameValues();
    resetSimState();
    SinCosTables::Build();
    MessageSystem::Init();
    IdRegistry::Init();
    TimedMessages::Init();
    UnitGrid().Init();
    World::Init();
    InstallPods(&Pods::Exports());
    InstallNav(&NavGraphEntry::Exports());
    PodAi::Install();
    Threat::InitList();
    nav_writer::Grid(NavGraph::Instance(), 16, 16, 6000);
    PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
    InitPods();
    SetPlayerId(-1);

    SkirmishDirector& d = TheSkirmishDirector();
    d = SkirmishDirector{};
    d.LoadConfigText(mission_files::skirmishCfg({{"MAP_NAME", "107"},
                                                  {"PLAYER_CLAN", "1"},
                                                  {"ENEMY_CLAN", "2"},
                                                  {"NUMBER_OF_FRIENDLY_VORANPODS", "15"},
                                                  {"ENEMY_FORCE", "4"},
                                                  {"FRIENDLY_POWER_GRID", "4"},
                                                  {"ENEMY_POWER_GRID", "3"},
                                                  {"NUMBER_OF_FRIENDLY_RAVENS", "10"},
                                                  {"NUMBER_OF_ENEMY_RAVENS", "10"},
                                                  {"NUMBER_OF_FRIENDLY_TANKS", "30"},
                                                  {"NUMBER_OF_ENEMY_TANKS", "30"},
                                                  {"NUMBER_OF_FRIENDLY_TURRETS", "30"},
                                                  {"NUMBER_OF_ENEMY_TURRETS", "30"},
                                                  {"FRIENDLY_TURRET_TYPE", "1"},
                                                  {"ENEMY_TURRET_TYPE", "2"}}));
    d.Setup();
    // Topped up where a pool or the graph fell short.
    for (int32_t i = 0; countPods() < kAiPods + 1 && i < 200; ++i)
      CreatePodNewId(WorldPoint{(i % 8) * 7000, -100, (i / 8) * 7000}, "Extra", i % 2, E_POD_MK2);
    units_ = countUnits();
    for (int32_t i = 0; units_ < kUnits && i < 400; ++i) {
      static constexpr int32_t kKinds[] = {E_HTANK, E_BASED, E_MONOD, E_TOWER};
      PodLink::SpawnByType(kKinds[i % 4], (i % 10) * 9000, -100, (i / 10) * 9000, i % 2);
      units_ = countUnits();
    }
    pods_ = countPods() - 1;
  }
  ~Skirmish() {
    ShutdownPods();
    Threat::FreeList();
    World::Shutdown();
    UnitGrid().Shutdown();
    TimedMessages::Shutdown();
    PodAi::Uninstall();
    InstallNav(nullptr);
    InstallPods(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
    setClientServices(nullptr);
    setCallProbe(nullptr);
  }

  // One simulation step of four ticks.
  void Step() {
    AddGameTicks(4);
    AdvanceSimulationTime();
    UpdatePods();
    World::UpdateAll();
    Threat::UpdateAll();
    NavLink::RunSearchQueue();
    if ((++steps_ & 3) == 0) TimedMessages::DeliverDue();
  }

  int32_t pods_ = 0;
  int32_t units_ = 0;

 private:
  Quiet quiet_;
  Clock clock_;
  int32_t steps_ = 0;
};

void BM_SkirmishStep(benchmark::State& state) {
  // One battle for every run of the benchmark, as a game sets up once: the
  // graph gives each node out once a game.
  static Skirmish& battle = *new Skirmish;
  Skirmish& skirmish = battle;
  for (auto _ : state) skirmish.Step();
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / kStepsPerSecond, benchmark::Counter::kIsRate);
  state.counters["ai_pods"] = skirmish.pods_;
  state.counters["units"] = skirmish.units_;
}
BENCHMARK(BM_SkirmishStep)->Unit(benchmark::kMicrosecond);

// The naive baseline: the same 264 entities as flat structs that move
// straight, and an awareness pass that measures every pair.
struct Flat {
  int32_t x, y, z, dx, dz, team, nearest;
  int64_t nearestSquare;
};

void BM_SkirmishNaive(benchmark::State& state) {
  std::vector<Flat> all;
  randomSeed(5);
  for (int32_t i = 0; i < kAiPods + kUnits; ++i)
    all.push_back({randomNext() * 4, 0, randomNext() * 4, randomNext() % 9 - 4,
                   randomNext() % 9 - 4, i % 2, -1, 0});
  for (auto _ : state) {
    for (Flat& f : all) {
      f.x += f.dx;
      f.z += f.dz;
    }
    for (size_t i = 0; i < all.size(); ++i) {
      Flat& a = all[i];
      a.nearest = -1;
      a.nearestSquare = INT64_MAX;
      for (size_t j = 0; j < all.size(); ++j) {
        const Flat& b = all[j];
        if (b.team == a.team) continue;
        const int64_t dx = int64_t{a.x} - b.x;
        const int64_t dz = int64_t{a.z} - b.z;
        const int64_t sq = dx * dx + dz * dz;
        if (sq < a.nearestSquare) {
          a.nearestSquare = sq;
          a.nearest = static_cast<int32_t>(j);
        }
      }
    }
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / kStepsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkirmishNaive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
