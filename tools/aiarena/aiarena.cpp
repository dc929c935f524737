// aiarena SCENARIO [steps=N] [seed=N] [trait=NAME:VALUE]...
//
// Runs AI units on a flat synthetic ground and prints one line per event,
// "TICK ID EVENT values...", the same for the same arguments. The units are
// plain physical objects that move along their heading at their speed;
// shots fly straight and report their hit or miss as projectiles do; the
// threat scan notices every object in range as seen. Scenarios:
//   turret     an E_MONOD turret and an enemy pod walking into its range;
//   duel       two AI pods (trait=NAME:VALUE sets a trait of both);
//   wall       a hover tank sent to a point behind a wall: it steers, gets
//              stuck, has a route searched over a grid graph and arrives;
//   formation  a pod leader on a path with four pods and two hover tanks
//              following (kill=STEP removes the leader at that step);
//   path       a passive E_DROPSHIP and a pod on one scripted path.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/ai/ai_core.h"
#include "client/ai/ai_events.h"
#include "client/ai/ai_motion.h"
#include "client/ai/ai_rules.h"
#include "client/ai/imotion.h"
#include "client/ai/nav_graph.h"
#include "client/ai/path.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/util/random.h"
#include "tools/navtool/nav_writer.h"

namespace {

// Sets up one scenario of AI units, then runs a fixed number of steps, printing each AI event,
// notice, hit, damage, route and slot change with the step it came in. AddUnit puts each unit in
// gUnits and registers its object under MSG_ENTITY, so messages sent to that handle arrive in
// ToCore and go on to the unit's core. Each step runs, in order: every unit's scan, then per unit
// the core tick, turret aim, scripted stop or flight and move, then the shots, the motion search
// queue and the route, slot and kill checks. main sets up the seed, clock, message system,
// registry, handler and sinks before any unit, and at the end drops the cores before the units and
// the services.
constexpr double kRadiansPerUnit = 6.283185307179586 / 4096.0;
// A shot hits a unit when the segment it crossed in one step comes within this distance of the
// unit's position; see SegmentNear.
constexpr int32_t kHitRadius = 400;
// Steps a shot may fly without a hit before it reports a miss.
constexpr int32_t kShotLifetime = 200;
// Damage of every hit, both in the MSG_BHIT report and in the MSG_DAMAGE sent to the unit.
constexpr int32_t kShotDamage = 250;

// The current step, 1..steps while the loop runs; Print stamps it on every line, and Scan runs a
// unit only on steps that are multiples of its interval.
int32_t gTick = 0;

// Gives the AI the game tick count, which main raises by one with AddGameTicks at the top of each
// step.
struct GameClock : ClientServices {
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
};

// Writes "TICK ID EVENT values"; with no values the line ends after the event name, so Print(10,
// "stuck", "") on step 37 gives "37 10 stuck".
void Print(int32_t id, const char* event, const std::string& values) {
  std::printf("%d %d %s%s%s\n", gTick, id, event, values.empty() ? "" : " ", values.c_str());
}

// Turns each AI event into one line: mode and behave print names from their tables, stuck, arrived
// and complete print nothing more, a few events print only a, a manoeuvre with a = -1 prints
// "turn" and b, and any other name prints both values.
struct Printer : AiEventSink {
  void Event(int32_t id, const char* name, int32_t a, int32_t b) override {
    if (std::strcmp(name, "mode") == 0) {
      Print(id, name, MotionModeName(a));
    } else if (std::strcmp(name, "behave") == 0) {
      Print(id, name, BehaviorName(a));
    } else if (std::strcmp(name, "stuck") == 0 || std::strcmp(name, "arrived") == 0 ||
               std::strcmp(name, "complete") == 0) {
      Print(id, name, "");
    } else if (std::strcmp(name, "reached") == 0 || std::strcmp(name, "leader") == 0) {
      Print(id, name, std::to_string(a));
    } else if (std::strcmp(name, "manoeuvre") == 0) {
      Print(id, name, a == -1 ? "turn " + std::to_string(b) : std::to_string(a));
    } else if (std::strcmp(name, "reset") == 0 || std::strcmp(name, "drop") == 0 ||
               std::strcmp(name, "focus") == 0) {
      Print(id, name, std::to_string(a));
    } else {
      Print(id, name, std::to_string(a) + " " + std::to_string(b));
    }
  }
};

// One arena unit: the object it moves as, its AI core if it has one, and the settings the loop
// reads for it.
struct Entrant {
  std::unique_ptr<PhysicalObject> object;
  std::unique_ptr<AICORE> core;
  // Scan runs this unit only on steps divisible by this; AddUnit sets 30 for AI units that are not
  // pods.
  uint32_t scanInterval = 10;
  // Objects farther than this, by IntDistance, are skipped by Scan.
  int32_t scanRadius = 64000;
  int32_t hull = 20000;
  // Only stopAt's z is read: the walker's speed drops to 0 once its z is at or below it.
  WorldPoint stopAt{0, 0, 0};
  bool walksToStop = false;
  // A craft that flies itself to each MSG_NEXTDEST point.
  bool flies = false;
  // Set by ToCore on MSG_NEXTDEST and cleared by the loop once the craft is within 200 of flyTo.
  bool hasFlyTo = false;
  WorldPoint flyTo{0, 0, 0};
  // The last slot printed (distance, angle).
  int32_t slotDistance = -1, slotAngle = -1;
};

// Owns every unit; entrants sit behind unique_ptr, so the pointers AddUnit returns stay good when
// the vector grows.
std::vector<std::unique_ptr<Entrant>> gUnits;

// The MSG_ENTITY handler: finds the unit whose object is the message's target and passes the
// message to its core. A flying craft first takes MSG_NEXTDEST's first three words as its
// destination and prints the fourth. A matching unit without a core does not answer; the search
// goes on and ends with 0.
MsgWord ToCore(void* object, int32_t kind, const MsgArgs& args) {
  for (auto& u : gUnits) {
    if (!u || u->object.get() != object) continue;
    if (kind == MSG_NEXTDEST && u->flies) {
      u->flyTo = {static_cast<int32_t>(args[0]), static_cast<int32_t>(args[1]),
                  static_cast<int32_t>(args[2])};
      u->hasFlyTo = true;
      Print(u->object->id, "nextdest", std::to_string(static_cast<int32_t>(args[3])));
    }
    if (u->core) return u->core->OnMessage(kind, args);
  }
  return 0;
}

// Pods keep the 10-step, 64000 scan; AI units of other types scan every 30 steps within 60000.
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
  // The object's own address is the registered pointer, which is how ToCore tells units apart.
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
  // A shot's exact position and per-step velocity in doubles, the handle it reports to (0 until
  // ReportTo), the steps flown without a hit, and whether it is finished.
  struct Shot {
    std::unique_ptr<Projectile> p;
    double x, y, z, dx, dy, dz;
    int32_t reportTo = 0;
    int32_t age = 0;
    bool done = false;
  };
  // Ids count up from 5000; the velocity comes from heading and pitch in 4096ths of a turn:
  // heading 0 flies toward +z and 1024 toward +x, and a positive pitch sends the shot down in y,
  // so pitch 1024 gives dy = -speed and almost no level motion.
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
    // Registered under MSG_PROJECTILE with the projectile's own address, as units are under
    // MSG_ENTITY.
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
  // Later hit and miss reports go to this handle; a shot never given one reports to 0.
  void ReportTo(Projectile* shot, int32_t handle) override {
    for (auto& s : shots_)
      if (s->p.get() == shot) s->reportTo = handle;
  }
  // Finishes the shot whose id and handle both match; a shot already finished is left as it is.
  void Expire(int32_t id, int32_t handle) override {
    for (auto& s : shots_)
      if (s->p->id == id && s->p->handle == handle) Finish(*s);
  }
  void CountShot(PhysicalObject*) override {}
  // Shots are never removed from shots_, so a word from an earlier hit or miss report still finds
  // its projectile after Finish.
  const Projectile* Find(MsgWord word) override {
    for (auto& s : shots_)
      if (reinterpret_cast<MsgWord>(s->p.get()) == word) return s->p.get();
    return nullptr;
  }

  // Moves each live shot one step and tests the segment it crossed against units in gUnits order;
  // the first unit near enough is the one hit.
  void Step() {
    for (size_t i = 0; i < shots_.size(); ++i) {
      Shot& s = *shots_[i];
      if (s.done) continue;
      const double nx = s.x + s.dx, ny = s.y + s.dy, nz = s.z + s.dz;
      PhysicalObject* hit = nullptr;
      for (auto& u : gUnits) {
        PhysicalObject& o = *u->object;
        // The owner, its team mates and objects with the 0x20 status bit (set on the formation
        // leader when killed) cannot be hit.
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
      // The hit is reported at the new position, the shot is finished, and damage follows unless
      // the phantom flag is set, so a phantom shot reports a hit but harms nothing.
      if (hit) {
        const int32_t owner = s.p->owner;
        const bool phantom = (s.p->status & FireControl::kPhantomFlag) != 0;
        MessageSystem::Send(s.reportTo, MSG_BHIT, s.p->subtype, hit->id, kShotDamage, 0,
                            static_cast<int32_t>(nx), static_cast<int32_t>(ny),
                            static_cast<int32_t>(nz), shot);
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
  // Projects p onto segment a-b and clamps to the ends; a zero-length segment uses a. For
  // a=(0,0,0), b=(0,0,1000), p=(300,0,500): t = 0.5, the closest point is (0,0,500), and 300² =
  // 90000 ≤ 400² = 160000, a hit.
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
  // The done check keeps a handle from being released twice when Expire and Step both finish a
  // shot.
  void Finish(Shot& s) {
    if (s.done) return;
    s.done = true;
    MessageSystem::Release(s.p->handle);
  }
  // Prints the damage line, then sends MSG_DAMAGE to the target's handle, which ToCore passes to
  // the target's core.
  static void Damage(PhysicalObject& target, int32_t attacker) {
    Print(target.id, "damage", std::to_string(attacker) + " " + std::to_string(kShotDamage));
    MessageSystem::Send(target.handle, MSG_DAMAGE, attacker, 0, kShotDamage);
  }

  std::vector<std::unique_ptr<Shot>> shots_;
  int32_t nextId_ = 5000;
};

// The threat scan's part: every object in range is noticed as seen.
void Scan(Entrant& u) {
  // Only units whose core has awareness scan.
  Awareness* aware = u.core ? u.core->awareness() : nullptr;
  if (!aware || gTick % static_cast<int32_t>(u.scanInterval) != 0) return;
  const PhysicalObject& me = *u.object;
  for (auto& other : gUnits) {
    const PhysicalObject& o = *other->object;
    if (&o == &me || (o.status & 0x20)) continue;
    if (IntDistance(me.position, o.position) > u.scanRadius) continue;
    // Offsets are taken after an arithmetic shift by 4, so Notice gets squared distances in 16ths:
    // a unit 64000 away along one axis gives 4000² = 16000000.
    const int64_t dx = (o.position.x >> 4) - (me.position.x >> 4);
    const int64_t dy = (o.position.y >> 4) - (me.position.y >> 4);
    const int64_t dz = (o.position.z >> 4) - (me.position.z >> 4);
    // Checked before Notice, so "notice" is printed only for an object Notice accepts that had no
    // entry before this scan.
    const bool known = aware->FindEntry(o.id) != nullptr;
    if (aware->Notice(kAwareVisual, &o, dx * dx + dy * dy + dz * dz,
                      o.team == me.team ? P_FRIENDLY_VORANPOD : P_ENEMY_VORANPOD) &&
        !known)
      Print(me.id, "notice", std::to_string(o.id));
  }
  // Expire runs after each scan that happens, not on skipped steps.
  aware->Expire();
}

// The wall scenario's wall: z = 5000 for x in -3000..3000.
bool gWall = false;
// Move and BuildWallGraph share these bounds, so units are blocked and graph links are missing on
// the same line.
constexpr int32_t kWallZ = 5000;
constexpr int32_t kWallHalf = 3000;

// Advances x and z by heading and speed, rounded to whole units; y never changes. Heading 2048 at
// speed 40 moves z by -40, so the turret scenario's walker needs 1550 steps from z = 70000 to
// 8000.
void Move(PhysicalObject& o) {
  const double h = o.heading * kRadiansPerUnit;
  const int32_t x = o.position.x + static_cast<int32_t>(std::lround(std::sin(h) * o.speed));
  const int32_t z = o.position.z + static_cast<int32_t>(std::lround(std::cos(h) * o.speed));
  // A step crosses when start and end lie on different sides of z = 5000, with z = 5000 itself on
  // the far side; if the end x is within ±3000 the unit keeps its place, as for z 4980 to 5020 at
  // x 0.
  const bool crosses = (o.position.z < kWallZ) != (z < kWallZ);
  if (gWall && crosses && std::abs(x) <= kWallHalf) {
    o.collided = 2;  // head-on: the unit stays where it was
    return;
  }
  o.position.x = x;
  o.position.z = z;
}

// A grid of nodes 2000 apart over x -8000..8000 and z -2000..12000, linked
// to their neighbours except across the wall.
void BuildWallGraph() {
  std::vector<nav_writer::NodeSpec> specs;
  // Nine columns by eight rows, node index j*9 + i; row links are always made, and column links
  // are left out where a 2000 step in z crosses the wall within ±3000, that is at x = -2000, 0 and
  // 2000 between z = 4000 and 6000.
  constexpr int32_t kW = 9, kH = 8, kStep = 2000;
  const auto at = [](int32_t i, int32_t j) { return static_cast<uint32_t>(j * kW + i); };
  for (int32_t j = 0; j < kH; ++j) {
    for (int32_t i = 0; i < kW; ++i) {
      nav_writer::NodeSpec n{-8000 + i * kStep, 0, -2000 + j * kStep, {}};
      const int32_t x = n.x;
      const auto blocked = [&](int32_t z0, int32_t z1) {
        return (z0 < kWallZ) != (z1 < kWallZ) && std::abs(x) <= kWallHalf;
      };
      if (i > 0) n.links.push_back(at(i - 1, j));
      if (i + 1 < kW) n.links.push_back(at(i + 1, j));
      if (j > 0 && !blocked(n.z, n.z - kStep)) n.links.push_back(at(i, j - 1));
      if (j + 1 < kH && !blocked(n.z, n.z + kStep)) n.links.push_back(at(i, j + 1));
      specs.push_back(n);
    }
  }
  nav_writer::Build(NavGraph::Instance(), specs);
}

// One path point per entry, in order.
Path MakePath(const std::vector<WorldPoint>& points) {
  Path p(static_cast<int32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i)
    p.SetPoint(static_cast<int32_t>(i), points[i].x, points[i].y, points[i].z);
  return p;
}

// Hands the core the path's address in the first word; main's leaderPath and shared are declared
// before the loop and outlive it.
void SendPath(Entrant& u, const Path& path) {
  MsgArgs args{};
  args[0] = reinterpret_cast<MsgWord>(&path);
  u.core->OnMessage(MSG_SETPATH, args);
}

// Each follower's slot, when its distance or angle changes.
void PrintSlots() {
  for (auto& u : gUnits) {
    if (!u->core || !u->core->motion()) continue;
    const FormationFollower* f = u->core->motion()->follower();
    if (!f || !f->group()) continue;
    // Prints only when slot distance or angle differs from the last printed; the slot point is
    // printed but not compared. The entrant's -1 start values make the first real slot print.
    if (f->slotDistance() == u->slotDistance && f->slotAngle() == u->slotAngle) continue;
    u->slotDistance = f->slotDistance();
    u->slotAngle = f->slotAngle();
    Print(u->object->id, "slot",
          std::to_string(f->slotDistance()) + " " + std::to_string(f->slotAngle()) + " " +
              std::to_string(f->slotPoint().x) + " " + std::to_string(f->slotPoint().z));
  }
}

int Usage(const char* why) {
  std::fprintf(stderr, "aiarena: %s\nusage: aiarena turret|duel|wall|formation|path [steps=N] [seed=N] [trait=NAME:VALUE]... [kill=STEP]\n",
               why);
  return 2;
}

// Accepts a whole decimal int32: "" and "12x" fail because the end must reach the terminator, and
// 3000000000 fails the range check.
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
  if (scenario != "turret" && scenario != "duel" && scenario != "wall" &&
      scenario != "formation" && scenario != "path")
    return Usage("unknown scenario");
  // Default step counts: 1500 for turret, 900 for wall, 1200 for the rest.
  int32_t steps = scenario == "turret" ? 1500 : scenario == "wall" ? 900 : 1200;
  int32_t seed = 1;
  int32_t killAt = -1;
  std::vector<std::pair<int32_t, int32_t>> traits;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("steps=", 0) == 0) {
      // steps=0 is allowed and runs no step.
      if (!ParseInt(arg.c_str() + 6, &steps) || steps < 0 || steps > 1000000)
        return Usage("bad step count");
    } else if (arg.rfind("seed=", 0) == 0) {
      if (!ParseInt(arg.c_str() + 5, &seed)) return Usage("bad seed");
    } else if (arg.rfind("kill=", 0) == 0 && scenario == "formation") {
      if (!ParseInt(arg.c_str() + 5, &killAt) || killAt < 0) return Usage("bad kill step");
    } else if (arg.rfind("trait=", 0) == 0) {
      // The trait name runs from after "trait=" to the first colon and the value is everything
      // after it; an unknown name or a bad value stops the run.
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
    // The walker has no core and is on team 0 against the turret's 1; only Move and the stop check
    // drive it.
    Entrant* walker = AddUnit(20, E_VORANPOD, 0, {0, 0, 70000}, 2048, false);
    walker->object->speed = 40;
    walker->walksToStop = true;
    walker->stopAt = {0, 0, 8000};
  } else if (scenario == "duel") {
    AddUnit(10, E_VORANPOD, 0, {0, 0, -12000}, 0, true);
    // Two AI pods on opposite teams, 24000 apart in z, the second 3000 over in x and facing back
    // with heading 2048.
    AddUnit(20, E_VORANPOD, 1, {3000, 0, 12000}, 2048, true);
  }
  SinCosTables::Build();
  Entrant* wallTank = nullptr;
  Entrant* leader = nullptr;
  const Path leaderPath = MakePath({{0, 0, 0},
                                    {0, 0, 30000},
                                    {30000, 0, 30000},
                                    {30000, 0, 60000},
                                    {0, 0, 60000},
                                    {0, 0, 90000},
                                    {30000, 0, 90000},
                                    {30000, 0, 120000},
                                    {0, 0, 120000},
                                    {0, 0, 150000}});
  const Path shared = MakePath({{0, 0, 6000}, {8000, 0, 6000}, {8000, 0, 14000}, {0, 0, 14000}});
  if (scenario == "wall") {
    gWall = true;
    BuildWallGraph();
    wallTank = AddUnit(10, E_HTANK, 0, {0, 0, 0}, 0, true);
    const int32_t goal[3] = {0, 0, 10000};
    MsgArgs args{};
    // The goal's address goes in the second word of MSG_GOPOSITION.
    args[1] = reinterpret_cast<MsgWord>(goal);
    wallTank->core->OnMessage(MSG_GOPOSITION, args);
  } else if (scenario == "formation") {
    leader = AddUnit(1, E_VORANPOD, 0, {0, 0, 0}, 0, true);
    // Ids 10..15 at x = -4500, -3000, -1500, 0, 1500 and 3000, z = -4000; the first four are pods,
    // the last two hover tanks.
    for (int32_t i = 0; i < 6; ++i)
      AddUnit(10 + i, i < 4 ? E_VORANPOD : E_HTANK, 0, {(i - 3) * 1500, 0, -4000}, 0, true);
    SendPath(*leader, leaderPath);
    for (auto& u : gUnits)
      if (u.get() != leader) u->core->behave()->SetBehavior(BT_FOLLOW, leader->object->id);
  } else if (scenario == "path") {
    // Craft and pod share one path, but only the craft has flies set, so the loop steers the craft
    // and leaves the pod to its core.
    Entrant* ship = AddUnit(30, E_DROPSHIP, 0, {0, 0, 0}, 0, true);
    ship->flies = true;
    Entrant* pod = AddUnit(31, E_VORANPOD, 0, {2000, 0, 0}, 0, true);
    SendPath(*ship, shared);
    SendPath(*pod, shared);
  }
  // Traits go to every unit with a core after the scenario is set up, in the order given.
  for (auto& u : gUnits)
    for (const auto& t : traits)
      if (u->core) u->core->SetTrait(t.first, t.second);

  bool routed = false;
  for (gTick = 1; gTick <= steps; ++gTick) {
    AddGameTicks(1);
    // Every unit scans before any core ticks in this step.
    for (auto& u : gUnits) Scan(*u);
    for (auto& u : gUnits) {
      PhysicalObject& o = *u->object;
      if (u->core) {
        int32_t state = 0;
        u->core->Tick(true, &state, 1);
        u->core->AimTurret();
      }
      if (u->walksToStop && o.position.z <= u->stopAt.z) o.speed = 0;
      // A craft with a destination is pointed straight at it each step and flown at 150; within
      // 200 it stops and its core's motion goal is stopped.
      if (u->flies && u->hasFlyTo) {
        // The craft flies itself and tells its AI when it is there.
        o.heading = HeadingTo(o.position, u->flyTo);
        o.speed = 150;
        if (IntDistance(o.position, u->flyTo) < 200) {
          o.speed = 0;
          u->hasFlyTo = false;
          u->core->StopMotionGoal();
        }
      }
      Move(o);
    }
    shots.Step();
    IMotion::RunSearchQueue();
    // The route is printed once, on the first step the tank's executor is on a path of nonzero
    // length.
    if (wallTank && !routed && wallTank->core->motion()->executor().State() == IMS_ONPATH &&
        wallTank->core->motion()->executor().PathLength() > 0) {
      routed = true;
      Print(wallTank->object->id, "route",
            std::to_string(wallTank->core->motion()->executor().PathLength()));
    }
    PrintSlots();
    // The kill comes after the step's other work, so the leader still ticks and moves on step
    // killAt.
    if (leader && gTick == killAt) {
      Print(leader->object->id, "killed", "");
      // The leader leaves play: its core goes (handing the group over),
      // then its object.
      leader->core.reset();
      IdRegistry::Remove(leader->object->id);
      MessageSystem::Release(leader->object->handle);
      // The entrant stays in gUnits; the 0x20 bit hides it from Scan and from shots, and without a
      // core it is only moved.
      leader->object->status |= 0x20;
      leader = nullptr;
    }
  }

  setShotSink(nullptr);
  setAiEventSink(nullptr);
  // The cores go first: a leader's hands its group over while every unit
  // is still there to hear it.
  for (auto& u : gUnits) u->core.reset();
  gUnits.clear();
  IMotion::resetForTests();
  NavGraph::Instance().Clear();
  IdRegistry::Shutdown();
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
  setClientServices(nullptr);
  return 0;
}
