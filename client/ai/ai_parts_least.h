// The AI parts that the core links and runs but that later work builds:
// behaviour, motion, weapon selection, fire control and engagement, in
// their least form. Each keeps the little state the core reads back and
// reports its calls through the simulation's least seam (leastCall).
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/weapon_select.h"

class Awareness;
class PhysicalObject;

inline constexpr int32_t BT_STAND = 1;
inline constexpr int32_t BT_PATROL = 2;
inline constexpr int32_t BT_ATTACK = 3;
inline constexpr int32_t BT_DEFEND = 4;
inline constexpr int32_t BT_FOLLOW = 5;
inline constexpr int32_t kMotionGoPosition = 4;
inline constexpr int32_t kTraitCount = 18;

// "UNKNOWN Behaviour" and "UNKNOWN Personality" for other values.
const char* BehaviorName(int32_t type);
const char* PersonalityName(int32_t index);

class Engage;
class AIMotion;
class FireControl;

class Behave {
 public:
  Behave(Awareness* awareness, FireControl* fireControl, WeaponSelect* weapons, AIMotion* motion,
         void* pod, int32_t interval);
  void SetBehavior(int32_t type, int32_t target);
  int32_t BehaviorType() const { return type_; }
  int32_t Trait(int32_t index) const;
  void SetTrait(int32_t index, int32_t value);
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  int32_t interval() const { return interval_; }

 private:
  int32_t type_ = BT_STAND;
  int32_t target_ = -1;
  int32_t interval_;
  int32_t traits_[kTraitCount] = {};
};

class AIMotion {
 public:
  AIMotion(Awareness* awareness, Behave* behave, Engage* engage);
  int32_t Update(int32_t movingAllowed);
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  void SetMode(int32_t mode, const int32_t* position);
  int32_t Mode() const { return mode_; }
  void NoteFired();
  void Report();

 private:
  int32_t mode_ = 0;
};

class FireControl {
 public:
  FireControl(int32_t projectileType, uint32_t allowed, Behave* behave, Awareness* awareness,
              Engage* engage);
  // The team byte is replaced only by a non-zero team byte, the class bits
  // only by an argument above 255.
  void SetFireFlags(uint32_t flags);
  uint32_t FireFlags() const { return allowed_; }
  int32_t projectileType() const { return projectileType_; }
  void SelectTarget();
  bool TrackTarget(int32_t aimHeading, int32_t aimPitch);
  bool Fire();
  bool IsIdle() const { return !tracking_; }
  bool Tracking() const { return tracking_; }
  bool FiredThisTick() const { return fired_; }
  int32_t AimHeading() const { return aimHeading_; }
  int32_t AimPitch() const { return aimPitch_; }
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  void Report() const;
  bool on = true;

 private:
  int32_t projectileType_;
  uint32_t allowed_;
  bool tracking_ = false;
  bool fired_ = false;
  int32_t aimHeading_ = 0;
  int32_t aimPitch_ = 0;
};

class Engage {
 public:
  Engage(PhysicalObject* entity, WeaponSelect* weapons, Awareness* awareness, Behave* behave,
         AIMotion* motion, FireControl* fireControl);
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
};
