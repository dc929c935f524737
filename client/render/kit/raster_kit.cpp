/*
 * Software drawing for 8-bit bitmaps: pixels, runs, checkerboards, lines, ellipses, blits,
 * scrolling, a pixel dissolve, colour counting, palette fades and bitmap-font text. A RasterBitmap
 * holds inclusive limits maxX and maxY with a row stride of maxX + 1. A RasterView is a window
 * onto a bitmap, and its x0 and y0 offset every view-relative coordinate. Every drawing call that
 * takes a view first intersects it with its bitmap through rasterClipOf and returns that error
 * unchanged; offsets are then added in 64 bits before narrowing. Module state is a scratch buffer,
 * a driver hook table used by the palette fade, and a driver name, all restored by rasterKitReset.
 */
#include "client/render/kit/raster_kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Main scratch area plus slack. rasterRowScratch hands out the last kRasterRowScratch bytes of the
// main part, so the row scratch overlaps the main area.
alignas(16) uint8_t gScratch[kRasterScratchSize + kRasterScratchSlack];
// Driver callbacks, all null until RasterSetDriverHooks. PaletteFadeTo uses entries 5, 8 and 9 and
// skips any that are null.
RasterHook gHooks[kRasterHookCount] = {};
// Twelve name characters plus the terminator; RasterDriverName truncates to fit.
char gDriverName[13] = "MCGA.DLL";

inline uint8_t* rowAt(const RasterBitmap& b, int32_t y) {
  // Row y starts (maxX + 1) * y bytes in. The product is formed in size_t so that large bitmaps do
  // not overflow int32.
  return b.pixels + static_cast<size_t>(y) * (static_cast<size_t>(b.maxX) + 1);
}

// The run [a, b] of row y, already clipped.
inline void fillRun(const RasterBitmap& bm, int32_t y, int32_t a, int32_t b, uint8_t colour) {
  // Inclusive at both ends; a > b is an empty run and writes nothing.
  if (a <= b) std::memset(rowAt(bm, y) + a, colour, static_cast<size_t>(b - a) + 1);
}

}  // namespace

// Both structs are zeroed, so rasterClipOf reports kRasterBadBitmap until SetSurface and
// SetViewport have been called.
void RasterView::Init(RasterBitmap* surface, RasterView* view) {
  *surface = RasterBitmap{};
  *view = RasterView{};
}

// Stores inclusive limits, so a width or height of 0 yields -1 and rasterClipOf rejects the
// surface.
void RasterView::SetSurface(RasterBitmap* surface, uint8_t* pixels, int32_t width,
                            int32_t height) {
  *surface = RasterBitmap{pixels, width - 1, height - 1, 0, 0};
}

// The view starts at the bitmap origin and spans width by height pixels. A view larger than its
// surface is trimmed later by rasterClipOf, not here.
void RasterView::SetViewport(RasterView* view, RasterBitmap* surface, int32_t width,
                             int32_t height) {
  *view = RasterView{surface, 0, 0, width - 1, height - 1};
}

// Intersects the view rectangle with the bitmap's [0, maxX] x [0, maxY]. For example, a view from
// x0 = -5 to x1 = 100 on a bitmap with maxX = 63 clips to columns 0 to 63. Returns 0 with the clip
// filled in, otherwise a nonzero code that callers return as is.
int32_t rasterClipOf(const RasterView& view, RasterClip* clip) {
  const RasterBitmap* b = view.bitmap;
  if (!b || !b->pixels || b->maxX < 0 || b->maxY < 0) return kRasterBadBitmap;
  clip->left = std::max(view.x0, 0);
  clip->top = std::max(view.y0, 0);
  clip->right = std::min(view.x1, b->maxX);
  clip->bottom = std::min(view.y1, b->maxY);
  if (clip->left > clip->right || clip->top > clip->bottom) return kRasterEmptyClip;
  return 0;
}

uint8_t* rasterScratch() {
  return gScratch;
}
uint8_t* rasterRowScratch() {
  return gScratch + (kRasterScratchSize - kRasterRowScratch);
}

// Zeroes the whole scratch area including the slack, clears every hook and restores the default
// driver name.
void rasterKitReset() {
  std::memset(gScratch, 0, sizeof gScratch);
  for (RasterHook& h : gHooks) h = nullptr;
  std::memset(gDriverName, 0, sizeof gDriverName);
  std::strcpy(gDriverName, "MCGA.DLL");
}

// View-relative point to bitmap point; false when outside the clip. Done in
// 64 bits so that a far-off point cannot wrap into the clip.
static bool pointInClip(const RasterView& v, const RasterClip& c, int32_t x, int32_t y,
                        int32_t* bx, int32_t* by) {
  const int64_t px = int64_t{v.x0} + x, py = int64_t{v.y0} + y;
  if (px < c.left || px > c.right || py < c.top || py > c.bottom) return false;
  *bx = static_cast<int32_t>(px);
  *by = static_cast<int32_t>(py);
  return true;
}

// Returns the pixel's previous value on success. Otherwise it returns the clip error, or
// kRasterOutside for a point beyond the clip.
int32_t RasterPutPixel(const RasterView& view, int32_t x, int32_t y, uint8_t colour) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  int32_t bx, by;
  if (!pointInClip(view, c, x, y, &bx, &by)) return kRasterOutside;
  uint8_t* p = rowAt(*view.bitmap, by) + bx;
  const uint8_t old = *p;
  *p = colour;
  return old;
}

int32_t RasterGetPixel(const RasterView& view, int32_t x, int32_t y) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  int32_t bx, by;
  if (!pointInClip(view, c, x, y, &bx, &by)) return kRasterOutside;
  return rowAt(*view.bitmap, by)[bx];
}

// Fills only the clipped part of the view, one memset per row.
int32_t RasterClear(const RasterView& view, uint8_t colour) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  for (int32_t y = c.top; y <= c.bottom; ++y) fillRun(*view.bitmap, y, c.left, c.right, colour);
  return 0;
}

// A view-relative rectangle clipped to the clip, in bitmap coordinates.
static bool clipRect(const RasterView& v, const RasterClip& c, int32_t l, int32_t t, int32_t r,
                     int32_t b, RasterClip* out) {
  // Inverted rectangles are rejected before any clipping; edges are inclusive.
  if (r < l || b < t) return false;
  const int64_t L = std::max<int64_t>(int64_t{v.x0} + l, c.left);
  const int64_t T = std::max<int64_t>(int64_t{v.y0} + t, c.top);
  const int64_t R = std::min<int64_t>(int64_t{v.x0} + r, c.right);
  const int64_t B = std::min<int64_t>(int64_t{v.y0} + b, c.bottom);
  if (L > R || T > B) return false;
  *out = RasterClip{int32_t(L), int32_t(T), int32_t(R), int32_t(B)};
  return true;
}

int32_t RasterFillChecker(const RasterView& view, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t colour) {
  RasterClip c, r;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  if (!clipRect(view, c, left, top, right, bottom, &r)) return kRasterEmptyRect;
  // The parity comes from the clipped rectangle. Trimming an odd number of rows off the bottom
  // therefore moves the pattern by one pixel relative to the requested rectangle.
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    uint8_t* row = rowAt(*view.bitmap, y);
    // x - left + bottom - y even: the first x of the row is left or left + 1.
    for (int32_t x = r.left + ((r.bottom - y) & 1); x <= r.right; x += 2) row[x] = colour;
  }
  return 0;
}

// Copies count pixels into view row y, starting at the view's left edge x0, and drops those
// outside the clip. Returns how many pixels were written, or 0 when none are.
int32_t RasterPutRow(const RasterView& view, int32_t y, const uint8_t* pixels, int32_t count) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  int64_t start = view.x0;
  int64_t end = start + count - 1;  // inclusive
  if (end > c.right) end = c.right;
  if (end < start) return 0;
  int64_t skip = 0;
  // Pixels left of the clip are skipped in the source too. For example, x0 = -3 and count = 10
  // with clip columns 0 to 63 give start -3, end 6 and skip 3, so 7 pixels are copied from pixels
  // + 3.
  if (start < c.left) {
    skip = c.left - start;
    start = c.left;
    if (start > end) return 0;
  }
  const int64_t by = int64_t{view.y0} + y;
  if (by < c.top || by > c.bottom) return 0;
  std::memcpy(rowAt(*view.bitmap, int32_t(by)) + start, pixels + skip,
              static_cast<size_t>(end - start + 1));
  return int32_t(end - start + 1);
}

// ---------------------------------------------------------------- lines

namespace {

// Writes one line point according to mode. A mode of 0 or less stores value as the colour. Mode 1
// treats value as a 256-byte table that remaps the existing pixel. Any higher mode treats value as
// a RasterPointFn, called with view-relative coordinates instead of writing.
struct LineSink {
  const RasterBitmap& bm;
  const RasterView& view;
  int32_t mode;
  intptr_t value;
  void put(int32_t bx, int32_t by) const {
    uint8_t* p = rowAt(bm, by) + bx;
    if (mode <= 0) {
      *p = static_cast<uint8_t>(value);
    } else if (mode == 1) {
      *p = reinterpret_cast<const uint8_t*>(value)[*p];
    } else {
      reinterpret_cast<RasterPointFn>(value)(bx - view.x0, by - view.y0);
    }
  }
};

}  // namespace

int32_t RasterLine(const RasterView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t mode, intptr_t value) {
  // Returns 0 when the whole line is drawn, 1 when clipping shortened it and 2 when no point lies
  // in the clip, besides the clip errors. Both end points are drawn.
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  const LineSink sink{*view.bitmap, view, mode, value};
  const int64_t ax = int64_t{view.x0} + x1, ay = int64_t{view.y0} + y1;
  const int64_t bx = int64_t{view.x0} + x2, by = int64_t{view.y0} + y2;
  // A single point takes the horizontal branch.
  if (ay == by || ax == bx) {
    // Straight lines are clipped directly.
    const bool horizontal = ay == by;
    const int64_t fixed = horizontal ? ay : ax;
    if (horizontal ? (fixed < c.top || fixed > c.bottom) : (fixed < c.left || fixed > c.right))
      return 2;
    int64_t lo = horizontal ? std::min(ax, bx) : std::min(ay, by);
    int64_t hi = horizontal ? std::max(ax, bx) : std::max(ay, by);
    const int64_t cl = horizontal ? c.left : c.top, ch = horizontal ? c.right : c.bottom;
    const bool clipped = lo < cl || hi > ch;
    lo = std::max(lo, int64_t{cl});
    hi = std::min(hi, int64_t{ch});
    if (lo > hi) return 2;
    // Only plain colour on a row can be drawn as one run; tables and callbacks need each point
    // separately.
    if (horizontal && mode <= 0) {
      fillRun(sink.bm, int32_t(fixed), int32_t(lo), int32_t(hi), uint8_t(value));
    } else {
      for (int64_t i = lo; i <= hi; ++i)
        horizontal ? sink.put(int32_t(i), int32_t(fixed)) : sink.put(int32_t(fixed), int32_t(i));
    }
    return clipped ? 1 : 0;
  }
  // Sloped: the point k steps along the major axis is offset on the minor
  // axis by floor((k * slope + 2^31) / 2^32).
  const int64_t dx = bx - ax, dy = by - ay;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int64_t sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  // slope is minor / major in 0.32 fixed point. An exact diagonal would need 2^32, so 2^32 - 1 is
  // used, which still gives offset k for every k up to 2^31. For (0,0) to (4,2), slope is 2^31 and
  // the offsets for k = 0..4 are 0, 1, 1, 2, 2.
  const uint64_t slope =
      major == minor ? 0xFFFFFFFFull : static_cast<uint64_t>((__int128(minor) << 32) / major);
  const int64_t a0 = xMajor ? ax : ay, b0 = xMajor ? ay : ax;
  const int64_t majLo = xMajor ? c.left : c.top, majHi = xMajor ? c.right : c.bottom;
  const int64_t minLo = xMajor ? c.top : c.left, minHi = xMajor ? c.bottom : c.right;
  // k range from the major axis.
  int64_t kLo = 0, kHi = major;
  // Narrows k so that the major coordinate a0 + sMaj * k stays within [lo, hi], whichever way the
  // line runs.
  auto majorRange = [&](int64_t lo, int64_t hi) {
    // a0 + sMaj * k in [lo, hi]
    int64_t k1 = sMaj > 0 ? lo - a0 : a0 - hi;
    int64_t k2 = sMaj > 0 ? hi - a0 : a0 - lo;
    kLo = std::max(kLo, k1);
    kHi = std::min(kHi, k2);
  };
  majorRange(majLo, majHi);
  // Minor offsets m(k) must lie in [tLo, tHi]; m is non-decreasing in k.
  const int64_t tLo = sMin > 0 ? minLo - b0 : b0 - minHi;
  const int64_t tHi = sMin > 0 ? minHi - b0 : b0 - minLo;
  const __int128 S = __int128(slope), half = __int128(1) << 31, one = __int128(1) << 32;
  // The line starts past the clip edge it moves away from, and m never decreases.
  if (tHi < 0) return 2;
  if (tLo > 0) {
    // smallest k with k * slope + 2^31 >= tLo * 2^32
    const __int128 need = __int128(tLo) * one - half;
    // Ceiling division gives the first k whose rounded offset reaches tLo.
    kLo = std::max<int64_t>(kLo, int64_t((need + S - 1) / S));
  }
  {
    // largest k with k * slope + 2^31 < (tHi + 1) * 2^32
    const __int128 lim = __int128(tHi + 1) * one - half - 1;
    if (lim < 0) return 2;
    const __int128 k = lim / S;
    if (k < kHi) kHi = int64_t(k);
  }
  if (kLo > kHi) return 2;
  const bool clipped = kLo != 0 || kHi != major;
  // The loop resumes exactly where stepping from k = 0 would be. The integer part of kLo * slope +
  // 2^31 moves b once, and only the fraction stays in acc.
  const __int128 startAcc = __int128(kLo) * S + half;
  uint64_t acc = static_cast<uint64_t>(startAcc) & 0xFFFFFFFFull;
  int64_t a = a0 + sMaj * kLo;
  int64_t b = b0 + sMin * int64_t(startAcc >> 32);
  for (int64_t k = kLo; k <= kHi; ++k) {
    if (xMajor) {
      sink.put(int32_t(a), int32_t(b));
    } else {
      sink.put(int32_t(b), int32_t(a));
    }
    a += sMaj;
    acc += slope;
    // A carry out of the low 32 bits is one unit on the minor axis.
    if (acc >> 32) {
      acc &= 0xFFFFFFFFull;
      b += sMin;
    }
  }
  return clipped ? 1 : 0;
}

// ---------------------------------------------------------------- ellipses

template <typename Draw>
static void walkEllipse(int64_t a, int64_t b, Draw draw) {
  // Midpoint ellipse walk over the first quadrant with semi-axes a and b, calling draw for each
  // (x, y) from (0, b) down to y = 0; callers mirror the points. The first loop steps x while the
  // curve is flatter than 45 degrees (px < py), and the second steps y.
  const int64_t A = a * a, B = b * b;
  int64_t x = 0, y = b, px = 0, py = 2 * A * b, p = A / 4 + B - A * b;
  while (px < py) {
    draw(x, y);
    if (p >= 0) {
      --y;
      py -= 2 * A;
      p -= py;
    }
    ++x;
    px += 2 * B;
    p += px + B;
  }
  // Re-bases the decision value for the second region, where y steps every time and x only
  // sometimes.
  p += (3 * (A - B) / 2 - px - py) / 2;
  while (y >= 0) {
    draw(x, y);
    if (p < 0) {
      ++x;
      px += 2 * B;
      p += px;
    }
    --y;
    py -= 2 * A;
    p -= py - A;
  }
}

static int32_t ellipse(const RasterView& view, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                       uint8_t colour, bool filled) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  // The 0x7FFF limit keeps the squared terms in walkEllipse, such as 2 * A * b, well within int64.
  if (rx < 0 || ry < 0 || rx > 0x7FFF || ry > 0x7FFF) return kRasterEmptyRect;
  // A zero radius degenerates to a line through the centre, so a zero-by-zero ellipse is one
  // pixel. The result is then RasterLine's 0, 1 or 2 rather than the 0 returned below.
  if (rx == 0 || ry == 0)
    return RasterLine(view, cx - rx, cy - ry, cx + rx, cy + ry, 0, colour);
  const int64_t ox = int64_t{view.x0} + cx, oy = int64_t{view.y0} + cy;
  const RasterBitmap& bm = *view.bitmap;
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
      rowAt(bm, int32_t(y))[x] = colour;
  };
  auto span = [&](int64_t y, int64_t l, int64_t r) {
    if (y < c.top || y > c.bottom) return;
    l = std::max<int64_t>(l, c.left);
    r = std::min<int64_t>(r, c.right);
    if (l <= r) fillRun(bm, int32_t(y), int32_t(l), int32_t(r), colour);
  };
  walkEllipse(rx, ry, [&](int64_t x, int64_t y) {
    // Filled ellipses draw mirrored spans, so the y = 0 row is filled twice with the same colour.
    if (filled) {
      span(oy + y, ox - x, ox + x);
      span(oy - y, ox - x, ox + x);
    } else {
      plot(ox + x, oy + y);
      plot(ox - x, oy + y);
      plot(ox + x, oy - y);
      plot(ox - x, oy - y);
    }
  });
  return 0;
}

int32_t RasterEllipse(const RasterView& view, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                      uint8_t colour) {
  return ellipse(view, cx, cy, rx, ry, colour, false);
}
int32_t RasterFillEllipse(const RasterView& view, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                          uint8_t colour) {
  return ellipse(view, cx, cy, rx, ry, colour, true);
}

// ---------------------------------------------------------------- copies

int32_t RasterBlit(const RasterView& source, int32_t x, int32_t y, const RasterView& destination,
                   int32_t dx, int32_t dy, int32_t fill) {
  // Copies the rectangle starting at view point (x, y) of source to (dx, dy) of destination, its
  // size set by where the two clips overlap once shifted. A fill of 0 to 255 instead paints that
  // same rectangle of the destination with that colour. Returns kRasterOutside when the clips do
  // not overlap.
  RasterClip sc, dc;
  if (int32_t e = rasterClipOf(source, &sc)) return e;
  if (int32_t e = rasterClipOf(destination, &dc)) return e;
  // Destination = source + shift, in bitmap coordinates.
  const int64_t shiftX = (int64_t{destination.x0} + dx) - (int64_t{source.x0} + x);
  const int64_t shiftY = (int64_t{destination.y0} + dy) - (int64_t{source.y0} + y);
  const int64_t l = std::max<int64_t>(dc.left, sc.left + shiftX);
  const int64_t r = std::min<int64_t>(dc.right, sc.right + shiftX);
  const int64_t t = std::max<int64_t>(dc.top, sc.top + shiftY);
  const int64_t b = std::min<int64_t>(dc.bottom, sc.bottom + shiftY);
  if (l > r || t > b) return kRasterOutside;
  const RasterBitmap& db = *destination.bitmap;
  const size_t w = static_cast<size_t>(r - l + 1);
  if (fill >= 0 && fill <= 255) {
    for (int64_t yy = t; yy <= b; ++yy) std::memset(rowAt(db, int32_t(yy)) + l, fill, w);
    return 0;
  }
  const RasterBitmap& sb = *source.bitmap;
  // Within one bitmap, walk rows bottom-up when moving down; memmove takes
  // care of the columns.
  const bool upward = source.bitmap->pixels == destination.bitmap->pixels && shiftY > 0;
  for (int64_t i = 0; i <= b - t; ++i) {
    const int64_t yy = upward ? b - i : t + i;
    std::memmove(rowAt(db, int32_t(yy)) + l, rowAt(sb, int32_t(yy - shiftY)) + (l - shiftX), w);
  }
  return 0;
}

int32_t RasterScroll(const RasterView& view, int32_t dx, int32_t dy, bool wrap, uint8_t colour,
                     uint8_t* buffer, size_t bufferSize) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  // Shifts the clipped view by (dx, dy); positive values move the content right and down.
  const int64_t w = int64_t{c.right} - c.left + 1, h = int64_t{c.bottom} - c.top + 1;
  const RasterBitmap& bm = *view.bitmap;
  if (wrap) {
    // With wrap, a null buffer is a size query returning w * h bytes, capped at INT32_MAX. A
    // smaller buffer fails with kRasterEmptyRect.
    if (!buffer) return int32_t(std::min<int64_t>(w * h, INT32_MAX));
    if (bufferSize < static_cast<size_t>(w * h)) return kRasterEmptyRect;
    for (int64_t yy = 0; yy < h; ++yy)
      std::memcpy(buffer + yy * w, rowAt(bm, int32_t(c.top + yy)) + c.left, size_t(w));
    // Shifts are reduced into [0, w) and [0, h). For example, dx = -1 with w = 10 gives sx = 9,
    // the same rotation as moving one column left.
    const int64_t sx = ((dx % w) + w) % w, sy = ((dy % h) + h) % h;
    for (int64_t yy = 0; yy < h; ++yy) {
      const uint8_t* src = buffer + ((yy - sy + h) % h) * w;
      uint8_t* dst = rowAt(bm, int32_t(c.top + yy)) + c.left;
      std::memcpy(dst + sx, src, size_t(w - sx));
      std::memcpy(dst, src + (w - sx), size_t(sx));
    }
    return 0;
  }
  // Without wrap, a shift as large as the clip leaves nothing to keep, so the whole clip is filled
  // with colour.
  if (std::llabs(dx) >= w || std::llabs(dy) >= h) {
    for (int64_t yy = c.top; yy <= c.bottom; ++yy)
      fillRun(bm, int32_t(yy), c.left, c.right, colour);
    return 0;
  }
  const size_t keep = size_t(w - std::llabs(dx));
  // Rows are visited away from the direction of travel, so each source row is read before it is
  // overwritten. memmove handles the overlap within a row, and the uncovered columns and rows get
  // colour.
  for (int64_t i = 0; i < h; ++i) {
    const int64_t yy = dy > 0 ? h - 1 - i : i;  // destination row, walked away from the source
    uint8_t* dst = rowAt(bm, int32_t(c.top + yy)) + c.left;
    const int64_t from = yy - dy;
    if (from < 0 || from >= h) {
      std::memset(dst, colour, size_t(w));
      continue;
    }
    const uint8_t* src = rowAt(bm, int32_t(c.top + from)) + c.left;
    if (dx >= 0) {
      std::memmove(dst + dx, src, keep);
      std::memset(dst, colour, size_t(dx));
    } else {
      std::memmove(dst, src - dx, keep);
      std::memset(dst + keep, colour, size_t(-dx));
    }
  }
  return 0;
}

// ---------------------------------------------------------------- dissolve

static int bitLength(uint32_t n) {
  int b = 0;
  while (n) {
    ++b;
    n >>= 1;
  }
  return b;
}

int32_t RasterDissolve(const RasterView& source, const RasterView& destination, int32_t count,
                       int32_t state) {
  // Feedback masks for the right-shifting register below, indexed by the total bit count minus 2.
  static constexpr uint32_t kMasks[30] = {
      0x3,       0x6,       0xC,       0x14,       0x30,       0x60,      0xB8,      0x110,
      0x240,     0x500,     0xCA0,     0x1B00,     0x3500,     0x6000,    0xB400,    0x12000,
      0x20400,   0x72000,   0x90000,   0x140000,   0x300000,   0x420000,  0xD80000,  0x1200000,
      0x3880000, 0x7200000, 0x9000000, 0x14000000, 0x32800000, 0x48000000};
  RasterClip sc, dc;
  if (int32_t e = rasterClipOf(source, &sc)) return e;
  if (int32_t e = rasterClipOf(destination, &dc)) return e;
  // The dissolve covers the smaller of the two views' own extents, at most 768 rows and 0xFFFF
  // columns. Each pixel must then also fall inside both clips.
  const int64_t w = std::min(int64_t{source.x1} - source.x0, int64_t{destination.x1} - destination.x0) + 1;
  int64_t h = std::min(int64_t{source.y1} - source.y0, int64_t{destination.y1} - destination.y0) + 1;
  h = std::min<int64_t>(h, 768);
  if (w <= 0 || h <= 0 || w > 0xFFFF) return kRasterEmptyRect;
  // A register value packs y in its low hb bits and x above them. For w = 320 and h = 200, hb = 8
  // and b = 17, and value r addresses x = r >> 8, y = r & 0xFF.
  const int hb = bitLength(uint32_t(h));
  const int b = hb + bitLength(uint32_t(w));
  const uint32_t mask = kMasks[b - 2];
  const uint32_t yMask = (1u << hb) - 1;
  // Copies one pixel. Values outside the rectangle or either clip copy nothing and do not count
  // against count.
  auto copy = [&](uint32_t r) -> bool {
    const int64_t y = r & yMask, x = r >> hb;
    if (x >= w || y >= h) return false;
    const int64_t sx = source.x0 + x, sy = source.y0 + y;
    const int64_t tx = destination.x0 + x, ty = destination.y0 + y;
    if (sx < sc.left || sx > sc.right || sy < sc.top || sy > sc.bottom) return false;
    if (tx < dc.left || tx > dc.right || ty < dc.top || ty > dc.bottom) return false;
    rowAt(*destination.bitmap, int32_t(ty))[tx] = rowAt(*source.bitmap, int32_t(sy))[sx];
    return true;
  };
  // A nonzero state resumes from a register value returned by an earlier call. A state of 0 starts
  // over, first copying value 0, which is pixel (0,0), by hand.
  uint32_t r = static_cast<uint32_t>(state);
  if (state == 0) {
    if (copy(0)) --count;
    r = 1;
    // The first register value is copied here so that 1 only ever comes
    // back once the cycle is complete.
    if (copy(r)) --count;
    r = (r >> 1) ^ ((r & 1) ? mask : 0);
    if (r == 1) return 1;
  }
  // Returns 1 when the register comes back to 1, meaning the dissolve is complete, and otherwise
  // the value to pass as state on the next call.
  while (count > 0) {
    if (copy(r)) --count;
    r = (r >> 1) ^ ((r & 1) ? mask : 0);
    if (r == 1) return 1;
  }
  return int32_t(r);
}

// ---------------------------------------------------------------- palette

int32_t RasterCountColours(const RasterView& view, int32_t* list) {
  // Counts distinct pixel values in the clip, scanning rows top down and each row right to left.
  // When list is non-null it receives the values in order of first appearance and needs room for
  // 256. The row loop stops once all 256 values have been seen.
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  bool seen[256] = {};
  int32_t n = 0;
  for (int32_t y = c.top; y <= c.bottom && n < 256; ++y) {
    const uint8_t* row = rowAt(*view.bitmap, y);
    for (int32_t x = c.right; x >= c.left; --x) {
      if (!seen[row[x]]) {
        seen[row[x]] = true;
        if (list) list[n] = row[x];
        ++n;
      }
    }
  }
  return n;
}

void RasterSetDriverHooks(const RasterHook hooks[kRasterHookCount]) {
  // hooks must hold kRasterHookCount entries, which are copied into the module table.
  std::copy(hooks, hooks + kRasterHookCount, gHooks);
}

const char* RasterDriverName(const RasterHook hooks[kRasterHookCount]) {
  // Asks hook 0 of the given table, not the installed one, for a name pointer. A non-null name
  // replaces the stored one, cut to 12 characters. The returned buffer is reused by later calls
  // and by rasterKitReset.
  if (hooks && hooks[0]) {
    const char* name = reinterpret_cast<const char*>(hooks[0](0, 0));
    if (name) {
      std::memset(gDriverName, 0, sizeof gDriverName);
      std::strncpy(gDriverName, name, sizeof gDriverName - 1);
    }
  }
  return gDriverName;
}

void PaletteFadeTo(const RasterBitmap& bitmap, const uint8_t target[768], int32_t retraces) {
  // Fades the palette entries used anywhere in the bitmap toward target, 3 bytes per entry; any
  // view is ignored.
  if (!bitmap.pixels || bitmap.maxX < 0 || bitmap.maxY < 0) return;
  bool seen[256] = {};
  uint8_t used[256];
  uint8_t current[768] = {};
  int nUsed = 0;
  const size_t total = (size_t(bitmap.maxX) + 1) * (size_t(bitmap.maxY) + 1);
  // Collects each distinct pixel value once, in order of first appearance, and has hook 8 fill in
  // its current three bytes. Entries never seen stay zero and are neither read nor passed to the
  // hooks.
  for (size_t i = 0; i < total && nUsed < 256; ++i) {
    const uint8_t v = bitmap.pixels[i];
    if (seen[v]) continue;
    seen[v] = true;
    used[nUsed++] = v;
    if (gHooks[8]) gHooks[8](v, reinterpret_cast<intptr_t>(current + 3 * v));
  }
  int32_t mag[768], dir[768], err[768];
  int32_t D = 0;
  // Each channel's distance and direction are recorded; D is the largest distance, and the fade
  // takes exactly D steps.
  for (int u = 0; u < nUsed; ++u) {
    for (int k = 0; k < 3; ++k) {
      const int i = used[u] * 3 + k;
      const int32_t delta = int32_t(target[i]) - current[i];
      dir[i] = delta < 0 ? -1 : 1;
      mag[i] = std::abs(delta);
      D = std::max(D, mag[i]);
    }
  }
  if (D == 0) return;
  // Bresenham-style stepping: err starts at D / 2, and a channel moves one unit each time its
  // accumulated distance passes D. A channel with distance m therefore moves exactly m times; for
  // D = 4 and m = 2 it moves on steps 0 and 2.
  for (int u = 0; u < nUsed; ++u)
    for (int k = 0; k < 3; ++k) err[used[u] * 3 + k] = D / 2;
  // Spreads the hook 5 calls evenly over the D steps in 16.16 fixed point, starting at one half to
  // round. Since D is at most 255, a set hook 5 runs exactly retraces times, and a negative count
  // is treated as 0. For retraces = 10 and D = 40, step is 16384 and the hook runs after steps 1,
  // 5, ..., 37.
  const int64_t step = int64_t{std::max(retraces, 0)} * 65536 / D;
  int64_t time = 0x8000;
  for (int32_t s = 0; s < D; ++s) {
    for (int u = 0; u < nUsed; ++u) {
      const int base = used[u] * 3;
      for (int k = 0; k < 3; ++k) {
        const int i = base + k;
        err[i] += mag[i];
        if (err[i] >= D) {
          err[i] -= D;
          current[i] = uint8_t(current[i] + dir[i]);
        }
      }
      // Hook 9 receives each entry's new three bytes after every step.
      if (gHooks[9]) gHooks[9](used[u], reinterpret_cast<intptr_t>(current + base));
    }
    time += step;
    for (; time >= 0x10000; time -= 0x10000)
      if (gHooks[5]) gHooks[5](0, 0);
  }
}

// ---------------------------------------------------------------- kit font

static uint32_t readWord(const uint8_t* p) {
  // Little-endian 32-bit read, independent of host byte order and alignment.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t KitFontHeight(const uint8_t* font) {
  // The height is the word at byte 8. Glyph offsets, measured from the start of the font, are 256
  // words starting at byte 16.
  return int32_t(readWord(font + 8));
}

const uint8_t* KitFontGlyph(const uint8_t* font, uint8_t code) {
  return font + readWord(font + 16 + 4 * size_t(code));
}

int32_t KitDrawChar(const RasterView& view, int32_t x, int32_t y, const uint8_t* font,
                    uint8_t code, const uint8_t* table) {
  // A glyph is a 32-bit width followed by width * height bytes, row by row. With no table every
  // byte is drawn; with a table, bytes map through it and entries of 0xFF leave the pixel
  // unchanged. Returns the glyph width even when nothing is visible, so callers can advance.
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  const uint8_t* g = KitFontGlyph(font, code);
  const int32_t w = int32_t(readWord(g)), h = KitFontHeight(font);
  const uint8_t* px = g + 4;
  for (int32_t r = 0; r < h; ++r) {
    const int64_t by = int64_t{view.y0} + y + r;
    if (by < c.top || by > c.bottom) continue;
    uint8_t* row = rowAt(*view.bitmap, int32_t(by));
    for (int32_t col = 0; col < w; ++col) {
      const int64_t bx = int64_t{view.x0} + x + col;
      if (bx < c.left || bx > c.right) continue;
      const uint8_t v = px[size_t(r) * size_t(w) + size_t(col)];
      if (!table) {
        row[bx] = v;
      } else if (table[v] != 0xFF) {
        row[bx] = table[v];
      }
    }
  }
  return w;
}

int32_t KitDrawString(const RasterView& view, int32_t x, int32_t y, const uint8_t* font,
                      const char* text, const uint8_t* table) {
  RasterClip c;
  // The clip is checked once here, so the per-character calls cannot fail and each return is a
  // width to advance by. Text runs along one row with no line breaks.
  if (int32_t e = rasterClipOf(view, &c)) return e;
  for (; *text; ++text) x += KitDrawChar(view, x, y, font, uint8_t(*text), table);
  return 0;
}
