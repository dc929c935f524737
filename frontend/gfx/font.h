// Fonts: the record of a loaded font, its loaders and the text calls.
#pragma once
#include <cstddef>
#include <cstdint>

// One heap block. The native font file stores everything from fontType on
// exactly as laid out here; the glyph area follows the record (bitmap fonts)
// or starts at bitWidths (vector fonts, which have neither of the last two
// tables).
struct ZVGFont {
  char name[58];
  // 1 vector, 2 fixed-width bitmap, 3 proportional bitmap; other values
  // draw and measure nothing.
  int16_t fontType;
  int16_t maxWidth;  // largest extent right of the origin
  int16_t maxKern;   // largest extent left of the origin
  int16_t fontWidth;
  int16_t fontHeight;
  int16_t ascent;
  int16_t descent;  // zero or negative
  int16_t leading;
  uint8_t widths[256];
  uint16_t offsets[256];  // into the glyph area; ZVG_NO_GLYPH: use character 0's
  uint8_t bitWidths[256];
  uint8_t kernOffsets[256];
};

inline constexpr uint16_t ZVG_NO_GLYPH = 0xFFFF;
inline constexpr int16_t ZVG_FONT_VECTOR = 1;
inline constexpr int16_t ZVG_FONT_FIXED = 2;
inline constexpr int16_t ZVG_FONT_PROP = 3;
// Where the glyph area of each kind starts, from the start of the record.
inline constexpr size_t ZVG_VECTOR_GLYPHS = 842;
inline constexpr size_t ZVG_BITMAP_GLYPHS = 1354;

static_assert(offsetof(ZVGFont, fontType) == 58);
static_assert(offsetof(ZVGFont, widths) == 74);
static_assert(offsetof(ZVGFont, offsets) == 330);
static_assert(offsetof(ZVGFont, bitWidths) == ZVG_VECTOR_GLYPHS);
static_assert(sizeof(ZVGFont) == ZVG_BITMAP_GLYPHS);

inline const uint8_t* ZVG_fontGlyphs(const ZVGFont* font) {
  return reinterpret_cast<const uint8_t*>(font) +
         (font->fontType == ZVG_FONT_VECTOR ? ZVG_VECTOR_GLYPHS : ZVG_BITMAP_GLYPHS);
}

// The magic at the start of a native font file (compared with its NUL).
inline constexpr char ZVG_FONT_MAGIC[] = "ZivoVezir Font File:";

// Loaders read from an open file (file hooks) at an offset. Fonts are freed
// with ZVG_free. Every glyph of a loaded font lies inside its block.
ZVGFont* ZVG_loadFontFile(void* file, long offset, long size);
ZVGFont* ZVG_importWindowsFont(void* file, long offset);

int32_t ZVG_textHeight();
int32_t ZVG_charWidth(int32_t ch);
int32_t ZVG_textWidth(const char* str);
void ZVG_drawStrXY(int32_t x, int32_t y, const char* str);
