// What the threat scan and the area forces ask of the awareness system. The
// awareness lives with the AI, above this library, which installs these
// calls at start-up; until then each reports itself through the call
// seam and does nothing.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class Awareness;
class PhysicalObject;

struct AwarenessExports {
  // Drops stale knowledge and tells the owner to re-select its target.
  void (*expire)(Awareness* awareness);
  // Records the object in the state (1 range, 2 seen, 4 refresh) with its
  // squared distance (on coordinates taken >> 4) and priority class.
  bool (*notice)(Awareness* awareness, int32_t state, const PhysicalObject* object,
                 int64_t distanceSquared, int32_t priority);
  // The ids of the focus and of the current target, -1 for none.
  int32_t (*focus)(const Awareness* awareness);
  int32_t (*currentTarget)(const Awareness* awareness);
  // Sends MSG_INRANGE to the sender's handle for every object of the flags
  // within the radius of the point.
  void (*areaAlert)(int32_t senderHandle, const WorldPoint& point, int32_t radius, uint32_t flags,
                    int32_t senderId);
};
// Null puts the reporting stand-ins back. The caller keeps the calls alive.
void InstallAwareness(const AwarenessExports* calls);
bool AwarenessConnected();

namespace AwarenessLink {
void Expire(Awareness* awareness);
bool Notice(Awareness* awareness, int32_t state, const PhysicalObject* object,
            int64_t distanceSquared, int32_t priority);
int32_t Focus(const Awareness* awareness);
int32_t CurrentTarget(const Awareness* awareness);
void AreaAlert(int32_t senderHandle, const WorldPoint& point, int32_t radius, uint32_t flags,
               int32_t senderId);
}  // namespace AwarenessLink
