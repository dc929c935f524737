/*
 * Implements the turned bitmap blit, the glyph point sets and the target marker brackets.
 * DrawBitmapTurned works out the corner positions in 16.16 fixed point, shrinking the scale until
 * all four fit, then hands a textured quad to PolyFillTextured. MarkerCorners keeps its brackets
 * from frame to frame: Place records the target and restarts the fly-in only when the target
 * changes, Step advances the animation one tick, and Draw turns that state into four quads through
 * DrawMarkerQuad.
 */
#include "client/render/kit/hud_bitmap.h"

#include <algorithm>
#include <cmath>

#include "client/render/kit/gfont.h"
#include "client/render/kit/poly_fill.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"

bool DrawBitmapTurned(const RasterView& target, const RasterBitmap& bitmap, int32_t x, int32_t y,
                      float* scale, int32_t angle) {
  RasterClip clip;
  // A true result from rasterClipOf means no drawable area; that, or an empty bitmap, returns
  // false with *scale unchanged.
  if (rasterClipOf(target, &clip) || !bitmap.pixels || bitmap.maxX < 0 || bitmap.maxY < 0)
    return false;
  // The clip area's width and height in 16.16 units, the bounds every corner must meet.
  const double maxX = double(clip.right - clip.left + 1) * 65536.0;
  const double maxY = double(clip.bottom - clip.top + 1) * 65536.0;
  // The texture's corners (0,0), (w,0), (w,h), (0,h) at these angles from
  // the turn: at angle 0 the bitmap's top edge runs down its right side.
  const int32_t offsets[4] = {-512, 512, 1536, -1536};
  double cx[4], cy[4];
  for (;;) {
    if (*scale <= 0.01f) return false;
    // The corners lie on a circle whose radius comes from the bitmap's width (maxX + 2) alone,
    // times the scale; the height does not enter it.
    const double radius = double(bitmap.maxX + 2) * 65536.0 * double(*scale);
    bool fits = true;
    for (int i = 0; i < 4; ++i) {
      const int32_t a = angle + offsets[i];
      // Neighbouring corners are 1024 angle units, a quarter turn, apart on that circle.
      cx[i] = double(x) * 65536.0 + radius * double(TableCos(a));
      cy[i] = double(y) * 65536.0 + radius * double(TableSin(a));
      fits = fits && cx[i] >= 0 && cx[i] <= maxX && cy[i] >= 0 && cy[i] <= maxY;
    }
    // Each miss lowers the scale by 0.001, so a scale of 1 that first fits at 0.5 takes about 500
    // passes.
    if (fits) break;
    *scale -= 0.001f;
  }
  const int32_t w = bitmap.maxX + 1, h = bitmap.maxY + 1;
  const int32_t tu[4] = {0, w, w, 0}, tv[4] = {0, 0, h, h};
  PolyVertex quad[4];
  // Positions are rounded back to pixels; the texture coordinates stay 16.16 and span the whole
  // bitmap.
  for (int i = 0; i < 4; ++i)
    quad[i] = PolyVertex{int32_t(std::lround(cx[i] / 65536.0)), int32_t(std::lround(cy[i] / 65536.0)),
                         0, tu[i] * 65536, tv[i] * 65536, 0};
  PolyFillTextured(target, 4, quad, bitmap, 0);
  return true;
}

int32_t GlyphPointSet::BuildFromGlyph(int32_t c, int32_t baseRow, bool mirrorX, bool mirrorY) {
  x.clear();
  y.clear();
  // Cleared first, so a code without a glyph leaves an empty set.
  count = 0;
  const uint8_t* glyph = GFont::BuiltinGlyph(c);
  if (!glyph) return 0;
  const int32_t width = glyph[0];
  int32_t lastRow = -1;
  // lastRow is the last non-empty row; it also serves as the axis when mirrorY flips the rows.
  for (int32_t r = 0; r < 13; ++r)
    if (glyph[1 + r]) lastRow = r;
  for (int32_t r = 0; r <= lastRow; ++r) {
    for (int32_t col = 0; col < 8; ++col) {
      if (!(glyph[1 + r] & (0x80 >> col))) continue;
      // Centres x on the glyph's width: width 7 gives -3 to 4 for columns 0 to 7.
      const float px = float(col) - float(width - 1) / 2.0f;
      x.push_back(mirrorX ? -px : px);
      y.push_back(float((mirrorY ? lastRow - r : r) + baseRow));
    }
  }
  count = int32_t(x.size());
  if (count == 0) {
    x.shrink_to_fit();
    y.shrink_to_fit();
  }
  return count;
}

void DrawMarkerQuad(float x, float y, float size, uint32_t colour) {
  DirectVertex quad[4] = {{x, y, 0.0f, 1, colour, 0xFF000000u, 0, 0},
                          {x + size, y, 0.0f, 1, colour, 0xFF000000u, 0, 0},
                          {x + size, y + size, 0.0f, 1, colour, 0xFF000000u, 0, 0},
                          {x, y + size, 0.0f, 1, colour, 0xFF000000u, 0, 0}};
  Renderer& r = ActiveRenderer();
  // Untextured mode is switched on only for this one polygon.
  r.SetUntexturedMode(1);
  r.DrawPolygon(4, quad);
  r.SetUntexturedMode(0);
}

void MarkerCorners::Place(int32_t target, int32_t x, int32_t y, const float relativePosition[3],
                          int32_t kind, bool fade, bool fixed) {
  colourKind = kind;
  fading = fade;
  fixedSize = fixed;
  double lengthSquared = 0;
  for (int i = 0; i < 3; ++i) {
    relative[i] = relativePosition[i];
    lengthSquared += double(relative[i]) * double(relative[i]);
  }
  // Clamped so the conversion to int32_t cannot overflow.
  distance = int32_t(std::min(std::sqrt(lengthSquared), 2.0e9));
  screenX = x;
  screenY = y;
  // For the same target only the position and looks change; the brackets keep animating from where
  // they are.
  if (target == targetId) return;
  targetId = target;
  // Left, right, above, below, each stepping 42 pixels a tick inwards.
  corners[0] = Corner{-640, 0, 42, 0};
  corners[1] = Corner{640, 0, -42, 0};
  corners[2] = Corner{0, -640, 0, 42};
  corners[3] = Corner{0, 640, 0, -42};
  // Fifteen steps of 42 bring each bracket from 640 to 10 pixels from the centre.
  countdown = 15;
  pulse = 0;
}

void MarkerCorners::Step() {
  if (countdown > 0) {
    for (Corner& c : corners) {
      c.x += c.stepX;
      c.y += c.stepY;
    }
    --countdown;
    return;
  }
  // After the fly-in, pulse counts from 0 to 16 and wraps to 0.
  pulse = pulse >= 16 ? 0 : pulse + 1;
}

void MarkerCorners::Draw() const {
  if (targetId < 0) return;
  // Fading brackets lose 16 alpha per pulse step; at pulse 16 alpha is -1 and nothing is drawn
  // that tick.
  const int32_t alpha = fading ? 255 - 16 * pulse : 130;
  if (alpha < 0) return;
  const uint32_t a = uint32_t(alpha);
  uint32_t colour;
  switch (colourKind) {
    // The kind picks which bytes of the packed colour receive the alpha value; any other kind
    // fills all three low bytes.
    case 0: colour = a << 16 | a; break;
    case 1: colour = a << 16; break;
    case 2: colour = a << 8; break;
    case 3: colour = a; break;
    default: colour = a << 16 | a << 8 | a; break;
  }
  // Under the Direct renderer the top byte is set in full.
  if (!GlideRendererChosen()) colour |= 0xFF000000u;
  // The resting offset shrinks as the target comes farther: at distance 48000 it is (80000 -
  // 48000) / 1600 = 20, always held within 20 to 60; fixed-size markers use 38.
  const int32_t offset = fixedSize ? 38 : std::clamp((80000 - distance) / 1600, 20, 60);
  const float size = float(fixedSize ? 16 : pulse + 8);
  for (const Corner& c : corners) {
    // Each bracket sits at its own flying offset until that comes nearer
    // than the resting offset.
    const int32_t dx = c.x == 0 ? 0 : (c.x < 0 ? -std::max(-c.x, offset) : std::max(c.x, offset));
    const int32_t dy = c.y == 0 ? 0 : (c.y < 0 ? -std::max(-c.y, offset) : std::max(c.y, offset));
    // Each quad is centred on its bracket point.
    DrawMarkerQuad(float(screenX + dx) - size / 2, float(screenY + dy) - size / 2, size, colour);
  }
}
