// aiarena SCENARIO [steps=N] [seed=N] [trait=NAME:VALUE]...
//
// Runs AI units on a flat synthetic ground and prints one line per event,
// "TICK ID EVENT values...", the same for the same arguments. The units are
// plain physical objects that move along their heading at their speed;
// shots fly straight and report their hit or miss as projectiles do; the
// threat scan notices every object in range as seen. Scenarios:
//   turret  an E_MONOD turret and an enemy pod walking into its range;
//   duel    two AI pods (trait=NAME:VALUE sets a trait of both).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/ai/ai_core.h"
#include "client/ai/ai_events.h"
#include "client/ai/ai_sim_least.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/util/random.h"

namespace {

constexpr double kRadiansPerUnit = 6.283185307179586 / 4096.0;
constexpr int32_t kHitRadius = 400;
constexpr int32_t kShotLifetime = 200;
constexpr int32_t kShotDamage = 250;

int32_t gTick = 0;

struct GameClock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

void Print(int32_t id, const char* event, const std::string& values) {
  std::printf("%d %d %s%s%s\n", gTick, id, event, values.empty() ? "" : " ", values.c_str());
}

struct Printer : AiEventSink {
  void Event(int32_t id, const char* name, int32_t a, int32_t b) override {
    if (std::strcmp(name, "manoeuvre") == 0) {
      Print(id, name, a == -1 ? "turn " + std::to_string(b) : std::to_string(a));
    } else if (std::strcmp(name, "reset") == 0 || std::strcmp(name, "drop") == 0 ||
               std::strcmp(name, "focus") == 0) {
      Print(id, name, std::to_string(a));
    } else {
      Print(id, name, std::to_string(a) + " " + std::to_string(b));
    }
  }
};

struct Entrant {
  std::unique_ptr<PhysicalObject> object;
  std::unique_ptr<AICORE> core;
  uint32_t scanInterval = 10;
  int32_t scanRadius = 64000;
  int32_t hull = 20000;
  WorldPoint stopAt{0, 0, 0};
  bool walksToStop = false;
};

std::vector<std::unique_ptr<Entrant>> gUnits;

MsgWord ToCore(void* object, int32_t kind, const MsgArgs& args) {
  for (auto& u : gUnits)
    if (u->object.get() == object && u->core) return u->core->OnMessage(kind, args);
  return 0;
}

Entrant* AddUnit(int32_t id, int32_t type, int32_t team, WorldPoint at, int32_t heading, bool ai) {
  auto u = std::make_unique<Entrant>();
  u->object = std::make_unique<PhysicalObject>();
  PhysicalObject& o = *u->object;
  o.id = id;
  o.type = type;
  o.team = team;
  o.position = at;
  o.heading = heading;
  o.motionFlags = type == E_MONOD ? 0x1 : 0x101;
  o.searchFlags = SearchFlags::For(type, team);
  o.handle = MessageSystem::Register(MSG_ENTITY, &o);
  IdRegistry::Add(id, o.handle, type);
  if (ai) {
    u->core = std::make_unique<AICORE>(type, 0, id, o.handle, &o, nullptr, nullptr, nullptr, nullptr);
    if (type != E_VORANPOD) {
      u->scanInterval = 30;
      u->scanRadius = 60000;
    }
  }
  gUnits.push_back(std::move(u));
  return gUnits.back().get();
}

// Shots fly straight; each reports to its fire control as a projectile does.
class ArenaShots : public ShotSink {
 public:
  struct Shot {
    std::unique_ptr<Projectile> p;
    double x, y, z, dx, dy, dz;
    int32_t reportTo = 0;
    int32_t age = 0;
    bool done = false;
  };
  Projectile* Fire(int32_t kind, int32_t owner, const WorldPoint& from, int32_t heading,
                   int32_t pitch, int32_t speed, uint32_t extra, int32_t team) override {
    auto s = std::make_unique<Shot>();
    s->p = std::make_unique<Projectile>();
    Projectile& p = *s->p;
    p.id = nextId_++;
    p.type = E_BULLET;
    p.subtype = kind;
    p.owner = owner;
    p.team = team;
    p.status = extra;
    p.position = from;
    p.handle = MessageSystem::Register(MSG_PROJECTILE, &p);
    const double h = heading * kRadiansPerUnit, pt = pitch * kRadiansPerUnit;
    s->x = from.x;
    s->y = from.y;
    s->z = from.z;
    s->dx = std::sin(h) * std::cos(pt) * speed;
    s->dy = -std::sin(pt) * speed;
    s->dz = std::cos(h) * std::cos(pt) * speed;
    shots_.push_back(std::move(s));
    return shots_.back()->p.get();
  }
  void ReportTo(Projectile* shot, int32_t handle) override {
    for (auto& s : shots_)
      if (s->p.get() == shot) s->reportTo = handle;
  }
  void Expire(int32_t id, int32_t handle) override {
    for (auto& s : shots_)
      if (s->p->id == id && s->p->handle == handle) Finish(*s);
  }
  void CountShot(PhysicalObject*) override {}

  void Step() {
    for (size_t i = 0; i < shots_.size(); ++i) {
      Shot& s = *shots_[i];
      if (s.done) continue;
      const double nx = s.x + s.dx, ny = s.y + s.dy, nz = s.z + s.dz;
      PhysicalObject* hit = nullptr;
      for (auto& u : gUnits) {
        PhysicalObject& o = *u->object;
        if (o.id == s.p->owner || o.team == s.p->team || (o.status & 0x20)) continue;
        if (SegmentNear(s.x, s.y, s.z, nx, ny, nz, o.position)) {
          hit = &o;
          break;
        }
      }
      s.x = nx;
      s.y = ny;
      s.z = nz;
      const MsgWord shot = reinterpret_cast<MsgWord>(s.p.get());
      if (hit) {
        const int32_t owner = s.p->owner;
        const bool phantom = (s.p->status & FireControl::kPhantomFlag) != 0;
        MessageSystem::Send(s.reportTo, MSG_BHIT, s.p->subtype, hit->id, kShotDamage, 0,
                            static_cast<int32_t>(nx), static_cast<int32_t>(ny),
                            static_cast<int32_t>(nz), 0, shot);
        Finish(s);
        if (!phantom) Damage(*hit, owner);
      } else if (++s.age >= kShotLifetime) {
        MessageSystem::Send(s.reportTo, MSG_BMISS, s.p->subtype, static_cast<int32_t>(nx),
                            static_cast<int32_t>(ny), static_cast<int32_t>(nz), shot);
        Finish(s);
      }
    }
  }

 private:
  static bool SegmentNear(double ax, double ay, double az, double bx, double by, double bz,
                          const WorldPoint& p) {
    const double vx = bx - ax, vy = by - ay, vz = bz - az;
    const double wx = p.x - ax, wy = p.y - ay, wz = p.z - az;
    const double len = vx * vx + vy * vy + vz * vz;
    double t = len > 0 ? (wx * vx + wy * vy + wz * vz) / len : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double cx = ax + t * vx - p.x, cy = ay + t * vy - p.y, cz = az + t * vz - p.z;
    return cx * cx + cy * cy + cz * cz <= double{kHitRadius} * kHitRadius;
  }
  void Finish(Shot& s) {
    if (s.done) return;
    s.done = true;
    MessageSystem::Release(s.p->handle);
  }
  static void Damage(PhysicalObject& target, int32_t attacker) {
    Print(target.id, "damage", std::to_string(attacker) + " " + std::to_string(kShotDamage));
    MessageSystem::Send(target.handle, MSG_DAMAGE, attacker, 0, kShotDamage);
  }

  std::vector<std::unique_ptr<Shot>> shots_;
  int32_t nextId_ = 5000;
};

// The threat scan's part: every object in range is noticed as seen.
void Scan(Entrant& u) {
  Awareness* aware = u.core ? u.core->awareness() : nullptr;
  if (!aware || gTick % static_cast<int32_t>(u.scanInterval) != 0) return;
  const PhysicalObject& me = *u.object;
  for (auto& other : gUnits) {
    const PhysicalObject& o = *other->object;
    if (&o == &me || (o.status & 0x20)) continue;
    if (IntDistance(me.position, o.position) > u.scanRadius) continue;
    const int64_t dx = (o.position.x >> 4) - (me.position.x >> 4);
    const int64_t dy = (o.position.y >> 4) - (me.position.y >> 4);
    const int64_t dz = (o.position.z >> 4) - (me.position.z >> 4);
    const bool known = aware->FindEntry(o.id) != nullptr;
    if (aware->Notice(kAwareVisual, &o, dx * dx + dy * dy + dz * dz,
                      o.team == me.team ? P_FRIENDLY_VORANPOD : P_ENEMY_VORANPOD) &&
        !known)
      Print(me.id, "notice", std::to_string(o.id));
  }
  aware->Expire();
}

void Move(PhysicalObject& o) {
  const double h = o.heading * kRadiansPerUnit;
  o.position.x += static_cast<int32_t>(std::lround(std::sin(h) * o.speed));
  o.position.z += static_cast<int32_t>(std::lround(std::cos(h) * o.speed));
}

int Usage(const char* why) {
  std::fprintf(stderr, "aiarena: %s\nusage: aiarena turret|duel [steps=N] [seed=N] [trait=NAME:VALUE]...\n",
               why);
  return 2;
}

bool ParseInt(const char* text, int32_t* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no scenario");
  const std::string scenario = argv[1];
  if (scenario != "turret" && scenario != "duel") return Usage("unknown scenario");
  int32_t steps = scenario == "turret" ? 1500 : 1200;
  int32_t seed = 1;
  std::vector<std::pair<int32_t, int32_t>> traits;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("steps=", 0) == 0) {
      if (!ParseInt(arg.c_str() + 6, &steps) || steps < 0 || steps > 1000000)
        return Usage("bad step count");
    } else if (arg.rfind("seed=", 0) == 0) {
      if (!ParseInt(arg.c_str() + 5, &seed)) return Usage("bad seed");
    } else if (arg.rfind("trait=", 0) == 0) {
      const size_t colon = arg.find(':');
      if (colon == std::string::npos) return Usage("trait wants NAME:VALUE");
      const int32_t index = PersonalityIndex(arg.substr(6, colon - 6).c_str());
      int32_t value = 0;
      if (index < 0) return Usage("unknown trait");
      if (!ParseInt(arg.c_str() + colon + 1, &value)) return Usage("bad trait value");
      traits.emplace_back(index, value);
    } else {
      return Usage("unknown argument");
    }
  }

  randomSeed(static_cast<uint32_t>(seed));
  GameClock clock;
  setClientServices(&clock);
  MessageSystem::Init();
  IdRegistry::Init();
  MessageSystem::setHandler(MSG_ENTITY, &ToCore);
  Printer printer;
  setAiEventSink(&printer);
  ArenaShots shots;
  setShotSink(&shots);

  if (scenario == "turret") {
    AddUnit(10, E_MONOD, 1, {0, 0, 0}, 0, true);
    Entrant* walker = AddUnit(20, E_VORANPOD, 0, {0, 0, 70000}, 2048, false);
    walker->object->speed = 40;
    walker->walksToStop = true;
    walker->stopAt = {0, 0, 8000};
  } else {
    AddUnit(10, E_VORANPOD, 0, {0, 0, -12000}, 0, true);
    AddUnit(20, E_VORANPOD, 1, {3000, 0, 12000}, 2048, true);
    for (auto& u : gUnits)
      for (const auto& t : traits) u->core->SetTrait(t.first, t.second);
  }

  for (gTick = 1; gTick <= steps; ++gTick) {
    AddGameTicks(1);
    for (auto& u : gUnits) Scan(*u);
    for (auto& u : gUnits) {
      PhysicalObject& o = *u->object;
      if (u->core) {
        int32_t state = 0;
        u->core->Tick(true, &state, 1);
        u->core->AimTurret();
      }
      if (u->walksToStop && o.position.z <= u->stopAt.z) o.speed = 0;
      Move(o);
    }
    shots.Step();
  }

  setShotSink(nullptr);
  setAiEventSink(nullptr);
  gUnits.clear();
  IdRegistry::Shutdown();
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
  setClientServices(nullptr);
  return 0;
}
