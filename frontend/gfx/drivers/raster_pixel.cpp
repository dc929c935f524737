// Pixels and scanlines of the 8-, 16-, 24- and 32-bit surfaces.
#include <cstring>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/raster.h"

namespace {

using namespace zvgpix;

template <int B>
ZVGColor getPixel(int32_t x, int32_t y) {
  // B is bytes per pixel. The raw stored value at (x, y) on the current DC comes back unconverted.
  return load<B>(address<B>(ZVG_dc, x, y));
}

template <int B>
void putPixel(int32_t x, int32_t y) {
  uint8_t* p = address<B>(ZVG_dc, x, y);
  // This is a read-modify-write: the old pixel is merged with colorPixel under the DC's write
  // mode, then stored.
  store<B>(p, combine(load<B>(p), ZVG_dc.colorPixel, ZVG_dc.writeMode));
}

template <int B>
void getScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  // x2 is exclusive, and an empty or reversed span does nothing, whereas ZVG_scanLine1 swaps its
  // ends.
  if (x2 <= x1) return;
  // Moves (x2 - x1) * B bytes from the surface into the start of the buffer, merged by op. For
  // example, x1 = 10, x2 = 14 at 3 bytes per pixel is 12 bytes.
  combineBytes(static_cast<uint8_t*>(buffer), address<B>(*dc, x1, y), size_t(x2 - x1) * B, op);
}

template <int B>
void putScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  if (x2 <= x1) return;
  // Uses the same byte count in the other direction: the buffer is merged into the surface by op.
  combineBytes(address<B>(*dc, x1, y), static_cast<const uint8_t*>(buffer), size_t(x2 - x1) * B,
               op);
}

}  // namespace

// Splits 0xRRGGBB into three 0..255 components and passes the column, then the row, to
// ZVG_ditherIndex.
uint8_t ZVG_halftoneIndex(uint32_t rgb, int32_t col, int32_t row) {
  return ZVG_ditherIndex(static_cast<int32_t>((rgb >> 16) & 0xFF),
                         static_cast<int32_t>((rgb >> 8) & 0xFF), static_cast<int32_t>(rgb & 0xFF),
                         col, row);
}

// x serves as the matrix column and y as its row. The index is stored outright, with no write mode
// applied.
void ZVG_putPixelDither8(int32_t x, int32_t y) {
  // In colour mode 1 the colour field holds the RGB value; the colour pixel
  // only holds its low byte repeated.
  *address<1>(ZVG_dc, x, y) = ZVG_halftoneIndex(ZVG_dc.color, x, y);
}

ZVGColor ZVG_getPixel8(int32_t x, int32_t y) {
  return getPixel<1>(x, y);
}
ZVGColor ZVG_getPixel16(int32_t x, int32_t y) {
  return getPixel<2>(x, y);
}
ZVGColor ZVG_getPixel24(int32_t x, int32_t y) {
  return getPixel<3>(x, y);
}
ZVGColor ZVG_getPixel32(int32_t x, int32_t y) {
  return getPixel<4>(x, y);
}
void ZVG_putPixel8(int32_t x, int32_t y) {
  putPixel<1>(x, y);
}
void ZVG_putPixel16(int32_t x, int32_t y) {
  putPixel<2>(x, y);
}
void ZVG_putPixel24(int32_t x, int32_t y) {
  putPixel<3>(x, y);
}
void ZVG_putPixel32(int32_t x, int32_t y) {
  putPixel<4>(x, y);
}

// Emits the exported get and put scanline entries named by N, each forwarding to the template with
// B bytes per pixel.
#define ZVG_SCANLINE_DEFS(N, B)                                                       \
  void ZVG_getScanLine##N(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, \
                          int32_t bufferX, int32_t op) {                              \
    getScanLine<B>(dc, y, x1, x2, buffer, bufferX, op);                               \
  }                                                                                   \
  void ZVG_putScanLine##N(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, \
                          int32_t bufferX, int32_t op) {                              \
    putScanLine<B>(dc, y, x1, x2, buffer, bufferX, op);                               \
  }
// N is bits per pixel and B is bytes per pixel.
ZVG_SCANLINE_DEFS(8, 1)
ZVG_SCANLINE_DEFS(16, 2)
ZVG_SCANLINE_DEFS(24, 3)
ZVG_SCANLINE_DEFS(32, 4)
