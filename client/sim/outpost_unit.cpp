/*
 * Runs the outposts' static units each tick: elevators shuttle between two stops with an optional
 * pause, rail cars follow a RailFollower and halt at each end of the line, and city buildings
 * answer hits by scheduling their own destruction. Activate reads type, subtype, status and
 * position to set the stops, speed and rail; Update then drives the unit every tick. Destructions
 * go through TimedMessages to the unit's own handle and return as MSG_TEVENT, which HandleMessage
 * turns into MSG_DESTROY. gBuildingStagger is shared by all units: each scheduled destruction adds
 * 8 to it and every live unit's Update removes one, so collapses are spread out.
 */
#include <algorithm>
#include <cstdint>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/timed_messages.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/city_buildings.h"
#include "client/sim/flight_aids.h"
#include "client/sim/rail_follower.h"
#include "client/sim/sim_state.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/random.h"

// Delay handed to the next scheduled building destruction; grows by 8 per scheduling and drops by
// one in each live unit's Update, never below 0.
int32_t gBuildingStagger = 0;

namespace {

// Updates an elevator waits at a stop or pause, and also the divisor that turns its travel span
// into a per-step speed, so one run takes about this many steps.
constexpr int32_t kStopWait = 300;
// Passed to RailFollower::Steer as the car's speed each update.
constexpr int32_t kRailSpeed = 400;
// Updates a rail car stands still after turning back at a line end.
constexpr int32_t kRailSegmentWait = 240;
// The contact reaction of an elevator's floor and a rail car's body.
constexpr int32_t kPlatformReaction = 1;
// In city 16, ids 258 to 263 form a chain: the first of them to explode schedules the destruction
// of all the others.
constexpr int32_t kCityChainFirst = 258;
constexpr int32_t kCityChainLast = 263;
// The damage kind that brings city buildings down (a quake), and the city
// whose script handles its buildings' hits itself.
constexpr int32_t kQuakeDamage = 59;
constexpr int32_t kScriptedBuildingsCity = 11;

// Set once the chain has fired, so the other members' own explosions do not schedule it again;
// cleared only by ResetCityChains.
bool gCityChainFired = false;

// Clamps 64-bit sums into int32 range so positions and stops saturate instead of wrapping, e.g.
// INT32_MAX - 10 + 640 stays INT32_MAX.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Destroys the object after the delay through its own handle.
void scheduleDestroy(int32_t objectId, int32_t delay) {
  // An id missing from the registry schedules nothing; delays below 1 become 1, so a stagger of 0
  // still schedules one step ahead.
  const IdEntry* e = IdRegistry::Find(objectId);
  if (e) TimedMessages::Schedule(std::max(delay, 1), e->handle, objectId, 0);
}

}  // namespace

// Lets the chain fire again and makes the next scheduled destruction immediate.
void ResetCityChains() {
  gCityChainFired = false;
  gBuildingStagger = 0;
}

OutpostUnit::OutpostUnit() = default;
OutpostUnit::~OutpostUnit() = default;

// With lifetime at INT32_MAX the age check in Update can never fire, since age is capped there;
// clearing released lets Unregister run again for this id.
void OutpostUnit::Register(int32_t newId) {
  Unit::Register(newId);
  lifetime = 0x7fffffff;
  released = 0;
}

// spawnType keeps the type the unit was activated as, because Attach may later change type; any
// earlier rail follower is dropped first.
void OutpostUnit::Activate() {
  spawnType = type;
  rail.reset();
  wait = 0;
  hasPause = 0;
  railSegment = 0;
  if (type == E_ELEVATOR) {
    if (gridEntry) gridEntry->SetReaction(kPlatformReaction);
    topStop = static_cast<int32_t>(status);
    bottomStop = position.y;
    OrderPair(topStop, bottomStop);
    // State 3 is the wait at the bottom stop; with wait at 0 the first ElevatorStep sends the
    // elevator up into state 0.
    elevatorState = 3;
    wait = 0;
    if (subtype == E_ELEVATOR_LSHIELDA) {
      pauseHeight = -53012;
      hasPause = 1;
    } else if (subtype == E_ELEVATOR_LSHIELDB) {
      if (gCityNumber == 15) {
        pauseHeight = -41532;
        hasPause = 1;
      }
      // Both stops move by 640, saturating at the int32 limits.
      topStop = sat(int64_t{topStop} + 640);
      bottomStop = sat(int64_t{bottomStop} + 640);
    } else if (subtype == E_GOLOSA || subtype == E_GOLOSB) {
      // Without a grid entry the stops are not shifted.
      const int32_t lower = gridEntry ? gridEntry->top : 0;
      topStop = sat(int64_t{topStop} + lower);
      bottomStop = sat(int64_t{bottomStop} + lower);
    }
    // The elevator always starts at its bottom stop, whatever height it was placed at.
    position.y = bottomStop;
    // Stops closer than 300 would give a speed of 0 and never arrive.
    elevatorSpeed = static_cast<int32_t>(
        std::max<int64_t>((int64_t{bottomStop} - topStop) / kStopWait, 1));
    // The running sound tracks position and is advanced in Update.
    sound.Start(84, 30, &position);
  } else if (type == E_FRAILCAR) {
    // A rail car gets a fresh follower and waits 60 updates before it first moves.
    rail = std::make_unique<RailFollower>();
    if (gridEntry) gridEntry->SetReaction(kPlatformReaction);
    wait = 60;
  }
}

// Rail and sound end on every call, but released lets the unit leave the registry only once, e.g.
// when Update's dead-outpost path calls this again.
void OutpostUnit::Unregister() {
  rail.reset();
  sound.Stop();
  if (released) return;
  Unit::Unregister();
  handle = 0;
  id = 0;
  released = 1;
}

// Units activated as outposts leave fire and a black smoke ring at y - 600 before the hit effect.
void OutpostUnit::Explode() {
  if (spawnType == E_OUTPOST) {
    World::SpawnEffect(E_FIRE, position.x, position.y - 600, position.z, 0, 0);
    World::SpawnSmoke(E_BLACKSMOKERING, position.x, position.y - 600, position.z, 0, id);
  }
  fx.OnHit(false, true, 0);
  // Only the first chain member to explode fires the chain: the five others are scheduled 8 apart,
  // e.g. from a stagger of 0 they get delays 1, 8, 16, 24 and 32.
  if (gCityNumber == 16 && id >= kCityChainFirst && id <= kCityChainLast && !gCityChainFired) {
    gCityChainFired = true;
    for (int32_t other = kCityChainFirst; other <= kCityChainLast; ++other) {
      if (other == id) continue;
      scheduleDestroy(other, gBuildingStagger);
      gBuildingStagger += 8;
    }
  }
}

MsgWord OutpostUnit::HandleMessage(int32_t kind, const MsgArgs& a) {
  // The base unit sees every message first; its result is returned except for MSG_TEVENT, which
  // returns 0.
  const MsgWord r = Unit::HandleMessage(kind, a);
  switch (kind) {
    case MSG_ELEVATORPAUSE:
      pauseHeight = static_cast<int32_t>(a[0]);
      // In city 2 the pause height is taken relative to the grid entry's top.
      if (gCityNumber == 2 && gridEntry) pauseHeight = sat(int64_t{pauseHeight} + gridEntry->top);
      hasPause = 1;
      break;
    case MSG_TEVENT:
      // A scheduled destruction has come.
      if (alive) IdRegistry::SendToId(id, MSG_DESTROY, -1);
      return 0;
    case MSG_DAMAGE:
    case MSG_EDAMAGE:
      // Damage to a city building goes to BuildingHit, except when the building has become a
      // shield barrier.
      if (spawnType == E_XMESH && type != E_SHIELDBARRIER) BuildingHit(a);
      break;
    case MSG_DESTROY:
      // value is the building's index among the city buildings, which Attach leaves unchanged.
      if (spawnType == E_XMESH) TheCityBuildings().Destroyed(static_cast<int32_t>(value));
      break;
    default:
      break;
  }
  return r;
}

void OutpostUnit::BuildingHit(const MsgArgs& a) {
  if (gCityNumber == kScriptedBuildingsCity) {
    // That city's script decides what its buildings' hits do.
    MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_DESTROY, id, a[0]);
    return;
  }
  // Elsewhere only quake damage (kind in a[1]) counts: the building is jolted by randomNext() %
  // 4000 - 2000 in x and z, e.g. -2000 to 1999 for a non-negative draw, then scheduled after the
  // current stagger.
  if (static_cast<int32_t>(a[1]) != kQuakeDamage) return;
  position.x = sat(int64_t{position.x} + randomNext() % 4000 - 2000);
  position.z = sat(int64_t{position.z} + randomNext() % 4000 - 2000);
  scheduleDestroy(id, gBuildingStagger);
  gBuildingStagger += 8;
}

// State machine: 0 moves y down to topStop, 1 moves y up to bottomStop, 2 and 3 wait at those
// stops, and 4 waits at the pause and then resumes savedState.
void OutpostUnit::ElevatorStep() {
  auto arrive = [&](int32_t next) {
    elevatorState = next;
    wait = kStopWait;
    fx.PlaySound(85);
  };
  // True only when this step reached or passed pauseHeight from either side; starting exactly on
  // it does not count, so leaving a pause does not stop again at once.
  auto crossedPause = [&](int32_t from, int32_t to) {
    if (!hasPause) return false;
    return (from > pauseHeight && to <= pauseHeight) || (from < pauseHeight && to >= pauseHeight);
  };
  const int32_t before = position.y;
  switch (elevatorState) {
    case 0:
      // E.g. y 1000, speed 300 and topStop 800 give 800 and an arrival; arriving takes precedence
      // over a pause crossed in the same step.
      position.y = std::max(sat(int64_t{position.y} - elevatorSpeed), topStop);
      if (position.y <= topStop) {
        arrive(2);
      } else if (crossedPause(before, position.y)) {
        savedState = 0;
        elevatorState = 4;
        wait = kStopWait;
      }
      break;
    case 1:
      position.y = std::min(sat(int64_t{position.y} + elevatorSpeed), bottomStop);
      if (position.y >= bottomStop) {
        arrive(3);
      } else if (crossedPause(before, position.y)) {
        savedState = 1;
        elevatorState = 4;
        wait = kStopWait;
      }
      break;
    case 2:
    case 3:
    case 4:
      if (wait > 0) {
        --wait;
        break;
      }
      // A finished wait turns into the opposite run: 2 starts state 1, 3 starts state 0, and 4
      // resumes the run it interrupted.
      elevatorState = elevatorState == 2 ? 1 : elevatorState == 3 ? 0 : savedState;
      fx.PlaySound(87);
      break;
    default:
      // Any unknown state falls back to the bottom wait.
      elevatorState = 3;
      break;
  }
  // velocity[1] is the y step actually made, 0 while waiting.
  velocity[1] = position.y - before;
}

bool OutpostUnit::Update() {
  // A dead outpost returns true, unregistered once, and stays; any other dead unit returns false.
  if (!alive) {
    // A destroyed outpost stays where it fell, without a handle or an id.
    if (spawnType == E_OUTPOST) {
      if (!released) Unregister();
      return true;
    }
    return false;
  }
  if (type == E_FRAILCAR && rail) {
    if (wait > 0) {
      --wait;
      velocity[0] = velocity[2] = 0;
    } else if (rail->HasPath()) {
      WorldPoint goal;
      bool turnedBack = false;
      // Steer returns the new heading and writes the next point on the rail, and flags when the
      // car turned back at a line end.
      heading = rail->Steer(heading, position, kRailSpeed, &goal, &turnedBack);
      // The car rides the rail where the walker is; its velocity is the
      // step made, its heading turns after it.
      velocity[0] = sat(int64_t{goal.x} - position.x);
      velocity[2] = sat(int64_t{goal.z} - position.z);
      position.x = goal.x;
      position.z = goal.z;
      // The car stops a while at each end of its line.
      if (turnedBack) wait = kRailSegmentWait;
    }
  }
  // Shield generators spin 20 heading units per update on the 4096 circle; every unit's turret
  // heading turns the same way.
  if (type == E_SHIELDGENERATOR) heading = (heading + 20) & 4095;
  turretHeading = (turretHeading + 20) & 4095;
  if (type == E_ELEVATOR) {
    // Whatever stands in the shaft is crushed.
    if (gridEntry && (age & 3) == 0) {
      int32_t box[6];
      gridEntry->Bounds(box);
      World::DestroyStaticsInBox(box);
    }
    ElevatorStep();
    sound.Update(true);
  }
  if (gridEntry) UnitGrid().Update(gridEntry);
  // age stops at INT32_MAX instead of wrapping; the unit becomes visible from age 1, and past
  // lifetime it sends itself MSG_DESTROY.
  if (age < INT32_MAX) ++age;
  if (age >= 1) visible = 1;
  if (age > lifetime) IdRegistry::SendToId(id, MSG_DESTROY, -1);
  // Each live unit's update lowers the shared stagger by one, so it decays faster the more units
  // are running.
  if (gBuildingStagger > 0) --gBuildingStagger;
  return true;
}

// Turns a live city building into a unit of newType with fresh hull, returning its id, or 0 when
// the unit is dead or was not activated as a building.
int32_t OutpostUnit::Attach(int32_t, int32_t newType, int32_t newSubtype, int32_t maxDamage) {
  if (!alive || spawnType != E_XMESH) return 0;
  // The value word stays the building's index: its destruction still
  // reaches the city's buildings.
  const int32_t building = static_cast<int32_t>(value);
  Init(id, newType, newSubtype, team);
  damage = 0;
  maxHull = maxDamage;
  searchFlags |= S_XMESH | S_STATICO;
  TheCityBuildings().SetSpecial(newType, building);
  if (newType == E_SHIELDBARRIER) {
    // The barrier's cylinder, without a contact reaction.
    if (gridEntry) UnitGrid().Remove(gridEntry);
    gridEntry = UnitGrid().Insert(this);
  }
  return id;
}

// Jolts the unit up to 2000 in x and z and restarts its age at -gModuleStagger, delaying its
// lifetime count; gModuleStagger grows by 8 per call.
void OutpostUnit::Retrigger() {
  position.x = sat(int64_t{position.x} + randomNext() % 4000 - 2000);
  position.z = sat(int64_t{position.z} + randomNext() % 4000 - 2000);
  age = -gModuleStagger;
  gModuleStagger += 8;
}
