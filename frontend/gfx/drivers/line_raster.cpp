// Solid, dithered and colour-index shaded lines of the packed surfaces.
#include <algorithm>
#include <cstdlib>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"

using namespace zvgpix;

namespace {

// Multiplies two 16.16 values and shifts the product back to 16.16, dropping the fraction bits.
int64_t truncatedProduct(int64_t a, int64_t b) {
  return (a * b) >> 16;
}

// Works as truncatedProduct does, but adds half a unit first, so the result rounds to nearest.
int64_t roundedProduct(int64_t a, int64_t b) {
  return (a * b + 0x8000) >> 16;
}

// Calls plot(p, x, y) for every pixel of the walk; ties (d = 0) step the
// minor axis only when tieSteps is set.
template <int B, class Plot>
void walkLine(const ZVGLineWalk& w, bool tieSteps, Plot plot) {
  const ZVGDC& dc = ZVG_dc;
  // Starts at the start pixel's address; each major step adds row bytes or B bytes.
  uint8_t* p = address<B>(dc, w.x, w.y);
  // Signed by yStep, so an upward line moves back one row per step.
  intptr_t row = intptr_t{dc.bytesPerLine} * w.yStep;
  int32_t x = w.x, y = w.y;
  int64_t d = w.d;
  int64_t minorSteps = w.minorSteps;
  // Exactly w.pixels pixels are drawn, and the minor axis moves at most minorSteps times, so error
  // built up in d never carries the line past the end point's rounded minor coordinate.
  for (int64_t i = 0; i < w.pixels; i++) {
    plot(p, x, y);
    if (w.yMajor) {
      p += row;
      y += w.yStep;
    } else {
      p += B;
      x++;
    }
    // With tieSteps set, an exact tie steps the minor axis; without it, the line keeps its row or
    // column.
    bool step = tieSteps ? d >= 0 : d > 0;
    if (step && minorSteps > 0) {
      minorSteps--;
      if (w.yMajor) {
        p += B;
        x++;
      } else {
        p += row;
        y += w.yStep;
      }
      d += w.incBoth;
    } else {
      d += w.incMinor;
    }
  }
}

template <int B>
void solidLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  const ZVGDC& dc = ZVG_dc;
  uint32_t c = dc.colorPixel;
  int32_t mode = dc.writeMode;
  // Each pixel is combined with what is already there, under the DC's write mode.
  auto plot = [c, mode](uint8_t* p, int32_t, int32_t) {
    store<B>(p, combine(load<B>(p), c, mode));
  };
  // Ends with equal x draw a column between the rounded y ends, inclusive, whichever end is
  // higher.
  if (x1 == x2) {
    int32_t ya = nearest(y1), yb = nearest(y2);
    int32_t x = nearest(x1);
    for (int32_t y = std::min(ya, yb); y <= std::max(ya, yb); y++) plot(address<B>(dc, x, y), x, y);
    return;
  }
  // Ties step the minor axis only for a nonzero write mode.
  walkLine<B>(ZVG_setupLineWalk(x1, y1, x2, y2, false), mode != 0, plot);
}

template <int B>
void shadedLine(ZVGFix x1, ZVGFix y1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix c2) {
  const ZVGDC& dc = ZVG_dc;
  ZVGLineWalk w = ZVG_setupLineWalk(x1, y1, x2, y2, false);
  // Coinciding end points have no extent to divide by: one pixel of c1.
  int64_t step = w.major ? ((int64_t{c2} - c1) * 65536) / w.major : 0;
  uint32_t c = static_cast<uint32_t>(c1);
  uint32_t inc = static_cast<uint32_t>(step);
  walkLine<B>(w, false, [&](uint8_t* p, int32_t, int32_t) {
    // The sum wraps modulo 2^32, so a falling ramp adds the two's-complement step.
    uint32_t index = c >> 16;
    if constexpr (B == 1) {
      *p = static_cast<uint8_t>(index);
    } else {
      // The shade table has 256 entries.
      store<B>(p, ZVG_paletteWord(&dc, static_cast<int32_t>(index & 0xFF)));
    }
    c += inc;
  });
}

}  // namespace

// Builds a midpoint walk in 16.16 units from fixed-point end points. x only ever increases in the
// walk, so the end points are expected with x1 ≤ x2.
ZVGLineWalk ZVG_setupLineWalk(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, bool roundedProducts) {
  auto product = roundedProducts ? roundedProduct : truncatedProduct;
  ZVGLineWalk w{};
  int64_t dx = int64_t{x2} - x1;
  int64_t dy = int64_t{y2} - y1;
  bool down = dy >= 0;
  if (!down) dy = -dy;
  w.yStep = down ? 1 : -1;
  // Equal extents make the line x-major.
  w.yMajor = dy > dx;
  int64_t major = w.yMajor ? dy : dx;
  int64_t minor = w.yMajor ? dx : dy;
  w.major = major;
  w.x = nearest(x1);
  w.y = nearest(y1);
  // The whole pixels of major extent, plus one: 3.5 pixels give 4.
  w.pixels = (major >> 16) + 1;
  // Offsets from the exact start to the rounded start pixel, in 16.16; they correct the decision
  // term for a sub-pixel start.
  int64_t ex = int64_t{w.x} * 65536 - x1;
  int64_t ey = int64_t{w.y} * 65536 - y1;
  // The row correction is rounded as a product of the unmirrored offset and
  // only then applied by direction, so an upward line rounds it down too.
  int64_t sign = down ? 1 : -1;
  w.d = 2 * minor - major;
  if (w.yMajor) {
    w.d += sign * product(2 * minor, ey) - product(2 * major, ex);
    w.minorSteps = int64_t{nearest(x2)} - w.x;
  } else {
    w.d += product(2 * minor, ex) - sign * product(2 * major, ey);
    w.minorSteps = std::abs(int64_t{nearest(y2)} - w.y);
  }
  w.incMinor = 2 * minor;
  w.incBoth = 2 * minor - 2 * major;
  return w;
}

void ZVG_ditherLine8(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  uint32_t rgb = ZVG_dc.color;
  walkLine<1>(
      ZVG_setupLineWalk(x1, y1, x2, y2, false), false, [rgb](uint8_t* p, int32_t, int32_t y) {
        *p =
            ZVG_halftoneIndex(rgb, static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) & 7), y & 7);
      });
}

// Defines the exported solid and shaded line entries for each depth, by bytes per pixel.
#define ZVG_LINE_DEFS(N, B)                                                                  \
  void ZVG_solidLine##N(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {                        \
    solidLine<B>(x1, y1, x2, y2);                                                            \
  }                                                                                          \
  void ZVG_shadedLine##N(ZVGFix x1, ZVGFix y1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix c2) { \
    shadedLine<B>(x1, y1, c1, x2, y2, c2);                                                   \
  }
ZVG_LINE_DEFS(8, 1)
ZVG_LINE_DEFS(16, 2)
ZVG_LINE_DEFS(24, 3)
ZVG_LINE_DEFS(32, 4)
