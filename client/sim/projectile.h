// Shots, debris and rain drops: pooled objects made by the world. A shot
// flies under the physics of its kind, may be tested by a launch ray, tells
// whoever asked of its hit or miss, deals its damage through the damage
// message and bursts into bomblets or mines; debris tumbles, flickers and
// lands; a rain drop falls to the ground under it.
#pragma once

#include <cstdint>

#include "client/render/pipe/dynamic_light.h"
#include "client/sim/object_fx.h"
#include "client/sim/physical_object.h"
#include "client/sim/unit.h"

struct Glow;

// Status bits of a shot, as its shooter fired it.
inline constexpr uint32_t kShotReflect = 0x40000;
inline constexpr uint32_t kShotExplosive = 0x80000;
inline constexpr uint32_t kShotAnnounce = 0x100000;
inline constexpr uint32_t kShotNetworkCopy = 0x40000000;

// Where a shot's reports carry the shot itself: a hit report is (kind,
// object hit, damage, sub-step, previous x, y, z, shot), a miss report
// (kind, x, y, z, shot). Whoever reads a report finds the shot here.
inline constexpr int32_t kHitReportShot = 7;
inline constexpr int32_t kMissReportShot = 4;
// A shot whose launch ray ended in a city building reports a hit on it with
// the building's number (0..511) in the object's place, this damage and
// sub-step 0. Building numbers and object ids overlap.
inline constexpr int32_t kBuildingHitDamage = 1000;

// Launch ray states of a shot.
inline constexpr int32_t kRayWaiting = 0;
inline constexpr int32_t kRayHit = 4;
inline constexpr int32_t kRayNone = 5;

class Projectile : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t newId, int32_t x, int32_t y, int32_t z, int32_t heading,
             int32_t pitch, int32_t speed, int32_t lifetime, int32_t owner, int32_t subtype,
             uint32_t status, int32_t team);
  // False when the shot is finished; the world then calls Detonate.
  bool Update();
  void Detonate();
  // It ends on its next update, without a report.
  void Cancel();
  // The launch ray's answers, after the common messages.
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  void OnApex() override;
  // The shooter's handle hears MSG_BHIT or MSG_BMISS.
  void ReportTo(int32_t reportHandle);
  // Lets go of the glow, the light and the visual entry (the end of a world).
  void ReleaseParts();
  bool IsCopy() const { return (status & kShotNetworkCopy) != 0; }
  // Whether its hit report names the city building its launch ray ended in
  // rather than an object.
  bool ReportsBuilding(const MsgArgs& hitReport) const;

  int32_t lifetime = 0;
  int32_t fullLife = 0;
  // The plasma shot's sprite size in steps of 8 x 70000 (0 draws nothing).
  int32_t sizeWord = 1;
  uint8_t modelShown = 0;
  uint8_t trail = 0;
  uint8_t armed = 0;
  uint8_t reportPending = 0;
  int32_t fuse = 0;
  int32_t rayState = kRayNone;
  int32_t reportHandle = 0;
  // The ground record the launch ray hit (compared, never read through).
  MsgWord rayHitRecord = 0;
  // The launch ray's ends, and the city building it hit (-1 for none).
  WorldPoint rayStart{0, 0, 0};
  WorldPoint rayEnd{0, 0, 0};
  int32_t rayBuilding = -1;
  int32_t modelRoll = 0;
  // The trigger pull it belongs to (PerfStats::NewShot; 0 for none): the
  // damage it deals scores at most one hit for the whole volley.
  int32_t shot = 0;
  DynamicLight::Light* light = nullptr;
  Glow* glow = nullptr;
  ObjectFx fx;

 private:
  void trailStep();
  void hit(int32_t subStep);
  void burst();
  // Whether the shot's end is a blast that hurts what stands around it.
  bool blasts() const;
  // The id a tracking rocket homes on; -1 for none.
  int32_t homingTarget() const;
  void tellBuilding();
  void freeParts();
};

class Debris : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
             int32_t lifetimeFactor, int32_t keep, int32_t startAge, int32_t kindA, int32_t kindB);
  bool Update();
  void Destroy();
  // v plus a little random scatter on each axis; the piece starts at age 2.
  void SetVelocity(const int32_t v[3]);

  int32_t lifetime = 0;
  uint8_t keep = 0;
  uint8_t landed = 0;
  uint8_t redPuff = 0;
  uint8_t body = 0;
  int32_t kindA = 0;
  int32_t spin[3] = {};  // pitch, heading, roll
  int32_t roll = 0;
  int32_t flickerStart = 7;
  int32_t trailType = 0;
  DynamicLight::Light* light = nullptr;
};

class Raindrop : public ListNode {
 public:
  // The class's step before the drops' own.
  static void ClassTick();
  static void ClassInit();
  // Live drops.
  static int32_t Count();
  bool Spawn(int32_t x, int32_t y, int32_t z);
  bool Update();
  void Destroy();

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t groundHeight = 0;
  int32_t age = 0;
  VisEntry* visEntry = nullptr;
};

// The rain's sound: three looping emitters at the camera, one of them
// running at a time.
namespace RainSound {
void Init();
// Every 30 frames: the point follows the camera and one emitter runs.
void Update(int32_t x, int32_t y, int32_t z);
void Shutdown();
}  // namespace RainSound
