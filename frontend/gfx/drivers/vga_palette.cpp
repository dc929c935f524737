#include "frontend/gfx/drivers/vga_palette.h"

#include <array>
#include <cstddef>

namespace {

struct Rgb {
  uint8_t r, g, b;  // 6-bit components
};

constexpr std::array<Rgb, 16> kEga = {{{0, 0, 0},
                                       {0, 0, 42},
                                       {0, 42, 0},
                                       {0, 42, 42},
                                       {42, 0, 0},
                                       {42, 0, 42},
                                       {42, 21, 0},
                                       {42, 42, 42},
                                       {21, 21, 21},
                                       {21, 21, 63},
                                       {21, 63, 21},
                                       {21, 63, 63},
                                       {63, 21, 21},
                                       {63, 21, 63},
                                       {63, 63, 21},
                                       {63, 63, 63}}};

constexpr std::array<uint8_t, 16> kGrey = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};

// Five levels of one hue ring, from the lowest component to the highest:
// three brightnesses, each at high, medium and low saturation.
constexpr uint8_t kRings[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

ZVGPaletteEntry scaled(Rgb c) {
  return {static_cast<uint8_t>(c.b * 4), static_cast<uint8_t>(c.g * 4),
          static_cast<uint8_t>(c.r * 4), 0};
}

// 24 hues around the colour wheel: from blue through magenta, red, yellow,
// green and cyan back towards blue, each leg in four steps.
void ring(const uint8_t (&l)[5], ZVGPaletteEntry* out) {
  const uint8_t lo = l[0], hi = l[4];
  int n = 0;
  out[n++] = scaled({lo, lo, hi});
  for (int i = 1; i <= 4; i++) out[n++] = scaled({l[i], lo, hi});      // red up
  for (int i = 3; i >= 0; i--) out[n++] = scaled({hi, lo, l[i]});      // blue down
  for (int i = 1; i <= 4; i++) out[n++] = scaled({hi, l[i], lo});      // green up
  for (int i = 3; i >= 0; i--) out[n++] = scaled({l[i], hi, lo});      // red down
  for (int i = 1; i <= 4; i++) out[n++] = scaled({lo, hi, l[i]});      // blue up
  for (int i = 3; i >= 1; i--) out[n++] = scaled({lo, l[i], hi});      // green down
}

struct Tables {
  ZVGPaletteEntry p16[16];
  ZVGPaletteEntry p256[256];
  Tables() {
    for (int i = 0; i < 16; i++) p16[i] = p256[i] = scaled(kEga[std::size_t(i)]);
    for (int i = 0; i < 16; i++) p256[16 + i] = scaled({kGrey[std::size_t(i)], kGrey[std::size_t(i)], kGrey[std::size_t(i)]});
    for (int k = 0; k < 9; k++) ring(kRings[k], p256 + 32 + 24 * k);
    for (int i = 0; i < 8; i++) p256[248 + i] = p16[8 + i];
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const ZVGPaletteEntry* ZVG_vgaDefaultPalette16() {
  return tables().p16;
}

const ZVGPaletteEntry* ZVG_vgaDefaultPalette256() {
  return tables().p256;
}

ZVGPaletteEntry* ZVG_vgaDefaultPalette(ZVGDC*) {
  static ZVGPaletteEntry copy[256];
  for (int i = 0; i < 256; i++) copy[i] = tables().p256[i];
  return copy;
}
