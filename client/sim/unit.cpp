/*
 * Runs the common life of a spawned unit and of its collision cylinder in a shared grid. Spawn
 * sets the unit's words, registers it for messages and an id, inserts a grid entry for most types,
 * resets motion and only then calls the subclass's Activate. Update ages and moves the unit, and
 * Despawn undoes the vis, grid and registry steps. GridEntry sizes a vertical cylinder from the
 * object's extents and type; Collide and StandOn test movers against it and hand forced contacts
 * to the reaction set through setContactReaction.
 */
#include "client/sim/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/obj3d/hierarchy.h"
#include "client/render/transform.h"
#include "client/sim/perf_stats.h"
#include "client/sim/render_assets.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"

namespace {

ContactReaction gContactReaction = nullptr;

// Every unit receiver class shares this handler, which forwards to the unit's virtual
// HandleMessage; a null object answers 0.
MsgWord unitHandler(void* object, int32_t kind, const MsgArgs& args) {
  auto* unit = static_cast<Unit*>(object);
  return unit ? unit->HandleMessage(kind, args) : 0;
}

// Horizontal distance computed in double and truncated toward zero; height plays no part.
int64_t horizontalDistance(const PhysicalObject& a, const PhysicalObject& b) {
  const double dx = static_cast<double>(a.position.x) - b.position.x;
  const double dz = static_cast<double>(a.position.z) - b.position.z;
  return static_cast<int64_t>(std::sqrt(dx * dx + dz * dz));
}

bool takesGridEntry(int32_t type) {
  // Modules are picked up, not bumped into; markers only show a place.
  return type != E_MODULE && type != E_MARKER;
}

}  // namespace

void setContactReaction(ContactReaction reaction) {
  gContactReaction = reaction;
}

ContactReaction contactReaction() {
  return gContactReaction;
}

ObjectGrid<GridEntry>& UnitGrid() {
  static ObjectGrid<GridEntry> grid;
  return grid;
}

uint32_t UnitMotionFlags(int32_t type) {
  switch (type) {
    case E_MODULE:
      return 163;
    case E_RAVEN:
    case E_SPACESHIP:
    case E_AFREIGHT:
    case E_DROPSHIP:
    case E_FIGHTER:
    case E_UFO:
      return 8;
    case E_HTANK:
    case E_TRANSPORT:
    case E_HFREIGHT:
      return 421;
    case E_MINE1:
    case E_MINE2:
      return 161;
    case E_BASED:
    case E_MONOD:
    case E_DUALD:
    case E_AIRD:
    case E_TOWER:
      return 1153;
    case E_OUTPOST:
    case E_XMESH:
    case E_SHIELDGENERATOR:
    case E_ELEVATOR:
    case E_FRAILCAR:
      return 0;
    default:
      return 129;
  }
}

// The cylinder

void GridEntry::Init() {
  ownerId = object ? object->id : -1;
  reaction = 0;
  check = 1;
  int64_t h = 0;
  int64_t r = 0;
  if (object && object->extents) {
    const int32_t* e = object->extents;
    // Height comes from the y extent, and the radius is the x-z diagonal divided by 4: extents 300
    // wide and 400 deep give a diagonal of 500 and r 125.
    h = int64_t{e[4]} - e[1];
    const double dx = static_cast<double>(e[3]) - e[0];
    const double dz = static_cast<double>(e[5]) - e[2];
    r = static_cast<int64_t>(std::sqrt(dx * dx + dz * dz)) / 4;
  }
  // top and bottom are offsets subtracted from the object's y, so the cylinder spans y - top to y
  // - bottom; by default that is top h and bottom 0.
  int64_t t = h;
  int64_t b = 0;
  int64_t rad = r;
  switch (object ? object->type : 0) {
    case E_RAVEN:
    case E_DROPSHIP:
    case E_UFO:
      t = h / 2;
      b = -h / 2;
      break;
    case E_HTANK:
    case E_TRANSPORT:
      t = h + 100;
      b = 100;
      break;
    case E_HFREIGHT:
      t = h + 100;
      b = 100;
      rad = 3 * r;
      break;
    case E_MINE1:
    case E_MINE2:
      t = h + 200;
      rad = r + r / 2;
      break;
    case E_OUTPOST:
      rad = 2 * r;
      break;
    case E_SPACESHIP:
    case E_TOWER:
    case E_ELEVATOR:
    case E_FIGHTER:
      rad = r + r / 2;
      break;
    case E_SHIELDBARRIER:
      // Shield barriers ignore their extents and get a fixed cylinder.
      t = 6000;
      b = -3000;
      rad = 1200;
      break;
    default:
      break;
  }
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
  };
  top = clamp32(t);
  bottom = clamp32(b);
  radius = clamp32(rad);
}

bool GridEntry::Collide(PhysicalObject& mover, bool repeat) {
  if (!object) return false;
  // A set reaction acts only on movers whose flags accept it; to any other mover the entry is a
  // plain obstacle.
  const int32_t inForce = (mover.motionFlags & kMotionAcceptsReaction) ? reaction : 0;
  // A repeat test uses an eighth of the radius, and the mover's own radius is added either way:
  // radius 200 plus a mover's 100 gives r 300, or 125 on a repeat.
  int64_t r = repeat ? radius / 8 : radius;
  if (mover.gridEntry) r += mover.gridEntry->radius;
  const int64_t y = object->position.y;
  const int64_t spanTop = y - top;
  const int64_t spanBottom = y - bottom;
  bool overlap;
  if (mover.gridEntry) {
    const int64_t my = mover.position.y;
    const int64_t moverTop = my - mover.gridEntry->top;
    const int64_t moverBottom = my - mover.gridEntry->bottom;
    // The two vertical spans must overlap; a mover without an entry is treated as a point at its
    // y.
    overlap = moverBottom >= spanTop && moverTop <= spanBottom;
  } else {
    overlap = mover.position.y >= spanTop && mover.position.y <= spanBottom;
  }
  if (!inForce && !overlap) return false;
  const int64_t d = horizontalDistance(mover, *object);
  const int32_t topY = static_cast<int32_t>(std::clamp<int64_t>(spanTop, INT32_MIN, INT32_MAX));
  const int32_t bottomY =
      static_cast<int32_t>(std::clamp<int64_t>(spanBottom, INT32_MIN, INT32_MAX));
  if (!inForce) {
    if (d <= r) {
      mover.collided = 1;
      mover.collider = this;
      mover.collisionTop = topY;
      return true;
    }
    // A near miss, within half of r beyond it, records the collider with collided 0 and still
    // returns false: with r 300, d 320 is recorded but d 460 is not.
    if (d - r < r / 2) {
      mover.collided = 0;
      mover.collider = this;
      mover.collisionTop = topY;
    }
    return false;
  }
  // With a reaction the mover is never blocked; within 1.5 times r, the registered reaction, if
  // one is set, gets the force and this span.
  if (d <= r + r / 2 && gContactReaction) {
    gContactReaction(mover, inForce, object, repeat, topY, bottomY);
  }
  return false;
}

bool GridEntry::Test(PhysicalObject& mover, bool) {
  return Collide(mover, false);
}

bool GridEntry::Overlaps(const PhysicalObject& mover) {
  if (!object) return false;
  const int64_t y = object->position.y;
  if (mover.position.y < y - top || mover.position.y > y - bottom) return false;
  return horizontalDistance(mover, *object) <= radius;
}

void GridEntry::Step() {
  // The grid's debug step: the box of a cylinder in the way whose owner is
  // shown (a staggered module is not yet, nor a hidden pod, nor one the
  // view test skips); an observer's entry is in nobody's way.
  if (!check || !active || !object || !object->Shown() || VisTest::Waiting(object->visEntry)) {
    return;
  }
  int32_t box[6];
  Bounds(box);
  DrawDebugBox(box);
}

bool GridEntry::StandOn(PhysicalObject& mover) {
  if (!object) return false;
  const int64_t y = object->position.y;
  if (mover.position.y < y - top || mover.position.y > y - bottom) return false;
  // Standing allows 100 units of slack beyond the radius.
  if (horizontalDistance(mover, *object) > int64_t{radius} + 100) return false;
  mover.collided = 1;
  mover.collider = this;
  mover.collisionTop = static_cast<int32_t>(std::clamp<int64_t>(y - top, INT32_MIN, INT32_MAX));
  return true;
}

// Only the first non-zero reaction takes effect. It widens the span by 100 each way, saturating at
// the int32 limits, and the grid is told because the bounds changed.
void GridEntry::SetReaction(int32_t value) {
  if (reaction != 0) return;
  top = top > INT32_MAX - 100 ? INT32_MAX : top + 100;
  bottom = bottom < INT32_MIN + 100 ? INT32_MIN : bottom - 100;
  reaction = value;
  UnitGrid().Update(this);
}

// The box is min x, y - top, min z, max x, y - bottom, max z; a null object boxes around the
// origin.
void GridEntry::Bounds(int32_t box[6]) const {
  const WorldPoint p = object ? object->position : WorldPoint{0, 0, 0};
  auto c = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  box[0] = c(int64_t{p.x} - radius);
  box[1] = c(int64_t{p.y} - top);
  box[2] = c(int64_t{p.z} - radius);
  box[3] = c(int64_t{p.x} + radius);
  box[4] = c(int64_t{p.y} - bottom);
  box[5] = c(int64_t{p.z} + radius);
}

// The unit

bool Unit::Spawn(int32_t newType, int32_t newSubtype, int32_t newId, int32_t x, int32_t y,
                 int32_t z, int32_t newHeading, int32_t newPitch, int32_t newSpeed,
                 int32_t newOwner, uint32_t newStatus, int32_t newTeam) {
  launchSpeed = newSpeed;
  status = newStatus;
  // The spawn's flag word is also the value word: a tower's state and team,
  // a static object's trigger value.
  value = newStatus;
  owner = newOwner;
  age = 0;
  spare = 0;
  visible = 0;
  position = {x, y, z};
  saved = position;
  // Init sets the type before ReceiverClass, IdRegistry::Add and the grid insert read it.
  Init(newId, newType, newSubtype, newTeam);
  heading = newHeading;
  pitch = newPitch;
  speed = newSpeed;
  initialSpeed = newSpeed;
  if (visEntry) FreeVisEntry(visEntry);
  // XMESH objects get no vis entry.
  visEntry = type == E_XMESH ? nullptr : NewVisEntry(position);
  // An id of -2 marks the unit as placed; a placed module skips the stagger and the early motion
  // flags.
  placed = newId == -2 ? 1 : 0;
  Register(newId);
  const uint32_t flags = UnitMotionFlags(type);
  gridEntry = nullptr;
  if (takesGridEntry(type)) gridEntry = UnitGrid().Insert(this);
  Reset(0, flags, 15, 6);
  fx.OnSpawn(this);
  // For an id below 1, the creation is announced with the id the registry assigned.
  if (newId < 1) {
    Net::AnnounceCreate(id, type, x, y, z, newSpeed, heading, pitch, subtype, status);
  }
  // Activate runs after the id, the grid entry and the motion reset exist; a tower adds its list
  // record here.
  Activate();
  if (type == E_MODULE && !placed) {
    // Each unplaced module starts further back. With the stagger at 16, its age is -16, and Update
    // returns early until the 17th call brings age to 1.
    age = -gModuleStagger;
    gModuleStagger += 8;
  }
  if (type == E_HTANK) AnnounceToScript(id, type);
  return true;
}

void AnnounceToScript(int32_t id, int32_t type) {
  if (clientServices().Multiplayer()) return;
  MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_ADDBUDDY, id, type);
}

bool Unit::Update() {
  ++age;
  // A negative age from the stagger keeps the unit still and hidden.
  if (age < 1) return true;
  if (age == 1) visible = 1;
  if (!alive) return false;
  // While age is below 16, the owner's id is passed to Move; after that, -1.
  const int32_t ignore = age < 16 ? owner : -1;
  if (type == E_MODULE && !placed) motionFlags = age < 16 ? 131 : 163;
  // In a networked game, a unit spawned with no speed, other than a raven, is kept from moving
  // locally.
  if (clientServices().Multiplayer() && launchSpeed == 0 && type != E_RAVEN) moving = 0;
  Move(ignore);
  return true;
}

void Unit::Despawn() {
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  if (gridEntry) {
    UnitGrid().Remove(gridEntry);
    gridEntry = nullptr;
  }
  // The vis and grid entries are freed before Remove and Unregister run.
  Remove(true, true);
  Unregister();
}

void Unit::OnHalt() {
  HaltHook();
  // Only units spawned with a speed announce their halt, and they announce it with speed 0.
  if (clientServices().Multiplayer() && type != E_RAVEN && launchSpeed != 0) {
    Net::AnnounceUpdate(id, position.x, position.y, position.z, 0, heading, pitch, status);
  }
}

void Unit::Register(int32_t newId) {
  const int32_t cls = ReceiverClass();
  MessageSystem::setHandler(cls, unitHandler);
  // The handler is set again on every register. The registry may return an id other than newId,
  // and that id is the one stored.
  handle = MessageSystem::Register(cls, static_cast<Unit*>(this));
  id = IdRegistry::Add(newId, handle, type);
}

void Unit::Unregister() {
  IdRegistry::RemoveOwn(id, handle);
  MessageSystem::Release(handle);
  handle = 0;
}

Object3D* Unit::PlacedModel(int32_t roll) {
  if (!model) return nullptr;
  transform.SetPosition(position.x, position.y, position.z);
  transform.SetRotation(pitch, roll & 4095, heading & 4095);
  return model;
}

bool Unit::PosedPoint(int32_t joint, WorldPoint* out) {
  if (!hierarchy || !out) return false;
  Transform placement;
  placement.SetPosition(position.x, position.y, position.z);
  placement.SetRotation(pitch, 0, heading);
  hierarchy->ApplyTransform(placement);
  float p[3];
  if (!hierarchy->AttachPointPos(joint, p)) return false;
  int32_t c[3];
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(p[k])) return false;
    // A non-finite coordinate fails the call; finite ones are rounded and clamped to int32.
    c[k] = static_cast<int32_t>(std::clamp(std::nearbyint(static_cast<double>(p[k])),
                                           -2147483648.0, 2147483647.0));
  }
  *out = {c[0], c[1], c[2]};
  return true;
}

void Unit::Explode() {
  fx.OnHit(true, false, 0);
}

// A mine or charge blasts once: a second destroy message while it waits to
// be removed only repeats the effect. The spare word (0 from the spawn)
// keeps the mark.
constexpr int32_t kBlasted = 1;

void ModuleUnit::Explode() {
  Unit::Explode();
  // Only bomb modules blast, and each blasts once.
  if (subtype != M_BOMB || spare == kBlasted) return;
  spare = kBlasted;
  EmitAreaEvent();
}

void MineUnit::Explode() {
  Unit::Explode();
  if (spare == kBlasted) return;
  spare = kBlasted;
  EmitAreaEvent();
}

MsgWord Unit::OnMessage(int32_t kind, const MsgArgs& a) {
  // A destroy message whose first argument is -2 makes no explosion.
  if (kind == MSG_DESTROY && a[0] != -2) {
    // The blast of a mine or charge is its own, never a hit of the shot that
    // set it off.
    const PerfStats::ShotScope noShot(0);
    Explode();
  }
  return 0;
}

MsgWord Unit::HandleMessage(int32_t kind, const MsgArgs& a) {
  const MsgWord r = PhysicalObject::OnMessage(kind, a);
  const MsgWord u = Unit::OnMessage(kind, a);
  // The physical object's answer wins when it is non-zero.
  return r != 0 ? r : u;
}
