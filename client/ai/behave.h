// What an AI entity is doing at the highest level (stand, patrol, attack,
// defend, follow, sentry, and the object that is about) and its personality:
// the traits that scripts, squad orders and the pilot data set and that
// engagement and fire control read. A slow re-plan on a timer lets AI pods
// pick up modules, take idle attack orders and ask for towers.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/sim/target_tracker.h"

class AIMotion;
class Awareness;
class FireControl;
class LeaderGroup;
class PhysicalObject;
class Robot;
class WeaponSelect;

inline constexpr int32_t BT_DEFAULT = 0;
inline constexpr int32_t BT_STAND = 1;
inline constexpr int32_t BT_PATROL = 2;
inline constexpr int32_t BT_ATTACK = 3;
inline constexpr int32_t BT_DEFEND = 4;
inline constexpr int32_t BT_FOLLOW = 5;
inline constexpr int32_t BT_SENTRY = 6;

inline constexpr int32_t kTraitCount = 18;
inline constexpr int32_t PT_AGGRESSIVE = 0;
inline constexpr int32_t PT_STANDOFF = 1;
inline constexpr int32_t PT_FREEWILL = 2;
inline constexpr int32_t PT_BRAVERY = 3;
inline constexpr int32_t PT_EVADE = 4;
inline constexpr int32_t PT_BUDDY = 5;
inline constexpr int32_t PT_SNEAK = 6;
inline constexpr int32_t PT_TFORTIFY = 7;
inline constexpr int32_t PT_DFORTIFY = 8;
inline constexpr int32_t PT_GUNNERY = 9;
inline constexpr int32_t PT_TRAVEL = 10;
inline constexpr int32_t PT_KILLS = 11;
inline constexpr int32_t PT_SORTIES = 12;
inline constexpr int32_t PT_WAGES = 13;
inline constexpr int32_t PT_PRICE = 14;
inline constexpr int32_t PT_UNIQUE = 15;
inline constexpr int32_t PT_CHASSIS = 16;

inline constexpr int32_t kTowerSentry = 1;
inline constexpr int32_t kTowerNormal = 2;
inline constexpr int32_t kTowerRestore = 4;
inline constexpr int32_t kJitterEntries = 1024;

// "UNKNOWN Behaviour" and "UNKNOWN Personality" for other values.
const char* BehaviorName(int32_t type);
const char* PersonalityName(int32_t index);
// The trait index of a name such as "PT_SNEAK"; -1 when unknown.
int32_t PersonalityIndex(const char* name);

// What the re-plan asks of the pods, the drop requests and the towers.
// Tests install a fake; the default asks the pods.
class BehaveWorld {
 public:
  virtual ~BehaveWorld() = default;
  // Ticks since the team's last drop request.
  virtual int32_t TicksSinceDropRequest(int32_t team);
  // Picks up the nearest module into a free bay.
  virtual void PickUpModule(Robot& pod);
  // An attack order with target 0.
  virtual void AttackOrder(Robot& pod);
  // Towers (and pending tower drops) of the team within the radius.
  virtual int32_t TowersWithin(int32_t team, const WorldPoint& point, int32_t radius);
  // Requests the item (20: a tower) for the pod.
  virtual void RequestItem(Robot& pod, int32_t item);
  // The readiness value of the pod's body record, and its first statistics word.
  virtual int32_t Readiness(const Robot& pod);
  virtual int32_t StatWord(const Robot& pod);
};
BehaveWorld& behaveWorld();
// Null puts the default back. The caller keeps the world alive.
void setBehaveWorld(BehaveWorld* world);

class Behave {
 public:
  static constexpr int32_t kTowerItem = 20;

  // `pod`: the pod record, null for units that are no pods. Unless the
  // entity is the local player's pod, the first re-plan is scheduled.
  Behave(PhysicalObject* entity, Awareness* awareness, FireControl* fireControl,
         WeaponSelect* weapons, AIMotion* motion, Robot* pod, int32_t interval);
  // Leaves any formation, cancels the timer and releases the handle.
  ~Behave();
  Behave(const Behave&) = delete;
  Behave& operator=(const Behave&) = delete;

  void SetBehavior(int32_t type, int32_t target);
  int32_t BehaviorType() const { return type_; }
  int32_t Trait(int32_t index) const;
  // Indices outside 0..17 are ignored.
  void SetTrait(int32_t index, int32_t value);
  // A new interval reschedules the re-plan.
  void SetInterval(int32_t interval);
  // False under BT_STAND, with PT_AGGRESSIVE 0 or while the entity rides a
  // carrier (state bit 21).
  bool MayFire() const;
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  // The motion's leader group, made on demand; null without motion.
  LeaderGroup* Leader();
  void SetTowerMode(int32_t mode);
  int32_t TowerMode() const { return towerMode_; }
  void Replan();
  void ApplyGunnery();

  int32_t AttackTarget() const { return type_ == BT_ATTACK ? attackTarget_ : -1; }
  int32_t DefendTarget() const { return type_ == BT_DEFEND ? defendTarget_ : -1; }
  int32_t FollowTarget() const { return followTarget_; }
  int32_t interval() const { return interval_; }
  int32_t handle() const { return handle_; }
  int32_t ReplanSerial() const { return serial_; }
  const JitterTable* Jitter() const { return jitter_.get(); }
  bool GunneryDirty() const { return gunneryDirty_; }
  PhysicalObject* entity() const { return entity_; }
  AIMotion* motion() const { return motion_; }
  void SetFireControl(FireControl* fireControl) { fireControl_ = fireControl; }
  void SetMotion(AIMotion* motion) { motion_ = motion; }

 private:
  void Schedule();
  void JoinOrGoTo(int32_t targetId);
  void TowerRequests(Robot& pod);
  bool IsPlayerPod() const;

  Awareness* awareness_;
  int32_t serial_ = 0;
  int32_t handle_ = 0;
  int32_t interval_ = 0;
  int32_t type_ = BT_PATROL;
  int32_t traits_[kTraitCount] = {90, 0, 50, 0, 0, 0, 0, 3, 0, 90, 0, 0, 0, 0, 0, 0, 1, 0};
  PhysicalObject* entity_;
  FireControl* fireControl_;
  WeaponSelect* weapons_;
  AIMotion* motion_;
  Robot* pod_;
  std::unique_ptr<JitterTable> jitter_;
  bool gunneryDirty_ = true;
  int32_t attackTarget_ = -1;
  int32_t defendTarget_ = -1;
  int32_t followTarget_ = -1;
  int32_t towerMode_ = kTowerNormal;
};
