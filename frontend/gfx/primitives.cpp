#include "frontend/gfx/primitives.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/scratch.h"
#include "frontend/gfx/startup.h"

namespace {

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t round16(int64_t v) {
  return (v + 0x8000) >> 16;
}

// Viewport to device.
int64_t offsetX() {
  return int64_t{ZVG_dc.viewport.left} - ZVG_dc.viewportOriginX;
}
int64_t offsetY() {
  return int64_t{ZVG_dc.viewport.top} - ZVG_dc.viewportOriginY;
}

struct Box {
  int64_t left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};

// The rectangle drawing is cut to, in viewport coordinates: the clip
// rectangle, or with clipping off the DC's own rectangle.
Box clipBox() {
  const ZVGDC& d = ZVG_dc;
  if (d.clipOn) return {d.clip.left, d.clip.top, d.clip.right, d.clip.bottom};
  return {d.dcRect.left - offsetX(), d.dcRect.top - offsetY(), d.dcRect.right - offsetX(),
          d.dcRect.bottom - offsetY()};
}

int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

// Cohen-Sutherland on 48.16 values; right and bottom exclusive.
bool clipLine(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, int64_t left, int64_t top,
              int64_t right, int64_t bottom) {
  if (right <= left || bottom <= top) return false;
  // Outside is judged by the pixel a point rounds to: a point less than a
  // pixel inside the right or bottom edge would otherwise be kept and drawn
  // one pixel beyond it.
  auto code = [&](int64_t x, int64_t y) {
    int c = 0;
    if (y + 0x8000 >= bottom)
      c |= 1;
    else if (y + 0x8000 < top)
      c |= 2;
    if (x + 0x8000 >= right)
      c |= 4;
    else if (x + 0x8000 < left)
      c |= 8;
    return c;
  };
  for (int pass = 0; pass < 16; pass++) {
    int c1 = code(x1, y1), c2 = code(x2, y2);
    if (!(c1 | c2)) return true;
    if (c1 & c2) return false;
    bool first = c1 != 0;
    int c = first ? c1 : c2;
    int64_t dx = x2 - x1, dy = y2 - y1;
    int64_t x, y;
    if (c & 1) {
      y = bottom - 0x10000;
      x = x1 + mulDiv(dx, y - y1, dy);
    } else if (c & 2) {
      y = top;
      x = x1 + mulDiv(dx, y - y1, dy);
    } else if (c & 4) {
      x = right - 0x10000;
      y = y1 + mulDiv(dy, x - x1, dx);
    } else {
      x = left;
      y = y1 + mulDiv(dy, x - x1, dx);
    }
    if (first) {
      x1 = x;
      y1 = y;
    } else {
      x2 = x;
      y2 = y;
    }
  }
  return false;
}

// A line between 48.16 viewport points: coordinates far outside the DC are
// clipped before anything narrows them to 32 bits.
void drawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  ZVGDC& d = ZVG_dc;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  Box clip = clipBox();
  if (y1 == y2 && d.lineStyle == 0) {
    int64_t row = round16(y1);
    int64_t from = std::max(row, clip.top);
    int64_t to = std::min(row + d.penHeight, clip.bottom - 1);
    int64_t xa = std::clamp<int64_t>(round16(x1), clip.left - 1, clip.right + 1);
    int64_t xb = std::clamp<int64_t>(round16(x2) + d.penWidth + 1, clip.left - 1, clip.right + 1);
    for (int64_t y = from; y <= to; y++)
      ZVG_scanLine(static_cast<int32_t>(y), static_cast<int32_t>(xa), static_cast<int32_t>(xb));
    return;
  }
  if (!clipLine(x1, y1, x2, y2, clip.left * 65536, clip.top * 65536, clip.right * 65536,
                clip.bottom * 65536))
    return;
  int64_t ox = offsetX() * 65536, oy = offsetY() * 65536;
  auto fx = [](int64_t v) { return static_cast<ZVGFix>(v); };
  if (d.lineStyle == 1) {
    d.r.styledLine(fx(x1 + ox), fx(y1 + oy), fx(x2 + ox), fx(y2 + oy));
  } else {
    d.r.active.line(fx(x1 + ox), fx(y1 + oy), fx(x2 + ox), fx(y2 + oy));
  }
}

void drawLineInt(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  drawLine(x1 * 65536, y1 * 65536, x2 * 65536, y2 * 65536);
}

// Sub-pixel start of the generic line stepper, rounded product.
int64_t fixMul64(int64_t a, int64_t b) {
  return (a * b + 0x8000) >> 16;
}

ZVGFixPoint vertexAt(const ZVGFixPoint* verts, int32_t stride, int32_t i) {
  ZVGFixPoint p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(verts) + intptr_t{i} * stride, sizeof p);
  return p;
}

bool isConvex(int32_t count, const ZVGFixPoint* verts, int32_t stride) {
  if (count < 4) return true;
  auto sign = [&](int32_t from, int32_t to) {
    int32_t a = vertexAt(verts, stride, from).y, b = vertexAt(verts, stride, to).y;
    return a < b ? 1 : a > b ? -1 : 0;
  };
  int prev = sign(count - 1, 0);
  for (int32_t i = 0; prev == 0 && i + 1 < count; i++) prev = sign(i, i + 1);
  int changes = 0;
  for (int32_t i = 0; i + 1 < count; i++) {
    int s = sign(i, i + 1);
    if (s != 0 && s != prev) {
      changes++;
      prev = s;
    }
  }
  return changes <= 2;
}

// The extent of an ellipse cut to the clip box; false when nothing is left.
bool ellipseExtent(int32_t left, int32_t top, int32_t right, int32_t bottom, int64_t growX,
                   int64_t growY, int32_t& w, int32_t& h, int32_t& clipped) {
  if (right <= left || bottom <= top) return false;
  int64_t ww = int64_t{right} - left - 1, hh = int64_t{bottom} - top - 1;
  if (ww == 0 || hh == 0) return false;
  Box c = clipBox();
  Box shape = {left, top, right + growX, bottom + growY};
  Box cut = {std::max(shape.left, c.left), std::max(shape.top, c.top),
             std::min(shape.right, c.right), std::min(shape.bottom, c.bottom)};
  if (cut.empty()) return false;
  // Only the drawing is cut: the entry draws the whole ellipse and clips.
  // A wide pen reaches past right and bottom, so the grown shape decides.
  clipped = (cut.left == shape.left && cut.top == shape.top && cut.right == shape.right &&
             cut.bottom == shape.bottom)
                ? 0
                : 1;
  w = clamp32(ww);
  h = clamp32(hh);
  return true;
}

}  // namespace

void ZVG_setCurrentPos(int32_t x, int32_t y) {
  ZVG_dc.cpX = x;
  ZVG_dc.cpY = y;
}

void ZVG_lineToPos(int32_t x, int32_t y) {
  ZVG_line(ZVG_dc.cpX, ZVG_dc.cpY, x, y);
  ZVG_setCurrentPos(x, y);
}

void ZVG_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  drawLineInt(x1, y1, x2, y2);
}

void ZVG_lineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  drawLine(x1, y1, x2, y2);
}

void ZVG_rectOutline(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int64_t h = int64_t{ZVG_dc.penHeight} + 1;
  int64_t l = left, t = top, r = right, b = bottom;
  // Too small for a ring: the inclusive right and bottom are at most one
  // past left and top. An outline two pixels tall or wide would be a solid
  // 2 x n block with no inside, so it draws nothing at all, like the
  // narrower ones; three pixels make the first true ring.
  if (b - 1 <= t + 1 || r - 1 <= l + 1) return;
  drawLineInt(l, t, r - 1, t);
  drawLineInt(l, b - 1, r - 1, b - 1);
  drawLineInt(l, t + h, l, b - h - 1);
  drawLineInt(r - 1, t + h, r - 1, b - h - 1);
}

void ZVG_fillRectClipped(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Box c = clipBox();
  Box cut = {std::max<int64_t>(left, c.left), std::max<int64_t>(top, c.top),
             std::min<int64_t>(right, c.right), std::min<int64_t>(bottom, c.bottom)};
  if (cut.empty()) return;
  int64_t ox = offsetX(), oy = offsetY();
  ZVG_dc.r.active.fillRect(static_cast<int32_t>(cut.left + ox), static_cast<int32_t>(cut.top + oy),
                           static_cast<int32_t>(cut.right + ox),
                           static_cast<int32_t>(cut.bottom + oy));
}

void ZVG_fillPolygon(int32_t count, const int32_t* points, int32_t xOffset, int32_t yOffset) {
  if (count < 3) {
    ZVG_fillPolygonFixed(count, nullptr, 8, 0, 0);
    return;
  }
  // Integer points beyond what 16.16 holds stick to its ends.
  auto fix = [](int64_t v) {
    return static_cast<ZVGFix>(std::clamp<int64_t>(v, -32767, 32767) * 65536);
  };
  ZVGScratchTop top(size_t(count) * sizeof(ZVGFixPoint));
  auto* fixed = static_cast<ZVGFixPoint*>(top.data());
  for (int32_t i = 0; i < count; i++) fixed[i] = {fix(points[2 * i]), fix(points[2 * i + 1])};
  ZVG_fillPolygonFixed(count, fixed, sizeof(ZVGFixPoint), fix(xOffset), fix(yOffset));
}

void ZVG_fillPolygonFixed(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                          ZVGFix yOffset) {
  ZVGDC& d = ZVG_dc;
  ZVG_setResult(ZVG_RESULT_OK);
  d.polygonState = 0;
  if (count < 3) return;
  int64_t xmin = std::numeric_limits<int64_t>::max(), xmax = std::numeric_limits<int64_t>::min();
  int64_t ymin = xmin, ymax = xmax;
  for (int32_t i = 0; i < count; i++) {
    ZVGFixPoint p = vertexAt(verts, stride, i);
    xmin = std::min<int64_t>(xmin, int64_t{p.x} + xOffset);
    xmax = std::max<int64_t>(xmax, int64_t{p.x} + xOffset);
    ymin = std::min<int64_t>(ymin, int64_t{p.y} + yOffset);
    ymax = std::max<int64_t>(ymax, int64_t{p.y} + yOffset);
  }
  Box c = clipBox();
  if (round16(xmax) < c.left || round16(xmin) >= c.right || round16(ymax) < c.top ||
      round16(ymin) >= c.bottom)
    return;
  if (round16(xmin) < c.left || round16(xmax) > c.right || round16(ymin) < c.top ||
      round16(ymax) > c.bottom)
    d.polygonState = 1;
  ZVGFix xo = clamp32(int64_t{xOffset} + offsetX() * 65536);
  ZVGFix yo = clamp32(int64_t{yOffset} + offsetY() * 65536);
  bool complex = d.polygonType == 1 || (d.polygonType == 2 && !isConvex(count, verts, stride));
  if (complex) {
    d.r.complexPolygon(count, verts, stride, xo, yo);
  } else if (d.colorMode == 1) {
    d.r.convexPolygonRGB(count, verts, stride, xo, yo);
  } else {
    d.r.convexPolygon(count, verts, stride, xo, yo);
  }
}

void ZVG_ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ZVGDC& d = ZVG_dc;
  int32_t w, h, clipped;
  if (!ellipseExtent(left, top, right, bottom, d.penWidth, d.penHeight, w, h, clipped)) return;
  d.r.active.ellipse(clamp32(left + offsetX()), clamp32(top + offsetY()), w, h, clipped);
  if (d.ellipseDoublePlot && d.writeMode == 3) {
    // An XOR outline whose driver plots the extreme points twice would
    // clear them; put them back.
    d.r.beginDirectAccess(&d);
    if (w % 2 == 0) {
      ZVG_pixelCoord(left + w / 2, top);
      ZVG_pixelCoord(left + w / 2, clamp32(int64_t{top} + h));
    }
    if (h % 2 == 0) {
      ZVG_pixelCoord(left, top + h / 2);
      ZVG_pixelCoord(clamp32(int64_t{left} + w), top + h / 2);
    }
    d.r.endDirectAccess(&d);
  }
}

void ZVG_fillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t w, h, clipped;
  if (!ellipseExtent(left, top, right, bottom, 0, 0, w, h, clipped)) return;
  ZVG_dc.r.active.fillEllipse(clamp32(left + offsetX()), clamp32(top + offsetY()), w, h, clipped);
}

void ZVG_pixelCoord(int32_t x, int32_t y) {
  Box c = clipBox();
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  int32_t dx = static_cast<int32_t>(x + offsetX()), dy = static_cast<int32_t>(y + offsetY());
  if (ZVG_dc.colorMode == 1) {
    ZVG_dc.r.putPixelRGB(dx, dy);
  } else {
    ZVG_dc.r.putPixel(dx, dy);
  }
}

ZVGColor ZVG_getPixel(int32_t x, int32_t y) {
  Box c = clipBox();
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return static_cast<ZVGColor>(-1);
  return ZVG_dc.r.getPixel(static_cast<int32_t>(x + offsetX()),
                           static_cast<int32_t>(y + offsetY()));
}

ZVGColor ZVG_getPixelLocked(int32_t x, int32_t y) {
  ZVG_dc.r.beginDirectAccess(&ZVG_dc);
  ZVGColor c = ZVG_getPixel(x, y);
  ZVG_dc.r.endDirectAccess(&ZVG_dc);
  return c;
}

int32_t ZVG_clipLineFixed(ZVGFix* x1, ZVGFix* y1, ZVGFix* x2, ZVGFix* y2, ZVGFix left, ZVGFix top,
                          ZVGFix right, ZVGFix bottom) {
  int64_t a = *x1, b = *y1, c = *x2, d = *y2;
  if (!clipLine(a, b, c, d, left, top, right, bottom)) return 0;
  *x1 = static_cast<ZVGFix>(a);
  *y1 = static_cast<ZVGFix>(b);
  *x2 = static_cast<ZVGFix>(c);
  *y2 = static_cast<ZVGFix>(d);
  return 1;
}

void ZVG_walkLineFixedContext(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, void* context,
                              void (*callback)(void* context, int32_t x, int32_t y)) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int32_t ystep = y2 < y1 ? -1 : 1;
  int64_t dx = int64_t{x2} - x1, ady = std::abs(int64_t{y2} - y1);
  bool xMajor = dx >= ady;
  int64_t big = xMajor ? dx : ady, small = xMajor ? ady : dx;
  int32_t x = static_cast<int32_t>(round16(x1)), y = static_cast<int32_t>(round16(y1));
  int64_t ex = int64_t{x} * 65536 - x1, ey = (int64_t{y} * 65536 - y1) * ystep;
  int64_t d = 2 * small - big;
  if (xMajor) {
    d += fixMul64(2 * small, ex) - fixMul64(2 * big, ey);
  } else {
    d += fixMul64(2 * small, ey) - fixMul64(2 * big, ex);
  }
  for (int64_t n = (big >> 16) + 1; n > 0; n--) {
    callback(context, x, y);
    if (xMajor) {
      x++;
    } else {
      y += ystep;
    }
    if (d > 0) {
      if (xMajor) {
        y += ystep;
      } else {
        x++;
      }
      d += 2 * small - 2 * big;
    } else {
      d += 2 * small;
    }
  }
}

void ZVG_walkLineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2,
                       void (*callback)(int32_t x, int32_t y)) {
  ZVG_walkLineFixedContext(
      x1, y1, x2, y2, reinterpret_cast<void*>(callback),
      [](void* c, int32_t x, int32_t y) { reinterpret_cast<void (*)(int32_t, int32_t)>(c)(x, y); });
}

void ZVG_scanLine(int32_t y, int32_t x1, int32_t x2) {
  Box c = clipBox();
  if (y < c.top || y >= c.bottom) return;
  int64_t a = std::min(x1, x2), b = std::max(x1, x2);
  a = std::max(a, c.left);
  b = std::min(b, c.right);
  if (a >= b) return;
  ZVG_dc.r.active.scanLine(static_cast<int32_t>(y + offsetY()), static_cast<int32_t>(a + offsetX()),
                           static_cast<int32_t>(b + offsetX()));
}

void ZVG_scanLineDevice(int32_t y, int32_t x1, int32_t x2) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (y < c.top || y >= c.bottom) return;
  int32_t a = std::max(std::min(x1, x2), c.left), b = std::min(std::max(x1, x2), c.right);
  if (a >= b) return;
  ZVG_dc.r.active.scanLine(y, a, b);
}

void ZVG_pixelDevice(int32_t x, int32_t y) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  ZVG_dc.r.putPixel(x, y);
}

void ZVG_pixelDeviceAlt(int32_t x, int32_t y) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  ZVG_dc.r.putPixelRGB(x, y);
}

void ZVG_scanLineClipped(int32_t y, int32_t count, int16_t* pairs) {
  const ZVGRect& c = ZVG_dc.clipAbs;
  if (count <= 0) return;
  int64_t first = std::max<int64_t>(y, c.top);
  int64_t end = std::min<int64_t>(int64_t{y} + count, c.bottom);
  if (first >= end) return;
  int16_t* rows = pairs + 2 * (first - y);
  int32_t n = static_cast<int32_t>(end - first);
  for (int32_t i = 0; i < n; i++) {
    int16_t& a = rows[2 * i];
    int16_t& b = rows[2 * i + 1];
    if (b < a) std::swap(a, b);
    if (b <= c.left || a >= c.right) {
      a = b = 0;
      continue;
    }
    if (a < c.left) a = static_cast<int16_t>(c.left);
    if (b > c.right) b = static_cast<int16_t>(c.right);
  }
  ZVG_dc.r.active.scanList(static_cast<int32_t>(first), n, reinterpret_cast<const uint16_t*>(rows));
}

void ZVG_ellipseScan(int32_t left, int32_t top, int32_t width, int32_t height,
                     const ZVGEllipseCallbacks& cb) {
  bool odd = width & 1;
  float a2 = static_cast<float>(width) * static_cast<float>(width);
  float b2 = static_cast<float>(height) * static_cast<float>(height);
  float xt = odd ? 4 * b2 : 0.0f;
  float yt = 4 * a2 * static_cast<float>(height);
  float d = a2 - 2 * a2 * static_cast<float>(height) + (odd ? 9 * b2 : 4 * b2);
  int32_t cx = left + (width >> 1);
  cb.start(cb.context, top, top + height, cx, cx + (odd ? 1 : 0));
  int32_t dx = 0, dy = 0;
  if (yt > xt) {
    do {
      cb.step(cb.context, dx, dy, 1);
      dx = 1;
      dy = 0;
      if (d >= 0) {
        yt -= 8 * a2;
        d -= yt;
        dy = 1;
      }
      xt += 8 * b2;
      d += xt + 4 * b2;
    } while (yt > xt);
  }
  d = d - (xt + yt) * 0.5f + 3 * (a2 - b2);
  if (yt >= 0) {
    do {
      cb.step(cb.context, dx, dy, 0);
      dy = 1;
      dx = 0;
      if (d < 0) {
        xt += 8 * b2;
        d += xt;
        dx = 1;
      }
      yt -= 8 * a2;
      d += 4 * a2 - yt;
    } while (yt >= 0);
  }
  cb.finish(cb.context);
}

namespace {

// The filled collector: rows from the top to the middle.
struct FillCollector {
  int16_t* pairs;
  int32_t capacity;  // rows
  int32_t rows = 0;
  int32_t left = 0, right = 0;
  void store() {
    // The scan makes at most the rows sized for; a stray extra row must not
    // run past the buffer.
    if (rows >= capacity) ZVG_fatalError("Scratch buffer too small for rendering operation!\n");
    pairs[2 * rows] = static_cast<int16_t>(left);
    pairs[2 * rows + 1] = static_cast<int16_t>(right + 1);
    rows++;
  }
  static ZVGEllipseCallbacks callbacks(FillCollector* c) {
    return {[](void* p, int32_t, int32_t, int32_t l, int32_t r) {
              auto* self = static_cast<FillCollector*>(p);
              self->left = l;
              self->right = r;
            },
            [](void* p, int32_t dx, int32_t dy, int32_t) {
              auto* self = static_cast<FillCollector*>(p);
              if (dy) self->store();
              if (dx) {
                self->left--;
                self->right++;
              }
            },
            [](void* p) { static_cast<FillCollector*>(p)->store(); }, c};
  }
};

// Rows of the filled scan: from the top to the middle.
int32_t fillRowsNeeded(int32_t height) {
  return (height + 3) / 2;
}

}  // namespace

void ZVG_fillEllipseSpans(ZVGEllipseSpans* spans, int32_t left, int32_t top, int32_t width,
                          int32_t height) {
  int32_t capacity = fillRowsNeeded(std::max(height, 0));
  auto* pairs = static_cast<int16_t*>(ZVG_scratchFront(size_t(capacity) * 4));
  FillCollector c{pairs, capacity};
  ZVG_ellipseScan(left, top, width, height, FillCollector::callbacks(&c));
  spans->rows = c.rows;
  spans->top = top;
  spans->pairs = pairs;
}

void ZVG_thickEllipseSpans(ZVGEllipseSpans* spans, int32_t left, int32_t top, int32_t width,
                           int32_t height, int32_t penWidth, int32_t penHeight) {
  height = std::max(height, 0);
  penWidth = std::max(penWidth, 0);
  penHeight = std::max(penHeight, 0);
  const int32_t thinCapacity = fillRowsNeeded(height);
  const int64_t rows = (int64_t{height} + penHeight) / 2 + 1;
  // The thick list may take ((height + pen height + 1) / 2 + pen height)
  // rows of 8 bytes. The filled scan it is built from lives in the same
  // bytes (at most half of them): the thick rows are made from the last one
  // up, and thick row i overwrites only thin rows 2i and 2i + 1, while rows
  // up to i never read a thin row past i. A pen one pixel tall needs one
  // row more than that budget for an even height.
  const int64_t budget = (int64_t{height} + penHeight + 1) / 2 + penHeight;
  auto* base = static_cast<int16_t*>(ZVG_scratchFront(size_t(std::max(budget, rows)) * 8));
  int16_t* thick = base;
  const int16_t* thin = base;
  FillCollector c{base, thinCapacity};
  ZVG_ellipseScan(left, top, width, height, FillCollector::callbacks(&c));
  // Filled span of thin row r (0..height), mirrored below the middle.
  auto filled = [&](int64_t r, int32_t& a, int32_t& b) {
    int64_t m = std::min(r, int64_t{height} - r);
    m = std::clamp<int64_t>(m, 0, c.rows - 1);
    a = thin[2 * m];
    b = thin[2 * m + 1];
  };
  for (int64_t i = rows - 1; i >= 0; i--) {
    int32_t ol, orr;
    filled(std::min<int64_t>(i, height / 2), ol, orr);
    // A pixel stays clear when no pen placement on the outline rows at or
    // above it (within the pen's height) reaches it. The outline of a row is
    // its filled span less the span of its neighbour nearer the ellipse's
    // edge, and at least its two end pixels.
    int32_t il = std::numeric_limits<int16_t>::min(), ir = std::numeric_limits<int16_t>::max();
    for (int64_t py = i - penHeight; py <= i; py++) {
      if (py < 0 || py > height) continue;  // no outline there
      if (py == 0 || py == height) {
        il = ir;  // a whole row of outline
        break;
      }
      int32_t a, b, na, nb;
      filled(py, a, b);
      filled(py <= height - py ? py - 1 : py + 1, na, nb);
      il = std::max(il, std::max(na, a + 1) + penWidth);
      ir = std::min(ir, std::min(nb, b - 1));
    }
    if (il >= ir) il = ir = ol;
    thick[4 * i] = static_cast<int16_t>(ol);
    thick[4 * i + 1] = static_cast<int16_t>(std::min<int64_t>(orr + penWidth, 32767));
    thick[4 * i + 2] = static_cast<int16_t>(il);
    thick[4 * i + 3] = static_cast<int16_t>(ir);
  }
  spans->rows = static_cast<int32_t>(rows);
  spans->top = top;
  spans->pairs = thick;
}
