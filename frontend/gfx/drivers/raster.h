// Pixel and scanline rasterizers of the packed-pixel surfaces, one member per
// depth. They draw exactly what they are given: the caller clips and orders.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

// Write modes and scanline operations: 0 replace, 1 AND, 2 OR, 3 XOR; any
// other value acts as AND.
ZVGColor ZVG_getPixel8(int32_t x, int32_t y);
ZVGColor ZVG_getPixel16(int32_t x, int32_t y);
ZVGColor ZVG_getPixel24(int32_t x, int32_t y);
ZVGColor ZVG_getPixel32(int32_t x, int32_t y);
void ZVG_putPixel8(int32_t x, int32_t y);
void ZVG_putPixel16(int32_t x, int32_t y);
void ZVG_putPixel24(int32_t x, int32_t y);
void ZVG_putPixel32(int32_t x, int32_t y);

#define ZVG_SCANLINE_PARAMS \
  (ZVGDC * dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX, int32_t op)
void ZVG_getScanLine8 ZVG_SCANLINE_PARAMS;
void ZVG_getScanLine16 ZVG_SCANLINE_PARAMS;
void ZVG_getScanLine24 ZVG_SCANLINE_PARAMS;
void ZVG_getScanLine32 ZVG_SCANLINE_PARAMS;
void ZVG_putScanLine8 ZVG_SCANLINE_PARAMS;
void ZVG_putScanLine16 ZVG_SCANLINE_PARAMS;
void ZVG_putScanLine24 ZVG_SCANLINE_PARAMS;
void ZVG_putScanLine32 ZVG_SCANLINE_PARAMS;
#undef ZVG_SCANLINE_PARAMS

// 8 bpp in colour mode 1: the halftone index of the packed RGB colour.
void ZVG_putPixelDither8(int32_t x, int32_t y);
// The halftone cube index (20..235) of a packed RGB colour at threshold
// column col and row row (each 0..7).
uint8_t ZVG_halftoneIndex(uint32_t rgb, int32_t col, int32_t row);

// 4 and 1 bits per pixel. A write mode above 3 writes nothing here.
ZVGColor ZVG_getPixel4(int32_t x, int32_t y);
void ZVG_putPixel4(int32_t x, int32_t y);
ZVGColor ZVG_getPixel1(int32_t x, int32_t y);
void ZVG_putPixel1(int32_t x, int32_t y);
void ZVG_scanLine1(int32_t y, int32_t x1, int32_t x2);
