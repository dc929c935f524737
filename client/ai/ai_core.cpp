/*
 * Builds, wires and drives the AI components of one game entity. The constructor chooses which
 * components to create from the entity type. Link then gives each component pointers to peers that
 * did not yet exist when it was built. Tick runs motion and the primary fire control once per
 * call. OnMessage routes script and game messages to whichever components exist. Every component
 * is optional, so each forwarding call checks for null and yields 0, false or nullptr when its
 * component is absent.
 */
#include "client/ai/ai_core.h"

#include <cstdio>
#include <cstring>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"

namespace {

// Handle that reached and completion notices are sent to. It stays -1 until SetScriptHandle is
// called, and every core shares it.
int32_t gCoreScriptHandle = -1;

constexpr int32_t kScriptBehave = 18;
constexpr int32_t kScriptPersonality = 20;
constexpr int32_t kScriptFireControl = 23;
constexpr uint32_t kOutOfPlay = 0x20;

int32_t Word(MsgWord w) { return static_cast<int32_t>(w); }

// One step of at most `limit` toward `target` on the 4096-step circle.
int32_t SlewToward(int32_t current, int32_t target, int32_t limit) {
  // Masking the difference to 12 bits and folding values above 2048 into negatives gives the
  // shortest signed turn. Example: current 10 and target 4000 give 3990, which folds to -106 and
  // clamps to -30; the result is (10 - 30) & 0xFFF = 4076.
  int32_t delta = (target - current) & 0xFFF;
  if (delta > 0x800) delta -= 0x1000;
  if (delta > limit) delta = limit;
  if (delta < -limit) delta = -limit;
  return (current + delta) & 0xFFF;
}

}  // namespace

void AICORE::SetScriptHandle(int32_t handle) { gCoreScriptHandle = handle; }

AICORE::AICORE(int32_t type, int32_t subtype, int32_t objectId, int32_t handle,
               PhysicalObject* entity, int32_t* primaryMuzzle, int32_t* secondaryMuzzle,
               void* weaponStats, void* pod)
    : type_(type),
      subtype_(subtype),
      objectId_(objectId),
      handle_(handle),
      entity_(entity),
      primaryMuzzle_(primaryMuzzle),
      secondaryMuzzle_(secondaryMuzzle),
      weaponStats_(weaponStats) {
  // Runs once per process, on the first core built, and registers the destroy and dump callbacks
  // with AICoreLink.
  static const bool linked = [] {
    AICoreLink::Calls calls;
    calls.destroy = [](AICORE* core) { delete core; };
    calls.dump = [](const AICORE* core) { core->Dump(); };
    AICoreLink::Register(calls);
    return true;
  }();
  (void)linked;
  const bool playerPod = entity != nullptr && entity == gPlayerPod;
  // In multiplayer only the player's own pod of type E_VORANPOD gets components. Every other core
  // returns here empty, skipping Link.
  if (gGame.multiplayer && !(type == E_VORANPOD && playerPod)) return;
  const int32_t team = entity ? entity->team : 0;
  // Captures handle and entity by reference, so each awareness built here watches this core's
  // entity.
  const auto makeAwareness = [&](uint32_t flags, int32_t entries, int32_t interval,
                                 int32_t radius) {
    awareness_ = std::make_unique<Awareness>(handle, flags, entries, entity, interval, radius);
  };
  switch (type) {
    case E_VORANPOD: {
      motion_ = std::make_unique<AIMotion>(entity);
      weapons_ = std::make_unique<WeaponSelect>();
      const bool observer = playerPod && gPlayerIsObserver;
      // allowed keeps this default for non-observer pods and is narrowed for an observer; it then
      // gains the team's enemy search flags.
      uint32_t allowed = 0x17d00;
      if (!playerPod) {
        makeAwareness(0x17d00, 32, 10, 64000);
      } else if (observer) {
        makeAwareness(0x100, 128, 10, 64000);
        allowed = 0x100;
      } else {
        makeAwareness(0x17f00, 128, 10, 64000);
      }
      allowed |= EnemySearchFlags(team);
      // Only pods other than the player's get Engage. For the player's pod engage_ stays null, so
      // the primary fire control below receives nullptr.
      if (!playerPod) {
        engage_ = std::make_unique<Engage>(entity, weapons_.get(), awareness_.get(), nullptr);
      }
      primary_ = std::make_unique<FireControl>(E_B1FLASH, allowed, primaryMuzzle, awareness_.get(),
                                               entity, weaponStats, engage_.get(), false);
      secondary_ = std::make_unique<FireControl>(E_B6FLASH, allowed, secondaryMuzzle,
                                                 awareness_.get(), entity, weaponStats, nullptr,
                                                 true);
      // The secondary starts inactive until SetSecondaryFire turns it on. While inactive it
      // receives no awareness notices.
      secondary_->SetActive(false);
      behave_ = std::make_unique<Behave>(entity, awareness_.get(), primary_.get(), weapons_.get(),
                                         motion_.get(), static_cast<Robot*>(pod), 120);
      break;
    }
    case E_HTANK:
      motion_ = std::make_unique<AIMotion>(entity);
      // Awareness must exist first, because the fire control's search flags read
      // awareness_->SearchFlagsMask().
      makeAwareness(0x13d00, 8, 30, 60000);
      primary_ = std::make_unique<FireControl>(
          E_MASS, EnemySearchFlags(team) | awareness_->SearchFlagsMask(), primaryMuzzle,
          awareness_.get(), entity, weaponStats, nullptr, false);
      behave_ = std::make_unique<Behave>(entity, awareness_.get(), primary_.get(), nullptr,
                                         motion_.get(), nullptr, 120);
      break;
    case E_BASED:
    case E_MONOD:
    case E_DUALD:
    case E_AIRD: {
      // These types get awareness, one fire control and behaviour, but no motion component.
      makeAwareness(0x3900, 8, 30, 60000);
      const int32_t projectile = type == E_BASED   ? E_B4FLASH
                                 : type == E_MONOD ? E_MASS
                                 : type == E_DUALD ? E_GAUSS
                                                   : E_TROCKET;
      primary_ = std::make_unique<FireControl>(
          projectile, EnemySearchFlags(team) | awareness_->SearchFlagsMask(), primaryMuzzle,
          awareness_.get(), entity, weaponStats, nullptr, false);
      behave_ = std::make_unique<Behave>(entity, awareness_.get(), primary_.get(), nullptr, nullptr,
                                         nullptr, 480);
      break;
    }
    case E_RAVEN:
    case E_TRANSPORT:
    case E_SPACESHIP:
    case E_HFREIGHT:
    case E_AFREIGHT:
    case E_DROPSHIP:
    case E_FIGHTER:
    case E_UFO:
      // These types get only behaviour and motion: no awareness and no weapons.
      motion_ = std::make_unique<AIMotion>(entity);
      behave_ = std::make_unique<Behave>(entity, nullptr, nullptr, nullptr, motion_.get(), nullptr,
                                         480);
      break;
    // Any other type keeps no components, so every later call on it does nothing.
    default:
      break;
  }
  // Called last because behave_ is built after the components that need to point at it.
  Link();
}

// Fills in peer pointers after construction; any absent component is passed on as nullptr.
void AICORE::Link() {
  if (motion_) {
    motion_->behave = behave_.get();
    motion_->engage = engage_.get();
    motion_->awareness = awareness_.get();
  }
  if (engage_) {
    engage_->SetBehave(behave_.get());
    engage_->SetMotion(motion_.get());
    engage_->SetFireControl(primary_.get());
  }
  if (primary_) primary_->SetBehave(behave_.get());
  if (secondary_) secondary_->SetBehave(behave_.get());
}

AICORE::~AICORE() {
  // Components are released in this fixed order rather than in reverse declaration order.
  weapons_.reset();
  behave_.reset();
  motion_.reset();
  primary_.reset();
  secondary_.reset();
  engage_.reset();
  awareness_.reset();
}

bool AICORE::Tick(bool mayFire, int32_t* motionState, int32_t movingAllowed) {
  // An out-of-play entity does nothing on this call. A pending completion notice waits until the
  // entity is back in play.
  if (entity_ && (entity_->status & kOutOfPlay)) return false;
  // A MSG_COMPLETE received by OnMessage is forwarded to the script handle here, on the next tick,
  // rather than from inside the handler.
  if (pendingComplete_) {
    pendingComplete_ = false;
    MessageSystem::Send(gCoreScriptHandle, MSG_COMPLETE, objectId_);
  }
  if (motion_) {
    const int32_t state = motion_->Update(movingAllowed);
    // motionState is written only when a motion component exists.
    if (motionState) *motionState = state;
  }
  // Returns true only when TrackTarget and Fire both succeed; a fired shot is also noted with
  // motion.
  if (!primary_ || !mayFire) return false;
  const int32_t heading = entity_ ? entity_->AimHeading() : 0;
  const int32_t pitch = entity_ ? entity_->AimPitch() : 0;
  if (!primary_->TrackTarget(heading, pitch)) return false;
  if (!primary_->Fire()) return false;
  if (motion_) motion_->NoteFired();
  return true;
}

void AICORE::Observe() {
  if (motion_) motion_->Observe();
}

int32_t AICORE::Chatter(int32_t reply) {
  MessageSystem::Send(handle_, MSG_CHATTER, reply);
  return reply;
}

// Looks the id up in the registry and returns its object only when the team relation matches
// friendly: the same team for friendly, any other team otherwise. An unknown id, a missing object
// or a core without an entity gives nullptr.
PhysicalObject* AICORE::OrderTarget(MsgWord id, bool friendly) const {
  const IdEntry* entry = IdRegistry::Find(Word(id));
  if (!entry) return nullptr;
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  if (!object || !entity_) return nullptr;
  return (object->team == entity_->team) == friendly ? object : nullptr;
}

MsgWord AICORE::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_REACHED:
      if (motion_) motion_->OnMessage(kind, a);
      // Tells the script which object arrived, passing along the first message word.
      MessageSystem::Send(gCoreScriptHandle, MSG_REACHED, objectId_, a[0]);
      return 0;
    case MSG_COMPLETE:
      if (motion_) motion_->OnMessage(kind, a);
      pendingComplete_ = true;
      return 0;
    case MSG_AWARENESS:
      if (primary_) primary_->OnAwareness();
      // An inactive secondary is skipped.
      if (secondary_ && secondary_->active()) secondary_->OnAwareness();
      return 0;
    case MSG_SETPATH:
      if (motion_) motion_->OnMessage(kind, a);
      return 0;
    case MSG_QUERY:
      return awareness_ ? awareness_->Query(Word(a[0]), Word(a[1]), entity_) : 0;
    case MSG_DAMAGE:
    case MSG_EDAMAGE:
      if (behave_) behave_->OnMessage(kind, a);
      if (engage_) engage_->OnMessage(kind, a);
      return 0;
    case MSG_TARGETSELECT:
    case MSG_NEARESTENEMY:
    case MSG_NEARESTAWARE:
    case MSG_TARGETNEXT:
    case MSG_AWARESTATE:
    case MSG_TARGETLIST:
      return awareness_ ? awareness_->OnMessage(kind, a) : 0;
    case MSG_SETBEHAVIOR:
      if (behave_) behave_->SetBehavior(Word(a[0]), -1);
      return 0;
    case MSG_SCRIPTEVENT: {
      // Stores the command, its next three words and the game time for LastScriptCommandText, so
      // args[0] holds a[1].
      lastCommand_.command = Word(a[0]);
      for (int i = 0; i < 3; ++i) lastCommand_.args[i] = Word(a[i + 1]);
      lastCommand_.time = static_cast<int32_t>(GetGameTicks(nullptr));
      if (lastCommand_.command == kScriptBehave && behave_) {
        behave_->SetBehavior(Word(a[1]), Word(a[2]));
      } else if (lastCommand_.command == kScriptPersonality && behave_) {
        behave_->SetTrait(Word(a[1]), Word(a[2]));
      } else if (lastCommand_.command == kScriptFireControl) {
        if (primary_) primary_->SetFireFlags(static_cast<uint32_t>(Word(a[1])));
        if (secondary_) secondary_->SetFireFlags(static_cast<uint32_t>(Word(a[1])));
      }
      return 0;
    }
    case MSG_CREATELEADER:
      return behave_ ? behave_->OnMessage(kind, a) : 0;
    // Broadcast to every component that exists.
    case MSG_OBJECTGONE:
      if (behave_) behave_->OnMessage(kind, a);
      if (motion_) motion_->OnMessage(kind, a);
      if (awareness_) awareness_->OnMessage(kind, a);
      if (primary_) primary_->OnMessage(kind, a);
      if (secondary_) secondary_->OnMessage(kind, a);
      if (engage_) engage_->OnMessage(kind, a);
      return 0;
    case MSG_INHERITLEADER:
      // Forwarded to motion only when the core also has behaviour.
      if (behave_ && motion_) motion_->OnMessage(kind, a);
      return 0;
    case MSG_GOPOSITION: {
      if (!motion_) return 0;
      if (behave_) behave_->SetBehavior(BT_PATROL, -1);
      // The reply is 2 when motion is already in M_GOPOSITION and 1 otherwise. It is taken and
      // chattered before SetMode changes the mode. The second message word is read as a pointer to
      // int32_t values.
      const int32_t reply = motion_->Mode() == M_GOPOSITION ? 2 : 1;
      Chatter(reply);
      motion_->SetMode(M_GOPOSITION, reinterpret_cast<const int32_t*>(a[1]));
      return reply;
    }
    case MSG_FOLLOW: {
      if (!behave_) return 0;
      const int32_t reply = behave_->BehaviorType() == BT_FOLLOW ? 2 : 1;
      behave_->SetBehavior(BT_FOLLOW, Word(a[0]));
      return Chatter(reply);
    }
    case MSG_DEFEND:
    case MSG_ATTACK: {
      if (!behave_) return 0;
      // Defend needs a friendly target and attack a hostile one. A target that fails this check
      // leaves behaviour unchanged, and reply 0 is chattered.
      const bool defend = kind == MSG_DEFEND;
      const int32_t behaviour = defend ? BT_DEFEND : BT_ATTACK;
      int32_t reply = 0;
      if (OrderTarget(a[0], defend)) {
        reply = behave_->BehaviorType() == behaviour ? 2 : 1;
        behave_->SetBehavior(behaviour, Word(a[0]));
      }
      return Chatter(reply);
    }
    case MSG_REPORT:
      if (motion_) motion_->Report();
      return 0;
    case MSG_GETAICORE:
      // Returns the core's own address inside the message word.
      return reinterpret_cast<MsgWord>(this);
    default:
      return 0;
  }
}

void AICORE::SetBehavior(int32_t type) {
  if (behave_) behave_->SetBehavior(type, -1);
}
int32_t AICORE::BehaviorType() const { return behave_ ? behave_->BehaviorType() : 0; }
int32_t AICORE::Trait(int32_t index) const { return behave_ ? behave_->Trait(index) : 0; }
void AICORE::SetTrait(int32_t index, int32_t value) {
  if (behave_) behave_->SetTrait(index, value);
}
void AICORE::SetFireFlags(uint32_t flags) {
  if (primary_) primary_->SetFireFlags(flags);
}
void AICORE::SetWeaponFlags(uint32_t first, uint32_t second) {
  if (weapons_) weapons_->SetFlags(first, second);
}
void AICORE::ClearWeaponFlags(uint32_t first, uint32_t second) {
  if (weapons_) weapons_->ClearFlags(first, second);
}
void AICORE::SetFormationSlot(int32_t code) {
  if (motion_ && motion_->group()) motion_->group()->SendAction(code);
}
PathFollower* AICORE::MotionGoal() const { return motion_ ? motion_->path() : nullptr; }
void AICORE::StopMotionGoal() {
  if (motion_) motion_->StopGoal();
}
void AICORE::SetSecondaryFire(bool on) {
  if (secondary_) secondary_->SetActive(on);
}
// IsShooting is false without a primary fire control, while IsFireControlIdle is true in that
// case.
bool AICORE::IsShooting() const { return primary_ && primary_->FiredThisTick(); }
bool AICORE::IsFireControlIdle() const { return !primary_ || primary_->IsIdle(); }

bool AICORE::AimAngles(int32_t* heading, int32_t* pitch) const {
  if (!primary_) return false;
  if (heading) *heading = primary_->AimHeading();
  if (pitch) *pitch = primary_->AimPitch();
  return true;
}

void AICORE::AimTurret() {
  if (!primary_ || !entity_) return;
  // Turret angles are relative to the body, so the aim is offset by the body's heading and pitch.
  // Each call then moves the turret at most 30 steps.
  entity_->turretHeading = SlewToward(entity_->turretHeading,
                                      primary_->AimHeading() - entity_->heading, 30);
  entity_->turretPitch =
      SlewToward(entity_->turretPitch, primary_->AimPitch() - entity_->pitch, 30);
}

const char* AICORE::StateName() {
  // Writes into this core's own name_ buffer, which the next call overwrites. Example: a tracking,
  // out-of-play entity gives its type name followed by :shoot*.
  std::snprintf(name_, sizeof name_, "%s%s%s", entity_ ? TypeDisplayName(entity_->type) : "",
                primary_ && primary_->Tracking() ? ":shoot" : "",
                entity_ && (entity_->status & kOutOfPlay) ? "*" : "");
  return name_;
}

const char* AICORE::LastScriptCommandText(int32_t now) const {
  // One static buffer serves every core and every call, so the returned text lasts only until the
  // next call.
  static char text[256];
  const ScriptCommand& c = lastCommand_;
  // Unsigned subtraction keeps the age right across wrap of the tick counter: now 5 with time
  // stored as -1 gives 6.
  const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(c.time));
  const int32_t* a = c.args;
  switch (c.command) {
    // -1 reports that no command is stored.
    case -1:
      std::snprintf(text, sizeof text, "NO LAST SCRIPT CMD");
      break;
    case 18:
      if (behave_) {
        std::snprintf(text, sizeof text, "ET_BEHAVE: %s  ID: %d  (%d)", BehaviorName(a[0]), a[1], age);
      } else {
        std::snprintf(text, sizeof text, "ET_BEHAVE, but no Behave class! (%d)", age);
      }
      break;
    case 19:
      std::snprintf(text, sizeof text, "MSG_TARGETSELECT: %d (%d)", a[0], age);
      break;
    case 20:
      if (behave_) {
        std::snprintf(text, sizeof text, "ET_PERS: %s to %d (%d)", PersonalityName(a[0]), a[1], age);
      } else {
        std::snprintf(text, sizeof text, "ET_BEHAVE, but no Behave class! (%d)", age);
      }
      break;
    case 21:
      std::snprintf(text, sizeof text, "ET_SETPOS: (%d,%d,%d)  (%d)", a[0], a[1], a[2], age);
      break;
    case 22:
      std::snprintf(text, sizeof text, "ET_SETAWARE: *NO FUNCTION* (%d)", age);
      break;
    case 23:
      if (primary_) {
        std::snprintf(text, sizeof text, "ET_SETFCONTROL: flags: %d (%d)", a[0], age);
      } else {
        std::snprintf(text, sizeof text, "ET_SETFCONTROL, but no FCONTROL class! (%d)", age);
      }
      break;
    case 28:
      std::snprintf(text, sizeof text, "ET_SETHEADING: %d  (%d)", a[0], age);
      break;
    case 32:
      std::snprintf(text, sizeof text, "ET_SET_HULL: %d  (%d)", a[0], age);
      break;
    case 34:
      std::snprintf(text, sizeof text, "ET_SET_POWER: %d  (%d)", a[0], age);
      break;
    case 36:
      std::snprintf(text, sizeof text, "ET_LAY_REQUEST: *NO FUNCTION* (%d)", age);
      break;
    case 39:
      std::snprintf(text, sizeof text, "ET_NOTIFYWHEN: event: %d  (%d)", a[0], age);
      break;
    case 51:
      std::snprintf(text, sizeof text, "ET_HASMODULE: mod %d  (%d)", a[0], age);
      break;
    default:
      std::snprintf(text, sizeof text, "UNKNOWN SCRIPT COMMAND: %d Args: %d %d %d  (%d)", c.command,
                    a[0], a[1], a[2], age);
      break;
  }
  return text;
}

// Only the primary fire control and motion print a report here.
void AICORE::Dump() const {
  DebugPrint("================================================================\n");
  DebugPrint("Full AICORE data dump.\n");
  if (primary_) primary_->Report();
  if (motion_) motion_->Report();
}
