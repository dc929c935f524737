// Pixels and scanlines of the 8-, 16-, 24- and 32-bit surfaces.
#include <cstring>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/raster.h"

namespace {

template <int B>
inline uint32_t load(const uint8_t* p) {
  if constexpr (B == 1) {
    return *p;
  } else if constexpr (B == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (B == 3) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int B>
inline void store(uint8_t* p, uint32_t v) {
  if constexpr (B == 1) {
    *p = static_cast<uint8_t>(v);
  } else if constexpr (B == 2) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (B == 3) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// Bitwise, so at 24 bits it is the same as combining the three bytes.
inline uint32_t combine(uint32_t d, uint32_t c, int32_t mode) {
  if (mode == 0) return c;
  if (mode == 3) return d ^ c;
  if (mode == 2) return d | c;
  return d & c;
}

template <int B>
inline uint8_t* pixelAddress(const ZVGDC& dc, int32_t x, int32_t y) {
  return static_cast<uint8_t*>(dc.surface) + intptr_t{y} * dc.bytesPerLine + intptr_t{x} * B;
}

template <int B>
ZVGColor getPixel(int32_t x, int32_t y) {
  return load<B>(pixelAddress<B>(ZVG_dc, x, y));
}

template <int B>
void putPixel(int32_t x, int32_t y) {
  uint8_t* p = pixelAddress<B>(ZVG_dc, x, y);
  store<B>(p, combine(load<B>(p), ZVG_dc.colorPixel, ZVG_dc.writeMode));
}

// Combines count pixels of src into dst. The operations are bitwise, so the
// row is combined in 64-bit words whatever the depth, then the tail bytes.
template <int B>
void combineRow(uint8_t* dst, const uint8_t* src, int32_t count, int32_t op) {
  size_t bytes = size_t(count) * B;
  if (op == 0) {
    std::memcpy(dst, src, bytes);
    return;
  }
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t d, c;
    std::memcpy(&d, dst + i, 8);
    std::memcpy(&c, src + i, 8);
    uint64_t v = op == 3 ? d ^ c : op == 2 ? d | c : d & c;
    std::memcpy(dst + i, &v, 8);
  }
  for (; i < bytes; i++) dst[i] = static_cast<uint8_t>(combine(dst[i], src[i], op));
}

template <int B>
void getScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  if (x2 <= x1) return;
  combineRow<B>(static_cast<uint8_t*>(buffer), pixelAddress<B>(*dc, x1, y), x2 - x1, op);
}

template <int B>
void putScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  if (x2 <= x1) return;
  combineRow<B>(pixelAddress<B>(*dc, x1, y), static_cast<const uint8_t*>(buffer), x2 - x1, op);
}

}  // namespace

uint8_t ZVG_halftoneIndex(uint32_t rgb, int32_t col, int32_t row) {
  return ZVG_ditherIndex(static_cast<int32_t>((rgb >> 16) & 0xFF),
                         static_cast<int32_t>((rgb >> 8) & 0xFF), static_cast<int32_t>(rgb & 0xFF),
                         col, row);
}

void ZVG_putPixelDither8(int32_t x, int32_t y) {
  // In colour mode 1 the colour field holds the RGB value; the colour pixel
  // only holds its low byte repeated.
  *pixelAddress<1>(ZVG_dc, x, y) = ZVG_halftoneIndex(ZVG_dc.color, x, y);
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

#define ZVG_SCANLINE_DEFS(N, B)                                                       \
  void ZVG_getScanLine##N(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, \
                          int32_t bufferX, int32_t op) {                              \
    getScanLine<B>(dc, y, x1, x2, buffer, bufferX, op);                               \
  }                                                                                   \
  void ZVG_putScanLine##N(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, \
                          int32_t bufferX, int32_t op) {                              \
    putScanLine<B>(dc, y, x1, x2, buffer, bufferX, op);                               \
  }
ZVG_SCANLINE_DEFS(8, 1)
ZVG_SCANLINE_DEFS(16, 2)
ZVG_SCANLINE_DEFS(24, 3)
ZVG_SCANLINE_DEFS(32, 4)
