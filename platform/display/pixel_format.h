// Pixel layouts shared by the screen and the device contexts.
//
// A layout is a storage size and, above 8 bits, the masks of the three
// channels inside a little-endian pixel word. Indexed layouts (1, 4 and 8
// bits) take their colours from a table. Colours travel between layouts as
// 0x00RRGGBB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct PixelFormat {
  int bits = 32;  // storage bits per pixel: 1, 4, 8, 16, 24 or 32
  uint32_t redMask = 0x00FF0000;
  uint32_t greenMask = 0x0000FF00;
  uint32_t blueMask = 0x000000FF;

  bool indexed() const { return bits <= 8; }
  bool operator==(const PixelFormat&) const = default;
};

// The layout of a colour depth: 8 (indexed), 15 (5-5-5), 16 (5-6-5),
// 24 and 32 (red highest). Any other depth gives bits 0.
PixelFormat formatForDepth(int depth);
// The depth a layout shows: 15 for 16-bit words with a 5-bit green.
int depthOfFormat(const PixelFormat& format);
// Storage bits 1, 4, 8, 16, 24, 32 with masks that are non-zero and fit the
// storage when there are masks.
bool validFormat(const PixelFormat& format);

// Bytes in one row of `width` pixels, rounded up to 4 as device-independent
// images lay them out; 0 when it would not fit 31 bits.
size_t paddedRowBytes(int width, int bits);

// One pixel of a row, for every layout (indexed ones give the index).
uint32_t readRawPixel(const uint8_t* row, int x, int bits);
void writeRawPixel(uint8_t* row, int x, int bits, uint32_t value);

// Channel conversion for masked layouts.
class PixelCodec {
 public:
  explicit PixelCodec(const PixelFormat& format);
  uint32_t toRgb(uint32_t raw) const;
  uint32_t fromRgb(uint32_t rgb) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
  };
  Channel channels_[3];
};

// Nearest entry of a colour table (exact matches win; among equals the
// lowest index).
int nearestColorIndex(std::span<const uint32_t> table, uint32_t rgb);

}  // namespace platform
