/*
 * Builds a 256-entry index map from the palette alone, then sends every texture byte through it in
 * one lookup each.
 */
#include "client/render/kit/texture_remap.h"

#include <cstddef>
#include <cstdint>

namespace {

int32_t nearest(const uint8_t palette[768], int32_t from, int32_t to, int32_t r, int32_t g,
                int32_t b) {
  // Squared RGB distance needs no root; strict < keeps the first minimum, so ties go to the lower
  // index.
  int32_t best = from, bestDistance = INT32_MAX;
  for (int32_t j = from; j <= to; ++j) {
    const int32_t dr = palette[3 * j] - r, dg = palette[3 * j + 1] - g, db = palette[3 * j + 2] - b;
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = j;
    }
  }
  return best;
}

}  // namespace

int32_t NearestPaletteEntry(const uint8_t palette[768], int32_t i) {
  return nearest(palette, 1, 253, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

int32_t NearestPaletteColour(const uint8_t palette[768], int32_t r, int32_t g, int32_t b) {
  return nearest(palette, 0, 255, r, g, b);
}

void RemapTexturePalette(uint8_t* pixels, int32_t width, int32_t height, uint8_t palette[768]) {
  // Nearest entries are taken from the original colours, before entry 0 is blackened.
  const int32_t near0 = NearestPaletteEntry(palette, 0);
  const int32_t near254 = NearestPaletteEntry(palette, 254);
  const int32_t near255 = NearestPaletteEntry(palette, 255);
  uint8_t table[256];
  for (int32_t i = 0; i < 254; ++i) {
    // Dark means every component below 8. Example: entry 0 at (3, 2, 5) maps to 0; at (40, 0, 0)
    // it maps to near0.
    const bool dark = palette[3 * i] < 8 && palette[3 * i + 1] < 8 && palette[3 * i + 2] < 8;
    table[i] = dark ? 0 : i == 0 ? uint8_t(near0) : uint8_t(i);
  }
  // Entries 254 and 255 always move, even when dark.
  table[254] = uint8_t(near254);
  table[255] = uint8_t(near255);
  palette[0] = palette[1] = palette[2] = 0;
  // The palette is updated even when there are no pixels.
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  for (size_t k = 0; k < n; ++k) pixels[k] = table[pixels[k]];
}
