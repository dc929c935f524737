// Basic value types shared by the whole graphics library.
#pragma once
#include <cstdint>

// A colour as the rasterizers see it: a pixel value in the surface's format,
// a palette index, or (colour mode 1) a packed 24-bit RGB value.
using ZVGColor = uint32_t;
// 16.16 signed fixed point.
using ZVGFix = int32_t;
// Handles of platform objects (GDI contexts, windows, bitmaps, palettes).
using ZVGHandle = std::intptr_t;

// How channel values 0..255 are packed into a pixel: each channel becomes
// ((v >> adjust) & mask) << position.
struct ZVGPixelFormat {
  int32_t redMask, greenMask, blueMask, rsvdMask;
  int32_t redPos, redAdjust;
  int32_t greenPos, greenAdjust;
  int32_t bluePos, blueAdjust;
  int32_t rsvdPos, rsvdAdjust;
};

struct ZVGPaletteEntry {
  uint8_t blue, green, red, alpha;
};

struct ZVGRect {
  int32_t left, top, right, bottom;
};

// Records owned by parts of the library that fill later render entries.
struct ZVGDC;
struct ZVGFont;
struct ZVGRegion;
struct ZVGFixPoint;
struct ZVGFixPointC;
struct ZVGFixPointRGB;
struct ZVGFixPointZ;
struct ZVGFixPointCZ;
struct ZVGFixPointRGBZ;
