// Stroke (vector) glyphs: the word encoding and the library's drawing of
// vector-font strings.
#pragma once
#include <cstdint>

struct ZVGFont;

// A stroke word: bit 0 set while the glyph goes on, bits 1-7 x and bits
// 9-15 y (signed 7-bit, y upwards), bit 8 set for a move without drawing.
inline bool ZVG_strokeGoesOn(uint16_t w) {
  return (w & 1) != 0;
}
inline bool ZVG_strokeIsMove(uint16_t w) {
  return (w & 0x100) != 0;
}
inline int32_t ZVG_strokeX(uint16_t w) {
  return static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(w & 0xFE))) >> 1;
}
inline int32_t ZVG_strokeY(uint16_t w) {
  return static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>((w >> 8) & 0xFE))) >> 1;
}
inline uint16_t ZVG_strokeWord(int32_t x, int32_t y, bool move) {
  return static_cast<uint16_t>(1 | ((x & 0x7F) << 1) | (move ? 0x100 : 0) | ((y & 0x7F) << 9));
}

// Draws str with the vector font f at device position (x, y) with the
// current DC's text settings.
void ZVG_drawStrokeText(int32_t x, int32_t y, const char* str, const ZVGFont* f);
