// Writer of the client's .fon bitmap fonts: the height byte, a table of
// {u16 glyph offset, i8 vertical offset} for characters 33 and up, then the
// glyphs {u8 width, u8 height, rows of 4-bit pixels, high nibble first, the
// bottom row first}. Pixel 0 is the text colour, 15 transparent.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace image_writers {

struct FonGlyph {
  int32_t width = 0, height = 0;
  int8_t verticalOffset = 0;
  std::vector<uint8_t> pixels;  // width * height values 0..15, rows top to bottom
};

struct FonFont {
  uint8_t height = 0;
  std::map<int, FonGlyph> glyphs;  // characters 33..255
};

// Empty when the font does not fit the format's 16-bit offsets.
std::vector<uint8_t> writeFon(const FonFont& font);

// A glyph from a bitmap of set (text) and clear (transparent) pixels, one
// bool per pixel, rows top to bottom.
FonGlyph fonGlyphFromBits(int32_t width, int32_t height, const std::vector<bool>& bits,
                          int8_t verticalOffset = 0);

}  // namespace image_writers
