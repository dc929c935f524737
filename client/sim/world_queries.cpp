// The world's area queries, bulk operations and drawing pass.
#include <cstdlib>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/city_environment.h"
#include "client/render/transform.h"
#include "client/sim/glows.h"
#include "client/sim/pods/pod.h"
#include "client/sim/render_assets.h"
#include "client/sim/sim_state.h"
#include "client/sim/world_internal.h"
#include "client/util/game_values.h"

using namespace world_detail;

namespace {

// Several bulk operations below return at once, without touching the world, when this answers
// true.
bool multiplayer() {
  return clientServices().Multiplayer();
}

// Each alert goes through forEach, so an Alert that sends messages creating or freeing elements
// does not derail the walk. With liveOnly set, elements whose alive flag is clear are skipped;
// with withXMesh false, E_XMESH elements are skipped.
template <class T>
void alertList(PooledList<T>* list, int32_t handle, const WorldPoint& point, int32_t radius,
               int64_t maxSquare, int32_t sourceId, uint32_t teamBits, bool liveOnly = false,
               bool withXMesh = true) {
  forEach(list, [&](T* o) {
    if (liveOnly && !o->alive) return;
    if (!withXMesh && o->type == E_XMESH) return;
    o->Alert(handle, point, radius, maxSquare, sourceId, teamBits);
  });
}

// Indexed by team index 0..3, and used by DropshipToTeamCorner as the position where a new
// dropship is created. All four points share one height.
const WorldPoint kTeamCorners[4] = {{-100000, -20000, -100000},
                                    {100000, -20000, -100000},
                                    {100000, -20000, 100000},
                                    {-100000, -20000, 100000}};

// The player team's units of one type: the first n are kept and the rest
// removed quietly; missing ones are requested one by one.
template <class T>
void setCount(PooledList<T>* list, int32_t type, int32_t n) {
  // In multiplayer nothing is removed or requested.
  if (multiplayer()) return;
  int32_t seen = 0;
  forEach(list, [&](T* u) {
    if (u->type != type ||
        PhysicalObject::TeamIndex(u->team) != PhysicalObject::TeamIndex(gPlayerTeam)) {
      return;
    }
    // Matching units are counted in list order. With n = 2 and four matching units, the third and
    // fourth get MSG_DESTROY with -2 and no delivery is requested. With one matching unit, seen
    // ends at 1 and one delivery is requested.
    if (++seen > n) IdRegistry::SendToId(u->id, MSG_DESTROY, -2);
  });
  for (int32_t i = seen; i < n; ++i) Pod::RequestDelivery(type, gPlayerId);
}

// A model may turn about its own axis (spin) apart from the heading, roll,
// and sit some units above the object's position.
void place(PhysicalObject* o, const Transform& camera, int32_t spin = 0, int32_t roll = 0,
           int32_t up = 0) {
  // The lift is subtracted in 64 bits and only then narrowed, so the intermediate cannot overflow
  // int32.
  o->transform.SetPosition(o->position.x, static_cast<int32_t>(int64_t{o->position.y} - up),
                           o->position.z);
  // Angles wrap by masking to 0..4095, so a heading of 4000 plus a spin of 200 gives 104.
  o->transform.SetRotation(o->pitch, roll & 4095, (o->heading + spin) & 4095);
  // Composing comes last, so the result includes the position and rotation just set.
  o->transform.Compose(camera);
}

// The draw calls' boolean result is passed as culled; the vis test is deferred only when that is
// true and the object has a vis entry.
void defer(PhysicalObject* o, bool culled) {
  if (culled && o->visEntry) VisTest::Defer(o->visEntry);
}

// A single mesh takes precedence over a hierarchy. members is a bit mask of hierarchy members to
// draw and has no effect on a single mesh.
void drawObject(PhysicalObject* o, Object3D* m, Hierarchy* h, int32_t skin, const Transform& camera,
                uint32_t members = kAllHierarchyMembers, int32_t spin = 0) {
  if (!m && !h) return;
  place(o, camera, spin);
  defer(o, m ? DrawObject(m, o->transform, skin) : DrawHierarchy(h, o->transform, skin, members));
}

// Shots turn about their flight line as they fly; debris sits 40 above
// where it lies and tumbles.
void drawRolled(PhysicalObject* o, Object3D* m, int32_t skin, int32_t roll, int32_t up,
                const Transform& camera) {
  if (!m) return;
  place(o, camera, 0, roll, up);
  defer(o, DrawObject(m, o->transform, skin));
}

// The effects drawn as models: shock waves flatten as they grow, the
// mass and proton rings turn, the drop marker spins.
bool drawEffectModel(Effect* e, const Transform& camera) {
  // Answers true whenever the type is drawn as a model and its mesh exists, even if the draw was
  // culled, so the caller skips the sprite path. For example, an E_SHOCKWAVE of size 2 scales to
  // (2, 2.6, 2) and has 200 subtracted from its y.
  const float s = e->size;
  float scale[3] = {s, s, s};
  int32_t up = 0;
  const char* name = nullptr;
  switch (e->type) {
    case E_TINYSHOCKWAVE: name = "shock"; scale[1] = 0.02f * s + 0.1f; up = 20; break;
    case E_SHOCKWAVE: name = "shock"; scale[1] = 0.8f * s + 1.0f; up = 200; break;
    case E_SMALLSHOCKWAVE: name = "shock"; scale[1] = 0.05f * s + 0.1f; up = 20; break;
    case E_MEDIUMSHOCKWAVE: name = "shock"; scale[1] = 0.1f * s + 0.1f; up = 20; break;
    case E_MSHOCK:
    case E_MPROTON: name = "mshock"; break;
    // The drop marker ignores the effect's size.
    case E_DROP: name = "marker"; scale[0] = scale[1] = scale[2] = 1.0f; break;
    default: return false;
  }
  Object3D* m = mesh(name);
  if (!m) return false;
  // A local transform is used because a scale step is needed, which place does not apply.
  Transform t;
  t.SetPosition(e->position.x, static_cast<int32_t>(int64_t{e->position.y} - up), e->position.z);
  t.SetRotation(e->pitch, e->roll & 4095, e->heading & 4095);
  t.SetScale(scale[0], scale[1], scale[2]);
  t.Compose(camera);
  if (DrawObject(m, t, 0) && e->visEntry) VisTest::Defer(e->visEntry);
  return true;
}

void drawTinted(PhysicalObject* o, Object3D* m, uint32_t colour, const Transform& camera) {
  if (!m) return;
  place(o, camera);
  defer(o, DrawObjectTinted(m, o->transform, colour));
}

// Towers by team (the low two bits of their value word), and the grey of a
// tower in state 2.
constexpr uint32_t kTowerTeamColours[4] = {0xFFFF40FF, 0xFFFF4040, 0xFF40FF40, 0xFF4040FF};
constexpr uint32_t kTowerGrey = 0xC0707070;
// Bombs by team index; a team without a colour of its own draws white.
constexpr uint32_t kBombTeamColours[4] = {0xC1FF40FF, 0xC1FF4040, 0xC140FF40, 0xC14040FF};
constexpr uint32_t kBombNoTeam = 0xC1FFFFFF;

// The parts of a tower: its body and the spinner on top in its colour, and
// for a shielded tower (state 3) the shield dome in the dome's own colours.
void drawTower(TowerUnit* u, const Transform& camera) {
  // The top two bits of value hold the state 0..3, and the low two bits always index the four team
  // colours in range.
  const uint32_t state = u->value >> 30;
  const uint32_t colour = state == 2 ? kTowerGrey : kTowerTeamColours[u->value & 3];
  Object3D* body = mesh(state == 1 ? "mtower" : "tower");
  if (!body) return;
  place(u, camera);
  // Only the body's result decides deferral; the spinner and dome results are ignored, and the
  // dome is drawn untinted.
  const bool culled = DrawObjectTinted(body, u->transform, colour);
  if (Object3D* spinner = mesh(state == 1 ? "mspin" : "spin")) {
    DrawObjectTinted(spinner, u->transform, colour);
  }
  if (Object3D* dome = state == 3 ? mesh("shock") : nullptr) DrawObject(dome, u->transform, 0);
  defer(u, culled);
}

constexpr int32_t kDebrisLift = 40;

// A dropship's second hierarchy member is its cargo hold, shown only while
// something rides in it.
constexpr uint32_t kDropshipHold = 1u << 1;
// A slot counts as occupied when its id is anything but -1.
bool loaded(const AircraftUnit* a) {
  for (int32_t i = 0; i < kCargoSlots; ++i) {
    if (a->cargo[i].id != -1) return true;
  }
  return false;
}

// A base defence's turret, posed as the unit poses it to aim: member 1
// turns with the turret heading plus half a turn, members 2 and 3 (the
// guns) turn with it and tilt by the turret pitch.
void poseTurret(DefenceUnit* u) {
  if (!u->hierarchy) return;
  // The unsigned arithmetic wraps without signed overflow; 2048 is half of the 4096-step circle
  // masked elsewhere.
  const int32_t heading = static_cast<int32_t>(static_cast<uint32_t>(u->turretHeading) + 2048u);
  // Negation goes through unsigned, so the most negative pitch does not overflow.
  const int32_t pitch = static_cast<int32_t>(0u - static_cast<uint32_t>(u->turretPitch));
  u->hierarchy->SetMemberRotation(1, heading, 0, 0);
  u->hierarchy->SetMemberRotation(2, heading, pitch, 0);
  u->hierarchy->SetMemberRotation(3, heading, pitch, 0);
}

// Unlike forEach, this walks with the list's own cursor, so a step that began another cursor walk
// of the same list would move this one's place.
template <class T, class Fn>
void drawList(PooledList<T>* list, Fn fn) {
  if (!list) return;
  list->First();
  while (T* e = list->Next()) fn(e);
}

// Sprite quads: a world-sized one shrinks with distance (its size is in
// world units); a screen-sized one keeps its size in pixels wherever it
// stands and is dropped beyond the near range; one drawn with the sky is
// tested at any depth.
constexpr int32_t kWorldSprite = 0;
constexpr int32_t kScreenSprite = 3;
constexpr int32_t kSkySprite = 4;

// Flashes, puffs, fire and smoke are sized in the world; the markers, the
// waypoint and the info tag are sized on screen; the sun stands with the sky.
int32_t effectSpriteKind(int32_t type) {
  switch (type) {
    case E_WAYPOINT:
    case E_INFO:
    case E_MARKER1:
    case E_MARKER2:
    case E_MARKER3:
    case E_MARKER4:
    case E_DROP:
      return kScreenSprite;
    case E_SUN:
      return kSkySprite;
    default:
      return kWorldSprite;
  }
}

// A null sprite draws nothing, and the vis test is deferred only when the draw answers true.
void drawSprite(Sprite* sprite, VisEntry* vis, const WorldPoint& p, float size, int32_t kind) {
  if (!sprite) return;
  if (DrawWorldSprite(sprite, p.x, p.y, p.z, size, kind) && vis) VisTest::Defer(vis);
}

}  // namespace

namespace World {

// The low byte of mask is passed to every alert as team bits, and each higher bit selects one
// list, visited in a fixed order: towers, aircraft, mines, outposts, vehicles, defences, modules.
// Vehicles are alerted only while alive, and E_XMESH outposts only when 0x8000 is also set. For
// example, mask 0x2403 alerts towers and mines with team bits 3.
void AlertByKind(int32_t handle, const WorldPoint& point, int32_t radius, int64_t maxSquare,
                 uint32_t mask, int32_t sourceId) {
  WorldState& s = state();
  const uint32_t teams = mask & 0xFF;
  if (mask & 0x2000) alertList(s.towers.list, handle, point, radius, maxSquare, sourceId, teams);
  if (mask & 0x4000) {
    alertList(s.aircraft.list, handle, point, radius, maxSquare, sourceId, teams);
  }
  if (mask & 0x400) alertList(s.mines.list, handle, point, radius, maxSquare, sourceId, teams);
  if (mask & 0x10000) {
    alertList(s.outposts.list, handle, point, radius, maxSquare, sourceId, teams, false,
              (mask & 0x8000) != 0);
  }
  if (mask & 0x800) {
    alertList(s.vehicles.list, handle, point, radius, maxSquare, sourceId, teams, true);
  }
  if (mask & 0x1000) {
    alertList(s.defences.list, handle, point, radius, maxSquare, sourceId, teams);
  }
  if (mask & 0x200) alertList(s.modules.list, handle, point, radius, maxSquare, sourceId, teams);
}

void SweepMines(int32_t x, int32_t y, int32_t z) {
  if (multiplayer()) return;
  // The reach is the sweep radius times 28, compared strictly: a radius of 100 removes mines
  // closer than 2800.
  const int64_t reach = int64_t{gValues.mine_sweep_radius} * 28;
  const WorldPoint p{x, y, z};
  forEach(state().mines.list, [&](MineUnit* m) {
    // Each mine is sent its own id as the destroy argument.
    if (IntDistance(m->position, p) < reach) IdRegistry::SendToId(m->id, MSG_DESTROY, m->id);
  });
}

// Only types E_MARKER1 to E_MARKER1+2 count. The answer is true when none lies at a squared
// distance below 640000, which is a distance of 800.
bool NoMarkerNear(int32_t x, int32_t y, int32_t z) {
  bool near = false;
  forEach(state().effects.list, [&](Effect* e) {
    if (e->type < E_MARKER1 || e->type > E_MARKER1 + 2) return;
    const int64_t dx = int64_t{e->position.x} - x;
    const int64_t dy = int64_t{e->position.y} - y;
    const int64_t dz = int64_t{e->position.z} - z;
    // Differences of two 32-bit coordinates square past 64 bits; any axis
    // 800 or more apart is out of reach anyway.
    if (std::llabs(dx) >= 800 || std::llabs(dy) >= 800 || std::llabs(dz) >= 800) return;
    const int64_t sx = dx * dx;
    const int64_t sy = dy * dy;
    const int64_t sz = dz * dz;
    // For example, offsets of 500, 500 and 300 square to 590000, which is below the limit, so the
    // point counts as near.
    if (sx + sy + sz < 640000) near = true;
  });
  return !near;
}

// Teams are compared as raw values, not through TeamIndex. The count is the number of destroy
// messages sent.
int32_t DetonateBombs(int32_t owner, int32_t team) {
  if (multiplayer()) return 0;
  int32_t count = 0;
  forEach(state().modules.list, [&](ModuleUnit* m) {
    if (m->subtype != M_BOMB || m->team != team) return;
    IdRegistry::SendToId(m->id, MSG_DESTROY, owner);
    ++count;
  });
  return count;
}

// The hand of god and the spires are allowed only in the city numbered 6, the shield barrier only
// in city 11, and every other type everywhere.
bool TypeAllowedInCity(int32_t type) {
  if (type == E_HANDOFGOD || (type >= E_SPIRE1 && type <= E_SPIRE3)) return gCityNumber == 6;
  if (type == E_SHIELDBARRIER) return gCityNumber == 11;
  return true;
}

// Answers -1 when either type is not allowed here. Otherwise it answers 0 when no E_XMESH outpost
// has a value equal to meshId, or else the result of Attach on the first match in list order.
int32_t AttachToXMesh(int32_t type, int32_t a, int32_t b, int32_t meshId, int32_t value) {
  if (!TypeAllowedInCity(a) || !TypeAllowedInCity(b)) return -1;
  OutpostUnit* found = nullptr;
  forEach(state().outposts.list, [&](OutpostUnit* o) {
    if (!found && o->type == E_XMESH && static_cast<int32_t>(o->value) == meshId) found = o;
  });
  return found ? found->Attach(type, a, b, value) : 0;
}

// Every dropship of exactly the unit's team is asked in list order until one accepts the cargo.
// Only if none does is a new dropship created at position, which must accept the unit or null is
// returned.
AircraftUnit* FindDropship(PhysicalObject* unit, int32_t corner, const WorldPoint& position) {
  if (!unit) return nullptr;
  WorldState& s = state();
  AircraftUnit* taken = nullptr;
  forEach(s.aircraft.list, [&](AircraftUnit* a) {
    if (!taken && a->type == E_DROPSHIP && a->team == unit->team && a->TakeCargo(unit)) taken = a;
  });
  if (taken) return taken;
  AircraftUnit* ship = nullptr;
  // The new ship is recognised by the list growing and is taken as the tail, where take() appends.
  // If creation succeeds but the count does not grow, the answer is null.
  const int32_t before = s.aircraft.list ? s.aircraft.list->count() : 0;
  if (CreateEntity(E_DROPSHIP, 0, -1, position.x, position.y, position.z, 0, 0, 0, -1, 0,
                   unit->team) == -1) {
    return nullptr;
  }
  if (s.aircraft.list && s.aircraft.list->count() > before) ship = s.aircraft.list->tail();
  (void)corner;
  if (!ship) return nullptr;
  // The new ship is marked pending when DropshipBusy reports a non-pending dropship already
  // carrying cargo; TakeDropshipRequest later clears the mark.
  ship->pending = DropshipBusy() ? 1 : 0;
  return ship->TakeCargo(unit) ? ship : nullptr;
}

// Hands out the first pending dropship in list order and clears its mark, so each request is taken
// once.
AircraftUnit* TakeDropshipRequest() {
  AircraftUnit* found = nullptr;
  forEach(state().aircraft.list, [&](AircraftUnit* a) {
    if (!found && a->type == E_DROPSHIP && a->pending) found = a;
  });
  if (found) found->pending = 0;
  return found;
}

// Pending dropships are ignored. The answer is true when any other dropship has an occupied cargo
// slot.
bool DropshipBusy() {
  bool busy = false;
  forEach(state().aircraft.list, [&](AircraftUnit* a) {
    if (a->type != E_DROPSHIP || a->pending) return;
    for (int32_t i = 0; i < kCargoSlots; ++i) busy = busy || a->cargo[i].id != -1;
  });
  return busy;
}

void DropshipToTeamCorner(PhysicalObject* unit) {
  if (!unit) return;
  const int32_t t = PhysicalObject::TeamIndex(unit->team);
  // A team index outside 0..3 does nothing, which keeps the kTeamCorners index in range.
  if (t < 0 || t > 3) return;
  AircraftUnit* ship = FindDropship(unit, t, kTeamCorners[t]);
  if (ship) {
    // The ship's address travels as the message word, together with 1.
    IdRegistry::SendToId(unit->id, MSG_DROPSHIPATTACH, reinterpret_cast<MsgWord>(ship), 1);
  }
}

void SetTankCount(int32_t n) {
  setCount(state().vehicles.list, E_HTANK, n);
}

void SetRavenCount(int32_t n) {
  setCount(state().aircraft.list, E_RAVEN, n);
}

void SetEnvironment(uint32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag) {
  WorldState& s = state();
  s.environmentPacked = colour;
  // The colour is kept both packed and in the environment colour, then pushed to the environment
  // sprite, if it exists, and to the sky material.
  s.environment.SetPacked(colour);
  if (Sprite* sprite = environmentSprite()) sprite->SetColour(colour);
  s.environmentValues[0] = a;
  s.environmentValues[1] = b;
  s.environmentValues[2] = c;
  s.environmentFlag = flag;
  CityEnvironment::SetSkyMaterialColour(colour);
}

void SetEnvironmentTexture(const char* name) {
  const bool found = TextureExists(name);
  // A found texture gives the rain sprite 0xA0FFFFFF and a sun size of 4; otherwise the sprite
  // gets opaque white and the sun size is 48.
  if (Sprite* sprite = rainSprite()) sprite->SetColour(found ? 0xA0FFFFFF : 0xFFFFFFFF);
  Glows::SetSunSize(found ? 4.0f : 48.0f);
}

void DestroyStaticsInBox(const int32_t box[6]) {
  // A null box does nothing. Each unit decides for itself whether it lies inside the six values.
  if (!box) return;
  WorldState& s = state();
  forEach(s.modules.list, [&](ModuleUnit* u) { u->DestroyIfInBox(box); });
  forEach(s.mines.list, [&](MineUnit* u) { u->DestroyIfInBox(box); });
  forEach(s.towers.list, [&](TowerUnit* u) { u->DestroyIfInBox(box); });
  forEach(s.defences.list, [&](DefenceUnit* u) { u->DestroyIfInBox(box); });
}

bool JammerPresent() {
  bool found = false;
  // The walk does not stop at the first jammer; it goes through the whole list.
  forEach(state().outposts.list, [&](OutpostUnit* o) { found = found || o->type == E_JAMMER; });
  return found;
}

// The first outpost whose whole value word equals value is retriggered, and the answer says
// whether one was found.
bool TriggerStaticObject(uint32_t value) {
  OutpostUnit* found = nullptr;
  forEach(state().outposts.list, [&](OutpostUnit* o) {
    if (!found && o->value == value) found = o;
  });
  if (found) found->Retrigger();
  return found != nullptr;
}

void DumpUnitAi() {
  WorldState& s = state();
  // Vehicles are dumped only when they have an AI core; every defence is dumped.
  forEach(s.vehicles.list, [](VehicleUnit* u) {
    if (u->aiCore) DumpAICore(u);
  });
  forEach(s.defences.list, [](DefenceUnit* u) { DumpAICore(u); });
}

// Lists are drawn in this order: projectiles, aircraft, vehicles, defences, towers, modules,
// outposts, mines, debris, effects, smoke, rain. The view is stored in the shared state first.
void DrawAll(const Transform& camera, int32_t view) {
  WorldState& s = state();
  s.view = view;
  drawList(s.projectiles.list, [&](Projectile* p) {
    const int32_t kind = p->subtype;
    // A subtype range picks the mesh and its offset picks the skin: subtype 121 draws the grenade
    // with skin 1.
    if (kind >= 109 && kind <= 115) {
      drawObject(p, mesh("laser"), nullptr, kind - 109, camera);
    } else if (kind >= 120 && kind <= 123) {
      drawObject(p, mesh("grenade"), nullptr, kind - 120, camera);
    } else if (kind >= 124 && kind <= 127) {
      drawObject(p, mesh("roller"), nullptr, kind - 124, camera);
    } else if (kind == 130) {
      // Plasma is drawn only when sizeWord is positive, at 560000 times it: a sizeWord of 2 gives
      // 1120000.
      if (p->sizeWord > 0) {
        drawSprite(plasmaSprite(), p->visEntry, p->position,
                   8.0f * 70000.0f * static_cast<float>(p->sizeWord), kWorldSprite);
      }
    } else if (kind == 131) {
      drawObject(p, mesh("proton"), nullptr, 0, camera);
    } else if (p->model && p->modelShown) {
      drawRolled(p, p->model, 0, p->modelRoll, 0, camera);
    }
  });
  // A unit is skipped while its age is negative or its vis test is still waiting; its skin is its
  // team index.
  auto drawUnit = [&](Unit* u) {
    if (u->age < 0 || VisTest::Waiting(u->visEntry)) return;
    drawObject(u, u->model, u->hierarchy, PhysicalObject::TeamIndex(u->team), camera);
  };
  drawList(s.aircraft.list, [&](AircraftUnit* u) {
    if (u->type == E_UFO) {
      if (u->age < 0 || VisTest::Waiting(u->visEntry)) return;
      return drawObject(u, u->model, u->hierarchy, PhysicalObject::TeamIndex(u->team), camera,
                        kAllHierarchyMembers, u->spin);
    }
    if (u->type != E_DROPSHIP) return drawUnit(u);
    if (u->age < 0 || VisTest::Waiting(u->visEntry)) return;
    // ~kDropshipHold clears only bit 1, so an empty dropship draws every member but its hold.
    const uint32_t members = loaded(u) ? kAllHierarchyMembers : ~kDropshipHold;
    drawObject(u, u->model, u->hierarchy, PhysicalObject::TeamIndex(u->team), camera, members);
  });
  drawList(s.vehicles.list, [&](VehicleUnit* u) {
    // A dead heavy tank draws the wreck mesh without the age or vis checks that drawUnit makes.
    if (u->type == E_HTANK && !u->alive) {
      drawObject(u, mesh("tankdest"), nullptr, 0, camera);
    } else {
      drawUnit(u);
    }
  });
  drawList(s.defences.list, [&](DefenceUnit* u) {
    // The turret is posed anew before each draw.
    poseTurret(u);
    drawUnit(u);
  });
  drawList(s.towers.list, [&](TowerUnit* u) { drawTower(u, camera); });
  drawList(s.modules.list, [&](ModuleUnit* u) {
    // The frame steps every 4 ages before the bomb check, so bombs step too.
    if (u->sprite && u->age >= 0) u->sprite->SelectFrame(u->age / 4, 1, 0);
    if (u->subtype != M_BOMB) return drawUnit(u);
    if (u->age < 0 || VisTest::Waiting(u->visEntry)) return;
    const int32_t t = PhysicalObject::TeamIndex(u->team);
    drawTinted(u, u->model, t >= 0 && t <= 3 ? kBombTeamColours[t] : kBombNoTeam, camera);
  });
  drawList(s.outposts.list, [&](OutpostUnit* u) {
    if (u->type == E_OUTPOST && !u->alive) {
      drawObject(u, mesh("liboutb"), nullptr, 0, camera);
    } else {
      drawUnit(u);
    }
  });
  drawList(s.mines.list, [&](MineUnit* u) {
    if (Sprite* sprite = mineSprite()) {
      // The frame rises with age to 7 and holds there for the rest of a 32-step cycle: age 20
      // gives frame 7, and age 70 gives 35 % 32 = 3.
      const int32_t frame = (u->age / 2) % 32;
      sprite->SelectFrame(frame > 7 ? 7 : frame, 1, 0);
    }
    drawUnit(u);
  });
  drawList(s.debris.list, [&](Debris* d) {
    if (d->age >= 0) drawRolled(d, d->model, 0, d->roll, kDebrisLift, camera);
  });
  drawList(s.effects.list, [&](Effect* e) {
    if (e->hidden) return;
    if (drawEffectModel(e, camera)) return;
    // E_SPECIALEFFECT picks its sprite by value, and that same type decides how it is sized.
    const int32_t spriteType = e->type == E_SPECIALEFFECT ? e->value : e->type;
    Sprite* sprite = EffectSprite(spriteType);
    // The info tag draws its own pod's box: the frame of its slot.
    if (sprite && e->type == E_INFO) sprite->SelectFrame(e->value, 1, 0);
    drawSprite(sprite, e->visEntry, e->position, e->size, effectSpriteKind(spriteType));
  });
  drawList(s.smoke.list, [&](SmokeEmitter* e) {
    if (VisTest::Waiting(e->visEntry)) return;
    // Each smoke kind gets a minimum alpha below.
    int32_t a = e->alpha;
    Sprite* sprite;
    float size = e->size;
    if (e->type == E_EXHAUST1) {
      if (a < 2) a = 2;
      sprite = e->age < 2 ? exhaustSprite() : flameSprite();
      if (e->age < 2) size *= 0.5f;
      // A young exhaust, with age below 2, uses the exhaust sprite at half size. The colour is
      // grey at level a in each channel: a = 0x40 gives 0xFF404040.
      if (sprite) sprite->SetColour(0xFF000000u + static_cast<uint32_t>(a) * 0x10101u);
    } else if (e->type == E_EXHAUST3) {
      if (a < 10) a = 10;
      // Red is 2a capped at 255 and green is a, so a = 100 gives 0xFFC86400; the second colour is
      // the same without alpha.
      const uint32_t c = a * 2 > 255 ? 255u : static_cast<uint32_t>(a * 2);
      const uint32_t rg = (c << 16) | (static_cast<uint32_t>(a & 0xFF) << 8);
      sprite = flameSprite();
      if (sprite) {
        sprite->SetColour(0xFF000000u | rg);
        sprite->SetSecondColour(rg);
      }
    } else {
      if (a < 2) a = 2;
      sprite = smokeSprite();
      const uint32_t g = static_cast<uint32_t>(a & 0xFF);
      // Plain smoke is grey at level a with a fixed alpha of 0xF4.
      if (sprite) sprite->SetColour(0xF4000000u | (g << 16) | (g << 8) | g);
    }
    if (!sprite) return;
    sprite->SelectFrame(e->frame, 1, e->flip);
    drawSprite(sprite, e->visEntry, e->position, size, kWorldSprite);
  });
  // One rain sprite is recoloured for each weather state and set back to opaque white afterwards.
  // Weather other than 1 or 2 draws nothing, and drops whose y has reached groundHeight are
  // skipped.
  Sprite* drop = rainSprite();
  drawList(s.rain.list, [&](Raindrop* r) {
    if (!drop || !r->visEntry || VisTest::Waiting(r->visEntry) || r->position.y >= r->groundHeight) return;
    if (gWeatherState == 1) {
      drop->SetColour(0xFF002A2A);
      drawSprite(drop, r->visEntry, r->position, 1.0f, 7);
    } else if (gWeatherState == 2) {
      drop->SetColour(0xFFFFFFFF);
      drawSprite(drop, r->visEntry, r->position, 1.0f, 3);
    }
  });
  if (drop) drop->SetColour(0xFFFFFFFF);
}

}  // namespace World
