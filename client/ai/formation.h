// Units moving in groups: one leader and up to 32 followers, each keeping a
// slot behind the leader computed afresh from the leader's position and
// heading. Pods of one side form a V or a single file; every other group a
// column straight behind. When a leader goes, its first follower takes over
// the group and the leader's path.
//
// Groups and followers are linked both ways and every destructor unlinks
// itself first, so a leader and its followers may go in any order, also
// within one step; slots name their followers by object id as well, and a
// slot whose follower no longer matches is treated as free.
#pragma once

#include <cstdint>

#include "client/ai/steering.h"
#include "client/sim/angle_math.h"

class AIMotion;
class FormationFollower;
class IMotion;
class PhysicalObject;

class LeaderGroup {
 public:
  static constexpr int32_t kSlots = 32;
  static constexpr int32_t kFiredTicks = 1800;
  // Bits of a unit's formation flag byte.
  static constexpr uint8_t kIsLeader = 0x2;
  static constexpr uint8_t kNearSlot = 0x1;

  // `leaderMotion`: the leader's motion, whose update count tells the
  // followers apart from one leader step to the next; null for none.
  LeaderGroup(PhysicalObject* leader, IMotion* executor, const AIMotion* leaderMotion);
  // Every follower is let go (it keeps no group).
  ~LeaderGroup();
  LeaderGroup(const LeaderGroup&) = delete;
  LeaderGroup& operator=(const LeaderGroup&) = delete;

  // The first free slot (1..32); 0 when all are taken (the follower then
  // has no group).
  int32_t Add(FormationFollower* follower);
  void RemoveId(int32_t objectId);
  void Remove(FormationFollower* follower);
  // Frees and returns the first occupied slot's follower; null when none.
  FormationFollower* TakeFirst();
  // Moves the other group's followers here while there is room; the rest
  // stay where they were.
  void MergeFrom(LeaderGroup& other);
  void LeaderFired();
  // MSG_ACTION with the code to every follower holding its slot.
  void SendAction(int32_t code);
  // The slot point of the follower, advancing the group's pair and column
  // counters as the followers update in turn.
  WorldPoint SlotPoint(const FormationFollower& follower, int32_t* distance, int32_t* angle);

  PhysicalObject* leader() const { return leader_; }
  // The leader's live entity, null when its id no longer resolves.
  PhysicalObject* LiveLeader() const;
  int32_t leaderId() const { return leaderId_; }
  IMotion* executor() const { return executor_; }
  int32_t Count() const;
  FormationFollower* Slot(int32_t index) const;
  bool LeaderFiredRecently() const;
  int32_t lastFire() const { return lastFire_; }

 private:
  bool Valid(int32_t slot) const;

  FormationFollower* slots_[kSlots] = {};
  int32_t slotIds_[kSlots] = {};
  PhysicalObject* leader_;
  int32_t leaderId_;
  IMotion* executor_;
  const AIMotion* leaderMotion_;
  int32_t lastFire_;
  int32_t seenUpdates_ = -1;
  int32_t pairCounter_ = 0;
  int32_t columnCounter_ = 0;
};

class FormationFollower : public Steering {
 public:
  FormationFollower(PhysicalObject* entity, IMotion* executor, AIMotion* motion);
  // Clears the near-slot flag and leaves the group.
  ~FormationFollower();
  FormationFollower(const FormationFollower&) = delete;
  FormationFollower& operator=(const FormationFollower&) = delete;

  void Update();

  int32_t id() const { return id_; }
  LeaderGroup* group() const { return group_; }
  int32_t slot() const { return slot_; }
  PhysicalObject* entity() const { return entity_; }
  AIMotion* motion() const { return motion_; }
  const WorldPoint& slotPoint() const { return slotPoint_; }
  bool holding() const { return holding_; }
  bool waiting() const { return waiting_; }
  bool routeMode() const { return routeMode_; }
  bool leaderFired() const { return leaderFired_; }
  // The last slot's distance and angle from the leader (relative to its
  // heading, 0..4095).
  int32_t slotDistance() const { return slotDistance_; }
  int32_t slotAngle() const { return slotAngle_; }
  void SetWaiting(bool on) { waiting_ = on; }
  // The group's side of the link.
  void Attach(LeaderGroup* group, int32_t slot) {
    group_ = group;
    slot_ = slot;
  }

 private:
  int32_t id_;
  LeaderGroup* group_ = nullptr;
  int32_t slot_ = 0;
  PhysicalObject* entity_;
  IMotion* executor_;
  AIMotion* motion_;
  WorldPoint slotPoint_{0, 0, 0};
  bool holding_ = false;
  bool leaderFired_ = false;
  bool routeMode_ = false;
  bool waiting_ = false;
  int32_t updates_ = 0;
  int32_t slotDistance_ = 0;
  int32_t slotAngle_ = 0;
};
