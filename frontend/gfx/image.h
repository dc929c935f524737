// BMP and JPEG files read from an open file at an offset (so pictures may
// sit inside a pack file): size queries, loading into new bitmaps, and BMP
// rows drawn straight into a DC.
#pragma once
#include <cstdint>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/types.h"

ZVGBitmap* ZVG_loadBitmapFile(void* file, long offset, long length, int32_t loadPalette);
int32_t ZVG_getBitmapFileInfo(void* file, long offset, long length, int32_t* width, int32_t* height,
                              int32_t* bitsPerPixel, ZVGPixelFormat* pf);
int32_t ZVG_loadBitmapIntoDC(ZVGDC* dc, void* file, long offset, long length, int32_t x, int32_t y,
                             int32_t loadPalette);

int32_t ZVG_getJPEGInfo(void* file, long offset, long length, int32_t* width, int32_t* height,
                        int32_t* bitsPerPixel, ZVGPixelFormat* pf);
// numColors 0 gives a 24-bit bitmap of a colour picture, n >= 1 an 8-bit one
// quantised to n colours; greyscale pictures always load as 8-bit grey.
ZVGBitmap* ZVG_loadJPEG(void* file, long offset, long length, int32_t numColors);
// The picture drawn into the DC with its top-left corner at (x, y), as
// ZVG_loadJPEG (file, offset, length, 0) would give it, band by band without
// a whole-picture buffer. 1 on success; on a broken file 0, with the rows
// decoded so far drawn.
int32_t ZVG_loadJPEGIntoDC(ZVGDC* dc, void* file, long offset, long length, int32_t x, int32_t y);

