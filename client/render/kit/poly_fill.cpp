/*
 * Scan-converts convex polygons for the 8-bit raster kit. walkPolygon follows both chains of edges
 * down from the top vertex, working out x and up to three 16.16 values on each row, and hands each
 * row's span to a callback. The flat, Gouraud, dithered, remap and textured fills write those
 * spans into the view's clip, while FillPolygonSpans passes them unclipped to the caller's
 * function. Fixed-point sine, cosine and rotate-scale helpers let RleSpriteDrawRotated draw a
 * sprite into a work bitmap and then draw that bitmap as a rotated, scaled textured quad.
 */
#include "client/render/kit/poly_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/render/kit/rle_sprite.h"

namespace {

// The table for PolyFillTextured modes 1, 3 and 4, set by SetTexelTable; it holds zeros until
// then.
uint8_t gTexelTable[256];

// One vertex as the walker sees it: position and up to three values.
struct WalkVertex {
  int32_t x, y;
  // 16.16 fixed values: a colour, or texture u and v.
  int64_t val[3];
};

struct Edge {
  // cur is the segment's start vertex and next its end vertex; dir is the way round the polygon
  // (-1 or +1). The segment covers rows y0..endY, and x and v are 16.16 values at y0, stepped by
  // dx and dv per row.
  int cur = 0, next = 0, dir = 0;
  int32_t y0 = 0, endY = 0;
  bool parked = false;  // at the bottom vertex, no segment left
  int64_t x = 0, dx = 0;
  int64_t v[3] = {}, dv[3] = {};
};

// A span handed to the fills: its row, first and last pixel (clipped),
// the values at the first pixel and their steps per pixel, and the values
// where the right edge crosses the row.
struct Span {
  int32_t row, left, right;
  // end is not adjusted when the span is clipped on the left.
  int64_t val[3], step[3], end[3];
};

// What the walker is held to. The fills walk rows 0..H, clip spans to 0..W
// and start every edge value half a unit up, so that edges round to the
// nearest pixel; the span filler walks a window of rows, passes spans
// whole and starts values where they are, so that edges truncate.
struct WalkLimits {
  int32_t rowLo, rowHi;
  bool clipX;
  int32_t W;
  int64_t half;
};

WalkLimits fillLimits(int32_t W, int32_t H) {
  // The walker treats H and W as the last row and column, inclusive, counted from the clip's
  // top-left; 0x8000 is half a pixel in 16.16.
  return WalkLimits{0, H, true, W, 0x8000};
}

// The shared edge walker.
template <int NV, typename Fn>
void walkPolygon(const WalkLimits& lim, int32_t n, const WalkVertex* vs, Fn fn) {
  if (n < 3) return;
  const bool clip = lim.clipX;
  const int32_t W = lim.W, H = lim.rowHi;
  if (clip) {
    // With clipping, a polygon lying wholly beyond one side of the clip rectangle is dropped
    // before any walking.
    bool allL = true, allR = true, allT = true, allB = true;
    for (int i = 0; i < n; ++i) {
      allL &= vs[i].x < 0;
      allR &= vs[i].x > W;
      allT &= vs[i].y < 0;
      allB &= vs[i].y > H;
    }
    if (allL || allR || allT || allB) return;
  }
  int top = 0;
  int32_t minY = vs[0].y, maxY = vs[0].y;
  for (int i = 0; i < n; ++i) {
    // The <= makes the last of several equally high top vertices the start, so both chains leave
    // from the same vertex.
    if (vs[i].y <= minY) {
      minY = vs[i].y;
      top = i;
    }
    maxY = std::max(maxY, vs[i].y);
  }
  // A polygon with no height gives no span here.
  if (minY == maxY) return;
  // An index modulo n that stays non-negative: with n = 4, wrap(-1) is 3.
  auto wrap = [n](int i) { return (i % n + n) % n; };
  // Sets the edge up on the first segment from its current vertex that has
  // height and reaches below the first row walked.
  auto setup = [&](Edge& e) {
    // The guard limits the search to n segments.
    for (int guard = 0; guard < n; ++guard) {
      const WalkVertex& a = vs[e.cur];
      // Reaching the bottom, or meeting a segment that goes back up, parks the edge at its current
      // vertex.
      if (a.y >= maxY) break;
      const int nx = wrap(e.cur + e.dir);
      const WalkVertex& b = vs[nx];
      if (b.y < a.y) break;  // not convex: stop this edge
      // Skips horizontal segments, and segments that start above rowLo and end at or above it.
      if (b.y == a.y || (a.y < lim.rowLo && b.y <= lim.rowLo)) {
        e.cur = nx;
        continue;
      }
      const int64_t dy = int64_t{b.y} - a.y;
      e.next = nx;
      e.y0 = a.y;
      e.endY = b.y;
      // x is 16.16 plus half. A row where the edge is at 10.6 gives pixel 11 with half 0x8000 and
      // pixel 10 with half 0. dx is truncated toward zero.
      e.x = int64_t{a.x} * 65536 + lim.half;
      e.dx = (int64_t{b.x} - a.x) * 65536 / dy;
      for (int k = 0; k < NV; ++k) {
        e.v[k] = a.val[k] + lim.half;
        e.dv[k] = (b.val[k] - a.val[k]) / dy;
      }
      e.parked = false;
      return;
    }
    const WalkVertex& a = vs[e.cur];
    e.parked = true;
    e.y0 = a.y;
    // A parked edge never advances and gives its vertex's x on every later row.
    e.endY = INT32_MAX;
    e.x = int64_t{a.x} * 65536 + lim.half;
    e.dx = 0;
    for (int k = 0; k < NV; ++k) {
      e.v[k] = a.val[k] + lim.half;
      e.dv[k] = 0;
    }
  };
  Edge ea, eb;
  ea.cur = eb.cur = top;
  // ea runs backward through the vertex list and eb forward; which of them is the left edge is
  // decided row by row.
  ea.dir = -1;
  eb.dir = 1;
  setup(ea);
  setup(eb);
  const int32_t firstRow = std::max(minY, lim.rowLo);
  const int32_t lastRow = std::min(maxY, lim.rowHi);
  Span s;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (Edge* e : {&ea, &eb}) {
      // An edge moves on to its next segment at the row where the current segment ends. At maxY it
      // stays on its last segment, so that row reaches the bottom vertex.
      while (!e->parked && row >= e->endY && e->endY < maxY) {
        e->cur = e->next;
        setup(*e);
      }
    }
    const int64_t ka = int64_t{row} - ea.y0, kb = int64_t{row} - eb.y0;
    // Each row is computed from y0 rather than accumulated, so no error builds up along a segment.
    const int64_t xa = ea.x + ea.dx * ka, xb = eb.x + eb.dx * kb;
    const bool aLeft = xa <= xb;
    const Edge& L = aLeft ? ea : eb;
    const Edge& R = aLeft ? eb : ea;
    const int64_t kl = aLeft ? ka : kb, kr = aLeft ? kb : ka;
    // The shift floors, negative x included.
    int64_t xl = (aLeft ? xa : xb) >> 16, xr = (aLeft ? xb : xa) >> 16;
    const int64_t width = xr - xl;
    for (int k = 0; k < NV; ++k) {
      const int64_t vl = L.v[k] + L.dv[k] * kl, vr = R.v[k] + R.dv[k] * kr;
      s.val[k] = vl;
      s.end[k] = vr;
      // Steps spread the difference over right minus left, and a one-pixel span gets step 0. For
      // example, values 0 and 10<<16 with xl 2 and xr 7 give a step of 2<<16.
      s.step[k] = width > 0 ? (vr - vl) / width : 0;
    }
    if (clip) {
      if (xl < 0) {
        // Clipping the left end moves the start values on by the pixels cut off. A span lying
        // wholly outside ends with xl > xr and is skipped.
        for (int k = 0; k < NV; ++k) s.val[k] += s.step[k] * -xl;
        xl = 0;
      }
      xr = std::min<int64_t>(xr, W);
      if (xl > xr) continue;
    }
    s.row = row;
    s.left = int32_t(xl);
    s.right = int32_t(xr);
    fn(s);
  }
}

// The clip and the view's pixel rows for the fills.
struct FillTarget {
  RasterClip clip;
  uint8_t* origin;  // the clip's top-left pixel
  size_t stride;
  int32_t W, H;
};

bool fillTarget(const RasterView& view, FillTarget* t) {
  // A nonzero result from rasterClipOf means there is nothing to draw.
  if (rasterClipOf(view, &t->clip)) return false;
  const RasterBitmap& b = *view.bitmap;
  // stride is the bitmap's row length, maxX + 1.
  t->stride = size_t(b.maxX) + 1;
  t->origin = b.pixels + size_t(t->clip.top) * t->stride + size_t(t->clip.left);
  t->W = t->clip.right - t->clip.left;
  t->H = t->clip.bottom - t->clip.top;
  return true;
}

template <int NV>
std::vector<WalkVertex> walkVertices(int32_t n, const PolyVertex* v, bool colour, bool tex) {
  // A negative count gives an empty list; the callers already refuse counts under 3.
  std::vector<WalkVertex> out(size_t(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) {
    out[size_t(i)] = WalkVertex{v[i].x, v[i].y, {}};
    if (colour) out[size_t(i)].val[0] = v[i].colour;
    if (tex) {
      out[size_t(i)].val[0] = v[i].u;
      out[size_t(i)].val[1] = v[i].v;
    }
  }
  return out;
}

template <bool Add>
void gouraudDither(const RasterView& view, int32_t amplitude, int32_t count,
                   const PolyVertex* vertices) {
  FillTarget t;
  if (count < 3 || !fillTarget(view, &t)) return;
  const auto vs = walkVertices<1>(count, vertices, true, false);
  int32_t minY = vs[0].y;
  for (const WalkVertex& v : vs) minY = std::min(minY, v.y);
  walkPolygon<1>(fillLimits(t.W, t.H), count, vs.data(), [&](const Span& s) {
    uint8_t* row = t.origin + size_t(s.row) * t.stride;
    // Row parity counts from the polygon's top row, not the clip's. The two pixels of a pair share
    // one colour value: on even rows the first pixel gets amplitude added, on odd rows the second.
    const bool swapped = ((int64_t{s.row} - minY) & 1) != 0;
    const int64_t off0 = swapped ? 0 : amplitude, off1 = swapped ? amplitude : 0;
    int64_t c = s.val[0];
    const int64_t pairStep = s.step[0] * 2;
    // The colour steps twice per pair, because both pixels use the value at the pair's start.
    for (int32_t x = s.left; x <= s.right; x += 2, c += pairStep) {
      const uint8_t p0 = uint8_t((c + off0) >> 16);
      // Add mode adds onto the pixel, wrapping modulo 256.
      Add ? row[x] = uint8_t(row[x] + p0) : row[x] = p0;
      if (x + 1 <= s.right) {
        const uint8_t p1 = uint8_t((c + off1) >> 16);
        Add ? row[x + 1] = uint8_t(row[x + 1] + p1) : row[x + 1] = p1;
      }
    }
  });
}

// Mode 4 (internal): texel 0xFF leaves the pixel, others go through table.
template <int Mode>
void texturedSpans(const FillTarget& t, int32_t count, const WalkVertex* vs,
                   const RasterBitmap& tex, const uint8_t* table) {
  const uint8_t* texels = tex.pixels;
  const size_t stride = size_t(tex.maxX) + 1;
  // The texture's width and height in 16.16.
  const int64_t uMax = (int64_t{tex.maxX} + 1) << 16, vMax = (int64_t{tex.maxY} + 1) << 16;
  auto put = [&](uint8_t* p, uint8_t texel) {
    // Mode 0 copies the texel and mode 1 maps it through table. Mode 2 skips texel 0xFF, mode 3
    // skips wherever the mapped texel is 0xFF, and mode 4 skips texel 0xFF and maps the rest.
    if constexpr (Mode == 0) {
      *p = texel;
    } else if constexpr (Mode == 1) {
      *p = table[texel];
    } else if constexpr (Mode == 2) {
      if (texel != 0xFF) *p = texel;
    } else if constexpr (Mode == 3) {
      if (table[texel] != 0xFF) *p = table[texel];
    } else {
      if (texel != 0xFF) *p = table[texel];
    }
  };
  walkPolygon<2>(fillLimits(t.W, t.H), count, vs, [&](const Span& s) {
    uint8_t* p = t.origin + size_t(s.row) * t.stride + size_t(s.left);
    const int32_t n = s.right - s.left + 1;
    const int64_t u0 = s.val[0], v0 = s.val[1], du = s.step[0], dv = s.step[1];
    const int64_t u1 = u0 + du * (n - 1), v1 = v0 + dv * (n - 1);
    // u and v change linearly along the span, so when both ends are in range every pixel is in
    // range.
    if (std::min(u0, u1) >= 0 && std::max(u0, u1) < uMax && std::min(v0, v1) >= 0 &&
        std::max(v0, v1) < vMax) {
      // The whole span reads inside the texture: no clamping.
      uint32_t u = uint32_t(u0), v = uint32_t(v0);
      // Unsigned 32-bit stepping reaches the same values, because every u and v between the ends
      // lies in range.
      const uint32_t su = uint32_t(du), sv = uint32_t(dv);
      for (int32_t i = 0; i < n; ++i, u += su, v += sv)
        put(p + i, texels[size_t(v >> 16) * stride + (u >> 16)]);
      return;
    }
    int64_t u = u0, v = v0;
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) {
      // Otherwise each coordinate is clamped, so pixels beyond the texture repeat its border
      // texels.
      const int64_t tu = std::clamp<int64_t>(u >> 16, 0, tex.maxX);
      const int64_t tv = std::clamp<int64_t>(v >> 16, 0, tex.maxY);
      put(p + i, texels[size_t(tv) * stride + size_t(tu)]);
    }
  });
}

void texturedFill(const RasterView& view, int32_t count, const PolyVertex* vertices,
                  const RasterBitmap& texture, int32_t mode, const uint8_t* table) {
  FillTarget t;
  if (count < 3 || !fillTarget(view, &t)) return;
  // An empty texture draws nothing, and so does a mode outside 0..4.
  if (!texture.pixels || texture.maxX < 0 || texture.maxY < 0) return;
  const auto vs = walkVertices<2>(count, vertices, false, true);
  switch (mode) {
    case 0: texturedSpans<0>(t, count, vs.data(), texture, table); break;
    case 1: texturedSpans<1>(t, count, vs.data(), texture, table); break;
    case 2: texturedSpans<2>(t, count, vs.data(), texture, table); break;
    case 3: texturedSpans<3>(t, count, vs.data(), texture, table); break;
    case 4: texturedSpans<4>(t, count, vs.data(), texture, table); break;
    default: break;
  }
}

const int32_t* cosTable() {
  static const std::vector<int32_t> table = [] {
    // The cosine of i tenths of a degree in 16.16, for i from 0 to 900 (a quarter turn); KitSinCos
    // folds every other angle onto this range.
    std::vector<int32_t> t(901);
    for (int i = 0; i <= 900; ++i)
      t[size_t(i)] = int32_t(std::lround(65536.0 * std::cos(i * M_PI / 1800.0)));
    t[900] = 0;
    return t;
  }();
  return table.data();
}

int32_t mulRound(int64_t a, int64_t b) {
  // The 16.16 product, rounded half up: 3 times 0x8000 (0.5) gives 2.
  return int32_t((a * b + 0x8000) >> 16);
}

}  // namespace

void PolyFillFlat(const RasterView& view, int32_t count, const PolyVertex* vertices) {
  FillTarget t;
  if (count < 3 || !fillTarget(view, &t)) return;
  // The whole polygon takes the first vertex's colour, rounded from 16.16; the other vertices'
  // colours are not used.
  const uint8_t colour = uint8_t((int64_t{vertices[0].colour} + 0x8000) >> 16);
  const auto vs = walkVertices<0>(count, vertices, false, false);
  walkPolygon<0>(fillLimits(t.W, t.H), count, vs.data(), [&](const Span& s) {
    std::memset(t.origin + size_t(s.row) * t.stride + size_t(s.left), colour,
                size_t(s.right - s.left) + 1);
  });
}

void PolyFillGouraud(const RasterView& view, int32_t count, const PolyVertex* vertices) {
  FillTarget t;
  if (count < 3 || !fillTarget(view, &t)) return;
  const auto vs = walkVertices<1>(count, vertices, true, false);
  walkPolygon<1>(fillLimits(t.W, t.H), count, vs.data(), [&](const Span& s) {
    uint8_t* row = t.origin + size_t(s.row) * t.stride;
    int64_t c = s.val[0];
    // Values start half a unit up, so truncating here rounds each colour to the nearest index.
    for (int32_t x = s.left; x <= s.right; ++x, c += s.step[0]) row[x] = uint8_t(c >> 16);
  });
}

void PolyFillGouraudDither(const RasterView& view, int32_t amplitude, int32_t count,
                           const PolyVertex* vertices) {
  gouraudDither<false>(view, amplitude, count, vertices);
}

void PolyFillGouraudAdd(const RasterView& view, int32_t amplitude, int32_t count,
                        const PolyVertex* vertices) {
  gouraudDither<true>(view, amplitude, count, vertices);
}

void PolyFillRemap(const RasterView& view, int32_t count, const PolyVertex* vertices,
                   const uint8_t table[256]) {
  FillTarget t;
  if (count < 3 || !fillTarget(view, &t)) return;
  const auto vs = walkVertices<0>(count, vertices, false, false);
  walkPolygon<0>(fillLimits(t.W, t.H), count, vs.data(), [&](const Span& s) {
    uint8_t* row = t.origin + size_t(s.row) * t.stride;
    // Maps the pixels already in the view; vertex values are not used.
    for (int32_t x = s.left; x <= s.right; ++x) row[x] = table[row[x]];
  });
}

void SetTexelTable(const uint8_t table[256]) {
  std::memcpy(gTexelTable, table, 256);
}

void PolyFillTextured(const RasterView& view, int32_t count, const PolyVertex* vertices,
                      const RasterBitmap& texture, int32_t mode) {
  texturedFill(view, count, vertices, texture, mode, gTexelTable);
}

void KitSinCos(int32_t angle, int32_t* cosine, int32_t* sine) {
  const int32_t* T = cosTable();
  // The angle is in tenths of a degree, reduced to 0..3599 (negative angles included) and then
  // folded by quadrant. For 1200, cosine is -T[600] = -32768 and sine is T[300] = 56756, the 16.16
  // cosine and sine of 120 degrees.
  int32_t a = angle % 3600;
  if (a < 0) a += 3600;
  if (a <= 900) {
    *cosine = T[a];
    *sine = T[900 - a];
  } else if (a <= 1800) {
    *cosine = -T[1800 - a];
    *sine = T[a - 900];
  } else if (a <= 2700) {
    *cosine = -T[a - 1800];
    *sine = -T[2700 - a];
  } else {
    *cosine = T[3600 - a];
    *sine = -T[a - 2700];
  }
}

void FixedMulRound(int32_t a, int32_t b, int32_t* result) {
  *result = mulRound(a, b);
}

void RotateScalePoint(const RasterPoint& point, RasterPoint* out, const RasterPoint& centre,
                      int32_t angle, int32_t scaleX, int32_t scaleY) {
  int32_t c, s;
  KitSinCos(angle, &c, &s);
  // Offsets from the centre are scaled first, then rotated: x' = a cos - b sin and y' = b cos + a
  // sin. With angle 900 and scale 0x10000, a point 10 to the right of the centre ends up 10 below
  // it.
  const int64_t a = mulRound(scaleX, int64_t{point.x} - centre.x);
  const int64_t b = mulRound(scaleY, int64_t{point.y} - centre.y);
  out->x = int32_t(centre.x + int64_t{mulRound(a, c)} - mulRound(b, s));
  out->y = int32_t(centre.y + int64_t{mulRound(b, c)} + mulRound(a, s));
}

int32_t RleSpriteDrawRotated(const RasterView& view, const uint8_t* set, int32_t index,
                             int32_t x, int32_t y, uint8_t* work, size_t workSize, int32_t angle,
                             int32_t scaleX, int32_t scaleY, int32_t flags) {
  // Bit 0 of flags draws through the translation table. Bit 1 uses work as it stands, already
  // holding the sprite.
  const bool translate = (flags & 1) != 0;
  // With unit scale and a whole number of turns the sprite is drawn directly, without the work
  // bitmap.
  if (scaleX == 0x10000 && scaleY == 0x10000 && angle % 3600 == 0)
    return translate ? RleSpriteDrawTranslated(view, set, index, x, y)
                     : RleSpriteDraw(view, set, index, x, y);
  RasterClip clip;
  if (int32_t e = rasterClipOf(view, &clip)) return e;
  const int32_t origin = RleSpriteOrigin(set, index), size = RleSpriteSize(set, index);
  // origin packs a signed 16-bit left and top; size packs width and height.
  const int32_t left = int16_t(origin >> 16), top = int16_t(origin & 0xFFFF);
  const int32_t w = int32_t(uint32_t(size) >> 16), h = size & 0xFFFF;
  if (w <= 0 || h <= 0) return kRasterEmptyRect;
  if (!work || workSize < size_t(w) * size_t(h)) return kRasterEmptyRect;
  RasterBitmap bm{work, w - 1, h - 1, 0, 0};
  if (!(flags & 2)) {
    // 0xFF marks pixels the sprite does not cover. Modes 2 and 4 skip that texel, so those view
    // pixels are left unchanged.
    std::memset(work, 0xFF, size_t(w) * size_t(h));
    RasterView wv{&bm, 0, 0, w - 1, h - 1};
    RleSpriteDraw(wv, set, index, -left, -top);
  }
  const RasterPoint centre{-left, -top};
  // The corners map to texels 0 and w-1 across, and 0 and h-1 down.
  const RasterPoint corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
  PolyVertex pv[4];
  // The origin lands on view point (x, y); vertices are relative to the clip.
  const int64_t shiftX = int64_t{x} + view.x0 - clip.left - centre.x;
  const int64_t shiftY = int64_t{y} + view.y0 - clip.top - centre.y;
  for (int i = 0; i < 4; ++i) {
    RasterPoint p;
    RotateScalePoint(corners[i], &p, centre, angle, scaleX, scaleY);
    pv[i] = PolyVertex{int32_t(p.x + shiftX), int32_t(p.y + shiftY), 0,
                       corners[i].x * 65536, corners[i].y * 65536, 0};
  }
  uint8_t table[256];
  if (translate) {
    // Through the sprite translation table, skipping the work bitmap's 0xFF.
    rleTranslationTable(table);
    texturedFill(view, 4, pv, bm, 4, table);
  } else {
    texturedFill(view, 4, pv, bm, 2, nullptr);
  }
  // Returns 0 once the quad is drawn. A clip error, or a sprite that is empty or too big for work,
  // returns earlier.
  return 0;
}

void FillPolygonSpans(int32_t count, const PolygonSpanVertex* vertices, PolygonSpanFn span,
                      void* context, int32_t firstRow, int32_t lastRow) {
  if (count < 3) return;
  // z is the row. x and value follow it, with value widened to 16.16.
  int32_t minZ = vertices[0].z, maxZ = vertices[0].z;
  for (int32_t i = 1; i < count; ++i) {
    minZ = std::min(minZ, vertices[i].z);
    maxZ = std::max(maxZ, vertices[i].z);
  }
  if (minZ == maxZ) {
    // A polygon lying in one row still covers that row: one span from its
    // leftmost to its rightmost corner. Of corners in the same cell, the
    // first met going round from the last corner gives the value, as the
    // walker starts at the last of equally high corners.
    if (minZ < firstRow || minZ > lastRow) return;
    const PolygonSpanVertex *l = &vertices[count - 1], *r = l;
    for (int32_t i = 0; i < count - 1; ++i) {
      if (vertices[i].x < l->x) l = &vertices[i];
      if (vertices[i].x > r->x) r = &vertices[i];
    }
    // The left corner's value goes out at the left end and the right corner's at the right end.
    span(PolygonSpan{minZ, l->x, r->x, int64_t{l->value} << 16, int64_t{r->value} << 16},
         context);
    return;
  }
  std::vector<WalkVertex> vs(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    vs[size_t(i)] = WalkVertex{vertices[i].x, vertices[i].z, {int64_t{vertices[i].value} << 16}};
  // No column clip and no half unit: only rows firstRow..lastRow are walked, x and values
  // truncate, and spans go out whole, possibly starting left of 0.
  const WalkLimits lim{firstRow, lastRow, false, 0, 0};
  walkPolygon<1>(lim, count, vs.data(), [&](const Span& s) {
    // The callback receives the values at both ends rather than a step.
    span(PolygonSpan{s.row, s.left, s.right, s.val[0], s.end[0]}, context);
  });
}
