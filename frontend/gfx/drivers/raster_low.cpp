// Pixels of the 4- and 1-bit surfaces and the 1-bit scanline.
#include <utility>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/raster.h"

using zvgpix::combineBits;

namespace {

// Gives the address of byte byteIndex on row y of the current DC's surface. y is widened to
// intptr_t before the multiply so a large row offset does not wrap in 32 bits.
uint8_t* rowByte(int32_t y, int32_t byteIndex) {
  return static_cast<uint8_t*>(ZVG_dc.surface) + intptr_t{y} * ZVG_dc.bytesPerLine + byteIndex;
}

}  // namespace

ZVGColor ZVG_getPixel4(int32_t x, int32_t y) {
  uint8_t b = *rowByte(y, x / 2);
  // Each byte holds two pixels, even x in the low nibble and odd x in the high one. For example, x
  // = 5 reads byte 2 and returns its upper four bits.
  return (x & 1) ? b >> 4 : b & 0x0F;
}

void ZVG_putPixel4(int32_t x, int32_t y) {
  uint8_t nibble = ZVG_dc.colorPixel & 0x0F;
  bool odd = x & 1;
  combineBits(rowByte(y, x / 2), odd ? 0xF0 : 0x0F,
              static_cast<uint8_t>(odd ? nibble << 4 : nibble), ZVG_dc.writeMode);
}

ZVGColor ZVG_getPixel1(int32_t x, int32_t y) {
  // Bit 7 is the leftmost pixel of a byte, so x = 10 reads byte 1 and shifts right by 5.
  return (*rowByte(y, x / 8) >> (7 - (x & 7))) & 1;
}

void ZVG_putPixel1(int32_t x, int32_t y) {
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  combineBits(rowByte(y, x / 8), bit, (ZVG_dc.colorPixel & 1) ? 0xFF : 0x00, ZVG_dc.writeMode);
}

void ZVG_scanLine1(int32_t y, int32_t x1, int32_t x2) {
  // x2 is exclusive, so equal ends draw nothing, and reversed ends are swapped rather than
  // rejected.
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  const ZVGDC& d = ZVG_dc;
  // Span x1..x2-1 as a first byte, whole bytes and a last byte, each with its mask.
  auto forEachByte = [&](auto&& fn) {
    int32_t first = x1 / 8;
    int32_t last = (x2 - 1) / 8;
    for (int32_t b = first; b <= last; b++) {
      uint8_t mask = 0xFF;
      // Example: x1 = 3, x2 = 13 touches bytes 0 and 1. The first mask is 0xFF >> 3 = 0x1F and the
      // last is 0xFF << 3, truncated to 0xF8.
      if (b == first) mask &= static_cast<uint8_t>(0xFF >> (x1 & 7));
      if (b == last) mask &= static_cast<uint8_t>(0xFF << (7 - ((x2 - 1) & 7)));
      fn(rowByte(y, b), mask);
    }
  };
  // Style 0 fills with the foreground, style 1 fills with the background, and style 2 skips the
  // fill. Styles 1 and 2 then lay the pattern's set bits in the foreground.
  if (d.penStyle != 2) {
    uint32_t source = d.penStyle == 1 ? d.backColorPixel : d.colorPixel;
    uint8_t fill = (source & 1) ? 0xFF : 0x00;
    forEachByte([&](uint8_t* p, uint8_t mask) { combineBits(p, mask, fill, d.writeMode); });
  }
  if (d.penStyle != 0) {
    // The pattern row repeats every 8 lines, and its bits line up with x mod 8.
    uint8_t pattern = d.penPattern[y & 7];
    uint8_t fg = (d.colorPixel & 1) ? 0xFF : 0x00;
    forEachByte([&](uint8_t* p, uint8_t mask) {
      uint8_t m = mask & pattern;
      // The pattern pass XORs in write mode 3 and overwrites the masked bits in every other mode,
      // without going through combineBits.
      if (d.writeMode == 3) {
        *p = static_cast<uint8_t>(*p ^ (fg & m));
      } else {
        *p = static_cast<uint8_t>((*p & ~m) | (fg & m));
      }
    });
  }
}
