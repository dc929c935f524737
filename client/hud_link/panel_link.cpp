#include "client/hud_link/panel_link.h"

#include "client/hud_link/ground_height.h"

#include <algorithm>
#include <cmath>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_kinds.h"
#include "client/core/power_grid_link.h"
#include "client/core/type_codes.h"
#include "client/render/hud/hud_surface.h"
#include "client/render/hud/panel_world.h"
#include "client/render/hud/power_hud.h"
#include "client/ai/ai_core.h"
#include "client/ai/ai_motion.h"
#include "client/ai/behave.h"
#include "client/ai/engage.h"
#include "client/ai/fire_control.h"
#include "client/sim/drop_requests.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/world.h"

namespace {

bool isPodType(int32_t type) {
  return type == E_VORANPOD;
}

void fillPod(const Robot& r, PanelPod* out) {
  PanelPod& p = *out;
  p.id = r.id;
  p.team = r.team;
  p.podType = r.podType;
  p.name = r.pilotName;
  p.bayCount = std::clamp(r.bayCount, 0, kBayCount);
  p.activeBay = r.selectedBay;
  p.dead = !PodCanAct(r);
  p.x = r.position.x;
  p.y = r.position.y;
  p.z = r.position.z;
  p.heading = r.heading & 4095;
  // The server's counters: the score pair in the last two slots, the
  // bounty before them, and for the player the four counters it sends.
  p.scoreCounters[0] = r.remote.values[8];
  p.scoreCounters[1] = r.remote.values[9];
  p.bounty = r.remote.values[7];
  p.credits = r.remote.values[0];
  p.rates[0] = r.remote.values[1];
  p.rates[1] = r.remote.values[2];
  p.score = r.remote.values[3];
}

PhysicalObject* physicsOf(int32_t id) {
  if (id < 0) return nullptr;
  return reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
}

template <typename List>
void addBlips(List* list, std::vector<PanelBlip>* out) {
  if (!list) return;
  for (auto* node = list->head(); node; node = List::after(node)) {
    if (!node->alive) continue;
    out->push_back(PanelBlip{node->id, node->type, node->team, node->position.x,
                             node->position.z, false});
  }
}

class SimPanelWorld final : public PanelWorld {
 public:
  int32_t PlayerId() override { return gPlayerId; }
  bool PodStatus(int32_t id, PodStatusRecord* out) override {
    return GetPodStatus(out, id, true);
  }
  bool Pod(int32_t id, PanelPod* out) override {
    const Robot* r = id == -1 ? PlayerRobot() : FindPod(id);
    if (!r || !out) return false;
    *out = PanelPod{};
    fillPod(*r, out);
    return true;
  }
  bool PodBays(int32_t id, PanelBay out[10]) override {
    const Robot* r = id == -1 ? PlayerRobot() : FindPod(id);
    if (!r) return false;
    for (int32_t i = 0; i < kBayCount; ++i) {
      const TypeDesc& bay = r->bays[i];
      out[i] = PanelBay{};
      out[i].type = bay.type;
      out[i].flag = bay.flags;
      out[i].count = bay.count;
      out[i].name = bay.name ? bay.name : "";
      out[i].on = r->bayActive[i] != 0;
    }
    return true;
  }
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
    if (Robot* r = PlayerRobot(); r && BayIndexValid(*r, bay)) ActivateBayModule(*r, bay);
  }
  void EjectBay(int32_t bay) override {
    if (Robot* r = PlayerRobot(); r && BayIndexValid(*r, bay)) EjectBayModule(*r, bay);
  }
  bool RavenFree() override {
    const Robot* r = PlayerRobot();
    return r && DropRequests::FindRaven(r->team, r->position) != nullptr;
  }
  bool RequestDelivery(int32_t type) override {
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
      if (r->id == gPlayerId || !r->visible || r->deathState != 0) continue;
      blips.push_back(PanelBlip{r->id, r->type, r->team, r->position.x, r->position.z,
                                r->jammed != 0});
    }
    addBlips(World::Vehicles(), &blips);
    addBlips(World::Towers(), &blips);
    addBlips(World::Defences(), &blips);
    addBlips(World::Aircraft(), &blips);
    addBlips(World::Modules(), &blips);
    return blips;
  }
  bool AiInfo(int32_t id, PanelAiInfo* out) override {
    PhysicalObject* o = physicsOf(id);
    if (!o || !out) return false;
    PanelAiInfo& a = *out;
    a = PanelAiInfo{};
    const char* code = TypeCodeName(o->type);
    a.className = code ? code : "?";
    const Robot* pod = o->type == E_VORANPOD ? FindPod(o->id) : nullptr;
    const char* display = TypeDisplayName(o->type);
    a.name = pod ? pod->pilotName : display ? display : "";
    const char* kind = TypeCodeName(o->subtype);
    a.kind = kind ? kind : std::to_string(o->subtype);
    a.team = o->team;
    a.x = o->position.x;
    a.y = o->position.y;
    a.z = o->position.z;
    a.hp[0] = o->HealthPercent();
    a.hp[1] = o->maxHull;
    a.velocity = o->speed;
    a.altitude = o->groundHeight - o->position.y;
    a.stateText = RobotStateText(o->status);
    a.heading = o->heading & 4095;
    a.headingGoal = (o->heading + o->turretHeading) & 4095;
    a.turn = std::clamp(o->turretHeading, -999, 999);
    a.speed = std::clamp(o->speed, -999, 999);
    a.speedGoal = std::clamp(o->speedLimit, -999, 999);
    const auto* core = reinterpret_cast<AICORE*>(IdRegistry::SendToId(id, MSG_GETAICORE));
    if (!core) return true;
    a.hasAi = true;
    const std::string state = const_cast<AICORE*>(core)->StateName();
    for (size_t i = 0; i < 4; ++i) a.code[i] = i < state.size() ? state[i] : '-';
    if (const Behave* behave = core->behave()) a.stand = behave->BehaviorType();
    a.targetId = o->trackedId;
    if (const FireControl* fire = core->primary()) {
      a.hasFireControl = true;
      a.fireActive = fire->active();
      a.shooting = fire->FiredThisTick();
      a.fireTarget = fire->TargetId();
      a.phantom = fire->PhantomMode();
      a.locked = fire->Lock() != 0;
      a.hasTracker = fire->Tracking();
      a.rateHz = fire->Rate();
      a.rateA = fire->ShotCount();
      a.rateB = fire->HitBudget();
      a.hpHead[0] = fire->AimHeading();
      a.hpHead[1] = fire->AimPitch();
      if (PhysicalObject* t = physicsOf(fire->TargetId())) {
        const char* name = TypeDisplayName(t->type);
        a.fireTargetName = name ? name : "";
      }
    }
    if (const Engage* engage = core->engage()) a.engaged = engage->IsShooting();
    if (const AIMotion* motion = core->motion()) {
      switch (motion->Mode()) {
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
          break;
        default:
          a.motionMode = 6;
          break;
      }
      a.engagedMotion = motion->Mode() == M_ENGAGED;
      a.followingPath = motion->HasPath();
      a.travelSpeed = std::clamp(motion->TravelSpeed(), -999, 999);
      a.ho = motion->HoldOff();
      a.motionState = motion->Mode() == M_JUMPING ? 2 : motion->Mode() == M_GOPOSITION ? 1 : 0;
      a.searchState = motion->HasPath() ? 0 : 1;
      a.hasDesire = true;
      a.desire[0] = motion->goal().x;
      a.desire[1] = motion->goal().y;
      a.desire[2] = motion->goal().z;
    }
    return true;
  }
  int32_t GroundHeight(int32_t x, int32_t z) override { return PanelGroundHeight(x, z); }
};

SimPanelWorld gSimWorld;

}  // namespace

namespace PanelLink {
void Install() {
  setPanelWorld(&gSimWorld);
  // The panels' refresh intervals count game ticks.
  HudSurface::SetClock([] { return GetGameTicks(nullptr); });
  InstallPowerGridCount([] { return gPowerHud.PageCount(); });
}
}  // namespace PanelLink
