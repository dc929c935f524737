/*
 * Helpers that look up pods by id through FindPod or PlayerRobot, or take one directly, then read
 * or change its fields. Changes go through Robot members, bay activation, the world's entity
 * factory, id-registry messages, or podServices(). Some state is shared across calls at file
 * level: the muzzle cursors that cycle rocket and launcher launch points, the per-team corner
 * flags, the waypoint marker band, and the remembered player position with its tick. In a
 * multiplayer game, status figures come from the pod's remote values, and both TeamCornerFlag and
 * DestroyPodById do nothing.
 */
#include "client/sim/pods/pod_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/settings.h"
#include "client/sim/eforce.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/info_box.h"
#include "client/sim/inventory.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/waypoint_arrow.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"

namespace {

// Floor for a living pod's hull percentage in GetPodStatus.
constexpr int32_t kMinLivePercent = 2;
constexpr int32_t kTeamPowerCap = 1000;
// Inclusive attach-point ranges that nextInCycle steps through. Rockets use 4..11 and launchers
// use 13..15.
constexpr int32_t kRocketPoints[2] = {4, 11};
constexpr int32_t kLauncherPoints[2] = {13, 15};
// Upper bound for the clamp in BodyAttachPoint.
constexpr int32_t kMaxAttachPoint = 31;
constexpr int32_t kAimDistance = 400;
// RandomPodOfTeam chooses only among the first 32 matching pods in list order.
constexpr int32_t kRandomPodScan = 32;
// 960 units per band. For example, 2000 gives band 2 and a negative distance gives band 0.
constexpr int32_t kDistanceBand = 960;
// Indexed by team & 3 in SetPodInfoDistance.
constexpr uint32_t kTeamColours[4] = {0xFFFF40FF, 0xFFFF4040, 0xFF40FF40, 0xFF4040FF};

int32_t gMarkerBand = 0;
WorldPoint gMarkedPlayerPosition{0, 0, 0};
uint32_t gMarkedPlayerTick = 0;
// The remembered position and tick are valid only while this flag is set.
bool gPlayerPositionMarked = false;

int32_t distanceBand(int32_t distance) {
  return std::max(distance, 0) / kDistanceBand;
}

bool multiplayer() {
  return clientServices().Multiplayer();
}

// value*100/maximum is worked in 64 bits and clamped into int32, truncating. For example, 750 of
// 3000 gives 25. A zero or negative maximum gives 0.
int32_t percent(int64_t value, int64_t maximum) {
  if (maximum <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(value * 100 / maximum, INT32_MIN, INT32_MAX));
}

bool isRocket(int32_t shot) {
  return shot == E_ROCKEYE || shot == E_TROCKET;
}
bool isLauncher(int32_t shot) {
  // Grenades and rollers each take four consecutive values, starting at E_GRENADE1 and E_ROLLER1.
  return shot == E_MORTAR || shot == E_CLUSTER || shot == E_MMORTAR || shot == E_CMORTAR ||
         (shot >= E_GRENADE1 && shot <= E_GRENADE1 + 3) ||
         (shot >= E_ROLLER1 && shot <= E_ROLLER1 + 3);
}

// Per pod, the next launch point of each cycle.
int32_t nextInCycle(int32_t& cursor, const int32_t range[2]) {
  // A cursor outside the range restarts at its start. The current point is returned and the cursor
  // advances, wrapping. For rockets this gives 4, 5, ..., 11, 4.
  if (cursor < range[0] || cursor > range[1]) cursor = range[0];
  const int32_t point = cursor;
  cursor = cursor == range[1] ? range[0] : cursor + 1;
  return point;
}

bool isTowerKind(int32_t type) {
  return type >= E_TOWER && type <= E_SHIELDTOWER;
}

// Only the listed weapon modules can match, and then only if ShotForModule gives this shot for the
// team.
bool firesShot(int32_t module, int32_t shot, int32_t team) {
  switch (module) {
    case M_CLUSTER:
    case M_ROCKEYE:
    case M_MORTAR:
    case M_GRENADES:
    case M_ROLLERS:
    case M_PULSE:
    case M_MASSDRIVER:
    case M_PLASMA:
    case M_PROTON:
    case M_GAUSS:
    case M_MINEMORTAR:
    case M_TROCKET:
    case M_CMORTAR:
    case M_FLARES:
      return ShotForModule(module, team) == shot;
    default:
      return false;
  }
}

bool isModifier(int32_t type) {
  switch (type) {
    case M_TRISHOT:
    case M_SPREADSHOT:
    case M_SHIELDP:
    case M_SDISRUPT:
    case M_REFLECT:
    case M_EXPLOSIVE:
    case M_HYPERFIRE:
    case M_WEAPONRESONATOR:
    case M_DISPERSER:
      return true;
    default:
      return false;
  }
}

// One cursor for rockets and one for launchers. Each PodMuzzlePoint call advances them, whichever
// pod makes it.
int32_t gMuzzleCursor[2] = {0, 0};
uint8_t gTeamCornerFlags[4] = {};

}  // namespace

void SetTeamCornerFlag(int32_t team, bool on) {
  // Teams 7..10 fold onto slots 0..3; for example, team 9 uses slot 2. Any other team outside 0..3
  // is ignored.
  const int32_t slot = team >= 7 && team <= 10 ? team - 7 : team;
  if (slot >= 0 && slot <= 3) gTeamCornerFlags[slot] = on ? 1 : 0;
}

bool PodCanAct(const Robot& pod) {
  return pod.deathState == 0 && pod.destructionCountdown == 0 && !pod.insideDropship;
}

bool GetPodStatus(PodStatusRecord* record, int32_t id, bool full) {
  if (!record) return false;
  *record = PodStatusRecord{};
  Robot* pod = id == -1 ? PlayerRobot() : FindPod(id);
  if (!pod) return false;
  PodStatusRecord& r = *record;
  r.drawn = pod->visible && pod->deathState == 0 && pod->team != kObserverTeam ? 1 : 0;
  const bool mp = multiplayer();
  if (full) {
    for (int32_t i = 0; i < 4; ++i) {
      // In a multiplayer game, hull comes from remote values 0..3 and shield from 4..7, taken as
      // sent with no floor.
      if (mp) {
        r.hull[i] = pod->remote.values[i];
        r.shield[i] = pod->remote.values[4 + i];
      } else {
        r.hull[i] = percent(pod->Hull(i), pod->power.hullMax);
        r.shield[i] = percent(pod->Shield(i), pod->power.shieldMax);
        // A living pod never shows a section as gone.
        if (pod->destructionCountdown == 0 && pod->deathState == 0)
          r.hull[i] = std::max(r.hull[i], kMinLivePercent);
      }
    }
    r.towerPower = podServices().TowerEnergyAt(pod->position, pod->team, pod->status);
    r.energyPercent = mp ? pod->remote.energy : percent(pod->Energy(), pod->EnergyMax());
    // The capacitor's charge and its spare, over the capacitor's maximum.
    r.counterPercent[0] = percent(pod->power.capacitor, pod->power.capacitorMax);
    r.counterPercent[1] = percent(pod->power.spare, pod->power.capacitorMax);
    podServices().TeamFieldAt(pod->position, r.teamPower);
    // Each team power value is capped at 1000.
    for (int32_t& v : r.teamPower) v = std::min(v, kTeamPowerCap);
  }
  // The counters and fields below are filled whether full is set or not.
  const PowerRecord& p = pod->power;
  const int32_t counters[5] = {p.generation, p.pool, p.capacitor, p.boost, p.repair};
  std::copy(std::begin(counters), std::end(counters), r.energyCounters);
  r.load = pod->load;
  r.podCounters[0] = pod->counters.pair[0];
  r.podCounters[1] = pod->counters.pair[1];
  r.id = pod->id;
  r.x = pod->position.x;
  r.y = pod->position.y;
  r.z = pod->position.z;
  r.currentBay = pod->selectedBay;
  // r.bays points into the pod's own bay array.
  r.bays = pod->bays;
  // A pod that is found but hidden, dead or an observer returns false, though its record is
  // filled.
  return r.drawn != 0;
}

bool PodCanUseModule(const Robot& pod, int32_t type) {
  // A pod that is not the player's never uses crates, bombs or detonators. Any other type is
  // usable unless a bay already holds it.
  if (!pod.isPlayer &&
      (type == M_CRATE || type == M_PCRATE || type == M_BOMB || type == M_DETONATOR))
    return false;
  return !BayHasModule(pod, type);
}

int32_t PodInfoBoxValue(int32_t id) {
  if (id == gPlayerId || !gInfoBox) return -1;
  const Robot* pod = FindPod(id);
  if (!pod || !pod->visible || pod->deathState != 0) return -1;
  // The on-dropship status bit wins over the pod's info box value.
  if (pod->status & S_ONDROPSHIP) return 0;
  return pod->infoBox;
}

WorldPoint BodyAttachPoint(Robot& pod, int32_t point) {
  WorldPoint at;
  // The point is clamped into 0..kMaxAttachPoint before the model is asked for it.
  if (pod.AttachPointWorld(std::clamp(point, 0, kMaxAttachPoint), &at)) return at;
  // A model without the point: the gun's height above the pod.
  return WorldPoint{pod.position.x, pod.position.y - 600, pod.position.z};
}

WorldPoint PodMuzzlePoint(Robot& pod, bool firing, bool alternate) {
  const int32_t shot = pod.shotType;
  // raised only picks the fallback height for an invisible pod: 800 for rockets and launchers, 600
  // otherwise.
  const bool raised = isRocket(shot) || isLauncher(shot);
  // An invisible pod leaves the shared cursors unchanged.
  if (!pod.visible)
    return WorldPoint{pod.position.x, pod.position.y - (raised ? 800 : 600), pod.position.z};
  int32_t point;
  // Choice order: the rocket cycle, then the launcher cycle, then point 16 when alternate is set
  // and the pod is not firing. Otherwise it is point 20 for the Mk3 alternate model, else point 1.
  if (isRocket(shot))
    point = nextInCycle(gMuzzleCursor[0], kRocketPoints);
  else if (isLauncher(shot))
    point = nextInCycle(gMuzzleCursor[1], kLauncherPoints);
  else if (!firing && alternate)
    point = 16;
  else
    point = pod.podType == E_POD_MK3 && pod.altModel ? 20 : 1;
  return BodyAttachPoint(pod, point);
}

WorldPoint PodAimPoint(Robot& pod) {
  WorldPoint ahead{0, 0, 0};
  // The point kAimDistance ahead is kept in pod.aim as well as returned.
  pod.PointAhead(&ahead, 0, kAimDistance);
  pod.aim = ahead;
  return ahead;
}

void SetModuleAmount(int32_t id, int32_t amount) {
  // The registry's reply to MSG_RPHYSICS is taken as the physics object; a zero reply changes
  // nothing.
  auto* object = reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
  if (object) object->typeDesc.count = amount;
}

int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                    bool marked) {
  // Returns -1 before the world is initialised.
  if (!World::initialised()) return -1;
  const uint32_t mark = marked ? 0x10000u : 0u;
  // The flag word travels as the new object's value word.
  if (type >= M_RAPIDFIRE && type <= 106) {
    TypeDesc desc;
    desc.Fill(type, 0, 0);
    return World::CreateEntity(E_MODULE, type, -1, x, y, z, randomNext() & 4095, 0, 0, owner,
                               desc.flags | mark, team);
  }
  if (isTowerKind(type)) {
    // Flag word: bits 0..15 hold the team slot, bit 16 is set when marked or not on the player's
    // team, and bits 30..31 hold type - E_TOWER. For example, team 8 on the player's team with the
    // second tower kind gives 1 | 1<<30.
    const int32_t slot = team >= 7 && team <= 10 ? team - 7 : team;
    uint32_t flags = static_cast<uint32_t>(slot) & 0xFFFF;
    flags |= static_cast<uint32_t>(type - E_TOWER) << 30;
    if (marked || PhysicalObject::TeamIndex(team) != PhysicalObject::TeamIndex(gPlayerTeam))
      flags |= 0x10000;
    return World::CreateEntity(E_TOWER, 0, -1, x, y, z, 0, 0, 0, owner, flags, team);
  }
  // Any other type gets the team plus the mark bit as its value word.
  return World::CreateEntity(type, 0, -1, x, y, z, 0, 0, 0, owner,
                             static_cast<uint32_t>(team) | mark, team);
}

void PodSelectWeaponByShot(Robot& pod, int32_t shot) {
  // The selected bay is passed to ActivateBayModule first. Then the highest-indexed inactive bay
  // whose module fires the shot is activated. When none fires it, only the first call happens.
  if (BayIndexValid(pod, pod.selectedBay)) ActivateBayModule(pod, pod.selectedBay);
  int32_t chosen = -1;
  for (int32_t bay = 0; bay < kBayCount; ++bay)
    if (!pod.bayActive[bay] && firesShot(pod.bays[bay].type, shot, pod.team)) chosen = bay;
  if (chosen >= 0) ActivateBayModule(pod, chosen);
}

void DisableModifiers(Robot& pod) {
  // Each active bay holding a modifier is passed to ActivateBayModule.
  for (int32_t bay = 0; bay < kBayCount; ++bay)
    if (pod.bayActive[bay] && isModifier(pod.bays[bay].type)) ActivateBayModule(pod, bay);
}

void EnableModifiers(Robot& pod, uint32_t weaponWord, uint32_t utilityWord) {
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    const int32_t type = pod.bays[bay].type;
    // Empty bays (type 0) and active bays are skipped.
    if (type == 0 || pod.bayActive[bay]) continue;
    ModuleCapability c = CapabilityOf(type);
    // For Hyperfire, the weapon bits are replaced by 0x400000, so only that bit of weaponWord can
    // match it.
    if (type == M_HYPERFIRE) c.weapon = 0x400000;
    // A bay is activated when its weapon bits overlap weaponWord or its utility bits overlap
    // utilityWord.
    if ((c.weapon & weaponWord) || (c.utility & utilityWord)) ActivateBayModule(pod, bay);
  }
}

void SayPodDamageWarnings(Robot& pod) {
  // Only the player's pod is warned.
  if (&pod != PlayerRobot()) return;
  // Sections are checked in the order 2, 3, 0, 1. A hull below 1000 says warning 4+i (6, 7, 4, 5),
  // and a shield below 1000 says warning i.
  for (int32_t i : {2, 3, 0, 1}) {
    if (pod.Hull(i) < 1000) PodRules::SayWarning(4 + i);
  }
  for (int32_t i : {2, 3, 0, 1}) {
    if (pod.Shield(i) < 1000) PodRules::SayWarning(i);
  }
  if (podServices().TowerEnergyAt(pod.position, pod.team, pod.status) < 120) PodRules::SayWarning(8);
  // At most one energy warning is given: 14 below 100, else 9 below 2000.
  if (pod.Energy() < 100)
    PodRules::SayWarning(14);
  else if (pod.Energy() < 2000)
    PodRules::SayWarning(9);
}

void SetMarkedPoint(Robot& pod, int32_t x, int32_t y, int32_t z, int32_t index) {
  // Index -1 clears the mark, the arrow and the service's waypoint instead of setting one.
  if (index == -1) {
    pod.markedValid = 0;
    WaypointArrow::Clear();
    podServices().ClearWaypoint(pod);
    return;
  }
  pod.markedPoint = WorldPoint{x, y, z};
  pod.markedValid = 1;
  // Waypoints are counted from 1 (the number is only ever printed).
  pod.markedNumber = index < INT32_MAX ? index + 1 : index;
  podServices().PlaceWaypoint(pod);
  WaypointArrow::Point(pod.markedPoint);
  // Only while the simulation time is below 30 is the drive's heading snapped to face the point.
  if (SimulationTime() < 30 && pod.drive)
    pod.drive->SnapHeading(HeadingTo(pod.position, pod.markedPoint));
}

bool JumpPathClear(const Robot& pod, int32_t dx, int32_t dz) {
  // Checks the ground along a segment from 800 above the pod to 3800 above the point offset by
  // (dx, dz).
  const WorldPoint from{pod.position.x, pod.position.y - 800, pod.position.z};
  const WorldPoint to{pod.position.x + dx, pod.position.y - 3800, pod.position.z + dz};
  return GroundHash::SegmentClear(from, to, false);
}

void StartJump(Robot& pod, int32_t strength) {
  pod.jumpUnderway = 1;
  // For example, a strength of 400 snaps the drive speed to -200 and sets the vertical velocity to
  // 400. Sound 51 plays with the jumpjet bit set, else 68.
  if (pod.drive) pod.drive->SnapSpeed(-strength / 2);
  pod.velocity[1] = strength;
  pod.jumpTimer = 30;
  podServices().SfxAt(pod.status & S_JUMPJET ? 51 : 68, pod.position);
}

void LeaveDropship(Robot& pod) {
  // The pod leaves with an upward velocity of 100, a timer of 30, no carrier and a level pitch.
  pod.status &= ~S_ONDROPSHIP;
  pod.ClearStuck();
  pod.velocity[1] = 100;
  pod.jumpTimer = 30;
  pod.carrierId = -1;
  pod.SetPitch(0);
}

void PodAimFromAi(Robot& pod) {
  if (!pod.ai) return;
  // The turret turns by the angle difference between the pod's heading and the AI's aim heading.
  pod.AimTurret(AngleDelta(pod.heading, pod.ai->AimHeading()));
  pod.AimPitch(pod.ai->AimPitch());
}

void DestroyPodById(int32_t id) {
  // Single-player only; the destroy message goes to the object with that id.
  if (multiplayer()) return;
  IdRegistry::SendToId(id, MSG_DESTROY, id, -1);
}

int32_t PodBayOfType(const Robot& pod, int32_t type) {
  // Returns bay+1 so that 0 can mean none; for example, a match in bay index 3 returns 4. Type 0
  // never matches.
  for (int32_t bay = 0; bay < kBayCount; ++bay)
    if (pod.bays[bay].type == type && type != 0) return bay + 1;
  return 0;
}

void ActivateFirstOfType(Robot& pod, int32_t type) {
  const int32_t bay = PodBayOfType(pod, type);
  if (bay > 0) ActivateBayModule(pod, bay - 1);
}

Robot* RandomPodOfTeam(int32_t team) {
  Robot* found[kRandomPodScan];
  int32_t n = 0;
  // Pods after the 32nd match are never chosen. The pick is randomNext() % n among those found.
  for (Robot* p = FirstPod(); p && n < kRandomPodScan; p = NextPod(p))
    if (p->team == team) found[n++] = p;
  if (n == 0) return nullptr;
  return found[randomNext() % n];
}

int32_t CollectSquadPods(SquadEntry* entries, int32_t max) {
  if (!entries) return 0;
  // max is limited to 16; a zero or negative max fills nothing.
  max = std::min(max, kMaxSquadEntries);
  int32_t n = 0;
  for (Robot* p = FirstPod(); p && n < max; p = NextPod(p)) {
    // The player's own pod, other teams' pods, pods that cannot act, and pods whose AI is holding
    // are all skipped.
    if (p->isPlayer || !p->IsPlayerTeam() || !PodCanAct(*p)) continue;
    if (p->ai && p->ai->Holding()) continue;
    // The same pod pointer fills both pod and record.
    entries[n++] = SquadEntry{E_VORANPOD, p->id, p->handle, p, p, 0};
  }
  return n;
}

void RandomLoadout(Robot& pod, int32_t level) {
  // The removal step also puts down a weapon an emptied bay had selected.
  for (int32_t bay = 0; bay < kBayCount; ++bay) RemoveBayModule(pod, bay);
  static constexpr int32_t kCounts[5] = {4, 6, 8, 10, 10};
  if (level < 0 || level > 4) return;
  // For example, level 2 on a pod with 6 bays draws min(8, 6) = 6 times.
  const int32_t wanted = std::min(kCounts[level], std::clamp(pod.bayCount, 0, kBayCount));
  for (int32_t i = 0; i < wanted; ++i) {
    // Bag mode is 0 for level 0, 1 for level 4 and 2 otherwise. An empty draw (0) is skipped, so
    // fewer modules may be installed.
    const int32_t type = DrawFromModuleBag(level == 0 ? 0 : level == 4 ? 1 : 2);
    if (type == 0) continue;
    InstallDefault(pod, type);
    // Each installed type adds 5 to the inventory for the pod's team, when there is an inventory.
    if (Inventory* inventory = TheInventory()) inventory->Add(type, pod.team, 5, 0, 0);
  }
}

bool PodPlayerBayHolds(int32_t bay, int32_t type) {
  const Robot* pod = PlayerRobot();
  // Only bays 0 and 1 are considered; any other bay number gives false.
  return pod && (bay == 0 || bay == 1) && pod->bays[bay].type == type;
}

void DumpAllPods() {
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    // Dead pods are skipped. The unit AI dump runs only once the world exists.
    if (p->deathState != 0) continue;
    RobotReport(p);
    DumpAICore(p);
  }
  if (World::initialised()) World::DumpUnitAi();
}

bool TeamCornerFlag(int32_t team) {
  if (multiplayer()) return false;
  const int32_t slot = team >= 7 && team <= 10 ? team - 7 : team;
  if (slot < 0 || slot > 3) return false;
  return gTeamCornerFlags[slot] != 0;
}

bool PodEyePoint(int32_t id, float out[3], int32_t* team) {
  const Robot* pod = FindPod(id);
  if (!pod || !out) return false;
  out[0] = static_cast<float>(pod->position.x);
  // The eye is 640 above the pod's position, since smaller y is higher.
  out[1] = static_cast<float>(pod->position.y) - 640.0f;
  out[2] = static_cast<float>(pod->position.z);
  if (team) *team = pod->team;
  return true;
}

int32_t PodHeading(int32_t id) {
  const Robot* pod = FindPod(id);
  return pod ? pod->heading : 0;
}

bool PodAngles(int32_t id, int32_t* pitch, int32_t* heading, int32_t* turretHeading) {
  const Robot* pod = FindPod(id);
  if (!pod) return false;
  if (pitch) *pitch = pod->pitch;
  if (heading) *heading = pod->heading;
  if (turretHeading) *turretHeading = pod->turretHeading;
  return true;
}

void AlertPodsInArea(int32_t handle, const WorldPoint& point, int32_t radius, int64_t maxSquare,
                     int32_t sourceId, uint32_t mask) {
  for (Robot* p = FirstPod(); p;) {
    // An alert may remove the pod it reaches.
    Robot* next = NextPod(p);
    if (p->visible && p->deathState == 0 && p->team != kObserverTeam)
      p->Alert(handle, point, radius, maxSquare, sourceId, mask);
    p = next;
  }
}

int32_t DistanceToPlayer(const WorldPoint& point) {
  const Robot* player = PlayerRobot();
  if (!player) return 0;
  // Working in double keeps the differences and squares from overflowing int32. Adding 0.5 rounds,
  // and the result is capped at INT32_MAX. For example, dx 3 and dz 4 give 5.
  const double dx = static_cast<double>(point.x) - player->position.x;
  const double dz = static_cast<double>(point.z) - player->position.z;
  return static_cast<int32_t>(std::min(std::sqrt(dx * dx + dz * dz) + 0.5, 2147483647.0));
}

int32_t PodStatWord(const Robot& pod) {
  return pod.towerEnergy;
}

int32_t PodRequestItem(const Robot& pod, int32_t item) {
  return Pod::RequestDelivery(item, pod.id);
}

MsgWord NullReceiver(void*, int32_t, const MsgArgs&) {
  return 0;
}

bool GetMarkedPoint(WorldPoint* out) {
  const Robot* player = PlayerRobot();
  if (!player || !player->markedValid) return false;
  if (out) *out = player->markedPoint;
  return true;
}

bool HasMarkedPoint(uint32_t* colour) {
  const Robot* player = PlayerRobot();
  if (!player || !player->markedValid) return false;
  // The waypoint marker's colour; until it is first drawn, white.
  const uint32_t shown = PlayerWaypointMarker().colour;
  if (colour) *colour = shown != 0 ? shown : 0xFFFFFFFF;
  return true;
}

int32_t SpawnAtPlayer(int32_t type) {
  const Robot* player = PlayerRobot();
  if (!player || !World::initialised()) return -1;
  // Created with owner -1 and value word 40.
  return World::CreateEntity(type, 0, -1, player->position.x, player->position.y,
                             player->position.z, 0, 0, 0, -1, 40, player->team);
}

void SetPilotName(Robot& pod, const char* name) {
  if (!name) return;
  // snprintf truncates to the buffer and terminates the name.
  std::snprintf(pod.pilotName, sizeof pod.pilotName, "%s", name);
}

void PodJammed(Robot& pod) {
  // jammed is set only when the world exists and a jammer is present; otherwise it is cleared.
  pod.jammed = World::initialised() && World::JammerPresent() ? 1 : 0;
}

void PodUpdateTransform(Robot& pod) {
  // The lift position raises the model; only the heading rotates it.
  pod.transform.SetPosition(pod.position.x, pod.position.y - pod.liftPosition, pod.position.z);
  pod.transform.SetRotation(0, 0, pod.heading);
}

void MarkRemoteAdjust(Robot& pod, int32_t a, int32_t b) {
  pod.remoteAdjust = 1;
  pod.remoteAdjustValues[0] = a;
  pod.remoteAdjustValues[1] = b;
}

void PodExplosionForce(int32_t ownerId, int32_t kind, int32_t x, int32_t y, int32_t z) {
  const WorldPoint at{x, y, z};
  Robot* me = PlayerRobot();
  // Only the player's own explosion is sent: the owner id must be non-negative and equal the
  // player's id.
  if (multiplayer() && me && ownerId >= 0 && ownerId == me->id)
    podServices().SendExplosion(*me, kind, at);
  // The force is constructed on every call, multiplayer or not, and is not used after
  // construction.
  EForce force(ownerId, kind, at, 0, at, 0);
}

void PodSetFormationSlot(Robot& pod, int32_t code) {
  if (pod.ai) pod.ai->SetFormationSlot(code);
}

void PodMotionNotify(Robot& pod, int32_t value) {
  if (pod.ai) pod.ai->MotionNotify(value);
}

bool SendIdleAttacker() {
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    // Pods on the player's team, pods without AI and pods already attacking are skipped. Only the
    // first remaining pod is ordered.
    if (p->IsPlayerTeam() || !p->ai || p->ai->Attacking()) continue;
    AttackOrderMessage(p, true);
    return true;
  }
  return false;
}

void SetPodInfoDistance(int32_t id, int32_t distance) {
  if (!gInfoBox) return;
  Robot* pod = FindPod(id);
  if (!pod) return;
  const int32_t band = distanceBand(distance);
  // An unchanged band does nothing, so the label and colour are refetched only when the band
  // changes.
  if (band == pod->infoBand) return;
  if (InfoBox* box = podServices().InfoBoxOf(pod->infoBox)) {
    const char* state = pod->ai ? pod->ai->StateText() : nullptr;
    // The label is the AI's state text when it has one, else the pilot name.
    box->SetLabel(state ? state : pod->pilotName);
    box->distance = band;  // tens of feet, as the waypoint marker counts
    box->colourStep = band;
  }
  // The band and colour are stored even when the pod has no box.
  pod->infoBand = band;
  pod->infoColour = kTeamColours[pod->team & 3];
}

int32_t UpdatePodInfoBoxes() {
  // Bit 0 starts set when the waypoint marker redraws.
  int32_t result = PlayerWaypointMarker().RedrawWhenDue() ? 1 : 0;
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    if (!p->infoBox) continue;
    const int32_t value = PodInfoBoxValue(p->id);
    // Differences are taken in 64 bits to avoid overflow. For example, a drawn band of 3 now at 6
    // has moved 3, so the box redraws.
    const int64_t bandMoved = std::llabs(int64_t{p->infoBand} - p->infoDrawnBand);
    const int64_t valueMoved = std::llabs(int64_t{value} - p->infoDrawnValue);
    if (bandMoved <= 2 && valueMoved < 101) continue;
    if (InfoBox* box = podServices().InfoBoxOf(p->infoBox)) box->Draw();
    // The drawn band and value are updated even when the box lookup fails.
    p->infoDrawnBand = p->infoBand;
    p->infoDrawnValue = value;
    result |= 1;
  }
  return result;
}

void SetMarkerDistance(int32_t distance) {
  // The band is kept for MarkerDistanceBand and also given to the marker.
  gMarkerBand = distanceBand(distance);
  PlayerWaypointMarker().distance = gMarkerBand;
}

int32_t MarkerDistanceBand() {
  return gMarkerBand;
}

void SpawnTestGrid() {
  static constexpr int32_t kGridTypes[12] = {E_HTANK,   E_RAVEN,   E_VORANPOD, E_TRANSPORT,
                                             E_MINE1,   E_BASED,   E_MONOD,    E_DUALD,
                                             E_AIRD,    E_OUTPOST, E_VORANPOD, E_HFREIGHT};
  constexpr int32_t kSpacing = 10000;
  constexpr int32_t kHeight = -60000;
  const Robot* player = PlayerRobot();
  if (!player) return;
  const WorldPoint at = player->position;
  for (int32_t i = -2; i <= 2; ++i)
    for (int32_t j = -2; j <= 2; ++j) {
      const int32_t type = kGridTypes[randomNext() % 12];
      // Cells that draw E_VORANPOD stay empty, so up to 25 objects are made, each marked.
      if (type == E_VORANPOD) continue;
      SpawnByType(type, at.x + i * kSpacing, at.y + kHeight, at.z + j * kSpacing,
                  static_cast<int32_t>(randomNext() % 4), -1, true);
    }
}

int32_t SpawnNearPlayer(int32_t kind) {
  constexpr int32_t kRavenRaise = 4000;
  constexpr int32_t kUnitRaise = 100;
  const Robot* player = PlayerRobot();
  if (!player) return -1;
  WorldPoint node{0, 0, 0};
  // With no navigation node within 400..4000, the result is -1.
  if (!podServices().NavNodeNear(player->position, 400, 4000, &node)) return -1;
  // The spawn is for the next team modulo 4; for example, team 3 spawns for team 0.
  const int32_t team = (player->team + 1) & 3;
  if (kind == 2) return SpawnByType(E_RAVEN, node.x, node.y - kRavenRaise, node.z, team, -1, false);
  return SpawnByType(E_HTANK, node.x, node.y - kUnitRaise, node.z, team, -1, false);
}

void StorePodCounter(Robot& pod, int32_t value) {
  pod.counters.bounty = value;
  // The load is recomputed and AppEndGame(0, 0, nullptr) is called after each store.
  RecomputeLoad(pod);
  podServices().AppEndGame(0, 0, nullptr);
}

void StorePodCounterPair(Robot& pod, int32_t a, int32_t b) {
  pod.counters.pair[0] = a;
  pod.counters.pair[1] = b;
  RecomputeLoad(pod);
  podServices().AppEndGame(0, 0, nullptr);
}

int32_t PlayerAiWord() {
  const Robot* player = PlayerRobot();
  return player && player->ai ? player->ai->ListWord() : 0;
}

void MarkPlayerPosition() {
  const Robot* player = PlayerRobot();
  // The flag is cleared when there is no player, so MarkedPlayerPosition then fails.
  gPlayerPositionMarked = player != nullptr;
  if (!player) return;
  gMarkedPlayerPosition = player->position;
  gMarkedPlayerTick = PodTicks();
}

bool MarkedPlayerPosition(WorldPoint* position, uint32_t* tick) {
  if (!gPlayerPositionMarked) return false;
  if (position) *position = gMarkedPlayerPosition;
  if (tick) *tick = gMarkedPlayerTick;
  return true;
}

bool ResolveRadioTarget(int32_t id, TargetEntry* out) {
  if (!out) return false;
  *out = TargetEntry{};
  auto* object = reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
  Robot* pod = FindPod(id);
  if (!object && !pod) return false;
  // Either a registry object or a pod is enough; the pod stands as the object when the registry
  // has none.
  if (!object) object = pod;
  out->type = object->type;
  out->id = id;
  // A pod is named by its pilot name; anything else by its type's display name.
  out->name = pod ? pod->pilotName : TypeDisplayName(object->type);
  out->pod = pod;
  out->object = object;
  out->valid = 1;
  return true;
}
