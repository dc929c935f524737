// The pod services the simulation itself provides. The network's senders,
// the AI core and its approach step are installed over them by the layers
// above; until then (and in tests) those few report to the call
// seam and answer as if nothing happened.
#include <algorithm>
#include <array>
#include <iterator>

#include "client/core/app_connect.h"
#include "client/core/game.h"
#include "client/core/seams/script_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/core/squad_ack.h"
#include "client/core/timed_messages.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/ai_point_mode.h"
#include "client/sim/effect.h"
#include "client/sim/info_box.h"
#include "client/sim/inventory.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_effects.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"
#include "client/sim/rules.h"
#include "client/sim/tower_list.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"

namespace {
// gUnlinked is the default services object, and gServices starts on it; setPodServices maps null
// back to it, so podServices() never hands out a null reference.
PodServices gUnlinked;
PodServices* gServices = &gUnlinked;
// Both seams start null and are read on every CreateAi or Approach call, so installing them later
// changes the cores made and approaches run after that point.
PodAiMaker gAiMaker = nullptr;
PodApproach gApproach = nullptr;

// The connection state in which the session runs.
constexpr int32_t kPlayingState = 5;

// The modules whose bonuses depend on the pod type.
constexpr int32_t kTypeBonusModules[] = {M_ARMOREDHULL,  M_HWCAPACITOR,  M_HSHIELD,
                                         M_POWERENHANCE, M_COMBODEFENSE, M_MEGACELL};
}  // namespace

// Passing null puts back the base core for pods created afterwards.
void setPodAiMaker(PodAiMaker maker) {
  gAiMaker = maker;
}
void setPodApproach(PodApproach approach) {
  gApproach = approach;
}

PodServices& podServices() {
  return *gServices;
}
// Null restores gUnlinked; any other object is only pointed at, so it must outlive its
// installation.
void setPodServices(PodServices* services) {
  gServices = services ? services : &gUnlinked;
}
// The checks run in a fixed order (AI maker, approach, services) and only the first gap is named:
// with nothing installed the answer is the AI maker, and null means all three are in place.
const char* MissingPodSeam() {
  if (!gAiMaker) return "pods' AI maker";
  if (!gApproach) return "pods' approach";
  if (gServices == &gUnlinked) return "pods' services";
  return nullptr;
}

// Without a maker the call is reported to the probe and a base PodAiCore is returned, whose
// virtual steps do nothing or give defaults; this fallback never yields null.
std::unique_ptr<PodAiCore> PodServices::CreateAi(Robot& pod) {
  if (gAiMaker) return gAiMaker(pod);
  probeObjectCall("AICORE::Create", &pod);
  return std::make_unique<PodAiCore>();
}
// Without an installed step the call is probed and -1 is returned, so every approach looks stuck
// to the caller.
int32_t PodServices::Approach(Robot& pod, const WorldPoint& target, int32_t radius) {
  if (gApproach) return gApproach(pod, target, radius);
  probeObjectCall("Approach", &pod);
  return -1;
}
bool PodServices::AiPointMode() {
  return AiPointGenerationMode();
}
void PodServices::RecomputeDerived(Robot& pod) {
  RecomputeLoad(pod);
}
// The rules block was just refilled for the pod type: the fitted modules
// whose bonuses scale with the type raise its maxima again.
void PodServices::ApplyTypeBonuses(Robot& pod) {
  // Only bays whose type is listed in kTypeBonusModules count; each one re-adds its flags with
  // fitting set and noEffects clear, so the rules change pod.power as well as the returned status
  // word.
  for (const TypeDesc& bay : pod.bays) {
    if (std::find(std::begin(kTypeBonusModules), std::end(kTypeBonusModules), bay.type) ==
        std::end(kTypeBonusModules))
      continue;
    // The status word is replaced by each call's result, so each listed bay builds on the flags of
    // the one before.
    pod.status = Rules::ModuleFlags(pod.power, gValues, bay.type, pod.status, true, pod.podType,
                                    false, PodTicks());
  }
}
int32_t PodServices::UseItem(Robot& pod, int32_t bay, int32_t type, int32_t amount,
                             int32_t fixedMark) {
  // PodUseItem takes type and amount before the bay, so the bay moves from second to fourth place
  // here.
  return PodUseItem(pod, type, amount, bay, fixedMark);
}
void PodServices::RemoveModule(Robot& pod, int32_t type) {
  RemoveModuleType(pod, type);
}
bool PodServices::CanUseModule(Robot& pod, int32_t type) {
  return PodCanUseModule(pod, type);
}
void PodServices::TakeDamage(Robot& pod, int32_t attacker, int32_t kind, int32_t amount,
                             int32_t section, int32_t extra) {
  ::TakeDamage(pod, attacker, kind, amount, section, extra);
}
void PodServices::BurnFuel(Robot& pod) {
  ::BurnFuel(pod);
}
void PodServices::JetSmoke(Robot& pod) {
  ::JetSmoke(pod);
}
void PodServices::DamageSmoke(Robot& pod) {
  PodFx::DamageSmoke(pod);
}
void PodServices::SetMarkedPoint(Robot& pod, int32_t x, int32_t y, int32_t z, int32_t index) {
  ::SetMarkedPoint(pod, x, y, z, index);
}
void PodServices::SelectWeaponByShot(Robot& pod, int32_t shot) {
  PodSelectWeaponByShot(pod, shot);
}
void PodServices::DisableModifiers(Robot& pod) {
  ::DisableModifiers(pod);
}
void PodServices::EnableModifiers(Robot& pod, uint32_t weaponWord, uint32_t utilityWord) {
  ::EnableModifiers(pod, weaponWord, utilityWord);
}
void PodServices::LeaveDropship(Robot& pod) {
  ::LeaveDropship(pod);
}
void PodServices::AttachToDropship(Robot& pod, int32_t carrierId, int32_t destination) {
  PodFx::AttachToDropship(pod, carrierId, destination);
}
void PodServices::SetHold(Robot& pod, int32_t value) {
  PodFx::SetHold(pod, value);
}
bool PodServices::PayEnergy(Robot& pod, int32_t amount) {
  // The pool goes by address so the rules deduct from it in place; a nonzero result counts as
  // paid.
  return Rules::SpendEnergy(&pod.power.pool, amount) != 0;
}
// The player's squad needs nothing of the player's pod's slow step.
void PodServices::SquadSteps(Robot&) {}
// A destroyed pod asks nothing more of the squad.
void PodServices::SquadCheck() {}
void PodServices::SwitchOffModule(Robot& pod, int32_t type) {
  // Every bay holding the type is switched off, not just the first; the loop covers all kBayCount
  // slots regardless of bayCount.
  for (int32_t bay = 0; bay < kBayCount; ++bay)
    if (pod.bays[bay].type == type) pod.bayActive[bay] = 0;
}
void PodServices::FillRules(Robot& pod) {
  // ApplyPodClass refills the power record for the pod class and returns its bay count.
  const int32_t bays = Rules::ApplyPodClass(pod.power, gValues, pod.podType);
  // Clamped to 0..kBayCount: for example 12 becomes 10 and -1 becomes 0.
  pod.bayCount = std::clamp(bays, 0, kBayCount);
  // The jump cost is captured right after the class refill, before ApplyTypeBonuses can raise any
  // values.
  pod.baseJumpCost = pod.power.jumpEnergy;
}
int32_t PodServices::TowerEnergyAt(const WorldPoint& point, int32_t team, uint32_t status) {
  // Only x and z of the point reach the tower lookup; height is ignored.
  return TowerList::Power(point.x, point.z, team, status, true);
}
void PodServices::TeamFieldAt(const WorldPoint& point, int32_t out[4]) {
  TowerList::Influence(point.x, point.z, out);
}
bool PodServices::NavNodeNear(const WorldPoint& point, int32_t nearest, int32_t farthest,
                              WorldPoint* node) {
  return AICoreLink::RandomNodeNear(point, nearest, farthest, node);
}
void PodServices::ShakeStep(Robot& pod) {
  PodFx::ShakeStep(pod);
}
void PodServices::StartShake(Robot& pod) {
  PodFx::StartShake(pod);
}
// Emitters loop their sound until they stop it; single sounds play once.
int32_t PodServices::Sfx3DPlay(int32_t sound, const WorldPoint& p) {
  // The final true makes the sound loop, and the returned channel is what SfxUpdate and SfxStop
  // take.
  return Sfx::Play3D(sound, p.x, p.y, p.z, true);
}
bool PodServices::SfxUpdate(int32_t channel, const WorldPoint& p) {
  return Sfx::UpdatePosition(channel, p.x, p.y, p.z) != 0;
}
void PodServices::SfxStop(int32_t channel) {
  Sfx::Stop(channel);
}
void PodServices::SfxAt(int32_t sound, const WorldPoint& p) {
  // False plays the sound once, and no channel is kept, so it cannot be moved or stopped.
  Sfx::Play3D(sound, p.x, p.y, p.z, false);
}
namespace {
// The pods' info boxes; a pod holds its box by handle (index + 1, 0 none).
constexpr int32_t kInfoBoxes = 64;
// A fixed pool of 64 boxes; gInfoBoxUsed marks which slots are taken.
std::array<InfoBox, kInfoBoxes> gInfoBoxes;
std::array<bool, kInfoBoxes> gInfoBoxUsed{};
}  // namespace

int32_t PodServices::CreateInfoBox(int32_t id, const char* name) {
  // The first free slot wins. For example, with slots 0 and 1 taken, slot 2 is used and handle 3
  // is returned.
  for (int32_t i = 0; i < kInfoBoxes; ++i) {
    if (gInfoBoxUsed[static_cast<size_t>(i)]) continue;
    gInfoBoxUsed[static_cast<size_t>(i)] = true;
    InfoBox& box = gInfoBoxes[static_cast<size_t>(i)];
    // The box is reset before Create so nothing of a previous holder carries over.
    box = InfoBox{};
    box.Create(0, id, name);
    return i + 1;
  }
  // 0 means the pool is full; InfoBoxOf treats it as no box.
  return 0;
}
void PodServices::RemoveInfoBox(int32_t box) {
  // Unknown or already freed handles give null here, so a repeated remove does nothing.
  InfoBox* b = InfoBoxOf(box);
  if (!b) return;
  b->Release();
  gInfoBoxUsed[static_cast<size_t>(box - 1)] = false;
}
InfoBox* PodServices::InfoBoxOf(int32_t box) {
  // Handles outside 1..64, or naming a free slot, give null.
  if (box < 1 || box > kInfoBoxes || !gInfoBoxUsed[static_cast<size_t>(box - 1)]) return nullptr;
  return &gInfoBoxes[static_cast<size_t>(box - 1)];
}
void PodServices::SquadAck(int32_t voice, int32_t reply, int32_t group, const char* pilot) {
  ::SquadAck(voice, reply, group, pilot);
}
void PodServices::AppEndGame(int32_t code, int32_t argument, const char* text) {
  ::AppEndGame(code, argument, text);
}
void PodServices::RecordEjectedPilot(Robot& pod) {
  ::RecordEjectedPilot(pod);
}
void PodServices::WritePodSlot(Robot& pod, void* file) {
  ::WritePodSlot(pod, static_cast<std::string*>(file));
}
// No mission of this game plays a cut-scene: never in one.
bool PodServices::CutScene() {
  return false;
}
void PodServices::ScriptEndGameOnce(int32_t code) {
  // With no mission script loaded, nothing happens.
  if (gGame.script) gGame.script->SetPrimaryEndGameOnce(code);
}
void PodServices::ScheduleScriptShutdown(int32_t delay) {
  const int32_t handle = gGame.script ? gGame.script->Handle() : -1;
  // With no script, or a script whose handle is negative, no shutdown is scheduled.
  if (handle >= 0) TimedMessages::Schedule(delay, handle, MSG_SHUTDOWN, 0);
}
void PodServices::TellPlayerId(int32_t) {
  // The network senders below only report to the probe and drop their arguments until the layers
  // above replace them.
  probeObjectCall("Net::SetPlayerId", nullptr);
}
void PodServices::SendAction(Robot& pod, int32_t, int32_t) {
  probeObjectCall("Net::SendAction", &pod);
}
void PodServices::SendJump(Robot& pod) {
  probeObjectCall("Net::SendJump", &pod);
}
void PodServices::SendDestroyAck(int32_t) {
  probeObjectCall("Net::SendDestroyAck", nullptr);
}
void PodServices::SendPlayerState(Robot& pod) {
  probeObjectCall("Net::SendPlayerState", &pod);
}
void PodServices::SendWatchedSetting(int32_t) {
  probeObjectCall("Net::SendSetting", nullptr);
}
// The session runs once the server dropped the player in.
bool PodServices::SessionRunning() {
  return AppConnectionState() == kPlayingState;
}
void PodServices::ClientDropIn() {
  AppOnDropIn();
}
void PodServices::SendEject(Robot& pod, int32_t) {
  probeObjectCall("Net::SendEject", &pod);
}
void PodServices::SendUseModBay(Robot& pod, int32_t) {
  probeObjectCall("Net::SendUseModBay", &pod);
}
void PodServices::SendExplosion(Robot& pod, int32_t, const WorldPoint&) {
  probeObjectCall("Net::SendExplosion", &pod);
}
namespace {
// The player's waypoint marker is the world's one E_WAYPOINT effect: it is
// found in the live list rather than held, so a world that ended and freed
// its pools leaves nothing dangling.
Effect* waypointEffect() {
  // The world is checked before its effect list is asked for, so nothing is read from a world that
  // is not set up.
  PooledList<Effect>* list = World::initialised() ? World::Effects() : nullptr;
  if (!list) return nullptr;
  for (Effect* e = list->head(); e; e = PooledList<Effect>::after(e))
    if (e->type == E_WAYPOINT && e->lifetime > e->age) return e;
  return nullptr;
}
Effect* spawnWaypoint(const WorldPoint& at, int32_t podId) {
  // Returns null without a world; callers then leave the marker absent.
  if (!World::initialised()) return nullptr;
  Effect* e = World::SpawnEffect(E_WAYPOINT, at.x, at.y, at.z, 0, podId);
  // Shown only while a point is marked.
  if (e) e->hidden = 1;
  return e;
}
}  // namespace

void PodServices::SpawnPlayerMarker(Robot& pod) {
  // Spawns only when none is alive, so repeated calls keep one marker; it starts at the pod's
  // position, hidden.
  if (!waypointEffect()) spawnWaypoint(pod.position, pod.id);
}
void PodServices::PlaceWaypoint(Robot& pod) {
  Effect* e = waypointEffect();
  // A missing marker is spawned on demand, so placing works even if SpawnPlayerMarker never ran;
  // when spawning fails the call does nothing.
  if (!e) e = spawnWaypoint(pod.markedPoint, pod.id);
  if (!e) return;
  e->position = pod.markedPoint;
  e->hidden = 0;
}
void PodServices::ClearWaypoint(Robot&) {
  // Clearing hides the marker but keeps it alive, so the next PlaceWaypoint reuses it.
  if (Effect* e = waypointEffect()) e->hidden = 1;
}
void PodServices::SpawnPodMarker(Robot& pod) {
  PodFx::SpawnMarker(pod);
}
void PodServices::RemovePodMarker(Robot& pod) {
  // Setting the lifetime to 0 makes waypointEffect stop finding it, so a later player pod spawns a
  // fresh one.
  PodFx::RemoveMarker(pod);
  // The player's pod takes its waypoint marker with it.
  if (pod.isPlayer)
    if (Effect* e = waypointEffect()) e->SetLifetime(0);
}

// The base core's capability and order calls only report to the probe and ignore their arguments.
void PodAiCore::SetWeaponFlags(uint32_t, uint32_t) {
  probeObjectCall("AICORE::SetWeaponFlags", this);
}
void PodAiCore::ClearWeaponFlags(uint32_t, uint32_t) {
  probeObjectCall("AICORE::ClearWeaponFlags", this);
}
void PodAiCore::SetWeapon(int32_t) {
  probeObjectCall("AICORE::SetWeapon", this);
}
bool PodAiCore::Holding() const {
  // The probe gets false as the answer to give, and this cast is only there to hand the probe a
  // non-const pointer.
  return probeObjectCall("AICORE::BehaviourIsHold", const_cast<PodAiCore*>(this), false);
}
void PodAiCore::SetFormationSlot(int32_t) {
  probeObjectCall("AICORE::SetFormationSlot", this);
}
void PodAiCore::MotionNotify(int32_t) {
  probeObjectCall("AICORE::MotionNotify", this);
}
void PodAiCore::WaypointReached() {
  probeObjectCall("AICORE::WaypointReached", this);
}
