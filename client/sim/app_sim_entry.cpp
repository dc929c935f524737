/*
 * Builds the pods' table of exports for the core's game flow. Small adapters over the player robot
 * and the pod list answer questions about the player, step between pods and waypoints, and send
 * actions. The table is a constant, so Exports always returns the same object.
 */
#include "client/sim/app_sim_entry.h"

#include "client/core/app_connect.h"
#include "client/core/seams/sim_seam.h"
#include "client/sim/pods/pod.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"

namespace {

bool playerJammed() {
  const Robot* player = PlayerRobot();
  return player && player->jammed;
}
bool playerAboardDropship() {
  const Robot* player = PlayerRobot();
  return player && player->insideDropship;
}
void sendAction(int32_t podId, int32_t action) {
  SendActionEvent(podId, action, 0, false);
}
const char* podName(int32_t podId) {
  const Robot* pod = FindPod(podId);
  // An unknown pod id gives an empty name, not null.
  return pod ? pod->pilotName : "";
}
// Steps to the next or previous pod in list order, wrapping round. It returns -1 with no pods and
// the first pod for an unknown id. Stepping back from the first pod gives the last.
int32_t stepPod(int32_t podId, int32_t step) {
  Robot* first = FirstPod();
  if (!first) return -1;
  Robot* at = FindPod(podId);
  if (!at) return first->id;
  if (step > 0) {
    Robot* next = NextPod(at);
    return (next ? next : first)->id;
  }
  Robot* previous = nullptr;
  Robot* last = nullptr;
  for (Robot* p = first; p; p = NextPod(p)) {
    if (NextPod(p) == at) previous = p;
    last = p;
  }
  return (previous ? previous : last)->id;
}

// The waypoint keys step along the path from the waypoint the pod heads
// for, wrapping round at either end.
void stepWaypoint(int32_t step) {
  const Robot* pod = PlayerRobot();
  if (!pod || !pod->ai) return;
  const int32_t n = pod->ai->PathLength();
  if (n <= 0) return;
  const int32_t at = pod->ai->PathIndex();
  // With no current waypoint, a forward step lands on 0 and a backward step on the last one. For
  // n=5 and at=-1, step -1 gives ((-1)%5+5)%5 = 4.
  const int32_t from = at < 0 ? (step > 0 ? -1 : 0) : at;
  SelectWaypoint(((from + step) % n + n) % n);
}

bool playerObserves() {
  return gPlayerIsObserver;
}

// Aggregate initialisation: the entries must stay in the order of AppSimExports' fields.
constexpr AppSimExports kCalls = {&playerJammed,
                                  &playerAboardDropship,
                                  &MarkPlayerPosition,
                                  &Pod::RequestDelivery,
                                  &sendAction,
                                  &PickUpModule,
                                  &stepWaypoint,
                                  &SendPlayerState,
                                  &podName,
                                  &stepPod,
                                  &playerObserves};

}  // namespace

namespace AppSimEntry {
const AppSimExports& Exports() {
  return kCalls;
}
}  // namespace AppSimEntry
