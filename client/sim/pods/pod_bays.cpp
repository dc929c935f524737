/*
 * Manages a pod's module bays. Modules come in through PodUseItem, either directly or by picking
 * up a nearby ground module. ActivateBayModule uses, toggles or selects a module. Modules leave by
 * ejection or by removal, which also strips their status effects. The fields selectedBay,
 * previousBay and shotType are shared state. selectWeapon sets them, and every removal path resets
 * them, so the pod falls back to E_BULLET when its selected weapon goes. In multiplayer games bay
 * choices come from the server, and only the player's own changes are reported back.
 */
#include "client/sim/pods/pod_bays.h"

#include <algorithm>
#include <cstdio>

#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/pod_rules.h"
#include "client/sim/pods/robot.h"
#include "client/sim/world.h"

namespace {

constexpr int32_t kInstallSound = 67;
constexpr int32_t kSelectSound = 65;
constexpr int32_t kDeselectSound = 66;
constexpr int32_t kEjectSound = 63;
constexpr uint32_t kEjectedModuleValue = 200;
constexpr uint32_t kMineValue = 300;
// Passed both as the search radius and squared (4000 × 4000 = 16,000,000) to the world alert.
constexpr int32_t kPickUpRange = 4000;
constexpr uint32_t kModuleSearchFlags = 512;
// The server installs what it finds for the pod (a SETBAY packet back).
constexpr int32_t kPickUpAction = 14;

bool multiplayer() {
  return clientServices().Multiplayer();
}
bool isPlayer(const Robot& pod) {
  return &pod == PlayerRobot();
}
// Only the player's own bay changes go to the server, and not the ones the
// server itself just made (a SETBAY packet).
bool reportsBays(const Robot& pod) {
  return multiplayer() && isPlayer(pod) && !pod.remoteModuleUse;
}
bool oneOf(int32_t type, std::initializer_list<int32_t> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Types a pod may hold two of. BayHasModule refuses a third, while every other type is refused at
// the second.
bool heldTwice(int32_t type) {
  return oneOf(type, {M_TSHIELD, M_REPAIR, M_ROCKEYE, M_MINES, M_MORTAR, M_GRENADES, M_CLUSTER,
                      M_ROLLERS, M_JUMPJET, M_ROCKETFUEL, M_BOMB, M_RESERVE, M_MINESWEEP,
                      M_BLESSING, M_RETRIBUTION, M_MINEMORTAR, M_TROCKET, M_CMORTAR, M_CRATE,
                      M_ALLMIGHTY, M_FLARES});
}
// Installed with bayActive already set. Activating one only shows a message and is never reported
// as a toggle.
bool alwaysActive(int32_t type) {
  return oneOf(type, {M_LONGSHOT, M_DESCRAMBLER, M_ARMOREDHULL, M_HWCAPACITOR, M_HSHIELD,
                      M_MEGACELL});
}
// Every type here is also in toggled, so installing one runs the same toggle as using it.
bool switchedOnAtInstall(int32_t type) {
  return oneOf(type, {M_STEALTH, M_PHAY, M_AUTOREPAIR, M_CLOAK, M_COMBOATTACK});
}
bool toggled(int32_t type) {
  return oneOf(type, {M_RAPIDFIRE, M_STEALTH, M_TRISHOT, M_SPREADSHOT, M_PHAY, M_SHIELDP,
                      M_SDISRUPT, M_REFLECT, M_EXPLOSIVE, M_AUTOREPAIR, M_CLOAK, M_HYPERFIRE,
                      M_COMBOATTACK, M_HYPERPHAY, M_WEAPONRESONATOR, M_DISPERSER});
}
bool oneShot(int32_t type) {
  return oneOf(type, {M_TSHIELD, M_REPAIR, M_JUMPJET, M_DETONATOR, M_RESERVE, M_MINESWEEP,
                      M_TOWERREPAIR, M_TOWERHARDEN, M_LEECH, M_MEGATOWER, M_BLESSING,
                      M_RETRIBUTION, M_ALLMIGHTY, M_INSTANTTOWER, M_MK1, M_MK2, M_MK3});
}


// Choosing the bay that is already selected puts the weapon down and returns the pod to E_BULLET.
// Otherwise the old bay is remembered in previousBay and switched off, so at most one bay is the
// selected weapon.
void selectWeapon(Robot& pod, int32_t bay, int32_t shot) {
  const bool player = isPlayer(pod);
  if (pod.selectedBay == bay) {
    if (player) podServices().SfxAt(kDeselectSound, pod.position);
    pod.bayActive[bay] = 0;
    pod.selectedBay = -1;
    pod.shotType = E_BULLET;
    return;
  }
  if (player) podServices().SfxAt(kSelectSound, pod.position);
  pod.previousBay = pod.selectedBay;
  if (pod.previousBay >= 0) {
    pod.bayActive[pod.previousBay] = 0;
    if (reportsBays(pod)) podServices().SendUseModBay(pod, pod.previousBay);
  }
  pod.bayActive[bay] = 1;
  pod.shotType = shot;
  pod.selectedBay = bay;
}

}  // namespace

void EmptyBay(Robot& pod, int32_t bay) {
  if (bay < 0 || bay >= kBayCount) return;
  pod.bays[bay] = TypeDesc();
  pod.bayActive[bay] = 0;
  pod.bayFixedMark[bay] = 0;
}

// The type is read before EmptyBay clears it, because RemoveModuleEffects needs it.
void RemoveBayModule(Robot& pod, int32_t bay) {
  if (bay < 0 || bay >= kBayCount || pod.bays[bay].type == 0) return;
  const int32_t type = pod.bays[bay].type;
  EmptyBay(pod, bay);
  RemoveModuleEffects(pod, type);
  if (pod.selectedBay == bay) {
    pod.selectedBay = -1;
    pod.shotType = E_BULLET;
  }
  if (pod.previousBay == bay) pod.previousBay = -1;
}

int32_t FirstFreeBay(const Robot& pod) {
  // Bounded by both the pod's own bay count and the array size, so a bayCount above kBayCount is
  // still safe to scan.
  const int32_t usable = std::min(pod.bayCount, kBayCount);
  for (int32_t bay = 0; bay < usable; ++bay)
    if (pod.bays[bay].type == 0) return bay;
  return -1;
}

bool BayHasModule(const Robot& pod, int32_t type) {
  if (type == M_CONTAINER || type == M_PCRATE) return false;
  int32_t held = 0;
  // All kBayCount bays are counted, not just the usable ones. For example, with M_MINES in two
  // bays the count is 2 and a third install is refused.
  for (const TypeDesc& b : pod.bays) held += b.type == type;
  return held >= (heldTwice(type) ? 2 : 1);
}

int32_t PodUseItem(Robot& pod, int32_t type, int32_t amount, int32_t bay, int32_t fixedMark) {
  const bool net = multiplayer();
  // In multiplayer games M_NONE is the server telling the client to clear a bay.
  if (type == M_NONE && net) {
    if (bay >= 0 && bay < kBayCount) EmptyBay(pod, bay);
    return 0;
  }
  // Only types strictly between M_RAPIDFIRE and M_LASTMODULE are accepted. Anything else returns 0
  // without changing the pod.
  if (type <= M_RAPIDFIRE || type >= M_LASTMODULE) return 0;
  // Superseded modules are removed before a bay is chosen. A combo module can therefore take a bay
  // its parts just freed, and the removal stands even if the install is then refused.
  if (type == M_HYPERPHAY) RemoveAllOfType(pod, M_PHAY);
  if (type == M_COMBOATTACK)
    for (int32_t part : {M_RAPIDFIRE, M_LONGSHOT, M_SHIELDP, M_SDISRUPT})
      RemoveAllOfType(pod, part);
  if (type == M_COMBODEFENSE)
    for (int32_t part : {M_STEALTH, M_ARMOREDHULL, M_HSHIELD}) RemoveAllOfType(pod, part);
  // Online, the server's bay is used as given, with no duplicate check. Offline, the first free
  // bay is chosen, and a type held to its limit is refused.
  if (net) {
    if (bay < 0 || bay >= kBayCount) return 0;
  } else {
    bay = FirstFreeBay(pod);
    if (bay < 0 || BayHasModule(pod, type)) return 0;
  }
  pod.status = PodRules::ModuleFlags(pod, type, pod.status, true);
  if (pod.ai) {
    const ModuleCapability pair = CapabilityOf(type);
    pod.ai->SetWeaponFlags(pair.weapon, pair.utility);
  }
  // The fixed mark and a cleared active flag are stored with the module, so nothing left from the
  // bay's previous module carries over.
  pod.bays[bay].Fill(type, amount, 0);
  pod.bayFixedMark[bay] = fixedMark;
  pod.bayActive[bay] = 0;
  if (alwaysActive(type))
    pod.bayActive[bay] = 1;
  else if (switchedOnAtInstall(type))
    ActivateBayModule(pod, bay);
  RefreshWeapon(pod);
  podServices().SfxAt(kInstallSound, pod.position);
  return 1;
}

void ActivateBayModule(Robot& pod, int32_t bay) {
  if (!BayIndexValid(pod, bay)) return;
  const int32_t type = pod.bays[bay].type;
  if (type == 0) return;
  const bool net = multiplayer();
  // The use is reported before any branch runs, so an always-active module is reported too.
  if (reportsBays(pod)) podServices().SendUseModBay(pod, bay);
  // Branch order matters: toggled types are checked first, then always-active, then one-shot, then
  // mines, rocket fuel and weapons.
  if (toggled(type)) {
    pod.bayActive[bay] = PodRules::Toggle(pod, type, pod.bayActive[bay] != 0) ? 1 : 0;
  } else if (alwaysActive(type)) {
    if (isPlayer(pod)) GameMessage("Always active.");
    return;
  } else if (oneShot(type)) {
    // Online, only the jump jet sends anything, and the module stays until the server answers.
    // Offline, the power is used at once and the module removed, except M_ALLMIGHTY, which stays
    // in its bay.
    if (net) {
      if (type == M_JUMPJET) podServices().SendJump(pod);
    } else {
      UsePowerAction(pod, bay);
      if (type != M_ALLMIGHTY) RemoveBayModule(pod, bay);
    }
  } else if (type == M_MINES) {
    const WorldPoint at = PodAimPoint(pod);
    // The mine is placed only when the world is initialised, but a charge is spent either way.
    if (World::initialised())
      World::CreateEntity(E_MINE1, 0, -1, at.x, at.y, at.z, pod.heading, pod.pitch, 0, pod.id,
                          kMineValue, pod.team);
    UseCharge(pod, bay);
  } else if (type == M_ROCKETFUEL) {
    // Rocket fuel toggles the hover jet and does nothing while the jump jet is on.
    if (!(pod.status & S_JUMPJET)) {
      if (pod.bayActive[bay]) {
        pod.bayActive[bay] = 0;
        pod.status &= ~static_cast<uint32_t>(S_HOVERJET);
      } else {
        pod.bayActive[bay] = 1;
        HoverOn(pod);
      }
    }
  } else if (const int32_t shot = ShotForModule(type, pod.team)) {
    selectWeapon(pod, bay, shot);
  }
  RefreshWeapon(pod);
}

void EjectBayModule(Robot& pod, int32_t bay) {
  if (!BayIndexValid(pod, bay)) return;
  const int32_t type = pod.bays[bay].type;
  // Empty bays, M_ALLMIGHTY and pods whose deathState is nonzero cannot eject.
  if (type == 0 || type == M_ALLMIGHTY || pod.deathState != 0) return;
  const WorldPoint at = PodAimPoint(pod);
  const int32_t made = World::CreateEntity(E_MODULE, type, -1, at.x, at.y, at.z, pod.heading,
                                           pod.pitch, 0, pod.id, kEjectedModuleValue, pod.team);
  // A full module pool keeps the module in its bay.
  if (made < 0) return;
  if (!multiplayer()) MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_DROPMOD, pod.id, type);
  podServices().SfxAt(kEjectSound, pod.position);
  // The count is copied to the new ground module before the bay is emptied below.
  SetModuleAmount(made, pod.bays[bay].count);
  if (isPlayer(pod)) {
    if (type == M_BOMB) {
      GameMessage("Charge set.");
    } else {
      char text[96];
      std::snprintf(text, sizeof text, "Ejected %s from bay %d", TypeDisplayName(type), bay + 1);
      GameMessage(text);
    }
  }
  if (pod.selectedBay == bay) {
    pod.selectedBay = -1;
    pod.shotType = E_BULLET;
  }
  if (pod.previousBay == bay) pod.previousBay = -1;
  if (isPlayer(pod)) podServices().SendEject(pod, bay);
  EmptyBay(pod, bay);
  RemoveModuleEffects(pod, type);
  // After an ejection, the bay used before is activated again if it still holds a module.
  // Otherwise previousBay is cleared.
  if (pod.previousBay >= 0) {
    const int32_t previous = pod.previousBay;
    if (pod.bays[previous].type != 0)
      ActivateBayModule(pod, previous);
    else
      pod.previousBay = -1;
  }
  RefreshWeapon(pod);
}

// Scans all kBayCount bays and removes only the first match, so RemoveAllOfType repeats it until
// it returns -1.
int32_t RemoveModuleType(Robot& pod, int32_t type) {
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    if (pod.bays[bay].type != type) continue;
    RemoveBayModule(pod, bay);
    return bay;
  }
  return -1;
}

void RemoveAllOfType(Robot& pod, int32_t type) {
  while (RemoveModuleType(pod, type) >= 0) {
  }
}

void PickUpModule(int32_t podId) {
  Robot* found = FindPod(podId);
  if (!found) return;
  Robot& pod = *found;
  const bool player = isPlayer(pod);
  // In multiplayer games the player only asks the server, and the SETBAY reply installs the
  // module.
  if (multiplayer()) {
    if (player) podServices().SendAction(pod, kPickUpAction, 0);
    return;
  }
  if (FirstFreeBay(pod) < 0) {
    if (player) GameMessage("Module bays are full");
    return;
  }
  // The candidate fields are cleared before the search, so results from an earlier search are
  // never reused. A pickup candidate is preferred over the pod's own dropped module.
  pod.pickupCandidate = -1;
  pod.ownDropCandidate = -1;
  pod.modulesInRange = 0;
  if (World::initialised())
    World::AlertByKind(pod.handle, pod.position, kPickUpRange,
                       int64_t{kPickUpRange} * kPickUpRange, kModuleSearchFlags, pod.id);
  const int32_t taken = pod.pickupCandidate >= 0 ? pod.pickupCandidate : pod.ownDropCandidate;
  auto* object = taken >= 0
                     ? reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(taken, MSG_RPHYSICS))
                     : nullptr;
  if (!object) {
    if (player)
      GameMessage(pod.modulesInRange > 0 ? "No useful modules found." : "No modules in range.");
    return;
  }
  const int32_t type = object->subtype;
  const int32_t amount = object->typeDesc.count;
  // The ground module goes only once the pod took it.
  if (!PodUseItem(pod, type, amount, -1, 0)) {
    if (player) GameMessage("No useful modules found.");
    return;
  }
  if (player) {
    char text[96];
    std::snprintf(text, sizeof text, "Installed %s module.", TypeDisplayName(type));
    GameMessage(text);
  }
  // Notifications are cleared before the ground module is destroyed.
  object->damageNotify = 0;
  object->destroyNotify = 0;
  IdRegistry::SendToId(taken, MSG_DESTROY, -2);
  MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_PICKUPMOD, pod.id, type);
}

int32_t ShotForModule(int32_t module, int32_t team) {
  switch (module) {
    case M_ROCKEYE: return E_ROCKEYE;
    case M_MORTAR: return E_MORTAR;
    // Grenades and rollers offset their shot by team, so team 2 fires E_GRENADE1 + 2.
    case M_GRENADES: return E_GRENADE1 + team;
    case M_CLUSTER: return E_CLUSTER;
    case M_ROLLERS: return E_ROLLER1 + team;
    case M_PULSE: return E_PULSE;
    case M_MASSDRIVER: return E_MASS;
    case M_PLASMA: return E_PLASMA;
    case M_PROTON: return E_PROTON;
    case M_GAUSS: return E_GAUSS;
    case M_MINEMORTAR: return E_MMORTAR;
    case M_TROCKET: return E_TROCKET;
    case M_CMORTAR: return E_CMORTAR;
    case M_PHASER: return E_PHASER;
    case M_FLARES: return E_FLARE;
    default: return 0;
  }
}

// E_PULSE maps to E_B4FLASH, and other non-bullet shots pass through unchanged. A bullet maps by
// team: team 8 gets E_B1FLASH like team 1, and team 4 keeps E_BULLET.
int32_t AiWeaponForShot(int32_t shot, int32_t team) {
  if (shot == E_PULSE) return E_B4FLASH;
  if (shot != E_BULLET) return shot;
  switch (team) {
    case 0: case 7: return E_B5FLASH;
    case 1: case 8: return E_B1FLASH;
    case 2: case 9: return E_B2FLASH;
    case 3: case 10: return E_B3FLASH;
    default: return E_BULLET;
  }
}
