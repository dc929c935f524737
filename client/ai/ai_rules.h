// What the AI asks of simulation parts that are built alongside it: the
// rules' weapon values and shot costs, and
// the shots' report hook. Each is a small form here; the owning work
// replaces it. Shots go through a sink that tests and the arena replace.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class PhysicalObject;
class Projectile;

// The game tick counter as the AI's ticks, and the ticks since one.
namespace AiClock {
int32_t Now();
int32_t Since(int32_t tick);
}  // namespace AiClock

namespace AiRules {
struct PodWeapon {
  bool hasValues = false;  // the entity's statistics record holds values
  int32_t refire = 0;      // ticks, before fire control's factor of 4
  int32_t muzzleSpeed = 0;
};
// The rules' refire interval and muzzle speed of the entity's weapon (a
// pod's class and fitted modules change them); `hasValues` for an entity
// with a statistics record (a pod; units have none).
PodWeapon PodWeaponValues(void* weaponStats, int32_t projectileType, const PhysicalObject* entity);
// Pays the shot from the energy pool; false when it cannot. A unit's shots
// cost nothing.
bool SpendShotCost(void* weaponStats, int32_t projectileType, const PhysicalObject* entity);
// The energy the statistics record (a pod's power record, null for units)
// holds; a unit has energy for every weapon.
int32_t Energy(const void* weaponStats);
}  // namespace AiRules

// Where fire control's shots go. The default is the world.
class ShotSink {
 public:
  virtual ~ShotSink() = default;
  virtual Projectile* Fire(int32_t kind, int32_t owner, const WorldPoint& from, int32_t heading,
                           int32_t pitch, int32_t speed, uint32_t extra, int32_t team);
  // The shot reports its hit or miss to the handle.
  virtual void ReportTo(Projectile* shot, int32_t handle);
  // Ends the shot at once, when the handle still names it.
  virtual void Expire(int32_t id, int32_t handle);
  // The shot is counted for the statistics; the entity marked as firing.
  virtual void CountShot(PhysicalObject* entity);
  // The live shot a report's pointer-wide word names, or null: the word is
  // compared against the shots, never read through.
  virtual const Projectile* Find(MsgWord word);
};
ShotSink& shotSink();
// Null restores the world's. The caller keeps the sink alive.
void setShotSink(ShotSink* sink);

// The live object the id names, or null.
PhysicalObject* LiveObject(int32_t id);
// Whether a shot's hit report says it ended in an object of the shooter's
// own side, the shooter itself aside. A shot stopped by a city building
// names the building's number, never an object of any side.
bool HitReportStrikesOwnSide(const PhysicalObject* shooter, const MsgArgs& hitReport);
