// The AI parts that the core links and runs but that later work builds:
// behaviour, motion and weapon selection, in their least form. Each keeps
// the little state the core, fire control and engagement read back and
// reports its calls through the simulation's least seam (leastCall).
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/sim/weapon_select.h"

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

class Engage;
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
