// The ray queue for the threat tests, apart from the pod headers, whose
// render meshes clash with the ground's polygon record.
#include "client/sim/ground/ray_queue.h"

void threatTestRaysInit() {
  RayQueue::Init();
}
void threatTestRaysShutdown() {
  RayQueue::Shutdown();
}
// Takes every record of the line-of-sight queue.
void threatTestRaysFill() {
  for (int32_t i = 0; i < RayQueue::kCapacity[0]; ++i)
    RayQueue::Request(1, 0, {0, 0, 0}, {0, 0, 1}, 0, 0, 0, 0, nullptr);
}
