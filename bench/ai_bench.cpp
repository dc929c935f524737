// Awareness on a full 128-entry pool: Notice, Expire and Best beside an
// unordered_map of the same entries with a linear minimum; Rescan beside
// std::stable_sort of the same (distance, id) pairs; and one AI step of 100
// AI pods and 20 turrets engaged with 100 targets (awareness, both fire
// controls, engagement, shots into a sink that only counts) beside the same
// world stepped without AI. The frame budget at 30 steps a second is 33 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/pairs.h"
#include "client/ai/ai_core.h"
#include "client/ai/ai_rules.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("Ours", "Map Sort NoAi");

// Forwards the services clock to GetGameTicks, the same counter Battle::Step advances with
// AddGameTicks, so the code under test and the map references read one clock.
struct GameClock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

// Shots are counted and recycled; none reports back.
struct CountingShots : ShotSink {
  Projectile* Fire(int32_t, int32_t, const WorldPoint&, int32_t, int32_t, int32_t, uint32_t,
                   int32_t) override {
    ++fired;
    return &shot;
  }
  void ReportTo(Projectile*, int32_t) override {}
  void Expire(int32_t, int32_t) override {}
  void CountShot(PhysicalObject*) override {}
  Projectile shot;
  int64_t fired = 0;
};

// Each benchmark builds its own World, so the global message system, id registry, clock and shot
// sink are set up fresh and torn down when the benchmark returns.
class World {
 public:
  World() {
    MessageSystem::Init();
    IdRegistry::Init();
    setClientServices(&clock_);
    setShotSink(&shots_);
    // A fixed seed gives FullPool the same random positions in every benchmark, so each Ours run
    // and its reference see identical entries.
    randomSeed(3);
  }
  ~World() {
    // The sink is detached and the cores are destroyed before the objects, because every AICORE
    // from Brain keeps a raw pointer to its PhysicalObject. The registries go down only after both
    // are gone.
    setShotSink(nullptr);
    cores_.clear();
    objects_.clear();
    setClientServices(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Registers the object for MSG_ENTITY and maps its id to that handle. The unique_ptr keeps the
  // object's address fixed as objects_ grows, so the returned pointer stays valid until the World
  // is destroyed.
  PhysicalObject* Add(int32_t id, int32_t type, int32_t team, WorldPoint at) {
    auto o = std::make_unique<PhysicalObject>();
    o->id = id;
    o->type = type;
    o->team = team;
    o->position = at;
    o->motionFlags = 0x101;
    // These are the same flags MapOf copies into its entries, so both sides are matched against
    // one mask.
    o->searchFlags = SearchFlags::For(type, team);
    o->handle = MessageSystem::Register(MSG_ENTITY, o.get());
    IdRegistry::Add(id, o->handle, type);
    objects_.push_back(std::move(o));
    return objects_.back().get();
  }
  // The core gets a null handle and null for its four trailing pointers, and cores_ owns it.
  AICORE* Brain(PhysicalObject* o) {
    cores_.push_back(std::make_unique<AICORE>(o->type, 0, o->id, MessageSystem::kNullHandle, o,
                                              nullptr, nullptr, nullptr, nullptr));
    return cores_.back().get();
  }
  // Squared distance on x and z only, with each coordinate shifted right by 4 first; int64 keeps
  // the products from overflowing. For (0, 0, 0) and (1600, 0, -3200): dx = -100, dz = 200, result
  // 10000 + 40000 = 50000.
  static int64_t Square(const PhysicalObject* a, const PhysicalObject* b) {
    const int64_t dx = (a->position.x >> 4) - (b->position.x >> 4);
    const int64_t dz = (a->position.z >> 4) - (b->position.z >> 4);
    return dx * dx + dz * dz;
  }

  GameClock clock_;
  CountingShots shots_;
  std::vector<std::unique_ptr<PhysicalObject>> objects_;
  std::vector<std::unique_ptr<AICORE>> cores_;
};

// A full pool: 128 entries of pods around an owner.
struct FullPool {
  explicit FullPool(World& w) {
    owner = w.Add(1, E_VORANPOD, 0, {0, 0, 0});
    // The 128 here matches the number of objects noticed below, which is what makes the pool full.
    aware = std::make_unique<Awareness>(MessageSystem::kNullHandle, 0x17f00, 128, owner, 10, 64000);
    for (int32_t i = 0; i < 128; ++i) {
      PhysicalObject* o =
          w.Add(100 + i, E_VORANPOD, 1, {(randomNext() - 16384) * 3, 0, (randomNext() - 16384) * 3});
      objects.push_back(o);
      aware->Notice(kAwareVisual, o, World::Square(owner, o), P_ENEMY_VORANPOD);
    }
  }
  PhysicalObject* owner;
  std::unique_ptr<Awareness> aware;
  std::vector<PhysicalObject*> objects;
};

// The reference copy of what an awareness entry holds, kept one per id in an unordered_map.
struct MapEntry {
  uint8_t state;
  int64_t distanceSquared;
  uint32_t time;
  uint32_t flags;
  int32_t priority;
};

// Builds one entry per pool object, keyed by id and stamped with the current tick. The ids 100 to
// 227 are distinct, so the map holds 128 entries.
std::unordered_map<int32_t, MapEntry> MapOf(const FullPool& pool) {
  std::unordered_map<int32_t, MapEntry> map;
  for (PhysicalObject* o : pool.objects)
    map[o->id] = {kAwareVisual, World::Square(pool.owner, o), GetGameTicks(nullptr), o->searchFlags,
                  P_ENEMY_VORANPOD};
  return map;
}

void BM_NoticeOurs(benchmark::State& state) {
  World w;
  FullPool pool(w);
  // Every object is already in the pool, so each Notice refreshes an existing entry rather than
  // inserting one.
  for (auto _ : state) {
    for (PhysicalObject* o : pool.objects)
      benchmark::DoNotOptimize(
          pool.aware->Notice(kAwareVisual, o, World::Square(pool.owner, o), P_ENEMY_VORANPOD));
  }
}
BENCHMARK(BM_NoticeOurs);

void BM_NoticeMap(benchmark::State& state) {
  World w;
  FullPool pool(w);
  auto map = MapOf(pool);
  for (auto _ : state) {
    for (PhysicalObject* o : pool.objects) {
      // The key always exists here, so operator[] never inserts or rehashes, which mirrors the
      // refresh above.
      MapEntry& e = map[o->id];
      e = {kAwareVisual, World::Square(pool.owner, o), GetGameTicks(nullptr), o->searchFlags,
           P_ENEMY_VORANPOD};
      benchmark::DoNotOptimize(e);
    }
  }
}
BENCHMARK(BM_NoticeMap);

void BM_ExpireOurs(benchmark::State& state) {
  World w;
  FullPool pool(w);
  for (auto _ : state) pool.aware->Expire();
  // Read once after the loop so the final count is kept live.
  benchmark::DoNotOptimize(pool.aware->EntryCount());
}
BENCHMARK(BM_ExpireOurs);

void BM_ExpireMap(benchmark::State& state) {
  World w;
  FullPool pool(w);
  auto map = MapOf(pool);
  for (auto _ : state) {
    // MapOf stamped every entry with the current tick and this loop never calls AddGameTicks.
    // Unless the counter moves, now - time stays 0, and every pass scans all 128 entries without
    // erasing any.
    const uint32_t now = GetGameTicks(nullptr);
    for (auto it = map.begin(); it != map.end();) {
      // Unsigned subtraction stays correct across a wrap of the tick counter. An entry exactly
      // kExpiryTicks old is kept.
      it = now - it->second.time > Awareness::kExpiryTicks ? map.erase(it) : std::next(it);
    }
    // The owner is told after every scan.
    MessageSystem::Send(MessageSystem::kNullHandle, MSG_AWARENESS);
  }
  benchmark::DoNotOptimize(map.size());
}
BENCHMARK(BM_ExpireMap);

void BM_BestOurs(benchmark::State& state) {
  World w;
  FullPool pool(w);
  for (auto _ : state) benchmark::DoNotOptimize(pool.aware->Best(0x17d00 | 0xEE, nullptr, 28000));
}
BENCHMARK(BM_BestOurs);

void BM_BestMap(benchmark::State& state) {
  World w;
  FullPool pool(w);
  auto map = MapOf(pool);
  // 28000 / 4 = 7000, and 7000 squared is 49,000,000. This is compared against the stored squared
  // distances.
  const int64_t limit = int64_t{28000 / 4} * (28000 / 4);
  for (auto _ : state) {
    const MapEntry* best = nullptr;
    for (const auto& [id, e] : map) {
      // Both comparisons are strict. An entry exactly at the limit is skipped, and among entries
      // at equal distance the first one met in the map's unspecified order wins.
      if (e.state != kAwareVisual || e.distanceSquared >= limit) continue;
      if (!SearchFlagsMatch(e.flags, 0x17d00 | 0xEE)) continue;
      if (!best || e.distanceSquared < best->distanceSquared) best = &e;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_BestMap);

void BM_RescanOurs(benchmark::State& state) {
  World w;
  FullPool pool(w);
  for (auto _ : state) benchmark::DoNotOptimize(pool.aware->Rescan(0));
}
BENCHMARK(BM_RescanOurs);

void BM_RescanSort(benchmark::State& state) {
  World w;
  FullPool pool(w);
  std::vector<std::pair<int32_t, int32_t>> source;
  // Built once from DistanceTo and copied back each iteration, so every sort starts from the same
  // unsorted order.
  for (PhysicalObject* o : pool.objects) source.emplace_back(pool.owner->DistanceTo(o), o->id);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (auto _ : state) {
    pairs = source;
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(pairs.data());
  }
}
BENCHMARK(BM_RescanSort);

// 100 AI pods and 20 turrets of team 1 and 100 target pods of team 0 on a
// 60,000-unit square; every AI has been told of its nearest targets.
struct Battle {
  // Ids 1 to 100 are targets and ids 101 to 220 are units; units 0 to 99 are pods and 100 to 119
  // are E_MONOD. With ai false, cores stays empty and Step only advances ticks and moves objects.
  explicit Battle(World& w, bool ai) {
    int32_t id = 1;
    for (int32_t i = 0; i < 100; ++i) targets.push_back(w.Add(id++, E_VORANPOD, 0, Spot(i, 0)));
    for (int32_t i = 0; i < 120; ++i) {
      PhysicalObject* o = w.Add(id++, i < 100 ? E_VORANPOD : E_MONOD, 1, Spot(i, 700));
      units.push_back(o);
      if (ai) cores.push_back(w.Brain(o));
    }
    // Over ten consecutive ticks, (now + k) % 10 hits 0 once for each k. These ten warm-up steps
    // therefore let every core scan exactly once before timing starts.
    for (int32_t step = 0; step < 10; ++step) Step(true);
  }
  static WorldPoint Spot(int32_t i, int32_t shift) {
    // Ten columns 6000 apart and rows 5000 apart, starting at -30000; i = 57 gives (12000, -5000).
    // The 700 shift puts each unit diagonally beside the target of the same index. Units 100 to
    // 119 land on rows 10 and 11, beyond the last target row.
    return {(i % 10) * 6000 - 30000 + shift, 0, (i / 10) * 5000 - 30000 + shift};
  }
  // One simulation step: scans on their interval, the cores, the movement.
  void Step(bool scans) {
    AddGameTicks(1);
    const uint32_t now = GetGameTicks(nullptr);
    for (size_t k = 0; k < cores.size(); ++k) {
      AICORE* core = cores[k];
      PhysicalObject* me = units[k];
      // Staggering by k spreads the scans, so 12 of the 120 cores scan on each tick.
      if (scans && (now + k) % 10 == 0) {
        Awareness* aware = core->awareness();
        for (PhysicalObject* t : targets) {
          const int64_t sq = World::Square(me, t);
          // Square works in units of 16, so 1500 covers 24000 world units. Unit 0 at (-29300,
          // -29300) against target 0 at (-30000, -30000) gives -1832 - (-1875) = 43 on both axes,
          // so sq = 3698, well inside.
          if (sq < int64_t{1500} * 1500) aware->Notice(kAwareVisual, t, sq, P_ENEMY_VORANPOD);
        }
        aware->Expire();
        core->OnMessage(MSG_AWARENESS, MsgArgs{});
      }
      int32_t motion = 0;
      // Every core ticks and aims on every step, whether or not it scanned.
      core->Tick(true, &motion, 1);
      core->AimTurret();
    }
    for (PhysicalObject* u : units) Move(u);
    for (PhysicalObject* t : targets) Move(t);
  }
  static void Move(PhysicalObject* o) {
    // The heading advances 3 per step modulo 4096, and bits 11 and 10 pick the signs of the x and
    // z steps. A heading of 0 to 1023 moves by (-2, -2).
    o->heading = (o->heading + 3) & 0xFFF;
    o->position.x += (o->heading & 0x800) ? 2 : -2;
    o->position.z += (o->heading & 0x400) ? 2 : -2;
  }
  std::vector<PhysicalObject*> targets, units;
  std::vector<AICORE*> cores;
};

void BM_StepOurs(benchmark::State& state) {
  World w;
  Battle battle(w, true);
  for (auto _ : state) battle.Step(true);
  // fired also includes the shots from the ten warm-up steps.
  state.counters["shots"] = static_cast<double>(w.shots_.fired);
}
BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond);

void BM_StepNoAi(benchmark::State& state) {
  World w;
  Battle battle(w, false);
  // This is the baseline. With no cores, each step is only the tick and the moves of all 220
  // objects.
  for (auto _ : state) battle.Step(true);
}
BENCHMARK(BM_StepNoAi)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
