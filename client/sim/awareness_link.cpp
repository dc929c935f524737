#include "client/sim/awareness_link.h"

#include "client/sim/least_calls.h"

namespace {

void leastExpire(Awareness*) {
  leastCall("Awareness::Expire", nullptr);
}
bool leastNotice(Awareness*, int32_t, const PhysicalObject*, int64_t, int32_t) {
  return leastCall("Awareness::Notice", nullptr, false);
}
int32_t leastFocus(const Awareness*) {
  return -1;
}
int32_t leastCurrentTarget(const Awareness*) {
  return -1;
}
void leastAreaAlert(int32_t, const WorldPoint&, int32_t, uint32_t, int32_t) {
  leastCall("Awareness::AreaAlert", nullptr);
}

constexpr AwarenessCalls kLeast{&leastExpire, &leastNotice, &leastFocus, &leastCurrentTarget,
                                &leastAreaAlert};
const AwarenessCalls* gCalls = &kLeast;

}  // namespace

void InstallAwareness(const AwarenessCalls* calls) {
  gCalls = calls ? calls : &kLeast;
}

namespace AwarenessLink {
void Expire(Awareness* awareness) {
  gCalls->expire(awareness);
}
bool Notice(Awareness* awareness, int32_t state, const PhysicalObject* object,
            int64_t distanceSquared, int32_t priority) {
  return gCalls->notice(awareness, state, object, distanceSquared, priority);
}
int32_t Focus(const Awareness* awareness) {
  return gCalls->focus(awareness);
}
int32_t CurrentTarget(const Awareness* awareness) {
  return gCalls->currentTarget(awareness);
}
void AreaAlert(int32_t senderHandle, const WorldPoint& point, int32_t radius, uint32_t flags,
               int32_t senderId) {
  gCalls->areaAlert(senderHandle, point, radius, flags, senderId);
}
}  // namespace AwarenessLink
