/*
 * Thin wrappers pass the facade's colour, pen, line, rectangle and ellipse calls to the graphics
 * library. Helpers built on them add a length-limited text width and draw, a bevel several pixels
 * wide and a rectangle offset.
 */
#include "frontend/ui/gfx_facade.h"

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"

#include <cstring>
#include <string>

namespace Gfx {

void SetColor(int32_t r, int32_t g, int32_t b) {
  ZVG_setColorRGB(r, g, b);
}

void SetColorRGB(uint32_t rgb) {
  // Red comes from bits 0–7, green from 8–15 and blue from 16–23. For example, 0x00FF8000 gives
  // r=0, g=0x80 and b=0xFF.
  ZVG_setColorRGB(int32_t(rgb & 0xFF), int32_t((rgb >> 8) & 0xFF), int32_t((rgb >> 16) & 0xFF));
}

int32_t TextWidthN(const char* text, int32_t n) {
  int32_t w = 0;
  // Stops after n characters or at an earlier terminator, so a shorter string is measured in full;
  // a null text gives 0.
  for (int32_t i = 0; text && i < n && text[i]; i++) w += CharWidth(text[i]);
  return w;
}

void DrawTextN(int32_t x, int32_t y, const char* text, int32_t n) {
  if (!text || n <= 0) return;
  // Copies at most n characters, fewer if a terminator comes first, so DrawText always gets a
  // terminated string.
  std::string part(text, strnlen(text, size_t(n)));
  DrawText(x, y, part.c_str());
}

int32_t GetPenSize() {
  int32_t h = 1, w = 1;
  ZVG_getPenSize(&h, &w);
  // Only the width is returned; SetPenSize keeps both sizes equal.
  return w;
}

void SetPenSize(int32_t size) {
  ZVG_setPenSize(size, size);
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ZVG_line(x1, y1, x2, y2);
}

void Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  ZVG_rectOutline(l, t, r, b);
}

void FillRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  ZVG_fillRectClipped(l, t, r, b);
}

void Ellipse(const ZVGRect& rect) {
  ZVG_ellipse(rect.left, rect.top, rect.right, rect.bottom);
}

void FillEllipse(const ZVGRect& rect) {
  ZVG_fillEllipse(rect.left, rect.top, rect.right, rect.bottom);
}

void Bevel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t light, uint32_t dark,
           int32_t width) {
  // Each pass draws one ring inset by i, with r and b exclusive: light top and left edges, then
  // dark bottom and right edges. The right edge stops one short of the bottom line. For width 2 on
  // (0,0,10,10), the top lines run 0..9 at y=0 and 1..8 at y=1.
  for (int32_t i = 0; i < width; i++) {
    SetColorRGB(light);
    ZVG_line(l + i, t + i, r - 1 - i, t + i);
    ZVG_line(l + i, t + i + 1, l + i, b - 1 - i);
    SetColorRGB(dark);
    ZVG_line(l + 1 + i, b - 1 - i, r - 1 - i, b - 1 - i);
    ZVG_line(r - 1 - i, t + 1 + i, r - 1 - i, b - 2 - i);
  }
}

void OffsetRect(ZVGRect& rect, int32_t dx, int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

}  // namespace Gfx
