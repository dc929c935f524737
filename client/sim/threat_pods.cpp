// The threat scan's questions about pods. Kept apart from threat.cpp: the
// pod records bring in the render meshes, whose names clash with the
// ground's polygon record that the ray results carry.
#include "client/core/client_services.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/threat.h"

bool Threat::FiredRecently(const PhysicalObject* object) {
  if (!object || object->type != E_VORANPOD) return false;
  Robot* pod = FindPod(object->id);
  if (pod != object) return false;
  // Both ends on the game clock: the pod notes the game tick of its shot.
  if (pod->fired && clientServices().GameTicks() - pod->lastShotTick > kFiredTicks) pod->fired = 0;
  return pod->fired != 0;
}

void Threat::NoticePlayerTeam() {
  for (Robot* pod = FirstPod(); pod; pod = NextPod(pod)) {
    if (pod == owner_) continue;
    if (gPlayerIsObserver ||
        PhysicalObject::TeamIndex(pod->team) == PhysicalObject::TeamIndex(owner_->team)) {
      AwarenessLink::Notice(awareness_, 2, pod, SquareDistance(pod, owner_), 1);
    }
  }
}
