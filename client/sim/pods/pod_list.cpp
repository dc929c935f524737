#include "client/sim/pods/pod_list.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/shutdown.h"
#include "client/render/obj3d/hierarchy.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/info_box.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_control.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_messages.h"
#include "client/sim/pods/pod_packages.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/sim_state.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"

bool gPlayerIsObserver = false;
int32_t gPlayerTeam = 0;
PhysicalObject* gPlayerPod = nullptr;
int32_t gPlayerId = -1;

namespace {

constexpr int32_t kLateArrivalTicks = 450;
constexpr int32_t kColouredArrivalTick = 601;
constexpr int32_t kCollisionFlags = 421;
// The body's bounds are lowered this far at both vertical ends.
constexpr int32_t kBoxDrop = 510;

struct PodState {
  PooledList<Robot>* list = nullptr;
  // The records by id, beside the list (which keeps their order).
  std::unordered_map<int32_t, Robot*> index;
  Robot* player = nullptr;
  int32_t playerHandle = 0;
  bool teamAltModel = false;
  int32_t voiceCounter = 0;
  // Model sets: "spod", "pod", "hpod" and "gpod".
  const Hierarchy* modelSets[4] = {};
};
PodState gState;

enum ModelSet { kSpod = 0, kPod = 1, kHpod = 2, kGpod = 3 };
// The part set each model set draws with.
constexpr int32_t kPartSetOf[4] = {1, 0, 2, 3};

bool multiplayer() {
  return clientServices().Multiplayer();
}

void copyName(char* target, const char* name) {
  std::snprintf(target, kPilotNameSize, "%s", name && name[0] ? name : "noname");
}

// The class a type code takes its per-class values from: codes that are no
// pod class are treated as the light class.
int32_t classOf(int32_t podType) {
  return podType == E_POD_MK2 || podType == E_POD_MK3 ? podType : E_POD_MK1;
}

void announceArrival(Robot& pod) {
  char text[512];
  const bool observer = pod.team == kObserverTeam;
  const char* name = pod.pilotName;
  if (PodTicks() >= static_cast<uint32_t>(kLateArrivalTicks)) {
    if (observer)
      std::snprintf(text, sizeof text, "%s just arrived as an observer.", name);
    else
      std::snprintf(text, sizeof text, "%s just arrived on the %s team.", name, TeamName(pod.team));
  } else if (pod.isPlayer) {
    char city[64];
    CityDisplayName(gGame.city, city, sizeof city);
    if (observer)
      std::snprintf(text, sizeof text, "Entering %s as an observer.", city);
    else
      std::snprintf(text, sizeof text, "Entering %s on the %s team.", city, TeamName(pod.team));
  } else if (observer) {
    std::snprintf(text, sizeof text, "%s is an observer.", name);
  } else {
    std::snprintf(text, sizeof text, "%s is playing on the %s team.", name, TeamName(pod.team));
  }
  if (multiplayer() && PodTicks() >= static_cast<uint32_t>(kColouredArrivalTick))
    GameMessageColored(text, PhysicalObject::TeamIndex(pod.team) + 1);
  else
    GameMessage(text);
}

// The pod record's set-up, in the order the rest of the client relies on.
int32_t initPod(Robot& pod, int32_t id, const char* name, int32_t team, const WorldPoint* at,
                int32_t podType, bool local) {
  // 1. Fresh remote, slot and pilot values.
  pod.remote = RemoteStatus();
  pod.counters = PodCounters();
  pod.net = NetMotionState();
  pod.remoteTarget = {};
  pod.remoteTargetValid = 0;
  pod.remoteMoved = 0;
  pod.remoteJump = 0;
  pod.slotFilled = 0;
  pod.insideDropship = 0;
  pod.headingMemory = 0;
  std::memset(pod.pilot, 0, sizeof pod.pilot);
  pod.turretHeading = 0;
  pod.turretPitch = 0;
  // 2. Message handle and id.
  pod.handle = MessageSystem::Register(MSG_ROBOT, &pod);
  const bool player = local || (id >= 0 && id == gPlayerId);
  pod.id = IdRegistry::Add(id, pod.handle, E_VORANPOD);
  // 3. The player's own pod.
  if (player) {
    gState.player = &pod;
    gPlayerPod = &pod;
    pod.isPlayer = 1;
    gPlayerTeam = team;
    gState.playerHandle = pod.handle;
    gPlayerId = pod.id;
    podServices().TellPlayerId(pod.id);
    // The player's marker and the pods' markers are object effects.
    podServices().SpawnPlayerMarker(pod);
  }
  // 4. Class.
  pod.type = E_VORANPOD;
  pod.team = team;
  pod.ai.reset();
  SetPodType(&pod, podType);
  // 5. Body, collision and identity.
  const int32_t* bounds = pod.body.GetExtents();
  for (int32_t i = 0; i < 6; ++i) pod.box[i] = bounds ? bounds[i] : 0;
  pod.box[1] += kBoxDrop;
  pod.box[4] += kBoxDrop;
  pod.extents = pod.box;
  if (at) pod.position = *at;
  pod.Reset(0, kCollisionFlags, 30, 10);
  pod.Init(pod.id, E_VORANPOD, podType, team);
  pod.heading = 0;
  pod.pitch = 0;
  if (pod.drive) {
    pod.drive->turnVelocity = 0;
    pod.drive->wantedTurn = 0;
  }
  // The pod's collision entry; it takes part once the pod is placed.
  pod.gridEntry = UnitGrid().Insert(&pod);
  HidePodGridEntry(pod);
  // 6. Home, aim, info box and marker.
  pod.home = pod.position;
  pod.aim = pod.position;
  pod.muzzle = pod.position;
  // 7. The pilot's name (the info box shows it).
  copyName(pod.pilotName, name);
  pod.infoBox = podServices().CreateInfoBox(pod.id, pod.pilotName);
  podServices().SpawnPodMarker(pod);
  pod.markerVisible = 1;
  // 8. Who arrived.
  announceArrival(pod);
  // 9. Placement and the AI core.
  if (at) {
    PlacePod(&pod, at->x, at->y, at->z);
  } else {
    pod.visible = 0;
  }
  pod.ai = podServices().CreateAi(pod);
  // 10. Derived values.
  podServices().RecomputeDerived(pod);
  podServices().AppEndGame(0, 0, nullptr);
  // 11. The squad voice: the shared counter restarts once it has reached
  // (or, after pods of a team with more voices, passed) this team's count.
  if (gState.voiceCounter >= SquadVoiceCount(team)) gState.voiceCounter = 0;
  pod.squadVoice = gState.voiceCounter++;
  // 12. A squad pod named "FULL" keeps its modules.
  pod.modulesKept =
      !pod.isPlayer && pod.IsPlayerTeam() && strcasecmp(pod.pilotName, "FULL") == 0 ? 1 : 0;
  return pod.id;
}

void countPods(int32_t* enemies, int32_t* squad) {
  *enemies = 0;
  *squad = 0;
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    if (!p->IsPlayerTeam())
      ++*enemies;
    else if (!p->isPlayer)
      ++*squad;
  }
}

void reportSurvivors(int32_t removedTeam) {
  int32_t enemies = 0, squad = 0;
  countPods(&enemies, &squad);
  char text[128];
  if (PhysicalObject::TeamIndex(removedTeam) != PhysicalObject::TeamIndex(gPlayerTeam)) {
    if (enemies == 0) {
      podServices().ScriptEndGameOnce(1);
      podServices().AppEndGame(7, 0, "Enemy forces defeated!!");
      GameMessage("Victory!");
    } else if (enemies == 1) {
      GameMessage("Only one enemy voranpod is still alive.");
    } else {
      std::snprintf(text, sizeof text, "%d enemy voranpods are still alive.", enemies);
      GameMessage(text);
    }
  } else if (squad == 0) {
    GameMessage("Your entire squad has been destroyed!");
  } else if (squad == 1) {
    GameMessage("Only one squad member is still alive.");
  } else {
    std::snprintf(text, sizeof text, "%d squad members are still alive.", squad);
    GameMessage(text);
  }
}

// Teardown of a record, without the list.
void tearDown(Robot& pod) {
  pod.Remove(true, true);
  podServices().RemoveInfoBox(pod.infoBox);
  pod.infoBox = 0;
  podServices().RemovePodMarker(pod);
  if (pod.ai) {
    pod.ai->Release();
    pod.ai.reset();
  }
  if (pod.gridEntry) {
    UnitGrid().Remove(pod.gridEntry);
    pod.gridEntry = nullptr;
  }
  IdRegistry::Remove(pod.id);
  MessageSystem::Release(pod.handle);
  pod.handle = 0;
}

// The core's view of the pods.
void coreDraw() {
  // The player's own pod shows only to a camera outside it: the cockpit
  // goes at the end of a mission while the camera stays at the pod's eye,
  // inside the body, which would cover the view from within.
  const bool fromOwnEye = PodLink::FollowPodView() < 0 && !OrbitCameraLink::Active();
  DrawPods(gPlayerId, !fromOwnEye, 0);
}
int32_t corePlayerPodId() {
  return gState.player ? gState.player->id : gPlayerId;
}
bool coreSuspendsScript() {
  return gState.player && gState.player->insideDropship;
}
// The pod the view follows this frame, or -1 while the pilot looks from the
// own pod's eye. A viewed pod that has gone gives the view back.
int32_t coreFollowPodView() {
  const int32_t player = corePlayerPodId();
  const int32_t viewed = GetViewPod();
  if (viewed == player || !FindPod(viewed)) return -1;
  const int32_t followed = FollowPodView(viewed, nullptr);
  return followed == player ? -1 : followed;
}
PodEye coreEyeOf(int32_t id) {
  PodEye eye;
  const Robot* pod = FindPod(id);
  if (!pod) return eye;
  eye.x = pod->position.x;
  eye.y = pod->position.y;
  eye.z = pod->position.z;
  eye.heading = pod->heading;
  eye.pitch = pod->pitch;
  return eye;
}
void coreSetPosition(int32_t id, int32_t x, int32_t y, int32_t z) {
  if (Robot* pod = FindPod(id)) PlacePod(pod, x, y, z);
}
void coreSetType(int32_t id, int32_t type) {
  if (Robot* pod = FindPod(id)) SetPodType(pod, type);
}
int32_t coreCreateNewId(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                        int32_t team) {
  return CreatePodNewId(WorldPoint{x, y, z}, name, team, type);
}
void coreSetTeam(int32_t id, int32_t team) {
  if (Robot* pod = FindPod(id)) pod->SetTeam(team);
}
int32_t corePlayerTeam() {
  return gPlayerTeam;
}
const PodExports kExports = {
    InitPods,         ShutdownPods,    UpdatePods,         coreDraw,
    SetPlayerId,      corePlayerPodId, coreSuspendsScript, coreFollowPodView,
    coreEyeOf,        coreSetPosition, coreSetType,        coreCreateNewId,
    coreSetTeam,      corePlayerTeam,  ToggleTeamPodModel, PodTicksSincePacket,
    DestroyPodById,   SpawnByType,     PodPlayerBayHolds,  DumpAllPods,
    ApplyPodControls,
};

}  // namespace

namespace Pods {
const PodExports& Exports() {
  return kExports;
}
}  // namespace Pods

Robot* PlayerRobot() {
  return gState.player;
}

const char* TeamName(int32_t team) {
  static const char* const kNames[4] = {"Black", "Red", "Green", "Blue"};
  if (team == kObserverTeam) return "observer";
  const int32_t slot = PhysicalObject::TeamIndex(team);
  return slot >= 0 && slot < 4 ? kNames[slot] : "unknown";
}

int32_t SquadVoiceCount(int32_t team) {
  return team == 0 ? 4 : 7;
}

namespace {
// The pods' broadcast receiver: a building gone changes the ground.
MsgWord podBroadcast(void*, int32_t kind, const MsgArgs&) {
  if (kind == MSG_XMESHGONE) HeightGrid::gGroundChanged = 1;
  return 0;
}
}  // namespace

void InitPods() {
  ShutdownPods();
  for (int32_t team = 0; team < 4; ++team) SetTeamCornerFlag(team, false);
  InstallPodPackages(true);
  gState.list = new PooledList<Robot>(kPodListId);
  MessageSystem::setHandler(MSG_ROBOT, RobotMessageHandler);
  MessageSystem::setPodBroadcastReceiver(&podBroadcast);
  NetMotion::SetActionEventHandler(NetActionEvent);
  const bool hires = gGame.hiresLogged;
  static const char* const kLow[4] = {"spod", "pod", "hpod", "gpod"};
  static const char* const kHigh[4] = {"spod2", "pod2", "hpod2", "gpod2"};
  for (int32_t i = 0; i < 4; ++i) gState.modelSets[i] = LoadHierarchy(hires ? kHigh[i] : kLow[i]);
  // A pod cannot walk without its part sets: the game does not start.
  if (!PodBody::LoadPartSets())
    ShutdownGame(nullptr, "Failed to load the pod part sets.", "GameClient\\game\\pod", __LINE__);
  // The distance readout over the world's waypoint sprite.
  PlayerWaypointMarker().Create();
}

void ShutdownPods() {
  if (gState.list) {
    while (Robot* pod = gState.list->head()) {
      tearDown(*pod);
      gState.list->Remove(pod);
    }
    delete gState.list;
  }
  gState = PodState();
  gPlayerPod = nullptr;
  PodBody::FreePartSets();
  PlayerWaypointMarker().Release();
  resetPodTicks();
  InstallPodPackages(false);
}

void SetPlayerId(int32_t id) {
  gPlayerId = id;
  if (multiplayer()) return;
  const WorldPoint start{0, kStartHeight, 0};
  CreatePod(id, clientServices().PlayerName(), gGame.team, &start, E_POD_MK2, true);
}

int32_t CreatePod(int32_t id, const char* name, int32_t team, const WorldPoint* position,
                  int32_t podType, bool local) {
  const bool isLocal = local || (id >= 0 && id == gPlayerId);
  if (!isLocal && team == kObserverTeam) {
    ObserverList::Add(id, name);
    if (gPlayerIsObserver) {
      char text[192];
      std::snprintf(text, sizeof text, "%s is watching.", name ? name : "");
      GameMessage(text);
    }
    return id;
  }
  if (!gState.list) return -1;
  // A second record under a registered id would leave the registry naming
  // the first; refuse it before anything is made.
  if (id >= 1 && IdRegistry::Find(id)) {
    DebugPrint("Pod id %d is already in use.\n", id);
    return -1;
  }
  Robot* pod = gState.list->NewNode();
  if (!pod) return -1;
  const int32_t newId = initPod(*pod, id, name, team, position, podType, local);
  gState.index[newId] = pod;
  if (!isLocal) AnnounceToScript(newId, E_VORANPOD);
  if (position && TeamCornerFlag(team)) World::DropshipToTeamCorner(pod);
  return newId;
}

int32_t CreatePodNewId(const WorldPoint& position, const char* name, int32_t team,
                       int32_t podType) {
  return CreatePod(-1, name, team, &position, podType, false);
}

Robot* FindPod(int32_t id) {
  if (id == -1 || (id == gPlayerId && gState.player)) return gState.player;
  const auto it = gState.index.find(id);
  return it == gState.index.end() ? nullptr : it->second;
}

Robot* FirstPod() {
  return gState.list ? gState.list->head() : nullptr;
}
Robot* NextPod(const Robot* pod) {
  return pod ? PooledList<Robot>::after(pod) : nullptr;
}
Robot* PrevPod(const Robot* pod) {
  return pod ? PooledList<Robot>::before(pod) : nullptr;
}
int32_t PodCount() {
  return gState.list ? gState.list->count() : 0;
}

int32_t PodTeamSlot(const Robot* pod, char* buffer, size_t size) {
  if (!pod) return -1;
  if (buffer && size > 0) std::snprintf(buffer, size, "%s", pod->pilotName);
  const int32_t t = pod->team;
  if (t >= 7 && t <= 10) return t - 7;
  if (t >= 0 && t <= 3) return t;
  return -1;
}

void SetPodType(Robot* pod, int32_t podType) {
  if (!pod) return;
  pod->altModel = 0;
  pod->podType = podType;
  pod->subtype = podType;
  int32_t set = kSpod;
  pod->topSpeed = 510;
  if (podType == E_POD_MK1) {
    pod->topSpeed = 450;
  } else if (podType == E_POD_MK3) {
    set = kHpod;
    pod->topSpeed = 690;
  } else if (podType == E_POD_MK2) {
    set = kPod;
    if (pod->IsPlayerTeam() && gState.teamAltModel) {
      set = kGpod;
      pod->altModel = 1;
    }
  }
  pod->AttachParts(kPartSetOf[set], gState.modelSets[set]);
  if (pod->drive) pod->drive->Init(pod->lowEnergyState != 0);
  podServices().FillRules(*pod);
  podServices().RecomputeDerived(*pod);
  podServices().ApplyTypeBonuses(*pod);
}

Object3D* PodPartModel() {
  constexpr int32_t kSharedPart = 17;
  const Hierarchy* set = gState.modelSets[3];
  if (!set || set->Count() <= kSharedPart) return nullptr;
  return set->Member(kSharedPart).object;
}

int32_t PodClass(const Robot* pod) {
  return pod ? classOf(pod->podType) : E_POD_MK1;
}

void PlacePod(Robot* pod, int32_t x, int32_t y, int32_t z) {
  if (!pod) return;
  // Through the removal step, so no status bit or capability of a module
  // carried before stays with the pod.
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    RemoveBayModule(*pod, bay);
    EmptyBay(*pod, bay);
  }
  pod->speedLimit = gValues.maxspeed;
  pod->SetEnergyFactor(256);
  pod->load = 0;
  pod->fuelCounter = 0;
  pod->jetSmokeCountdown = 0;
  pod->retributionTimer = 0;
  pod->attackers.Clear();
  pod->deathState = 0;
  pod->destructionCountdown = 0;
  pod->jumpUnderway = 0;
  pod->jumpState = kJumpCrouch;
  pod->jumpTimer = 0;
  // A pod that fell in the middle of a jet jump comes back on its feet.
  pod->status &= ~S_JUMPJET;
  pod->jump = 0;
  pod->selectedBay = -1;
  pod->previousBay = -1;
  pod->shotType = E_BULLET;
  pod->ResetControls();
  pod->stanceCounter = 0;
  pod->readiness = 0;
  pod->liftPosition = pod->liftVelocity = pod->liftTarget = 0;
  RefreshWeapon(*pod);
  HoverOff(*pod);
  pod->position = {x, y, z};
  pod->home = pod->position;
  pod->muzzle = pod->position;
  pod->saved = pod->position;
  pod->velocity[0] = pod->velocity[1] = pod->velocity[2] = 0;
  pod->part14Offsets[0] = pod->part14Offsets[1] = 0;
  pod->transform.SetPosition(x, y, z);
  pod->visible = 1;
  if (pod->team != kObserverTeam) ShowPodGridEntry(*pod);
  // The view comes back to the player's own pod: a pod viewed before may be
  // gone by the time this one is in play again.
  if (pod->isPlayer) SetViewPod(-1);
  podServices().AppEndGame(0, 0, nullptr);
}

void ShowPodGridEntry(Robot& pod) {
  if (!pod.gridEntry) return;
  pod.gridEntry->active = 1;
  // Filed under the cell the pod stands in now (it may have been placed
  // far from where it was hidden).
  UnitGrid().Update(pod.gridEntry);
}

void HidePodGridEntry(Robot& pod) {
  if (pod.gridEntry) pod.gridEntry->active = 0;
}

void RefilePodGridEntry(Robot& pod) {
  if (pod.gridEntry) UnitGrid().Update(pod.gridEntry);
}

void DrawPods(int32_t skipId, bool include, int32_t pass) {
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    if (p->id == skipId && !include) continue;
    if (multiplayer() ? p->team == kObserverTeam : p->insideDropship != 0) continue;
    DrawPod(p, pass);
  }
}

void DrawPod(Robot* pod, int32_t) {
  if (!pod || !pod->visible || pod->team == kObserverTeam) return;
  if (pod->deathState != 0 && !pod->insideDropship) return;
  uint32_t st = pod->status;
  if (pod->destructionCountdown != 0) st |= S_GRACE;
  pod->transform.SetPosition(pod->position.x, pod->position.y, pod->position.z);
  pod->transform.SetRotation(pod->pitch, 0, pod->heading);
  pod->transform.Compose(AppCamera());
  pod->Pose(0);
  pod->DrawBody(pod->transform, st, pod->team, pod->altModel != 0);
}

bool RemovePod(Robot* pod) {
  if (!pod || !gState.list) return false;
  // The player's record stays for the whole game: the global pointer and
  // the camera refer to it.
  if (pod == gState.player) return false;
  if (pod->isPlayer) podServices().AppEndGame(9, 0, "Game Over");
  const int32_t team = pod->team;
  gState.index.erase(pod->id);
  tearDown(*pod);
  gState.list->Remove(pod);
  if (gGame.skirmish) reportSurvivors(team);
  return true;
}

void PodStatusDump(Robot* pod) {
  if (!pod) return;
  pod->DumpStatus(false);
  if (!pod->alive) {
    DebugPrint("Inactive\n");
    return;
  }
  struct Bit {
    uint32_t bit;
    const char* name;
  };
  static constexpr Bit kOrder[] = {
      {S_STANDING, "S_STANDING"},
      {S_LONGSHOT, "S_LONGSHOT"},
      {S_STEALTH, "S_STEALTH"},
      {S_CLOAK, "S_CLOAK"},
      {S_ROCKEYE, "S_ROCKEYE"},
      {S_RECON, "S_RECON"},
      {S_LOB, "S_LOB"},
      {S_MLAY, "S_MLAY"},
      {S_SGUN, "S_SGUN"},
      {S_ROCKET, "S_ROCKET"},
      {S_PHAY, "S_PHAY"},
      {S_SPREADSHOT, "S_SPREADSHOT"},
      {S_TRISHOT, "S_TRISHOT"},
      {S_PHAYACTIVE, "S_PHAYACTIVE"},
      {S_SHIELDP, "S_SHIELDP"},
      {S_SDISRUPT, "S_SDISRUPT"},
      {S_REFLECT, "S_REFLECT"},
      {S_EXPLOSIVE, "S_EXPLOSIVE"},
      {S_TRANSMIT, "S_TRANSMIT"},
      {S_ONDROPSHIP, "S_ONDROPSHIP"},
      {S_HYPERSPEED, "S_HYPERSPEED"},
      {S_HYPERFIRE, "S_HYPERFIRE"},
      {S_HOVERJET, "S_HOVERJET"},
      {S_JUMPJET, "S_JUMPJET"},
      {S_FIRING, "S_FIRING"},
      {S_RESONATE, "S_RESONATE"},
      {S_DESCRAMBLER, "S_DESCRAMBLER"},
      {S_AUTOREPAIR, "S_AUTOREPAIR"},
      {S_GRACE, "S_GRACE"},
  };
  for (const Bit& b : kOrder)
    if (pod->status & b.bit) DebugPrint("%s", b.name);
  DebugPrint("\n");
}

void PlayerPodStatusDump() {
  PodStatusDump(gState.player);
}

void ToggleTeamPodModel() {
  gState.teamAltModel = !gState.teamAltModel;
  for (Robot* p = FirstPod(); p; p = NextPod(p))
    if (p->IsPlayerTeam() && p->podType == E_POD_MK2) SetPodType(p, p->podType);
}

bool TeamAltModel() {
  return gState.teamAltModel;
}
