#include "client/sim/pods/pod_effects.h"

#include <algorithm>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/effect.h"
#include "client/sim/info_box.h"
#include "client/sim/object_fx.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"

namespace PodFx {
namespace {

// The weakest hull section in percent of its maximum. In multi-player games
// the sections arrive as percentages with the pod's status; before the
// first status (all four still 0) the pod counts as whole.
int32_t weakestHullPercent(const Robot& pod, bool multiplayer) {
  if (multiplayer && std::all_of(pod.remote.values, pod.remote.values + 4,
                                 [](int32_t v) { return v == 0; }))
    return 100;
  int32_t weakest = 100;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t p = 100;
    if (multiplayer) {
      p = pod.remote.values[i];
    } else if (pod.power.hullMax > 0) {
      p = static_cast<int32_t>(int64_t{pod.power.hulls[i]} * 100 / pod.power.hullMax);
    }
    weakest = std::min(weakest, p);
  }
  return weakest;
}

// The aircraft of the id, null when it is none or gone.
AircraftUnit* aircraftOf(int32_t id) {
  if (id < 0 || !World::initialised()) return nullptr;
  const IdEntry* e = IdRegistry::Find(id);
  PooledList<AircraftUnit>* list = World::Aircraft();
  if (!e || !list) return nullptr;
  const void* o = MessageSystem::objectOf(e->handle);
  if (!o) return nullptr;
  for (AircraftUnit* a = list->head(); a; a = PooledList<AircraftUnit>::after(a))
    if (static_cast<const PhysicalObject*>(a) == o) return a;
  return nullptr;
}

}  // namespace

void DamageSmoke(Robot& pod) {
  if (pod.ticks % kSmokeInterval != 0) return;
  if (!pod.visible || pod.deathState != 0 || pod.insideDropship || pod.team == kObserverTeam)
    return;
  if (!World::initialised()) return;
  if (weakestHullPercent(pod, clientServices().Multiplayer()) >= kSmokeBelowPercent) return;
  ObjectFx fx;
  fx.owner = &pod;
  fx.BlackSmoke();
}

void StartShake(Robot& pod) {
  pod.effects.shakeActive = 1;
  pod.effects.shakeTicks = kShakeTicks;
  if (pod.isPlayer) ScreenEffectLink::Start(kShakeTicks, 10, 4);
}

void ShakeStep(Robot& pod) {
  if (--pod.effects.shakeTicks > 0) return;
  pod.effects.shakeTicks = 0;
  pod.effects.shakeActive = 0;
}

Effect* Marker(const Robot& pod) {
  PooledList<Effect>* list = World::initialised() ? World::Effects() : nullptr;
  if (!list) return nullptr;
  for (Effect* e = list->head(); e; e = PooledList<Effect>::after(e))
    if (e->type == E_INFO && e->link == pod.id && e->lifetime > e->age) return e;
  return nullptr;
}

void SpawnMarker(Robot& pod) {
  if (!World::initialised() || Marker(pod)) return;
  Effect* e =
      World::SpawnEffect(E_INFO, pod.position.x, pod.position.y, pod.position.z, 0, pod.id);
  // The tag shows the pod's own info box: the frame of "info1" its slot draws on.
  if (e)
    if (const InfoBox* box = podServices().InfoBoxOf(pod.infoBox)) e->value = box->Slot();
}

void MoveMarker(Robot& pod) {
  Effect* e = Marker(pod);
  if (!e) return;
  e->position = pod.position;
  e->hidden = pod.markerVisible ? 0 : 1;
  // The boxes and the waypoint marker give their distances from the player's pod.
  if (pod.isPlayer) {
    if (pod.markedValid) SetMarkerDistance(IntDistance(pod.position, pod.markedPoint));
  } else if (const Robot* player = PlayerRobot()) {
    SetPodInfoDistance(pod.id, IntDistance(player->position, pod.position));
  }
}

void RemoveMarker(Robot& pod) {
  if (Effect* e = Marker(pod)) e->SetLifetime(0);
}

void AttachToDropship(Robot& pod, int32_t carrierId, int32_t destination) {
  pod.carrierId = carrierId;
  if (destination != 0 && destination != -1) {
    if (AircraftUnit* ship = aircraftOf(carrierId)) ship->TakeCargo(&pod);
  }
  pod.status |= S_ONDROPSHIP;
}

void SetHold(Robot& pod, int32_t value) {
  pod.hold = value;
}

}  // namespace PodFx
