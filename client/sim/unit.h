// Units: every simulated object that is neither a pod nor a shot, debris or
// an effect, in seven kinds, each kept in its own pool by the world. Also
// the unit's collision cylinder, the entry it keeps in the object grid.
//
// The base's grid contract (where the grid finds an object and what its
// filter reads) comes from the physical object and is final here; spawning,
// the per-tick updates, the kinds' set-up and the cylinder tests are in
// their least forms in unit_kinds_least.cpp until the unit kinds land.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/object_grid.h"
#include "client/sim/physical_object.h"

// Pod status bit of an object riding on a dropship.
inline constexpr uint32_t kStatusOnDropship = 1u << 21;

struct GridEntry : GridEntryBase<PhysicalObject> {
  using Object = PhysicalObject;

  static int32_t ObjectX(const PhysicalObject& o) { return o.position.x; }
  static int32_t ObjectZ(const PhysicalObject& o) { return o.position.z; }
  static int32_t ObjectId(const PhysicalObject& o) { return o.id; }
  static GridFilterInfo FilterInfo(const PhysicalObject& o) {
    GridFilterInfo info;
    info.hasDrive = o.drive != nullptr;
    info.type = o.type;
    info.team = o.team;
    info.motionFlags = o.motionFlags;
    info.attached = (o.status & kStatusOnDropship) != 0;
    return info;
  }
  static void ClearCollision(PhysicalObject& o) {
    o.collided = 0;
    o.collider = nullptr;
    o.collisionTop = 0;
  }

  void Init();
  bool Test(PhysicalObject& mover, bool top);
  bool Overlaps(const PhysicalObject& mover);
  void Step();

  int32_t key = 0;
  int32_t ownerId = -1;
  int32_t radius = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t reaction = 0;
  uint8_t check = 1;
};

// The world's object grid of unit cylinders.
ObjectGrid<GridEntry>& UnitGrid();

// The hit and destruction effect component of a unit or shot.
struct ObjectFx {
  PhysicalObject* owner = nullptr;
};

class Unit : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t subtype, int32_t id, int32_t x, int32_t y, int32_t z,
             int32_t heading, int32_t pitch, int32_t speed, int32_t owner, uint32_t status,
             int32_t team);
  // False when the unit is finished.
  bool Update();
  void Despawn();

  // Slots 3..7.
  virtual void Register(int32_t newId);
  virtual void Activate() {}
  virtual void Unregister();
  virtual void HaltHook() {}
  virtual void Explode();

  // The unit part of every kind's handler.
  MsgWord OnMessage(int32_t kind, const MsgArgs& a);

  // Receiver class of the kind's handle.
  virtual int32_t ReceiverClass() const { return MSG_ENTITY; }

  ObjectFx fx;
  uint8_t placed = 0;
  int32_t launchSpeed = 0;
  // The kind's AI core, when it has one.
  AICorePtr aiCore;
};

class ModuleUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_MODULE; }
};

class MineUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_MINE; }
};

class DefenceUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_BASED; }
  bool Update();
};

class VehicleUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_HTANK; }
  bool Update();
};

class TowerUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_TOWER; }
  bool Update();
};

inline constexpr int32_t kCargoSlots = 16;

class AircraftUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_RAVEN; }
  bool Update();
  // A dropship takes the unit into a free cargo slot; false when full.
  bool TakeCargo(PhysicalObject* unit);

  int32_t cargo[kCargoSlots] = {};
  uint8_t cargoUsed[kCargoSlots] = {};
  // Marked by the world when it was made for a pending drop.
  uint8_t pending = 0;
};

class OutpostUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_STATICO; }
  // Slot 8: the one kind whose update is virtual.
  virtual bool Update();
  // Ties an object to this building (a city mesh); 0 on success.
  int32_t Attach(int32_t type, int32_t a, int32_t b, int32_t value);
  // Scattered and staggered again by a trigger.
  void Retrigger();
};
