// A per-pixel model of the blit operations, written from their definitions,
// and DCs over caller-owned surfaces with guard bytes around every row.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/types.h"

namespace blitmodel {

struct Format {
  const char* name;
  int32_t bits;
  ZVGPixelFormat pf;
};

// Builds a format with 8 bits per channel: each channel's mask is 255 and its adjust 0, and the
// arguments are bit positions. A negative a means no alpha channel, so the alpha mask and position
// both become 0.
inline ZVGPixelFormat format8(int32_t r, int32_t g, int32_t b, int32_t a) {
  return {255, 255, 255, a >= 0 ? 255 : 0, r, 0, g, 0, b, 0, a >= 0 ? a : 0, 0};
}

// Built once and returned by reference, so the Format pointers a Surface keeps stay valid for the
// whole run. The pf of the 1-, 4- and 8-bit entries is empty because Surface passes pf only for
// depths above 8.
inline const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {"1", 1, {}},
      {"4", 4, {}},
      {"8", 8, {}},
      {"555", 15, {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7}},
      {"565", 16, {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0}},
      {"rgb24", 24, format8(16, 8, 0, -1)},
      {"bgr24", 24, format8(0, 8, 16, -1)},
      {"argb", 32, format8(16, 8, 0, 24)},
      {"abgr", 32, format8(0, 8, 16, 24)},
      {"rgba", 32, format8(24, 16, 8, -1)},
      {"bgra", 32, format8(8, 16, 24, -1)},
  };
  return all;
}

// Rounds up to whole bytes: 1 gives 1, 15 gives 2, 24 gives 3.
inline int32_t bytesPP(int32_t bits) {
  return (bits + 7) / 8;
}

// A 15-bit pixel still fills a 16-bit word, so its mask is 0xFFFF. Depth 32 is special-cased
// because shifting 1u by 32 is undefined.
inline uint32_t depthMask(int32_t bits) {
  return bits >= 32 ? 0xFFFFFFFFu : bits == 15 ? 0xFFFFu : (1u << bits) - 1;
}

// 1-bit pixels are packed most significant bit first. 4-bit pixels put even x in the low nibble
// and odd x in the high one.
inline uint32_t getPx(int32_t bits, const uint8_t* row, int32_t x) {
  if (bits == 1) return (row[x / 8] >> (7 - (x & 7))) & 1;
  if (bits == 4) return (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
  uint32_t v = 0;
  // Wider pixels are read little-endian, so the 24-bit bytes 01 02 03 give 0x030201.
  for (int k = 0; k < bytesPP(bits); k++) v |= uint32_t{row[x * bytesPP(bits) + k]} << (8 * k);
  return v;
}

// The inverse of getPx: for 1- and 4-bit depths only the pixel's own bits change, and the other
// pixels sharing the byte are kept. Bits of v above the pixel's bytes are dropped.
inline void setPx(int32_t bits, uint8_t* row, int32_t x, uint32_t v) {
  if (bits == 1) {
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x / 8] = static_cast<uint8_t>((v & 1) ? row[x / 8] | bit : row[x / 8] & ~bit);
  } else if (bits == 4) {
    uint8_t& b = row[x / 2];
    b = (x & 1) ? static_cast<uint8_t>((b & 0x0F) | ((v & 15) << 4))
                : static_cast<uint8_t>((b & 0xF0) | (v & 15));
  } else {
    for (int k = 0; k < bytesPP(bits); k++) row[x * bytesPP(bits) + k] = uint8_t(v >> (8 * k));
  }
}

// Ops 0 to 3 replace, AND, OR or XOR. Only the source is cut to the depth mask; d is used as
// given. Any other op keeps d below 8 bits and ANDs at 8 bits and above.
inline uint32_t applyOp(uint32_t d, uint32_t s, int32_t op, int32_t bits) {
  uint32_t m = depthMask(bits);
  s &= m;
  switch (op) {
    case 0:
      return s;
    case 1:
      return d & s;
    case 2:
      return d | s;
    case 3:
      return d ^ s;
    default:
      return bits < 8 ? d : d & s;
  }
}

struct Rgb {
  int32_t r, g, b;
};

// Each channel is shifted down, masked and shifted up by its adjust, then cut to 8 bits: a 5-6-5
// red of 31 becomes 31 << 3 = 248.
inline Rgb unpack(const ZVGPixelFormat& pf, uint32_t p) {
  auto ch = [p](int32_t pos, int32_t mask, int32_t adjust) {
    return int32_t(uint8_t(((p >> pos) & uint32_t(mask)) << adjust));
  };
  return {ch(pf.redPos, pf.redMask, pf.redAdjust), ch(pf.greenPos, pf.greenMask, pf.greenAdjust),
          ch(pf.bluePos, pf.blueMask, pf.blueAdjust)};
}

// The reverse of unpack drops each channel's low adjust bits: red 248 in 5-6-5 becomes 31 at bit
// 11. Bits outside the masks stay 0, so no alpha is ever set.
inline uint32_t pack(const ZVGPixelFormat& pf, Rgb c) {
  auto ch = [](int32_t v, int32_t adjust, int32_t mask, int32_t pos) {
    return ((uint32_t(v) >> adjust) & uint32_t(mask)) << pos;
  };
  return ch(c.r, pf.redAdjust, pf.redMask, pf.redPos) |
         ch(c.g, pf.greenAdjust, pf.greenMask, pf.greenPos) |
         ch(c.b, pf.blueAdjust, pf.blueMask, pf.bluePos);
}

// Ordered dither onto a 6x6x6 cube placed from index 20. Each channel's level runs 0 to 5, because
// 255 / 51 = 5 with remainder 0, which never exceeds a threshold. Pure red (255, 0, 0) therefore
// gives 20 + 5 = 25 at any position, and the largest index is 235.
inline int32_t dither(Rgb c, int32_t x, int32_t y) {
  static const int kT[8][8] = {
      {0, 38, 9, 47, 2, 40, 11, 50},  {25, 12, 35, 22, 27, 15, 37, 24},
      {6, 44, 3, 41, 8, 47, 5, 43},   {31, 19, 28, 15, 34, 21, 31, 18},
      {1, 39, 11, 49, 0, 39, 10, 48}, {27, 14, 36, 23, 26, 13, 35, 23},
      {7, 46, 4, 43, 7, 45, 3, 42},   {33, 20, 30, 17, 32, 19, 29, 16},
  };
  // The threshold depends only on x and y modulo 8, so the pattern repeats every 8 pixels.
  int t = kT[y & 7][x & 7];
  auto level = [t](int v) { return v / 51 + (v % 51 > t ? 1 : 0); };
  return 20 + level(c.r) + 6 * level(c.g) + 36 * level(c.b);
}

// Picks the entry with the least sum of absolute channel differences. The strict < keeps the
// lowest index on a tie, and a count of 0 returns index 0.
inline uint32_t nearest(const ZVGPaletteEntry* pal, int32_t count, Rgb c) {
  int best = 0, bestSum = 32767;
  for (int i = 0; i < count; i++) {
    int sum =
        std::abs(c.b - pal[i].blue) + std::abs(c.g - pal[i].green) + std::abs(c.r - pal[i].red);
    if (sum < bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return uint32_t(best);
}

// A memory DC over a surface of ours: one guard row above and below, and
// guard bytes after every row.
struct Surface {
  static constexpr uint8_t kGuard = 0xA5;
  const Format* fmt;
  // rowBytes counts only the pixel bytes of a row. pitch adds alignment to 4 and then 8 more guard
  // bytes.
  int32_t width, height, pitch, rowBytes;
  std::vector<uint8_t> bytes;
  std::vector<ZVGPaletteEntry> pal;
  ZVGDC* dc = nullptr;

  // Example: 4 bits at width 5 gives rowBytes 3 and pitch ((3 + 3) & ~3) + 8 = 12. The buffer
  // holds h + 2 rows of guard bytes, and then each pixel row is zeroed. The DC is built over
  // surface(), which starts one pitch in, so it points into bytes.
  Surface(const Format& f, int32_t w, int32_t h) : fmt(&f), width(w), height(h) {
    rowBytes = f.bits < 8 ? (w * f.bits + 7) / 8 : w * bytesPP(f.bits);
    pitch = ((rowBytes + 3) & ~3) + 8;
    bytes.assign(size_t(pitch) * (h + 2), kGuard);
    for (int32_t y = 0; y < h; y++) std::memset(row(y), 0, size_t(rowBytes));
    ZVGPixelFormat pf = f.pf;
    dc = ZVG_createMemoryDCEx(w, h, f.bits, f.bits > 8 ? &pf : nullptr, pitch, surface(), 0);
  }
  uint8_t* surface() { return bytes.data() + pitch; }
  uint8_t* row(int32_t y) { return surface() + intptr_t{y} * pitch; }
  uint32_t get(int32_t x, int32_t y) { return getPx(fmt->bits, row(y), x); }
  // Every byte outside the rows' pixels still holds the guard value.
  bool guardsIntact() const {
    for (size_t i = 0; i < bytes.size(); i++) {
      size_t line = i / size_t(pitch);
      bool pixel = line >= 1 && line <= size_t(height) && i % size_t(pitch) < size_t(rowBytes);
      if (!pixel && bytes[i] != kGuard) return false;
    }
    return true;
  }
  void set(int32_t x, int32_t y, uint32_t v) { setPx(fmt->bits, row(y), x, v); }
  // Depths above 8 also report 256; convert uses this only for the palette comparison and the
  // nearest search.
  int32_t colors() const { return fmt->bits == 1 ? 2 : fmt->bits == 4 ? 16 : 256; }
  // Copies p.size() entries into the DC's table, so p must not be larger than that table.
  void setPalette(const std::vector<ZVGPaletteEntry>& p) {
    pal = p;
    std::memcpy(dc->palette, p.data(), p.size() * sizeof(ZVGPaletteEntry));
  }
  // The live record: the block while the DC is current.
  const ZVGDC& state() const { return dc == ZVG_currentDC ? ZVG_dc : *dc; }
};

// The colour a source pixel takes in the destination, by the conversion
// rules of the translating transfers.
inline uint32_t convert(const Surface& src, const Surface& dst, uint32_t p, int32_t x, int32_t y) {
  // Returns the pixel unchanged when both sides have the same depth and also match: the same red
  // and blue positions above 8 bits, or the same palette below. Otherwise the pixel is turned into
  // RGB, from the source palette or by unpack. It is then packed, dithered for true colour into 8
  // bits, or matched to the nearest entry of the destination palette.
  int32_t sb = src.fmt->bits, db = dst.fmt->bits;
  // Compares 4 bytes per entry over the smaller colour count, so both pal vectors must hold at
  // least that many entries.
  bool samePal = sb <= 8 && sb == db &&
                 std::memcmp(src.pal.data(), dst.pal.data(),
                             size_t(std::min(src.colors(), dst.colors())) * 4) == 0;
  // Only red and blue positions are compared: rgba and bgra differ here. 555 and 565 never reach
  // this test because their depths differ.
  if (sb == db && (sb > 8 ? src.fmt->pf.redPos == dst.fmt->pf.redPos &&
                                src.fmt->pf.bluePos == dst.fmt->pf.bluePos
                          : samePal)) {
    return p;
  }
  Rgb c;
  if (sb <= 8) {
    // p must be a valid index into src.pal.
    const ZVGPaletteEntry& e = src.pal[p];
    c = {e.red, e.green, e.blue};
  } else {
    c = unpack(src.fmt->pf, p);
  }
  if (db > 8) return pack(dst.fmt->pf, c);
  if (db == 8 && sb > 8) return uint32_t(dither(c, x, y));
  return nearest(dst.pal.data(), dst.colors(), c);
}

// Bit-at-a-time reflected CRC-32. Inverting on entry and on exit lets an earlier result be passed
// as crc to continue over more bytes.
inline uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The C runtime's generator, seeded by each test.
struct Rand {
  uint32_t state;
  explicit Rand(uint32_t seed) : state(seed) {}
  int32_t next() {
    // A linear congruential step whose output is bits 16 to 30 of the state, in the range 0 to
    // 32767.
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
  }
  // Inclusive; lo when the range is empty.
  int32_t range(int32_t lo, int32_t hi) { return hi < lo ? lo : lo + next() % (hi - lo + 1); }
};

}  // namespace blitmodel
