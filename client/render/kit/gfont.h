// The HUD's ten bitmap fonts (.fon) and the text drawing into 8- and 16-bit
// panel pixels. One current font, one current target, a cursor and a
// colour. Glyph pixels are 4 bits: 0 the text colour, 15 transparent,
// 1..14 shades (not drawn: the client's fonts use none). Every pixel is
// clipped to the target. Characters are unsigned bytes.
//
// .fon: u8 height H; for each character c from 33 a u16 glyph offset (0:
// none) and an i8 vertical offset at 1 + 3 * (c - 33); a glyph is u8 width,
// u8 height and its rows of ceil(width / 2) bytes, bottom row first, high
// nibble first. Font files are untrusted: a table entry or glyph that does
// not lie wholly inside the file is "no glyph".
#pragma once

#include <cstdint>
#include <memory>

namespace GFont {

inline constexpr int32_t kFontCount = 10;
// "688.fon", "avant.fon", "hv10.fon", "hv12.fon", "hv9.fon", "hvbold.fon",
// "memo12.fon", "memo8.fon", "ny9.fon", "tinyfont.fon".
extern const char* const kFontFiles[kFontCount];

inline constexpr uint32_t kStyleBold = 1;       // one more pixel of advance
inline constexpr uint32_t kStyleUnderline = 4;  // 8-bit targets

// Loads the ten fonts; a missing file is fatal ("Failed to load <name>").
void LoadAll();
// Keeps the fonts (nothing to free before the process ends).
void FreeAll();
// Forgets every font and the module's state (tests).
void Reset();
// Takes a font from bytes as font n; false when n is out of range or the
// bytes hold no height.
bool LoadFromBytes(int32_t n, std::unique_ptr<uint8_t[]> bytes, int32_t size);

// Font n (0..9) becomes current; false, changing nothing, for another
// number or a font that did not load.
bool Select(int32_t n);
void SetTarget(void* buffer, int32_t width, int32_t height, int32_t pitch, int32_t bytesPerPixel);
void SetStyle(uint32_t styleBits, uint32_t underlineColour);
// Colour: an 8-bit index, or a 16-bit pixel value on 16-bit targets. Line
// feeds and carriage returns start a new line at the left margin; ESC is
// skipped; any other byte below 32 ends the text.
void DrawText(const char* text, int32_t x, int32_t y, uint32_t colour);
int32_t TextWidth(const char* text);
// Cuts characters off the end until the text is narrower than width; false
// when it already was.
bool TruncateToWidth(char* text, int32_t width);
int32_t LineHeight();
// The current font's height (0 without one).
int32_t Height();

// The built-in 8 x 13 glyph of c (32..126): its width, then 13 rows top
// first, leftmost pixel in bit 7; null for other codes.
const uint8_t* BuiltinGlyph(int32_t c);

}  // namespace GFont
