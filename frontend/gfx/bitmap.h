// A memory bitmap: one heap block holding this header, then the palette or
// the pixel format, then the rows. Freed with one ZVG_free.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

struct ZVGBitmap {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;  // 1, 4, 8, 15, 16, 24 or 32
  int32_t bytesPerLine;
  void* surface;         // top row
  ZVGPaletteEntry* pal;  // depths up to 8, else null
  ZVGPixelFormat* pf;    // depths above 8, else null
};
