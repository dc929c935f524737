// Ellipse outlines and fills, elliptical arcs and pie slices, traced with
// the midpoint ellipse scan.
#include <algorithm>
#include <cstdlib>

#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"

const int32_t ZVG_cosTable[91] = {
    10000, 9998, 9994, 9986, 9976, 9962, 9945, 9925, 9903, 9877, 9848, 9816, 9781, 9744, 9703, 9659,
    9613,  9563, 9511, 9455, 9397, 9336, 9272, 9205, 9135, 9063, 8988, 8910, 8829, 8746, 8660, 8572,
    8480,  8387, 8290, 8192, 8090, 7986, 7880, 7771, 7660, 7547, 7431, 7314, 7193, 7071, 6947, 6820,
    6691,  6561, 6428, 6293, 6157, 6018, 5878, 5736, 5592, 5446, 5299, 5150, 5000, 4848, 4695, 4540,
    4384,  4226, 4067, 3907, 3746, 3584, 3420, 3256, 3090, 2924, 2756, 2588, 2419, 2250, 2079, 1908,
    1736,  1564, 1392, 1219, 1045, 872,  698,  523,  349,  175,  0};

namespace {

// The scan engine handles ellipses up to this size; larger ones would not
// end in float steps.
constexpr int32_t kMaxExtent = 65535;
constexpr int16_t kNone = 32767;

struct ScanCallbacks {
  virtual void start(int32_t top, int32_t bottom, int32_t left, int32_t right) = 0;
  virtual void step(int32_t dx, int32_t dy, int32_t region1) = 0;
  virtual void finish() = 0;

 protected:
  ~ScanCallbacks() = default;
};

// The library's midpoint ellipse scan, reporting to a tracer object.
void ellipseScan(int32_t x0, int32_t y0, int32_t w, int32_t h, ScanCallbacks& cb) {
  ZVG_ellipseScan(x0, y0, w, h,
                  {[](void* c, int32_t t, int32_t b, int32_t l, int32_t r) {
                     static_cast<ScanCallbacks*>(c)->start(t, b, l, r);
                   },
                   [](void* c, int32_t dx, int32_t dy, int32_t region1) {
                     static_cast<ScanCallbacks*>(c)->step(dx, dy, region1);
                   },
                   [](void* c) { static_cast<ScanCallbacks*>(c)->finish(); }, &cb});
}

bool drawable(int32_t w, int32_t h) {
  return w > 0 && h > 0 && w <= kMaxExtent && h <= kMaxExtent;
}

void plot(int32_t x, int32_t y, bool clip) {
  ZVGDC& d = ZVG_dc;
  if (d.colorMode == 1) {
    (clip ? ZVG_pixelDeviceAlt : d.r.putPixelRGB)(x, y);
  } else {
    (clip ? ZVG_pixelDevice : d.r.putPixel)(x, y);
  }
}

// A span of inclusive ends x1..x2 on row y.
void span(int32_t y, int32_t x1, int32_t x2, bool clip) {
  if (x2 < x1) std::swap(x1, x2);
  (clip ? ZVG_scanLineDevice : ZVG_dc.r.active.scanLine)(y, x1, x2 + 1);
}

struct OutlineScan final : ScanCallbacks {
  bool clip;
  int32_t top = 0, bottom = 0, left = 0, right = 0;
  explicit OutlineScan(bool c) : clip(c) {}
  void start(int32_t t, int32_t b, int32_t l, int32_t r) override {
    top = t;
    bottom = b;
    left = l;
    right = r;
  }
  void step(int32_t dx, int32_t dy, int32_t) override {
    right += dx;
    left -= dx;
    top += dy;
    bottom -= dy;
    plot(left, top, clip);
    plot(right, top, clip);
    if (top != bottom) {
      plot(left, bottom, clip);
      plot(right, bottom, clip);
    }
  }
  void finish() override {}
};

// The arc and pie tracer: quadrants 1 upper right, 2 upper left, 3 lower
// left, 4 lower right; a start or end quadrant turns negative once its
// point has been passed.
struct ArcScan final : ScanCallbacks {
  bool clip;
  int16_t* rows = nullptr;  // pie: four x slots a row, else null
  int32_t ellipseTop = 0, rowCount = 0;
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  int32_t sq = 0, eq = 0;
  int32_t flag[5] = {};
  int32_t top = 0, bottom = 0, left = 0, right = 0;

  explicit ArcScan(bool c) : clip(c) {}

  void pointOf(int32_t q, int32_t& x, int32_t& y) const {
    x = (q == 1 || q == 4) ? right : left;
    y = (q == 1 || q == 2) ? top : bottom;
  }

  void checkPassed(int32_t& q, int32_t& px, int32_t& py, bool region1) {
    if (q <= 0) return;
    int32_t x, y;
    pointOf(q, x, y);
    bool reached;
    if (region1) {
      reached = (q == 1 || q == 4) ? x >= px : x <= px;
    } else {
      reached = (q == 1 || q == 2) ? y >= py : y <= py;
    }
    if (!reached) return;
    px = x;
    py = y;
    flag[q]++;
    q = -q;
  }

  void start(int32_t t, int32_t b, int32_t l, int32_t r) override {
    top = t;
    bottom = b;
    left = l;
    right = r;
  }

  void step(int32_t dx, int32_t dy, int32_t region1) override {
    if (dy) {
      top++;
      bottom--;
    }
    if (dx) {
      right++;
      left--;
    }
    checkPassed(sq, sx, sy, region1 != 0);
    checkPassed(eq, ex, ey, region1 != 0);
    for (int32_t q = 1; q <= 4; q++) {
      if (!flag[q]) continue;
      int32_t x, y;
      pointOf(q, x, y);
      if (rows) {
        int32_t row = y - ellipseTop;
        if (row >= 0 && row < rowCount) rows[row * 4 + ((q == 2 || q == 3) ? 0 : 3)] = int16_t(x);
      } else {
        plot(x, y, clip);
      }
    }
    for (int32_t& f : flag) f &= 1;
  }

  void finish() override {}
};

// Marks one radius of a pie in the row slots: a left end goes to slot 0
// (or 2 when an edge is already there), a right end to slot 3 (or 1).
struct RadiusMarker {
  int16_t* rows;
  int32_t ellipseTop, rowCount;
  bool leftEnd;
  int32_t row = -1;
  int16_t* slot = nullptr;

  static void mark(void* ctx, int32_t x, int32_t y) {
    auto* m = static_cast<RadiusMarker*>(ctx);
    int32_t row = y - m->ellipseTop;
    if (row < 0 || row >= m->rowCount) return;
    int16_t* r = m->rows + row * 4;
    if (row != m->row) {
      m->row = row;
      if (m->leftEnd) {
        m->slot = r[0] == kNone ? &r[0] : &r[2];
      } else {
        m->slot = r[3] == kNone ? &r[3] : &r[1];
      }
      *m->slot = int16_t(x);
      return;
    }
    *m->slot =
        int16_t(m->leftEnd ? std::min<int32_t>(*m->slot, x) : std::max<int32_t>(*m->slot, x));
  }
};

// Sets up the tracer's end points and quadrant flags for an arc from
// startAngle to endAngle.
void setUpArc(ArcScan& s, int32_t left, int32_t top, int32_t w, int32_t h, int32_t startAngle,
              int32_t endAngle) {
  const int32_t a0 = ZVG_normalizeAngle(startAngle);
  const int32_t a1 = ZVG_normalizeAngle(endAngle);
  s.sq = ZVG_arcPoint(left, top, w, h, a0, &s.sx, &s.sy);
  s.eq = ZVG_arcPoint(left, top, w, h, a1, &s.ex, &s.ey);
  if (s.sq == 1 || s.sq == 3) s.flag[s.sq] = 1;
  if (s.eq == 2 || s.eq == 4) s.flag[s.eq] = 1;
  if (s.sq == s.eq) {
    if (a0 >= a1) {
      for (int32_t q = 1; q <= 4; q++) s.flag[q] = 1;
    } else {
      s.flag[s.sq] = 0;
    }
  } else {
    for (int32_t q = s.sq % 4 + 1; q != s.eq; q = q % 4 + 1) s.flag[q] = 1;
  }
}

void recordArc(const ArcScan& s, int32_t left, int32_t top, int32_t w, int32_t h) {
  ZVGDC& d = ZVG_dc;
  const int32_t ox = d.viewport.left - d.viewportOriginX;
  const int32_t oy = d.viewport.top - d.viewportOriginY;
  d.arcCoords[0] = (2 * left + w) / 2 - ox;
  d.arcCoords[1] = (2 * top + h) / 2 - oy;
  d.arcCoords[2] = s.sx - ox;
  d.arcCoords[3] = s.sy - oy;
  d.arcCoords[4] = s.ex - ox;
  d.arcCoords[5] = s.ey - oy;
}

}  // namespace

int32_t ZVG_normalizeAngle(int32_t angle) {
  int32_t a = angle % 360;
  return a < 0 ? a + 360 : a;
}

int32_t ZVG_arcPoint(int32_t left, int32_t top, int32_t w, int32_t h, int32_t angle, int32_t* px,
                     int32_t* py) {
  const int32_t a = ZVG_normalizeAngle(angle);
  const int32_t* t = ZVG_cosTable;
  int32_t q, c, s;
  if (a < 90) {
    q = 1;
    c = t[a];
    s = t[90 - a];
  } else if (a < 180) {
    q = 2;
    c = -t[180 - a];
    s = t[a - 90];
  } else if (a < 270) {
    q = 3;
    c = -t[a - 180];
    s = -t[270 - a];
  } else {
    q = 4;
    c = t[360 - a];
    s = -t[a - 270];
  }
  // Screen y grows downwards.
  s = -s;
  const int64_t cx2 = 2 * int64_t{left} + w;
  const int64_t cy2 = 2 * int64_t{top} + h;
  const int64_t X = int64_t{c} * w / 10000;
  const int64_t Y = int64_t{s} * h / 10000;
  int64_t x, y;
  switch (q) {
    case 1:
      x = (cx2 + X + 1) / 2;
      y = (cy2 + Y) / 2;
      break;
    case 2:
      x = (cx2 + X) / 2;
      y = (cy2 + Y) / 2;
      break;
    case 3:
      x = (cx2 + X) / 2;
      y = (cy2 + Y + 1) / 2;
      break;
    default:
      x = (cx2 + X + 1) / 2;
      y = (cy2 + Y + 1) / 2;
      break;
  }
  if (a == 0 || a == 180) y = cy2 / 2;
  if (a == 90 || a == 270) x = cx2 / 2;
  *px = int32_t(x);
  *py = int32_t(y);
  return q;
}

void ZVG_swGetArcCoords(int32_t* coords) {
  for (int i = 0; i < 6; i++) coords[i] = ZVG_dc.arcCoords[i];
}

void ZVG_swEllipse(int32_t left, int32_t top, int32_t w, int32_t h, int32_t clip) {
  if (!drawable(w, h)) return;
  ZVGDC& d = ZVG_dc;
  OutlineScan scan(clip != 0);
  d.r.beginDirectAccess(&d);
  ellipseScan(left, top, w, h, scan);
  d.r.endDirectAccess(&d);
}

void ZVG_swFillEllipse(int32_t left, int32_t top, int32_t w, int32_t h, int32_t clip) {
  if (!drawable(w, h)) return;
  ZVGEllipseSpans rows;
  ZVG_fillEllipseSpans(&rows, left, top, w, h);
  const int32_t n = rows.rows;
  if (n == 0) return;
  const bool c = clip != 0;
  // The list runs from the top row to the middle: an odd height has two
  // middle rows, one from each half; an even one a single middle row.
  const int32_t half = (h + 1) / 2;
  auto pair = [&](int32_t i, int32_t& x1, int32_t& x2) {
    i = std::min(i, n - 1);
    x1 = rows.pairs[2 * i];
    x2 = rows.pairs[2 * i + 1] - 1;
  };
  int32_t x1, x2;
  for (int32_t i = 0; i < half; i++) {
    pair(i, x1, x2);
    span(top + i, x1, x2, c);
    span(top + h - i, x1, x2, c);
  }
  if (h % 2 == 0) {
    pair(half, x1, x2);
    span(top + half, x1, x2, c);
  }
}

void ZVG_swThickEllipse(int32_t left, int32_t top, int32_t w, int32_t h, int32_t clip) {
  if (!drawable(w, h)) return;
  ZVGDC& d = ZVG_dc;
  const int32_t penH = std::max(d.penHeight, 0);
  ZVGEllipseSpans rows;
  ZVG_thickEllipseSpans(&rows, left, top, w, h, std::max(d.penWidth, 0), penH);
  // Row i of the list serves row top + i and, mirrored, row top + h + penH - i.
  const bool c = clip != 0;
  const int64_t last = int64_t{h} + penH;
  auto draw = [&](int64_t i, const int16_t* r) {
    const int32_t y = static_cast<int32_t>(top + i);
    if (r[2] >= r[3]) {
      span(y, r[0], r[1] - 1, c);
    } else {
      span(y, r[0], r[2] - 1, c);
      span(y, r[3], r[1] - 1, c);
    }
  };
  for (int64_t i = 0; i < rows.rows; i++) {
    const int16_t* r = rows.pairs + 4 * i;
    draw(i, r);
    if (last - i > i) draw(last - i, r);
  }
}

void ZVG_swEllipseArc(int32_t left, int32_t top, int32_t w, int32_t h, int32_t startAngle,
                      int32_t endAngle, int32_t clip) {
  if (!drawable(w, h)) return;
  ArcScan s(clip != 0);
  setUpArc(s, left, top, w, h, startAngle, endAngle);
  ZVGDC& d = ZVG_dc;
  d.r.beginDirectAccess(&d);
  ellipseScan(left, top, w, h, s);
  d.r.endDirectAccess(&d);
  recordArc(s, left, top, w, h);
}

void ZVG_swFillEllipseArc(int32_t left, int32_t top, int32_t w, int32_t h, int32_t startAngle,
                          int32_t endAngle, int32_t clip) {
  if (w <= 0 || h <= 0) return;
  // The scan list must fit before anything is traced.
  const size_t rowsCount = size_t(h) + 1;
  auto* rows = static_cast<int16_t*>(ZVG_scratchBuffer(rowsCount * 8));
  if (!drawable(w, h)) return;
  std::fill(rows, rows + rowsCount * 4, kNone);
  ArcScan s(clip != 0);
  s.rows = rows;
  s.ellipseTop = top;
  s.rowCount = int32_t(rowsCount);
  setUpArc(s, left, top, w, h, startAngle, endAngle);
  const int32_t startQ = s.sq, endQ = s.eq;
  ellipseScan(left, top, w, h, s);

  // The two radii. Sweeping counter-clockwise, the start radius ends a span
  // on its right in the upper half and begins one in the lower half; the
  // end radius does the opposite.
  auto fix = [](int32_t v) { return static_cast<ZVGFix>(static_cast<uint32_t>(v) << 16); };
  const int32_t cx = (2 * left + w) / 2, cy = (2 * top + h) / 2;
  RadiusMarker startRadius{rows, top, int32_t(rowsCount), startQ >= 3};
  ZVG_walkLineFixedContext(fix(cx), fix(cy), fix(s.sx), fix(s.sy), &startRadius,
                           RadiusMarker::mark);
  RadiusMarker endRadius{rows, top, int32_t(rowsCount), endQ <= 2};
  ZVG_walkLineFixedContext(fix(cx), fix(cy), fix(s.ex), fix(s.ey), &endRadius, RadiusMarker::mark);

  // The slots hold boundary pixels, the very pixels the arc outline plots,
  // so each row is filled through its right slot inclusive (as every span
  // here is): a slice painted under its own outline then meets it with no
  // gap on the right, and a whole pie is the filled ellipse.
  const bool c = clip != 0;
  for (size_t i = 0; i < rowsCount; i++) {
    const int16_t* r = rows + i * 4;
    const int32_t y = top + int32_t(i);
    const int16_t a = r[0], b = r[1], cc = r[2], dd = r[3];
    if (a == kNone && dd == kNone) continue;
    if (b != kNone && b < cc) {
      if (a != kNone) span(y, a, b, c);
      if (cc != kNone && dd != kNone) span(y, cc, dd, c);
    } else {
      const int32_t x1 = a != kNone ? a : cc;
      const int32_t x2 = dd != kNone ? dd : b;
      if (x1 != kNone && x2 != kNone) span(y, x1, x2, c);
    }
  }
  recordArc(s, left, top, w, h);
}
