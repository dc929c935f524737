// Bitmap-font text in four directions, stroke glyphs, monochrome images and
// icons.
#include <cstring>

#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/stroke.h"

namespace {

// Mirrors a byte's bits: 0xB0 (10110000) becomes 0x0D (00001101).
uint8_t reverseBits(uint8_t v) {
  v = static_cast<uint8_t>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
  v = static_cast<uint8_t>((v & 0xCC) >> 2 | (v & 0x33) << 2);
  return static_cast<uint8_t>((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

// Bits are read most significant first: column 10 is byte 1, mask 0x20.
bool bitAt(const uint8_t* rows, int32_t bytesPerRow, int32_t row, int32_t col) {
  return (rows[size_t(row) * bytesPerRow + (col >> 3)] & (0x80 >> (col & 7))) != 0;
}

void setBit(uint8_t* rows, int32_t bytesPerRow, int32_t row, int32_t col) {
  rows[size_t(row) * bytesPerRow + (col >> 3)] |= static_cast<uint8_t>(0x80 >> (col & 7));
}

// Rotates h rows of b bytes by 90 degrees into out ((h + 7) / 8 bytes a
// row, 8b rows). Counter-clockwise puts source column C on row 8b - 1 - C
// and source row r in column r; clockwise puts it on row C and in column
// 8 x bytes - 1 - r.
void rotate90(const uint8_t* src, int32_t h, int32_t b, uint8_t* out, bool clockwise) {
  const int32_t outBytes = (h + 7) / 8;
  const int32_t outRows = 8 * b;
  std::memset(out, 0, size_t(outBytes) * outRows);
  for (int32_t r = 0; r < h; r++) {
    for (int32_t c = 0; c < outRows; c++) {
      if (!bitAt(src, b, r, c)) continue;
      if (clockwise) {
        setBit(out, outBytes, c, 8 * outBytes - 1 - r);
      } else {
        setBit(out, outBytes, outRows - 1 - c, r);
      }
    }
  }
}

}  // namespace

void ZVG_drawBitmapText(int32_t x, int32_t y, const char* str, const ZVGFont* font) {
  ZVGDC& d = ZVG_dc;
  if (!str || !font) return;
  const int32_t H = font->fontHeight;
  const int32_t asc = font->ascent, desc = font->descent;
  // The glyph height rounded up to whole bytes, less one: a 14-row font gives 15.
  const int32_t R = ((H + 7) & ~7) - 1;
  const int32_t dir = d.textDirection;

  // k is the glyph row, counted from the top, that is put on the given point; other vJustify
  // values leave the glyph box's corner at the point.
  int32_t k = 0;
  bool shift = true;
  switch (d.vJustify) {
    case 0:
      k = H + desc - 1 - asc;
      break;
    case 1:
      k = (asc - desc) / 2 - asc + desc + H - 1;
      break;
    case 2:
      k = H - 1;
      break;
    case 3:
      k = H + desc - 1;
      break;
    default:
      shift = false;
  }
  // Direction 2 runs left to right, 0 right to left turned 180 degrees, 1 upward and 3 downward;
  // each moves the glyph box so that row k meets the point.
  if (shift) {
    if (dir == 2) y -= k;
    if (dir == 0) y -= H - k - 1;
    if (dir == 1) x -= k;
    if (dir == 3) x -= R - k;
  }

  // An hJustify of 1 centres the text on the point; any other non-zero value ends the text there.
  if (d.hJustify != 0) {
    const int32_t W = ZVG_textWidth(str);
    const int32_t h = d.hJustify == 1 ? W / 2 : W;
    if (dir == 2) x -= h;
    if (dir == 0) x += h;
    if (dir == 1) y += h;
    if (dir == 3) y -= h;
  }

  const uint8_t* glyphs = ZVG_fontGlyphs(font);
  // The glyphs go to the current DC; its live drawing state (colour, clip,
  // write mode) is the current-DC block, not the record it was copied from.
  ZVGDC* dc = &d;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(str); *p; p++) {
    int c = *p;
    // A character with no glyph is drawn as character 0.
    if (font->offsets[c] == ZVG_NO_GLYPH) c = 0;
    const int32_t a = font->widths[c];
    const int32_t g = font->bitWidths[c];
    const int32_t b = (g + 7) / 8;
    // Without a glyph of its own or of character 0 the character only advances.
    if (g != 0 && font->offsets[c] != ZVG_NO_GLYPH && H > 0) {
      const uint8_t* glyph = glyphs + font->offsets[c];
      const size_t bytes = size_t(H) * b;
      switch (dir) {
        case 2:
          d.r.putMonoImage(dc, x, y, b, H, glyph);
          break;
        case 0: {
          auto* out = static_cast<uint8_t*>(ZVG_scratchBuffer(bytes));
          // Reversing the byte order and each byte's bits turns the glyph 180 degrees; it is then
          // placed with its right edge on x.
          for (size_t i = 0; i < bytes; i++) out[i] = reverseBits(glyph[bytes - 1 - i]);
          d.r.putMonoImage(dc, x - 8 * b + 1, y, b, H, out);
          break;
        }
        case 1:
        case 3: {
          const int32_t outBytes = (H + 7) / 8;
          // The rotated glyph has (H + 7) / 8 bytes a row and 8b rows, held in scratch that is
          // reused for each glyph.
          auto* out = static_cast<uint8_t*>(ZVG_scratchBuffer(size_t(outBytes) * 8 * b));
          rotate90(glyph, H, b, out, dir == 3);
          // Upward text puts the rotated glyph's bottom row on y.
          d.r.putMonoImage(dc, x, dir == 1 ? y - 8 * b + 1 : y, outBytes, 8 * b, out);
          break;
        }
        default:
          break;
      }
    }
    if (dir == 2) x += a;
    if (dir == 0) x -= a;
    if (dir == 1) y -= a;
    if (dir == 3) y += a;
  }
}

void ZVG_drawStrokeGlyph(int32_t x, int32_t y, const uint16_t* s, int32_t xn, int32_t yn,
                         int32_t xd, int32_t yd) {
  // A zero denominator draws nothing.
  if (xd == 0 || yd == 0) return;
  // Converts whole pixels to 16.16 through an unsigned value, so negative values shift with
  // defined results.
  auto fix = [](int32_t v) { return static_cast<ZVGFix>(static_cast<uint32_t>(v) << 16); };
  int32_t px = 0, py = 0;
  for (; ZVG_strokeGoesOn(*s); s++) {
    // Each point is scaled by numerator over denominator using a 64-bit product; stroke y counts
    // upward, so it is subtracted from the origin.
    int32_t X = int32_t(int64_t{ZVG_strokeX(*s)} * xn / xd);
    int32_t Y = int32_t(int64_t{ZVG_strokeY(*s)} * yn / yd);
    // A move only sets the pen point; otherwise a line from the previous point is drawn, passed
    // with its smaller x first.
    if (!ZVG_strokeIsMove(*s)) {
      int32_t ax = x + px, ay = y - py, bx = x + X, by = y - Y;
      if (bx < ax) {
        ZVG_dc.r.active.line(fix(bx), fix(by), fix(ax), fix(ay));
      } else {
        ZVG_dc.r.active.line(fix(ax), fix(ay), fix(bx), fix(by));
      }
    }
    px = X;
    py = Y;
  }
}

void ZVG_swPutMonoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                        const uint8_t* image) {
  if (byteWidth <= 0 || height <= 0 || !image) return;
  ZVGDC* prev = ZVG_currentDC;
  // The DC is switched only when a different stored DC is named; the live block and the current DC
  // draw as they are, and the previous DC is made current again at the end.
  bool switched = dc && dc != ZVG_currentDC && dc != &ZVG_dc;
  if (switched) ZVG_makeCurrentDC(dc);
  ZVGDC& d = ZVG_dc;
  const ZVGRect& c = d.clipAbs;
  const int64_t w = int64_t{byteWidth} * 8;
  // An image wholly inside the clip skips the per-pixel clip tests.
  const bool whole =
      x >= c.left && y >= c.top && int64_t{x} + w <= c.right && int64_t{y} + height <= c.bottom;
  d.r.beginDirectAccess(&d);
  for (int32_t r = 0; r < height; r++) {
    const int32_t py = y + r;
    if (!whole && (py < c.top || py >= c.bottom)) continue;
    for (int64_t col = 0; col < w; col++) {
      // Only set bits are drawn; clear bits leave the target as it was.
      if (!bitAt(image, byteWidth, r, static_cast<int32_t>(col))) continue;
      const int32_t px = static_cast<int32_t>(x + col);
      if (!whole && (px < c.left || px >= c.right)) continue;
      d.r.putPixel(px, py);
    }
  }
  d.r.endDirectAccess(&d);
  if (switched) ZVG_makeCurrentDC(prev);
}

void ZVG_swPutIcon(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                   const uint8_t* andMask, const uint8_t* xorImage, ZVGColor color) {
  ZVGDC* prev = ZVG_currentDC;
  bool switched = dc && dc != ZVG_currentDC && dc != &ZVG_dc;
  if (switched) ZVG_makeCurrentDC(dc);
  ZVGDC& d = ZVG_dc;
  const ZVGRect clip = d.clipAbs;
  const int32_t mode = d.writeMode;
  const ZVGColor oldColor = d.color;
  const ZVGColor oldPixel = d.colorPixel;
  // Both passes ignore the DC's clip and draw to the whole surface; the clip is restored
  // afterwards.
  d.clipAbs = {0, 0, d.maxX + 1, d.maxY + 1};
  // The AND mask is drawn in colour 0 with write mode 0, then the image is drawn over it in the
  // given colour with write mode 3.
  d.r.setColor(0);
  d.writeMode = 0;
  d.r.putMonoImage(&d, x, y, byteWidth, height, andMask);
  d.r.setColor(color);
  d.writeMode = 3;
  d.r.putMonoImage(&d, x, y, byteWidth, height, xorImage);
  d.clipAbs = clip;
  d.writeMode = mode;
  // Colour and pixel value are restored field by field rather than through setColor.
  d.color = oldColor;
  d.colorPixel = oldPixel;
  if (switched) ZVG_makeCurrentDC(prev);
}
