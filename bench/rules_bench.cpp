// One frame of the threat scan (64 awarenesses at an 8-count interval over
// 300 objects: pods, units and shots) beside a naive scan that runs the same
// squared-distance tests and filters over flat records, all pairs; and the
// power accumulator over 64 pods beside the same arithmetic hand-written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/awareness_link.h"
#include "client/sim/node_pool.h"
#include "client/sim/ground/ray_queue.h"
#include "client/sim/physical_object.h"
#include "client/sim/rules.h"
#include "client/sim/threat.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("Ours", "Naive");

// The first kOwners objects are pods, and each gets a threat.
constexpr int32_t kOwners = 64;
constexpr int32_t kObjects = 300;
// Each threat scans once every kInterval frames.
constexpr int32_t kInterval = 8;
// Objects pass a box test against this half-width, then a squared test on the distance shifted
// right by 4.
constexpr int32_t kAlertRadius = 30000;
constexpr uint32_t kSearchFlags = 0x1FFFF;

// The world's objects placed as the game places them: pods each allocated
// on its own, every other kind from one fixed array (a node pool) per kind.
struct World {
  // Pod nodes are each allocated on their own. The other three lists take nodes from their pool's
  // free list, so they are built only after the pools are created.
  PooledList<PhysicalObject> pods{101};
  NodePool<PhysicalObject> vehiclePool, minePool, shotPool;
  std::unique_ptr<PooledList<PhysicalObject>> vehicles, mines, shots;
};
// The object list that alert walks. Scene sets it and ~Scene clears it, so alert may only run
// while a Scene exists.
std::vector<PhysicalObject*>* gAll = nullptr;
// Incremented by the notice callback in kCalls.
int64_t gNoticed = 0;

// Handler for MSG_GLOW, which every object is registered under.
MsgWord ignore(void*, int32_t, const MsgArgs&) {
  return 0;
}

// The world's side of an area alert: every object tests itself, in the
// order made.
void alert(int32_t handle, const WorldPoint& p, int32_t radius, uint32_t flags, int32_t sender) {
  // With radius 30000, r is 1875 and maxSquare is 3,515,625. Every alert costs one Alert call per
  // object in gAll.
  const int64_t r = radius >> 4;
  const int64_t maxSquare = r * r;
  for (PhysicalObject* o : *gAll) o->Alert(handle, p, radius, maxSquare, sender, flags);
}

// The callbacks ignore the Awareness pointer they get. The second one counts each notice into
// gNoticed and accepts it, and the fifth routes area alerts to alert.
const AwarenessExports kCalls{[](Awareness*) {},
                              [](Awareness*, int32_t, const PhysicalObject*, int64_t, int32_t) {
                                ++gNoticed;
                                return true;
                              },
                              [](const Awareness*) { return -1; },
                              [](const Awareness*) { return -1; }, &alert};

struct Scene {
  World world;
  // Objects in the order made (pods first).
  std::vector<PhysicalObject*> all;
  std::vector<Threat*> threats;
  // Global state, the seed and the message, id and ray systems are set up before any object is
  // registered. Pools are created before the lists that take their free lists. gAll is set before
  // the threats are created.
  Scene() {
    ResetGameValues();
    randomSeed(1);
    SinCosTables::Build();
    MessageSystem::Init();
    IdRegistry::Init();
    RayQueue::Init();
    MessageSystem::setHandler(MSG_GLOW, &ignore);
    InstallAwareness(&kCalls);
    Threat::InitList();
    world.vehiclePool.Create(kObjects);
    world.minePool.Create(kObjects);
    world.shotPool.Create(kObjects);
    world.vehicles = std::make_unique<PooledList<PhysicalObject>>(102, world.vehiclePool.FreeList());
    world.mines = std::make_unique<PooledList<PhysicalObject>>(103, world.minePool.FreeList());
    world.shots = std::make_unique<PooledList<PhysicalObject>>(104, world.shotPool.FreeList());
    for (int32_t i = 0; i < kObjects; ++i) {
      // Objects 0–63 are pods. Objects 64–199 are mines when i is a multiple of 3, else tanks (65
      // is a tank, 66 a mine). Objects 200–299 are bullets.
      const int32_t type = i < kOwners ? E_VORANPOD : i < 200 ? (i % 3 ? E_HTANK : E_MINE1) : E_BULLET;
      PooledList<PhysicalObject>& list = type == E_VORANPOD ? world.pods
                                         : type == E_HTANK  ? *world.vehicles
                                         : type == E_MINE1  ? *world.mines
                                                            : *world.shots;
      PhysicalObject* o = list.NewNode();
      o->type = type;
      o->team = i % 4;
      o->alive = 1;
      o->position = {randomNext() * 6 - 98000, 0, randomNext() * 6 - 98000};
      o->heading = randomNext() & 0xFFF;
      o->status = (i % 5 == 0) ? 0x100 : 0;
      o->age = 200;
      o->RecomputeSearchFlags();
      // Each object is registered for messages first, and its handle and type then go to the id
      // registry.
      o->handle = MessageSystem::Register(MSG_GLOW, o);
      o->id = IdRegistry::Add(0, o->handle, o->type);
      all.push_back(o);
    }
    gAll = &all;
    for (int32_t i = 0; i < kOwners; ++i) {
      // Each pod's object pointer stands as its Awareness. The callbacks in kCalls never
      // dereference it.
      threats.push_back(Threat::Create(reinterpret_cast<Awareness*>(all[i]), all[i], kAlertRadius,
                                       kInterval, kSearchFlags, nullptr, true));
    }
  }
  // Teardown runs in reverse. Threats go before awareness is uninstalled, and the lists are
  // emptied before the registry and message system shut down.
  ~Scene() {
    for (Threat* t : threats) Threat::Destroy(t);
    Threat::FreeList();
    InstallAwareness(nullptr);
    RayQueue::Shutdown();
    world.pods.Clear();
    world.vehicles.reset();
    world.mines.reset();
    world.shots.reset();
    gAll = nullptr;
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
};

// Both sides time each frame with the steady clock (a read costs tens of
// nanoseconds here, where pausing the benchmark's own timer reads the
// thread's CPU clock through the kernel: microseconds a frame).
using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Under manual time only UpdateAll is measured. The ray queue is reset after the clock stops, so
// each frame starts with it empty.
void BM_ThreatFrameOurs(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Threat::UpdateAll();
    state.SetIterationTime(seconds(start, Clock::now()));
    // The queue would drain over the next ticks; each frame starts with it
    // empty, outside the time.
    RayQueue::Init();
  }
  benchmark::DoNotOptimize(gNoticed);
}
BENCHMARK(BM_ThreatFrameOurs)->UseManualTime();

// The naive scan: flat records, every owner against every object when due,
// the same tests, a fixed table of eight candidates per owner.
struct Flat {
  int32_t x, y, z, team, type, id, heading;
  uint32_t status, flags;
};
struct Candidate {
  int32_t id;
  int64_t dsq;
  int32_t priority;
};

void BM_ThreatFrameNaive(benchmark::State& state) {
  Scene scene;
  std::vector<Flat> flat;
  for (PhysicalObject* o : scene.all) {
    flat.push_back({o->position.x, o->position.y, o->position.z, o->team, o->type, o->id,
                    o->heading, o->status, o->searchFlags});
  }
  std::vector<uint32_t> last(kOwners);
  // Random phases in [0, 8) make the owners come due on different frames.
  for (int32_t i = 0; i < kOwners; ++i) last[i] = static_cast<uint32_t>(randomNext() % kInterval);
  std::vector<std::vector<Candidate>> sightings(kOwners);
  const int64_t r = kAlertRadius >> 4;
  const int64_t maxSquare = r * r;
  const int64_t mineR = (int64_t{gValues.mine_detection} * 28) >> 4;
  uint32_t counter = 0;
  int64_t noticed = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ++counter;
    for (int32_t i = 0; i < kOwners; ++i) {
      // The signed difference of unsigned counters keeps working across wrap-around. An owner with
      // last = 3 is next due at counter 11.
      if (static_cast<int32_t>(counter - last[i]) < kInterval) continue;
      last[i] = counter;
      const Flat& me = flat[i];
      auto& seen = sightings[i];
      seen.clear();
      for (const Flat& o : flat) {
        if (o.id == me.id || !(o.flags & kSearchFlags)) continue;
        // The box test on the full distances comes before the squared test. For dx = dz = 16000
        // the squared sum is 2,000,000, which passes. dx = 30000 with dz = 0 gives exactly
        // maxSquare, which also passes.
        const int64_t dx = std::llabs(int64_t{o.x} - me.x), dz = std::llabs(int64_t{o.z} - me.z);
        if (dx > kAlertRadius || dz > kAlertRadius) continue;
        const int64_t dsq = (dx >> 4) * (dx >> 4) + (dz >> 4) * (dz >> 4);
        if (dsq > maxSquare || (o.status & 0x20)) continue;
        if (o.type == E_MINE1 && dsq < mineR * mineR && o.team != me.team) ++noticed;
        // Same-team objects are counted but never become candidates.
        if (o.team == me.team) {
          ++noticed;
          continue;
        }
        if (o.status & ~0x5Fu) {
          const int32_t h = HeadingTo(WorldPoint{me.x, me.y, me.z}, WorldPoint{o.x, o.y, o.z});
          if (std::abs(AngleDelta(me.heading, h)) >= 1210 && dsq > 2439844) continue;
        }
        // The table fills up to eight candidates. After that, a nearer object replaces the
        // farthest one, and a farther one is only counted.
        if (seen.size() < 8) {
          seen.push_back({o.id, dsq, 4});
        } else {
          auto far = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) {
            return a.dsq < b.dsq;
          });
          if (far->dsq > dsq) *far = {o.id, dsq, 4};
          else ++noticed;
        }
      }
      noticed += static_cast<int64_t>(seen.size());
    }
    benchmark::DoNotOptimize(noticed);
    // The clock stops after DoNotOptimize, so both sides' frame times include it.
    state.SetIterationTime(seconds(start, Clock::now()));
  }
}
BENCHMARK(BM_ThreatFrameNaive)->UseManualTime();

// Generation and capacitor vary with i, so the pods differ from one another.
PowerRecord pod(int32_t i) {
  PowerRecord p;
  p.generation = 300 + i;
  p.generationMax = 400;
  p.transferLimit = 400;
  p.capacitorMax = 2500;
  p.capacitor = 1000 + i;
  p.shieldMax = 1000;
  p.hullMax = 1000;
  p.energyMax = 10000;
  p.pool = 5000;
  for (int32_t s = 0; s < 4; ++s) p.shields[s] = 500 + 100 * s, p.hulls[s] = 1000;
  return p;
}

void BM_AccumulatorOurs(benchmark::State& state) {
  std::vector<PowerRecord> pods;
  for (int32_t i = 0; i < 64; ++i) pods.push_back(pod(i));
  for (auto _ : state) {
    for (PowerRecord& p : pods) {
      // After each tick the capacitor and one shield are lowered again, so the next tick still has
      // deficits to fill.
      Rules::PeriodicAccumulator(p, 200);
      // Keep every pod wanting: each tick the shots drain it again.
      p.capacitor -= 150;
      p.shields[1] -= 100;
    }
    benchmark::DoNotOptimize(pods.data());
  }
}
BENCHMARK(BM_AccumulatorOurs);

// The same steps written out over a plain struct, without the guards.
struct Plain {
  int32_t gen, genMax, transfer, capMax, shieldMax, hullMax, energyMax, pool, cap;
  int32_t shields[4], hulls[4];
  int32_t boost, boostLeft, repair, repairTicks, autoRepair;
};

// Traced for pod(0)'s first tick: g = 300, so pool = 5000 + 300 − 200 = 5100. The capacitor
// deficit is 1500, the shield deficits are 500, 400, 300 and 200 (total 1400), and budget =
// min(3100, 400) = 400. Each half of 200 is covered, so the capacitor rises to 1200 and each
// shield takes 50. Pool ends at 4700.
int32_t plainTick(Plain& p, int32_t drain) {
  if (p.repair) {
    bool full = true;
    for (int32_t& h : p.hulls) {
      h = std::min(h + p.repair, p.hullMax);
      full &= h >= p.hullMax;
    }
    if (full || --p.repairTicks <= 0) p.repair = 0;
  }
  // Automatic repair draws on the pool only while it holds at least 2001.
  if (p.autoRepair && p.pool >= 2001) {
    for (int32_t& h : p.hulls) {
      const int32_t g = std::min({p.hullMax - h, p.autoRepair, p.pool});
      if (g > 0) h += g, p.pool -= g;
    }
  }
  int32_t g = std::max(std::min(p.gen + p.boost, p.genMax), -500);
  if (p.boost && (p.boostLeft -= p.boost) <= 0) p.boost = 0;
  p.pool += g - std::abs(drain);
  // When the pool falls below 1 it is set to 0, and no transfer happens that tick.
  if (p.pool < 1) return p.pool = 0;
  const int32_t capDef = p.capMax - p.cap;
  int32_t def[4], total = 0;
  for (int32_t i = 0; i < 4; ++i) total += def[i] = std::max(0, p.shieldMax - p.shields[i]);
  if (capDef > 0 || total > 0) {
    const int32_t budget = std::min(p.pool - 2000, p.transfer);
    if (budget > 0) {
      const int32_t half = budget / 2;
      int32_t capShare = half, shieldShare = half;
      // When one side's deficit is below half the budget, it takes only its deficit and the other
      // side gets the rest.
      if (capDef < half) capShare = capDef, shieldShare = budget - capDef;
      else if (total < half) shieldShare = total, capShare = budget - total;
      capShare = std::min(capShare, capDef);
      p.cap += capShare;
      p.pool -= capShare;
      const int32_t q = shieldShare / 4;
      int32_t moved = 0;
      bool capped = false;
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t t = std::min(q, def[i]);
        capped |= t < q;
        def[i] -= t, p.shields[i] += t, moved += t;
      }
      // The second pass hands the remainder of shieldShare to shields with deficit left, in order,
      // when a shield needed less than its quarter.
      for (int32_t i = 0; capped && i < 4 && moved < shieldShare; ++i) {
        const int32_t t = std::min(shieldShare - moved, def[i]);
        def[i] -= t, p.shields[i] += t, moved += t;
      }
      p.pool -= moved;
    }
  }
  return p.pool = std::min(p.pool, p.energyMax);
}

void BM_AccumulatorNaive(benchmark::State& state) {
  std::vector<Plain> pods;
  for (int32_t i = 0; i < 64; ++i) {
    const PowerRecord r = pod(i);
    // The fields are copied from pod(i), so both sides start from equal values. Boost and both
    // repair modes start at 0.
    Plain p{r.generation, r.generationMax, r.transferLimit, r.capacitorMax, r.shieldMax,
            r.hullMax,    r.energyMax,     r.pool,          r.capacitor,    {},
            {},           0,               0,               0,              0,
            0};
    for (int32_t s = 0; s < 4; ++s) p.shields[s] = r.shields[s], p.hulls[s] = r.hulls[s];
    pods.push_back(p);
  }
  for (auto _ : state) {
    for (Plain& p : pods) {
      plainTick(p, 200);
      p.cap -= 150;
      p.shields[1] -= 100;
    }
    benchmark::DoNotOptimize(pods.data());
  }
}
BENCHMARK(BM_AccumulatorNaive);

}  // namespace

BENCHMARK_MAIN();
