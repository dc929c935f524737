// The combat mind of an AI pod: it remembers damage, turns attackers into
// the awareness focus, chooses a target that one of the pod's weapons fits
// and the weapon, and manoeuvres the pod in a fight (standing off,
// circling, backing away, chasing along a route). Its numbers come from the
// pod's traits, which scripts and mission files set unclamped; every trait
// product is computed in 64 bits and saturated to 32.
//
// The target is the awareness's current entry, named by id and resolved on
// every use; a target whose object has gone resets the engagement.
#pragma once

#include <cstdint>
#include <memory>

#include "client/ai/ai_rules.h"
#include "client/core/message_kinds.h"
#include "client/sim/target_tracker.h"

class AIMotion;
class Awareness;
class Behave;
class FireControl;
class PhysicalObject;
class TimedMemory;
class WeaponSelect;
struct AwareEntry;
struct WeaponRecord;

class Engage {
 public:
  // Reasons of the last reset.
  enum Reason : int32_t {
    kTargetGone = 1,
    kHitWithoutTarget = 2,
    kMissWithoutTarget = 3,
    kNoTarget = 4,
    kOffRoute = 5,
    kRouteFailed = 6,
  };

  Engage(PhysicalObject* entity, WeaponSelect* weapons, Awareness* awareness, Behave* behave);
  Engage(const Engage&) = delete;
  Engage& operator=(const Engage&) = delete;
  ~Engage();

  void SetMotion(AIMotion* motion) { motion_ = motion; }
  void SetFireControl(FireControl* fireControl) { fireControl_ = fireControl; }
  void SetBehave(Behave* behave) { behave_ = behave; }

  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  const AwareEntry* ChooseTarget(uint32_t mask, TimedMemory* memory, void* weaponStats);
  bool Recheck(bool resetFirst);
  // Non-zero while it drives the pod.
  int32_t Update(int32_t motionMode);
  bool OnShot(int32_t distance, int32_t* elevation);
  void Reset(int32_t ignoreTicks);
  bool IsShooting() const { return ready_; }
  void Report() const;

  WeaponSelect* weapons() const { return weapons_; }
  const WeaponRecord* Weapon() const { return weapon_; }
  int32_t LastReason() const { return reason_; }
  int32_t Pressure() const { return pressure_; }
  int32_t DamageAccumulated() const { return damage_; }
  int32_t DamageLimit() const { return damageLimit_; }
  int32_t DamageThreshold() const { return damageThreshold_; }
  int32_t StrafeRadius() const { return strafeRadius_; }
  int32_t StrafeAngle() const { return strafeAngle_; }
  int32_t FarRange() const { return farRange_; }
  bool Chasing() const { return chase_; }
  int32_t MissCounter() const { return missCounter_; }

 private:
  PhysicalObject* Target();
  int32_t TraitOf(int32_t index) const;
  void ResetFor(int32_t ignoreTicks, Reason reason);
  void Start();
  void StrafeSetup();
  void SpeedMode(int32_t mode);
  void Turn(int32_t heading);
  // Tells the event watcher of a speed mode (heading 0) or a turn (mode -1).
  void Decided(int32_t mode, int32_t heading);
  // Clears the blocked flag; when it was set, backs away.
  void Unblock();
  int32_t Manoeuvre(PhysicalObject* target);
  void Hit(WeaponRecord* record);
  int32_t Id() const;

  int32_t lastRefocus_ = INT32_MIN;
  PhysicalObject* entity_;
  WeaponSelect* weapons_;
  WeaponRecord* weapon_ = nullptr;
  Awareness* awareness_;
  AIMotion* motion_ = nullptr;
  bool ready_ = false;
  bool weaponPending_ = true;
  FireControl* fireControl_ = nullptr;
  int32_t missCounter_ = 4;
  int32_t trackedId_ = -1;
  int32_t strafeAngle_ = 0;
  int32_t strafeRadius_ = 0;
  std::unique_ptr<TargetTracker> tracker_;  // hold mode, from the entity at aim_
  int32_t heading_ = 0;
  WorldPoint aim_{0, 0, 0};
  Behave* behave_;
  int32_t closeRange_ = 0;
  int32_t farRange_ = 60000;
  bool chase_ = false;
  int32_t damage_ = 0;
  int32_t damageLimit_ = 5000;
  int32_t reverseCounter_ = 0;
  int32_t reverseSpeed_ = 0;
  int32_t revalidate_ = 0;
  bool routeActive_ = false;
  int32_t damageSinceStrafe_ = 0;
  int32_t damageThreshold_ = 0;
  int32_t lastStrafe_ = 0;
  int32_t countdown_ = 0;
  int32_t nextSpeedChange_ = 0;
  int32_t lastDistance_ = 0;
  bool routeIssued_ = false;
  int32_t reason_ = 0;
  int32_t eventReason_ = 0;
  bool inStandoff_ = false;
  bool calm_ = false;
  bool holding_ = false;
  TimedMemory* memory_ = nullptr;
  int32_t pressure_ = 0;
  int32_t shots_ = 0;
  int32_t lastMode_ = INT32_MIN;
  int32_t lastTurn_ = INT32_MIN;
};
