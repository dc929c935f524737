/*
 * Walks a line with 16.16 fixed-point ends in Bresenham steps, calling a callback for each pixel.
 * The starting error term is adjusted for how far the true start lies from its rounded pixel.
 * ZVG_lineClippedPixels converts integer ends to fixed point and plots each pixel inside the clip
 * rectangle through the current DC's renderer.
 */
#include "frontend/gfx/line_trace.h"

#include <cstdlib>
#include <utility>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/fixed.h"

void ZVG_traceLineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, ZVGTraceFn fn, void* ctx) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = int64_t{x2} - x1;
  int64_t dy = int64_t{y2} - y1;
  const int32_t ystep = dy < 0 ? -1 : 1;
  dy = dy < 0 ? -dy : dy;
  const bool xMajor = dx >= dy;
  const int64_t big = xMajor ? dx : dy;
  const int64_t small = xMajor ? dy : dx;
  int32_t x = ZVG_fixRound(x1);
  int32_t y = ZVG_fixRound(y1);
  // The start's offset from its rounded pixel, in 16.16; subY is taken in the direction of ystep.
  const int64_t subX = (int64_t{x} << 16) - x1;
  const int64_t subY = ((int64_t{y} << 16) - y1) * ystep;
  // A 16.16 product, rounded to nearest.
  auto mul = [](int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; };
  int64_t d = 2 * small - big;
  if (xMajor) {
    d += mul(2 * small, subX) - mul(2 * big, subY);
  } else {
    d += mul(2 * small, subY) - mul(2 * big, subX);
  }
  // The pixel count is the whole part of the major length plus one: from 0 to 5.0 gives 6 pixels.
  for (int64_t n = (big >> 16) + 1; n > 0; n--) {
    fn(ctx, x, y);
    if (xMajor) {
      x++;
    } else {
      y += ystep;
    }
    if (d > 0) {
      if (xMajor) {
        y += ystep;
      } else {
        x++;
      }
      d += 2 * small - 2 * big;
    } else {
      d += 2 * small;
    }
  }
}

namespace {

void plotClipped(void*, int32_t x, int32_t y) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  // Colour mode 1 plots through the RGB pixel entry.
  if (ZVG_dc.colorMode == 1) {
    ZVG_dc.r.putPixelRGB(x, y);
  } else {
    ZVG_dc.r.putPixel(x, y);
  }
}

}  // namespace

void ZVG_lineClippedPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The shift is done unsigned so negative coordinates convert without signed overflow.
  auto fix = [](int32_t v) { return static_cast<ZVGFix>(static_cast<uint32_t>(v) << 16); };
  ZVG_dc.r.beginDirectAccess(&ZVG_dc);
  ZVG_traceLineFixed(fix(x1), fix(y1), fix(x2), fix(y2), plotClipped, nullptr);
  ZVG_dc.r.endDirectAccess(&ZVG_dc);
}
