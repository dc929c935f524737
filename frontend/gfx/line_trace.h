// Pixel-by-pixel tracing of a 16.16 line, for the routines that build spans
// or clip pixel by pixel (stroke text, wide lines, pie radii).
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

using ZVGTraceFn = void (*)(void* ctx, int32_t x, int32_t y);

// Calls fn for every pixel of the line from left to right (the ends are
// swapped when x2 < x1), with the error term corrected for the sub-pixel
// start, as the line rasterizers step.
void ZVG_traceLineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, ZVGTraceFn fn, void* ctx);

// A one-pixel line in the current colour through the pixel entry, drawing
// only the pixels inside the device clip rectangle.
void ZVG_lineClippedPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
