// A small world for the AI parts: objects registered with handles and ids,
// a clock the test moves, and a shot sink that records every shot and lets
// the test report hits and misses back as the projectiles would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/ai/ai_core.h"
#include "client/ai/ai_rules.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/sim/sim_state.h"

// Stands in for the shot sink the fire code uses. Each Fire creates a real Projectile, which this
// sink owns and registers under MSG_PROJECTILE, and records the call so tests can count shots, see
// where reports should go, and play hits or misses back.
class FakeShots : public ShotSink {
 public:
  struct Shot {
    Projectile* projectile;
    int32_t kind;
    uint32_t extra;
    int32_t heading, pitch;
    int32_t speed = 0;
    int32_t reportTo = 0;
    bool expired = false;
  };
  // The extra argument is kept both in the shot record and as the projectile's status; reportTo
  // stays 0 until ReportTo names a handle.
  Projectile* Fire(int32_t kind, int32_t owner, const WorldPoint& from, int32_t heading,
                   int32_t pitch, int32_t speed, uint32_t extra, int32_t team) override {
    auto p = std::make_unique<Projectile>();
    p->id = nextId++;
    p->type = E_BULLET;
    p->subtype = kind;
    p->owner = owner;
    p->team = team;
    p->position = from;
    p->status = extra;
    p->handle = MessageSystem::Register(MSG_PROJECTILE, p.get());
    shots.push_back({p.get(), kind, extra, heading, pitch, speed});
    owned.push_back(std::move(p));
    return owned.back().get();
  }
  void ReportTo(Projectile* shot, int32_t handle) override {
    for (Shot& s : shots)
      if (s.projectile == shot) s.reportTo = handle;
  }
  // Matches by projectile id and only marks the shot; the shot and its projectile stay in the
  // lists.
  void Expire(int32_t id, int32_t) override {
    for (Shot& s : shots)
      if (s.projectile->id == id) s.expired = true;
  }
  void CountShot(PhysicalObject*) override { ++counted; }
  // Maps a message word back to one of this sink's projectiles by pointer value and returns null
  // for any other word, so a word is used as a pointer only when it matches.
  const Projectile* Find(MsgWord word) override {
    for (const auto& p : owned)
      if (reinterpret_cast<MsgWord>(p.get()) == word) return p.get();
    return nullptr;
  }

  // Counts the shots whose extra carries kPhantomFlag; Real counts the rest.
  int Phantoms() const {
    int n = 0;
    for (const Shot& s : shots) n += (s.extra & FireControl::kPhantomFlag) != 0;
    return n;
  }
  int Real() const { return static_cast<int>(shots.size()) - Phantoms(); }
  const Shot* Last() const { return shots.empty() ? nullptr : &shots.back(); }
  // The projectile's reports, with the shot in the slot the receivers read.
  static void Hit(const Shot& s, int32_t objectId) {
    MessageSystem::Send(s.reportTo, MSG_BHIT, s.kind, objectId, 100, 0, 0, 0, 0,
                        reinterpret_cast<MsgWord>(s.projectile));
  }
  // The report of a shot whose launch ray ended in city building `index`.
  static void HitBuilding(const Shot& s, int32_t index) {
    // The ray fields are set before the report is sent, so a receiver that reads the projectile
    // sees the building hit.
    s.projectile->rayState = kRayHit;
    s.projectile->rayBuilding = index;
    MessageSystem::Send(s.reportTo, MSG_BHIT, s.kind, index, kBuildingHitDamage, 0, 0, 0, 0,
                        reinterpret_cast<MsgWord>(s.projectile));
  }
  // The miss point goes in words 1 to 3 and the projectile in word 4.
  static void Miss(const Shot& s, WorldPoint at = {0, 0, 0}) {
    MessageSystem::Send(s.reportTo, MSG_BMISS, s.kind, at.x, at.y, at.z,
                        reinterpret_cast<MsgWord>(s.projectile));
  }

  std::vector<Shot> shots;
  std::vector<std::unique_ptr<Projectile>> owned;
  // Shot ids count up from 5000.
  int32_t nextId = 5000;
  int counted = 0;
};

// The game clock for the modules that read it through the services.
struct GameClock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

class AiWorldTest : public ::testing::Test {
 protected:
  // Services are set first, so anything built later can read the clock. The shot sink is installed
  // and entity messages are routed to cores; gCores and sent are static, so they must be cleared
  // by hand.
  void SetUp() override {
    setClientServices(&clock_);
    MessageSystem::Init();
    IdRegistry::Init();
    resetSimState();
    gGame.multiplayer = false;
    setShotSink(&shots_);
    MessageSystem::setHandler(MSG_ENTITY, &RouteToCore);
    gCores.clear();
    sent.clear();
  }
  // The sink and services are unset before anything is freed. Cores go before the objects they
  // were built over, and the sink's projectiles go before the message system that registered them.
  void TearDown() override {
    setShotSink(nullptr);
    setClientServices(nullptr);
    cores_.clear();
    gCores.clear();
    shots_.owned.clear();
    shots_.shots.clear();
    objects_.clear();
    resetSimState();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Also sets a position, a saved position equal to it, and motion flags that default to 0x101.
  PhysicalObject* Make(int32_t id, int32_t type, int32_t team, WorldPoint at,
                       uint32_t motionFlags = 0x101) {
    auto object = std::make_unique<PhysicalObject>();
    object->id = id;
    object->type = type;
    object->team = team;
    object->position = at;
    object->saved = at;  // as a newly placed object stands
    object->motionFlags = motionFlags;
    object->searchFlags = SearchFlags::For(type, team);
    object->handle = MessageSystem::Register(MSG_ENTITY, object.get());
    IdRegistry::Add(id, object->handle, type);
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }
  // The object leaves play: its id and handle go.
  static void Gone(PhysicalObject* object) {
    // The object itself stays in objects_, so pointers to it remain valid after it has left.
    IdRegistry::Remove(object->id);
    MessageSystem::Release(object->handle);
  }
  AICORE* Core(PhysicalObject* entity) {
    // Each core is also listed in gCores, so RouteToCore can pass its entity's messages on to it.
    cores_.push_back(std::make_unique<AICORE>(entity->type, 0, entity->id, entity->handle, entity,
                                              nullptr, nullptr, nullptr, nullptr));
    gCores.push_back({entity, cores_.back().get()});
    return cores_.back().get();
  }
  // Tells the core's awareness of the object as seen, then lets fire
  // control choose.
  static void See(AICORE* core, PhysicalObject* owner, PhysicalObject* object) {
    // Squared distance on positions shifted right by 4: an object 1600 away along x gives 100 *
    // 100 = 10000. The differences are 64-bit before squaring.
    const int64_t dx = (object->position.x >> 4) - (owner->position.x >> 4);
    const int64_t dy = (object->position.y >> 4) - (owner->position.y >> 4);
    const int64_t dz = (object->position.z >> 4) - (owner->position.z >> 4);
    core->awareness()->Notice(kAwareVisual, object, dx * dx + dy * dy + dz * dz, P_ENEMY_VORANPOD);
    core->OnMessage(MSG_AWARENESS, MsgArgs{});
  }
  // Each step moves the clock one tick before the core's Tick, so every call sees time pass.
  void Step(AICORE* core, int n = 1) {
    for (int i = 0; i < n; ++i) {
      AddGameTicks(1);
      core->Tick(true, nullptr, 1);
    }
  }

  struct Routed {
    PhysicalObject* entity;
    AICORE* core;
  };
  // Static because RouteToCore is a plain handler with no access to the test instance.
  static inline std::vector<Routed> gCores;
  // Messages to an entity reach its core, as the unit kinds pass them on.
  static MsgWord RouteToCore(void* object, int32_t kind, const MsgArgs& args) {
    // Every message is recorded first, including those to entities without a core, which answer 0.
    sent.push_back({object, kind, args[0]});
    for (const Routed& r : gCores)
      if (r.entity == object) return r.core->OnMessage(kind, args);
    return 0;
  }
  struct Sent {
    void* to;
    int32_t kind;
    MsgWord a0;
  };
  static inline std::vector<Sent> sent;
  // Counts recorded messages by receiver, kind and first word.
  int SentTo(const void* to, int32_t kind, MsgWord a0) const {
    int n = 0;
    for (const Sent& s : sent) n += s.to == to && s.kind == kind && s.a0 == a0;
    return n;
  }

  GameClock clock_;
  FakeShots shots_;
  std::vector<std::unique_ptr<PhysicalObject>> objects_;
  std::vector<std::unique_ptr<AICORE>> cores_;
};
