// How one AI entity moves: it follows a scripted path, keeps a formation
// slot, goes to a given position, stands still looking around, or hands the
// step to the engagement. It steers with Steering and falls back on the
// route executor (IMotion) when steering gets stuck.
#pragma once

#include <cstdint>
#include <memory>

#include "client/ai/formation.h"
#include "client/ai/imotion.h"
#include "client/ai/steering.h"
#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class Awareness;
class Behave;
class Engage;
class PhysicalObject;

// The motion modes; each is also what AIMotion::Update returns.
inline constexpr int32_t M_ENGAGED = 0;
inline constexpr int32_t M_PATHFOLLOW = 1;
inline constexpr int32_t M_FORMATION = 2;
inline constexpr int32_t M_IDLE = 3;
inline constexpr int32_t M_GOPOSITION = 4;
inline constexpr int32_t M_JUMPING = 5;

// "M_IDLE" and so on; "UNKNOWN" for other values.
const char* MotionModeName(int32_t mode);
// The chat text of a mode ("Stopped", ...); null for other values.
const char* MotionChatText(int32_t mode);

class AIMotion {
 public:
  // Init: the route executor, the passive flag, M_IDLE.
  explicit AIMotion(PhysicalObject* entity);
  // Hands any group it leads to its first follower and leaves its own.
  ~AIMotion();
  AIMotion(const AIMotion&) = delete;
  AIMotion& operator=(const AIMotion&) = delete;

  // `argument`: the x, y, z of M_GOPOSITION's target.
  void SetMode(int32_t mode, const int32_t* argument);
  int32_t Mode() const { return mode_; }
  int32_t LastMode() const { return lastMode_; }
  // One step; returns the mode that ran.
  int32_t Update(int32_t movingAllowed);
  // A step in which the entity only observes (the player's pod while it
  // does not fire) still counts as its update: the slots of its followers
  // are numbered afresh after each of its steps.
  void Observe() { ++updates_; }
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  // The path follower takes its current waypoint as reached.
  void StopGoal();
  void EngageFor(int32_t ticks);
  bool MayEngage() const;
  // The formation slot, else the current waypoint in M_PATHFOLLOW.
  bool RoutePoint(WorldPoint* point) const;
  bool HasPath() const;
  // The engagement's route request toward the point; false when the
  // executor's search failed.
  bool GoTo(const WorldPoint& point);
  void RestoreTravelSpeed();
  // PT_TRAVEL, the entity's own speed without a behaviour.
  int32_t TravelSpeed() const;
  // The entity fired: a leader notes the time for its followers.
  void NoteFired();
  void ModeName() const;
  void Report() const;

  // Formations.
  LeaderGroup* CreateLeaderGroup();
  // Null when the group has no live leader or is full (the entity then
  // stays without group, in M_IDLE).
  FormationFollower* JoinLeader(LeaderGroup* group);
  // Stops following; a group it leads is handed to the first follower.
  void LeaveFormation();
  // Stops following (the own group, if any, is kept).
  void LeaveFollowing();
  void InheritLeader(LeaderGroup* oldGroup, const PathFollower* oldPath, Behave* oldBehave,
                     FormationFollower* follower);

  PhysicalObject* entity() const { return entity_; }
  bool passive() const { return passive_; }
  IMotion& executor() { return *executor_; }
  PathFollower* path() const { return path_.get(); }
  FormationFollower* follower() const { return follower_.get(); }
  LeaderGroup* group() const { return group_.get(); }
  Steering* goSteering() const { return goSteering_.get(); }
  const WorldPoint& goal() const { return goal_; }
  int32_t UpdateCount() const { return updates_; }
  int32_t HoldOff() const { return holdOff_; }
  int32_t Allowance() const { return allowance_; }
  int32_t WantedHeading() const { return wantedHeading_; }

  Awareness* awareness = nullptr;
  Behave* behave = nullptr;
  Engage* engage = nullptr;
  // Bit 0x1: near its formation slot; bit 0x2: leads a group.
  uint8_t formationFlags = 0;
  // Idle pods turn toward the nearest enemy they see; off (see the switch).
  bool lookAround = false;

 private:
  int32_t Ran(int32_t mode);
  void IdleStep();
  void GoPositionStep();

  // The executor outlives the followers and groups that point at it.
  std::unique_ptr<IMotion> executor_;
  int32_t lastMode_ = M_IDLE;
  std::unique_ptr<PathFollower> path_;
  std::unique_ptr<FormationFollower> follower_;
  std::unique_ptr<LeaderGroup> group_;
  PhysicalObject* entity_;
  int32_t wantedHeading_ = 0;
  int32_t lookPitch_ = 0;
  bool engaged_ = false;
  int32_t holdOff_ = 0;
  int32_t allowance_ = 0;
  WorldPoint goal_{0, 0, 0};
  bool passive_ = false;
  int32_t mode_ = M_IDLE;
  bool engagedNow_ = false;
  bool stopRequest_ = false;
  int32_t lookCounter_ = 0;
  std::unique_ptr<Steering> goSteering_;
  int32_t updates_ = 0;
};
