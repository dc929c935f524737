/*
 * Runs one AI entity's fight against the target its awareness holds as current. OnMessage folds
 * damage, hit, miss and object-gone reports into pressure, damage counters, miss counts and weapon
 * fire flags. ChooseTarget picks the current target, Recheck selects a weapon and calls Start to
 * set the ranges and the chase or strafe plan, and Update then steers each tick through Manoeuvre.
 * Reset drops the current target, the tracker and the weapon, and can put the old target into the
 * timed memory so that target searches pass it over for a number of ticks.
 */
#include "client/ai/engage.h"

#include <algorithm>
#include <cstdlib>

#include "client/ai/ai_events.h"
#include "client/ai/ai_motion.h"
#include "client/ai/awareness.h"
#include "client/ai/behave.h"
#include "client/ai/fire_control.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_memory.h"
#include "client/core/type_codes.h"
#include "client/sim/angle_math.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/sim/weapon_select.h"
#include "client/util/random.h"

namespace {

using AiClock::Now;
using AiClock::Since;

// Trait arithmetic is done in 64 bits and clamped back, so large trait values saturate instead of
// wrapping.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// random mod n; n <= 0 has no meaning and gives 0 (callers check first).
int32_t RandomMod(int32_t n) { return n > 0 ? randomNext() % n : 0; }

// A PT_SNEAK value that turns off both Manoeuvre and the chase set up by Start.
constexpr int32_t kSneakNever = 666;
constexpr uint32_t kEngaging = 0x1;      // motion flag of a target that fights back
constexpr uint32_t kGroundBound = 0x100;  // ground followers
constexpr int32_t kActionRetreat = 4;
constexpr int32_t kActionFriendlyFire = 2;

}  // namespace

// Starts out with no weapon, not ready and with a weapon pick pending.
Engage::Engage(PhysicalObject* entity, WeaponSelect* weapons, Awareness* awareness, Behave* behave)
    : entity_(entity), weapons_(weapons), awareness_(awareness), behave_(behave) {
  Reset(120);
}

Engage::~Engage() = default;

int32_t Engage::Id() const { return entity_ ? entity_->id : -1; }

int32_t Engage::TraitOf(int32_t index) const { return behave_ ? behave_->Trait(index) : 0; }

PhysicalObject* Engage::Target() {
  return awareness_ ? awareness_->ObjectOfId(awareness_->CurrentTarget()) : nullptr;
}

// The local player's pod is never steered here. Damage raises pressure by PT_EVADE up to (100 -
// PT_BRAVERY) * 3, so with bravery 40 and evade 25 each hit adds 25 until pressure reaches 180.
// Only one refocus is allowed per 240 ticks.
MsgWord Engage::OnMessage(int32_t kind, const MsgArgs& a) {
  if (entity_ && entity_ == gPlayerPod) return 0;
  switch (kind) {
    case MSG_DAMAGE:
    case MSG_EDAMAGE: {
      const int32_t attacker = static_cast<int32_t>(a[0]);
      const int32_t amount = static_cast<int32_t>(a[2]);
      if (attacker == Id()) return 0;
      const int32_t cap = Sat((int64_t{100} - TraitOf(PT_BRAVERY)) * 3);
      pressure_ = std::max(0, std::min(Sat(int64_t{pressure_} + TraitOf(PT_EVADE)), cap));
      damage_ = Sat(int64_t{damage_} + amount);
      damageSinceStrafe_ = Sat(int64_t{damageSinceStrafe_} + amount);
      // With any free will, a hit makes the motion engage for 600 ticks and turns a straight chase
      // into a strafe.
      if (TraitOf(PT_FREEWILL) > 0) {
        if (motion_) motion_->EngageFor(600);
        if (chase_) {
          chase_ = false;
          StrafeSetup();
        }
      }
      if (lastRefocus_ != INT32_MIN && Since(lastRefocus_) < 240) return 0;
      lastRefocus_ = Now();
      const PhysicalObject* source = LiveObject(attacker);
      if (!source || !entity_) return 0;
      if (source->team != entity_->team) {
        if (fireControl_ && fireControl_->Allows(source) && awareness_) {
          awareness_->SetFocus(attacker, 1200);
          AiEvent(Id(), "focus", attacker, 1200);
        }
      } else if (source->type == E_VORANPOD && source->isPlayer) {
        MessageSystem::Send(entity_->handle, MSG_ACTION, kActionFriendlyFire);
      }
      return 0;
    }
    // The first word is the weapon id and the second the id of the object the shot struck.
    case MSG_BHIT: {
      WeaponRecord* record = weapons_ ? weapons_->Find(static_cast<int32_t>(a[0])) : nullptr;
      PhysicalObject* target = Target();
      if (!target) {
        ResetFor(120, kHitWithoutTarget);
        return 0;
      }
      const bool lobbed = record && record->lobbed;
      const int32_t struck = static_cast<int32_t>(a[1]);
      // A shot that ends in one of our own side never clears the line of
      // fire, whether or not the target fights back: firing on would go
      // through the squad-mate.
      if (struck != target->id && HitReportStrikesOwnSide(entity_, a)) {
        Reset(0);
        return 0;
      }
      // Only a lobbed shot may strike something else without ending the fight; with a target that
      // does not fight back, a direct shot that strikes something else resets with no ignore time.
      if (!lobbed && struck != target->id && !(target->motionFlags & kEngaging)) {
        Reset(0);  // the line of fire is blocked
        return 0;
      }
      Hit(record);
      return 0;
    }
    case MSG_BMISS: {
      WeaponRecord* record = weapons_ ? weapons_->Find(static_cast<int32_t>(a[0])) : nullptr;
      PhysicalObject* target = Target();
      if (!target) {
        ResetFor(120, kMissWithoutTarget);
        return 0;
      }
      const bool lobbed = record && record->lobbed;
      // A lobbed round that lands within the weapon's ballistic range of the target counts as a
      // hit.
      if (lobbed) {
        const WorldPoint at{static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2]),
                            static_cast<int32_t>(a[3])};
        if (weapons_->BallisticRange(record, IntDistance(at, target->position))) {
          Hit(record);
          return 0;
        }
      }
      // With a chosen weapon, four misses in a row or any lobbed miss reset with -480, which
      // ignores the target for 480 ticks only if it does not fight back; without one the weapon's
      // fire flag is cleared.
      if (weapon_) {
        --missCounter_;
        if (missCounter_ <= 0 || lobbed) Reset(-480);
      } else if (record && weapons_) {
        weapons_->SetFireFlag(record, false);
      }
      return 0;
    }
    case MSG_OBJECTGONE: {
      // The world's broadcast names the object by id in its first word.
      const int32_t id = static_cast<int32_t>(a[0]);
      if (id != -1 && awareness_ && id == awareness_->CurrentTarget())
        ResetFor(120, kTargetGone);
      return 0;
    }
    default:
      return 0;
  }
}

// A hit works off 40 damage and restores the four-miss allowance; without a chosen weapon it sets
// the weapon's fire flag instead.
void Engage::Hit(WeaponRecord* record) {
  if (weapon_) {
    damage_ = std::max(0, damage_ - 40);
    missCounter_ = 4;
  } else if (record && weapons_) {
    weapons_->SetFireFlag(record, true);
  }
}

// Nothing is picked while the behaviour forbids fire or the motion forbids engaging. Under
// BT_DEFEND the attacker of the defended object becomes the focus; under BT_ATTACK the attack
// target does.
const AwareEntry* Engage::ChooseTarget(uint32_t mask, TimedMemory* memory, void* weaponStats) {
  if (!awareness_ || !entity_ || !weapons_) return nullptr;
  if (behave_ && !behave_->MayFire()) return nullptr;
  if (motion_ && !motion_->MayEngage()) return nullptr;
  memory_ = memory;
  if (behave_ && behave_->BehaviorType() == BT_DEFEND) {
    const int32_t defended = behave_->DefendTarget();
    int32_t attacker = static_cast<int32_t>(IdRegistry::SendToId(defended, MSG_WHOHURT));
    const PhysicalObject* source = attacker > 0 ? LiveObject(attacker) : nullptr;
    // The reply to MSG_WHOHURT is used only when it is positive and names a live object of another
    // team; otherwise the awareness is asked who targets the defended object.
    if (!source || source->team == entity_->team) {
      attacker = Awareness::WhoTargets(defended, entity_->id, entity_->team);
      source = LiveObject(attacker);
    }
    if (source && fireControl_ && fireControl_->Allows(source)) awareness_->SetFocus(attacker, 1200);
  } else if (behave_ && behave_->BehaviorType() == BT_ATTACK) {
    awareness_->SetFocus(behave_->AttackTarget(), 0);
  }
  int32_t fallback = -1;
  // Each round puts the tried entry into the memory; without a memory (or
  // with one that forgets at once) the rounds stop after one pass.
  for (int32_t round = 0; round <= awareness_->EntryCount(); ++round) {
    int32_t bearing = 0;
    const AwareEntry* entry = awareness_->FindTarget(mask, false, memory, &bearing, -1);
    if (!entry) break;
    const int32_t id = entry->id;
    const bool visual = entry->state == kAwareVisual;
    // Marking the entry for 4 ticks makes the next FindTarget pass it over, so each round tries a
    // new entry.
    if (memory) memory->Set(id, 4);
    const PhysicalObject* object = awareness_->ObjectOfId(id);
    if (!object) continue;
    const int32_t d = entity_->DistanceTo(object);
    const bool ground = (object->motionFlags & kGroundBound) != 0;
    // Dropships are never chosen, objects not seen are considered only when ground-bound, towers
    // only within 20000, air objects only from 400 out, and while a route is active only the
    // tracked target.
    if (object->type == E_DROPSHIP) continue;
    if (!visual && !ground) continue;
    if (object->type == E_TOWER && d > 20000) continue;
    if (!ground && d < 400) continue;
    if (routeActive_ && id != trackedId_) continue;
    if (weapons_->Classify(d, visual, AiRules::Energy(weaponStats), object->type) > 0) {
      awareness_->SetCurrent(id);
      weaponPending_ = true;
      return awareness_->FindEntry(id);
    }
    // The first object that passes the filters but no weapon class becomes current anyway, unless
    // a route is active, and the call still returns null.
    if (fallback == -1) fallback = id;
  }
  if (fallback != -1 && !routeActive_) awareness_->SetCurrent(fallback);
  return nullptr;
}

// Picks the first enabled weapon; with a target it tells the entity which weapon and modifiers to
// use and starts the fight, and without one it resets with -480.
bool Engage::Recheck(bool resetFirst) {
  if (resetFirst) Reset(10);
  missCounter_ = 4;
  weapon_ = weapons_ ? weapons_->FirstEnabled() : nullptr;
  if (!weapon_) {
    ready_ = false;
    return false;
  }
  if (Target()) {
    if (entity_) {
      MessageSystem::Send(entity_->handle, MSG_WEAPONSELECT, weapon_->type, 0);
      weapons_->SendModifiers(weapon_, entity_->handle);
    }
    Start();
    ready_ = true;
    weaponPending_ = false;
    return true;
  }
  Reset(-480);
  return false;
}

// The limits come from traits: bravery 50 gives a damage limit of 12000 and evade 20 a strafe
// damage threshold of 800.
void Engage::Start() {
  const int32_t bravery = TraitOf(PT_BRAVERY);
  const int32_t evade = TraitOf(PT_EVADE);
  damageLimit_ = Sat((int64_t{110} - bravery) * 200);
  damageSinceStrafe_ = 0;
  damageThreshold_ = Sat((int64_t{100} - evade) * 10);
  const PhysicalObject* target = Target();
  // The stall watch of the fight counts from its start: a gun that has not
  // fired since long before must still get its time to turn and shoot.
  if (fireControl_) fireControl_->SetLastShot(Now());
  const bool engaging = target && (target->motionFlags & kEngaging);
  const bool focus = target && awareness_ && target->id == awareness_->Focus();
  const bool sneaks = TraitOf(PT_SNEAK) == kSneakNever;
  const int32_t will =
      behave_ && behave_->BehaviorType() == BT_ATTACK ? 100 : TraitOf(PT_FREEWILL);
  // A target that neither fights back nor is the focus, or zero will, gets a straight chase unless
  // PT_SNEAK is kSneakNever.
  if ((!engaging && !focus) || will == 0) {
    chase_ = !sneaks;
    return;
  }
  chase_ = false;
  // A ranged weapon takes its maximum as the close range and its minimum as the far range and does
  // not strafe.
  if (weapon_ && weapon_->ranged) {
    closeRange_ = weapon_->maximum;
    farRange_ = weapon_->minimum;
    strafeRadius_ = 0;
  } else {
    closeRange_ = 24000;
    // Evade 80 gives a far range of 12000; any evade up to about 63 gives the floor of 2000.
    farRange_ = std::max(2000, Sat((int64_t{evade} - 60) * 600));
    strafeRadius_ = 2000;
    StrafeSetup();
  }
}

// Evade 0 or less only zeroes the angle and leaves radius and threshold as they were; evade 10
// gives an angle below 20480, a threshold of 1100 and a radius of 500 to 1499.
void Engage::StrafeSetup() {
  const int32_t evade = TraitOf(PT_EVADE);
  const int32_t span = Sat(int64_t{evade} * 2048);
  if (span <= 0) {
    strafeAngle_ = 0;
    return;
  }
  strafeAngle_ = RandomMod(span);
  damageThreshold_ = Sat((int64_t{evade} * 5 + 500) * 2);
  strafeRadius_ = 500 + RandomMod(1000);
}

// Mode 1 is full speed, 2 full reverse, 3 and 5 multiples of full speed (100/33 and 100/66), 4
// half, any other value stop. The result is scaled by evade / 2 + 50 percent: with a maximum of
// 300, mode 4 and evade 40 give 150 * 70 / 100 = 105. The next random speed change falls due
// within 500 ticks.
void Engage::SpeedMode(int32_t mode) {
  if (!entity_) return;
  const int64_t max = entity_->MaxSpeed();
  int64_t modeSpeed = 0;
  switch (mode) {
    case 1:
      modeSpeed = max;
      break;
    case 2:
      modeSpeed = -std::llabs(entity_->MaxReverseSpeed());
      break;
    case 3:
      modeSpeed = max * 100 / 33;
      break;
    case 4:
      modeSpeed = max / 2;
      break;
    case 5:
      modeSpeed = max * 100 / 66;
      break;
    default:
      break;
  }
  const int64_t factor = int64_t{TraitOf(PT_EVADE)} / 2 + 50;
  entity_->SetSpeed(Sat(factor * modeSpeed / 100));
  nextSpeedChange_ = Now() + RandomMod(500);
  Decided(mode, 0);
}

void Engage::Turn(int32_t heading) {
  if (!entity_) return;
  // Headings are kept in the 0..4095 range.
  entity_->TurnToward(heading & 0xFFF);
  Decided(-1, heading & 0xFFF);
}

void Engage::Decided(int32_t mode, int32_t heading) {
  // Facing a target repeats the same decision every step; only changes are
  // told.
  int32_t& last = mode == -1 ? lastTurn_ : lastMode_;
  const int32_t value = mode == -1 ? heading : mode;
  if (value == last) return;
  last = value;
  AiEvent(Id(), "manoeuvre", mode, heading);
}

// After a collision the entity backs away for 60 Update ticks at 100, opposite to its current
// direction.
void Engage::Unblock() {
  if (!entity_ || !entity_->collided) return;
  entity_->collided = 0;
  reverseCounter_ = 60;
  reverseSpeed_ = entity_->speed > 0 ? -100 : 100;
}

// Pressure falls by one each tick. The result is 1 while this code drives the entity and 0 when it
// leaves it to its other behaviour.
int32_t Engage::Update(int32_t) {
  pressure_ = std::max(0, pressure_ - 1);
  routeIssued_ = false;
  routeActive_ = false;
  PhysicalObject* target = Target();
  if (!target) {
    ResetFor(120, kNoTarget);
    return 0;
  }
  if (reverseCounter_ > 0) {
    --reverseCounter_;
    if (entity_) entity_->SetSpeed(reverseSpeed_);
    damage_ = 0;
    return 1;
  }
  // Damage decays by one per tick; going past the Start limit sends a retreat request unless
  // bravery is 100 or more, and clears the damage.
  if (damage_ > 0) {
    --damage_;
    if (damage_ > damageLimit_) {
      if (TraitOf(PT_BRAVERY) < 100 && entity_)
        MessageSystem::Send(entity_->handle, MSG_ACTION, kActionRetreat);
      damage_ = 0;
      return 1;
    }
  }
  const int32_t result = Manoeuvre(target);
  if (!fireControl_) return result;
  // A zero result counts as a shot for the stall watch; a pod that has stopped without firing for
  // 600 ticks and issued no route resets with a 120-tick ignore.
  if (result == 0) {
    fireControl_->SetLastShot(Now());
  } else if (!routeIssued_ && Since(fireControl_->LastShot()) >= 600 && entity_ &&
             entity_->speed == 0) {
    fireControl_->SetLastShot(Now());
    Reset(120);
  }
  return result;
}

// A new target gets a fresh tracker aimed at its position, and Start returns the first distance
// used to tell whether the gap is closing.
int32_t Engage::Manoeuvre(PhysicalObject* target) {
  if (TraitOf(PT_SNEAK) == kSneakNever || !entity_) return 0;
  if (target->id != trackedId_) {
    trackedId_ = target->id;
    aim_ = target->position;
    tracker_ = std::make_unique<TargetTracker>();
    lastDistance_ = tracker_->Start(&aim_, &entity_->position, &heading_, nullptr, 0, 4, 0, 0, 0, nullptr, 0);
  }
  // A running countdown keeps the last manoeuvre going without new decisions.
  if (countdown_ > 0) {
    --countdown_;
    return 1;
  }
  aim_ = target->position;
  // With a strafe radius, the aim point is moved off the target by the strafe angle and radius.
  if (strafeRadius_ != 0)
    PodPointAtAngle(target->position, strafeAngle_, 0, strafeRadius_, 0, &aim_.x, &aim_.z);
  tracker_->Update(true);
  const int32_t d = entity_->DistanceTo(target);
  const bool closer = d < lastDistance_;
  lastDistance_ = d;
  const AwareEntry* entry = awareness_->FindEntry(target->id);
  const bool visual = entry && entry->state == kAwareVisual;
  const bool tracked = fireControl_ && fireControl_->Tracking();

  // A pod that stops to shoot turns its gun, the hull, on the target
  // itself: the strafe point steers only a pod on the move, and beside the
  // target it lies far off the line of fire, which would never come within
  // the slew the fire control allows.
  const int32_t onTarget = HeadingTo(entity_->position, target->position);
  // A target that does not fight back is faced and the pod stops once it is seen and tracked;
  // within 600 the fight resets.
  if (!(target->motionFlags & kEngaging)) {
    if (visual && tracked) {
      Turn(onTarget);
      SpeedMode(0);
    }
    if (d < 600) {
      Reset(120);
      return 0;
    }
    return 1;
  }

  // Standoff 50 gives 40000 and bravery 0 gives a too-near distance of 30000, so the pod holds
  // between 30000 and 40000 while pressure stays below 21.
  const int32_t standoff = Sat(int64_t{TraitOf(PT_STANDOFF)} * 80000 / 100);
  const int32_t tooNear = Sat((int64_t{300} - TraitOf(PT_BRAVERY)) * 100);
  inStandoff_ = d <= standoff && !(d < tooNear);
  calm_ = pressure_ < 21;
  holding_ = inStandoff_ && calm_;
  if (holding_) return 0;

  // Between 2000 and 10000, a lock clears the strafe time; without one a new strafe at full speed
  // starts once the last good track is 201 or more past the previous strafe.
  if (d >= 2000 && d < 10000 && fireControl_) {
    if (fireControl_->Lock()) {
      lastStrafe_ = 0;
    } else if (static_cast<int64_t>(fireControl_->LastGoodTrack()) - lastStrafe_ >= 201) {
      StrafeSetup();
      SpeedMode(1);
      lastStrafe_ = fireControl_->LastGoodTrack();
    }
  }
  // Closing within 500: back off turning 512 and hold for 30 ticks. Below 1000: against a target
  // slower than 30, ask to retreat; otherwise back off turning 1024. From 1000 to 2000 a chase
  // ends in reverse, else half speed with a 512 turn.
  if (d < 2000 && closer) {
    if (d < 500) {
      SpeedMode(2);
      Turn(heading_ + 512);
      Unblock();
      chase_ = false;
      countdown_ = 30;
      return 1;
    }
    if (d < 1000) {
      if (target->speed < 30) {
        MessageSystem::Send(entity_->handle, MSG_ACTION, kActionRetreat);
      } else {
        SpeedMode(2);
        Turn(heading_ + 1024);
        countdown_ = 20;
        return 1;
      }
    } else if (chase_) {
      SpeedMode(2);
      chase_ = false;
    } else {
      SpeedMode(4);
      Turn(heading_ + 512);
      countdown_ = 20;
      return 1;
    }
    countdown_ = 20 + RandomMod(20);
    return 1;
  }
  // A chased and tracked target is faced with the pod stopped.
  if (chase_ && tracked) {
    Turn(onTarget);
    SpeedMode(0);
    return 1;
  }
  // Taking more damage than the threshold since the last strafe widens the strafe by 400, shifts
  // its angle by 60 and recentres both ranges on the current distance.
  if (damageSinceStrafe_ > damageThreshold_ && damageSinceStrafe_ != 0 && damageThreshold_ != 0) {
    strafeRadius_ = Sat(int64_t{strafeRadius_} + 400);
    strafeAngle_ = (strafeAngle_ + 60) & 0xFFF;
    damageSinceStrafe_ = 0;
    closeRange_ = Sat(int64_t{d} + 2000);
    farRange_ = Sat(int64_t{d} + 10000);
  }
  // A visible target within 30000 is approached along the tracker's heading, with random speed
  // changes, a one-in-five random swerve above pressure 50, a chase when calm inside the close
  // range, and a one-in-25 new strafe.
  if (visual && d <= 30000) {
    Turn(heading_);
    if (d >= closeRange_ && fireControl_ && fireControl_->Lock()) {
      SpeedMode(1);
      Unblock();
    }
    if ((d < 5000 && pressure_ == 0) || Since(nextSpeedChange_) >= 0) SpeedMode(1 + RandomMod(5));
    if (pressure_ > 50 && RandomMod(5) == 0) {
      Turn(RandomMod(4096));
      SpeedMode(1);
      countdown_ = 5 + RandomMod(5);
      return 1;
    }
    if (pressure_ == 0 && d < closeRange_) {
      chase_ = true;
      SpeedMode(0);
      return 1;
    }
    if (RandomMod(25) == 0) StrafeSetup();
    return 1;
  }
  // An unseen target: with free will 50, a route point more than 30000 from the target leaves
  // control to the route, and a path with the target beyond 25000 resets for 600 ticks. Attack and
  // defend orders never route here.
  const int32_t freeWill = TraitOf(PT_FREEWILL);
  WorldPoint routePoint{0, 0, 0};
  if (motion_ && motion_->RoutePoint(&routePoint) &&
      IntDistance(routePoint, target->position) > Sat(int64_t{freeWill} * 60000 / 100))
    return 0;
  const int32_t behaviour = behave_ ? behave_->BehaviorType() : 0;
  if (behaviour == BT_ATTACK || behaviour == BT_DEFEND) return 0;
  if (motion_ && motion_->HasPath() && d > Sat(int64_t{freeWill} * 500)) {
    ResetFor(600, kOffRoute);
    return 0;
  }
  if (!motion_) return 0;
  motion_->RestoreTravelSpeed();
  routeIssued_ = true;
  if (!motion_->GoTo(target->position)) {
    ResetFor(600, kRouteFailed);
    return 0;
  }
  routeActive_ = true;
  return 1;
}

bool Engage::OnShot(int32_t distance, int32_t* elevation) {
  if (!Target() || !weapon_) {
    Reset(120);
    return false;
  }
  // Every eighth shot stores the firing distance on the weapon and resends its modifiers and
  // special.
  if (++shots_ % 8 == 0 && entity_) {
    weapon_->distance = distance;
    weapons_->SendModifiers(weapon_, entity_->handle);
    weapons_->EnableSpecial(entity_->handle);
  }
  return weapons_->CanFire(weapon_, distance, elevation);
}

void Engage::ResetFor(int32_t ignoreTicks, Reason reason) {
  reason_ = reason;
  eventReason_ = reason;
  Reset(ignoreTicks);
}

// The target is read before it is cleared because a negative ignore time depends on it: 0 when the
// target fights back, otherwise the magnitude. A non-zero time puts the old target into the timed
// memory so target searches skip it that long.
void Engage::Reset(int32_t ignoreTicks) {
  const int32_t targetId = awareness_ ? awareness_->CurrentTarget() : -1;
  const PhysicalObject* target = Target();
  // The logged reason is the one ResetFor set, and it is cleared after each reset.
  if (targetId != -1) AiEvent(Id(), "reset", eventReason_, targetId);
  eventReason_ = 0;
  if (awareness_) awareness_->SetCurrent(-1);
  trackedId_ = -1;
  if (ignoreTicks < 0) ignoreTicks = target && (target->motionFlags & kEngaging) ? 0 : -ignoreTicks;
  tracker_.reset();
  routeActive_ = false;
  weapon_ = nullptr;
  ready_ = false;
  weaponPending_ = true;
  if (ignoreTicks != 0 && targetId != -1 && memory_) memory_->Set(targetId, ignoreTicks);
}

void Engage::Report() const {
  if (weapons_) weapons_->Report();
}
