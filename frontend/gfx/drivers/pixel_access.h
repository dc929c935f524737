// Pixel addressing, loads, stores and write-mode combining shared by the
// per-depth rasterizer templates (B = bytes per pixel).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend/gfx/dc.h"

namespace zvgpix {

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
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
    p[2] = static_cast<uint8_t>(v >> 16);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// Modes are tested in the order replace, XOR, OR; anything else is AND.
inline uint32_t combine(uint32_t d, uint32_t c, int32_t mode) {
  if (mode == 0) return c;
  if (mode == 3) return d ^ c;
  if (mode == 2) return d | c;
  return d & c;
}

template <int B>
constexpr uint32_t kPixelMask = B == 4 ? 0xFFFFFFFFu : (1u << (8 * B)) - 1;

// Combines bytes of src into dst; the operations are bitwise, so any depth
// combines the same way, a 64-bit word at a time.
inline void combineBytes(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t op) {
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

// The bits of value under mask combined into *p, for the 4- and 1-bit
// surfaces; modes above 3 write nothing there.
inline void combineBits(uint8_t* p, uint8_t mask, uint8_t value, int32_t mode) {
  uint8_t d = *p;
  uint8_t c = value & mask;
  switch (mode) {
    case 0:
      *p = static_cast<uint8_t>((d & ~mask) | c);
      break;
    case 1:
      *p = static_cast<uint8_t>(d & (c | ~mask));
      break;
    case 2:
      *p = static_cast<uint8_t>(d | c);
      break;
    case 3:
      *p = static_cast<uint8_t>(d ^ c);
      break;
    default:
      break;
  }
}

template <int B>
inline uint8_t* address(const ZVGDC& dc, int32_t x, int32_t y) {
  return static_cast<uint8_t*>(dc.surface) + intptr_t{y} * dc.bytesPerLine + intptr_t{x} * B;
}

// A 16.16 coordinate to its nearest pixel, on the unsigned value.
inline int32_t nearest(int32_t v) {
  return static_cast<int32_t>((static_cast<uint32_t>(v) + 0x8000u) >> 16);
}

// 16.16 values stepped by the edge walkers wrap like the registers they
// stand for instead of overflowing.
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Moves a trapezoid record down one row: both edges and, by what the
// scanner uses, the colour-index shades, the RGB shades and the row depth.
template <bool Rgb, bool C, bool Z>
inline void advanceRow(ZVGScanState& s) {
  s.x1 = wrapAdd(s.x1, s.dx1);
  s.x2 = wrapAdd(s.x2, s.dx2);
  if constexpr (Rgb) {
    s.red1 = wrapAdd(s.red1, s.dred1);
    s.red2 = wrapAdd(s.red2, s.dred2);
    s.green1 = wrapAdd(s.green1, s.dgreen1);
    s.green2 = wrapAdd(s.green2, s.dgreen2);
    s.blue1 = wrapAdd(s.blue1, s.dblue1);
    s.blue2 = wrapAdd(s.blue2, s.dblue2);
  }
  if constexpr (C) {
    s.c1 = wrapAdd(s.c1, s.dc1);
    s.c2 = wrapAdd(s.c2, s.dc2);
  }
  if constexpr (Z) s.zRow = wrapAdd(s.zRow, s.zStepY);
  s.y++;
}

}  // namespace zvgpix
