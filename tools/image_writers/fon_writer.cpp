/*
 * Packs a FonFont into the .fon byte layout. writeFon sizes the offset table from the highest
 * character code, then appends each glyph and records its absolute offset in that table.
 * fonGlyphFromBits turns a set/clear bitmap into text and transparent pixel values.
 */
#include "tools/image_writers/fon_writer.h"

#include <algorithm>

namespace image_writers {

std::vector<uint8_t> writeFon(const FonFont& font) {
  int last = 33;
  for (const auto& [c, g] : font.glyphs) last = std::max(last, c);
  // There is one 3-byte entry per code from 33 to the highest; a highest code of 200 gives 1 +
  // 3*168 = 505 bytes, and an empty map still gets the single entry for 33.
  std::vector<uint8_t> b(1 + 3 * size_t(last - 32), 0);
  b[0] = font.height;
  for (const auto& entry : font.glyphs) {
    const int c = entry.first;
    const FonGlyph& g = entry.second;
    if (c < 33 || c > 255) continue;
    const size_t at = 1 + 3 * size_t(c - 33);
    if (b.size() > 0xFFFF) return {};
    b[at] = uint8_t(b.size());
    b[at + 1] = uint8_t(b.size() >> 8);
    b[at + 2] = uint8_t(g.verticalOffset);
    b.push_back(uint8_t(g.width));
    b.push_back(uint8_t(g.height));
    const int32_t rowBytes = (g.width + 1) / 2;
    for (int32_t y = g.height - 1; y >= 0; --y) {
      for (int32_t i = 0; i < rowBytes; ++i) {
        auto px = [&](int32_t x) -> uint8_t {
          return x < g.width ? g.pixels[size_t(y) * size_t(g.width) + size_t(x)] & 15 : 15;
        };
        b.push_back(uint8_t(px(2 * i) << 4 | px(2 * i + 1)));
      }
    }
  }
  return b;
}

FonGlyph fonGlyphFromBits(int32_t width, int32_t height, const std::vector<bool>& bits,
                          int8_t verticalOffset) {
  FonGlyph g{width, height, verticalOffset, {}};
  g.pixels.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = i < bits.size() && bits[i] ? 0 : 15;
  return g;
}

}  // namespace image_writers
