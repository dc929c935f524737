// The AI parts that the core links and runs but that later work builds:
// behaviour, motion and weapon selection, in their least form. Each keeps
// the little state the core, fire control and engagement read back and
// reports its calls through the simulation's least seam (leastCall).
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class Awareness;
class Engage;
class FireControl;
class PhysicalObject;

inline constexpr int32_t BT_STAND = 1;
inline constexpr int32_t BT_PATROL = 2;
inline constexpr int32_t BT_ATTACK = 3;
inline constexpr int32_t BT_DEFEND = 4;
inline constexpr int32_t BT_FOLLOW = 5;
inline constexpr int32_t kMotionEngaged = 0;
inline constexpr int32_t kMotionGoPosition = 4;
inline constexpr int32_t kTraitCount = 18;

inline constexpr int32_t PT_AGGRESSIVE = 0;
inline constexpr int32_t PT_STANDOFF = 1;
inline constexpr int32_t PT_FREEWILL = 2;
inline constexpr int32_t PT_BRAVERY = 3;
inline constexpr int32_t PT_EVADE = 4;
inline constexpr int32_t PT_SNEAK = 6;

// "UNKNOWN Behaviour" and "UNKNOWN Personality" for other values.
const char* BehaviorName(int32_t type);
const char* PersonalityName(int32_t index);
// The trait index of a name such as "PT_SNEAK"; -1 when unknown.
int32_t PersonalityIndex(const char* name);

// One weapon the pod could use on the target in view.
struct WeaponRecord {
  int32_t type = 0;
  int32_t distance = 0;
  int32_t energyNeed = 0;
  int32_t energy = 0;
  uint8_t visual = 0;
  uint8_t lobbed = 0;
  uint8_t permission = 0;
  uint8_t ranged = 0;
  int32_t minRange = 0;
  int32_t maxRange = 0;
  uint32_t flagBit = 0;
  int32_t elevation = 0;
};

// The pod's weapons and, for a target, the ones that reach it. The least
// form knows the fixed-range lobbed weapons and the default gun; the
// energy weapons, whose ranges come from game values, come with the rules.
class WeaponSelect {
 public:
  static constexpr int32_t kMaxRecords = 6;
  static constexpr int32_t kGunRange = 25000;

  void SetFlags(uint32_t weaponMask, uint32_t moduleMask);
  void ClearFlags(uint32_t weaponMask, uint32_t moduleMask);
  // Fills the records for the target; returns their count.
  int32_t Classify(int32_t distance, bool visual, int32_t energy, int32_t targetType);
  WeaponRecord* Find(int32_t projectileType);
  WeaponRecord* FirstEnabled();
  void SetFireFlag(WeaponRecord* record, bool value);
  bool CanFire(WeaponRecord* record, int32_t distance, int32_t* elevation);
  // Whether a lobbed shot landing this far from the target counts as a hit.
  bool BallisticRange(const WeaponRecord* record, int32_t distance) const;
  void SendModifiers(const WeaponRecord* record, int32_t handle);
  void EnableSpecial(int32_t handle);
  void Report() const;

  uint32_t weaponWord = 0;
  uint32_t moduleWord = 0;
  int32_t count = 0;
  WeaponRecord records[kMaxRecords];

 private:
  void Add(int32_t type, int32_t distance, bool visual, int32_t energy, bool ranged, int32_t min,
           int32_t max, uint32_t bit);
};

class AIMotion;

class Behave {
 public:
  Behave(Awareness* awareness, FireControl* fireControl, WeaponSelect* weapons, AIMotion* motion,
         void* pod, int32_t interval);
  void SetBehavior(int32_t type, int32_t target);
  int32_t BehaviorType() const { return type_; }
  int32_t Trait(int32_t index) const;
  void SetTrait(int32_t index, int32_t value);
  // False under BT_STAND, with PT_AGGRESSIVE 0 or while the entity rides a
  // carrier (state bit 21).
  bool MayFire() const;
  int32_t AttackTarget() const { return type_ == BT_ATTACK ? target_ : -1; }
  int32_t DefendTarget() const { return type_ == BT_DEFEND ? target_ : -1; }
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  int32_t interval() const { return interval_; }

  PhysicalObject* entity = nullptr;

 private:
  int32_t type_ = BT_PATROL;
  int32_t target_ = -1;
  int32_t interval_;
  int32_t traits_[kTraitCount] = {90, 0, 50, 0, 0, 0, 0, 3, 0, 90, 0, 0, 0, 0, 0, 0, 1, 0};
};

class AIMotion {
 public:
  AIMotion(Awareness* awareness, Behave* behave, Engage* engage);
  // Runs the engagement while it may; otherwise the least motion.
  int32_t Update(int32_t movingAllowed);
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  void SetMode(int32_t mode, const int32_t* position);
  int32_t Mode() const { return mode_; }
  void NoteFired();
  void Report();
  // Engagement allowed for the ticks, the hold-off cancelled.
  void EngageFor(int32_t ticks);
  bool MayEngage() const;
  // The route point being walked to, when there is one.
  bool RoutePoint(WorldPoint* point) const;
  bool HasPath() const;
  // Asks the route executor for a route to the point; false when the search fails.
  bool GoTo(const WorldPoint& point);
  void RestoreTravelSpeed();

  Awareness* awareness = nullptr;
  Behave* behave = nullptr;
  Engage* engage = nullptr;

 private:
  int32_t mode_ = 3;
  bool engaged_ = false;
  int32_t holdOff_ = 0;
  int32_t allowance_ = 0;
};
