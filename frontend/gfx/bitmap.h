// Memory bitmaps, their transfers to and from DCs, DC-to-DC blits and the
// library's pixel translation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/types.h"

// One heap block: this header, then the palette or pixel format, then the
// pixels. Freed with one ZVG_freeIfSet. Pixels are laid out as in a DC of
// the same depth: at 4 bits the even pixel of a pair is in the low nibble,
// at 1 bit the leftmost pixel is in the top bit.
struct ZVGBitmap {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;  // 1, 4, 8, 15, 16, 24 or 32
  int32_t bytesPerLine;
  void* surface;         // first (top) row
  ZVGPaletteEntry* pal;  // depths up to 8, else null
  ZVGPixelFormat* pf;    // depths above 8, else null
};

void ZVG_freeIfSet(void* p);

void ZVG_putBitmap(ZVGDC* dc, int32_t x, int32_t y, const ZVGBitmap* bitmap, int32_t op);
void ZVG_putBitmapSection(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t x, int32_t y, const ZVGBitmap* bitmap, int32_t op);
// flag 1: bitmap pixels equal to the colour are skipped; flag 0: only
// destination pixels equal to the colour are written.
void ZVG_putBitmapTransparent(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t x, int32_t y, const ZVGBitmap* bitmap, ZVGColor transparent,
                              int32_t flag);
ZVGBitmap* ZVG_getBitmapFromDC(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t keepPalette);

void ZVG_bitBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t x, int32_t y, int32_t op);
void ZVG_stretchBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t dstLeft, int32_t dstTop, int32_t dstRight,
                    int32_t dstBottom);

// The converting transfer that drivers install as their translated-put entry.
// Device coordinates; the rectangle arrives clipped.
void ZVG_putBitmapTranslated(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t x, int32_t y, int32_t op, const void* surface,
                             int32_t bytesPerLine, int32_t srcBits, const ZVGPaletteEntry* srcPal,
                             const ZVGPixelFormat* srcFormat, ZVGDC* srcDC);

ZVGColor ZVG_packColor(const ZVGPixelFormat* pf, int32_t red, int32_t green, int32_t blue);
int32_t ZVG_bytesPerSpan(const ZVGDC* dc, int32_t x1, int32_t x2);

// The library's default (halftone) palette, 256 entries.
const ZVGPaletteEntry* ZVG_halftonePalette();
void ZVG_getDefaultPalette(ZVGPaletteEntry* entries);

// Index into the default palette's colour cube, dithered at (x, y).
uint8_t ZVG_ditherIndex(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y);

// Index of the palette entry nearest to a colour (least sum of absolute
// channel differences, first of equals) among the first count entries.
uint8_t ZVG_nearestColor(const ZVGPaletteEntry* pal, int32_t count, int32_t red, int32_t green,
                         int32_t blue);

// True when the first min(colours) palette entries of the two DCs agree
// (8 bits or less) or their red, green and blue positions agree (above 8 bits).
bool ZVG_sameColors(const ZVGDC* a, const ZVGDC* b);
