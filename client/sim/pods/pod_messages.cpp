// Messages to pods, their action events, destruction, and the orders and
// reports around them.
#include "client/sim/pods/pod_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/render_services.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

// A module at this distance or farther from the pod is ignored by onInRange; a closer one is
// counted in modulesInRange whether or not the pod can use it.
constexpr int32_t kModuleSearchRange = 4000;
// A usable module the pod owns that is younger than this age becomes ownDropCandidate instead of
// pickupCandidate, which keeps the pod's own fresh drop apart from ordinary pickups.
constexpr int32_t kOwnDropTicks = 450;
// The death state a player's pod takes when it dies in multiplayer; every other death sets -1, 0
// or 1.
constexpr int32_t kRespawnDeathTicks = 180;
// Percent of the class energy maximum that the player's pod gets when it dies in multiplayer.
constexpr int32_t kRespawnEnergyPercent = 50;
// jumpTimer given by action event 11.
constexpr int32_t kHoverJumpTicks = 40;
// Sender id that ReceiveChatText never looks up as a pod and treats as the server.
constexpr int32_t kServerSender = -1;
constexpr int32_t kServerColour = 6;
constexpr int32_t kModuleColour = 4;

// Keeps the low 32 bits of a message word, going through unsigned types; a word whose low bits are
// 0xFFFFFFFF gives -1.
int32_t word(MsgWord w) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(w)));
}

bool multiplayer() {
  return clientServices().Multiplayer();
}

// Precondition: values has at least four entries (the hull and shield arrays); only the first four
// are read.
int32_t lowest(const int32_t* values) {
  return *std::min_element(values, values + 4);
}

// Only mk2 and mk3 have their own height; every other class, mk1 included, uses the mk1 value.
int32_t jumpStrength(int32_t podClass) {
  switch (podClass) {
    case E_POD_MK2:
      return gValues.jump_height_mk2;
    case E_POD_MK3:
      return gValues.jump_height_mk3;
    default:
      return gValues.jump_height_mk1;
  }
}

// Argument 0 carries the object pointer. Each later in-range message overwrites the candidate, so
// the last usable module reported wins.
void onInRange(Robot& pod, const MsgArgs& a) {
  const auto* object = reinterpret_cast<const PhysicalObject*>(a[0]);
  if (!object) return;
  if (IntDistance(pod.position, object->position) >= kModuleSearchRange) return;
  ++pod.modulesInRange;
  // The count above already includes modules the pod cannot use; only usable ones become
  // candidates.
  if (!podServices().CanUseModule(pod, object->subtype)) return;
  if (object->owner == pod.id && object->age < kOwnDropTicks)
    pod.ownDropCandidate = object->id;
  else
    pod.pickupCandidate = object->id;
}

// Argument 0 selects the action and argument 1 is its value; unknown codes do nothing, and the 0
// it returns is discarded by the handler.
MsgWord onScriptEvent(Robot& pod, const MsgArgs& a) {
  const int32_t value = word(a[1]);
  switch (word(a[0])) {
    case 19:
      if (pod.isPlayer) {
        MessageSystem::Send(pod.handle, MSG_TARGETLIST);
        StoreCurrentTarget(value);
      }
      break;
    case 21:
      if (pod.isPlayer && TeamCornerFlag(pod.team)) World::DropshipToTeamCorner(&pod);
      break;
    case 32:
      // Every hull section gets the same value, with no per-section scaling.
      std::fill(std::begin(pod.power.hulls), std::end(pod.power.hulls), value);
      break;
    case 33:
      std::fill(std::begin(pod.power.shields), std::end(pod.power.shields), value);
      break;
    case 34:
      pod.SetEnergy(value);
      break;
    case 52:
      podServices().SetHold(pod, value);
      break;
    default:
      break;
  }
  return 0;
}

// The branches are checked in order, so an eject answer of 1 or 2 takes precedence over any
// killer, and a killer on the pod's own team index gets the self-kill text.
void announceDestruction(Robot& pod, int32_t killerId, int32_t ejectAnswer) {
  char text[320];
  // A pod that killed itself skips the lookup, so it is handled by the self-kill branch and not by
  // the killer branches.
  const Robot* killer = killerId != pod.id ? FindPod(killerId) : nullptr;
  if (ejectAnswer == 1) {
    std::snprintf(text, sizeof text, "%s ejected!", pod.pilotName);
  } else if (ejectAnswer == 2) {
    std::snprintf(text, sizeof text, "%s was destroyed!", pod.pilotName);
  } else if (killerId == pod.id) {
    std::snprintf(text, sizeof text, "%s killed himself.", pod.pilotName);
  } else if (!killer) {
    std::snprintf(text, sizeof text, "%s was destroyed.", pod.pilotName);
  } else if (pod.isPlayer) {
    std::snprintf(text, sizeof text, "You $5were destroyed by $%d%s.",
                  PhysicalObject::TeamIndex(killer->team) + 1, killer->pilotName);
  } else if (PhysicalObject::TeamIndex(killer->team) == PhysicalObject::TeamIndex(pod.team)) {
    std::snprintf(text, sizeof text, "%s killed himself.", pod.pilotName);
  } else {
    std::snprintf(text, sizeof text, "%s $5was destroyed by $%d%s.", pod.pilotName,
                  PhysicalObject::TeamIndex(killer->team) + 1, killer->pilotName);
  }
  GameMessage(text);
}

// Only a locally caused event is passed to SendAction; an event that came from the network is not
// echoed back.
void sendOn(Robot& pod, int32_t event, int32_t argument, bool remote) {
  if (!remote) podServices().SendAction(pod, event, argument);
}

}  // namespace

// A null pod, or a pod inside a dropship, answers 0 without either handler running.
MsgWord RobotMessageHandler(void* object, int32_t kind, const MsgArgs& a) {
  auto* pod = static_cast<Robot*>(object);
  if (!pod || pod->insideDropship) return 0;
  PodServices& s = podServices();
  // The base object and the AI both see every message; a nonzero base answer wins over the AI's.
  // Cases that return directly replace it.
  const MsgWord base = pod->PhysicalObject::OnMessage(kind, a);
  const MsgWord fromAi = pod->ai ? pod->ai->OnMessage(kind, a) : 0;
  MsgWord result = base != 0 ? base : fromAi;
  switch (kind) {
    case MSG_INRANGE:
      onInRange(*pod, a);
      break;
    case MSG_DESTROY:
      // PodDestroyed ignores a pod that is already dying or dead, so repeated destroy messages are
      // harmless here.
      PodDestroyed(pod, word(a[0]), word(a[1]));
      break;
    // Codes 48, 49 and 50 answer the lowest shield, the lowest hull and the energy; any other code
    // falls through to the combined answer.
    case MSG_QUERY:
      switch (word(a[0])) {
        case 48:
          return lowest(pod->power.shields);
        case 49:
          return lowest(pod->power.hulls);
        case 50:
          return pod->Energy();
        default:
          break;
      }
      break;
    case MSG_DAMAGE:
    case MSG_EDAMAGE:
      s.TakeDamage(*pod, word(a[0]), word(a[1]), word(a[2]), word(a[3]), word(a[4]));
      break;
    case MSG_TEVENT:
      // Bailing is acted on only in single-player: the marker and grid entry are hidden, and
      // ScheduleScriptShutdown is called with 120.
      if (word(a[1]) == MSG_BAIL && !multiplayer()) {
        pod->markerVisible = 0;
        HidePodGridEntry(*pod);
        s.ScheduleScriptShutdown(120);
      }
      break;
    case MSG_ADDMOD: {
      // A free bay among those the pod has, as fitting the module needs.
      if (FirstFreeBay(*pod) < 0) return 0;
      // Answers 1 once UseItem has been called; when FirstFreeBay finds no free bay, it answers 0
      // without calling it.
      s.UseItem(*pod, -1, word(a[0]), word(a[1]), word(a[2]));
      return 1;
    }
    case MSG_DELMOD:
      s.RemoveModule(*pod, word(a[0]));
      break;
    case MSG_SCRIPTEVENT:
      onScriptEvent(*pod, a);
      break;
    case MSG_NEXTDEST:
      if (pod->isPlayer) s.SetMarkedPoint(*pod, word(a[0]), word(a[1]), word(a[2]), word(a[3]));
      break;
    case MSG_WEAPONSELECT:
      s.SelectWeaponByShot(*pod, word(a[0]));
      break;
    case MSG_OBJECTGONE:
      // The target is cleared only when the gone object is the current one. The HUD target panel
      // is invalidated unless the object was a module; a null pointer also invalidates it.
      if (pod->isPlayer && word(a[0]) == CurrentTarget()) {
        StoreCurrentTarget(-1);
        const auto* gone = reinterpret_cast<const PhysicalObject*>(a[1]);
        if (!gone || gone->type != E_MODULE) HudLink::Invalidate(HudPanelId::Target);
      }
      break;
    case MSG_DISABLEMODIFIERS:
      s.DisableModifiers(*pod);
      break;
    case MSG_ENABLEMODIFIERS:
      s.EnableModifiers(*pod, static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]));
      break;
    case MSG_ACTION:
      SendActionEvent(pod->id, word(a[0]), word(a[1]), false);
      break;
    case MSG_INVFILE:
      s.WritePodSlot(*pod, reinterpret_cast<void*>(a[0]));
      break;
    case MSG_RVORANPOD:
      // Answers the pod record itself as a message word, so a sender holding only the handle can
      // reach the Robot.
      return reinterpret_cast<MsgWord>(pod);
    case MSG_DROPSHIPDETATCH:
      s.LeaveDropship(*pod);
      break;
    case MSG_DROPSHIPATTACH:
      // A null carrier pointer is ignored rather than dereferenced.
      if (a[0] != 0) {
        const auto* carrier = reinterpret_cast<const PhysicalObject*>(a[0]);
        s.AttachToDropship(*pod, carrier->id, word(a[1]));
      }
      break;
    case MSG_CHATTER:
      // The team picks the voice group as it picked the pod's voice: team 0
      // speaks with the four voices of group 0, every other with group 3.
      if (pod->IsPlayerTeam()) s.SquadAck(pod->squadVoice, word(a[0]), pod->team, pod->pilotName);
      break;
    default:
      break;
  }
  return result;
}

// Marks the event as remote, so SendActionEvent applies it without sending it again.
void NetActionEvent(PhysicalObject& pod, int32_t a, int32_t b) {
  SendActionEvent(pod.id, a, b, true);
}

// All conditions must hold: the pod exists, no jump is underway, groundState is 1, the game is not
// paused, and neither jet status bit is set.
bool PodCanJump(const Robot* pod) {
  return pod && !pod->JumpUnderway() && pod->groundState == 1 && !gAppState.paused &&
         !(pod->status & (S_HOVERJET | S_JUMPJET));
}

void SendActionEvent(int32_t id, int32_t event, int32_t argument, bool remote) {
  Robot* pod = FindPod(id);
  // An id with no pod record is only logged.
  if (!pod) {
    DebugPrint("Observer's can't send action events.\n");
    return;
  }
  // The player's record, while observing, passes only event 13; every other event is dropped.
  if (pod == PlayerRobot() && gPlayerIsObserver && event != 13) return;
  PodServices& s = podServices();
  switch (event) {
    // Events 1, 2, 3, 7 and 8 each apply one impulse bit, most with a sound at the pod, and are
    // forwarded only when local.
    case 1:
      pod->Impulse(0x1);
      s.SfxAt(30, pod->position);
      sendOn(*pod, event, argument, remote);
      break;
    case 2:
      pod->Impulse(0x4);
      sendOn(*pod, event, argument, remote);
      break;
    case 3:
      pod->Impulse(0x2);
      s.SfxAt(31, pod->position);
      sendOn(*pod, event, argument, remote);
      break;
    case 7:
      pod->Impulse(0x8);
      s.SfxAt(16, pod->position);
      sendOn(*pod, event, argument, remote);
      break;
    case 8:
      pod->Impulse(0x10);
      s.SfxAt(16, pod->position);
      sendOn(*pod, event, argument, remote);
      break;
    case 4: {
      // The jump check applies to remote jumps as well, so a remote jump that arrives while the
      // pod is airborne is dropped.
      if (!PodCanJump(pod)) return;
      if (!remote) {
        // A local jump pays jumpCost and is sent. If payment fails, multiplayer refuses the jump,
        // while single-player jumps anyway. A remote jump neither pays nor sends.
        if (s.PayEnergy(*pod, pod->jumpCost)) {
          s.SendJump(*pod);
        } else if (multiplayer()) {
          return;
        }
      }
      // Computed in 64 bits and clamped, so a negative product gives 0. Example: height 150, jump
      // 200 gives v 300, so velocity[1] becomes -300. The push is stored negative, as in event 11.
      const int64_t v = int64_t{jumpStrength(PodClass(pod))} * gValues.jump / 100;
      pod->velocity[1] = static_cast<int32_t>(-std::clamp<int64_t>(v, 0, INT32_MAX));
      pod->StartRise();
      pod->groundState = 0;
      pod->jump = 4;
      break;
    }
    // Switches the hover jet for the jump jet and turns off the rocket fuel module. There is no
    // PodCanJump check, no payment and no forwarding.
    case 11:
      pod->status &= ~S_HOVERJET;
      s.SwitchOffModule(*pod, M_ROCKETFUEL);
      pod->status |= S_JUMPJET;
      pod->velocity[1] = -gValues.jump;
      pod->jumpTimer = kHoverJumpTicks;
      pod->StartRise();
      pod->groundState = 0;
      pod->jump = 11;
      break;
    // A local 13 is sent; a remote 13 ends the game with code 9 only on the player's record.
    case 13:
      if (!remote) {
        s.SendAction(*pod, event, argument);
      } else if (pod->isPlayer) {
        s.AppEndGame(9, 0, nullptr);
      }
      break;
    default:
      break;
  }
}

void PodDestroyed(Robot* pod, int32_t killerId, int32_t ackId) {
  if (!pod) return;
  // A pod is destroyed once: a second destroy message (a late hit, the
  // player's self-destruct key after the pod fell) finds it dying or dead
  // and changes nothing, so its death, kill and ejected pilot count once.
  // A respawn (a drop-in) clears the death state and makes it mortal again.
  if (pod->deathState != 0 || !pod->alive) return;
  // From here each branch sets deathState, and the guard above reads it, so only the first destroy
  // message gets this far.
  PodServices& s = podServices();
  const bool mp = multiplayer();
  const bool cutScene = s.CutScene();
  pod->markerVisible = 0;
  if (pod->isPlayer) {
    if (cutScene) pod->insideDropship = 1;
    StoreCurrentTarget(-1);
    if (mp) {
      pod->deathState = kRespawnDeathTicks;
      // Half the class's own energy maximum: a maximum a module raised goes
      // with the module at the drop-in.
      const Rules::PodClass& c = Rules::PodClassValues(pod->power, gValues, PodClass(pod));
      // Computed in 64 bits: for example, an energyMax of 1000 gives 500.
      pod->SetEnergy(static_cast<int32_t>(int64_t{c.energyMax} * kRespawnEnergyPercent / 100));
    } else {
      // Single-player scripts are told of the player's death through a broadcast to the script
      // class.
      MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_DESTROY, pod->id, killerId);
      pod->deathState = -1;
    }
  } else {
    if (CurrentTarget() == pod->id) StoreCurrentTarget(-1);
    if (mp) {
      pod->deathState = -1;
    } else if (cutScene) {
      pod->deathState = 0;
      if (pod->ai) pod->ai->Release();
      pod->alive = 0;
    } else {
      pod->deathState = 1;
    }
  }
  // The acknowledgement id is stored and flagged as owed for every destroyed pod.
  pod->ackId = ackId;
  pod->ackOwed = 1;
  // A kill is credited only to a different pod on a different team index; self-kills and kills
  // within a team are credited to nobody.
  Robot* killer = killerId != pod->id ? FindPod(killerId) : nullptr;
  if (killer && PhysicalObject::TeamIndex(killer->team) != PhysicalObject::TeamIndex(pod->team)) {
    // The kill reaches the killer's traits too: the results read the
    // pilots from the traits, and a kill kept only in the record would be
    // lost there.
    if (killer->ai) killer->ai->GivePilotValues(killer->pilot);
    ++killer->pilot[kKills];
    if (killer->ai) killer->ai->TakePilotValues(killer->pilot);
    // The victim's traits are refreshed from its record only on a cross-team kill.
    if (pod->ai) pod->ai->TakePilotValues(pod->pilot);
  }
  // Without an AI the answer is 0. An answer of 1 always ejects, 2 never does, and any other value
  // leaves it to one random bit, for a 50% chance.
  const int32_t answer = pod->ai ? pod->ai->EjectAnswer() : 0;
  announceDestruction(*pod, killerId, answer);
  ++pod->deathCount;
  // A cut-scene death only plays an impulse and a sound, with no eject, explosion, scattering or
  // effects.
  if (cutScene) {
    pod->Impulse(0x1);
    s.SfxAt(30, pod->position);
  } else {
    const bool ejects = answer == 1 || (answer != 2 && (randomNext() & 1) != 0);
    // Only player-team pods record an ejected pilot; the text is shown only in single-player.
    if (ejects && pod->IsPlayerTeam()) {
      if (!mp) {
        char text[192];
        std::snprintf(text, sizeof text, "%s ejected!", pod->pilotName);
        GameMessage(text);
      }
      s.RecordEjectedPilot(*pod);
    }
    // An unseen pod does not break up; altModel selects the team model variant passed on.
    if (pod->visible) pod->Explode(pod->id, pod->team, pod->altModel != 0, false);
    if (!mp) ScatterModules(*pod);
    // The effects are spawned only once the world is initialised, which covers deaths during load
    // or shutdown.
    if (World::initialised()) {
      World::SpawnEffect(154, pod->position.x, pod->position.y, pod->position.z, 0, 0);
      World::SpawnEffect(162, pod->position.x, pod->position.y, pod->position.z, 0, 0);
    }
  }
  // AppEndGame(0, ...) runs after every destruction that passes the guard, whatever the branch.
  if (!mp) s.SquadCheck();
  s.RecomputeDerived(*pod);
  s.AppEndGame(0, 0, nullptr);
}

void ReceiveChatText(int32_t sender, const char* text) {
  if (!text) return;
  char line[512];
  // The server id is never looked up as a pod, so it falls through to the server path below.
  const Robot* pod = sender != kServerSender ? FindPod(sender) : nullptr;
  // An observer speaks only when no pod has its id; it is coloured as the observer team.
  if (const ObserverEntry* observer = ObserverList::Find(sender); observer && !pod) {
    std::snprintf(line, sizeof line, "%s: %s", observer->name.c_str(), text);
    GameMessage(line, true, PhysicalObject::TeamIndex(kObserverTeam) + 1);
    return;
  }
  if (pod) {
    // Text from a dead pod is dropped silently.
    if (!pod->alive) return;
    std::snprintf(line, sizeof line, "%s: %s", pod->pilotName, text);
    GameMessage(line, true, PhysicalObject::TeamIndex(pod->team) + 1);
    return;
  }
  // Without a sender pod only the server speaks; a text from an id that is
  // not known here is dropped, so no peer can pass itself off as the server.
  if (multiplayer() && sender != kServerSender) return;
  // Plain server text is shown as it is. A line starting with a slash is tried first as a game
  // value, then as a config line.
  if (text[0] != '/') {
    GameMessage(text, true, kServerColour);
    return;
  }
  // The slash is skipped, so "/x 5" is parsed as "x 5".
  if (SetValueLine(text + 1)) {
    GameMessage("Game Value set.");
  } else if (SetConfigLine(text + 1)) {
    GameMessage("Pref Value set.");
  } else {
    GameMessage("Unable to parse game value.");
  }
}

void SelectWaypoint(int32_t index) {
  Robot* pod = PlayerRobot();
  if (!pod || !pod->ai) return;
  // The index is zero-based and shown one-based; an index outside the AI's path is ignored.
  if (index < 0 || index >= pod->ai->PathLength()) return;
  pod->ai->TakeWaypoint(index);
  char text[64];
  std::snprintf(text, sizeof text, "Waypoint %d selected.", index + 1);
  GameMessage(text);
}

void AttackOrderMessage(Robot* pod, bool force) {
  if (!pod || !pod->ai) return;
  // force skips the readiness check but not the player-team exclusion below.
  if (!force && !pod->ai->ReadyForAttackOrder()) return;
  if (pod->IsPlayerTeam()) return;
  // Targets the last attacker when its id is positive; otherwise it targets the player.
  const int32_t target = pod->lastAttacker > 0 ? pod->lastAttacker : gPlayerId;
  pod->ai->Attack(target);
  DebugPrint("%s now attacking %d.", pod->pilotName, target);
}

// viewed makes the text appear once per target change. lastAnnounced gives "reacquired" on a
// return: X, none, X says reacquired, while X, Y, X says selected.
void AnnounceTarget() {
  static int32_t lastAnnounced = -1;
  static int32_t viewed = -1;
  if (!PlayerRobot() || CurrentTarget() == viewed) return;
  viewed = CurrentTarget();
  if (viewed == -1) {
    GameMessage("No target selected.");
    return;
  }
  const auto* target =
      reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(viewed, MSG_RPHYSICS));
  if (!target) return;
  char text[192];
  const Robot* targetPod = target->type == E_VORANPOD ? FindPod(viewed) : nullptr;
  const char* name = targetPod ? targetPod->pilotName : TypeCodeName(target->type);
  const bool again = viewed == lastAnnounced;
  if (target->type == E_MODULE) {
    TypeDesc desc;
    desc.Fill(target->subtype, 0, 0);
    std::snprintf(text, sizeof text, "$%d%s module $5%s as current target.", kModuleColour,
                  desc.name ? desc.name : "", again ? "reacquired" : "selected");
  } else {
    std::snprintf(text, sizeof text, "$%d%s $5%s as current target.",
                  PhysicalObject::TeamIndex(target->team) + 1, name ? name : "",
                  again ? "reacquired" : "selected");
  }
  GameMessage(text);
  // The HUD target panel is refreshed only on a new selection, not on a reacquire.
  if (!again) HudLink::Invalidate(HudPanelId::Target);
  lastAnnounced = viewed;
}

void RobotReport(const Robot* pod) {
  if (!pod) return;
  DebugPrint("Robot report.\n");
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    // Bays are printed one-based, with active set to 1 only for activeBay.
    const TypeDesc& b = pod->bays[bay];
    DebugPrint("BAY %d : %s %d active %d\n", bay + 1, b.name ? b.name : "", b.count,
               bay == pod->activeBay ? 1 : 0);
  }
}

// Falls back to the player's pod when id names no pod; it answers -1 only when neither exists, and
// otherwise the followed pod's id.
int32_t FollowPodView(int32_t id, PodEye* eye) {
  Robot* player = PlayerRobot();
  Robot* pod = FindPod(id);
  if (!pod) pod = player;
  if (!pod) return -1;
  // An observer's record goes where it watches (its position is what the
  // server and the sounds hear); a playing pod stays where it stands while
  // the view looks elsewhere.
  if (player && pod != player && gPlayerIsObserver) {
    player->position = pod->position;
    player->saved = pod->position;
    player->heading = pod->heading;
  }
  if (eye) {
    eye->x = pod->position.x;
    eye->y = pod->position.y;
    eye->z = pod->position.z;
    eye->heading = pod->heading;
    // Example: a pitch of 100 with wobble[0] of 40 gives an eye pitch of 110.
    eye->pitch = pod->pitch + pod->wobble[0] / 4;
  }
  return pod->id;
}
