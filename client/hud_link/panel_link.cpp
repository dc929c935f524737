/*
 * Puts the simulation behind the two interfaces the HUD reads, PanelWorld and HudWorld. Each panel
 * query looks up live pods, physical objects or AI cores and copies them into a freshly reset
 * panel record, masking angles to 0..4095 and clamping gauge values as it goes. Pods are found
 * through the pod list, and other objects through the id registry's messages. The pick marker is
 * one shared effect: the HUD world spawns and frees it, and the panel world moves it. Install must
 * run before either world is used, because it sets both and makes the game tick count the panels'
 * clock.
 */
#include "client/hud_link/panel_link.h"

#include "client/hud_link/ground_height.h"

#include <algorithm>
#include <cmath>

#include "client/ai/ai_core.h"
#include "client/ai/ai_motion.h"
#include "client/ai/behave.h"
#include "client/ai/engage.h"
#include "client/ai/fire_control.h"
#include "client/ai/formation.h"
#include "client/ai/imotion.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_kinds.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/type_codes.h"
#include "client/hud/hud_surface.h"
#include "client/hud/hud_world.h"
#include "client/hud/info_surfaces.h"
#include "client/hud/panel_world.h"
#include "client/hud/power_hud.h"
#include "client/net/game_events.h"
#include "client/sim/drop_requests.h"
#include "client/sim/effect_pair.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/info_box.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"

namespace {

// Only this type counts as a pod here; Object uses it to decide whether to look up a pilot name
// and pod type.
bool isPodType(int32_t type) {
  return type == E_VORANPOD;
}

// Copies the fields the panels show. The bay count is clamped to 0..kBayCount, so a panel that
// loops over it stays inside the bay arrays, and a count of -1 becomes 0.
void fillPod(const Robot& r, PanelPod* out) {
  PanelPod& p = *out;
  p.id = r.id;
  p.team = r.team;
  p.podType = r.podType;
  p.name = r.pilotName;
  p.bayCount = std::clamp(r.bayCount, 0, kBayCount);
  p.activeBay = r.selectedBay;
  // A pod that PodCanAct rejects is shown as dead.
  p.dead = !PodCanAct(r);
  p.x = r.position.x;
  p.y = r.position.y;
  p.z = r.position.z;
  // Headings wrap in 4096 steps, so 4100 shows as 4 and -1 as 4095.
  p.heading = r.heading & 4095;
  // The counters the server keeps for the pod.
  p.scoreCounters[0] = r.counters.pair[0];
  p.scoreCounters[1] = r.counters.pair[1];
  p.bounty = r.counters.bounty;
  p.credits = r.counters.credits;
  p.rates[0] = r.counters.rates[0];
  p.rates[1] = r.counters.rates[1];
  p.score = r.counters.score;
}

// Negative ids name no object and never reach the registry. Otherwise the registry's reply to
// MSG_RPHYSICS is read as the object's pointer, and callers treat null as "no object".
PhysicalObject* physicsOf(int32_t id) {
  if (id < 0) return nullptr;
  return reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
}

// Seconds between the score pair and the bounty in the power panel's roster.
constexpr int32_t kRosterAlternationSeconds = 5;

// The marker that stands on the planner's picked point while a
// point-choosing menu is open.
EffectPair gPickMarker;

// Works for any list with head() and after(). A null list adds nothing, dead nodes are skipped,
// and world objects are never marked jammed.
template <typename List>
void addBlips(List* list, std::vector<PanelBlip>* out) {
  if (!list) return;
  for (auto* node = list->head(); node; node = List::after(node)) {
    if (!node->alive) continue;
    out->push_back(PanelBlip{node->id, node->type, node->team, node->position.x,
                             node->position.z, false});
  }
}

// The four letters of the AI's state: behaviour, motion mode, fire control
// and engagement, each '-' when the part is missing.
void fillDecode(const AICORE& core, const PhysicalObject* o, PanelAiInfo* out) {
  PanelAiInfo& a = *out;
  static constexpr char kBehaviour[] = "DSPADFY";  // default .. sentry
  static constexpr char kMode[] = "EPFIGJ";        // M_ENGAGED .. M_JUMPING
  const Behave* behave = core.behave();
  // With no behaviour the type is -1, so the range check fails and the letter is '-'. An
  // out-of-range type is treated the same way.
  const int32_t type = behave ? behave->BehaviorType() : -1;
  a.code[0] = type >= 0 && type < 7 ? kBehaviour[type] : '-';
  const AIMotion* motion = core.motion();
  const int32_t mode = motion ? motion->Mode() : -1;
  a.code[1] = mode >= 0 && mode < 6 ? kMode[mode] : '-';
  const FireControl* fire = core.primary();
  // Firing this tick outranks tracking, and tracking outranks idle.
  a.code[2] = !fire ? '-' : fire->FiredThisTick() ? 'S' : fire->Tracking() ? 'T' : 'I';
  const Engage* engage = core.engage();
  a.code[3] = !engage ? '-' : engage->IsShooting() ? 'E' : engage->Chasing() ? 'C' : 'W';
  a.stand = behave ? behave->Trait(PT_STANDOFF) : 0;
  a.targetId = o->trackedId;
  if (engage) {
    a.ouch = engage->DamageAccumulated();
    a.oh = engage->DamageThreshold();
    a.od = engage->DamageLimit();
  }
  // The current game tick is narrowed to 32 bits for the script command query.
  a.so = core.LastScriptCommandText(int32_t(GetGameTicks(nullptr)));
}

// Without a fire control every field keeps its reset value and hasFireControl stays false.
void fillFireControl(const FireControl* fire, const PhysicalObject* o, const Robot* pod,
                     PanelAiInfo* out) {
  PanelAiInfo& a = *out;
  if (!fire) return;
  a.hasFireControl = true;
  a.fireActive = fire->active();
  a.shooting = fire->FiredThisTick();
  a.fireTarget = fire->TargetId();
  a.phantom = fire->PhantomMode();
  a.locked = fire->Lock() != 0;
  a.hasTracker = fire->Tracking();
  // Only a pod can report no power: a non-pod object passes null here.
  a.noPower = pod && pod->Energy() < 100;
  // Shots per second from a rate in ticks per shot. For example, a rate of 4 gives 120/4 = 30, and
  // a rate of 7 gives 17 by integer division. Zero or negative rates give 0 rather than dividing.
  a.rateHz = fire->Rate() > 0 ? 120 / fire->Rate() : 0;
  a.rateA = fire->ShotCount();
  a.rateB = fire->HitBudget();
  a.hpBody[0] = o->heading & 4095;
  a.hpBody[1] = o->pitch & 4095;
  a.hpHead[0] = o->AimHeading() & 4095;
  a.hpHead[1] = o->AimPitch() & 4095;
  a.seekHp[0] = fire->AimHeading() & 4095;
  a.seekHp[1] = fire->AimPitch() & 4095;
  // Turret angles are copied without masking, unlike the headings above.
  a.fcAt[0] = o->turretHeading;
  a.fcAt[1] = o->turretPitch;
  // A target id of -1 resolves to null here, so the target name stays empty.
  if (PhysicalObject* t = physicsOf(fire->TargetId())) {
    const char* name = TypeDisplayName(t->type);
    a.fireTargetName = name ? name : "";
  }
}

void fillMotion(const AIMotion& motion, PanelAiInfo* out) {
  PanelAiInfo& a = *out;
  const int32_t mode = motion.Mode();
  // Maps the AI's motion modes onto the panel's own numbers 0..6, with 6 for any mode not listed.
  switch (mode) {
    case M_FORMATION:
      a.motionMode = 0;
      break;
    case M_IDLE:
      a.motionMode = 1;
      break;
    case M_JUMPING:
      a.motionMode = 2;
      break;
    case M_GOPOSITION:
      a.motionMode = 3;
      break;
    case M_PATHFOLLOW:
      a.motionMode = 4;
      break;
    case M_ENGAGED:
      a.motionMode = 5;
      // A positive allowance is shown as is. Otherwise the hold-off is shown negated: an allowance
      // of 0 and a hold-off of 30 give -30.
      a.engagedDelta = motion.Allowance() > 0 ? motion.Allowance() : -motion.HoldOff();
      break;
    default:
      a.motionMode = 6;
      break;
  }
  a.motionState = mode == M_JUMPING ? 2 : mode == M_GOPOSITION ? 1 : 0;
  a.engagedMotion = mode == M_ENGAGED;
  a.leader = motion.group() != nullptr;
  a.ho = motion.HoldOff();
  // executor() is reached through a non-const AIMotion, so the const is cast away.
  IMotion& executor = const_cast<AIMotion&>(motion).executor();
  a.followingPath = motion.HasPath();
  a.follow = uint32_t(executor.handle());
  a.prepJump = mode == M_JUMPING;
  a.current = executor.CurrentNode();
  // Stays at the origin when there is no route point. The desire test below relies on that.
  WorldPoint point{0, 0, 0};
  if (motion.RoutePoint(&point)) {
    a.currentPos[0] = point.x;
    a.currentPos[1] = point.y;
    a.currentPos[2] = point.z;
  }
  a.fw = executor.PathLength();
  a.currentA = MotionModeName(mode);
  a.currentB = MotionModeName(motion.LastMode());
  // Formation details are filled only when the follower belongs to a group.
  if (const FormationFollower* f = motion.follower(); f && f->group()) {
    const LeaderGroup* g = f->group();
    a.inFormation = true;
    a.catchUp = f->routeMode();
    a.formationId = g->leaderId();
    a.formationPos[0] = f->slotPoint().x;
    a.formationPos[1] = f->slotPoint().y;
    a.formationPos[2] = f->slotPoint().z;
    a.formationDist = f->slotDistance();
    a.formationText = f->holding() ? "HOLD" : f->waiting() ? "WAIT" : "MOVE";
    // Order of precedence: engaged gives 4, may engage gives 3, a leader that fired recently gives
    // 1 and names the slot to respond from, and anything else gives 2.
    if (mode == M_ENGAGED) {
      a.formationState = 4;
    } else if (motion.MayEngage()) {
      a.formationState = 3;
    } else if (g->LeaderFiredRecently()) {
      a.formationState = 1;
      a.respond = f->slot();
    } else {
      a.formationState = 2;
    }
  }
  // The route executor.
  switch (executor.State()) {
    case IMS_ONPATH:
      // On a path of length zero the state is 6 instead of 0.
      a.searchState = executor.PathLength() > 0 ? 0 : 6;
      a.searchValue = executor.CurrentNode() >= 0 ? executor.CurrentNode() : -1;
      break;
    case IMS_SEARCHING:
      a.searchState = 1;
      break;
    case IMS_SEARCHQUEUED:
      a.searchState = 2;
      break;
    case IMS_SEARCHFAILED:
      a.searchState = 3;
      break;
    case IMS_GOCIRCLE:
      a.searchState = 4;
      break;
    default:
      a.searchState = 5;
      break;
  }
  a.queuePosition = executor.QueuePosition();
  // A negative queue position means the executor is not queued.
  a.queued = a.queuePosition >= 0;
  a.failed = executor.SearchFailed();
  const IMotion* active = IMotion::Active();
  // Busy means some other executor holds the active search.
  a.searchBusy = active && active != &executor;
  a.circleCount = executor.ReplanCount();
  // The goal's height is ignored here, so a goal only counts as a desire through its x or z.
  a.hasDesire = point.x != 0 || point.y != 0 || point.z != 0 || motion.goal().x != 0 ||
                motion.goal().z != 0;
  // The goal replaces an all-zero route point. For example, a route point of (0,0,0) and a goal of
  // (10,5,20) give a desire of (10,5,20).
  if (a.hasDesire && !(point.x || point.y || point.z)) point = motion.goal();
  a.desire[0] = point.x;
  a.desire[1] = point.y;
  a.desire[2] = point.z;
  a.searchMark = executor.Complete() ? '*' : ' ';
}

// Answers every panel query from the simulation. It keeps state only for TeamPositions, so that
// unchanged team positions are not reported again.
class SimPanelWorld final : public PanelWorld {
 public:
  int32_t PlayerId() override { return gPlayerId; }
  int32_t AlternationInterval() override { return kRosterAlternationSeconds; }
  // The credits the player's pod holds multiply a received score line.
  int32_t CreditFactor() override {
    const Robot* r = PlayerRobot();
    // Without a player pod the factor is 10.
    return r ? r->counters.credits : 10;
  }
  // The target's status is on its way from the server.
  bool Scanning() override { return net::StatusPending(); }
  // The teams' bases and the drop zone's radius: the server sets them as
  // game values, so a change is news.
  bool TeamPositions(int32_t xz[4][2], int32_t* range) override {
    const GameValues& v = gValues;
    // Four base x/z pairs in team order, then the drop zone radius, compared as one block of nine
    // values.
    const int32_t now[9] = {v.BLACK_BASE_X, v.BLACK_BASE_Z, v.RED_BASE_X,  v.RED_BASE_Z,
                            v.GREEN_BASE_X, v.GREEN_BASE_Z, v.BLUE_BASE_X, v.BLUE_BASE_Z,
                            v.dropzone_radius};
    // The first call always reports. After that a call reports only when one of the nine values
    // changed: a radius going from 500 to 600 returns true once, then false until the next change.
    // On false, xz and range are left untouched.
    if (teamsSeen_ && std::equal(std::begin(now), std::end(now), std::begin(teams_))) return false;
    teamsSeen_ = true;
    std::copy(std::begin(now), std::end(now), std::begin(teams_));
    for (int32_t t = 0; t < 4; ++t) {
      xz[t][0] = now[2 * t];
      xz[t][1] = now[2 * t + 1];
    }
    if (range) *range = v.dropzone_radius;
    return true;
  }
  void MovePickMarker(int32_t x, int32_t, int32_t z) override { gPickMarker.MoveTo(x, z); }
  bool PodStatus(int32_t id, PodStatusRecord* out) override {
    return GetPodStatus(out, id, true);
  }
  bool Pod(int32_t id, PanelPod* out) override {
    // An id of -1 asks for the player's own pod.
    const Robot* r = id == -1 ? PlayerRobot() : FindPod(id);
    if (!r || !out) return false;
    *out = PanelPod{};
    fillPod(*r, out);
    return true;
  }
  bool PodBays(int32_t id, PanelBay out[10]) override {
    const Robot* r = id == -1 ? PlayerRobot() : FindPod(id);
    if (!r) return false;
    // Every bay entry up to kBayCount is reset and written, empty bays included, so the caller's
    // array must hold that many entries.
    for (int32_t i = 0; i < kBayCount; ++i) {
      const TypeDesc& bay = r->bays[i];
      out[i] = PanelBay{};
      out[i].type = bay.type;
      out[i].flag = bay.flags;
      out[i].count = bay.count;
      // A null bay name becomes an empty string.
      out[i].name = bay.name ? bay.name : "";
      out[i].on = r->bayActive[i] != 0;
    }
    return true;
  }
  // Lists every pod in pod-list order, dead ones included; Blips filters them, this does not.
  std::vector<PanelPod> Pods() override {
    std::vector<PanelPod> pods;
    for (Robot* r = FirstPod(); r; r = NextPod(r)) {
      PanelPod p;
      fillPod(*r, &p);
      pods.push_back(std::move(p));
    }
    return pods;
  }
  int32_t ObserverCount() override { return ObserverList::Count(); }
  std::vector<std::string> ObserverNames() override {
    std::vector<std::string> names;
    for (ObserverEntry* e = ObserverList::First(); e; e = ObserverList::Next(e))
      names.push_back(e->name);
    return names;
  }
  void ActivateBay(int32_t bay) override {
    // Nothing happens without a player pod or with a bay index that BayIndexValid rejects;
    // ejecting is guarded the same way.
    if (Robot* r = PlayerRobot(); r && BayIndexValid(*r, bay)) ActivateBayModule(*r, bay);
  }
  void EjectBay(int32_t bay) override {
    if (Robot* r = PlayerRobot(); r && BayIndexValid(*r, bay)) EjectBayModule(*r, bay);
  }
  bool RavenFree() override {
    const Robot* r = PlayerRobot();
    // True when DropRequests finds a raven for the player's team and position. It is false without
    // a player pod.
    return r && DropRequests::FindRaven(r->team, r->position) != nullptr;
  }
  bool RequestDelivery(int32_t type) override {
    // Needs a player id. A zero result from the request means failure.
    return gPlayerId >= 0 && Pod::RequestDelivery(type, gPlayerId) != 0;
  }
  bool ModuleKind(int32_t type) override {
    return type >= 37 && type <= 106 && ModuleCategory(type) != 0;
  }
  bool Object(int32_t id, PanelObject* out) override {
    PhysicalObject* o = physicsOf(id);
    if (!o || !out) return false;
    PanelObject& p = *out;
    p = PanelObject{};
    p.id = o->id;
    p.type = o->type;
    p.subtype = o->subtype;
    p.team = o->team;
    p.x = o->position.x;
    p.y = o->position.y;
    p.z = o->position.z;
    p.hullPercent = o->HealthPercent();
    // For a pod, the pilot name and pod type replace the object's own name and subtype. A module
    // reports its type, category, count and display name, and its count is 0 without a type
    // description.
    if (isPodType(o->type)) {
      if (const Robot* r = FindPod(o->id)) {
        p.name = r->pilotName;
        p.subtype = r->podType;
      }
    } else if (o->type == E_MODULE) {
      p.moduleType = o->subtype;
      p.moduleClass = ModuleCategory(o->subtype);
      p.count = o->hasTypeDesc ? o->typeDesc.count : 0;
      const char* name = TypeDisplayName(o->subtype);
      p.name = name ? name : "";
    }
    return true;
  }
  std::vector<PanelBlip> Blips() override {
    std::vector<PanelBlip> blips;
    for (Robot* r = FirstPod(); r; r = NextPod(r)) {
      // The player's own pod is left out, as are invisible pods and pods with a non-zero death
      // state. The jammed flag carries through.
      if (r->id == gPlayerId || !r->visible || r->deathState != 0) continue;
      blips.push_back(PanelBlip{r->id, r->type, r->team, r->position.x, r->position.z,
                                r->jammed != 0});
    }
    // World objects follow the pods, in this order.
    addBlips(World::Vehicles(), &blips);
    addBlips(World::Towers(), &blips);
    addBlips(World::Defences(), &blips);
    addBlips(World::Aircraft(), &blips);
    addBlips(World::Modules(), &blips);
    return blips;
  }
  // Fills in the physical readings even for objects without an AI core. It returns true in that
  // case, with hasAi left false.
  bool AiInfo(int32_t id, PanelAiInfo* out) override {
    PhysicalObject* o = physicsOf(id);
    if (!o || !out) return false;
    PanelAiInfo& a = *out;
    a = PanelAiInfo{};
    const char* code = TypeCodeName(o->type);
    a.className = code ? code : "?";
    const Robot* pod = o->type == E_VORANPOD ? FindPod(o->id) : nullptr;
    const char* display = TypeDisplayName(o->type);
    // Name precedence: pilot name, then display name, then empty.
    a.name = pod ? pod->pilotName : display ? display : "";
    const char* kind = TypeCodeName(o->subtype);
    // Falls back to the subtype's number, so subtype 12 reads "12".
    a.kind = kind ? kind : std::to_string(o->subtype);
    a.team = o->team;
    a.x = o->position.x;
    a.y = o->position.y;
    a.z = o->position.z;
    a.hp[0] = o->HealthPercent();
    a.hp[1] = o->maxHull;
    a.velocity = o->speed;
    a.altitude = o->groundHeight - o->position.y;
    // The labels are a pod's state bits; other objects keep other things in
    // their status words (a tower its team in bits 0 and 1).
    if (pod) a.stateText = RobotStateText(o->status);
    a.heading = o->heading & 4095;
    a.headingGoal = o->AimHeading() & 4095;
    // Gauges are clamped to three digits, and acceleration to two.
    a.turn = std::clamp(o->turretHeading, -999, 999);
    a.speed = std::clamp(o->speed, -999, 999);
    a.speedGoal = std::clamp(o->speedLimit, -999, 999);
    a.accel = std::clamp(o->velocity[1], -99, 99);
    // Objects without an AI core answer null here, and then every AI field below keeps its reset
    // value.
    const auto* core = reinterpret_cast<AICORE*>(IdRegistry::SendToId(id, MSG_GETAICORE));
    const AIMotion* motion = core ? core->motion() : nullptr;
    a.travelSpeed = std::clamp(motion ? motion->TravelSpeed() : o->speedLimit, -999, 999);
    // Wanted heading minus current heading, neither wrapped nor masked. A wanted heading of 100
    // with a heading of 4000 gives -3900, which is clamped to -999.
    if (motion) a.turnGoal = std::clamp(motion->WantedHeading() - o->heading, -999, 999);
    if (!core) return true;
    a.hasAi = true;
    fillDecode(*core, o, &a);
    fillFireControl(core->primary(), o, pod, &a);
    if (const Engage* engage = core->engage()) a.engaged = engage->IsShooting();
    if (motion) fillMotion(*motion, &a);
    return true;
  }
  int32_t GroundHeight(int32_t x, int32_t z) override { return PanelGroundHeight(x, z); }

 private:
  bool teamsSeen_ = false;
  int32_t teams_[9] = {};
};

// The one panel world Install gives the HUD.
SimPanelWorld gSimWorld;

// The pick marker comes and goes with the point-choosing menus; the pods'
// info boxes and the target marker are the simulation's.
class SimHudWorld final : public HudWorld {
 public:
  void CreatePickMarker() override {
    // Spawned only when the player has a pod, at that pod's x and z. MovePickMarker moves it from
    // then on.
    if (const Robot* r = PlayerRobot()) gPickMarker.Spawn(E_MARKER4, r->position.x, r->position.z);
  }
  void DestroyPickMarker() override { gPickMarker.Free(0); }
  // Only bit 0 of the simulation's result counts as "updated".
  bool UpdatePodInfoBoxes() override { return (::UpdatePodInfoBoxes() & 1) != 0; }
  void DrawTargetMarker() override { TargetMarker::Draw(); }
};

SimHudWorld gSimHudWorld;

}  // namespace

namespace PanelLink {
// Both worlds are set before the text surfaces and the clock.
void Install() {
  setPanelWorld(&gSimWorld);
  setHudWorld(&gSimHudWorld);
  // The info boxes and the waypoint marker draw on the HUD's surfaces.
  SetHudText(&HudInfoSurfaces());
  // The panels' refresh intervals count game ticks.
  HudSurface::SetClock([] { return GetGameTicks(nullptr); });
}
}  // namespace PanelLink
