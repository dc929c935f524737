// Pixel addressing, loads, stores and write-mode combining shared by the
// per-depth rasterizer templates (B = bytes per pixel).
#pragma once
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

}  // namespace zvgpix
