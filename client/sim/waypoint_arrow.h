// The cockpit arrow toward the marked map point: made the first time a
// point is marked, pointed at each new point, and cleared with the point.
#pragma once

#include "client/sim/angle_math.h"

namespace WaypointArrow {
void Point(const WorldPoint& point);
void Clear();
// True, with the point, while the arrow is listed with the cockpit's
// markers and points at a marked point.
bool Shown(WorldPoint* point);
}  // namespace WaypointArrow
