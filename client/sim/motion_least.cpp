// The least form of the target tracker.
#include "client/sim/motion_least.h"

void TargetTracker::Init() {
  *this = TargetTracker();
}
int32_t TargetTracker::Start(int32_t target, int32_t r, int32_t m, int32_t rng, int32_t e) {
  targetId = target;
  rate = r;
  mode = m;
  range = rng;
  extra = e;
  // Always reports distance 0. Feed and Stop do nothing.
  return 0;
}
void TargetTracker::Feed(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void TargetTracker::Stop() {}

