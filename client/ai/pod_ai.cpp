#include "client/ai/pod_ai.h"

#include <memory>

#include "client/ai/ai_core.h"
#include "client/ai/steering.h"
#include "client/core/game.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"

namespace {

class PodAiAdapter final : public PodAiCore {
 public:
  explicit PodAiAdapter(Robot& pod)
      : core_(E_VORANPOD, pod.podType, pod.id, pod.handle, &pod, &pod.muzzle.x, &pod.aim.x,
              &pod.power, &pod) {}

  // The player's pod (and a remote one) keeps its awareness current
  // through the threat scan; it does not decide anything here.
  void Observe() override {
    fired_ = false;
    core_.Observe();
  }

  bool Think() override {
    int32_t motionState = -1;
    fired_ = core_.Tick(true, &motionState, 1);
    return false;
  }

  bool FiredThisTick() const override { return fired_; }
  bool GunSlewing() const override { return core_.primary() && core_.primary()->Slewing(); }
  int32_t AimHeading() const override {
    int32_t heading = 0;
    core_.AimAngles(&heading, nullptr);
    return heading;
  }
  int32_t AimPitch() const override {
    int32_t pitch = 0;
    core_.AimAngles(nullptr, &pitch);
    return pitch;
  }

  void Release() override {
    if (Awareness* a = core_.awareness()) a->SetActive(false);
  }

  bool ReadyForAttackOrder() const override {
    return core_.BehaviorType() != BT_ATTACK && core_.IsFireControlIdle();
  }

  void Attack(int32_t targetId) override {
    MsgArgs args{};
    args[0] = targetId;
    core_.OnMessage(MSG_ATTACK, args);
  }

  // The path the core follows: the player's is the one the mission script
  // gave it, whose waypoints mark the map.
  int32_t PathLength() const override {
    const PathFollower* path = core_.MotionGoal();
    return path ? path->Count() : 0;
  }
  WorldPoint PathPoint(int32_t index) const override {
    const PathFollower* path = core_.MotionGoal();
    if (!path || index < 0 || index >= path->Count()) return WorldPoint{0, 0, 0};
    return path->points()[static_cast<size_t>(index)];
  }
  int32_t PathIndex() const override {
    const PathFollower* path = core_.MotionGoal();
    return path && path->Current() ? path->Index() : -1;
  }
  void TakeWaypoint(int32_t index) override {
    if (PathFollower* path = core_.MotionGoal()) path->Select(index);
  }

  void SetDestination(const WorldPoint& point) override {
    goal_[0] = point.x;
    goal_[1] = point.y;
    goal_[2] = point.z;
    MsgArgs args{};
    args[1] = reinterpret_cast<MsgWord>(goal_);
    core_.OnMessage(MSG_GOPOSITION, args);
  }

  void TakePilotValues(const int32_t* values) override {
    if (!values) return;
    core_.SetTrait(PT_BRAVERY, values[kBravery]);
    core_.SetTrait(PT_GUNNERY, values[kGunnery]);
    core_.SetTrait(PT_EVADE, values[kEvade]);
    core_.SetTrait(PT_KILLS, values[kKills]);
    core_.SetTrait(PT_SORTIES, values[kSorties]);
    core_.SetTrait(PT_WAGES, values[kWages]);
    core_.SetTrait(PT_PRICE, values[kPrice]);
  }

  void GivePilotValues(int32_t* values) const override {
    if (!values) return;
    values[kBravery] = core_.Trait(PT_BRAVERY);
    values[kGunnery] = core_.Trait(PT_GUNNERY);
    values[kKills] = core_.Trait(PT_KILLS);
    values[kEvade] = core_.Trait(PT_EVADE);
    values[kSorties] = core_.Trait(PT_SORTIES);
    values[kWages] = core_.Trait(PT_WAGES);
    values[kPrice] = core_.Trait(PT_PRICE);
  }

  MsgWord OnMessage(int32_t kind, const MsgArgs& args) override {
    return core_.OnMessage(kind, args);
  }

  // No part of the core decides a pilot's ejection: the pod tosses a coin.
  int32_t EjectAnswer() override { return 0; }
  // The info box shows the core's state name (":shoot" while it tracks).
  const char* StateText() const override { return core_.StateName(); }
  // The observer lists ask whether the core keeps an awareness.
  int32_t ListWord() const override { return core_.awareness() ? 1 : 0; }
  // A motion event goes to the core's motion as the message it names.
  void MotionNotify(int32_t value) override {
    if (AIMotion* motion = core_.motion()) motion->OnMessage(value, MsgArgs{});
  }

  void UseModules(int32_t handle, int32_t lowestHull, int32_t lowestShield,
                  int32_t energy) override {
    if (const WeaponSelect* w = core_.weapons()) w->UseModules(handle, lowestHull, lowestShield, energy);
  }

  void SetWeaponFlags(uint32_t weaponWord, uint32_t utilityWord) override {
    core_.SetWeaponFlags(weaponWord, utilityWord);
  }
  void ClearWeaponFlags(uint32_t weaponWord, uint32_t utilityWord) override {
    core_.ClearWeaponFlags(weaponWord, utilityWord);
  }
  void SetWeapon(int32_t projectileType) override {
    if (FireControl* primary = core_.primary()) primary->SetWeaponType(projectileType);
  }
  bool Holding() const override { return core_.BehaviorType() == BT_STAND; }
  bool Attacking() const override { return core_.BehaviorType() == BT_ATTACK; }
  void SetFormationSlot(int32_t code) override { core_.SetFormationSlot(code); }
  // The player reached the marked point: the path's waypoint counts as
  // reached and the core moves on to the next.
  void WaypointReached() override { core_.StopMotionGoal(); }

 private:
  // Mutable: the state name is built in the core's own buffer.
  mutable AICORE core_;
  bool fired_ = false;
  int32_t goal_[3] = {};
};

std::unique_ptr<PodAiCore> makePodAi(Robot& pod) {
  return std::make_unique<PodAiAdapter>(pod);
}

// One approach runs at a time (the generator's test pod): its steering
// lives until the pod, the point or the radius changes, or it ends.
struct ApproachState {
  Steering steering;
  int32_t podId = -1;
  WorldPoint target{0, 0, 0};
  int32_t radius = -1;
  bool done = true;
};
ApproachState gApproach;

int32_t approach(Robot& pod, const WorldPoint& target, int32_t radius) {
  ApproachState& a = gApproach;
  if (a.done || a.podId != pod.id || a.radius != radius || a.target.x != target.x ||
      a.target.y != target.y || a.target.z != target.z) {
    a = ApproachState{};
    a.podId = pod.id;
    a.target = target;
    a.radius = radius;
    a.done = false;
  }
  if (a.steering.MoveToward(&pod, target, kNoHeading, nullptr, radius, false, false)) {
    a.done = true;
    return 1;
  }
  if (a.steering.stuck) {
    a.done = true;
    return -1;
  }
  return 0;
}

}  // namespace

namespace PodAi {
void Install() {
  setPodAiMaker(&makePodAi);
  setPodApproach(&approach);
}
void Uninstall() {
  setPodAiMaker(nullptr);
  setPodApproach(nullptr);
  gApproach = ApproachState{};
}
}  // namespace PodAi
