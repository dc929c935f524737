// Line and fill rasterizers of the packed-pixel surfaces at 8, 16, 24 and 32
// bits per pixel. Like every render entry they draw exactly what they are
// given: the caller clips to the device clip rectangle first.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

// Lines between 16.16 device points, x1 <= x2, both ends drawn.
#define ZVG_LINE_DECLS(N)                                                                   \
  void ZVG_solidLine##N(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);                        \
  void ZVG_shadedLine##N(ZVGFix x1, ZVGFix y1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix c2); \
  void ZVG_solidSpan##N(int32_t y, int32_t x1, int32_t x2);                                 \
  void ZVG_opSpan##N(int32_t y, int32_t x1, int32_t x2);                                    \
  void ZVG_patternSpan##N(int32_t y, int32_t x1, int32_t x2);                               \
  void ZVG_fillRect##N(int32_t x1, int32_t y1, int32_t x2, int32_t y2);                     \
  void ZVG_fillSpanList##N(int32_t y, int32_t count, const uint16_t* pairs);                \
  void ZVG_trapezoid##N();                                                                  \
  void ZVG_shadedTrapezoid##N();
ZVG_LINE_DECLS(8)
ZVG_LINE_DECLS(16)
ZVG_LINE_DECLS(24)
ZVG_LINE_DECLS(32)
#undef ZVG_LINE_DECLS

// 8 bits in colour mode 1: the halftone of the packed RGB colour.
void ZVG_ditherLine8(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);
void ZVG_ditherSpan8(int32_t y, int32_t x1, int32_t x2);
void ZVG_ditherTrapezoid8();

// The Bresenham walk of the lines above, shared with the software renderer.
// The start's decision term is corrected for the sub-pixel position of the
// first end point, with the rounded (RGB line) or truncated (optimised
// lines) 16.16 product.
struct ZVGLineWalk {
  int32_t x, y;    // start pixel
  int64_t pixels;  // pixels to draw
  int64_t major;   // 16.16 extent along the major axis
  bool yMajor;
  int32_t yStep;     // +1 or -1
  int64_t d;         // decision term
  int64_t incMinor;  // 2 minor
  int64_t incBoth;   // 2 minor - 2 major
  // Minor steps left: the walk never passes the minor pixel of its end point,
  // so a line clipped to a rectangle stays in it.
  int64_t minorSteps;
};
ZVGLineWalk ZVG_setupLineWalk(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, bool roundedProducts);

// The RGB-shaded lines and trapezoids of the DC's pixel layout (dithered at
// 8 bits) and the z-buffer entries of its depth, for 16- and 32-bit
// z-buffers. Depths compare unsigned, greater nearer.
void ZVG_installShadeRasters(ZVGDC* dc);

// Fills the render entries of this family for the DC's depth.
void ZVG_installPrimitiveRasters(ZVGDC* dc);
