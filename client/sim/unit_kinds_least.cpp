// Least forms of the units and their kinds: a unit registers, sets itself
// up as a physical object, ages, moves straight and despawns when it is no
// longer alive. Every call reports to the least-call observer.
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/random_table.h"
#include "client/sim/least_calls.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/random.h"

namespace {
// The one handler shared by every unit receiver class: the physical object's non-zero answer wins,
// otherwise the unit's own; a null object answers 0.
MsgWord unitHandler(void* object, int32_t kind, const MsgArgs& args) {
  auto* unit = static_cast<Unit*>(object);
  if (!unit) return 0;
  const MsgWord r = unit->PhysicalObject::OnMessage(kind, args);
  const MsgWord u = unit->OnMessage(kind, args);
  return r != 0 ? r : u;
}
}  // namespace

// Built on first use and shared by every caller.
ObjectGrid<GridEntry>& UnitGrid() {
  static ObjectGrid<GridEntry> grid;
  return grid;
}

// Default cylinder: radius 256, spanning y - 512 to y; an entry without an object has owner id -1.
void GridEntry::Init() {
  ownerId = object ? object->id : -1;
  radius = 256;
  top = 512;
  bottom = 0;
  reaction = 0;
  check = 1;
}
// The observer decides, with false as its default; the top flag is not used.
bool GridEntry::Test(PhysicalObject& mover, bool) {
  return leastCall("GridEntry::Test", &mover, false);
}
bool GridEntry::Overlaps(const PhysicalObject&) {
  return false;
}
void GridEntry::Step() {
  leastCall("GridEntry::Step", object);
}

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
  position = {x, y, z};
  saved = position;
  Init(newId, newType, newSubtype, newTeam);
  heading = newHeading;
  pitch = newPitch;
  speed = newSpeed;
  // An id of -2 marks a placed unit, which also skips the module stagger below.
  placed = newId == -2 ? 1 : 0;
  Register(newId);
  gridEntry = nullptr;
  Reset(0, 0, 15, 6);
  fx.owner = this;
  // Each unplaced module starts 8 ticks further behind: with the counter at 0, modules get ages 0,
  // -8 and -16, and the second reaches age 1, and is shown, after 9 updates.
  if (type == E_MODULE && !placed) {
    age = -gModuleStagger;
    gModuleStagger += 8;
  }
  return leastCall("Unit::Spawn", this, true);
}

bool Unit::Update() {
  // Before age 1 the unit neither moves nor is checked for life, so a staggered module cannot
  // finish while it waits.
  if (!leastCall("Unit::Update", this, true)) return false;
  ++age;
  if (age < 1) return true;
  if (!alive) return false;
  Move(-1);
  return true;
}

void Unit::Despawn() {
  leastCall("Unit::Despawn", this);
  // The pointer is cleared so that a second despawn does not remove the entry again.
  if (gridEntry) {
    UnitGrid().Remove(gridEntry);
    gridEntry = nullptr;
  }
  Remove(true, true);
  Unregister();
}

void Unit::Register(int32_t newId) {
  // The class's handler is set before the object is registered; the id the registry answers
  // becomes the unit's id.
  const int32_t cls = ReceiverClass();
  MessageSystem::setHandler(cls, unitHandler);
  handle = MessageSystem::Register(cls, static_cast<Unit*>(this));
  id = IdRegistry::Add(newId, handle, type);
}

void Unit::Unregister() {
  IdRegistry::Remove(id);
  MessageSystem::Release(handle);
  // A zero handle is what VehicleUnit::Unregister reads to skip a second release.
  handle = 0;
}

void Unit::Explode() {
  leastCall("Unit::Explode", this);
}

MsgWord Unit::OnMessage(int32_t kind, const MsgArgs& a) {
  // A first word of -2 destroys without the explosion; the vehicle treats it as quiet removal.
  if (kind == MSG_DESTROY && a[0] != -2) Explode();
  return 0;
}

bool DefenceUnit::Update() {
  // Each kind hands the base update's result to the observer as its default.
  return leastCall("DefenceUnit::Update", this, Unit::Update());
}
bool VehicleUnit::Update() {
  return leastCall("VehicleUnit::Update", this, Unit::Update());
}
bool TowerUnit::Update() {
  return leastCall("TowerUnit::Update", this, Unit::Update());
}
bool AircraftUnit::Update() {
  return leastCall("AircraftUnit::Update", this, Unit::Update());
}
bool OutpostUnit::Update() {
  return leastCall("OutpostUnit::Update", this, Unit::Update());
}

bool AircraftUnit::TakeCargo(PhysicalObject* unit) {
  if (!unit) return false;
  for (int32_t i = 0; i < kCargoSlots; ++i) {
    if (!cargoUsed[i]) {
      cargoUsed[i] = 1;
      cargo[i] = unit->id;
      return true;
    }
  }
  return false;
}

int32_t OutpostUnit::Attach(int32_t, int32_t, int32_t, int32_t) {
  return leastCall("OutpostUnit::Attach", this) ? 0 : -1;
}

void OutpostUnit::Retrigger() {
  // Each axis moves by the draw modulo 4000, less 2000: a draw of 3000 moves it 1000 forward, and
  // a draw of 500 moves it 1500 back.
  position.x += randomNext() % 4000 - 2000;
  position.z += randomNext() % 4000 - 2000;
  leastCall("OutpostUnit::Retrigger", this);
}
