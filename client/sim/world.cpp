#include "client/sim/world.h"

#include <limits>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/render/transform.h"
#include "client/sim/perf_stats.h"
#include "client/sim/pool_sizes.h"
#include "client/sim/render_assets.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/tower_list.h"
#include "client/sim/world_internal.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

int32_t gModuleStagger = 0;
Effect* gCurrentSun = nullptr;

namespace world_detail {
WorldState& state() {
  static WorldState s;
  return s;
}
}  // namespace world_detail

using namespace world_detail;

namespace {

constexpr int32_t kForever = std::numeric_limits<int32_t>::max();
constexpr uint32_t kVolleyLeadFlag = 0x100000;
constexpr uint32_t kThreeRowsFlag = 0x4000;
constexpr uint32_t kThreeShotsFlag = 0x2000;
constexpr int32_t kFlarePitch = 796;

// Teams as either numbering, and the observer team.
constexpr int32_t kCityBuildingTeam = 6;

bool validTeam(int32_t team) {
  return (team >= 0 && team <= 4) || (team >= 7 && team <= 10);
}

int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

template <class T>
void destroyPool(EntityPool<T>& p) {
  p.destroy();
}

// Units and shots still alive at the end hold message handles and ids that
// would otherwise name freed memory.
template <class T>
void releaseUnits(EntityPool<T>& p) {
  forEach(p.list, [](T* u) {
    // The grid outlives the world's pools: leave no entry pointing into them.
    if (u->gridEntry) {
      UnitGrid().Remove(u->gridEntry);
      u->gridEntry = nullptr;
    }
    u->Unregister();
  });
}

// A unit of the kind from its pool, spawned; its id or -1.
template <class T>
int32_t spawnUnit(EntityPool<T>& p, int32_t type, int32_t subtype, int32_t id, int32_t x, int32_t y,
                  int32_t z, int32_t heading, int32_t pitch, int32_t speed, int32_t owner,
                  uint32_t value, int32_t team, T** made = nullptr) {
  T* unit = p.take();
  if (!unit) return -1;
  World::AssignModel(unit, type, subtype, team);
  if (!unit->Spawn(type, subtype, id, x, y, z, heading, pitch, speed, owner, value, team)) {
    unit->Despawn();
    p.giveBack(unit);
    return -1;
  }
  if (made) *made = unit;
  return unit->id;
}

// Walks a list for its per-tick update with the list's cursor, so that an
// update that frees the element after its own (a unit destroying its
// neighbour) moves the walk on instead of leaving it on a freed element.
template <class T, class Step>
void tickList(EntityPool<T>& p, Step step) {
  if (!p.list) return;
  p.list->First();
  while (T* e = p.list->Next()) {
    if (!step(e)) p.giveBack(e);
  }
}

template <class T>
void tickUnits(EntityPool<T>& p) {
  tickList(p, [](T* u) {
    if (u->Update()) return true;
    u->Despawn();
    return false;
  });
}

// World units have 4 fractional bits; the effect sizes are in those units.
float effectSize(int32_t type, int32_t value, int32_t* lifetime) {
  *lifetime = 16;
  if ((type >= 109 && type <= 115) || type == 161) {
    *lifetime = 4;
    return 21000.0f;
  }
  switch (type) {
    case 133:
      *lifetime = 30;
      return 60000.0f;
    case 138:
      *lifetime = kForever;
      return 32.0f;
    case 139:
      *lifetime = 24;
      return 50000.0f;
    case 140:
      if (value >= 150) return static_cast<float>((450.0 - value) / 450.0 * 30000.0);
      return static_cast<float>((150.0 - value) / 150.0 * 100000.0);
    case 141:
      return 120000.0f;
    case 142:
      return static_cast<float>((15.0 - value) / 15.0 * 20000.0 + 15000.0);
    case 143:
      return static_cast<float>((20.0 - value) / 20.0 * 80000.0 + 20000.0);
    case 144:
    case 150:
      *lifetime = 60;
      return static_cast<float>(200000 + (randomNext() % 10) * 80000);
    case 145:
    case 146:
    case 147:
    case 148:
    case 158:
    case 166:
      *lifetime = 60;
      return 120000.0f;
    case 151:
      *lifetime = 60;
      return 200000.0f;
    case 152:
      *lifetime = kForever;
      return 200000.0f;
    case 153:
    case 190:
    case 191:
    case 192:
    case 193:
    case 194:
      *lifetime = kForever;
      return 64.0f;
    case 154:
      *lifetime = 60;
      return 1.0f;
    case 155:
    case 160:
      *lifetime = 15;
      return 0.2f;
    case 156:
      *lifetime = 32;
      return 60000.0f;
    case 157:
      return 40000.0f;
    case 159:
      *lifetime = 15;
      return 0.4f;
    case 162:
      *lifetime = 300;
      return 25000.0f;
    case 163:
      *lifetime = 12;
      return 1.0f;
    case 164:
      *lifetime = 10;
      return 1.0f;
    case 165:
      return 80000.0f;
    case 167:
      *lifetime = kForever;
      return 80.0f;
    case 169:
      *lifetime = kForever;
      return 10.0f;
    default:
      return 0.0f;
  }
}

}  // namespace

namespace World {

void Init() {
  if (state().initialised) Shutdown();
  WorldState& s = state();
  // Everything the world does by city (its sprites and models, the city's
  // own buildings and special units) follows the city the game plays.
  gCityNumber = clientServices().CityNumber();
  s.projectiles.create(kProjectileCapacity, kProjectileListId);
  s.debris.create(kDebrisCapacity, kDebrisListId);
  s.effects.create(kEffectCapacity, kEffectListId);
  s.smoke.create(kSmokeEmitterCapacity, kSmokeEmitterListId);
  s.vehicles.create(kVehicleUnitCapacity, kVehicleUnitListId);
  s.defences.create(kDefenceUnitCapacity, kDefenceUnitListId);
  s.towers.create(kTowerUnitCapacity, kTowerUnitListId);
  s.aircraft.create(kAircraftUnitCapacity, kAircraftUnitListId);
  s.mines.create(kMineUnitCapacity, kMineUnitListId);
  s.outposts.create(kOutpostUnitCapacity, kOutpostUnitListId);
  s.modules.create(kModuleUnitCapacity, kModuleUnitListId);
  s.rain.create(kRaindropCapacity, kRaindropListId);
  LoadEffectSprites();
  loadModels();
  // Five tables: the debris choice, a small one of 0..14, smoke ring and
  // exhaust sizes, and the rain offsets. Bounds are inclusive.
  RandomTable::Fill(s.debrisChoice, 128, 256);
  RandomTable::Fill(s.small, 0, 15);
  RandomTable::FillFloat(s.smokeRing, 40000.0f, 80000.0f);
  RandomTable::FillFloat(s.exhaust, 20000.0f, 60000.0f);
  RandomTable::Fill(s.rainOffset, 500, 20000);
  gModuleStagger = 0;
  gCurrentSun = nullptr;
  s.initialised = true;
  Effect::ClassInit();
  TowerList::Init();
  Raindrop::ClassInit();
  s.steps = 0;
  // With the debug log on, a run shows that the mission made its world and
  // that the frame steps it.
  DebugPrint("World created.\n");
}

void Shutdown() {
  WorldState& s = state();
  if (!s.initialised) return;
  releaseUnits(s.vehicles);
  releaseUnits(s.defences);
  releaseUnits(s.towers);
  releaseUnits(s.aircraft);
  releaseUnits(s.mines);
  releaseUnits(s.outposts);
  releaseUnits(s.modules);
  // The towers take their records out of the list as they go; the list
  // ends after them.
  TowerList::Shutdown();
  // Glows and lights follow the positions of shots, debris and effects:
  // none may outlive the pools.
  forEach(s.projectiles.list, [](Projectile* p) {
    p->ReleaseParts();
    IdRegistry::Remove(p->id);
    MessageSystem::Release(p->handle);
  });
  forEach(s.debris.list, [](Debris* d) { d->Destroy(); });
  forEach(s.effects.list, [](Effect* e) { e->End(); });
  forEach(s.smoke.list, [](SmokeEmitter* e) { e->End(); });
  forEach(s.rain.list, [](Raindrop* r) { r->Destroy(); });
  destroyPool(s.projectiles);
  destroyPool(s.debris);
  destroyPool(s.effects);
  destroyPool(s.smoke);
  destroyPool(s.vehicles);
  destroyPool(s.defences);
  destroyPool(s.towers);
  destroyPool(s.aircraft);
  destroyPool(s.mines);
  destroyPool(s.outposts);
  destroyPool(s.modules);
  destroyPool(s.rain);
  forgetAssets();
  gCurrentSun = nullptr;
  gModuleStagger = 0;
  s.initialised = false;
  DebugPrint("World shut down after %u steps.\n", s.steps);
}

bool initialised() {
  return state().initialised;
}

const WorldExports& Exports() {
  static const WorldExports kEntries = {
      &Init,
      &Shutdown,
      &UpdateAll,
      &DrawAll,
      &SetEnvironmentTexture,
      &DumpUnitAi,
      [] { UnitGrid().Init(); },
      [] { UnitGrid().Shutdown(); },
      [] { UnitGrid().StepAll(); },
  };
  return kEntries;
}

int32_t CreateEntity(int32_t type, int32_t subtype, int32_t id, int32_t x, int32_t y, int32_t z,
                     int32_t heading, int32_t pitch, int32_t speed, int32_t owner, uint32_t value,
                     int32_t team) {
  WorldState& s = state();
  // The type, subtype, id and team can come from the server: anything the
  // factory does not make is refused before a pool is touched. Ids below 1
  // ask for a new id: -1 a new object, -2 a dormant one, -3 a module
  // scattered from a pod.
  if (!validTeam(team) || id < -3) return -1;
  switch (type) {
    case E_MODULE:
      if (subtype < 36 || subtype > 106) return -1;
      return spawnUnit(s.modules, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    case E_RAVEN:
    case E_SPACESHIP:
    case E_AFREIGHT:
    case E_DROPSHIP:
    case E_FIGHTER:
    case E_UFO:
      return spawnUnit(s.aircraft, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    case E_HTANK:
    case E_TRANSPORT:
    case E_HFREIGHT: {
      VehicleUnit* unit = nullptr;
      const int32_t made = spawnUnit(s.vehicles, type, subtype, id, x, y, z, heading, pitch, speed,
                                     owner, value, team, &unit);
      if (made != -1 && unit && TeamCornerFlag(team)) DropshipToTeamCorner(unit);
      return made;
    }
    case E_MINE1:
    case E_MINE2:
      return spawnUnit(s.mines, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    case E_BASED:
    case E_MONOD:
    case E_DUALD:
    case E_AIRD:
      return spawnUnit(s.defences, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    case E_OUTPOST:
    case E_MARKER:
    case E_JAMMER:
    case E_SHIELDGENERATOR:
    case E_ELEVATOR:
    case E_RADARSTATION:
    case E_NUKE:
    case E_FRAILCAR:
      return spawnUnit(s.outposts, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    case E_TOWER:
      return spawnUnit(s.towers, type, subtype, id, x, y, z, heading, pitch, speed, owner, value,
                       team);
    default:
      return -1;
  }
}

OutpostUnit* CreateStaticObject(int32_t type, int32_t subtype, const WorldPoint& position,
                                int32_t maxHull, uint32_t value, int32_t team) {
  // The city's buildings belong to a team of their own.
  if (!validTeam(team) && team != kCityBuildingTeam) return nullptr;
  OutpostUnit* unit = nullptr;
  if (spawnUnit(state().outposts, type, subtype, -1, position.x, position.y, position.z, 0, 0, 0, 0,
                value, team, &unit) == -1) {
    return nullptr;
  }
  unit->damage = 0;
  unit->maxHull = maxHull;
  return unit;
}

Projectile* FireProjectile(int32_t type, int32_t id, int32_t x, int32_t y, int32_t z,
                           int32_t heading, int32_t pitch, int32_t speed, int32_t owner,
                           int32_t kind, uint32_t flags, int32_t team) {
  WorldState& s = state();
  // The team is a team code, or for a copy of another player's shot the
  // shot's whole value word: state bits such as the volley lead above, the
  // team in its low two bits (as in an entity's create packet), so every word
  // names a team slot. The word stays whole in the shot; nothing indexes by
  // it (team colours go through the team index and its range check).
  if (kind < 108 || kind > 168 || id < -2) return nullptr;
  if (clientServices().Multiplayer() && owner >= 33) {
    IdRegistry::SendToId(owner, MSG_FIRETURRET, heading, pitch);
  }
  if (kind == E_FLARE) pitch = kFlarePitch;
  const int32_t lifetime = Rules::ProjectileParam(kind, flags, gValues);
  static constexpr int32_t kRowOffsets[3][2] = {{0, 18}, {-18, 0}, {18, 0}};
  static constexpr int32_t kShotOffsets[3] = {0, -100, 100};
  const bool direct = Rules::IsDirectFire(kind);
  const int32_t rows = direct && (flags & kThreeRowsFlag) ? 3 : 1;
  const int32_t shots = direct && (flags & kThreeShotsFlag) ? 3 : 1;
  Projectile* first = nullptr;
  const int32_t pull = PerfStats::NewShot();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t k = 0; k < shots; ++k) {
      Projectile* shot = s.projectiles.take();
      if (!shot) continue;
      int32_t dh = 0;
      int32_t dp = 0;
      if (direct) {
        dh = kRowOffsets[r][0] + kShotOffsets[k];
        dp = kRowOffsets[r][1];
      }
      AssignModel(shot, type, kind, team);
      // Only the volley's first shot makes the sound and the flash.
      const uint32_t shotFlags = first ? (flags & ~kVolleyLeadFlag) : (flags | kVolleyLeadFlag);
      if (!shot->Spawn(type, id, x, y, z, heading + dh, pitch + dp, speed, lifetime, owner, kind,
                       shotFlags, team)) {
        // A shot that never left holds its handle and id, nothing more.
        IdRegistry::Remove(shot->id);
        MessageSystem::Release(shot->handle);
        shot->Remove(false, true);
        s.projectiles.giveBack(shot);
        continue;
      }
      shot->shot = pull;
      if (!first) first = shot;
    }
  }
  return first;
}

Projectile* DropBulletAt(const WorldPoint& point) {
  return FireProjectile(E_BULLET, -1, point.x, saturate(int64_t{point.y} - 1600), point.z, 0, 0,
                        100, -1, E_FLARE, 0, 3);
}

Debris* SpawnDebris(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
                    Object3D* model, int32_t a, int32_t b, int32_t c) {
  WorldState& s = state();
  Debris* d = s.debris.take();
  if (!d) return nullptr;
  AssignModel(d, 0, 0, 0);
  int32_t lifetime;
  if (model) {
    d->model = model;
    lifetime = 120 + randomNext() % 240;
  } else if (type == E_EJECTSEAT) {
    d->model = mesh("eject");
    lifetime = 120;
  } else if (type >= E_CHUNK1 && type <= E_CHUNK6) {
    d->model = mesh("chunk1");
    lifetime = 30 + randomNext() % 60;
  } else if (type == E_BODY || type == E_BODY2) {
    const bool alien = gEasterEgg || type == E_BODY2 || gValues.aliens == 1;
    d->model = mesh(alien ? "alien" : "pilot");
    lifetime = 240 + randomNext() % 240;
  } else {
    static const char* const kDebris[4] = {"debris1", "debris2", "debris3", "debris4"};
    const int32_t pick = s.debrisChoice.Next() % 4;
    d->model = mesh(type == E_FLASHFRAG2 ? "debris1" : kDebris[pick]);
    lifetime = 7 + randomNext() % 30;
  }
  if (d->model) d->extents = d->model->Extents();
  // a, b and c go on as the keep flag, the start age and the kind; the kind
  // fills both kind words.
  if (!d->Spawn(type, x, y, z, heading, pitch, lifetime, a, b, c, c)) {
    d->Destroy();
    s.debris.giveBack(d);
    return nullptr;
  }
  return d;
}

Effect* SpawnEffect(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t value) {
  WorldState& s = state();
  int32_t lifetime = 16;
  const float size = effectSize(type, value, &lifetime);
  Effect* e = s.effects.take();
  if (e && !e->Spawn(type, x, y, z, heading, lifetime, size)) {
    e->End();
    s.effects.giveBack(e);
    e = nullptr;
  }
  if (e) {
    if (type == E_INFO || type == E_WAYPOINT) {
      e->link = value;
    } else {
      e->value = value;
    }
    switch (type) {
      case 154:
        e->growth = 0.4f;
        e->variant = 0;
        break;
      case 155:
        e->growth = 0.4f;
        e->variant = 3;
        break;
      case 160:
        e->growth = 0.4f;
        e->variant = 2;
        break;
      case 159:
        e->growth = 0.4f;
        e->variant = 1;
        break;
      default:
        e->variant = 0;
        break;
    }
  }
  if (type == E_SUN) gCurrentSun = e;
  return e;
}

Effect* SpawnSpecialEffect(int32_t type, int32_t x, int32_t y, int32_t z, int32_t lifetime,
                           float size) {
  if (!EffectSprite(type)) return nullptr;
  WorldState& s = state();
  Effect* e = s.effects.take();
  if (!e) return nullptr;
  if (!e->Spawn(E_SPECIALEFFECT, x, y, z, 0, lifetime, size)) {
    e->End();
    s.effects.giveBack(e);
    return nullptr;
  }
  e->value = type;
  return e;
}

SmokeEmitter* SpawnSmoke(int32_t type, int32_t x, int32_t y, int32_t z, int32_t seconds,
                         int32_t attachedId) {
  WorldState& s = state();
  int32_t lifetime;
  float size;
  switch (type) {
    case E_EXHAUST1:
    case E_EXHAUST2:
      lifetime = 90;
      size = s.exhaust.Next();
      break;
    case E_EXHAUST3:
      lifetime = 10;
      size = 5000.0f;
      break;
    default:
      lifetime = type == E_BLACKSMOKERING    ? kForever
                 : type == E_BLACKSMOKERING1 ? 450
                 : type == E_WHITESMOKERING  ? 60
                                             : 300;
      size = s.smokeRing.Next();
      break;
  }
  // The override counts in units of 30 ticks, a quarter of a second at 120
  // ticks a second. Callers' figures were tuned against that duration, so
  // the factor stays as it always was.
  if (seconds != 0) lifetime = saturate(int64_t{seconds} * 30);
  SmokeEmitter* e = s.smoke.take();
  if (!e) {
    // A full pool recycles the oldest emitter that has puffed for a while
    // and is not a standing black smoke ring.
    forEach(s.smoke.list, [&](SmokeEmitter* c) {
      if (c->age > 4 && c->type != E_BLACKSMOKERING && (!e || c->age > e->age)) e = c;
    });
    if (!e) return nullptr;
  }
  e->Init(type, x, y, z, lifetime, size);
  e->Attach(attachedId);
  return e;
}

void UpdateAll() {
  WorldState& s = state();
  if (!s.initialised) return;
  if (s.steps++ == 0) DebugPrint("World stepped.\n");
  if (gModuleStagger > 0) --gModuleStagger;
  tickList(s.projectiles, [](Projectile* p) {
    if (p->Update()) return true;
    p->Detonate();
    return false;
  });
  tickUnits(s.towers);
  tickUnits(s.aircraft);
  tickList(s.mines, [](MineUnit* u) {
    if (u->Unit::Update()) return true;
    u->Despawn();
    return false;
  });
  tickUnits(s.outposts);
  tickUnits(s.vehicles);
  tickList(s.defences, [](DefenceUnit* u) {
    if (u->Update()) return true;
    DebugPrint("Deleting inactive base defense %d\n", u->id);
    u->Despawn();
    return false;
  });
  tickList(s.modules, [](ModuleUnit* u) {
    if (u->Unit::Update()) return true;
    u->Despawn();
    return false;
  });
  tickList(s.debris, [](Debris* d) {
    if (d->Update()) return true;
    d->Destroy();
    return false;
  });
  tickList(s.effects, [](Effect* e) {
    if (e->Update()) return true;
    e->End();
    // The sun may end like any effect; never leave it pointing at a freed one.
    if (gCurrentSun == e) gCurrentSun = nullptr;
    return false;
  });
  tickList(s.smoke, [](SmokeEmitter* e) {
    if (e->Update()) return true;
    e->End();
    return false;
  });
  Raindrop::ClassTick();
  tickList(s.rain, [](Raindrop* r) {
    if (r->Update()) return true;
    r->Destroy();
    return false;
  });
  // Shield towers recharge once a step.
  TowerList::RegenAll();
}

int32_t RainOffset() {
  // The table holds 500..19999 and the offset is the entry less 10000, so
  // drops land from 9500 behind to 9999 ahead; both the table's bounds and
  // the subtraction are kept as they were.
  return state().rainOffset.Next() - 10000;
}

int32_t CurrentView() {
  return state().view;
}

PooledList<Projectile>* Projectiles() {
  return state().projectiles.list;
}
PooledList<Debris>* DebrisList() {
  return state().debris.list;
}
PooledList<Effect>* Effects() {
  return state().effects.list;
}
PooledList<SmokeEmitter>* SmokeEmitters() {
  return state().smoke.list;
}
PooledList<VehicleUnit>* Vehicles() {
  return state().vehicles.list;
}
PooledList<DefenceUnit>* Defences() {
  return state().defences.list;
}
PooledList<TowerUnit>* Towers() {
  return state().towers.list;
}
PooledList<AircraftUnit>* Aircraft() {
  return state().aircraft.list;
}
PooledList<MineUnit>* Mines() {
  return state().mines.list;
}
PooledList<OutpostUnit>* Outposts() {
  return state().outposts.list;
}
PooledList<ModuleUnit>* Modules() {
  return state().modules.list;
}
PooledList<Raindrop>* Raindrops() {
  return state().rain.list;
}

}  // namespace World
