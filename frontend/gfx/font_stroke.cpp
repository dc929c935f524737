/*
 * Draws text in a stroke font, where each glyph is a list of 16-bit words that either move the pen
 * or draw a line to a scaled offset from the character origin. ZVG_drawStrokeText reads the DC's
 * scale ratios, text direction and justification, and shifts the start point by them. For each
 * character it decodes the glyph's words from the font's byte area and rotates them for the
 * direction. It then draws them through the renderer's fast path, or segment by segment through
 * the clipped public line, and advances the origin by the character width.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/stroke.h"

namespace {

// Scales v by n/d with a 64-bit product, so large operands cannot overflow before the divide; a
// zero denominator gives 0. For example, scale(10, 3, 2) is 15.
int32_t scale(int32_t v, int32_t n, int32_t d) {
  return d == 0 ? 0 : int32_t(int64_t{v} * n / d);
}

// Rotates a glyph's words for a writing direction; 7-bit fields wrap.
void rotateStrokes(const uint16_t* src, std::vector<uint16_t>& out, int32_t direction) {
  // The terminating word is copied unchanged, so the output can be walked with the same stop test
  // as the source.
  out.clear();
  for (const uint16_t* p = src;; p++) {
    uint16_t w = *p;
    if (!ZVG_strokeGoesOn(w)) {
      out.push_back(w);
      return;
    }
    int32_t x = ZVG_strokeX(w), y = ZVG_strokeY(w);
    int32_t rx = x, ry = y;
    // Direction 2 falls through all three branches and keeps (x, y). Direction 0 negates both, 1
    // maps (x, y) to (-y, x), and 3 maps it to (y, -x). For example, (3, 1) becomes (-1, 3) for
    // direction 1.
    if (direction == 0) {
      rx = -x;
      ry = -y;
    } else if (direction == 1) {
      rx = -y;
      ry = x;
    } else if (direction == 3) {
      rx = y;
      ry = -x;
    }
    out.push_back(ZVG_strokeWord(rx, ry, ZVG_strokeIsMove(w)));
  }
}

// Back from device to viewport coordinates, for the clipped public line.
int32_t toViewport(int64_t v, int64_t offset) {
  // The difference is clamped to the int32 range, so a far-off device point saturates at the limit
  // and does not wrap to the other side.
  return static_cast<int32_t>(std::clamp<int64_t>(v - offset, INT32_MIN, INT32_MAX));
}

// Draws a glyph segment by segment through the public line, which clips and
// draws with the DC's pen.
void clippedGlyph(int32_t x, int32_t y, const uint16_t* s, int32_t xn, int32_t yn, int32_t xd,
                  int32_t yd) {
  if (xd == 0 || yd == 0) return;
  const ZVGDC& d = ZVG_dc;
  // These offsets turn viewport coordinates into device coordinates; toViewport subtracts them
  // again.
  const int64_t ox = int64_t{d.viewport.left} - d.viewportOriginX;
  const int64_t oy = int64_t{d.viewport.top} - d.viewportOriginY;
  // The previous point starts at the glyph origin, so a leading draw word draws from the origin.
  int32_t px = 0, py = 0;
  for (; ZVG_strokeGoesOn(*s); s++) {
    int32_t X = scale(ZVG_strokeX(*s), xn, xd);
    int32_t Y = scale(ZVG_strokeY(*s), yn, yd);
    // A move word only updates the previous point, while a draw word goes from the previous point
    // to this one. Glyph y is subtracted, so positive glyph y moves toward smaller device y.
    if (!ZVG_strokeIsMove(*s)) {
      ZVG_line(toViewport(int64_t{x} + px, ox), toViewport(int64_t{y} - py, oy),
               toViewport(int64_t{x} + X, ox), toViewport(int64_t{y} - Y, oy));
    }
    px = X;
    py = Y;
  }
}

}  // namespace

void ZVG_drawStrokeText(int32_t x, int32_t y, const char* str, const ZVGFont* f) {
  ZVGDC& d = ZVG_dc;
  const int32_t xn = d.szNumerX, yn = d.szNumerY, xd = d.szDenomX, yd = d.szDenomY;
  // With a zero denominator every glyph would scale to 0, so nothing is drawn.
  if (xd == 0 || yd == 0) return;
  const int32_t dir = d.textDirection;
  const int32_t A = scale(f->ascent, yn, yd);
  const int32_t D = scale(f->descent, yn, yd);

  // vJustify 0 shifts by the scaled ascent, 1 by half of ascent plus descent rounded up, and 2 by
  // the descent; any other value leaves v at 0. For example, A = 10 and D = 3 give v = 7.
  int32_t v = 0;
  if (d.vJustify == 0) {
    v = A;
  } else if (d.vJustify == 1) {
    v = (A + D + 1) / 2;
  } else if (d.vJustify == 2) {
    v = D;
  }
  // The shift runs across the reading direction; direction 2 is the unrotated one, where x
  // advances positively.
  if (dir == 2) y += v;
  if (dir == 0) y -= v;
  if (dir == 1) x += v;
  if (dir == 3) x -= v;

  const int32_t W = ZVG_textWidth(str);
  // hJustify 0 gives no shift, 1 gives half the width, and any other value gives the full width,
  // applied against the reading direction. For example, W = 41 centred gives h = 20.
  const int32_t h = d.hJustify == 0 ? 0 : d.hJustify == 1 ? W / 2 : W;
  if (dir == 2) x -= h;
  if (dir == 0) x += h;
  if (dir == 1) y += h;
  if (dir == 3) y -= h;

  // Upright and sideways glyphs scale with the axes swapped.
  const bool sideways = dir == 1 || dir == 3;
  const int32_t gxn = sideways ? yn : xn, gxd = sideways ? yd : xd;
  const int32_t gyn = sideways ? xn : yn, gyd = sideways ? xd : yd;

  // The clip tests add a margin of the larger pen dimension plus one to the glyph's reach.
  const int64_t pen = int64_t{std::max(d.penWidth, d.penHeight)} + 1;
  const bool plainPen = d.penStyle == 0 && d.penWidth == 0 && d.penHeight == 0;
  const ZVGRect& clip = d.clipAbs;

  // The buffers are kept across calls and every call reuses them; rotateStrokes clears the output
  // before filling it.
  static std::vector<uint16_t> rotated;
  const uint8_t* glyphs = ZVG_fontGlyphs(f);
  for (const char* p = str; *p; p++) {
    int c = static_cast<unsigned char>(*p);
    // A character with no glyph falls back to the glyph at offsets[0]. If that is missing too,
    // only the advance below is applied.
    uint16_t at = f->offsets[c] == ZVG_NO_GLYPH ? f->offsets[0] : f->offsets[c];
    if (at != ZVG_NO_GLYPH) {
      // Glyph words may sit at any byte offset of the area.
      const uint8_t* g = glyphs + at;
      static std::vector<uint16_t> words;
      words.clear();
      for (;; g += 2) {
        // Words are read low byte first, and the terminating word is kept in the list.
        uint16_t w = static_cast<uint16_t>(g[0] | (g[1] << 8));
        words.push_back(w);
        if (!ZVG_strokeGoesOn(w)) break;
      }
      const uint16_t* s = words.data();
      if (dir != 2) {
        rotateStrokes(words.data(), rotated, dir);
        s = rotated.data();
      }
      // A square around the origin that holds this glyph's own strokes: the
      // font's metrics come from the file and need not bound them.
      int64_t reach = 0;
      // The reach uses the already rotated words with the swapped scale pairs, so it matches what
      // is drawn.
      for (const uint16_t* w = s; ZVG_strokeGoesOn(*w); w++) {
        reach = std::max({reach, std::abs(int64_t{scale(ZVG_strokeX(*w), gxn, gxd)}),
                          std::abs(int64_t{scale(ZVG_strokeY(*w), gyn, gyd)})});
      }
      reach += pen;
      const int64_t gx = x, gy = y;
      // inside means the whole square lies in the half-open clip rectangle; outside means it lies
      // wholly past at least one edge.
      bool inside = gx - reach >= clip.left && gx + reach < clip.right && gy - reach >= clip.top &&
                    gy + reach < clip.bottom;
      bool outside = gx + reach < clip.left || gx - reach >= clip.right || gy + reach < clip.top ||
                     gy - reach >= clip.bottom;
      // The fast path takes only a plain pen and a glyph fully inside. A plain-pen glyph wholly
      // outside is skipped, and any other pen always goes through the clipped line.
      if (plainPen && inside) {
        d.r.drawStrokeGlyph(x, y, s, gxn, gyn, gxd, gyd);
      } else if (!outside || !plainPen) {
        clippedGlyph(x, y, s, gxn, gyn, gxd, gyd);
      }
    }
    // The advance is applied whether or not a glyph was drawn.
    int32_t cw = ZVG_charWidth(c);
    if (dir == 2) x += cw;
    if (dir == 0) x -= cw;
    if (dir == 1) y -= cw;
    if (dir == 3) y += cw;
  }
}
