// A memory DC over a test-owned surface with guard bytes all round (a guard
// row above and below, guard bytes after every row), read back pixel by pixel.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"

namespace gfxtest {

struct Canvas {
  static constexpr int kGuard = 8;
  static constexpr uint8_t kGuardByte = 0xA5;
  int32_t width, height, bits, bytes, pitch;
  std::vector<uint8_t> memory;
  ZVGDC* dc = nullptr;

  Canvas(int32_t w, int32_t h, int32_t bitsPerPixel = 8) : width(w), height(h), bits(bitsPerPixel) {
    bytes = bits == 15 ? 2 : bits / 8;
    pitch = w * bytes + kGuard;
    memory.assign(size_t(pitch) * size_t(h + 2), kGuardByte);
    for (int32_t y = 0; y < h; y++) std::memset(row(y), 0, size_t(w * bytes));
    dc = ZVG_createMemoryDCEx(w, h, bits, nullptr, pitch, row(0), 0);
    ZVG_makeCurrentDC(dc);
  }
  uint8_t* row(int32_t y) { return memory.data() + size_t(y + 1) * pitch; }

  uint32_t at(int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, row(y) + size_t(x) * bytes, size_t(bytes));
    return v;
  }
  void clear() {
    for (int32_t y = 0; y < height; y++) std::memset(row(y), 0, size_t(width * bytes));
  }
  bool guardsIntact() const {
    for (size_t i = 0; i < memory.size(); i++) {
      size_t r = i / size_t(pitch), c = i % size_t(pitch);
      bool guard = r == 0 || r == size_t(height) + 1 || c >= size_t(width * bytes);
      if (guard && memory[i] != kGuardByte) return false;
    }
    return true;
  }
  // The set pixels as rows of '#' and '.'.
  std::string picture() {
    std::string s;
    for (int32_t y = 0; y < height; y++) {
      for (int32_t x = 0; x < width; x++) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  int count() {
    int n = 0;
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++) n += at(x, y) != 0;
    return n;
  }
};

inline ZVGFix fix(double v) {
  return static_cast<ZVGFix>(v * 65536.0);
}

}  // namespace gfxtest
