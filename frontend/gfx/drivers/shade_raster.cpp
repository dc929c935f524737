// RGB-shaded lines and trapezoids, one set per pixel layout, and the
// z-buffered lines, trapezoids and clears, one set per depth. The layout's
// set is picked when the vector is filled, so no inner loop tests a layout.
//
// Every depth test here compares unsigned: greater is nearer, equal fails.
// A 16-bit entry holds depth >> 15, so the whole range 0..65535 is usable
// and flat and shaded primitives can share one z-buffer.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/fixed.h"

namespace {

using namespace zvgpix;

// ---- pixel stores of the layouts, from 8.16 components ----

inline uint32_t ch(uint32_t v) {
  return (v >> 16) & 0xFF;
}

struct Argb {
  static constexpr int B = 4;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<4>(p, ch(r) << 16 | ch(g) << 8 | ch(b));
  }
};
struct Abgr {
  static constexpr int B = 4;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<4>(p, ch(b) << 16 | ch(g) << 8 | ch(r));
  }
};
struct Rgba {
  static constexpr int B = 4;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<4>(p, ch(r) << 24 | ch(g) << 16 | ch(b) << 8);
  }
};
struct Bgra {
  static constexpr int B = 4;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<4>(p, ch(b) << 24 | ch(g) << 16 | ch(r) << 8);
  }
};
struct Rgb24 {
  static constexpr int B = 3;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    p[0] = static_cast<uint8_t>(ch(b));
    p[1] = static_cast<uint8_t>(ch(g));
    p[2] = static_cast<uint8_t>(ch(r));
  }
};
struct Bgr24 {
  static constexpr int B = 3;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    p[0] = static_cast<uint8_t>(ch(r));
    p[1] = static_cast<uint8_t>(ch(g));
    p[2] = static_cast<uint8_t>(ch(b));
  }
};
// The 16-bit fields are the top bits of each component's integer part.
struct P565 {
  static constexpr int B = 2;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<2>(p, ((r >> 19) & 0x1F) << 11 | ((g >> 18) & 0x3F) << 5 | ((b >> 19) & 0x1F));
  }
};
struct P555 {
  static constexpr int B = 2;
  static void put(uint8_t* p, int32_t, uint32_t r, uint32_t g, uint32_t b) {
    store<2>(p, ((r >> 19) & 0x1F) << 10 | ((g >> 19) & 0x1F) << 5 | ((b >> 19) & 0x1F));
  }
};
// The halftone cube index, dithered at the pixel's own position. These
// routines read the threshold matrix with row and column exchanged against
// the put-pixel rule: row = the low bits of the pixel's address, column =
// y & 7 (ZVG_ditherIndex takes the column first, then the row).
struct Dither8 {
  static constexpr int B = 1;
  static void put(uint8_t* p, int32_t y, uint32_t r, uint32_t g, uint32_t b) {
    *p = ZVG_ditherIndex(static_cast<int32_t>(ch(r)), static_cast<int32_t>(ch(g)),
                         static_cast<int32_t>(ch(b)), y & 7,
                         static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) & 7));
  }
};

// ---- z-buffer access ----

// ZB: 0 no depth buffer, else 16 or 32 bits per entry.
template <int ZB>
using ZEntry = std::conditional_t<ZB == 32, uint32_t, uint16_t>;

// The current DC's z-buffer: entry (x, y) lies at (y - top) * pitch +
// (x - left); the row after the last holds the per-column depth table.
template <int ZB>
struct ZBuf {
  using Z = ZEntry<ZB>;
  Z* base = nullptr;
  intptr_t pitch = 0, left = 0, top = 0;
  const Z* table = nullptr;

  explicit ZBuf(const ZVGDC& dc) {
    if constexpr (ZB != 0) {
      base = static_cast<Z*>(dc.zbuffer);
      pitch = dc.zwidth;
      left = dc.dcRect.left;
      top = dc.dcRect.top;
      table = base + (intptr_t{dc.dcRect.bottom} - top) * pitch;
    }
  }
  Z* at(int32_t x, int32_t y) const { return base + (y - top) * pitch + (x - left); }
  // The depth of column x on a row at zRow.
  Z depth(int32_t x, int32_t zRow) const {
    if constexpr (ZB == 16) {
      return static_cast<Z>(table[x - left] + (zRow >> 15));
    } else {
      return static_cast<Z>(table[x - left] + static_cast<uint32_t>(zRow));
    }
  }
};

// Writes depth and returns true when it is nearer than the entry.
template <class Z>
inline bool zPass(Z* e, Z depth) {
  if (depth <= *e) return false;
  *e = depth;
  return true;
}

// The 16-bit form of a 32-bit depth.
inline uint16_t depth16(ZVGFix z) {
  return static_cast<uint16_t>(static_cast<uint32_t>(z) >> 15);
}

inline ZVGFix diff(ZVGFix a, ZVGFix b) {
  return static_cast<ZVGFix>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}

inline int32_t majorOf(const ZVGLineWalk& w) {
  return static_cast<int32_t>(std::min<int64_t>(w.major, INT32_MAX));
}

// Runs plot(p, zEntry, y) along the walk, stepping the pixel and the
// z-buffer entry together; ZB 0 passes a null entry.
template <int B, int ZB, class Plot>
void walk(const ZVGLineWalk& w, Plot plot) {
  const ZVGDC& dc = ZVG_dc;
  ZBuf<ZB> zb(dc);
  uint8_t* p = address<B>(dc, w.x, w.y);
  ZEntry<ZB>* z = ZB ? zb.at(w.x, w.y) : nullptr;
  const intptr_t row = intptr_t{dc.bytesPerLine} * w.yStep;
  const intptr_t zrow = zb.pitch * w.yStep;
  int32_t y = w.y;
  int64_t d = w.d, minorSteps = w.minorSteps;
  for (int64_t i = 0; i < w.pixels; i++) {
    plot(p, z, y);
    if (w.yMajor) {
      p += row;
      if constexpr (ZB != 0) z += zrow;
      y += w.yStep;
    } else {
      p += B;
      if constexpr (ZB != 0) z++;
    }
    if (d > 0 && minorSteps > 0) {
      minorSteps--;
      if (w.yMajor) {
        p += B;
        if constexpr (ZB != 0) z++;
      } else {
        p += row;
        if constexpr (ZB != 0) z += zrow;
        y += w.yStep;
      }
      d += w.incBoth;
    } else {
      d += w.incMinor;
    }
  }
}

// ---- RGB-shaded lines and trapezoids ----

// Ends that coincide in 16.16 have no extent to divide by: the walk draws
// one pixel, with the first end's colour and depth.
template <class P, int ZB>
void rgbLine(ZVGFix x1, ZVGFix y1, ZVGFix z1, ZVGFix r1, ZVGFix g1, ZVGFix b1, ZVGFix x2, ZVGFix y2,
             ZVGFix z2, ZVGFix r2, ZVGFix g2, ZVGFix b2) {
  const ZVGLineWalk w = ZVG_setupLineWalk(x1, y1, x2, y2, true);
  const int32_t major = majorOf(w);
  auto step = [major](ZVGFix a, ZVGFix b) {
    return major ? static_cast<uint32_t>(ZVG_fixDiv(diff(a, b), major)) : 0u;
  };
  uint32_t r = static_cast<uint32_t>(r1), g = static_cast<uint32_t>(g1),
           b = static_cast<uint32_t>(b1);
  const uint32_t dr = step(r1, r2), dg = step(g1, g2), db = step(b1, b2);
  const int32_t dzFull = major ? ZVG_fixDivSplit(diff(z1, z2), major) : 0;
  ZEntry<ZB> z{}, dz{};
  if constexpr (ZB == 16) {
    z = depth16(z1);
    dz = static_cast<uint16_t>(dzFull >> 15);
  } else if constexpr (ZB == 32) {
    z = static_cast<uint32_t>(z1);
    dz = static_cast<uint32_t>(dzFull);
  }
  walk<P::B, ZB>(w, [&](uint8_t* p, ZEntry<ZB>* e, int32_t y) {
    if (ZB == 0 || zPass(e, z)) P::put(p, y, r, g, b);
    r += dr;
    g += dg;
    b += db;
    z = static_cast<ZEntry<ZB>>(z + dz);
  });
}

template <class P>
void rgbLineFlat(ZVGFix x1, ZVGFix y1, ZVGFix r1, ZVGFix g1, ZVGFix b1, ZVGFix x2, ZVGFix y2,
                 ZVGFix r2, ZVGFix g2, ZVGFix b2) {
  rgbLine<P, 0>(x1, y1, 0, r1, g1, b1, x2, y2, 0, r2, g2, b2);
}

template <class P, int ZB>
void rgbLineZ(const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2) {
  rgbLine<P, ZB>(v1->x, v1->y, v1->z, v1->r, v1->g, v1->b, v2->x, v2->y, v2->z, v2->r, v2->g,
                 v2->b);
}

// The 8-bit flat dithered z line: the RGB colour of colour mode 1 on both ends.
template <int ZB>
void ditherLineZ(const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2) {
  const uint32_t rgb = ZVG_dc.color;
  const auto r = static_cast<ZVGFix>((rgb >> 16 & 0xFF) << 16);
  const auto g = static_cast<ZVGFix>((rgb >> 8 & 0xFF) << 16);
  const auto b = static_cast<ZVGFix>((rgb & 0xFF) << 16);
  rgbLine<Dither8, ZB>(v1->x, v1->y, v1->z, r, g, b, v2->x, v2->y, v2->z, r, g, b);
}

template <class P, int ZB>
void rgbTrapezoid() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  const ZBuf<ZB> zb(dc);
  for (; s.count > 0; s.count--) {
    int32_t a = nearest(s.x1), b = nearest(s.x2);
    int32_t from[3] = {s.red1, s.green1, s.blue1}, to[3] = {s.red2, s.green2, s.blue2};
    int32_t start = a, n = b - a;
    if (n < 0) {
      start = b;
      n = a - b;
      std::swap(from, to);
    }
    if (n > 0) {
      // Divided by n + 1 while n pixels are drawn: the row never reaches
      // its end colour.
      uint32_t c[3], inc[3];
      for (int k = 0; k < 3; k++) {
        c[k] = static_cast<uint32_t>(from[k]);
        inc[k] = static_cast<uint32_t>((int64_t{to[k]} - from[k]) / (int64_t{n} + 1));
      }
      uint8_t* p = address<P::B>(dc, start, s.y);
      ZEntry<ZB>* z = ZB ? zb.at(start, s.y) : nullptr;
      for (int32_t x = start; x < start + n; x++, p += P::B) {
        if constexpr (ZB == 0) {
          P::put(p, s.y, c[0], c[1], c[2]);
        } else {
          if (zPass(z, zb.depth(x, s.zRow))) P::put(p, s.y, c[0], c[1], c[2]);
          z++;
        }
        for (int k = 0; k < 3; k++) c[k] += inc[k];
      }
    }
    advanceRow<true, false, ZB != 0>(s);
  }
}

// The 8-bit flat dithered z trapezoid: the colour's eight halftone indices
// are worked out once per row, by the low bits of the pixel address.
template <int ZB>
void ditherTrapezoidZ() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  const ZBuf<ZB> zb(dc);
  const uint32_t rgb = dc.color;
  for (; s.count > 0; s.count--) {
    int32_t l = nearest(s.x1), r = nearest(s.x2);
    if (r < l) std::swap(l, r);
    if (l < r) {
      uint8_t index[8];
      // Matrix row by address, column by y, as the dithered lines.
      for (int32_t a = 0; a < 8; a++) index[a] = ZVG_halftoneIndex(rgb, s.y & 7, a);
      uint8_t* p = address<1>(dc, l, s.y);
      ZEntry<ZB>* z = zb.at(l, s.y);
      for (int32_t x = l; x < r; x++, p++, z++) {
        if (zPass(z, zb.depth(x, s.zRow))) *p = index[reinterpret_cast<uintptr_t>(p) & 7];
      }
    }
    advanceRow<false, false, true>(s);
  }
}

// ---- z-buffer entries by depth ----

template <int ZB>
void zClear(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t z) {
  if (!dc->zbuffer || left >= right || top >= bottom) return;
  using Z = ZEntry<ZB>;
  const Z value = ZB == 16 ? static_cast<Z>(z >> 15) : static_cast<Z>(z);
  const ZBuf<ZB> zb(*dc);
  const size_t width = size_t(right - left);
  // Whole rows with nothing between them are one run.
  if (width == size_t(zb.pitch)) {
    std::fill_n(zb.at(left, top), width * size_t(bottom - top), value);
    return;
  }
  for (int32_t y = top; y < bottom; y++) std::fill_n(zb.at(left, y), width, value);
}

// The foreground pixel value, or the shade of a colour index.
template <int B, bool Shaded>
inline void plotIndexed(uint8_t* p, const ZVGDC& dc, uint32_t fg, uint32_t c) {
  if constexpr (!Shaded) {
    store<B>(p, fg);
  } else if constexpr (B == 1) {
    *p = static_cast<uint8_t>(c >> 16);
  } else {
    // The shade table has 256 entries.
    store<B>(p, ZVG_paletteWord(&dc, static_cast<int32_t>((c >> 16) & 0xFF)));
  }
}

template <int B, int ZB, bool Shaded>
void zLine(ZVGFix x1, ZVGFix y1, ZVGFix z1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix z2, ZVGFix c2) {
  const ZVGDC& dc = ZVG_dc;
  const ZVGLineWalk w = ZVG_setupLineWalk(x1, y1, x2, y2, false);
  const int64_t major = w.major;
  const int64_t dzWhole = int64_t{z2} - z1;
  ZEntry<ZB> z, dz;
  if constexpr (ZB == 16) {
    z = depth16(z1);
    dz = static_cast<uint16_t>(major ? (dzWhole * 16 / major) >> 3 : 0);
  } else {
    z = static_cast<uint32_t>(z1);
    dz = static_cast<uint32_t>(major ? dzWhole * 65536 / major : 0);
  }
  uint32_t c = static_cast<uint32_t>(c1);
  const auto dc1 = static_cast<uint32_t>(major ? (int64_t{c2} - c1) * 65536 / major : 0);
  const uint32_t fg = dc.colorPixel;
  walk<B, ZB>(w, [&](uint8_t* p, ZEntry<ZB>* e, int32_t) {
    if (zPass(e, z)) plotIndexed<B, Shaded>(p, dc, fg, c);
    z = static_cast<ZEntry<ZB>>(z + dz);
    c += dc1;
  });
}

template <int B, int ZB>
void zLineFlat(const ZVGFixPointZ* v1, const ZVGFixPointZ* v2) {
  zLine<B, ZB, false>(v1->x, v1->y, v1->z, 0, v2->x, v2->y, v2->z, 0);
}

template <int B, int ZB>
void zLineShaded(const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2) {
  zLine<B, ZB, true>(v1->x, v1->y, v1->z, v1->c, v2->x, v2->y, v2->z, v2->c);
}

// Flat (foreground) or colour-index shaded z trapezoid; the colour of a
// shaded row steps by the 16.16 row width and starts at the edge's own value.
template <int B, int ZB, bool Shaded>
void zTrapezoid() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  const ZBuf<ZB> zb(dc);
  const uint32_t fg = dc.colorPixel;
  for (; s.count > 0; s.count--) {
    int32_t l = nearest(s.x1), r = nearest(s.x2);
    if (l != r) {
      int64_t cl = s.c1, cr = s.c2, width = int64_t{s.x2} - s.x1;
      if (l > r) {
        std::swap(l, r);
        std::swap(cl, cr);
        width = -width;
      }
      uint32_t c = static_cast<uint32_t>(cl), step = 0;
      // Ends that round apart are apart in 16.16 too: the width is not 0.
      if constexpr (Shaded) step = static_cast<uint32_t>((cr - cl) * 65536 / width);
      uint8_t* p = address<B>(dc, l, s.y);
      ZEntry<ZB>* z = zb.at(l, s.y);
      for (int32_t x = l; x < r; x++, p += B, z++, c += step) {
        if (zPass(z, zb.depth(x, s.zRow))) plotIndexed<B, Shaded>(p, dc, fg, c);
      }
    }
    advanceRow<false, Shaded, true>(s);
  }
}

// ---- installation ----

template <class P>
void installLayout(ZVGRenderVector& r) {
  r.rgbLine = rgbLineFlat<P>;
  r.rgbTrapezoid = rgbTrapezoid<P, 0>;
  r.z16.zRGBLine = rgbLineZ<P, 16>;
  r.z16.zRGBTrapezoid = rgbTrapezoid<P, 16>;
  r.z32.zRGBLine = rgbLineZ<P, 32>;
  r.z32.zRGBTrapezoid = rgbTrapezoid<P, 32>;
}

template <int B, int ZB>
void installZSet(ZVGZSet& z) {
  z.zClear = zClear<ZB>;
  z.zLine = zLineFlat<B, ZB>;
  z.zCLine = zLineShaded<B, ZB>;
  z.zTrapezoid = zTrapezoid<B, ZB, false>;
  z.zCTrapezoid = zTrapezoid<B, ZB, true>;
}

template <int B>
void installDepth(ZVGRenderVector& r) {
  installZSet<B, 16>(r.z16);
  installZSet<B, 32>(r.z32);
}

}  // namespace

void ZVG_installShadeRasters(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  switch (dc->bitsPerPixel) {
    case 8:
      installLayout<Dither8>(r);
      installDepth<1>(r);
      r.z16.zLineRGBDither = ditherLineZ<16>;
      r.z16.zTrapezoidRGBDither = ditherTrapezoidZ<16>;
      r.z32.zLineRGBDither = ditherLineZ<32>;
      r.z32.zTrapezoidRGBDither = ditherTrapezoidZ<32>;
      return;
    case 15:
    case 16:
      installDepth<2>(r);
      break;
    case 24:
      installDepth<3>(r);
      break;
    case 32:
      installDepth<4>(r);
      break;
    default:
      return;
  }
  switch (ZVG_packLayout(dc)) {
    case ZVG_LAYOUT_555:
      installLayout<P555>(r);
      break;
    case ZVG_LAYOUT_565:
      installLayout<P565>(r);
      break;
    case ZVG_LAYOUT_RGB24:
      installLayout<Rgb24>(r);
      break;
    case ZVG_LAYOUT_BGR24:
      installLayout<Bgr24>(r);
      break;
    case ZVG_LAYOUT_ARGB:
      installLayout<Argb>(r);
      break;
    case ZVG_LAYOUT_ABGR:
      installLayout<Abgr>(r);
      break;
    case ZVG_LAYOUT_RGBA:
      installLayout<Rgba>(r);
      break;
    case ZVG_LAYOUT_BGRA:
      installLayout<Bgra>(r);
      break;
  }
}
