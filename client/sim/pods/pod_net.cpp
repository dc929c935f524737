// The setters through which network packets change pods, and the
// connection tests of the AI-point generation.
#include <algorithm>
#include <cstdio>

#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/sim/ai_point_mode.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_messages.h"
#include "client/sim/pods/pod_queries.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"

namespace {

// Limits both walkTo's steps and a jump test's air steps; reaching the limit counts as no
// connection.
constexpr int32_t kMaxConnectionSteps = 900;
constexpr int32_t kTestSpeed = 40;

uint32_t now() {
  return clientServices().GameTicks();
}

// The product is taken in 64 bits and clamped: 50 percent of 1200 gives 600.
int32_t scalePercent(int32_t percent, int32_t maximum) {
  const int64_t v = int64_t{percent} * maximum / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Clears blocked, so a block left by an earlier test does not end the new one at its first step.
void prepareTestPod(Robot& pod) {
  SetAiPointGenerationMode(false);
  pod.isPlayer = 0;
  pod.testMover = 1;
  pod.blocked = 0;
}

// Walks the pod toward b; true when it arrives.
bool walkTo(Robot& pod, const WorldPoint& b, int32_t radius) {
  // Approach answers 1 on arrival and a negative value on failure; anything else takes one
  // SteerInBounds step, and a blocked pod fails.
  for (int32_t step = 0; step < kMaxConnectionSteps; ++step) {
    const int32_t r = podServices().Approach(pod, b, radius);
    if (r == 1) return true;
    if (r < 0) return false;
    pod.SteerInBounds();
    if (pod.blocked) return false;
  }
  return false;
}

}  // namespace

// A non-pod id that the registry knows gets values[0] via MSG_RPHYSICS; an unknown id is ignored.
void OnRemotePodState(int32_t id, const int32_t values[10]) {
  if (!values) return;
  Robot* pod = FindPod(id);
  if (!pod) {
    if (IdRegistry::Find(id)) IdRegistry::SendToId(id, MSG_RPHYSICS, values[0]);
    return;
  }
  std::copy(values, values + 10, pod->remote.values);
  // values[0] is a percent: 40 with an EnergyMax of 2000 gives 800.
  pod->remote.energy = scalePercent(values[0], pod->EnergyMax());
  podServices().RecomputeDerived(*pod);
}

void OnRemotePodMove(int32_t id, int32_t age, int32_t x, int32_t y, int32_t z, int32_t heading) {
  Robot* pod = FindPod(id);
  if (!pod) return;
  // The player's own pod ignores the move; a negative age only triggers a remote event 11, which
  // is not sent back.
  if (pod->isPlayer) {
    if (age < 0) SendActionEvent(pod->id, 11, 0, true);
    return;
  }
  // Only the target is kept: the pod's shown motion comes from its state
  // packets, and the age is no speed to predict with.
  pod->remoteTarget.age = age < 0 ? (age == INT32_MIN ? INT32_MAX : -age) : age;
  pod->remoteTarget.position = {x, y, z};
  pod->remoteTarget.heading = heading;
  pod->remoteJump = age < 0 ? 1 : 0;
  pod->remoteTargetValid = 1;
  pod->remoteMoved = 1;
}

void OnRemoteModuleUse(int32_t id, int32_t bay, int32_t type) {
  Robot* pod = FindPod(id);
  if (!pod) return;
  // remoteModuleUse is 1 only for the duration of this UseItem call.
  pod->remoteModuleUse = 1;
  podServices().UseItem(*pod, bay, type, 0, 0);
  pod->remoteModuleUse = 0;
}

void HandleDropIn(int32_t id, int32_t x, int32_t y, int32_t z) {
  Robot* pod = FindPod(id);
  if (!pod) {
    DebugPrint("Got dropin packet for robot I don't know about! %d\n", id);
    return;
  }
  PlacePod(pod, x, y, z);
  // Clearing the death state makes PodDestroyed accept a destroy message again.
  pod->deathState = 0;
  // The pod dropped in is seen: nothing else would show it again, and an
  // unseen pod is neither drawn nor breaks up when it dies.
  pod->visible = 1;
  DebugPrint("DROPIN %s[%d] at (%d,%d,%d)", pod->pilotName, pod->id, x, y, z);
  if (pod->isPlayer) podServices().ClientDropIn();
}

void HandleLogout(int32_t id) {
  char text[192];
  if (Robot* pod = FindPod(id)) {
    std::snprintf(text, sizeof text, "%s left the game.", pod->pilotName);
    GameMessageColored(text, PhysicalObject::TeamIndex(pod->team) + 1);
    DebugPrint("LOGOUT PACKET FOR %s[%d]\n", pod->pilotName, pod->id);
    // The local player's logout ends the game with code 9, any other pod is removed, and
    // AppEndGame(0, ...) follows in both cases.
    if (pod->isPlayer)
      podServices().AppEndGame(9, 0, nullptr);
    else
      RemovePod(pod);
    podServices().AppEndGame(0, 0, nullptr);
    return;
  }
  if (const ObserverEntry* observer = ObserverList::Find(id)) {
    // Observers leave silently unless the local player is observing too.
    if (gPlayerIsObserver) {
      std::snprintf(text, sizeof text, "%s is no longer observing.", observer->name.c_str());
      GameMessage(text);
    }
    ObserverList::Remove(id);
    return;
  }
  DebugPrint("Got logout message for player %d not in my simulation!\n", id);
}

void SetPodCounter(int32_t id, int32_t value) {
  if (Robot* pod = FindPod(id)) StorePodCounter(*pod, value);
}

void SetPodCounterPair(int32_t id, int32_t a, int32_t b) {
  Robot* pod = FindPod(id);
  if (pod) StorePodCounterPair(*pod, a, b);
}

void SetPlayerCounters(int32_t a, int32_t b, int32_t c, int32_t d) {
  Robot* pod = PlayerRobot();
  if (!pod) return;
  // Kept apart from the status values, which the pod-status packets fill.
  int32_t* const counters[4] = {&pod->counters.credits, &pod->counters.rates[0],
                                &pod->counters.rates[1], &pod->counters.score};
  const int32_t v[4] = {a, b, c, d};
  // A negative argument leaves its counter unchanged: (-1, 5, -1, 9) sets only rates[0] and the
  // score.
  for (int32_t i = 0; i < 4; ++i)
    if (v[i] >= 0) *counters[i] = v[i];
  podServices().RecomputeDerived(*pod);
}

bool IsKnownPlayer(int32_t id, bool* observer) {
  if (observer) *observer = false;
  // A pod record takes precedence over the observer list, leaving the flag false.
  if (FindPod(id)) return true;
  if (ObserverList::Find(id)) {
    if (observer) *observer = true;
    return true;
  }
  return false;
}

void SendPlayerState() {
  static int32_t watched = -1;
  Robot* pod = PlayerRobot();
  if (!pod || !pod->alive) return;
  if (clientServices().Multiplayer()) podServices().SendPlayerState(*pod);
  // watched is updated in single-player as well, so a bay chosen there is not sent later unless it
  // changes again.
  if (pod->selectedBay != watched) {
    watched = pod->selectedBay;
    if (clientServices().Multiplayer()) podServices().SendWatchedSetting(watched);
  }
}

int32_t PodTicksSincePacket(int32_t id) {
  const Robot* pod = FindPod(id);
  if (!pod || pod->isPlayer) return 0;
  // Unsigned subtraction still gives the elapsed count after the tick counter wraps.
  return static_cast<int32_t>(now() - pod->net.arrivalTick);
}

// The given record is moved and left wherever the walk ended; its player flag is cleared.
bool TestWalkConnection(Robot* pod, const WorldPoint& a, const WorldPoint& b) {
  if (!pod) return false;
  prepareTestPod(*pod);
  PlacePod(pod, a.x, a.y, a.z);
  pod->groundState = 1;
  pod->heading = HeadingTo(a, b);
  pod->speed = kTestSpeed;
  return walkTo(*pod, b, 60);
}

bool TestJumpConnection(Robot* pod, const WorldPoint& a, const WorldPoint& b, int32_t* airSteps) {
  // airSteps stays 0 when the pod never lands, but keeps the air steps when the later walk fails.
  if (airSteps) *airSteps = 0;
  if (!pod) return false;
  prepareTestPod(*pod);
  PlacePod(pod, a.x, a.y, a.z);
  pod->heading = HeadingTo(a, b);
  pod->velocity[1] = -gValues.jump;
  pod->groundState = 0;
  pod->StartRise();
  int32_t steps = 0;
  // Nothing in the loop but SteerInBounds can land the pod, so it ends on landing, on a block or
  // at the step limit.
  while (pod->groundState != 1) {
    if (++steps > kMaxConnectionSteps) return false;
    pod->SteerInBounds();
    if (pod->blocked) return false;
  }
  if (airSteps) *airSteps = steps;
  return walkTo(*pod, b, 40);
}
