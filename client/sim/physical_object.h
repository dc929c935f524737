// The base of every simulated object: units, projectiles, debris and pods.
// It holds the object's identity (id, type, team, message handle), integer
// position and velocity, angles and speed, hull state, motion flags and the
// state of its ground and collision handling, and it answers the messages
// every simulated object understands. Objects refer to one another by id;
// the pointers kept here are to shared render assets, to parts the object
// owns (drive, ground probe, tracker) and to per-step collision results.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "client/core/message_kinds.h"
#include "client/core/type_codes.h"
#include "client/render/transform.h"
#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

class Drive;
class GroundProbe;
class TargetTracker;
class Object3D;
class Hierarchy;
class Sprite;
struct VisEntry;
struct GridEntry;
struct MeshPolygon;

// Object-class bits of the search flags; the low byte holds the team bits.
inline constexpr uint32_t S_VORANPOD = 0x100;
inline constexpr uint32_t S_MODULE = 0x200;
inline constexpr uint32_t S_MINE = 0x400;
inline constexpr uint32_t S_HTANK = 0x800;
inline constexpr uint32_t S_BASED = 0x1000;
inline constexpr uint32_t S_TOWER = 0x2000;
inline constexpr uint32_t S_RAVEN = 0x4000;
inline constexpr uint32_t S_XMESH = 0x8000;
inline constexpr uint32_t S_STATICO = 0x10000;

namespace SearchFlags {
// The type's class bit (0 for other types) and the team's bit (teams 0..3
// give 0x1..0x8, team codes 7..10 give 0x10..0x80).
uint32_t For(int32_t type, int32_t team);
}  // namespace SearchFlags

// The motion flag that makes an object a ground follower with a probe.
inline constexpr uint32_t kMotionGroundFollower = 0x100;

// x = sin(heading) cos(pitch) length, y = -sin(pitch) length,
// z = cos(heading) cos(pitch) length, each rounded, plus the origin if any.
WorldPoint VectorFromAngles(const WorldPoint* origin, int32_t heading, int32_t pitch,
                            int32_t length);

class PhysicalObject : public ListNode {
 public:
  PhysicalObject();
  virtual ~PhysicalObject();
  PhysicalObject(const PhysicalObject&) = delete;
  PhysicalObject& operator=(const PhysicalObject&) = delete;

  // Slot 0: the placed collision model; none in the base.
  virtual Object3D* CollisionModel() { return nullptr; }
  // Slot 1: a step ended with the object no longer moving.
  virtual void OnHalt() {}
  // Slot 2: gravity turned a rising object into a falling one.
  virtual void OnApex() {}
  // Whether the object is shown in the world (a unit before its first step,
  // a hidden pod is not).
  virtual bool Shown() const { return true; }

  void Init(int32_t id, int32_t type, int32_t subtype, int32_t team);
  void Reset(int32_t verticalPush, uint32_t motionFlags, int32_t a, int32_t b);
  void Remove(bool broadcast, bool freeProbe);

  // One step of motion: drive, gravity, the ground and other objects.
  void Move(int32_t ignoreId);
  void SlideAlongWall();
  void OnWallHit(PhysicalObject* other);
  bool OnTrajectoryHit();
  bool Bounce();
  void CountStuck(bool blocked);
  void CountWallStuck(bool blocked);
  void ClearStuck();
  // A wandering unit at a dead end of the route graph notes the node it
  // stands nearest (-1: none).
  void NoteBlockedNode(int32_t node) { blockedNode = node; }
  void RestorePosition();
  void Rescue();
  void VehicleBump(PhysicalObject* other);
  void MoveWithPlatform(WorldPoint* point) const;
  // The candidate becomes the platform this object stands on when a floor of
  // its collision model lies under the object without walls in the way.
  bool StandOn(PhysicalObject* candidate);
  // The pitch turns toward the ground probe's slope, at most 10 a call.
  void FollowGroundPitch();

  void SetVelocityFromAngles();
  // With a vector: its x and z (the probe recomputes); without: the probe
  // updates for speed and heading and the horizontal velocity follows.
  void SetVelocity(const int32_t* vector);

  void SetHeading(int32_t h) { heading = h; }
  void SetPitch(int32_t p) { pitch = p; }
  void SetTeam(int32_t t);
  int32_t AimHeading() const { return heading + turretHeading; }
  int32_t AimPitch() const { return pitch + turretPitch; }
  void PointAhead(WorldPoint* out, int32_t angle, int32_t distance) const;
  void PointAheadPitched(WorldPoint* out, int32_t angle, int32_t pitchOffset,
                         int32_t distance) const;
  int32_t DistanceTo(const PhysicalObject* other) const;
  int32_t DistanceXZTo(const PhysicalObject* other) const;
  bool HasSpeedLevel() const;
  bool ValueBit19() const { return (value & 0x80000) != 0; }
  int32_t BearingTo(const PhysicalObject* other, int32_t* pitchDelta) const;
  bool IsFacing(const PhysicalObject* other, int32_t limit) const;
  static int32_t TeamIndex(int32_t team);
  // Whether both team codes name the same one of the four sides (7..10 are
  // sides 0..3 as well); the neutral teams and the city's codes are no side.
  static bool SameSide(int32_t a, int32_t b);
  static uint32_t TeamColour(int32_t team);
  int32_t HealthPercent() const;
  int32_t MaxSpeed() const;
  int32_t MaxReverseSpeed() const;
  void SetSpeed(int32_t v);
  void SlowBy(int32_t step);
  bool TurnToward(int32_t targetHeading);
  bool TurnPitchToward(int32_t targetPitch);
  void SendAction(int32_t code);
  bool HasSearchFlags(uint32_t mask) const { return (searchFlags & mask) != 0; }
  uint32_t SearchFlagsFor(uint32_t mask) const { return searchFlags & mask; }
  void UpdateTracker();
  void StartTracking(int32_t targetId);
  void RestartTracking();
  void DumpStatus(bool focused);
  void EmitAreaEvent();
  void StepAlongHeading();
  // box: min x, y, z, max x, y, z.
  bool DestroyIfInBox(const int32_t box[6]);
  // Every object of a list hears each alert and most are out of range: the
  // box test, on the position near the record's start, runs in the caller's
  // loop and only an object inside the box goes on to the other tests.
  void Alert(int32_t alertHandle, const WorldPoint& point, int32_t radius, int64_t maxSquare,
             int32_t sourceId, uint32_t mask) {
    int64_t measure = 0;
    if (radius != 0) {
      const int64_t dx = std::llabs(int64_t{position.x} - point.x);
      const int64_t dz = std::llabs(int64_t{position.z} - point.z);
      if (dx > radius || dz > radius) return;
      measure = (dx >> 4) * (dx >> 4) + (dz >> 4) * (dz >> 4);
    }
    AlertInBox(alertHandle, measure, maxSquare, sourceId, mask);
  }
  // The rest of Alert for an object inside the box, at the squared measure.
  void AlertInBox(int32_t alertHandle, int64_t measure, int64_t maxSquare, int32_t sourceId,
                  uint32_t mask);
  static const char* PriorityFlagName(int32_t code);
  int32_t TargetPriority(const PhysicalObject* other) const;

  // The common message handler; 0 for kinds it does not handle.
  MsgWord OnMessage(int32_t kind, const MsgArgs& a);

  // The search flags follow the type and team.
  void RecomputeSearchFlags();

  int32_t type = 0;
  int32_t subtype = 0;
  int32_t age = 0;
  int32_t spare = 0;
  VisEntry* visEntry = nullptr;
  WorldPoint position{0, 0, 0};
  uint8_t alive = 0;
  // The ground record hit by the last trajectory walk.
  const void* trajectoryHit = nullptr;
  int32_t rescueWords[3] = {};
  Hierarchy* hierarchy = nullptr;
  Object3D* model = nullptr;
  Sprite* sprite = nullptr;
  uint32_t colour = 0;
  uint32_t value = 0;
  int32_t speedLimit = 200;
  int32_t id = -1;
  int32_t handle = 0;
  int32_t team = 0;
  int32_t owner = -1;
  int32_t speed = 0;
  uint32_t motionFlags = 0;
  int32_t groundHeight = 0;
  int32_t groundFollowing = 0;
  WorldPoint saved{0, 0, 0};
  int32_t velocity[3] = {};
  int32_t gravity = 0;
  int32_t terminalVelocity = 0;
  uint8_t moving = 0;
  const void* groundRecord = nullptr;
  // The ground polygon found under the object by the last contact test.
  const MeshPolygon* groundPolygon = nullptr;
  int32_t wanderHeading = 0;
  int32_t bumpCount = 0;
  uint8_t bounced = 0;
  int32_t groundState = 0;
  int32_t resetWords[2] = {};
  int32_t initialSpeed = 0;
  int32_t turretPitch = 0;
  int32_t heightOffset = 0;
  int32_t maxHull = 0;
  int32_t damage = 0;
  uint8_t collided = 0;
  int32_t collisionTop = 0;
  uint32_t status = 0;
  // The shot flags of a unit that fires (defences and vehicles keep 2, the
  // bit that doubles their shots' lifetimes); a pod keeps its module bits in
  // the status word.
  uint32_t moduleFlags = 0;
  GridEntry* collider = nullptr;
  GridEntry* gridEntry = nullptr;
  TargetTracker* tracker = nullptr;
  // What the tracker follows: the target's id, its descriptor range and a
  // copy of its position, refreshed from the live target on every update,
  // so the tracker never points into another object.
  int32_t trackedId = -1;
  int32_t trackRange = 0;
  WorldPoint trackPoint{0, 0, 0};
  // The route node noted at the unit's last dead end (-1: none).
  int32_t blockedNode = -1;
  Transform transform;
  // The descriptor row of the type (the kind's for a shot); none for pods.
  TypeDesc typeDesc;
  bool hasTypeDesc = false;
  int32_t wallCount = 0;
  // Set when the wall list holds a ceiling.
  uint8_t clearDirection = 0;
  const void* walls[4] = {};
  uint32_t searchFlags = 0;
  int32_t resetParams[2] = {};
  int32_t heading = 0;
  int32_t pitch = 0;
  int32_t word40 = 0;
  const int32_t* extents = nullptr;
  uint8_t isPlayer = 0;
  // A city building with shield-capable faces.
  uint8_t shielded = 0;
  int32_t rescueState = 0;
  uint8_t damageNotify = 0;
  uint8_t destroyNotify = 0;
  GroundProbe* probe = nullptr;
  int32_t lastAttacker = -1;
  int32_t turretHeading = 0;
  int32_t stuckCount = 0;
  int32_t wallStuckCount = 0;
  Drive* drive = nullptr;
  uint8_t turnedAlongWall = 0;
  uint8_t bouncedBack = 0;
  PhysicalObject* platform = nullptr;
  int32_t platformTop = 0;
  int32_t slideTimer = 0;
  uint8_t jump = 0;
  int32_t pushTicks = 0;
  int32_t pushSpeed = 0;

 private:
  void lookUpTypeDesc();
  // The pitch (0..4095) that looks at the other object's position.
  int32_t pitchTo(const PhysicalObject& other) const;
};

// The shared table of wander headings (0..4095) and the ring of the last
// eight rescue nodes, filled and cleared by the first construction.
namespace PhysicalShared {
int32_t NextWanderHeading();
int32_t RescueRingEntry(int32_t index);
// Refills the table and clears the ring at the next construction (tests).
void resetForTests();
}  // namespace PhysicalShared
