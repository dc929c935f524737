// Object-against-object collision of one motion step, and the motion
// module's shared state (wander headings, the last rescue points).
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class PhysicalObject;

void MoveAndCollide(PhysicalObject* object, int32_t ignoreId);

namespace Motion {
void Reset();
// The last eight rescue points, oldest overwritten first.
const WorldPoint* RescueRing();
}  // namespace Motion
