// Least forms of the drive, one motion step, the ground probe and the
// target tracker: enough for objects to age, fall and fly straight.
#include <limits>

#include "client/sim/least_calls.h"
#include "client/sim/motion_least.h"
#include "client/sim/physical_object.h"

namespace {
int32_t addSaturated(int32_t a, int32_t b) {
  const int64_t s = int64_t{a} + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}
}  // namespace



void TargetTracker::Init() {
  *this = TargetTracker();
}
int32_t TargetTracker::Start(int32_t target, int32_t r, int32_t m, int32_t rng, int32_t e) {
  targetId = target;
  rate = r;
  mode = m;
  range = rng;
  extra = e;
  return 0;
}
void TargetTracker::Feed(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void TargetTracker::Stop() {}

void PhysicalObject::Move(int32_t) {
  if (!leastCall("PhysicalObject::Move", this, moving != 0)) return;
  if (gravity != 0) {
    const int32_t before = velocity[1];
    velocity[1] = addSaturated(velocity[1], gravity);
    if (terminalVelocity > 0 && velocity[1] > terminalVelocity) velocity[1] = terminalVelocity;
    if (before < 0 && velocity[1] >= 0) {
      OnApex();
      if (!moving) return;
    }
  }
  saved = position;
  position.x = addSaturated(position.x, velocity[0]);
  position.y = addSaturated(position.y, velocity[1]);
  position.z = addSaturated(position.z, velocity[2]);
}
