// Units: every simulated object that is neither a pod nor a shot, debris or
// an effect, in seven kinds, each kept in its own pool by the world. Also
// the unit's collision cylinder, the entry it keeps in the object grid.
//
// The world takes a unit from the kind's pool, spawns it, ticks it once a
// step (the kinds' updates are called by type, only the outpost's through
// its virtual slot) and despawns it when its update answers false.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/message_kinds.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/flight_aids.h"
#include "client/sim/object_fx.h"
#include "client/sim/object_grid.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/sound_emitter.h"

class GroundProbe;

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

  // The cylinder from the owner's model box and type.
  void Init();
  // The grid's neighbour test (Collide with repeat clear).
  bool Test(PhysicalObject& mover, bool top);
  bool Overlaps(const PhysicalObject& mover);
  void Step();

  // The mover against this cylinder; true when it is blocked inside it.
  bool Collide(PhysicalObject& mover, bool repeat);
  bool StandOn(PhysicalObject& mover);
  // Only the first reaction is taken; the cylinder grows by 100 at both ends.
  void SetReaction(int32_t value);
  // min x, y, z, max x, y, z.
  void Bounds(int32_t box[6]) const;

  int32_t key = 0;
  int32_t ownerId = -1;
  int32_t radius = 0;
  // The cylinder spans y - top to y - bottom.
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t reaction = 0;
  uint8_t check = 1;
};

// The world's object grid of unit cylinders.
ObjectGrid<GridEntry>& UnitGrid();

// The motion flags a unit of the type spawns with.
uint32_t UnitMotionFlags(int32_t type);

// Tells the mission script of a pod or hover tank that joined a
// single-player game, so that the script's pod and tank groups hold it.
void AnnounceToScript(int32_t id, int32_t type);

// Reached by a mover that accepts contact reactions from a cylinder with
// one (an elevator's floor); the motion code installs it.
using ContactReaction = void (*)(PhysicalObject& mover, int32_t reaction, PhysicalObject* owner,
                                 bool repeat, int32_t topY, int32_t bottomY);
void setContactReaction(ContactReaction reaction);
ContactReaction contactReaction();
// Motion flag of a mover that accepts contact reactions.
inline constexpr uint32_t kMotionAcceptsReaction = 0x100;

class Unit : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t subtype, int32_t id, int32_t x, int32_t y, int32_t z,
             int32_t heading, int32_t pitch, int32_t speed, int32_t owner, uint32_t status,
             int32_t team);
  // False when the unit is finished.
  bool Update();
  void Despawn();

  void OnHalt() override;

  // Slots 3..7.
  virtual void Register(int32_t newId);
  virtual void Activate() {}
  virtual void Unregister();
  virtual void HaltHook() {}
  virtual void Explode();

  // The unit part of every kind's handler.
  MsgWord OnMessage(int32_t kind, const MsgArgs& a);
  // The kind's whole handler: the physical object's, the unit's and the
  // kind's own cases; the first non-zero result.
  virtual MsgWord HandleMessage(int32_t kind, const MsgArgs& a);

  // Receiver class of the kind's handle.
  virtual int32_t ReceiverClass() const { return MSG_ENTITY; }

  // Shown once the age has reached 1 (a staggered module waits unseen).
  bool Visible() const { return visible != 0; }
  bool Shown() const override { return Visible(); }

  // The world position of the model's attachment point as the model is
  // posed now, placed at the unit; false without a jointed model or that
  // point.
  bool PosedPoint(int32_t joint, WorldPoint* out);

  ObjectFx fx;
  uint8_t placed = 0;
  uint8_t visible = 0;
  int32_t launchSpeed = 0;
  // The kind's AI core, when it has one.
  AICorePtr aiCore;

 protected:
  // The model placed at the unit (position, pitch, roll, heading): what the
  // kinds that others collide with and stand on answer as their collision
  // model. Null without a model.
  Object3D* PlacedModel(int32_t roll = 0);
};

// The module flag word of defences and vehicles: their shots live twice as
// long.
inline constexpr uint32_t kModuleFlagLongShots = 2;

class ModuleUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_MODULE; }
  // A charge (M_BOMB) blasts what stands around it; other modules only break.
  void Explode() override;
};

class MineUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_MINE; }
  // The hit effect and the blast.
  void Explode() override;
};

class DefenceUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_BASED; }
  void Register(int32_t newId) override;
  void Activate() override;
  void Unregister() override;
  MsgWord HandleMessage(int32_t kind, const MsgArgs& a) override;
  bool Update();
  // The muzzle after a shot: an air defence cycles 1..8, a dual one 1, 2.
  void AdvanceMuzzle();
  // The muzzle point: the posed gun's muzzle of the current index.
  void AimMuzzle();

  int32_t wantedTurretHeading = 0;
  int32_t wantedTurretPitch = 0;
  int32_t muzzle = 1;
  WorldPoint muzzlePoint{0, 0, 0};
};

class VehicleUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_HTANK; }
  Object3D* CollisionModel() override { return PlacedModel(roll); }
  void Register(int32_t newId) override;
  void Activate() override;
  void Unregister() override;
  MsgWord HandleMessage(int32_t kind, const MsgArgs& a) override;
  bool Update();
  // A turret pitch within the gun's range -110..796.
  static int32_t ClampTurretPitch(int32_t pitch);
  // The wanted pitch and roll from the four ground probes: the body lies
  // flat on even ground and follows slopes. False when a probe found no
  // ground.
  bool GroundTilt(const GroundProbe& ground);

  SoundEmitter engine;
  int32_t hoverOffset = 0;
  int32_t hoverStep = 0;
  int32_t wantedTurretHeading = 0;
  int32_t wantedTurretPitch = 0;
  int32_t wantedPitch = 0;
  int32_t wantedRoll = 0;
  int32_t roll = 0;
  WorldPoint muzzlePoint{0, 0, 0};
  // The carrying aircraft by id; -1 on the ground.
  int32_t carrierId = -1;
  uint8_t wreck = 0;
  uint8_t quietRemoval = 0;
};

class TowerUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_TOWER; }
  void Register(int32_t newId) override;
  void Activate() override;
  void Unregister() override;
  MsgWord HandleMessage(int32_t kind, const MsgArgs& a) override;
  bool Update();
  void ApplyStatus(uint32_t status);
  void ChangeState(int32_t how);
  int32_t State() const { return static_cast<int32_t>(towerStatus >> 30); }

  uint32_t towerStatus = 0;
  DynamicLight::Light* light = nullptr;
  uint8_t flashing = 0;
  int32_t flashTicks = 0;
  int32_t glowPhase = 0;
  int32_t glowStep = 0;
  int32_t beamOffset = -1780;
  uint8_t active = 0;
  uint8_t landed = 0;
  int32_t lastY = 0;
};

inline constexpr int32_t kCargoSlots = 16;

struct CargoSlot {
  // The carried object's id; -1 when empty.
  int32_t id = -1;
  uint8_t attached = 0;
  uint8_t release = 0;
  WorldPoint destination{0, 0, 0};
};

struct RavenRecord;

class AircraftUnit : public Unit {
 public:
  int32_t ReceiverClass() const override { return MSG_RAVEN; }
  Object3D* CollisionModel() override { return PlacedModel(); }
  void Register(int32_t newId) override;
  void Activate() override;
  void Unregister() override;
  MsgWord HandleMessage(int32_t kind, const MsgArgs& a) override;
  bool Update();
  // A dropship takes the unit into a free cargo slot; false when full.
  bool TakeCargo(PhysicalObject* unit);

  // The route states and the flight model, one tick.
  void Steer();
  void NextStep();
  void Plan(const WorldPoint& target);
  void FlightModel();
  // The steepest climb needed along the heading up to the distance; its
  // angle, and the ground height less the cruise height in *height.
  int32_t ProbeAhead(int32_t heading, int32_t distance, int32_t* height) const;
  static double ApproachThrust(double distance, double speed, double limit);
  void GoTo(const WorldPoint& target, int32_t goal);
  void Wander();
  void Arrive();
  // Where the ship flies to drop a cargo: above the ground at its destination.
  WorldPoint CargoStop(const CargoSlot& slot) const;

  // The game values the flight divides by, at least 1.
  static int32_t TurnRate();
  static int32_t Stall();
  static int32_t Accel();

  SoundEmitter engine;
  RavenRecord* drops = nullptr;
  FlightProfile profile;
  CargoSlot cargo[kCargoSlots];
  int32_t goal = -1;
  uint8_t hasGoal = 0;
  WorldPoint target{0, 0, 0};
  WorldPoint home{0, 0, 0};
  int32_t clearance = 0;
  Bank bankState;
  HeldCorrection pitchHold;
  int32_t leftFlap = 0;
  int32_t rightFlap = 0;
  int32_t modelSize = 0;
  uint32_t lastRelease = 0;
  // Flight state.
  uint8_t hold = 0;
  int32_t wantedY = 0;
  double thrust = 0.0;
  int32_t thrustHeading = 0;
  int32_t wantedHeading = 0;
  int32_t climb = 0;
  int32_t route = 0;
  int32_t previousRoute = -1;
  int32_t distance = 0;
  int32_t lastDistance = 0;
  double forward = 0.0;
  double drag = 1.0;
  float vx = 0.0f;
  float vy = 0.0f;
  float vz = 0.0f;
  double previousThrust = 0.0;
  int32_t hoverPhase = 0;
  int32_t ticks = 0;
  int32_t probeHeight = 999999999;
  uint8_t started = 0;
  // A saucer's model turns about its axis, apart from its heading.
  int32_t spin = 0;
  static constexpr int32_t kUfoSpin = 100;
  // Marked by the world when it was made for a pending drop.
  uint8_t pending = 0;
};

class RailFollower;

class OutpostUnit : public Unit {
 public:
  OutpostUnit();
  ~OutpostUnit() override;
  int32_t ReceiverClass() const override { return MSG_STATICO; }
  Object3D* CollisionModel() override { return PlacedModel(); }
  void Register(int32_t newId) override;
  void Activate() override;
  void Unregister() override;
  void Explode() override;
  MsgWord HandleMessage(int32_t kind, const MsgArgs& a) override;
  // Slot 8: the one kind whose update is virtual.
  virtual bool Update();
  // Binds this city building as an object of the type and subtype with the
  // damage maximum (the first word, the script's, is not used): the city's
  // buildings take it as their special. The object's id; 0 when this is no
  // standing building.
  int32_t Attach(int32_t kind, int32_t newType, int32_t newSubtype, int32_t maxDamage);
  // Scattered and staggered again by a trigger.
  void Retrigger();
  // One step of the elevator's stops and waits.
  void ElevatorStep();
  // A city building's hit: a quake shakes it and brings it down after the
  // buildings already falling.
  void BuildingHit(const MsgArgs& a);

  int32_t spawnType = 0;
  SoundEmitter sound;
  std::unique_ptr<RailFollower> rail;
  int32_t wait = 0;
  int32_t elevatorState = 3;
  int32_t savedState = 0;
  int32_t elevatorSpeed = 1;
  int32_t topStop = 0;
  int32_t bottomStop = 0;
  int32_t pauseHeight = 0;
  uint8_t hasPause = 0;
  uint8_t railSegment = 0;
  int32_t lifetime = 0x7fffffff;
  uint8_t released = 0;
};

// The building-destruction counter: a burst of city buildings brought down
// together falls one every 8 ticks.
extern int32_t gBuildingStagger;
// Resets the once-per-mission city chain (mission start, tests).
void ResetCityChains();
