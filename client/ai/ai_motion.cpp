/*
 * Drives one AI entity's movement each step. Update first applies a pending stop and lets jumping
 * and passive entities skip the rest. It then gives the step to the engagement while MayEngage
 * allows it and the engagement reports action. Otherwise it runs the current mode's step: path
 * follower, formation follower, idle turn or go-position steering. Two tick counters pace
 * engagement: allowance_ keeps it open and holdOff_ blocks it for a while after a fight ends.
 * Formation state is a group this entity leads plus a follower slot in another entity's group, and
 * LeaveFormation hands a led group and its path to the first follower through InheritLeader.
 */
#include "client/ai/ai_motion.h"

#include <cstdlib>

#include "client/ai/ai_events.h"
#include "client/ai/awareness.h"
#include "client/ai/behave.h"
#include "client/ai/engage.h"
#include "client/ai/path.h"
#include "client/core/game.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"

namespace {

// Distance within which Steering counts the go-position goal as reached.
constexpr int32_t kGoReach = 100;
// Steps during which engagement stays blocked after an engagement ends.
constexpr int32_t kHoldOffTicks = 120;
// Allowance given during an engagement once the previous allowance has run down to zero.
constexpr int32_t kEngageAllowance = 30;
// Hold-off given to a BT_FOLLOW entity when it joins a group, so it does not engage at once.
constexpr int32_t kFollowHoldOff = 240;
constexpr uint32_t kLookFlags = 0x100 | 0x800 | 0x4000;  // S_VORANPOD, S_HTANK, S_RAVEN

// Types that never steer themselves: Update returns M_IDLE for them, after at most matching a
// leader's speed limit to its speed.
bool IsPassiveType(int32_t type) {
  switch (type) {
    case E_RAVEN:
    case E_SPACESHIP:
    case E_AFREIGHT:
    case E_DROPSHIP:
    case E_FIGHTER:
    case E_UFO:
      return true;
    default:
      return false;
  }
}

// -1 stands for a missing entity in the event stream.
int32_t Id(const PhysicalObject* entity) { return entity ? entity->id : -1; }

}  // namespace

// Indexed by the M_ constants 0 to 5, so the order must match them.
const char* MotionModeName(int32_t mode) {
  static const char* const kNames[] = {"M_ENGAGED",    "M_PATHFOLLOW", "M_FORMATION",
                                       "M_IDLE",       "M_GOPOSITION", "M_JUMPING"};
  return mode >= 0 && mode < 6 ? kNames[mode] : "UNKNOWN";
}

const char* MotionChatText(int32_t mode) {
  static const char* const kTexts[] = {"Engaged", "Following path", "In formation",
                                       "Stopped", "Go position.",   "Jumping"};
  return mode >= 0 && mode < 6 ? kTexts[mode] : nullptr;
}

// An entity is passive when its type never steers, when it is the player's pod, or when it is any
// pod in multiplayer. The wanted heading starts at the current heading, so an idle entity does not
// turn at once. A null entity keeps both defaults.
AIMotion::AIMotion(PhysicalObject* entity)
    : executor_(std::make_unique<IMotion>(entity)), entity_(entity) {
  if (entity) {
    passive_ = IsPassiveType(entity->type) ||
               (entity->type == E_VORANPOD && (entity == gPlayerPod || gGame.multiplayer));
    wantedHeading_ = entity->heading;
  }
  mode_ = M_IDLE;
}

// LeaveFormation runs first, while path_ still exists, so the heir of a led group can copy the
// path. The explicit resets free followers and groups before executor_, which they point at.
AIMotion::~AIMotion() {
  LeaveFormation();
  goSteering_.reset();
  path_.reset();
  follower_.reset();
  group_.reset();
}

// The behaviour's PT_TRAVEL trait comes first; without a behaviour the entity's own maximum speed
// is used, and 0 without an entity.
int32_t AIMotion::TravelSpeed() const {
  if (behave) return behave->Trait(PT_TRAVEL);
  return entity_ ? entity_->MaxSpeed() : 0;
}

// Every call drops the go-position steering. M_IDLE also leaves the followed group and drops the
// path. M_GOPOSITION stores the goal when one is given (otherwise it keeps the previous goal),
// builds fresh steering and leaves the group. Other modes only set mode_, keeping the path and the
// group.
void AIMotion::SetMode(int32_t mode, const int32_t* argument) {
  goSteering_.reset();
  if (mode == M_IDLE) {
    LeaveFollowing();
    path_.reset();
  } else if (mode == M_GOPOSITION) {
    if (argument) goal_ = {argument[0], argument[1], argument[2]};
    goSteering_ = std::make_unique<Steering>();
    LeaveFollowing();
  }
  mode_ = mode;
}

// Sends one event per change of mode and records the mode for ModeName's chat text.
int32_t AIMotion::Ran(int32_t mode) {
  if (mode != lastMode_) AiEvent(Id(entity_), "mode", mode);
  lastMode_ = mode;
  return mode;
}

int32_t AIMotion::Update(int32_t movingAllowed) {
  ++updates_;
  // MSG_COMPLETE only sets the request; the path is dropped here, at the start of the next step.
  if (stopRequest_) {
    stopRequest_ = false;
    path_.reset();
  }
  if (!entity_) return Ran(mode_);
  // A jump returns before the counters below tick, so holdOff_ and allowance_ pause while the
  // entity is in the air.
  if (entity_->jump) return Ran(M_JUMPING);
  if (passive_) {
    // A passive leader's limit follows the size of its current speed; for example, a speed of -40
    // gives a limit of 40.
    if (group_ && entity_->speed != 0) entity_->speedLimit = std::abs(entity_->speed);
    return Ran(M_IDLE);
  }
  if (engage) {
    // Both counters drop before MayEngage reads them. For example, holdOff_ set to 120 at the end
    // of a fight reaches 0 after 120 more steps, and only then is engagement open again, unless
    // EngageFor grants allowance.
    if (holdOff_ > 0) --holdOff_;
    if (allowance_ > 0) --allowance_;
    engagedNow_ = false;
    if (MayEngage() && engage->Update(mode_) != 0) {
      engagedNow_ = true;
      // On entering an engagement the tower goes to sentry mode, and the wanted heading is taken
      // from the current heading, so idle turning after the fight starts from where the entity
      // faces.
      if (!engaged_) {
        engaged_ = true;
        if (behave) behave->SetTowerMode(kTowerSentry);
        wantedHeading_ = entity_->heading;
      }
      // Allowance is renewed only after it runs out, so a long fight re-arms it every 30 steps
      // rather than every step.
      if (allowance_ == 0) allowance_ = kEngageAllowance;
      return Ran(M_ENGAGED);
    }
  }
  // Reached only on a step without engagement; the first such step after a fight starts the
  // hold-off and restores the tower mode.
  if (engaged_) {
    engaged_ = false;
    holdOff_ = kHoldOffTicks;
    if (behave) behave->SetTowerMode(kTowerRestore);
  }
  switch (mode_) {
    case M_PATHFOLLOW:
      // With movingAllowed 0 the follower still runs, but the zero speed limit holds the entity in
      // place.
      entity_->speedLimit = movingAllowed ? TravelSpeed() : 0;
      if (path_) path_->Update(executor_.get());
      break;
    case M_FORMATION:
      // Without a follower object the entity stands still in M_FORMATION.
      if (follower_) {
        follower_->Update();
      } else {
        entity_->SetSpeed(0);
      }
      break;
    case M_IDLE:
      IdleStep();
      break;
    case M_GOPOSITION:
      GoPositionStep();
      break;
    default:
      break;
  }
  return Ran(mode_);
}

// lookCounter_ counts only pod steps. Every tenth such step, a pod with lookAround set turns
// toward a target that the awareness finds among the look flags and its team's enemy flags. Every
// idle step stops the entity and turns it toward the last wanted heading.
void AIMotion::IdleStep() {
  if (entity_->type == E_VORANPOD && ++lookCounter_ % 10 == 0 && lookAround && awareness) {
    const uint32_t mask = kLookFlags | EnemySearchFlags(entity_->team);
    if (const AwareEntry* e = awareness->FindTarget(mask, true, nullptr, nullptr, -1)) {
      if (const PhysicalObject* object = awareness->ObjectOfId(e->id)) {
        wantedHeading_ = HeadingTo(entity_->position, object->position);
        lookPitch_ = 0;
      }
    }
  }
  entity_->SetSpeed(0);
  entity_->TurnToward(wantedHeading_);
}

// The speed limit is reset to the travel speed every step. Steering runs first and switches to
// idle on arrival. Once steering reports stuck and is dropped, later steps hand the goal to the
// route executor until its routeFinished flag ends the mode.
void AIMotion::GoPositionStep() {
  entity_->speedLimit = TravelSpeed();
  if (goSteering_) {
    if (goSteering_->MoveToward(entity_, goal_, kNoHeading, nullptr, kGoReach, true, true)) {
      AiEvent(Id(entity_), "arrived", goal_.x, goal_.z);
      SetMode(M_IDLE, nullptr);
    } else if (goSteering_->stuck) {
      // The next step asks the route executor.
      goSteering_.reset();
      AiEvent(Id(entity_), "stuck", goal_.x, goal_.z);
    }
    return;
  }
  executor_->GoTo(4, &goal_, true);
  // routeFinished is cleared before the mode change, so a later route does not start out finished.
  if (executor_->routeFinished) {
    executor_->routeFinished = 0;
    AiEvent(Id(entity_), "arrived", goal_.x, goal_.z);
    SetMode(M_IDLE, nullptr);
  }
}

MsgWord AIMotion::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    // Halts at once and leaves dropping the path to the next Update.
    case MSG_COMPLETE:
      stopRequest_ = true;
      if (entity_) entity_->SetSpeed(0);
      AiEvent(Id(entity_), "complete");
      return 0;
    case MSG_REACHED:
      AiEvent(Id(entity_), "reached", static_cast<int32_t>(a[0]));
      return 0;
    case MSG_SETPATH: {
      if (!entity_) return 0;
      LeaveFollowing();
      path_.reset();
      // The path is the machine's or the executor's, never a script's or a
      // packet's word; a missing one reads as an empty path and ends at once.
      const auto* given = reinterpret_cast<const Path*>(a[0]);
      const Path empty;
      // The old follower and any group slot are gone before this point. A passive entity passes
      // its handle as the third argument of SetPath; others pass 0.
      path_ = std::make_unique<PathFollower>(entity_->handle, entity_, false);
      mode_ = M_PATHFOLLOW;
      path_->SetPath(given ? *given : empty, nullptr, passive_ ? entity_->handle : 0, nullptr);
      return 0;
    }
    case MSG_OBJECTGONE: {
      // The world's broadcast names the object by id in its first word.
      if (group_) group_->RemoveId(static_cast<int32_t>(a[0]));
      return 0;
    }
    default:
      return 0;
  }
}

void AIMotion::StopGoal() {
  if (path_) path_->StopGoal();
}

// A follower on the player's team under BT_FOLLOW gets the ticks only when it is not waiting and
// its leader fired recently; otherwise the request is dropped. A granted request replaces the
// allowance and clears the hold-off.
void AIMotion::EngageFor(int32_t ticks) {
  const bool onPlayersTeam =
      entity_ && gPlayerPod &&
      PhysicalObject::TeamIndex(entity_->team) == PhysicalObject::TeamIndex(gPlayerPod->team);
  if (onPlayersTeam && follower_ && behave && behave->BehaviorType() == BT_FOLLOW) {
    const LeaderGroup* g = follower_->group();
    if (follower_->waiting() || !g || !g->LeaderFiredRecently()) return;
  }
  allowance_ = ticks;
  holdOff_ = 0;
}

// The order of tests matters. The behaviour's refusal overrides everything, allowance overrides
// hold-off, and hold-off overrides the follower test. A BT_FOLLOW follower then engages only when
// it is not waiting and its leader fired recently; unlike EngageFor, this ignores the team.
bool AIMotion::MayEngage() const {
  if (behave && !behave->MayFire()) return false;
  if (allowance_ > 0) return true;
  if (holdOff_ > 0) return false;
  if (!follower_ || !behave || behave->BehaviorType() != BT_FOLLOW) return true;
  const LeaderGroup* g = follower_->group();
  return !follower_->waiting() && g && g->LeaderFiredRecently();
}

// A follower in a group reports its slot point even outside M_FORMATION. `point` may be null to
// test only.
bool AIMotion::RoutePoint(WorldPoint* point) const {
  if (follower_ && follower_->group()) {
    if (point) *point = follower_->slotPoint();
    return true;
  }
  if (mode_ == M_PATHFOLLOW && path_ && path_->Current()) {
    if (point) *point = *path_->Current();
    return true;
  }
  return false;
}

bool AIMotion::HasPath() const { return path_ && path_->Current(); }

// routeFinished is cleared after the request, so a finish flag from an earlier route is not read
// as this route's.
bool AIMotion::GoTo(const WorldPoint& point) {
  executor_->GoTo(0, &point, false);
  executor_->routeFinished = 0;
  return !executor_->SearchFailed();
}

void AIMotion::RestoreTravelSpeed() {
  if (entity_) entity_->speedLimit = TravelSpeed();
}

// Only a leader records the shot; its group's LeaderFiredRecently is what MayEngage and EngageFor
// check for BT_FOLLOW followers.
void AIMotion::NoteFired() {
  if (group_) group_->LeaderFired();
}

// Uses the mode last run, not mode_; a value outside 0 to 5 sends nothing.
void AIMotion::ModeName() const {
  if (!entity_) return;
  if (const char* text = MotionChatText(lastMode_)) ReceiveChatText(entity_->id, text);
}

void AIMotion::Report() const {
  DebugPrint("Motion report:\n");
  if (entity_) entity_->DumpStatus(false);
  if (engaged_) DebugPrint("Actively engaged in shootout.\n");
  switch (mode_) {
    case M_PATHFOLLOW:
      DebugPrint("M_PATHFOLLOW : Actively following a scripted path.\n");
      break;
    case M_FORMATION:
      DebugPrint("M_FORMATION : Moving in formation relative to my leader.\n");
      break;
    case M_IDLE:
      DebugPrint("Motion suspended.\n");
      break;
    case M_GOPOSITION:
      DebugPrint("M_GOPOSITION: Going to a programmed position.\n");
      break;
    default:
      break;
  }
  if (group_) DebugPrint("I am a leader among AI's\n");
  if (follower_) DebugPrint("I am in formation around my leader.\n");
  if (path_) DebugPrint("I have a scripted path specfied.\n");
  if (path_) {
    path_->Report();
  } else {
    DebugPrint("No current path set.\n");
  }
}

// Formations --------------------------------------------------------------------

LeaderGroup* AIMotion::CreateLeaderGroup() {
  // A second call returns the same group and leaves the leader flag set.
  if (!group_) {
    group_ = std::make_unique<LeaderGroup>(entity_, executor_.get(), this);
    formationFlags |= LeaderGroup::kIsLeader;
  }
  return group_.get();
}

// Leaves any current group first, even when the join then fails. Refuses the entity's own group
// and a group without a live leader. When Add returns 0 the new follower is discarded and the
// entity goes idle.
FormationFollower* AIMotion::JoinLeader(LeaderGroup* group) {
  LeaveFollowing();
  if (!group || group == group_.get() || !group->LiveLeader()) {
    DebugPrint("Ain't got a leader?\n");
    return nullptr;
  }
  auto follower = std::make_unique<FormationFollower>(entity_, executor_.get(), this);
  if (group->Add(follower.get()) == 0) {
    mode_ = M_IDLE;
    return nullptr;
  }
  follower_ = std::move(follower);
  mode_ = M_FORMATION;
  // A BT_FOLLOW joiner starts waiting, with allowance cleared and a 240-step hold-off.
  if (behave && behave->BehaviorType() == BT_FOLLOW) {
    follower_->SetWaiting(true);
    allowance_ = 0;
    holdOff_ = kFollowHoldOff;
  }
  return follower_.get();
}

void AIMotion::LeaveFollowing() { follower_.reset(); }

// The local group is destroyed at the end of the if block, after the heir has merged its members
// into a group of its own.
void AIMotion::LeaveFormation() {
  if (group_) {
    // The group goes with this AI: the first follower takes it over, with
    // this AI's path. Its follower link is out of the group before it is
    // asked, so nothing walks a slot that is going away.
    std::unique_ptr<LeaderGroup> group = std::move(group_);
    formationFlags &= static_cast<uint8_t>(~LeaderGroup::kIsLeader);
    if (FormationFollower* first = group->TakeFirst()) {
      if (AIMotion* heir = first->motion()) heir->InheritLeader(group.get(), path_.get(), behave, first);
    }
  }
  // The path is dropped only after any heir has copied it.
  LeaveFollowing();
  path_.reset();
}

// The heir drops its follower link if it is the one taken from the group, copies the old path and
// builds its own leader group, merging the old group's members. With a path it resumes following
// under BT_PATROL; without one it goes idle. The old behaviour argument is unused.
void AIMotion::InheritLeader(LeaderGroup* oldGroup, const PathFollower* oldPath, Behave*,
                             FormationFollower* follower) {
  if (entity_) entity_->DumpStatus(false);
  DebugPrint("Is inheriting from leader.\n");
  const bool hasPath = oldPath && oldPath->Count() > 0;
  if (hasPath) DebugPrint("Leader has a path to inherit.\n");
  if (follower == follower_.get()) follower_.reset();
  if (hasPath) {
    path_.reset();
    // A copy of the points, because the departing leader's path is freed by LeaveFormation once
    // this call returns. Headings are passed only when there is one per point.
    Path copy(oldPath->Count());
    for (int32_t i = 0; i < oldPath->Count(); ++i) {
      const WorldPoint& p = oldPath->points()[static_cast<size_t>(i)];
      copy.SetPoint(i, p.x, p.y, p.z);
    }
    const std::vector<int32_t>& headings = oldPath->headings();
    path_ = std::make_unique<PathFollower>(entity_ ? entity_->handle : 0, entity_, false);
    path_->SetPath(copy, headings.size() == static_cast<size_t>(copy.Count()) ? headings.data()
                                                                             : nullptr,
                   passive_ && entity_ ? entity_->handle : 0, nullptr);
  }
  LeaderGroup* group = CreateLeaderGroup();
  if (oldGroup) group->MergeFrom(*oldGroup);
  AiEvent(Id(entity_), "leader", Id(entity_));
  if (hasPath) {
    DebugPrint("Following leader's path.\n");
    mode_ = M_PATHFOLLOW;
    path_->Nearest();
    if (behave) behave->SetBehavior(BT_PATROL, -1);
  } else {
    // Going idle through SetMode also drops any path and follower.
    SetMode(M_IDLE, nullptr);
  }
}
