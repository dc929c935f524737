// The pod list beside a std::unordered_map from id to record, and the
// per-tick and per-frame walks over 64 pods (the pods' own AI core, counting renderer).
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tools/asset_writers/sample_pod_parts.h"

namespace {

// "Ours" marks BM_FindPodOurs and "Map" marks BM_FindPodMap, so each argument of the pod list is
// paired with the hash map's run at the same argument.
const bench::Pairs kPairs("Ours", "Map");

struct Pods {
  std::vector<int32_t> ids;
  std::unordered_map<int32_t, Robot*> map;
  explicit Pods(int32_t n) {
    ResetGameValues();
    resetSimState();
    randomSeed(1);
    SinCosTables::Build();
    MessageSystem::Init();
    IdRegistry::Init();
    PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
    InitPods();
    SetPlayerId(-1);
    // The loop starts at 1, so Arg(8) creates 7 pods through CreatePodNewId and ids holds 7
    // entries; any n below 2 leaves ids empty.
    for (int32_t i = 1; i < n; ++i) {
      const int32_t id =
          CreatePodNewId(WorldPoint{i * 1000, -5000, 0}, "Bench", i % 4, E_POD_MK1 + i % 3);
      ids.push_back(id);
      // The map stores the same pointer FindPod returns, so both lookup benchmarks resolve
      // identical ids to identical records.
      map[id] = FindPod(id);
    }
  }
  // Shuts down in the reverse of the set-up order: pods, then the id registry, then the message
  // system.
  ~Pods() {
    ShutdownPods();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
};

void BM_FindPodOurs(benchmark::State& state) {
  Pods pods(static_cast<int32_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    // Cycles through every created id in creation order and wraps to 0, so each lookup is for a
    // live pod.
    benchmark::DoNotOptimize(FindPod(pods.ids[i]));
    if (++i == pods.ids.size()) i = 0;
  }
}
BENCHMARK(BM_FindPodOurs)->Arg(8)->Arg(32)->Arg(64);

void BM_FindPodMap(benchmark::State& state) {
  Pods pods(static_cast<int32_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    auto it = pods.map.find(pods.ids[i]);
    // Turns a miss into nullptr, so this side yields the same kind of result as FindPod.
    benchmark::DoNotOptimize(it == pods.map.end() ? nullptr : it->second);
    if (++i == pods.ids.size()) i = 0;
  }
}
BENCHMARK(BM_FindPodMap)->Arg(8)->Arg(32)->Arg(64);

void BM_UpdatePods(benchmark::State& state) {
  Pods pods(static_cast<int32_t>(state.range(0)));
  // One iteration is one UpdatePods tick over the pods made above.
  for (auto _ : state) UpdatePods();
}
BENCHMARK(BM_UpdatePods)->Arg(64);

void BM_DrawPods(benchmark::State& state) {
  Pods pods(static_cast<int32_t>(state.range(0)));
  // One iteration is one DrawPods pass with the same arguments each time.
  for (auto _ : state) DrawPods(-2, true, 0);
}
BENCHMARK(BM_DrawPods)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
