/*
 * Rasterizes triangles, quads and convex polygons with flat, indexed, RGB and depth-tested
 * shading, fills general polygons by even-odd spans, and allocates the z-buffer that the depth
 * kinds use. Each public triangle or quad converts its points to a small vertex kind and lays them
 * out as two chains running down from the top vertex. walkChains steps both chains together,
 * writes edge positions and per-row slopes into the DC's scan record, and calls a scanner once per
 * band between vertex rows. The scanner is the driver's render-vector slot when the shape lies
 * wholly inside the clip and polygonState is clear; otherwise it is one of the portable scanners
 * here, which clip per row and pixel and advance the record themselves. Depth kinds also keep a
 * per-column depth table in the z-buffer's extra last row, which ZVG_allocZBuffer reserves, while
 * ZVG_scanPolygon keeps its own integer edge table in scratch memory.
 */
#include "frontend/gfx/drivers/sw_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/scratch.h"
#include "frontend/gfx/startup.h"

using zvgpix::wrapAdd;

namespace {

// Rounds a 16.16 value to the nearest whole pixel, halves upward: 0x18000 (1.5) gives 2, and
// -0x18000 gives -1 because the shift floors.
int32_t rnd(int64_t v) {
  return static_cast<int32_t>((v + 0x8000) >> 16);
}

// Keeps the low 32 bits, so a 64-bit intermediate that overflows wraps modulo 2^32.
int32_t wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Vertex kinds as the walker sees them.
struct VF {
  int32_t x, y;
};
struct VZ {
  int32_t x, y, z;
};
struct VC {
  int32_t x, y, c;
};
struct VCZ {
  int32_t x, y, c, z;
};
struct VRGB {
  int32_t x, y, r, g, b;
};
struct VRGBZ {
  int32_t x, y, r, g, b, z;
};

// These detect which fields a vertex kind carries, so one template serves every kind; the RGB test
// checks only r.
template <class V>
constexpr bool kHasZ = requires(V v) {
  v.z;
};
template <class V>
constexpr bool kHasC = requires(V v) {
  v.c;
};
template <class V>
constexpr bool kHasRGB = requires(V v) {
  v.r;
};

// Copies the caller's fixed-point points into the walker's vertex kinds; overload resolution picks
// the kind.
VF toV(const ZVGFixPoint& p) {
  return {p.x, p.y};
}
VZ toV(const ZVGFixPointZ& p) {
  return {p.x, p.y, p.z};
}
VC toV(const ZVGFixPointC& p) {
  return {p.x, p.y, p.c};
}
VCZ toV(const ZVGFixPointCZ& p) {
  return {p.x, p.y, p.c, p.z};
}
VRGB toV(const ZVGFixPointRGB& p) {
  return {p.x, p.y, p.r, p.g, p.b};
}
VRGBZ toV(const ZVGFixPointRGBZ& p) {
  return {p.x, p.y, p.r, p.g, p.b, p.z};
}

// The y of a chain's end record: any edge into it has a negative height, which edgeAt reads as the
// chain's end.
constexpr int32_t kChainEnd = INT32_MIN;

// Per-row 16.16 steps of x and of the shading fields along one edge; fields that a vertex kind
// lacks are left unset.
struct Edge {
  int32_t dx, dc, dr, dg, db;
};

// Per-row step of a field over an edge: an edge under one pixel tall takes
// the raw difference.
int32_t slope(int64_t diff, int64_t dy) {
  // For 5 pixels over 10 rows (diff 0x50000, dy 0xA0000) the step is 0x8000, half a pixel per row.
  return dy <= 0x10000 ? wrap(diff) : wrap(diff * 65536 / dy);
}

// 1: an edge from position i downwards; 0: a flat edge; -1: the chain ended.
template <class V>
int edgeAt(const V* chain, int32_t length, int32_t i, Edge& e) {
  if (i + 1 >= length) return -1;
  const V& p = chain[i];
  const V& q = chain[i + 1];
  int64_t dy = int64_t{q.y} - p.y;
  // An upward edge, including one into the end record, ends the chain, since each chain covers
  // only the descent from the top vertex.
  if (dy < 0) return -1;
  if (dy == 0) return 0;
  e.dx = slope(int64_t{q.x} - p.x, dy);
  if constexpr (kHasC<V>) e.dc = slope(int64_t{q.c} - p.c, dy);
  if constexpr (kHasRGB<V>) {
    e.dr = slope(int64_t{q.r} - p.r, dy);
    e.dg = slope(int64_t{q.g} - p.g, dy);
    e.db = slope(int64_t{q.b} - p.b, dy);
  }
  return 1;
}

// Moves i past flat edges to the start of the next downward edge; returns false when the chain
// ends.
template <class V>
bool nextEdge(const V* chain, int32_t length, int32_t& i, Edge& e) {
  for (;; i++) {
    int r = edgeAt(chain, length, i, e);
    if (r > 0) return true;
    if (r < 0) return false;
  }
}

template <class V>
void seedLeft(ZVGScanState& s, const V& v, const Edge& e, ZVGFix xoff) {
  // Restarts the edge exactly at its vertex plus the x offset, so rounding built up along the
  // previous edge is dropped; seedRight does the same for the other edge.
  s.x1 = wrapAdd(v.x, xoff);
  s.dx1 = e.dx;
  if constexpr (kHasC<V>) {
    s.c1 = v.c;
    s.dc1 = e.dc;
  }
  if constexpr (kHasRGB<V>) {
    s.red1 = v.r;
    s.green1 = v.g;
    s.blue1 = v.b;
    s.dred1 = e.dr;
    s.dgreen1 = e.dg;
    s.dblue1 = e.db;
  }
}

template <class V>
void seedRight(ZVGScanState& s, const V& v, const Edge& e, ZVGFix xoff) {
  s.x2 = wrapAdd(v.x, xoff);
  s.dx2 = e.dx;
  if constexpr (kHasC<V>) {
    s.c2 = v.c;
    s.dc2 = e.dc;
  }
  if constexpr (kHasRGB<V>) {
    s.red2 = v.r;
    s.green2 = v.g;
    s.blue2 = v.b;
    s.dred2 = e.dr;
    s.dgreen2 = e.dg;
    s.dblue2 = e.db;
  }
}

// The depth plane through three vertices; a plane of under half a pixel's
// area has no usable gradient and gets 0.
template <class V>
void zGradients(ZVGScanState& s, const V& p0, const V& p1, const V& p2) {
  int64_t dx1 = int64_t{p1.x} - p0.x, dy1 = int64_t{p1.y} - p0.y;
  int64_t dx2 = int64_t{p2.x} - p0.x, dy2 = int64_t{p2.y} - p0.y;
  // Dropping 12 bits of z keeps the cross products within 64 bits.
  int64_t dz1 = (int64_t{p1.z} - p0.z) >> 12, dz2 = (int64_t{p2.z} - p0.z) >> 12;
  // This is twice the triangle's signed area, with 32 fraction bits because both factors are
  // 16.16; its sign follows the winding.
  __int128 area = static_cast<__int128>(dy1) * dx2 - static_cast<__int128>(dx1) * dy2;
  // For a plane z = z0 + a·dx + b·dy, nx works out to a·area and ny to b·area.
  int64_t nx = dy1 * dz2 - dz1 * dy2;
  int64_t ny = dx2 * dz1 - dx1 * dz2;
  __int128 magnitude = area < 0 ? -area : area;
  int64_t whole = static_cast<int64_t>(magnitude >> 32);
  if (whole == 0) {
    s.dzdx = s.zStepY = 0;
    return;
  }
  auto gradient = [&](int64_t n) {
    // Dividing z/4096 by area/2^32 and then by 16 gives the depth change per whole pixel in z's
    // own units; the quotient truncates, and its sign is restored from n and the winding.
    int64_t q = (std::llabs(n) / whole) >> 4;
    return wrap(((n < 0) != (area < 0)) ? -q : q);
  };
  s.dzdx = gradient(nx);
  s.zStepY = gradient(ny);
}

// The last row of the z-buffer: per column, the plane's depth offset from
// column x0. Only the DC's own columns are written.
void fillColumnTable(const ZVGDC& dc, int32_t from, int32_t to, int32_t x0, int32_t dzdx) {
  int32_t pitch = dc.zwidth;
  int32_t rows = dc.dcRect.bottom - dc.dcRect.top;
  from = std::max(from, dc.dcRect.left);
  to = std::min(to, dc.dcRect.right);
  for (int32_t x = from; x < to; x++) {
    // The 16-bit buffer keeps offset >> 15, matching the zRow >> 15 that scanPortable adds to it;
    // the 32-bit buffer keeps the full offset.
    int64_t offset = (int64_t{x} - x0) * dzdx;
    // rows × pitch starts the extra row that ZVG_allocZBuffer adds below the DC's own rows.
    size_t i = size_t(rows) * pitch + size_t(x - dc.dcRect.left);
    if (dc.zbits == 16) {
      static_cast<uint16_t*>(dc.zbuffer)[i] =
          static_cast<uint16_t>(static_cast<uint64_t>(offset >> 15));
    } else {
      static_cast<uint32_t*>(dc.zbuffer)[i] = static_cast<uint32_t>(static_cast<uint64_t>(offset));
    }
  }
}

using Scanner = void (*)();

// Steps both chains down, handing each band between vertex rows to the
// scanner. Chain a is read over its first count records, chain b up to
// lengthB records.
template <class V>
void walkChains(const V* a, int32_t count, const V* b, int32_t lengthB, ZVGFix xoff, ZVGFix yoff,
                ZVGFix zoff, Scanner slot, Scanner portable) {
  ZVGDC& dc = ZVG_dc;
  // A non-zero write mode sets polygonState on the DC; while it stays set, shapes here and in
  // ZVG_scanPolygon take the portable path.
  if (dc.writeMode != 0) dc.polygonState = 1;
  // The bounding box is taken over chain a only, which in every caller here holds all of the
  // shape's vertices.
  int64_t xmin = a[0].x, xmax = a[0].x, ymin = a[0].y, ymax = a[0].y;
  for (int32_t i = 1; i < count; i++) {
    xmin = std::min<int64_t>(xmin, a[i].x);
    xmax = std::max<int64_t>(xmax, a[i].x);
    ymin = std::min<int64_t>(ymin, a[i].y);
    ymax = std::max<int64_t>(ymax, a[i].y);
  }
  // The driver's scanners do not clip: a shape that is not wholly inside the
  // clip rectangle (a row's margin for the offset rounding) takes the
  // portable ones, whoever called.
  const ZVGRect& clip = dc.clipAbs;
  bool inside = rnd(xmin + xoff) >= clip.left && rnd(xmax + xoff) <= clip.right &&
                rnd(ymin + yoff) - 1 >= clip.top && rnd(ymax + yoff) + 1 <= clip.bottom;
  Scanner scan = dc.polygonState || !inside ? portable : slot;

  int32_t pa = 0, pb = 0;
  Edge ea{}, eb{};
  // If either chain has no downward edge, as when all vertices share one row, nothing is drawn.
  if (!nextEdge(a, count, pa, ea) || !nextEdge(b, lengthB, pb, eb)) return;
  ZVGScanState& s = dc.scan;
  // The plane comes from the first left edge and the far end of the first right edge; for a
  // triangle with distinct top and middle rows, those are the top, middle and bottom vertices.
  if constexpr (kHasZ<V>) zGradients(s, a[pa], a[pa + 1], b[pb + 1]);
  seedLeft(s, a[pa], ea, xoff);
  seedRight(s, b[pb], eb, xoff);
  if constexpr (kHasZ<V>) {
    s.zRow = wrapAdd(a[pa].z, zoff);
    // The column table covers the box's columns as offsets from the first left vertex's column,
    // the column that zRow belongs to.
    fillColumnTable(dc, rnd(xmin + xoff), rnd(xmax + xoff), rnd(s.x1), s.dzdx);
  }
  s.y = rnd(int64_t{a[pa].y} + yoff);
  int32_t yPrev = a[pa].y;
  for (;;) {
    int32_t yA = a[pa + 1].y, yB = b[pb + 1].y;
    int32_t yEnd = std::min(yA, yB);
    // Band heights come from y values without the offset: a yPrev of 0x18000 and a yEnd of 0x50000
    // round to 2 and 5, giving three rows.
    s.count = rnd(yEnd) - rnd(yPrev);
    // The portable scanners draw s.count rows and leave the record stepped to the next row, which
    // the next band continues from.
    scan();
    // Whichever edge ended at yEnd is replaced and reseeded, and both may end on the same row;
    // either chain ending stops the walk.
    if (yA == yEnd) {
      pa++;
      if (!nextEdge(a, count, pa, ea)) return;
      seedLeft(s, a[pa], ea, xoff);
    }
    yPrev = yEnd;
    if (yB == yEnd) {
      pb++;
      if (!nextEdge(b, lengthB, pb, eb)) return;
      seedRight(s, b[pb], eb, xoff);
    }
  }
}

template <class V>
Scanner portableScanner();
template <class V>
Scanner slotScanner();

template <>
Scanner portableScanner<VF>() {
  return ZVG_swScanFlat;
}
template <>
Scanner slotScanner<VF>() {
  return ZVG_dc.r.active.trapezoid;
}
template <>
Scanner portableScanner<VC>() {
  return ZVG_swScanC;
}
template <>
Scanner slotScanner<VC>() {
  return ZVG_dc.r.cTrapezoid;
}
template <>
Scanner portableScanner<VRGB>() {
  return ZVG_swScanRGB;
}
template <>
Scanner slotScanner<VRGB>() {
  return ZVG_dc.r.rgbTrapezoid;
}
template <>
Scanner portableScanner<VZ>() {
  // The portable z scanner is chosen by buffer depth; zReady has already required 16 or 32.
  return ZVG_dc.zbits == 16 ? ZVG_swScanZ16 : ZVG_swScanZ32;
}
template <>
Scanner slotScanner<VZ>() {
  // Colour mode 1 takes the dither slot, which ZVG_installSoftwareRenderer fills with the portable
  // z scanner.
  return ZVG_dc.colorMode == 1 ? ZVG_dc.r.zActive.zTrapezoidRGBDither : ZVG_dc.r.zActive.zTrapezoid;
}
template <>
Scanner portableScanner<VCZ>() {
  return ZVG_dc.zbits == 16 ? ZVG_swScanCZ16 : ZVG_swScanCZ32;
}
template <>
Scanner slotScanner<VCZ>() {
  return ZVG_dc.r.zActive.zCTrapezoid;
}
template <>
Scanner portableScanner<VRGBZ>() {
  return ZVG_dc.zbits == 16 ? ZVG_swScanRGBZ16 : ZVG_swScanRGBZ32;
}
template <>
Scanner slotScanner<VRGBZ>() {
  return ZVG_dc.r.zActive.zRGBTrapezoid;
}

template <class V>
bool zReady() {
  if constexpr (kHasZ<V>) {
    return ZVG_dc.zbuffer && (ZVG_dc.zbits == 16 || ZVG_dc.zbits == 32);
  }
  return true;
}

template <class V>
V endMarker() {
  V v{};
  v.y = kChainEnd;
  return v;
}

// Sorted top, middle, bottom by y; equal y keep argument order.
template <class V>
void triangle(V t, V m, V b, ZVGFix xoff, ZVGFix yoff, ZVGFix zoff) {
  if (!zReady<V>()) return;
  // Three compare-and-swap steps sort the vertices by y.
  if (b.y < m.y) std::swap(m, b);
  if (m.y < t.y) std::swap(t, m);
  if (b.y < m.y) std::swap(m, b);
  // Chain a runs top, middle, bottom. Chain b takes the long edge from top to bottom; its next
  // edge, bottom to middle, goes up (or is flat and then meets the end record), which ends it.
  // Which chain is the left side is not fixed, so the scanners order each row's ends.
  const V chainA[3] = {t, m, b};
  const V chainB[4] = {t, b, m, endMarker<V>()};
  walkChains(chainA, 3, chainB, 4, xoff, yoff, zoff, slotScanner<V>(), portableScanner<V>());
}

template <class V>
void flatQuad(const V (&v)[4], ZVGFix xoff, ZVGFix yoff, ZVGFix zoff) {
  if (!zReady<V>()) return;
  // Both chains start at the topmost vertex, the first on ties; chain a goes forward round the
  // quad and chain b backward, each until it turns upward.
  int32_t top = 0;
  for (int32_t i = 1; i < 4; i++)
    if (v[i].y < v[top].y) top = i;
  V chainA[4], chainB[5];
  for (int32_t i = 0; i < 4; i++) {
    chainA[i] = v[(top + i) % 4];
    chainB[i] = v[(top + 4 - i) % 4];
  }
  chainB[4] = endMarker<V>();
  walkChains(chainA, 4, chainB, 5, xoff, yoff, zoff, slotScanner<V>(), portableScanner<V>());
}

// ---- portable scanners ----

struct SavedColor {
  // Restores color and colorPixel on exit, since the indexed and RGB paths overwrite them for
  // every pixel.
  ZVGColor color, pixel;
  SavedColor() : color(ZVG_dc.color), pixel(ZVG_dc.colorPixel) {}
  ~SavedColor() {
    ZVG_dc.color = color;
    ZVG_dc.colorPixel = pixel;
  }
};

// With redAdjust 3, redMask 0x1F and redPos 11, a red of 200.0 (0xC80000) gives (200 >> 3) & 31 =
// 25, placed at 25 << 11.
uint32_t packRGB(const ZVGPixelFormat& pf, int64_t r, int64_t g, int64_t b) {
  auto channel = [](int64_t v, int32_t adjust, int32_t mask, int32_t pos) {
    uint32_t c = static_cast<uint32_t>((v >> 16) & 255);
    return ((c >> adjust) & static_cast<uint32_t>(mask)) << pos;
  };
  return channel(r, pf.redAdjust, pf.redMask, pf.redPos) |
         channel(g, pf.greenAdjust, pf.greenMask, pf.greenPos) |
         channel(b, pf.blueAdjust, pf.blueMask, pf.bluePos);
}

// Above 8 bits per pixel the packed value is the pixel itself; at 8 or fewer it goes through color
// and putPixelRGB.
void putRGB(ZVGDC& dc, int32_t x, int32_t y, uint32_t packed) {
  if (dc.bitsPerPixel > 8) {
    dc.colorPixel = packed;
    dc.r.putPixel(x, y);
  } else {
    dc.color = packed;
    dc.r.putPixelRGB(x, y);
  }
}

void putIndex(ZVGDC& dc, int32_t x, int32_t y, int64_t c) {
  // The index is the 16.16 value's integer part; above 8 bits per pixel its low byte selects a
  // palette word.
  uint32_t index = static_cast<uint32_t>(c >> 16);
  dc.colorPixel =
      dc.bitsPerPixel <= 8 ? index : ZVG_paletteWord(&dc, static_cast<int32_t>(index & 0xFF));
  dc.r.putPixel(x, y);
}

enum class Shade { Flat, Index, RGB };

// One scanner for the shaded and depth-tested kinds; ZB is 0 without depth,
// else 16 or 32.
template <Shade K, int ZB>
void scanPortable() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  const ZVGRect clip = dc.clipAbs;
  SavedColor saved;
  size_t zRows = size_t(dc.dcRect.bottom - dc.dcRect.top);
  // Rows outside the clip are still stepped at the end of the loop, so the edges stay in step.
  for (; s.count > 0; s.count--) {
    if (s.y >= clip.top && s.y < clip.bottom) {
      int32_t xa = rnd(s.x1), xb = rnd(s.x2);
      int64_t a[3] = {}, b[3] = {};
      if constexpr (K == Shade::Index) {
        a[0] = s.c1;
        b[0] = s.c2;
      } else if constexpr (K == Shade::RGB) {
        a[0] = s.red1, a[1] = s.green1, a[2] = s.blue1;
        b[0] = s.red2, b[1] = s.green2, b[2] = s.blue2;
      }
      // Swapping the ends together with their shading makes the values run left to right.
      if (xb < xa) {
        std::swap(xa, xb);
        for (int i = 0; i < 3; i++) std::swap(a[i], b[i]);
      }
      int64_t w = int64_t{xb} - xa + 1;
      int64_t step[3];
      // From xa 10 to xb 13 (w 4), a red going from 0 to 0x40000 steps 0x10000 per pixel; with a
      // clip.left of 12, the start moves on two steps, to 2.0.
      for (int i = 0; i < 3; i++) step[i] = w <= 1 ? b[i] - a[i] : (b[i] - a[i]) / w;
      int32_t start = std::max(xa, clip.left), end = std::min(xb, clip.right);
      // Columns from start up to, but not including, end are drawn.
      for (int i = 0; i < 3; i++) a[i] += step[i] * (int64_t{start} - xa);
      for (int32_t x = start; x < end; x++) {
        bool draw = true;
        if constexpr (ZB != 0) {
          size_t row = size_t(s.y - dc.dcRect.top) * size_t(dc.zwidth);
          size_t col = size_t(x - dc.dcRect.left);
          size_t table = zRows * size_t(dc.zwidth) + col;
          if constexpr (ZB == 16) {
            auto* z = static_cast<uint16_t*>(dc.zbuffer);
            // Depth is the row's zRow plus the column's offset from the table row; the pixel is
            // drawn only if that depth is greater than the stored one, which it then replaces.
            auto depth = static_cast<uint16_t>((s.zRow >> 15) + z[table]);
            draw = depth > z[row + col];
            if (draw) z[row + col] = depth;
          } else {
            auto* z = static_cast<uint32_t*>(dc.zbuffer);
            uint32_t depth = static_cast<uint32_t>(s.zRow) + z[table];
            draw = depth > z[row + col];
            if (draw) z[row + col] = depth;
          }
        }
        if (draw) {
          if constexpr (K == Shade::RGB) {
            putRGB(dc, x, s.y, packRGB(dc.pf, a[0], a[1], a[2]));
          } else if constexpr (K == Shade::Index) {
            putIndex(dc, x, s.y, a[0]);
          } else if (dc.colorMode == 1) {
            dc.r.putPixelRGB(x, s.y);
          } else {
            dc.r.putPixel(x, s.y);
          }
        }
        for (int i = 0; i < 3; i++) a[i] += step[i];
      }
    }
    // Steps the record to the next row, on skipped rows too.
    zvgpix::advanceRow<true, true, true>(s);
  }
}

// ---- general polygon ----

struct PolyEdge {
  int32_t next;  // index, -1 ends a list
  // x is the current column, xStep the whole columns per row and dir ±1; err is an error term
  // raised by errInc each row and lowered by errDec on a carry; lines counts the rows left.
  int32_t x, yTop, xStep, dir, err, errInc, errDec, lines;
};
// Fixes the edge record at nine 32-bit words.
static_assert(sizeof(PolyEdge) == 36);

}  // namespace

// Draws one scanLine per row inside the clip rows, cut to the clip columns; a cut that leaves
// nothing draws nothing.
void ZVG_swScanFlat() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  const ZVGRect clip = dc.clipAbs;
  for (; s.count > 0; s.count--) {
    if (s.y >= clip.top && s.y < clip.bottom) {
      // Either edge may be the left one: order before cutting to the clip.
      int32_t xa = rnd(s.x1), xb = rnd(s.x2);
      if (xb < xa) std::swap(xa, xb);
      xa = std::max(xa, clip.left);
      xb = std::min(xb, clip.right);
      if (xa < xb) dc.r.active.scanLine(s.y, xa, xb);
    }
    // Edges and y step on every row, whether drawn or not.
    s.x1 = wrapAdd(s.x1, s.dx1);
    s.x2 = wrapAdd(s.x2, s.dx2);
    s.y++;
  }
}

void ZVG_swScanC() {
  scanPortable<Shade::Index, 0>();
}
void ZVG_swScanRGB() {
  scanPortable<Shade::RGB, 0>();
}
void ZVG_swScanZ16() {
  scanPortable<Shade::Flat, 16>();
}
void ZVG_swScanZ32() {
  scanPortable<Shade::Flat, 32>();
}
void ZVG_swScanCZ16() {
  scanPortable<Shade::Index, 16>();
}
void ZVG_swScanCZ32() {
  scanPortable<Shade::Index, 32>();
}
void ZVG_swScanRGBZ16() {
  scanPortable<Shade::RGB, 16>();
}
void ZVG_swScanRGBZ32() {
  scanPortable<Shade::RGB, 32>();
}

void ZVG_swTriangle(const ZVGFixPoint* p0, const ZVGFixPoint* p1, const ZVGFixPoint* p2,
                    ZVGFix xOffset, ZVGFix yOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, 0);
}
void ZVG_swCTriangle(const ZVGFixPointC* p0, const ZVGFixPointC* p1, const ZVGFixPointC* p2,
                     ZVGFix xOffset, ZVGFix yOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, 0);
}
void ZVG_swRGBTriangle(const ZVGFixPointRGB* p0, const ZVGFixPointRGB* p1, const ZVGFixPointRGB* p2,
                       ZVGFix xOffset, ZVGFix yOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, 0);
}
void ZVG_swZTriangle(const ZVGFixPointZ* p0, const ZVGFixPointZ* p1, const ZVGFixPointZ* p2,
                     ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, zOffset);
}
void ZVG_swCZTriangle(const ZVGFixPointCZ* p0, const ZVGFixPointCZ* p1, const ZVGFixPointCZ* p2,
                      ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, zOffset);
}
void ZVG_swRGBZTriangle(const ZVGFixPointRGBZ* p0, const ZVGFixPointRGBZ* p1,
                        const ZVGFixPointRGBZ* p2, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  triangle(toV(*p0), toV(*p1), toV(*p2), xOffset, yOffset, zOffset);
}

void ZVG_swQuad(const ZVGFixPoint* p0, const ZVGFixPoint* p1, const ZVGFixPoint* p2,
                const ZVGFixPoint* p3, ZVGFix xOffset, ZVGFix yOffset) {
  const VF v[4] = {toV(*p0), toV(*p1), toV(*p2), toV(*p3)};
  flatQuad(v, xOffset, yOffset, 0);
}
void ZVG_swZQuad(const ZVGFixPointZ* p0, const ZVGFixPointZ* p1, const ZVGFixPointZ* p2,
                 const ZVGFixPointZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  const VZ v[4] = {toV(*p0), toV(*p1), toV(*p2), toV(*p3)};
  flatQuad(v, xOffset, yOffset, zOffset);
}
void ZVG_swCQuad(const ZVGFixPointC* p0, const ZVGFixPointC* p1, const ZVGFixPointC* p2,
                 const ZVGFixPointC* p3, ZVGFix xOffset, ZVGFix yOffset) {
  // Shaded quads are split along the p0–p2 diagonal into two triangles, while flat and z quads go
  // through flatQuad as one shape.
  ZVG_swCTriangle(p0, p1, p2, xOffset, yOffset);
  ZVG_swCTriangle(p0, p2, p3, xOffset, yOffset);
}
void ZVG_swRGBQuad(const ZVGFixPointRGB* p0, const ZVGFixPointRGB* p1, const ZVGFixPointRGB* p2,
                   const ZVGFixPointRGB* p3, ZVGFix xOffset, ZVGFix yOffset) {
  ZVG_swRGBTriangle(p0, p1, p2, xOffset, yOffset);
  ZVG_swRGBTriangle(p0, p2, p3, xOffset, yOffset);
}
void ZVG_swCZQuad(const ZVGFixPointCZ* p0, const ZVGFixPointCZ* p1, const ZVGFixPointCZ* p2,
                  const ZVGFixPointCZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  ZVG_swCZTriangle(p0, p1, p2, xOffset, yOffset, zOffset);
  ZVG_swCZTriangle(p0, p2, p3, xOffset, yOffset, zOffset);
}
void ZVG_swRGBZQuad(const ZVGFixPointRGBZ* p0, const ZVGFixPointRGBZ* p1, const ZVGFixPointRGBZ* p2,
                    const ZVGFixPointRGBZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset) {
  ZVG_swRGBZTriangle(p0, p1, p2, xOffset, yOffset, zOffset);
  ZVG_swRGBZTriangle(p0, p2, p3, xOffset, yOffset, zOffset);
}

void ZVG_swConvexPolygon(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                         ZVGFix yOffset) {
  // Fewer than three vertices draw nothing.
  if (count < 3) return;
  // Both chains with their end records, checked against the buffer first.
  size_t records = size_t(count) + 1;
  // One scratch block holds chain a and then chain b, count + 1 records each.
  auto* chains = static_cast<VF*>(ZVG_scratchFront(2 * records * sizeof(VF)));
  auto vertex = [&](int32_t i) {
    ZVGFixPoint p;
    // Vertices lie stride bytes apart; memcpy reads each one whatever its alignment.
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(verts) + intptr_t{i} * stride, sizeof p);
    return toV(p);
  };
  int32_t top = 0;
  int32_t topY = vertex(0).y;
  for (int32_t i = 1; i < count; i++) {
    int32_t y = vertex(i).y;
    if (y < topY) {
      topY = y;
      top = i;
    }
  }
  VF* chainA = chains;
  VF* chainB = chains + records;
  for (int32_t i = 0; i < count; i++) {
    chainA[i] = vertex((top + i) % count);
    chainB[i] = vertex((top + count - i) % count);
  }
  chainA[count] = endMarker<VF>();
  chainB[count] = endMarker<VF>();
  // Chain a is bounded by count, so only chain b relies on its end record to stop.
  walkChains(chainA, count, chainB, count + 1, xOffset, yOffset, 0, slotScanner<VF>(),
             portableScanner<VF>());
}

void ZVG_scanPolygon(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                     ZVGFix yOffset) {
  if (count <= 0) return;
  // Edge i is written only after vertex i has been read, so the table may
  // grow into integer points that the caller converted at the top.
  auto* edges = static_cast<PolyEdge*>(ZVG_scratchBehindItems(
      size_t(count), sizeof(PolyEdge), verts, stride > 0 ? size_t(stride) : 0));
  ZVGDC& dc = ZVG_dc;
  auto vertex = [&](int32_t i) {
    ZVGFixPoint p;
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(verts) + intptr_t{i} * stride, sizeof p);
    return std::pair<int32_t, int32_t>(rnd(int64_t{p.x} + xOffset), rnd(int64_t{p.y} + yOffset));
  };
  int32_t global = -1;
  int32_t used = 0;
  int32_t ymin = INT32_MAX, ymax = INT32_MIN, xmin = INT32_MAX, xmax = INT32_MIN;
  // Edges run from each vertex to the one before it, starting with last-to-first; positions are
  // offset and rounded to whole pixels.
  auto [px, py] = vertex(count - 1);
  for (int32_t i = 0; i < count; i++) {
    auto [qx, qy] = vertex(i);
    xmin = std::min({xmin, px, qx});
    xmax = std::max({xmax, px, qx});
    ymin = std::min({ymin, py, qy});
    ymax = std::max({ymax, py, qy});
    int32_t x0 = px, y0 = py, x1 = qx, y1 = qy;
    px = qx;
    py = qy;
    // Horizontal edges add no crossings and are skipped; the rest are stored top to bottom.
    if (y0 == y1) continue;
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    PolyEdge& e = edges[used];
    // For an edge from (0,0) to (7,3): lines is 3, adx 7, xStep 2, errInc 1 and err 0, so rows 0,
    // 1 and 2 get x values 0, 3 (2 plus a carry) and 5.
    e.lines = e.errDec = y1 - y0;
    int32_t dx = x1 - x0;
    int32_t adx = std::abs(dx);
    e.dir = dx >= 1 ? 1 : -1;
    // A leftward edge starts its error at 1 - lines, so it carries one step later than a rightward
    // one.
    e.err = dx < 0 ? 1 - e.lines : 0;
    if (e.lines < adx) {
      e.xStep = (adx / e.lines) * e.dir;
      e.errInc = adx % e.lines;
    } else {
      e.xStep = 0;
      e.errInc = adx;
    }
    e.x = x0;
    e.yTop = y0;
    // Ordered by top row, then x, behind equal ones.
    int32_t* link = &global;
    // The global list is ordered by top row, then x; a new edge goes behind any equal ones.
    while (*link >= 0 &&
           (edges[*link].yTop < e.yTop || (edges[*link].yTop == e.yTop && edges[*link].x <= e.x)))
      link = &edges[*link].next;
    e.next = *link;
    *link = used;
    used++;
  }
  // With no edge that has height, nothing is drawn.
  if (global < 0) return;
  const ZVGRect& clip = dc.clipAbs;
  // Any part of the box outside the clip, or a set polygonState, sends every span through the
  // clipping device routine.
  bool clipped = dc.polygonState || xmin < clip.left || xmax > clip.right || ymin < clip.top ||
                 ymax > clip.bottom;
  int32_t active = -1;
  // Rows run from the first edge's top until both lists are empty; a row with no active edges
  // draws nothing.
  for (int32_t y = edges[global].yTop; global >= 0 || active >= 0; y++) {
    while (global >= 0 && edges[global].yTop == y) {
      int32_t e = global;
      global = edges[e].next;
      int32_t* link = &active;
      while (*link >= 0 && edges[*link].x < edges[e].x) link = &edges[*link].next;
      edges[e].next = *link;
      *link = e;
    }
    // Active edges are taken in pairs, first with second and third with fourth, giving even-odd
    // fill; an unpaired last edge draws nothing.
    for (int32_t e = active; e >= 0 && edges[e].next >= 0; e = edges[edges[e].next].next) {
      int32_t x1 = edges[e].x, x2 = edges[edges[e].next].x;
      if (clipped) {
        ZVG_scanLineDevice(y, x1, x2);
      } else {
        dc.r.active.scanLine(y, x1, x2);
      }
    }
    for (int32_t* link = &active; *link >= 0;) {
      PolyEdge& e = edges[*link];
      // An edge is dropped after lines rows, so it covers rows yTop through yTop + lines - 1, and
      // its bottom row is left to the next edge.
      if (--e.lines == 0) {
        *link = e.next;
        continue;
      }
      e.x += e.xStep;
      e.err += e.errInc;
      if (e.err > 0) {
        e.x += e.dir;
        e.err -= e.errDec;
      }
      link = &e.next;
    }
    // Edges can cross, so a bubble sort restores x order before the next row.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int32_t* link = &active; *link >= 0 && edges[*link].next >= 0;
           link = &edges[*link].next) {
        int32_t a = *link, b = edges[a].next;
        if (edges[a].x > edges[b].x) {
          edges[a].next = edges[b].next;
          edges[b].next = a;
          *link = b;
          swapped = true;
        }
      }
    }
  }
}

int32_t ZVG_allocZBuffer(ZVGDC* dc, int32_t bits) {
  ZVG_setResult(ZVG_RESULT_OK);
  // The block is authoritative while a DC is current.
  ZVGDC* owner = dc == &ZVG_dc ? ZVG_currentDC : dc;
  bool current = owner && owner == ZVG_currentDC;
  if (current) *owner = ZVG_dc;
  ZVGDC* t = owner ? owner : dc;
  // The DC needs at least 8 bits per pixel and one of flag bits 0 and 1.
  if (t->bitsPerPixel < 8 || !(t->flags & 3)) return 0;
  // An existing buffer succeeds only if its depth matches the request.
  if (t->zbuffer) return t->zbits == bits ? 1 : 0;
  if (bits != 16 && bits != 32) return 0;
  int32_t pitch = t->dcRect.right - t->dcRect.left;
  // One row is added for the column depth table: a 640 by 480 DC at 16 bits takes 481 × 640 × 2 =
  // 615680 bytes.
  int32_t rows = t->dcRect.bottom - t->dcRect.top + 1;
  if (pitch <= 0 || rows <= 1) return 0;
  void* z = ZVG_calloc(size_t(rows) * size_t(pitch), bits == 16 ? 2 : 4);
  if (!z) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  t->zbuffer = z;
  t->zbits = bits;
  t->zwidth = pitch;
  // Later z shapes on this DC use the slot set for the chosen depth.
  t->r.zActive = bits == 16 ? t->r.z16 : t->r.z32;
  t->flags = (t->flags | ZVG_FLAG_ZBUFFER) & ~ZVG_FLAG_ZBUFFER_NOT_OWNED;
  if (current) ZVG_dc = *owner;
  return 1;
}

void ZVG_installSoftwareRenderer(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  r.complexPolygon = ZVG_scanPolygon;
  r.convexPolygon = ZVG_swConvexPolygon;
  r.convexPolygonRGB = ZVG_swConvexPolygon;
  r.triangle = ZVG_swTriangle;
  r.cTriangle = ZVG_swCTriangle;
  r.rgbTriangle = ZVG_swRGBTriangle;
  r.quad = ZVG_swQuad;
  r.cQuad = ZVG_swCQuad;
  r.rgbQuad = ZVG_swRGBQuad;
  r.zbufferAlloc = ZVG_allocZBuffer;
  // At 8 bits per pixel the RGB-dither slots draw flat triangles and quads.
  if (dc->bitsPerPixel == 8) {
    r.triangleRGBDither = ZVG_swTriangle;
    r.quadRGBDither = ZVG_swQuad;
  }
  for (int depth : {16, 32}) {
    ZVGZSet& z = depth == 16 ? r.z16 : r.z32;
    z.zTriangle = ZVG_swZTriangle;
    z.zCTriangle = ZVG_swCZTriangle;
    z.zRGBTriangle = ZVG_swRGBZTriangle;
    z.zQuad = ZVG_swZQuad;
    z.zCQuad = ZVG_swCZQuad;
    z.zRGBQuad = ZVG_swRGBZQuad;
    if (dc->bitsPerPixel == 8) {
      z.zTriangleRGBDither = ZVG_swZTriangle;
      z.zQuadRGBDither = ZVG_swZQuad;
    }
    // The driver's z scanners go into the other trapezoid slots; a
    // true-colour DC in colour mode 1 keeps this portable one.
    z.zTrapezoidRGBDither = depth == 16 ? ZVG_swScanZ16 : ZVG_swScanZ32;
  }
}

void ZVG_installLowDepthRenderer(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  r.complexPolygon = ZVG_scanPolygon;
  r.convexPolygon = ZVG_swConvexPolygon;
  r.triangle = ZVG_swTriangle;
  r.quad = ZVG_swQuad;
  r.zbufferAlloc = ZVG_allocZBuffer;
  // Every variant table's trapezoid slot gets the flat scanner.
  for (ZVGVariantTable& t : r.variant) t.trapezoid = ZVG_swScanFlat;
}
