/*
 * Keeps a leader's followers in formation slots and steers each follower toward its slot.
 * LeaderGroup stores each follower pointer with its id and counts a slot valid only while the
 * follower still has that id and points back to the group; the leader itself is resolved through
 * the id registry on every use. Each follower's Update asks the group for a slot point, and
 * SlotPoint numbers followers in the order they ask within one leader motion update, so slot
 * positions depend on call order. The follower then holds station matching the leader, closes in
 * at a paced speed, or goes by route when far away.
 */
#include "client/ai/formation.h"

#include <algorithm>
#include <cstdlib>

#include "client/ai/ai_motion.h"
#include "client/ai/ai_rules.h"
#include "client/ai/imotion.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"

namespace {

// Distances in world units: within kHoldWithin the follower holds station, under kNearSlot a pod
// sets the near-slot flag, under kPreciseWithin it paces the leader's speed, and beyond
// kRouteBeyond a stuck or arrived move switches to route mode.
constexpr int32_t kHoldWithin = 401;
constexpr int32_t kNearSlot = 8000;
constexpr int32_t kPreciseWithin = 4001;
constexpr int32_t kHurryBeyond = 2000;
constexpr int32_t kMinFollowSpeed = 60;
constexpr int32_t kSlotReach = 100;
constexpr int32_t kRouteBeyond = 6000;
constexpr int32_t kPairAngle = 1760;

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The drive's top speed; the travel speed for an entity without a drive.
int32_t TopSpeed(const PhysicalObject* entity, const AIMotion* motion) {
  if (entity->drive || !motion) return entity->MaxSpeed();
  return motion->TravelSpeed();
}

// False without a player pod; team indices are compared, not the raw team values.
bool OnPlayersTeam(const PhysicalObject* object) {
  return gPlayerPod && object &&
         PhysicalObject::TeamIndex(object->team) == PhysicalObject::TeamIndex(gPlayerPod->team);
}

}  // namespace

// Leader group ----------------------------------------------------------------

LeaderGroup::LeaderGroup(PhysicalObject* leader, IMotion* executor, const AIMotion* leaderMotion)
    : leader_(leader),
      leaderId_(leader ? leader->id : -1),
      executor_(executor),
      leaderMotion_(leaderMotion),
      lastFire_(AiClock::Now() - kFiredTicks) {}

// Only still-valid followers are told to detach; stale pointers are cleared without being touched.
LeaderGroup::~LeaderGroup() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (Valid(i)) slots_[i]->Attach(nullptr, 0);
    slots_[i] = nullptr;
  }
}

bool LeaderGroup::Valid(int32_t slot) const {
  const FormationFollower* f = slots_[slot];
  return f && f->id() == slotIds_[slot] && f->group() == this;
}

// The leader counts as live only while its id resolves and the message system's object for that
// handle is the very pointer held since construction; an id that now names another object gives
// null.
PhysicalObject* LeaderGroup::LiveLeader() const {
  const IdEntry* entry = leaderId_ == -1 ? nullptr : IdRegistry::Find(leaderId_);
  if (!entry) return nullptr;
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  return object == leader_ ? object : nullptr;
}

int32_t LeaderGroup::Count() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kSlots; ++i) n += Valid(i) ? 1 : 0;
  return n;
}

FormationFollower* LeaderGroup::Slot(int32_t index) const {
  return index >= 0 && index < kSlots && Valid(index) ? slots_[index] : nullptr;
}

// Returns the 1-based slot number, reusing the first invalid slot including a stale one; when
// every slot is valid the follower is detached and 0 returned.
int32_t LeaderGroup::Add(FormationFollower* follower) {
  if (!follower) return 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (Valid(i)) continue;
    slots_[i] = follower;
    slotIds_[i] = follower->id();
    follower->Attach(this, i + 1);
    return i + 1;
  }
  follower->Attach(nullptr, 0);
  return 0;
}

// Matching by stored id also clears slots whose follower pointer is stale; only valid ones are
// told to detach.
void LeaderGroup::RemoveId(int32_t objectId) {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!slots_[i] || slotIds_[i] != objectId) continue;
    if (Valid(i)) slots_[i]->Attach(nullptr, 0);
    slots_[i] = nullptr;
  }
}

// Matches by pointer, and detaches the follower only if it still names this group.
void LeaderGroup::Remove(FormationFollower* follower) {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots_[i] != follower) continue;
    slots_[i] = nullptr;
    if (follower && follower->group() == this) follower->Attach(nullptr, 0);
  }
}

FormationFollower* LeaderGroup::TakeFirst() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!Valid(i)) continue;
    FormationFollower* f = slots_[i];
    slots_[i] = nullptr;
    f->Attach(nullptr, 0);
    return f;
  }
  return nullptr;
}

// Valid followers move in slot order until this group is full; each is re-added here and gets a
// new slot number from Add.
void LeaderGroup::MergeFrom(LeaderGroup& other) {
  if (&other == this) return;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!other.Valid(i)) continue;
    if (Count() >= kSlots) break;  // the rest stay with the other group
    FormationFollower* f = other.slots_[i];
    other.slots_[i] = nullptr;
    Add(f);
  }
}

void LeaderGroup::LeaderFired() { lastFire_ = AiClock::Now(); }

bool LeaderGroup::LeaderFiredRecently() const {
  // The unsigned cast makes a lastFire_ ahead of the clock count as long ago; the test passes for
  // 0 to kFiredTicks ticks since the last fire.
  return static_cast<uint32_t>(AiClock::Now() - lastFire_) < kFiredTicks + 1;
}

void LeaderGroup::SendAction(int32_t code) {
  // A follower's answer may remove any follower (itself included): the
  // slot is checked afresh before each send.
  for (int32_t i = 0; i < kSlots; ++i) {
    // Only followers holding station get the action, addressed by id through the registry.
    if (!Valid(i) || !slots_[i]->holding()) continue;
    if (const IdEntry* entry = IdRegistry::Find(slotIds_[i]))
      MessageSystem::Send(entry->handle, MSG_ACTION, code);
  }
}

WorldPoint LeaderGroup::SlotPoint(const FormationFollower& follower, int32_t* distanceOut,
                                  int32_t* angleOut) {
  const PhysicalObject* leader = leader_;
  const int32_t updates = leaderMotion_ ? leaderMotion_->UpdateCount() : 0;
  // The counters restart whenever the leader's motion update count changes, so the first follower
  // asked after each update gets the nearest slot.
  if (updates != seenUpdates_) {
    pairCounter_ = 0;
    columnCounter_ = 0;
    seenUpdates_ = updates;
  }
  const int32_t a = leader->heading;
  int32_t offset;
  int64_t distance;
  const PhysicalObject* entity = follower.entity();
  // Non-pod pairs form a column opposite the leader's heading (offset 2048 of a 4096 circle) at
  // 3000, 5000, 7000 and on. Pods pair off at minus and plus kPairAngle at 800, 800, 1700, 1700
  // and on, or in single file at 800, 1700, 2600.
  if (!entity || entity->type != E_VORANPOD || leader->type != E_VORANPOD) {
    offset = 2048;
    distance = 3000 + int64_t{2000} * columnCounter_++;
  } else {
    // When gValues.peon is zero and the leader is on the player's team, the squad setting decides;
    // otherwise the global one does.
    const bool singleFile =
        gValues.peon == 0 && OnPlayersTeam(leader) ? gSquadSingleFile : gSingleFile != 0;
    const int32_t k = pairCounter_++;
    if (singleFile) {
      offset = 2048;
      distance = 800 + int64_t{900} * k;
    } else {
      offset = (k & 1) ? kPairAngle : -kPairAngle;
      distance = 800 + int64_t{900} * (k / 2);
    }
  }
  const int32_t d = Saturate(distance);
  const int32_t angle = a + offset;
  if (distanceOut) *distanceOut = d;
  if (angleOut) *angleOut = offset & 0xFFF;
  WorldPoint p;
  // Only x and z move; the slot keeps the leader's height.
  p.x = Saturate(int64_t{leader->position.x} + roundToInt32(static_cast<double>(TableSin(angle)) * d));
  p.y = leader->position.y;
  p.z = Saturate(int64_t{leader->position.z} + roundToInt32(static_cast<double>(TableCos(angle)) * d));
  return p;
}

// Formation follower ------------------------------------------------------------

FormationFollower::FormationFollower(PhysicalObject* entity, IMotion* executor, AIMotion* motion)
    : id_(entity ? entity->id : -1), entity_(entity), executor_(executor), motion_(motion) {}

FormationFollower::~FormationFollower() {
  // The near-slot flag is cleared so it does not outlive the follower, then the group forgets it.
  if (motion_) motion_->formationFlags &= static_cast<uint8_t>(~LeaderGroup::kNearSlot);
  if (group_) group_->Remove(this);
}

void FormationFollower::Update() {
  PhysicalObject* leader = group_ ? group_->LiveLeader() : nullptr;
  if (!entity_) return;
  // With no group, or a leader that no longer resolves, the follower stops where it is.
  if (!leader) {
    entity_->SetSpeed(0);
    return;
  }
  leaderFired_ = group_->LeaderFiredRecently();
  slotPoint_ = group_->SlotPoint(*this, &slotDistance_, &slotAngle_);
  // The formation-marker debug switch puffs exhaust smoke at the slot.
  if (FormationMarkers && ++updates_ % 8 == 0 && World::initialised())
    World::SpawnSmoke(E_EXHAUST1, slotPoint_.x, slotPoint_.y, slotPoint_.z, 0);
  const int32_t d = IntDistance(entity_->position, slotPoint_);
  if (motion_) {
    // Only pods flag themselves as near the slot.
    if (entity_->type == E_VORANPOD && d < kNearSlot) {
      motion_->formationFlags |= LeaderGroup::kNearSlot;
    } else {
      motion_->formationFlags &= static_cast<uint8_t>(~LeaderGroup::kNearSlot);
    }
  }
  if (d < kHoldWithin) {
    holding_ = true;
    waiting_ = false;
  } else if (!holding_ || leader->speed != 0) {
    holding_ = false;
    if (routeMode_) {
      // The speed is doubled only for a follower "whose attachment is
      // empty", and a follower's attachment is empty only once its unit no
      // longer resolves, so a live follower never doubles.
      entity_->speedLimit = TopSpeed(entity_, motion_);
      if (executor_) {
        executor_->GoTo(2, &slotPoint_, true);
        // The end of a route returns the follower to direct steering.
        if (executor_->routeFinished) {
          executor_->routeFinished = 0;
          routeMode_ = false;
          ClearStuck();
        }
      }
    } else {
      bool precise;
      // Example: leader speed 200 at d 3000 gives a limit of 250; at d 1500 it stays 200; a
      // stopped leader still allows 60.
      if (d < kPreciseWithin) {
        waiting_ = false;
        int64_t limit = std::llabs(int64_t{leader->speed});
        if (d > kHurryBeyond) limit += limit / 4;
        entity_->speedLimit = Saturate(std::max<int64_t>(kMinFollowSpeed, limit));
        precise = true;
      } else {
        entity_->speedLimit = TopSpeed(entity_, motion_);
        precise = false;
      }
      const bool arrived =
          MoveToward(entity_, slotPoint_, kNoHeading, nullptr, kSlotReach, precise, true);
      if ((distance >= kSlotReach && stuck) || arrived) {
        // A stuck or finished move far from the slot switches to route mode for the next update;
        // nearer, the follower holds.
        if (d > kRouteBeyond) {
          routeMode_ = true;
        } else {
          holding_ = true;
        }
      }
    }
  } else {
    holding_ = true;
    waiting_ = false;
  }
  // Holding mirrors the leader's heading and speed and ends any route.
  if (holding_) {
    entity_->TurnToward(leader->heading);
    entity_->SetSpeed(leader->speed);
    routeMode_ = false;
    ClearStuck();
  }
}
