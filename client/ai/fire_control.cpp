/*
 * Runs one weapon's aim-and-fire loop for an AI unit or the player's pod. The constructor
 * registers a handler so shot reports come back to OnMessage. OnAwareness chooses a target,
 * through Engage when one is attached, and Acquire starts a tracker aiming from the muzzle at
 * targetPos_. Each tick TrackTarget resolves the current entry and either fires a phantom volley
 * or updates lead and slew checks, returning whether Fire may launch a real shot. OnMessage frees
 * phantom slots and switches to real fire once the last phantom resolves and Engage agrees;
 * DropTarget clears the target, resets Engage and cancels the phantoms.
 */
#include "client/ai/fire_control.h"

#include <algorithm>
#include <cstdlib>

#include "client/ai/ai_events.h"
#include "client/ai/ai_motion.h"
#include "client/ai/awareness.h"
#include "client/ai/behave.h"
#include "client/ai/engage.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/hud_flash.h"
#include "client/core/message_system.h"
#include "client/core/timed_memory.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/weapon_select.h"
#include "client/util/debug_log.h"

namespace {

using AiClock::Now;
using AiClock::Since;

// A shot is held while the present heading or pitch is more than this many angle units from the
// aim; tracking rockets are exempt.
constexpr int32_t kSlewLimit = 90;
constexpr uint32_t kOwnerFlag2 = 0x4;
constexpr uint32_t kShotCostFlash = 128;

// The message system calls this for every MSG_FCONTROL report; the registered object is the
// FireControl, and a null object answers 0.
MsgWord Receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<FireControl*>(object)->OnMessage(kind, args) : 0;
}

// Shot types that PhantomVolley fires each at its own record elevation, rather than as the single
// flat direct phantom.
bool LobbedOrRanged(int32_t type) {
  switch (type) {
    case E_CLUSTER:
    case E_MORTAR:
    case E_GRENADE1:
    case E_ROLLER1:
    case E_PROTON:
    case E_CMORTAR:
    case E_MMORTAR:
    case E_TROCKET:
      return true;
    default:
      return false;
  }
}

// What a hit or miss report says of its shot. The report names the shot in
// a pointer-wide word; it is believed only when it is one of the live shots,
// and only the shot's id, handle and status are taken from it.
struct ShotReport {
  int32_t id = -1;
  int32_t handle = 0;
  uint32_t status = 0;
};
// The shot word sits at a different argument index for hits, for misses and for the gone report
// (index 0). Zero and -1 mean no shot; a word the shot sink does not find yields id -1, which
// PhantomSlot never matches.
ShotReport ReportedShot(int32_t kind, const MsgArgs& a) {
  const MsgWord word = kind == MSG_BHIT    ? a[kHitReportShot]
                       : kind == MSG_BMISS ? a[kMissReportShot]
                                           : a[0];
  ShotReport report;
  if (word == 0 || word == -1) return report;
  if (const Projectile* p = shotSink().Find(word)) {
    report.id = p->id;
    report.handle = p->handle;
    report.status = p->status;
  }
  return report;
}

// How far the target went in its last step: the distance it actually
// moved, not the speed it is driven at. A unit pushing into a wall, or one
// standing on the ground with a fall its velocity still keeps, goes nowhere
// and is not led.
struct Motion {
  int32_t d[3];
  int32_t amount;  // the largest of the three
};
// Differences from the saved position are taken in 64 bits and clamped, so large jumps cannot
// overflow. Example: a step of (30, 0, -45) gives amount 45.
Motion MotionOf(const PhysicalObject& target) {
  Motion m{};
  m.d[0] = clampToInt32(int64_t{target.position.x} - target.saved.x);
  m.d[1] = clampToInt32(int64_t{target.position.y} - target.saved.y);
  m.d[2] = clampToInt32(int64_t{target.position.z} - target.saved.z);
  for (int32_t v : m.d) m.amount = std::max(m.amount, clampToInt32(std::llabs(int64_t{v})));
  return m;
}

// The near window of the tracker's turns (fire control holds its aim, so
// the tracker never turns by itself).
constexpr int32_t kTrackWindow = 796;
// The least motion a tick that the lead measures.
constexpr int32_t kLeadThreshold = 10;

}  // namespace

// The awareness, entity, muzzle array and stats are held by pointer and not owned. The aim starts
// at the entity's own heading and pitch, so the first slew check compares against where it already
// faces.
FireControl::FireControl(int32_t projectileType, uint32_t allowed, const int32_t* muzzle,
                         Awareness* awareness, PhysicalObject* entity, void* weaponStats,
                         Engage* engage, bool secondary)
    : projectileType_(projectileType),
      awareness_(awareness),
      entity_(entity),
      muzzle_(muzzle),
      allowed_(allowed),
      stats_(weaponStats),
      engage_(engage),
      secondary_(secondary) {
  if (entity_) {
    aimHeading_ = entity_->heading;
    aimPitch_ = entity_->pitch;
  }
  SetWeaponType(projectileType);
  // Only a primary fire control records dropped targets in the ignore memory; a secondary one
  // follows the shared best and leaves the memory alone.
  memory_ = !secondary && awareness_ ? awareness_->IgnoreMemory() : nullptr;
  // Only the primary weapon of the player's pod is user controlled; every other fire control
  // starts in phantom mode.
  userControl_ = entity_ != nullptr && entity_ == gPlayerPod && !secondary;
  phantomMode_ = !userControl_;
  // The handler serves the whole message kind; this object then gets its own handle, which shot
  // reports are routed to and which the destructor releases.
  MessageSystem::setHandler(MSG_FCONTROL, &Receive);
  handle_ = MessageSystem::Register(MSG_FCONTROL, this);
  DebugPrint("Created fire control class for:\n");
  if (entity_) entity_->DumpStatus(false);
  DebugPrint("We are allowed to shoot at: %s\n", SearchFlagNames(allowed_).c_str());
}

// Phantoms still in flight are expired before the handle is released.
FireControl::~FireControl() {
  EnterPhantomMode();
  MessageSystem::Release(handle_);
}

void FireControl::SetWeaponType(int32_t projectileType) {
  projectileType_ = projectileType;
  const AiRules::PodWeapon values = AiRules::PodWeaponValues(stats_, projectileType, entity_);
  weaponValues_ = values.hasValues;
  muzzleSpeed_ = values.muzzleSpeed;
  // Four times the rule's refire value is kept; TrackTarget compares it with the ticks since
  // lastFire_.
  refire_ = values.refire * 4;
  // Rebinding on a weapon change drops any lead built with the previous muzzle speed.
  fireRecord_.Init(&muzzlePoint_, muzzleSpeed_, &targetPos_);
}

void FireControl::SetFireFlags(uint32_t flags) {
  DebugPrint("======FIRE AT REPORT ==========\n");
  if (entity_) entity_->DumpStatus(false);
  DebugPrint("Fire Control Flags changed based on: %s\n", SearchFlagNames(flags).c_str());
  DebugPrint("Previous flags: %s\n", SearchFlagNames(allowed_).c_str());
  // Example: allowed_ 0x0302 and flags 0x0005 give 0x0305; flags 0x0400 give 0x0402, because a
  // zero team byte keeps the old team.
  const uint32_t teams = (flags & 0xFF) ? (flags & 0xFF) : (allowed_ & 0xFF);
  const uint32_t classes = flags > 0xFF ? (flags & ~0xFFu) : (allowed_ & ~0xFFu);
  allowed_ = teams | classes;
}

void FireControl::SetActive(bool active) {
  // Only an off-to-on switch drops the target, so the weapon starts its acquisition and phantom
  // checks afresh.
  const bool switchingOn = active && !active_;
  active_ = active;
  if (switchingOn) DropTarget();
}

bool FireControl::Allows(const PhysicalObject* object) const {
  return object && SearchFlagsMatch(object->searchFlags, allowed_);
}

int32_t FireControl::EntityId() const { return entity_ ? entity_->id : -1; }

// The muzzle array, when given, is read afresh on each call; without it the entity's position
// serves.
WorldPoint FireControl::Muzzle() const {
  if (muzzle_) return WorldPoint{muzzle_[0], muzzle_[1], muzzle_[2]};
  return entity_ ? entity_->position : WorldPoint{0, 0, 0};
}

void FireControl::OnAwareness() {
  // A target is chosen only while active and in phantom mode with no phantoms in flight, so a
  // pending check is never replaced mid-volley; the behaviour may veto firing.
  if (!active_ || !phantomMode_ || phantomCount_ > 0 || !awareness_) return;
  if (behave_ && !behave_->MayFire()) return;
  const AwareEntry* candidate;
  if (engage_) {
    candidate = engage_->ChooseTarget(allowed_, memory_, stats_);
  } else {
    // Without Engage the best entry within kBestRange is chosen here and published as the shared
    // best that secondary fire controls follow; the requery counter restarts.
    candidate = awareness_->Best(allowed_, memory_, kBestRange);
    awareness_->SetSharedBest(candidate ? candidate->id : -1);
    requery_ = 0;
  }
  if (candidate) Acquire(*candidate);
}

// The old tracker goes first, so when the id no longer resolves the id is kept without a tracker
// and TrackTarget returns false until an acquisition succeeds.
void FireControl::Acquire(const AwareEntry& entry) {
  const int32_t id = entry.id;
  tracker_.reset();
  targetId_ = id;
  // Only the primary sets the awareness's current entry; secondaries read the shared best instead.
  if (!secondary_) awareness_->SetCurrent(id);
  // A new target restores the four-miss budget that OnMessage counts down for real shots.
  hitBudget_ = 4;
  const PhysicalObject* target = awareness_->ObjectOfId(id);
  if (!target) return;
  targetPos_ = target->position;
  muzzlePoint_ = Muzzle();
  // A new target starts without the last one's lead.
  fireRecord_.Init(&muzzlePoint_, muzzleSpeed_, &targetPos_);
  tracker_ = std::make_unique<TargetTracker>();
  // The aim is at the target's middle, its height offset above its feet.
  const int32_t param = entity_ ? entity_->trackRange : 0;
  lastDistance_ = tracker_->Start(&targetPos_, &muzzlePoint_, &aimHeading_, &aimPitch_, param,
                                  rate_, target->heightOffset, 0, kTrackWindow, jitter_,
                                  clampToInt32(int64_t{2} * param));
  trackStart_ = Now();
}

// A secondary re-ranks the awareness only on every 31st call (requery_ 31, 62, ...) and otherwise
// keeps following the stored shared best.
const AwareEntry* FireControl::CurrentEntry() {
  if (!secondary_) return awareness_->CurrentEntry();
  if (++requery_ % 31 == 0) {
    const AwareEntry* best = awareness_->Best(allowed_, nullptr, kBestRange);
    awareness_->SetSharedBest(best ? best->id : -1);
  }
  return awareness_->FindEntry(awareness_->SharedBest());
}

bool FireControl::RangeOk(const PhysicalObject* target, int32_t distance) const {
  // Status bit 0x80 caps the range at 10000 and bit 0x20 at 25000, tested in that order, else
  // 50000. An E_HTANK entity also refuses targets closer than 1000.
  const int32_t limit = (target->status & 0x80) ? 10000 : (target->status & 0x20) ? 25000 : 50000;
  if (distance > limit) return false;
  return !(entity_ && entity_->type == E_HTANK && distance < 1000);
}

bool FireControl::TrackTarget(int32_t presentHeading, int32_t presentPitch) {
  // The per-tick flags are cleared first, so FiredThisTick and Slewing describe only this step.
  firedNow_ = false;
  trackingNow_ = false;
  slewing_ = false;
  if (!active_ || !awareness_) return false;
  // Each call spends one tick of countdown_ and skips all aim work.
  if (countdown_ > 0) {
    --countdown_;
    return false;
  }
  const int32_t oldHeading = aimHeading_;
  const int32_t oldPitch = aimPitch_;
  const AwareEntry* entry = CurrentEntry();
  const int32_t entryId = entry ? entry->id : -1;
  // Resolving drops an entry whose object has gone since the last scan.
  PhysicalObject* target = entry ? awareness_->ObjectOfId(entryId) : nullptr;
  if (!target) {
    // Secondary and user-controlled weapons keep their state when the entry vanishes; only a
    // primary AI weapon drops the target and returns to phantom mode.
    if (secondary_ || userControl_) return false;
    if (targetId_ != -1) {
      DebugPrint("Lost focus on current target!\n");
      if (entity_) entity_->DumpStatus(false);
      DropTarget();
    }
    EnterPhantomMode();
    return false;
  }
  // A changed target id under AI Engage ends the engagement so Engage can choose again; otherwise
  // the entry is acquired here. Acquire may still leave no tracker, hence the check after.
  if (!tracker_) {
    Acquire(*awareness_->FindEntry(entryId));
  } else if (target->id != targetId_) {
    if (engage_ && !userControl_) {
      DropTarget();
      return false;
    }
    Acquire(*awareness_->FindEntry(entryId));
  }
  if (!tracker_) return false;

  // Real-fire branch: the phantom check has passed, or the player controls the weapon.
  if (!phantomMode_) {
    if (!userControl_) trackingNow_ = true;
    muzzlePoint_ = Muzzle();
    if (lead_) {
      const Motion motion = MotionOf(*target);
      // The lead would hold its last value while the target moves too
      // little to measure: a target that has stopped is aimed at where it
      // stands, not where it was heading.
      if (motion.amount < kLeadThreshold)
        fireRecord_.Init(&muzzlePoint_, muzzleSpeed_, &targetPos_);
      AimLead::Update(fireRecord_, target->position, motion.d, motion.amount);
    } else {
      targetPos_ = target->position;
    }
    lastDistance_ = tracker_->Update(true);
    // With Engage attached, range is Engage's decision; alone, the fire control drops out-of-range
    // targets.
    if (!engage_ && !RangeOk(target, lastDistance_)) {
      DropTarget();
      return false;
    }
    if (projectileType_ != E_TROCKET &&
        (std::abs(AngleDelta(presentHeading, aimHeading_)) > kSlewLimit ||
         std::abs(AngleDelta(presentPitch, aimPitch_)) > kSlewLimit)) {
      // Held for the gun alone when the body already faces the aim: then
      // the turret's own turn or the gun's pitch is what is in the way.
      slewing_ = entity_ && std::abs(AngleDelta(entity_->heading, aimHeading_)) <= kSlewLimit;
      return false;
    }
    lastGoodTrack_ = Now();
    // Example: refire_ 40 and a last fire 25 ticks ago return false; lastGoodTrack_ was already
    // stamped because the aim itself was good.
    if (Since(lastFire_) < refire_) return false;
    lastFire_ = Now();
    // Without weapon stats a shot costs nothing; otherwise the cost must be spent, and a failed
    // spend on the player's pod flashes the HUD.
    if (!stats_) return true;
    if (AiRules::SpendShotCost(stats_, projectileType_, entity_)) return true;
    if (entity_ && entity_ == gPlayerPod) HudFlash::Set(kShotCostFlash, 120);
    return false;
  }
  // Phantom branch with none in flight: the tracker aims at the target's true position with no
  // lead, a volley fires, and the aim heading and pitch are then put back to their values before
  // this step.
  if (phantomCount_ == 0) {
    targetPos_ = target->position;
    muzzlePoint_ = Muzzle();
    lastDistance_ = tracker_->Update(true);
    PhantomVolley();
    aimHeading_ = oldHeading;
    aimPitch_ = oldPitch;
    return false;
  }
  // While phantoms are out and no report has cleared them within kGiveUpTicks of the volley, the
  // target is dropped; restamping lastVolley_ keeps this from repeating at once.
  if (Since(lastVolley_) >= kGiveUpTicks) {
    DropTarget();
    lastVolley_ = Now();
  }
  return false;
}

// With Engage's weapon list, each lobbed or ranged weapon gets its own phantom at its record
// elevation, and only the first direct weapon gets one flat phantom. The event counts only the
// phantoms that found a slot.
void FireControl::PhantomVolley() {
  const int32_t before = phantomCount_;
  if (!engage_ || !engage_->weapons()) {
    FirePhantom(projectileType_, 0);
  } else {
    const WeaponSelect* weapons = engage_->weapons();
    bool direct = false;
    for (int32_t i = 0; i < weapons->count(); ++i) {
      const WeaponRecord& r = weapons->record(i);
      if (LobbedOrRanged(r.type)) {
        FirePhantom(r.type, r.elevation);
      } else if (!direct) {
        direct = true;
        FirePhantom(r.type, 0);
      }
    }
  }
  lastVolley_ = Now();
  AiEvent(EntityId(), "phantom", phantomCount_ - before, targetId_);
}

void FireControl::FirePhantom(int32_t type, int32_t pitchOffset) {
  const int32_t kind = type == E_BULLET ? E_B1FLASH : type;
  uint32_t extra = kPhantomFlag;
  // A tracking rocket carries the low 16 bits of the current target in its extra word; other kinds
  // except E_B6FLASH take bit 2 when the owner has kOwnerFlag2.
  if (kind == E_TROCKET) {
    extra |= static_cast<uint32_t>(awareness_->CurrentTarget()) & 0xFFFF;
  } else if (kind != E_B6FLASH && entity_ && (entity_->status & kOwnerFlag2)) {
    extra |= 2;
  }
  const int32_t speed = muzzleSpeed_ + (entity_ ? entity_->speed : 0);
  // The pitch offset wraps into the 0..4095 angle range.
  Projectile* shot = shotSink().Fire(kind, entity_ ? entity_->id : -1, Muzzle(), aimHeading_,
                                     (aimPitch_ + pitchOffset) & 0xFFF, speed, extra,
                                     entity_ ? entity_->team : 0);
  // A shot that finds no free slot still flies and reports here, but PhantomSlot will not find it.
  if (!shot) return;
  for (Phantom& slot : phantoms_) {
    if (slot.id == -1) {
      slot.id = shot->id;
      slot.handle = shot->handle;
      ++phantomCount_;
      break;
    }
  }
  shotSink().ReportTo(shot, handle_);
}

bool FireControl::Fire() {
  lastFire_ = Now();
  lastShot_ = lastFire_;
  uint32_t extra = 0;
  // Extra word: units with weapon values pass their status (0 for E_B6FLASH); a tracking rocket
  // passes the current target id; others pass their module flags.
  if (weaponValues_) {
    extra = projectileType_ == E_B6FLASH || !entity_ ? 0 : entity_->status;
  } else if (projectileType_ == E_TROCKET) {
    const int32_t target = awareness_ ? awareness_->CurrentTarget() : -1;
    // With no target a player's rocket is refused with a message, while an AI rocket still fires
    // carrying -1.
    if (target == -1) {
      if (userControl_) AppMessageWindowLine("No target selected.", 0);
      if (userControl_) return false;
    }
    extra = static_cast<uint32_t>(target);
  } else if (entity_) {
    // A unit without weapon values gives its shots its module flag word.
    extra = entity_->moduleFlags;
  }
  const int32_t speed = muzzleSpeed_ + (entity_ ? entity_->speed : 0);
  Projectile* shot = shotSink().Fire(projectileType_, entity_ ? entity_->id : -1, Muzzle(),
                                     aimHeading_, aimPitch_, speed, extra,
                                     entity_ ? entity_->team : 0);
  // AI shots report back to this handle, and Engage judges each one; when Engage refuses, the
  // target is dropped.
  if (!userControl_) {
    if (shot) shotSink().ReportTo(shot, handle_);
    int32_t elevation = 0;
    if (engage_ && !engage_->OnShot(lastDistance_, &elevation)) DropTarget();
  }
  shotSink().CountShot(entity_);
  AiEvent(EntityId(), "fire", targetId_, projectileType_);
  ++shotCount_;
  firedNow_ = true;
  return true;
}

int32_t FireControl::PhantomSlot(int32_t shotId, int32_t shotHandle) const {
  // An id of -1 never matches, so a report without a live shot is treated as a non-phantom.
  if (shotId == -1) return -1;
  for (int32_t i = 0; i < kPhantomSlots; ++i) {
    const Phantom& slot = phantoms_[i];
    if (slot.id != -1 && slot.id == shotId && slot.handle == shotHandle) return i;
  }
  return -1;
}

MsgWord FireControl::OnMessage(int32_t kind, const MsgArgs& a) {
  // The player's weapon ignores reports. A gone report answers 1 only for one of this object's
  // phantoms, else 0.
  if (userControl_) return 0;
  if (kind != MSG_BHIT && kind != MSG_BMISS && kind != MSG_BGONE) return 0;
  const ShotReport shot = ReportedShot(kind, a);
  const int32_t slot = PhantomSlot(shot.id, shot.handle);
  if (kind == MSG_BGONE) {
    if (slot < 0) return 0;
    DebugPrint("He's not gone!!\n");
    return 1;
  }
  // Engage sees every hit and miss first; once it has stopped shooting and no phantoms remain, the
  // target goes.
  if (engage_) {
    engage_->OnMessage(kind, a);
    if (phantomCount_ == 0 && !engage_->IsShooting()) {
      DropTarget();
      return 0;
    }
  }
  const bool phantom = shot.id != -1 && (shot.status & kPhantomFlag);
  // Without Engage, a hit whose second argument is not the target id is handled below as a miss.
  if (!engage_ && kind == MSG_BHIT && static_cast<int32_t>(a[1]) != targetId_) {
    // A real shot into our own side: the next one would follow it, so the
    // fire ends here rather than after the miss budget has run out.
    if (!phantom && HitReportStrikesOwnSide(entity_, a)) {
      AiEvent(EntityId(), "ownside", static_cast<int32_t>(a[1]), targetId_);
      DropTarget();
      return 0;
    }
    kind = MSG_BMISS;
  }
  if (kind == MSG_BHIT) {
    AiEvent(EntityId(), "hit", static_cast<int32_t>(a[1]), phantom ? 1 : 0);
  } else {
    AiEvent(EntityId(), "miss", phantom ? 1 : 0, 0);
  }
  // Frees the slot and tells whether it was the last phantom out; every caller has checked that
  // slot is non-negative.
  const auto release = [&]() {
    phantoms_[slot] = Phantom{};
    --phantomCount_;
    return phantomCount_ == 0;
  };
  // Only the hit of the last phantom decides: with Engage its Recheck must pass, and otherwise
  // real fire begins.
  if (kind == MSG_BHIT) {
    if (phantom && phantomCount_ == 0) {
      DebugPrint("Got unexpected phantom bullet!\n");
    } else if (phantom && slot < 0) {
      DebugPrint("Got a phantom bullet reported back that we didn't know about!!!\n");
    } else if (phantom && release()) {
      if (engage_ && !engage_->Recheck(false)) {
        DropTarget();
      } else {
        phantomMode_ = false;
      }
    }
    // Any hit, phantom or real, restores the miss budget.
    hitBudget_ = 4;
    return 0;
  }
  // A miss.
  if (slot >= 0) {
    if (release()) {
      if (engage_ && engage_->Recheck(false)) {
        phantomMode_ = false;
      } else {
        DropTarget();
      }
    }
  } else if (!phantom && --hitBudget_ < 0 && !engage_) {
    DropTarget();
  }
  return 0;
}

void FireControl::EnterPhantomMode() {
  // Phantom mode returns for every AI weapon; user control stays out of it.
  phantomMode_ = !userControl_;
  for (Phantom& slot : phantoms_) {
    if (slot.id != -1) shotSink().Expire(slot.id, slot.handle);
    slot = Phantom{};
  }
  phantomCount_ = 0;
}

// A dropped target goes into the ignore memory unless it is the awareness's focus, so
// OnAwareness's next choice can pass it over. Engage is reset with 120 ignore ticks even when no
// target was held.
void FireControl::DropTarget() {
  tracker_.reset();
  if (targetId_ != -1) {
    AiEvent(EntityId(), "drop", targetId_, 0);
    if (memory_ && awareness_ && targetId_ != awareness_->Focus()) memory_->Set(targetId_, 4);
    targetId_ = -1;
    if (!secondary_ && awareness_) awareness_->SetCurrent(-1);
  }
  if (engage_) engage_->Reset(120);
  EnterPhantomMode();
}

// Idle when off, without a tracker, counting down, or still only phantom-firing.
bool FireControl::IsIdle() const {
  if (!active_ || !tracker_ || countdown_ > 0) return true;
  return phantomMode_;
}

void FireControl::Report() const {
  DebugPrint("FireControl report for: \n");
  if (entity_) entity_->DumpStatus(true);
  if (targetId_ == -1) DebugPrint("We don't have a current target selected!\n");
  DebugPrint("We are allowed to shoot at: %s\n", SearchFlagNames(allowed_).c_str());
  if (engage_) engage_->Report();
  DebugPrint("UserControl: %d Phantom: %d Phantom Count: %d HitCount: %d\n", userControl_ ? 1 : 0,
             phantomMode_ ? 1 : 0, phantomCount_, hitBudget_);
  DebugPrint("Our selected bullet: %s\n", TypeCodeName(projectileType_));
  DebugPrint("Tracking report.\n");
  if (tracker_) tracker_->Report();
  DebugPrint("Lastfire: %d current time: %d\n", lastFire_, Now());
  DebugPrint("Awareness:\n");
  if (awareness_) awareness_->Report();
}
