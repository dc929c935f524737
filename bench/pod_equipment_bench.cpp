// A 64-pod skirmish tick with the equipment paths busy (hover fuel and jet
// smoke, shots spending charges, ten hits a tick, load recomputation, the
// player's control pass, the HUD's status record each frame) beside the
// bare pod tick on the same pods. The turret step runs inside the pod tick,
// in both.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/input.h"
#include "client/core/message_system.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_control.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tools/asset_writers/sample_pod_parts.h"

namespace {

const bench::Pairs kPairs("Equipment", "Bare");

constexpr int32_t kPods = 64;
constexpr int32_t kTicks = 10000;
constexpr int32_t kLots = 1 << 30;

struct Skirmish {
  std::vector<Robot*> pods;
  Skirmish() {
    ResetGameValues();
    // Sections deep enough that no pod falls during the run.
    gValues.pod_health = 100000000;
    gValues.shield_health = 100000000;
    resetSimState();
    randomSeed(1);
    SinCosTables::Build();
    MessageSystem::Init();
    IdRegistry::Init();
    PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
    InitPods();
    SetPlayerId(-1);
    pods.push_back(PlayerRobot());
    for (int32_t i = 1; i < kPods; ++i) {
      const int32_t id =
          CreatePodNewId(WorldPoint{i * 1000, -5000, 0}, "Bench", i % 4, E_POD_MK1 + i % 3);
      pods.push_back(FindPod(id));
    }
    for (Robot* p : pods) {
      PodUseItem(*p, M_ROCKETFUEL, kLots, -1, 0);
      PodUseItem(*p, M_PULSE, kLots, -1, 0);
      PodUseItem(*p, M_MORTAR, kLots, -1, 0);
      ActivateBayModule(*p, 1);
    }
  }
  ~Skirmish() {
    ShutdownPods();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
};

void BM_SkirmishTickBare(benchmark::State& state) {
  Skirmish s;
  for (auto _ : state)
    for (int32_t t = 0; t < kTicks; ++t) UpdatePods();
  state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_SkirmishTickBare)->Unit(benchmark::kMillisecond);

void BM_SkirmishTickEquipment(benchmark::State& state) {
  Skirmish s;
  InputState input;
  input.speed = -100;
  input.keyBits = kKeyForward;
  input.controlFlags = 0x800;
  PodStatusRecord record;
  uint32_t r = 1;
  for (auto _ : state) {
    for (int32_t t = 0; t < kTicks; ++t) {
      UpdatePods();
      for (Robot* p : s.pods) {
        // The hover jet's steps run here, so that both runs move their pods
        // alike and only the equipment's own work is added.
        p->bayActive[0] = 1;
        p->status |= S_HOVERJET;
        BurnFuel(*p);
        JetSmoke(*p);
        p->status &= ~S_HOVERJET;
        SpendShot(*p);
        p->bays[p->selectedBay < 0 ? 1 : p->selectedBay].count = kLots;
        if (p->selectedBay < 0) ActivateBayModule(*p, 1);
      }
      for (int32_t hit = 0; hit < 10; ++hit) {
        r = r * 1103515245u + 12345u;
        Robot* target = s.pods[(r >> 16) % kPods];
        TakeDamage(*target, s.pods[0]->id, 0, 50, static_cast<int32_t>((r >> 8) & 3), 0);
      }
      PodControl(*s.pods[0], input);
      if ((t & 3) == 0) benchmark::DoNotOptimize(GetPodStatus(&record, -1, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_SkirmishTickEquipment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
