// Aims one weapon of an AI entity at a target chosen from its awareness and
// decides when to fire. Before real shots at a new target an AI fire control
// fires invisible phantom shots along its aim; only once one reports a hit
// does it switch to real fire. The player's own pod (user control) takes no
// phantom step and chooses no target of its own.
//
// The target is held by object id and resolved through the awareness on
// every use; phantom slots hold a shot's id and message handle (whose serial
// changes when the shot's slot is reused), never its address, so a report
// from a reused slot never matches an old phantom.
#pragma once

#include <cstdint>
#include <memory>

#include "client/ai/ai_rules.h"
#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/sim/target_tracker.h"

class Awareness;
class Behave;
class Engage;
class PhysicalObject;
class TimedMemory;
struct AwareEntry;

class FireControl {
 public:
  static constexpr int32_t kPhantomSlots = 6;
  static constexpr uint32_t kPhantomFlag = 0x40000000;
  static constexpr int32_t kGiveUpTicks = 3600;
  static constexpr int32_t kBestRange = 28000;

  FireControl(int32_t projectileType, uint32_t allowed, const int32_t* muzzle, Awareness* awareness,
              PhysicalObject* entity, void* weaponStats, Engage* engage, bool secondary);
  ~FireControl();
  FireControl(const FireControl&) = delete;
  FireControl& operator=(const FireControl&) = delete;

  void SetBehave(Behave* behave) { behave_ = behave; }
  void SetEngage(Engage* engage) { engage_ = engage; }
  void SetWeaponType(int32_t projectileType);
  // The team byte is replaced only by a non-zero team byte, the class bits
  // only by an argument above 255.
  void SetFireFlags(uint32_t flags);
  void SetActive(bool active);
  // From the behaviour's gunnery: target leading, the angle recomputation
  // rate and the jitter table (owned by the behaviour, null for none).
  void SetGunnery(bool lead, int32_t rate, JitterTable* jitter) {
    lead_ = lead;
    rate_ = rate;
    jitter_ = jitter;
  }
  bool Leads() const { return lead_; }
  int32_t Rate() const { return rate_; }
  const int32_t* Jitter() const { return jitter_ ? jitter_->offsets : nullptr; }
  // Where the tracker aims: the target's position, led by the fire record.
  const WorldPoint& AimedPoint() const { return targetPos_; }

  void OnAwareness();
  // `presentHeading` and `presentPitch`: where the weapon points now (body
  // plus turret). True when the weapon may fire now.
  bool TrackTarget(int32_t presentHeading, int32_t presentPitch);
  bool Fire();
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  void DropTarget();
  bool IsIdle() const;
  void Report() const;

  uint32_t FireFlags() const { return allowed_; }
  bool Allows(const PhysicalObject* object) const;
  int32_t projectileType() const { return projectileType_; }
  bool active() const { return active_; }
  bool Tracking() const { return tracker_ != nullptr; }
  bool FiredThisTick() const { return firedNow_; }
  // Whether the last tracking step held fire because the turret or the
  // gun's pitch, not the body, points more than the slew allowance away
  // from the new aim.
  bool Slewing() const { return slewing_; }
  int32_t AimHeading() const { return aimHeading_; }
  int32_t AimPitch() const { return aimPitch_; }
  uint8_t Lock() const { return tracker_ ? tracker_->lock : 0; }
  int32_t LastShot() const { return lastShot_; }
  void SetLastShot(int32_t tick) { lastShot_ = tick; }
  int32_t LastGoodTrack() const { return lastGoodTrack_; }
  int32_t TargetId() const { return targetId_; }
  bool PhantomMode() const { return phantomMode_; }
  int32_t PhantomCount() const { return phantomCount_; }
  int32_t HitBudget() const { return hitBudget_; }
  int32_t handle() const { return handle_; }
  int32_t ShotCount() const { return shotCount_; }

 private:
  struct Phantom {
    int32_t id = -1;
    int32_t handle = 0;
  };
  void Acquire(const AwareEntry& entry);
  // Cancels the outstanding phantoms and waits for a confirmed line of fire.
  void EnterPhantomMode();
  void PhantomVolley();
  void FirePhantom(int32_t type, int32_t pitchOffset);
  // The slot of the reported shot, or -1.
  // The phantom slot that keeps this shot, -1 for none.
  int32_t PhantomSlot(int32_t shotId, int32_t shotHandle) const;
  bool RangeOk(const PhysicalObject* target, int32_t distance) const;
  WorldPoint Muzzle() const;
  int32_t EntityId() const;
  // The entry the fire control works on this step.
  const AwareEntry* CurrentEntry();

  bool active_ = true;
  bool weaponValues_ = false;
  int32_t muzzleSpeed_ = 0;
  int32_t lastFire_ = 0;
  int32_t refire_ = 0;
  int32_t projectileType_;
  Awareness* awareness_;
  PhysicalObject* entity_;
  // The shared tracker in its hold mode, aiming from muzzlePoint_ (the
  // muzzle as of the last step) at targetPos_ into aimHeading_, aimPitch_.
  std::unique_ptr<TargetTracker> tracker_;
  WorldPoint muzzlePoint_{0, 0, 0};
  const int32_t* muzzle_;
  uint32_t extraWord_ = 0;
  uint32_t allowed_;
  int32_t handle_ = 0;
  bool phantomMode_ = true;
  int32_t phantomCount_ = 0;
  bool userControl_ = false;
  int32_t hitBudget_ = 4;
  int32_t targetId_ = -1;
  TimedMemory* memory_ = nullptr;
  void* stats_;
  Engage* engage_;
  WorldPoint targetPos_{0, 0, 0};
  int32_t trackStart_ = 0;
  int32_t aimHeading_ = 0;
  int32_t aimPitch_ = 0;
  bool lead_ = true;
  JitterTable* jitter_ = nullptr;
  // Leads the target by the shot's flight time into targetPos_.
  FireRecord fireRecord_;
  int32_t lastVolley_ = 0;
  int32_t lastDistance_ = 0;
  Phantom phantoms_[kPhantomSlots];
  int32_t rate_ = 8;
  int32_t requery_ = 0;
  bool trackingNow_ = false;
  bool slewing_ = false;
  bool secondary_;
  int32_t countdown_ = 0;
  bool firedNow_ = false;
  int32_t lastGoodTrack_ = 0;
  int32_t shotCount_ = 0;
  Behave* behave_ = nullptr;
  int32_t lastShot_ = 0;
};
