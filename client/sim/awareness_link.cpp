#include "client/sim/awareness_link.h"

#include "client/util/call_probe.h"

namespace {

void unlinkedExpire(Awareness*) {
  probeObjectCall("Awareness::Expire", nullptr);
}
bool unlinkedNotice(Awareness*, int32_t, const PhysicalObject*, int64_t, int32_t) {
  // Hands back whatever the probe returns for this call, given false.
  return probeObjectCall("Awareness::Notice", nullptr, false);
}
// Answers none without a probe report, as does CurrentTarget below.
int32_t unlinkedFocus(const Awareness*) {
  return -1;
}
int32_t unlinkedCurrentTarget(const Awareness*) {
  return -1;
}
void unlinkedAreaAlert(int32_t, const WorldPoint&, int32_t, uint32_t, int32_t) {
  probeObjectCall("Awareness::AreaAlert", nullptr);
}

constexpr AwarenessExports kUnlinked{&unlinkedExpire, &unlinkedNotice, &unlinkedFocus,
                                     &unlinkedCurrentTarget, &unlinkedAreaAlert};
const AwarenessExports* gCalls = &kUnlinked;

}  // namespace

bool AwarenessConnected() {
  return gCalls != &kUnlinked;
}
void InstallAwareness(const AwarenessExports* calls) {
  gCalls = calls ? calls : &kUnlinked;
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
