// The tower list's count for the re-plan, apart from behave.h, whose tower
// mode names the tower list also uses.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

namespace BehaveTowers {
// Towers of the team, and its pending tower drops, within the radius.
int32_t CountNear(int32_t team, const WorldPoint& point, int32_t radius);
}  // namespace BehaveTowers
