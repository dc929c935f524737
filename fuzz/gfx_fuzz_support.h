// A started graphics library with one small 8-bit memory DC for the loader
// fuzz targets, and the loaders' input as an in-memory file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace gfxfuzz {

inline ZVGDC* canvas() {
  static ZVGDC* dc = [] {
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    ZVGDC* d = ZVG_createMemoryDC(64, 48, 8, nullptr);
    if (!d) __builtin_trap();
    return d;
  }();
  ZVG_makeCurrentDC(dc);
  return dc;
}

}  // namespace gfxfuzz
