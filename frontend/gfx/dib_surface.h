// Surfaces of memory DCs. Without a desktop bitmap back end a surface is a
// zeroed, top-down block of bytes per line x rows on the heap.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

enum : uint32_t {
  ZVG_BI_RGB = 0,
  ZVG_BI_BITFIELDS = 3,
};

struct ZVGBitmapInfo {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // negative: top-down rows
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed, clrImportant;
  uint32_t masks[3];  // red, green, blue with ZVG_BI_BITFIELDS
};

// Makes the DC's surface; returns the image size in bytes, or 0 with result -10.
uint32_t ZVG_createDIBSurface(ZVGDC* dc, const ZVGBitmapInfo* info);
void ZVG_destroyDIBSurface(ZVGDC* dc);
// A memory DC drawn on a caller's GDI bitmap: a GDI memory DC compatible with
// the screen with the bitmap selected into it, kept in dc->hdc and the bitmap
// in dc->hwnd. False (result -10 or -16) when no DC can be made or the bitmap
// cannot be selected. Releasing deletes that GDI DC, never the bitmap.
bool ZVG_attachGDIBitmap(ZVGDC* dc, ZVGHandle bitmap);
void ZVG_releaseGDIBitmap(ZVGDC* dc);
// Render entry 2 of 8-bit memory DCs: hands the palette to the surface's colour table.
void ZVG_drvMemoryDCPalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                            int32_t waitVRT);
