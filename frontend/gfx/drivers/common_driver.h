// Render-vector routines built only from other slots of the same vector
// (pixel, scanline and span entries), for drivers without routines of their
// own and as the fallback of the optimised entries.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

// Save-under blocks: a header of left, top, right, bottom (i32) and the row
// size (i16), then the rows as the get-scanline entry delivers them.
int32_t ZVG_swSaveSize(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_swSaveBlock(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     void* block);
void ZVG_swRestoreBlock(ZVGDC* dc, const void* block);

void ZVG_swBlitDoubleY(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal,
                       int32_t match);
void ZVG_swBlitDouble(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal,
                      int32_t match);
void ZVG_swStretchBlit(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale,
                       const ZVGPaletteEntry* pal, int32_t match);

void ZVG_swStyledLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);
// A line through the pixel entry (the packed-RGB pixel entry in colour mode 1).
void ZVG_swLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);
// Copy inside one DC; the direction of rows and of pieces within a row
// follows the overlap.
void ZVG_swCopyRect(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t dstX, int32_t dstY, int32_t op);
void ZVG_swPutDCRowsSrcKey(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t reserved,
                           ZVGColor key);
void ZVG_swPutDCRowsDstKey(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t reserved,
                           ZVGColor key);
int32_t ZVG_swScanToBorderRight(int32_t x, int32_t y, ZVGColor color);
int32_t ZVG_swScanToBorderLeft(int32_t x, int32_t y, ZVGColor color);
int32_t ZVG_swScanWhileRight(int32_t x, int32_t y, ZVGColor color);
int32_t ZVG_swScanWhileLeft(int32_t x, int32_t y, ZVGColor color);

// Scanlines of the 4- and 1-bit surfaces. The buffer starts at the byte
// holding pixel bufferX of a row of the same depth.
void ZVG_getScanLineLow(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                        int32_t op);
void ZVG_putScanLineLow(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                        int32_t op);

// Fills the entries of a 4- or 1-bit driver's vector with the routines above.
void ZVG_lowBlitVectors(ZVGDC* dc);

// Stretch repeat of source index i at a 16.16 scale: rnd((i+1)s) - rnd(i s).
inline int32_t ZVG_stretchRepeat(int64_t i, ZVGFix scale) {
  int64_t a = (i * scale + 0x8000) >> 16;
  int64_t b = ((i + 1) * scale + 0x8000) >> 16;
  return static_cast<int32_t>(b - a);
}
// rnd(n * scale): the destination extent of n source pixels.
inline int32_t ZVG_stretchExtent(int64_t n, ZVGFix scale) {
  return static_cast<int32_t>((n * scale + 0x8000) >> 16);
}
