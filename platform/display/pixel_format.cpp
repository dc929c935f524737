/*
 * Converts between pixel layouts: it builds layouts from colour depths, checks them, sizes padded
 * rows, reads and writes single pixels of any storage size, and turns masked pixel words into
 * 0x00RRGGBB and back. PixelCodec works out each channel's shift and width from its mask once, so
 * toRgb and fromRgb only loop over the three channels. nearestColorIndex picks a table entry for a
 * colour, which indexed layouts need.
 */
#include "platform/display/pixel_format.h"

#include <bit>
#include <limits>

namespace platform {

PixelFormat formatForDepth(int depth) {
  switch (depth) {
    case 8:
      return {8, 0, 0, 0};
    case 15:
      return {16, 0x7C00, 0x03E0, 0x001F};
    case 16:
      return {16, 0xF800, 0x07E0, 0x001F};
    case 24:
      return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    case 32:
      return {32, 0xFF0000, 0x00FF00, 0x0000FF};
    default:
      return {0, 0, 0, 0};
  }
}

int depthOfFormat(const PixelFormat& f) {
  // Only a total of 15 mask bits reports 15: the 5-5-5 masks 0x7C00, 0x03E0 and 0x001F set 15
  // bits, while 5-6-5 sets 16 and stays 16.
  if (f.bits == 16 && std::popcount(f.redMask | f.greenMask | f.blueMask) == 15) return 15;
  return f.bits;
}

bool validFormat(const PixelFormat& f) {
  switch (f.bits) {
    case 1:
    case 4:
    case 8:
      return true;
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // The shift is done in 64 bits so that 32-bit storage gives 0xFFFFFFFF instead of shifting a
  // 32-bit one by 32; for 16 bits the limit is 0xFFFF.
  const uint64_t limit = (uint64_t{1} << f.bits) - 1;
  for (uint32_t m : {f.redMask, f.greenMask, f.blueMask})
    if (m == 0 || m > limit) return false;
  return true;
}

size_t paddedRowBytes(int width, int bits) {
  if (width < 0 || bits <= 0) return 0;
  // Bits are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes; 5 pixels of 8 bits give 8 bytes.
  const uint64_t bytes = ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4;
  return bytes > uint64_t(std::numeric_limits<int32_t>::max()) ? 0 : size_t(bytes);
}

uint32_t readRawPixel(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1:
      // The leftmost pixel is the byte's top bit: x = 9 reads byte 1, shifted right by 6.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      // Even pixels sit in the high nibble, odd ones in the low nibble.
      return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16: {
      const uint8_t* p = row + size_t(x) * 2;
      // Multi-byte pixels are little-endian, lowest byte first.
      return p[0] | uint32_t(p[1]) << 8;
    }
    case 24: {
      const uint8_t* p = row + size_t(x) * 3;
      return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    default:
      return 0;
  }
}

void writeRawPixel(uint8_t* row, int x, int bits, uint32_t v) {
  switch (bits) {
    case 1: {
      const uint8_t bit = uint8_t(0x80u >> (x & 7));
      // Only the pixel's own bit changes; the other seven pixels of the byte are kept.
      row[x >> 3] = (v & 1) ? row[x >> 3] | bit : row[x >> 3] & uint8_t(~bit);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | (v & 0x0F) << 4);
      break;
    }
    case 8:
      row[x] = uint8_t(v);
      break;
    case 16: {
      uint8_t* p = row + size_t(x) * 2;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      break;
    }
    case 24: {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      break;
    }
    case 32: {
      uint8_t* p = row + size_t(x) * 4;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      p[3] = uint8_t(v >> 24);
      break;
    }
    default:
      break;
  }
}

PixelCodec::PixelCodec(const PixelFormat& f) {
  const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
  for (int i = 0; i < 3; ++i) {
    Channel& c = channels_[i];
    c.mask = masks[i];
    // Shift is the lowest set bit; width spans up to the highest set bit. For 0x07E0: shift 5, 21
    // leading zeros, width 32 - 21 - 5 = 6.
    c.shift = masks[i] ? std::countr_zero(masks[i]) : 0;
    // A mask with holes counts as the span it covers.
    c.width = masks[i] ? 32 - std::countl_zero(masks[i]) - c.shift : 0;
  }
}

namespace {

// Widens a channel of `width` bits to 8 by repeating its bits, so that the
// largest value gives 255.
uint32_t widenTo8(uint32_t v, int width) {
  // For a 5-bit 31: pos 3 gives 248, then pos -2 adds 31 >> 2 = 7, so 255; 16 gives 128 | 4 = 132.
  // Wider channels keep their top 8 bits.
  if (width <= 0) return 0;
  if (width >= 8) return (v >> (width - 8)) & 0xFF;
  uint32_t out = 0;
  int pos = 8 - width;
  out = v << pos;
  while (pos > 0) {
    pos -= width;
    out |= pos >= 0 ? v << pos : v >> -pos;
  }
  return out & 0xFF;
}

}  // namespace

uint32_t PixelCodec::toRgb(uint32_t raw) const {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const Channel& c = channels_[i];
    // Bits in a mask's holes are cleared by the mask, so they read as zero.
    const uint32_t v = (raw & c.mask) >> c.shift;
    // Red goes in first and is shifted up twice, ending at bits 16..23.
    out = (out << 8) | widenTo8(v, c.width);
  }
  return out;
}

uint32_t PixelCodec::fromRgb(uint32_t rgb) const {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const Channel& c = channels_[i];
    // A channel with no mask adds nothing to the pixel.
    if (!c.width) continue;
    // Channel i reads red from bits 16..23, green from 8..15 and blue from 0..7.
    const uint32_t v8 = (rgb >> (16 - 8 * i)) & 0xFF;
    // Narrowing drops low bits (255 in 5 bits is 31); channels wider than 8 bits get zero low
    // bits.
    const uint32_t v = c.width <= 8 ? v8 >> (8 - c.width) : v8 << (c.width - 8);
    // Masking keeps the value inside the channel's bits.
    out |= (uint64_t(v) << c.shift) & c.mask;
  }
  return out;
}

// Distance is squared RGB difference, at most 3 * 255 * 255, so it fits. Strict < keeps the lowest
// index among ties, and a distance of 0 ends the search. An empty table gives 0.
int nearestColorIndex(std::span<const uint32_t> table, uint32_t rgb) {
  int best = 0;
  uint32_t bestDistance = std::numeric_limits<uint32_t>::max();
  for (size_t i = 0; i < table.size(); ++i) {
    const int dr = int((table[i] >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
    const int dg = int((table[i] >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
    const int db = int(table[i] & 0xFF) - int(rgb & 0xFF);
    const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
    if (d < bestDistance) {
      bestDistance = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace platform
