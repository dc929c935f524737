/*
 * Runs one AI pod's standing orders. Behave registers a message handle and schedules itself
 * through TimedMessages; on each MSG_TEVENT, Replan re-applies gunnery if a trait changed and asks
 * the BehaveWorld for module pickups, attack orders and tower requests. SetBehavior switches among
 * the BT_ types, setting motion mode, awareness focus and tower mode together. Traits form a plain
 * array reached by index, and writing any of them marks gunnery for recomputation. BehaveWorld
 * forwards to the simulation and can be replaced through setBehaveWorld.
 */
#include "client/ai/behave.h"

#include <algorithm>
#include <cstring>

#include "client/ai/ai_events.h"
#include "client/ai/ai_motion.h"
#include "client/ai/ai_rules.h"
#include "client/ai/awareness.h"
#include "client/ai/behave_towers.h"
#include "client/ai/fire_control.h"
#include "client/ai/formation.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/sim/drop_requests.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

// Indexed by trait number; kPersonalityNameCount must equal the number of names.
const char* const kPersonalityNames[] = {
    "PT_AGGRESSIVE", "PT_STANDOFF", "PT_FREEWILL", "PT_BRAVERY", "PT_EVADE",   "PT_BUDDY",
    "PT_SNEAK",      "PT_TFORTIFY", "PT_DFORTIFY", "PT_GUNNERY", "PT_TRAVEL",  "PT_KILLS",
    "PT_SORTIES",    "PT_WAGES",    "PT_PRICE",    "PT_UNIQUE",  "PT_CHASSIS"};
constexpr int32_t kPersonalityNameCount = 17;
// A status bit that makes MayFire refuse.
constexpr uint32_t kOnCarrier = 1u << 21;
// A status bit that makes Replan do nothing past the gunnery step.
constexpr uint32_t kOutOfPlay = 0x20;
// Replan asks for a module pickup once more than this many ticks have passed since the team's last
// drop request.
constexpr int32_t kDropRequestGap = 600;
// Readiness must exceed this for Replan to consider tower requests.
constexpr int32_t kReadinessAbove = 10;

BehaveWorld gDefaultWorld;
// Never null: setBehaveWorld falls back to the default.
BehaveWorld* gWorld = &gDefaultWorld;

MsgWord Receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<Behave*>(object)->OnMessage(kind, args) : 0;
}

// Example: 3000000000 becomes INT32_MAX.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

const char* BehaviorName(int32_t type) {
  static const char* const kNames[] = {"BT_DEFAULT", "BT_STAND",  "BT_PATROL", "BT_ATTACK",
                                       "BT_DEFEND",  "BT_FOLLOW", "BT_SENTRY"};
  // Any type outside 0 to 6 gives "UNKNOWN Behaviour".
  return type >= 0 && type < 7 ? kNames[type] : "UNKNOWN Behaviour";
}

const char* PersonalityName(int32_t index) {
  return index >= 0 && index < kPersonalityNameCount ? kPersonalityNames[index]
                                                     : "UNKNOWN Personality";
}

// A null or unknown name gives -1.
int32_t PersonalityIndex(const char* name) {
  for (int32_t i = 0; i < kPersonalityNameCount; ++i)
    if (name && std::strcmp(name, kPersonalityNames[i]) == 0) return i;
  return -1;
}

// The world the re-plan asks ------------------------------------------------

int32_t BehaveWorld::TicksSinceDropRequest(int32_t team) { return DropRequests::TicksSinceLast(team); }
void BehaveWorld::PickUpModule(Robot& pod) { ::PickUpModule(pod.id); }
void BehaveWorld::AttackOrder(Robot& pod) { AttackOrderMessage(&pod, true); }
int32_t BehaveWorld::TowersWithin(int32_t team, const WorldPoint& point, int32_t radius) {
  return BehaveTowers::CountNear(team, point, radius);
}
void BehaveWorld::RequestItem(Robot& pod, int32_t item) { PodRequestItem(pod, item); }
int32_t BehaveWorld::Readiness(const Robot& pod) { return pod.readiness; }
int32_t BehaveWorld::StatWord(const Robot& pod) { return PodStatWord(pod); }

BehaveWorld& behaveWorld() { return *gWorld; }
// Null restores the default world.
void setBehaveWorld(BehaveWorld* world) { gWorld = world ? world : &gDefaultWorld; }

// Behave ----------------------------------------------------------------------

Behave::Behave(PhysicalObject* entity, Awareness* awareness, FireControl* fireControl,
               WeaponSelect* weapons, AIMotion* motion, Robot* pod, int32_t interval)
    : awareness_(awareness),
      entity_(entity),
      fireControl_(fireControl),
      weapons_(weapons),
      motion_(motion),
      pod_(pod) {
  MessageSystem::setHandler(MSG_BEHAVE, &Receive);
  // Receive is installed as the MSG_BEHAVE handler before this object registers.
  handle_ = MessageSystem::Register(MSG_BEHAVE, this);
  // Travel starts at the entity's top speed, or 0 without an entity; ApplyGunnery copies it to the
  // speed limit.
  traits_[PT_TRAVEL] = entity ? entity->MaxSpeed() : 0;
  // The player's pod is never scheduled, but it still stores the interval.
  if (!IsPlayerPod()) SetInterval(interval);
  interval_ = interval;
}

Behave::~Behave() {
  if (motion_) motion_->LeaveFormation();
  if (serial_) TimedMessages::Cancel(serial_);
  MessageSystem::Release(handle_);
}

bool Behave::IsPlayerPod() const { return entity_ && entity_ == gPlayerPod; }

void Behave::SetInterval(int32_t interval) {
  // Asking for the interval already scheduled changes nothing.
  if (interval == interval_ && serial_) return;
  if (serial_) TimedMessages::Cancel(serial_);
  serial_ = 0;
  interval_ = interval;
  // A zero or negative interval cancels replanning without rescheduling.
  if (interval_ <= 0) return;
  // The interval plus a random offset. Example: interval 100 and a random value of 437 give 100 +
  // 37 = 137. Saturated to int32.
  const int32_t delay = Saturate(int64_t{interval_} + randomNext() % interval_);
  serial_ = TimedMessages::Schedule(delay, handle_, 0, 0);
}

void Behave::SetTowerMode(int32_t mode) {
  // A pod whose PT_TFORTIFY trait is 0 keeps its tower mode.
  if (traits_[PT_TFORTIFY] == 0) return;
  // kTowerRestore returns to the trait's own mode.
  towerMode_ = mode == kTowerRestore ? traits_[PT_TFORTIFY] : mode;
}

LeaderGroup* Behave::Leader() { return motion_ ? motion_->CreateLeaderGroup() : nullptr; }

// Asks the target to create a leader group and joins it. When none is given, the pod heads for the
// target's position instead. A dead target or the pod itself is ignored.
void Behave::JoinOrGoTo(int32_t targetId) {
  if (!motion_) return;
  PhysicalObject* target = LiveObject(targetId);
  if (!target || target == entity_) return;
  // The answer's message word carries the group pointer.
  auto* group = reinterpret_cast<LeaderGroup*>(MessageSystem::Send(target->handle, MSG_CREATELEADER));
  if (group) {
    motion_->JoinLeader(group);
  } else {
    const int32_t at[3] = {target->position.x, target->position.y, target->position.z};
    motion_->SetMode(M_GOPOSITION, at);
  }
}

void Behave::SetBehavior(int32_t type, int32_t target) {
  switch (type) {
    case BT_STAND:
      if (motion_) motion_->SetMode(M_IDLE, nullptr);
      if (awareness_) awareness_->SetFocus(-1, 0);
      break;
    case BT_PATROL:
      SetTowerMode(kTowerNormal);
      if (awareness_) awareness_->SetFocus(-1, 0);
      break;
    case BT_ATTACK:
      // Attack and defend need a live target; otherwise the behaviour stays as it was.
      if (!LiveObject(target)) return;
      attackTarget_ = target;
      JoinOrGoTo(target);
      if (awareness_) awareness_->SetFocus(target, 0);
      SetTowerMode(kTowerNormal);
      break;
    case BT_DEFEND:
      if (!LiveObject(target)) return;
      defendTarget_ = target;
      JoinOrGoTo(target);
      SetTowerMode(kTowerNormal);
      if (awareness_) awareness_->SetFocus(-1, 0);
      break;
    case BT_FOLLOW:
      // Follow stores its target without checking that it is alive; JoinOrGoTo then ignores a dead
      // one.
      followTarget_ = target;
      JoinOrGoTo(target);
      SetTowerMode(kTowerNormal);
      if (awareness_) awareness_->SetFocus(-1, 0);
      break;
    case BT_SENTRY:
      if (motion_) motion_->SetMode(M_IDLE, nullptr);
      SetTowerMode(kTowerSentry);
      if (awareness_) awareness_->SetFocus(-1, 0);
      break;
    default:
      // This prints the old type_, not the rejected type, and returns before type_ changes or an
      // event is raised.
      DebugPrint("UNKNOWN BEHAVIOR TYPE!!!!! %d\n", type_);
      return;
  }
  // The type is stored and the event raised only after a recognised case.
  type_ = type;
  AiEvent(entity_ ? entity_->id : -1, "behave", type, target);
}

int32_t Behave::Trait(int32_t index) const {
  // An out-of-range index reads 0.
  return index >= 0 && index < kTraitCount ? traits_[index] : 0;
}

void Behave::SetTrait(int32_t index, int32_t value) {
  // An out-of-range index is ignored and does not mark gunnery dirty.
  if (index < 0 || index >= kTraitCount) return;
  traits_[index] = value;
  gunneryDirty_ = true;
  if (index == PT_TFORTIFY) SetTowerMode(kTowerRestore);
  if (index == PT_PRICE) DebugPrint("Price: %d\n", value);
  if (index == PT_CHASSIS && value != 0 && pod_) {
    // Chassis 2 gives MK2, 3 gives MK3, and any other nonzero value MK1; 0 leaves the pod type
    // alone.
    SetPodType(pod_, value == 2 ? E_POD_MK2 : value == 3 ? E_POD_MK3 : E_POD_MK1);
  }
}

bool Behave::MayFire() const {
  // Standing pods, pods with no aggression and pods on a carrier never fire.
  if (type_ == BT_STAND || traits_[PT_AGGRESSIVE] == 0) return false;
  return !(entity_ && (entity_->status & kOnCarrier));
}

void Behave::ApplyGunnery() {
  const int32_t g = traits_[PT_GUNNERY];
  if (entity_) entity_->speedLimit = traits_[PT_TRAVEL];
  DebugPrint("Gunnery %d : ", g);
  if (entity_) entity_->DumpStatus(false);
  // Traits come unclamped from scripts and pilot slots: 64-bit bounds.
  const int64_t spread = (int64_t{100} - g) / 4;
  // Example: gunnery 70 gives spread 7, span 15, and offsets of randomNext() % 15 - 7; it leads
  // targets (70 > 60) at rate max(4, 30 / 6) = 5. Gunnery 95 makes no table, passes null jitter
  // and gets rate 4.
  if (g < 90) {
    // The table is made once and refilled on later calls.
    if (!jitter_) jitter_ = std::make_unique<JitterTable>();
    const int64_t span = 2 * spread + 1;
    for (int32_t i = 0; i < kJitterEntries; ++i)
      jitter_->offsets[static_cast<size_t>(i)] = Saturate(randomNext() % span - spread);
    DebugPrint("Jitter angle %d\n", Saturate(spread));
  }
  const bool lead = g > 60;
  DebugPrint(lead ? "Does target leading.\n" : "Does *not* do target leading.\n");
  const int32_t rate = Saturate(std::max<int64_t>(4, (int64_t{100} - g) / 6));
  DebugPrint("Angle recomputation rate is %d\n", rate);
  if (fireControl_) fireControl_->SetGunnery(lead, rate, g < 90 ? jitter_.get() : nullptr);
  // Cleared here, so the next Replan skips gunnery until a trait is written again.
  gunneryDirty_ = false;
}

void Behave::Replan() {
  // Gunnery is applied before the early return, so the player's pod and pods out of play still get
  // it.
  if (gunneryDirty_ && fireControl_) ApplyGunnery();
  if (!pod_ || IsPlayerPod() || (entity_ && (entity_->status & kOutOfPlay))) return;
  BehaveWorld& w = behaveWorld();
  if (w.TicksSinceDropRequest(pod_->team) > kDropRequestGap) w.PickUpModule(*pod_);
  // An idle pod gets an attack order unless it is a sentry.
  if (type_ != BT_SENTRY && motion_ && motion_->Mode() == M_IDLE) w.AttackOrder(*pod_);
  if (type_ != BT_STAND && w.Readiness(*pod_) > kReadinessAbove) TowerRequests(*pod_);
}

void Behave::TowerRequests(Robot& pod) {
  // Pods on the player's team request towers only when squad tower requests are on or the peon
  // value is nonzero.
  if (pod.IsPlayerTeam() && !gSquadRequestsTowers && gValues.peon == 0) return;
  BehaveWorld& w = behaveWorld();
  if (towerMode_ == kTowerSentry) {
    // A sentry asks for a tower when fewer than 4 stand within 40000 and none within 1000.
    if (w.TowersWithin(pod.team, pod.position, 40000) < 4 &&
        w.TowersWithin(pod.team, pod.position, 1000) == 0)
      w.RequestItem(pod, kTowerItem);
  } else if (towerMode_ == kTowerNormal) {
    // Computed in 64 bits so the subtraction cannot overflow. Any tower mode other than sentry or
    // normal requests nothing.
    if (int64_t{w.StatWord(pod)} - gValues.postive_power < 100 &&
        w.TowersWithin(pod.team, pod.position, 10000) == 0)
      w.RequestItem(pod, kTowerItem);
  }
}

MsgWord Behave::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_TEVENT:
      Replan();
      // Answers the current interval.
      return interval_;
    case MSG_OBJECTGONE: {
      // The world's broadcast names the object by id in its first word.
      const int32_t id = static_cast<int32_t>(a[0]);
      const bool defended = type_ == BT_DEFEND && defendTarget_ == id && id != -1;
      const bool attacked = type_ == BT_ATTACK && attackTarget_ == id && id != -1;
      // Only the loss of the defended or attacked target matters; any other object's end is
      // ignored.
      if (!defended && !attacked) return 0;
      (defended ? defendTarget_ : attackTarget_) = -1;
      if (motion_) motion_->LeaveFormation();
      // After losing its target, the pod leaves formation, falls back to patrol and is given an
      // attack order.
      type_ = BT_PATROL;
      if (pod_) behaveWorld().AttackOrder(*pod_);
      return 0;
    }
    case MSG_INHERITLEADER:
      return motion_ ? motion_->OnMessage(kind, a) : 0;
    case MSG_CREATELEADER:
      // The group pointer travels back as the message word, as JoinOrGoTo expects.
      return reinterpret_cast<MsgWord>(Leader());
    default:
      return 0;
  }
}
