// What the AI asks of simulation parts that are built alongside it: the
// target tracker's hold mode, the rules' weapon values and shot costs, and
// the shots' report hook. Each is a small least form here; the owning work
// replaces it. Shots go through a sink that tests and the arena replace.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class PhysicalObject;
class Projectile;

// The game tick counter as the AI's ticks, and the ticks since one.
namespace AiClock {
int32_t Now();
int32_t Since(int32_t tick);
}  // namespace AiClock

// The tracker in its hold mode: the wanted heading and pitch toward the
// target are recomputed every `interval` updates and taken at once.
class AimTracker {
 public:
  // Computes the angles at once; returns the distance.
  int32_t Start(const WorldPoint& own, const WorldPoint& target, int32_t interval);
  // Counts the call and sets the lock; on the interval recomputes. Returns
  // the last distance.
  int32_t Update(const WorldPoint& own, const WorldPoint& target);
  int32_t heading() const { return heading_; }
  int32_t pitch() const { return pitch_; }
  uint8_t lock() const { return lock_; }
  int32_t distance() const { return distance_; }
  void Report() const;

 private:
  void Compute(const WorldPoint& own, const WorldPoint& target);
  uint8_t lock_ = 0;
  int32_t heading_ = 0;
  int32_t pitch_ = 0;
  int32_t interval_ = 1;
  int32_t counter_ = 0;
  int32_t distance_ = 0;
};

namespace AiRules {
struct PodWeapon {
  bool hasValues = false;
  int32_t refire = 10;  // ticks, before fire control's factor of 4
  int32_t muzzleSpeed = 400;
};
PodWeapon PodWeaponValues(void* weaponStats, int32_t projectileType);
// Pays the shot from the energy pool; false when it cannot.
bool SpendShotCost(void* weaponStats, int32_t projectileType);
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
};
ShotSink& shotSink();
// Null restores the world's. The caller keeps the sink alive.
void setShotSink(ShotSink* sink);
