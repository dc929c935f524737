/*
 * Draws one row of packed pixels of any depth into a DC pixel by pixel, clipping against the DC's
 * absolute clip rectangle. When the row's depth and pixel format match the DC, each value goes to
 * the renderer unchanged. Otherwise it is mapped to the DC's colour through the palette or the
 * source pixel format. ZVG_putImageRows feeds a bitmap's rows to it one by one. The DC is made
 * current for the call and the previous one is restored afterwards.
 */
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/image.h"

namespace {

uint32_t rowPixel(const uint8_t* row, int32_t bits, int32_t x) {
  switch (bits) {
    case 1:
      // Bit 7 is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // The high nibble holds the even pixel.
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8:
      return row[x];
    case 15:
    case 16:
      // Values are read little-endian, low byte first.
      return row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
    case 24:
      return row[3 * x] | (uint32_t{row[3 * x + 1]} << 8) | (uint32_t{row[3 * x + 2]} << 16);
    // Any depth not listed above is read as a 32-bit word.
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * size_t(x), 4);
      return v;
    }
  }
}

// At 8 bits or fewer only the depth is compared, so a matching DC gets palette indices directly
// and the palette is ignored.
bool sameLayout(const ZVGDC* dc, int32_t bits, const ZVGPixelFormat* pf) {
  if (dc->bitsPerPixel != bits) return false;
  if (bits <= 8) return true;
  // Without a source format, a deeper row is never treated as raw.
  return pf && std::memcmp(&dc->pf, pf, sizeof *pf) == 0;
}

}  // namespace

void ZVG_putImageRow(ZVGDC* dc, int32_t x, int32_t y, const uint8_t* row, int32_t width,
                     int32_t bits, const ZVGPaletteEntry* pal, const ZVGPixelFormat* pf) {
  ZVGDC* prev = ZVG_makeCurrentDC(dc);
  ZVGDC& d = ZVG_dc;
  const ZVGRect& c = d.clipAbs;
  if (y >= c.top && y < c.bottom) {
    const bool raw = sameLayout(&d, bits, pf);
    const int32_t writeMode = d.writeMode;
    const ZVGColor color = d.color;
    // Write mode is forced to 0 while the row is drawn, and the colour is saved because setColor
    // runs for every pixel; both are restored after the loop.
    d.writeMode = 0;
    d.r.beginDirectAccess(&d);
    for (int32_t i = 0; i < width; i++) {
      const int32_t px = x + i;
      if (px < c.left || px >= c.right) continue;
      uint32_t v = rowPixel(row, bits, i);
      if (!raw) {
        uint8_t r = 0, g = 0, b = 0;
        // With no palette (or no format for deeper rows), the pixel is drawn as black.
        if (bits <= 8) {
          if (pal) {
            r = pal[v].red;
            g = pal[v].green;
            b = pal[v].blue;
          }
        } else if (pf) {
          ZVG_unpackColor(pf, v, &r, &g, &b);
        }
        v = ZVG_rgbColor(&d, r, g, b);
      }
      d.r.setColor(v);
      d.r.putPixel(px, y);
    }
    d.r.endDirectAccess(&d);
    d.r.setColor(color);
    d.writeMode = writeMode;
  }
  // A null previous DC is not restored.
  if (prev && prev != dc) ZVG_makeCurrentDC(prev);
}

void ZVG_putImageRows(ZVGDC* dc, int32_t x, int32_t y, const ZVGBitmap* bmp) {
  const auto* rows = static_cast<const uint8_t*>(bmp->surface);
  for (int32_t r = 0; r < bmp->height; r++) {
    ZVG_putImageRow(dc, x, y + r, rows + size_t(r) * bmp->bytesPerLine, bmp->width,
                    bmp->bitsPerPixel, bmp->pal, bmp->pf);
  }
}
