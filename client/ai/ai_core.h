// The brain of one computer-controlled entity: it owns the AI parts that
// suit the entity's type, links them, routes the entity's AI messages to
// them and runs them in a fixed order once per simulation step.
#pragma once

#include <cstdint>
#include <memory>

#include "client/ai/ai_motion.h"
#include "client/ai/behave.h"
#include "client/ai/awareness.h"
#include "client/ai/engage.h"
#include "client/ai/fire_control.h"
#include "client/core/message_kinds.h"
#include "client/sim/weapon_select.h"

class PhysicalObject;

class AICORE {
 public:
  AICORE(int32_t type, int32_t subtype, int32_t objectId, int32_t handle, PhysicalObject* entity,
         int32_t* primaryMuzzle, int32_t* secondaryMuzzle, void* weaponStats, void* pod);
  ~AICORE();
  AICORE(const AICORE&) = delete;
  AICORE& operator=(const AICORE&) = delete;

  // The handle the core reports waypoints and completed routes to (the
  // mission script's); -1 for none.
  static void SetScriptHandle(int32_t handle);

  bool Tick(bool mayFire, int32_t* motionState, int32_t movingAllowed);
  // The step of an entity that observes instead of thinking this tick.
  void Observe();
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);

  void SetBehavior(int32_t type);
  int32_t BehaviorType() const;
  int32_t Trait(int32_t index) const;
  void SetTrait(int32_t index, int32_t value);
  void SetFireFlags(uint32_t flags);
  void SetWeaponFlags(uint32_t first, uint32_t second);
  void ClearWeaponFlags(uint32_t first, uint32_t second);
  // Every follower holding its slot in the group this entity leads gets
  // MSG_ACTION with the code.
  void SetFormationSlot(int32_t code);
  PathFollower* MotionGoal() const;
  void StopMotionGoal();
  void SetSecondaryFire(bool on);
  bool IsShooting() const;
  bool IsFireControlIdle() const;
  bool AimAngles(int32_t* heading, int32_t* pitch) const;
  void AimTurret();
  const char* StateName();
  // The debug display's line for the last script command; `now` ages it.
  const char* LastScriptCommandText(int32_t now) const;
  void Dump() const;

  Awareness* awareness() const { return awareness_.get(); }
  FireControl* primary() const { return primary_.get(); }
  FireControl* secondary() const { return secondary_.get(); }
  Behave* behave() const { return behave_.get(); }
  AIMotion* motion() const { return motion_.get(); }
  Engage* engage() const { return engage_.get(); }
  WeaponSelect* weapons() const { return weapons_.get(); }
  bool Empty() const { return !awareness_ && !primary_ && !behave_ && !motion_; }

 private:
  // The links between the parts, once all are built.
  void Link();

  // Sends MSG_CHATTER with the reply to the entity and returns it.
  int32_t Chatter(int32_t reply);
  // The order's target when it exists and its team matches (same team when
  // `friendly`); null otherwise.
  PhysicalObject* OrderTarget(MsgWord id, bool friendly) const;

  int32_t type_;
  int32_t subtype_;
  int32_t objectId_;
  int32_t handle_;
  std::unique_ptr<Awareness> awareness_;
  std::unique_ptr<FireControl> primary_;
  std::unique_ptr<FireControl> secondary_;
  std::unique_ptr<Behave> behave_;
  std::unique_ptr<AIMotion> motion_;
  PhysicalObject* entity_;
  int32_t* primaryMuzzle_;
  int32_t* secondaryMuzzle_;
  void* weaponStats_;
  std::unique_ptr<WeaponSelect> weapons_;
  std::unique_ptr<Engage> engage_;
  bool pendingComplete_ = false;
  char name_[256] = "";
  struct ScriptCommand {
    int32_t command = -1;
    int32_t args[3] = {};
    int32_t time = 0;
  } lastCommand_;
};
