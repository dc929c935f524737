// The pods' per-tick step.
#include <cstdio>
#include <cstdlib>

#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/type_codes.h"
#include "client/sim/ground/drive.h"
#include "client/sim/object_fx.h"
#include "client/sim/pods/pod_effects.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_messages.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/rules.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

uint32_t gTicks = 0;

constexpr int32_t kUnpauseMessageTicks = 600;
constexpr int32_t kTurretStep = 30;
constexpr int32_t kFireMemoryTicks = 240;
constexpr int32_t kHoverSound = 71;
constexpr int32_t kWaypointReach = 4000;

bool multiplayer() {
  return clientServices().Multiplayer();
}

bool paused() {
  return gAppState.paused;
}

void animationStep(Robot& pod) {
  pod.UpdateGait(pod.speed, pod.ticks);
  pod.Tick(1);
}

int32_t stepToward(int32_t current, int32_t wanted, int32_t step) {
  const int32_t d = AngleDelta(current, wanted);
  if (d > step) return current + step;
  if (d < -step) return current - step;
  return wanted;
}

// Stealth and cloak pay their upkeep from the pod's energy.
void payUpkeep(Robot& pod) {
  struct Upkeep {
    uint32_t bit;
    int32_t module;
    int32_t cost;
    const char* text;
  };
  const Upkeep kinds[2] = {
      {S_STEALTH, M_STEALTH, gValues.stealth_energy, "Stealth de-activated."},
      {S_CLOAK, M_CLOAK, gValues.cloak_energy, "Cloak de-activated."},
  };
  for (const Upkeep& k : kinds) {
    if (!(pod.status & k.bit) || podServices().PayEnergy(pod, k.cost)) continue;
    podServices().SwitchOffModule(pod, k.module);
    pod.status &= ~k.bit;
    if (pod.isPlayer) GameMessage(k.text);
  }
}

void slowSteps(Robot& pod) {
  PodServices& s = podServices();
  if (multiplayer()) {
    const bool low = pod.Energy() < 100;
    if (low != (pod.lowEnergyState != 0)) {
      pod.lowEnergyState = low ? 1 : 0;
      if (pod.drive) pod.drive->Init(low);
    }
  }
  if (pod.isPlayer) {
    if (pod.markedValid && IntDistance(pod.position, pod.markedPoint) < kWaypointReach) {
      pod.markedValid = 0;
      char text[48];
      std::snprintf(text, sizeof text, "Reached waypoint %d", pod.markedNumber);
      GameMessage(text);
      if (pod.ai) pod.ai->WaypointReached();
    }
    s.SquadSteps(pod);
  }
  pod.towerEnergy = s.TowerEnergyAt(pod.position, pod.team, pod.status);
  if (!paused()) {
    int64_t feed = 0;
    if (!(pod.status & (S_HOVERJET | S_JUMPJET))) {
      feed = std::llabs(int64_t{pod.EnergyFactor()} * pod.speed) / 256;
    }
    Rules::PeriodicAccumulator(pod.power, static_cast<int32_t>(std::min<int64_t>(feed, INT32_MAX)));
  }
  payUpkeep(pod);
}

// A pod whose carrier is gone stands on its own again.
void dropGoneCarrier(Robot& pod) {
  if (pod.carrierId < 0 || IdRegistry::Find(pod.carrierId)) return;
  pod.carrierId = -1;
  pod.status &= ~S_ONDROPSHIP;
}

}  // namespace

uint32_t PodTicks() {
  return gTicks;
}

void resetPodTicks() {
  gTicks = 0;
}

void UpdatePods() {
  if (multiplayer() && !podServices().SessionRunning()) return;
  ++gTicks;
  Robot* player = PlayerRobot();
  if (!paused()) {
    for (Robot* p = FirstPod(); p;) {
      // The step may remove this pod; the one after it is taken first, and
      // a removal during the step can only concern the pod that stepped.
      Robot* next = NextPod(p);
      if (!PodTick(p) && !multiplayer()) RemovePod(p);
      p = next;
    }
    // A target the player, the script or a departure changed is named.
    AnnounceTarget();
    return;
  }
  const WorldPoint saved = player ? player->position : WorldPoint{0, 0, 0};
  for (Robot* p = FirstPod(); p; p = NextPod(p)) {
    if (p->isPlayer)
      PodTick(p);
    else
      animationStep(*p);
  }
  if (player && !podServices().AiPointMode()) {
    player->position = saved;
    player->saved = saved;
  }
  if (gTicks % kUnpauseMessageTicks == 0) GameMessage("Press | to unpause.");
}

bool PodTick(Robot* pod) {
  if (!pod) return true;
  Robot& p = *pod;
  PodServices& s = podServices();
  ++p.ticks;
  if (p.team == kObserverTeam && !p.isPlayer) return true;
  animationStep(p);

  const bool mp = multiplayer();
  if (!mp && p.destructionCountdown != 0) {
    --p.destructionCountdown;
    s.StartShake(p);
    if (p.destructionCountdown != 0) {
      p.position.x += randomNext() % 60 - 30;
      p.position.z += randomNext() % 60 - 30;
      return true;
    }
    PodDestroyed(&p, p.id, -1);
    ObjectFx fx;
    fx.owner = &p;
    fx.OnHit(false, true, 0);
  }

  if (p.deathState != 0 && !p.insideDropship) {
    if (p.deathState > 0 && --p.deathState == 0) {
      p.deathState = -1;
      if (!mp) return false;
      if (p.isPlayer && p.ackOwed) {
        s.SendDestroyAck(p.ackId);
        p.ackOwed = 0;
      }
    }
    return true;
  }

  if (p.isPlayer && !mp && s.AiPointMode()) p.SetEnergy(p.EnergyMax());
  if (p.effects.shakeActive) s.ShakeStep(p);

  if (p.insideDropship)
    p.readiness = 0;
  else if ((p.ticks & 15) == 0 && p.readiness < PodBody::kReadinessMax)
    ++p.readiness;

  const bool remote = mp && !p.isPlayer;
  if (!remote) {
    if ((p.ticks & 15) == 0) slowSteps(p);
  } else {
    NetMotion::ApplyPacket(p, p.net);
  }

  if (p.status & S_PHAYACTIVE) {
    p.turretHeading = stepToward(p.turretHeading, p.wantedTurretHeading, kTurretStep);
    p.turretPitch = stepToward(p.turretPitch, p.wantedTurretPitch, kTurretStep);
  }
  p.TurretStep();
  if (p.retributionTimer > 0) --p.retributionTimer;
  if ((p.status & S_HOVERJET) && !paused()) {
    s.BurnFuel(p);
    s.SfxAt(kHoverSound, p.position);
  }
  // The jets smoke while the hover jet burns and while a jet jump climbs.
  if (p.visible && p.team != kObserverTeam && !paused()) s.JetSmoke(p);
  s.DamageSmoke(p);
  dropGoneCarrier(p);
  // Every pod moves under physics here, another player's too: the remote
  // motion step above only gave it the heading and speed of its path.
  p.SteerInBounds();
  // The collision step files a moving pod's entry; a pod on its carrier
  // and a pod held at the border moved without it.
  RefilePodGridEntry(p);
  if (!p.insideDropship) PodFx::MoveMarker(p);

  const bool observeOnly =
      (p.isPlayer && (!(p.status & S_FIRING) || paused())) || remote || p.insideDropship;
  if (observeOnly) {
    if (p.insideDropship) {
      p.speed = 0;
      if ((p.ticks & 3) == 0) PodFx::MoveMarker(p);
    } else if (p.ai) {
      p.ai->Observe();
    }
    return true;
  }
  // The gun goes where the pod has walked: shots leave from it, not from
  // where the pod was placed.
  p.muzzle = PodMuzzlePoint(p, true, p.altModel != 0);
  PodAimPoint(p);
  if (p.ai && p.ai->Think()) p.FlipWalkPhase();
  // Every shot of a charged weapon, the player's and the AI's, spends one
  // of its charges; the last one puts the weapon down.
  const bool fired = p.ai && p.ai->FiredThisTick();
  if (fired) {
    SpendShot(p);
    p.fired = 1;
    p.lastShotTick = clientServices().GameTicks();
  }
  if (p.isPlayer) return true;
  if (fired) {
    p.wantedTurretHeading = AngleDelta(p.heading, p.ai->AimHeading());
    p.wantedTurretPitch = p.ai->AimPitch();
    PodAimFromAi(p);
    p.lastFireTick = static_cast<int32_t>(p.ticks);
  } else {
    // The gun is aimed only by a shot, so one left turned off the target
    // (fired while the hull swung) would hold the fire control on its slew
    // test for good once the hull faces the target: the gun then follows
    // the aim.
    if (p.ai && p.ai->GunSlewing()) PodAimFromAi(p);
    if (int64_t{static_cast<int32_t>(p.ticks)} - p.lastFireTick > kFireMemoryTicks) {
      p.wantedTurretHeading = 0;
      p.wantedTurretPitch = 0;
    }
  }
  return true;
}
