// A point at an angle and distance from another, on the ground plane.
#pragma once

#include <cstdint>

// out x = origin x + round(sin(angle) x length), out z = origin z +
// round(cos(angle) x length), with angles of 4096 to the turn; a null origin
// is (0, 0). Points are x, y, z; y is left as it is.
void RotateByAngle(const int32_t* origin, int32_t* out, int32_t angle, int32_t length);
