// Steering::MoveToward over 1,000 units beside a naive step that only turns
// and drives with std::atan2 and std::hypot on the same points; the formation
// slots of 32 groups of 32 followers beside the same points recomputed with
// std::sin and std::cos; and one full AI step (motion, behaviour, formations)
// of 200 units on a flat grid world, against the 33 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/pairs.h"
#include "client/ai/ai_core.h"
#include "client/ai/ai_motion.h"
#include "client/ai/ai_rules.h"
#include "client/ai/formation.h"
#include "client/ai/path.h"
#include "client/ai/steering.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/physical_object.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("Ours", "Naive Trig");

// Converts heading units, 4096 to a full turn, into radians; heading 1024 becomes pi / 2.
constexpr double kRadians = 6.283185307179586 / 4096.0;

struct GameClock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

// Follows the same setup and teardown pattern as World, with the sine and cosine tables built.
// Cores and motions are cleared before the objects they point at.
struct Units {
  Units() {
    MessageSystem::Init();
    IdRegistry::Init();
    setClientServices(&clock);
    SinCosTables::Build();
    randomSeed(5);
  }
  ~Units() {
    cores.clear();
    motions.clear();
    objects.clear();
    TimedMessages::Shutdown();
    setClientServices(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Only units that others look up need a handle: the message table is
  // the client's, of fixed size.
  PhysicalObject* Add(int32_t id, int32_t type, WorldPoint at, bool registered = true) {
    auto o = std::make_unique<PhysicalObject>();
    o->id = id;
    o->type = type;
    o->position = at;
    // Random heading, masked into 0 to 4095.
    o->heading = randomNext() & 0xFFF;
    o->speedLimit = 200;
    // An unregistered object keeps its default handle and has no IdRegistry entry.
    if (registered) {
      o->handle = MessageSystem::Register(MSG_ENTITY, o.get());
      IdRegistry::Add(id, o->handle, type);
    }
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  static WorldPoint RandomPoint() {
    return {(randomNext() - 16384) * 4, 0, (randomNext() - 16384) * 4};
  }
  GameClock clock;
  std::vector<std::unique_ptr<PhysicalObject>> objects;
  std::vector<std::unique_ptr<AIMotion>> motions;
  std::vector<std::unique_ptr<AICORE>> cores;
};

void BM_SteerOurs(benchmark::State& state) {
  Units u;
  std::vector<WorldPoint> goals;
  // One Steering per unit, indexed in step with u.objects.
  std::vector<Steering> steering(1000);
  for (int32_t i = 0; i < 1000; ++i) {
    u.Add(i + 1, E_HTANK, Units::RandomPoint(), false);
    goals.push_back(Units::RandomPoint());
  }
  for (auto _ : state) {
    for (size_t i = 0; i < 1000; ++i)
      benchmark::DoNotOptimize(steering[i].MoveToward(u.objects[i].get(), goals[i], kNoHeading,
                                                      nullptr, 100, false, false));
  }
}
BENCHMARK(BM_SteerOurs);

// Turn toward the point by at most 140, drive at full speed once facing.
void BM_SteerNaive(benchmark::State& state) {
  struct Flat {
    double x, z, heading, speed;
  };
  Units u;
  std::vector<Flat> flat;
  std::vector<WorldPoint> goals;
  for (int32_t i = 0; i < 1000; ++i) {
    const WorldPoint p = Units::RandomPoint();
    flat.push_back({double(p.x), double(p.z), double(randomNext() & 0xFFF), 0});
    goals.push_back(Units::RandomPoint());
  }
  for (auto _ : state) {
    for (size_t i = 0; i < 1000; ++i) {
      Flat& f = flat[i];
      const double dx = goals[i].x - f.x, dz = goals[i].z - f.z;
      const double d = std::hypot(dx, dz);
      if (d < 100) {
        f.speed = 0;
        continue;
      }
      // atan2 takes dx first, so heading 0 points along +z. BM_SlotsTrig uses the same convention,
      // with sin for x and cos for z.
      const double want = std::atan2(dx, dz) / kRadians;
      // remainder wraps the difference into -2048 to 2048 even as heading grows without bound. For
      // example, want 4000 against heading 100 gives 3900, which wraps to -196 and clamps to -140.
      // That is not facing, so speed becomes min(200, d / 20).
      double delta = std::remainder(want - f.heading, 4096.0);
      const bool facing = std::abs(delta) < 140;
      delta = std::clamp(delta, -140.0, 140.0);
      f.heading += delta;
      f.speed = facing ? std::min(200.0, d) : std::min(200.0, d / 20);
    }
    benchmark::DoNotOptimize(flat.data());
  }
}
BENCHMARK(BM_SteerNaive);

// 32 leaders, each with 32 followers: every follower's slot once per step.
struct Groups {
  // Creates 32 registered leaders, each with 32 unregistered followers, for 1056 objects. Every
  // fourth follower (f = 0, 4, ...) is an E_HTANK and the rest are pods. Each follower joins the
  // group its leader's CreateLeaderGroup returns.
  explicit Groups(Units& u) {
    int32_t id = 1;
    for (int32_t g = 0; g < 32; ++g) {
      PhysicalObject* leader = u.Add(id++, E_VORANPOD, Units::RandomPoint());
      u.motions.push_back(std::make_unique<AIMotion>(leader));
      AIMotion* lead = u.motions.back().get();
      leaders.push_back(lead);
      for (int32_t f = 0; f < 32; ++f) {
        PhysicalObject* o =
            u.Add(id++, f % 4 ? E_VORANPOD : E_HTANK, Units::RandomPoint(), false);
        u.motions.push_back(std::make_unique<AIMotion>(o));
        followers.push_back(u.motions.back()->JoinLeader(lead->CreateLeaderGroup()));
      }
    }
  }
  std::vector<AIMotion*> leaders;
  std::vector<FormationFollower*> followers;
};

void BM_SlotsOurs(benchmark::State& state) {
  Units u;
  Groups groups(u);
  for (auto _ : state) {
    for (AIMotion* l : groups.leaders) l->Update(1);  // one leader step each
    for (FormationFollower* f : groups.followers) {
      int32_t d, a;
      // d and a are out-parameters filled by SlotPoint.
      benchmark::DoNotOptimize(f->group()->SlotPoint(*f, &d, &a));
    }
  }
}
BENCHMARK(BM_SlotsOurs);

void BM_SlotsTrig(benchmark::State& state) {
  Units u;
  Groups groups(u);
  for (auto _ : state) {
    for (AIMotion* l : groups.leaders) l->Update(1);
    int32_t k = 0;
    for (FormationFollower* f : groups.followers) {
      const PhysicalObject* leader = f->group()->leader();
      // Followers were pushed 32 per leader in order, so k % 32 equals the follower's index f
      // within its group, and slot % 4 == 0 marks the tanks.
      const int32_t slot = k++ % 32;
      const bool pods = f->entity()->type == E_VORANPOD;
      // Pods alternate sides by slot parity, at 1760 heading units from the leader's heading;
      // tanks sit at 2048, half a turn, straight behind. Slot 5 (pod): offset +1760, d = 800 + 900
      // * 2 = 2600. Slot 4 (tank): offset 2048, d = 3000 + 2000 * 1 = 5000.
      const int32_t offset = pods ? ((slot & 1) ? 1760 : -1760) : 2048;
      const double d = pods ? 800 + 900 * (slot / 2) : 3000 + 2000 * (slot / 4);
      const double a = (leader->heading + offset) * kRadians;
      WorldPoint p{leader->position.x + static_cast<int32_t>(std::lround(std::sin(a) * d)),
                   leader->position.y,
                   leader->position.z + static_cast<int32_t>(std::lround(std::cos(a) * d))};
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_SlotsTrig);

// 40 pod leaders on paths, each with 4 followers: 200 AI units whose cores
// step once (motion, behaviour, formations; awareness and fire control idle).
void BM_AiStepOurs(benchmark::State& state) {
  Units u;
  // Every MSG_ENTITY message is answered with 0, so messages to units go no further.
  MessageSystem::setHandler(MSG_ENTITY, [](void*, int32_t, const MsgArgs&) -> MsgWord { return 0; });
  std::vector<Path> paths;
  // Reserving 40 keeps the vector from reallocating as the 40 paths are pushed, so the pointer to
  // paths.back() given to each leader stays valid.
  paths.reserve(40);
  int32_t id = 1;
  for (int32_t g = 0; g < 40; ++g) {
    const WorldPoint at = Units::RandomPoint();
    PhysicalObject* leader = u.Add(id++, E_VORANPOD, at);
    u.cores.push_back(std::make_unique<AICORE>(E_VORANPOD, 0, leader->id, leader->handle, leader,
                                               nullptr, nullptr, nullptr, nullptr));
    AICORE* lead = u.cores.back().get();
    Path p(4);
    // The four points are the corners of a 20000 square: k = 0 at the start, 1 shifted in x, 2 in
    // z, 3 in both.
    for (int32_t k = 0; k < 4; ++k) p.SetPoint(k, at.x + (k & 1) * 20000, 0, at.z + (k / 2) * 20000);
    paths.push_back(p);
    MsgArgs args{};
    // The path reaches the leader as a pointer packed into the first message word.
    args[0] = reinterpret_cast<MsgWord>(&paths.back());
    lead->OnMessage(MSG_SETPATH, args);
    for (int32_t f = 0; f < 4; ++f) {
      // Followers start 500 apart along x and 3000 back along z from the leader. They are
      // registered, so they have handles.
      PhysicalObject* o = u.Add(id++, E_VORANPOD, {at.x + f * 500, 0, at.z - 3000});
      u.cores.push_back(std::make_unique<AICORE>(E_VORANPOD, 0, o->id, o->handle, o, nullptr,
                                                 nullptr, nullptr, nullptr));
      // Each follower's motion joins the group its leader's motion creates.
      u.cores.back()->motion()->JoinLeader(lead->motion()->CreateLeaderGroup());
    }
  }
  for (auto _ : state) {
    // One frame: advance the tick, tick every core, move every object along its heading, then
    // deliver the timed messages now due.
    AddGameTicks(1);
    for (auto& c : u.cores) {
      int32_t mode = 0;
      c->Tick(true, &mode, 1);
    }
    for (auto& o : u.objects) o->StepAlongHeading();
    TimedMessages::DeliverDue();
  }
}
BENCHMARK(BM_AiStepOurs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
