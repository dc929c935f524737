// Vertex records of the polygon, triangle and quadrilateral entries: signed
// 16.16 fields in this order.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

struct ZVGFixPoint {
  ZVGFix x, y;
};
struct ZVGFixPointZ {
  ZVGFix x, y, z;
};
struct ZVGFixPointC {
  ZVGFix c, x, y;
};
struct ZVGFixPointCZ {
  ZVGFix c, x, y, z;
};
struct ZVGFixPointRGB {
  ZVGFix r, g, b, x, y;
};
struct ZVGFixPointRGBZ {
  ZVGFix r, g, b, x, y, z;
};
