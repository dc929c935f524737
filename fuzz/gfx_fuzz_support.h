// A started graphics library with one small 8-bit memory DC for the loader
// fuzz targets, and the loaders' input as an in-memory file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/line_trace.h"
#include "frontend/gfx/startup.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace gfxfuzz {

inline void plot(void*, int32_t x, int32_t y) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) ZVG_dc.r.putPixel(x, y);
}
inline void line(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVG_traceLineFixed(x1, y1, x2, y2, plot, nullptr);
}

inline ZVGDC* canvas() {
  static ZVGDC* dc = [] {
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    ZVGDC* d = ZVG_createMemoryDC(64, 48, 8, nullptr);
    if (!d) __builtin_trap();
    for (ZVGVariantTable& t : d->r.variant) {
      t.scanLine = ZVG_scanLineGeneric;
      t.line = line;
    }
    return d;
  }();
  ZVG_makeCurrentDC(dc);
  return dc;
}

}  // namespace gfxfuzz
