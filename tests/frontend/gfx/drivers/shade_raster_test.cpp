// RGB-shaded and z-buffered lines and trapezoids: thousands of seeded random
// calls per layout and z-buffer depth against a slow per-pixel model, the
// edge cases of the entries, and the same scene across the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/fixed.h"
#include "tests/frontend/gfx/drivers/blit_model.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using namespace blitmodel;

// Every z entry starts as this value. A 16-bit buffer takes its low half, 0x5A5A.
constexpr uint32_t kZGuard = 0x5A5A5A5Au;

// A guarded surface with a guarded z-buffer of its own: every z row has
// three guard entries after the DC's columns, and a guard row surrounds
// the rows and the depth table (the row after the last).
struct Target {
  std::unique_ptr<Surface> s;
  int32_t zbits;
  int32_t pitch;
  std::vector<uint32_t> z32;
  std::vector<uint16_t> z16;

  // Each z row has width + 3 entries. The buffer holds h + 3 rows: a guard row, the h pixel rows,
  // the depth-table row and a final guard row.
  Target(const Format& f, int32_t w, int32_t h, int32_t bits) : zbits(bits), pitch(w + 3) {
    s = std::make_unique<Surface>(f, w, h);
    size_t n = size_t(pitch) * size_t(h + 3);
    if (bits == 32) z32.assign(n, kZGuard);
    if (bits == 16) z16.assign(n, uint16_t(kZGuard));
    if (bits) {
      // The DC's buffer starts after the first guard row, so entry (x, y) sits at index (y + 1) *
      // pitch + x, which is what zAt32 and zAt16 compute.
      s->dc->zbuffer = bits == 16 ? static_cast<void*>(&z16[size_t(pitch)])
                                  : static_cast<void*>(&z32[size_t(pitch)]);
      s->dc->zbits = bits;
      s->dc->zwidth = pitch;
      s->dc->flags |= ZVG_FLAG_ZBUFFER_NOT_OWNED;
    }
    ZVG_makeCurrentDC(s->dc);
  }
  // The DC stops being current, and its pointer into the Target's vectors is cleared, before
  // ZVG_destroyDC runs.
  ~Target() {
    ZVG_makeCurrentDC(nullptr);
    if (zbits) s->dc->zbuffer = nullptr;
    ZVG_destroyDC(s->dc);
  }
  // Entry (x, y); y = height is the depth table.
  uint32_t& zAt32(int32_t x, int32_t y) { return z32[size_t(y + 1) * pitch + size_t(x)]; }
  uint16_t& zAt16(int32_t x, int32_t y) { return z16[size_t(y + 1) * pitch + size_t(x)]; }
  uint32_t zGet(int32_t x, int32_t y) { return zbits == 16 ? zAt16(x, y) : zAt32(x, y); }
  void zSet(int32_t x, int32_t y, uint32_t v) {
    if (zbits == 16)
      zAt16(x, y) = uint16_t(v);
    else
      zAt32(x, y) = v;
  }
  // Only depths 16 and 32 are expected here. Any other depth is given the 32-bit entry set.
  ZVGZSet& set() { return zbits == 16 ? ZVG_dc.r.z16 : ZVG_dc.r.z32; }
};

// ---- the model ----

int32_t near(int32_t v) {
  // Rounds a 16.16 value to the nearest whole pixel, with halves going up: 2.5 (0x28000) gives 3
  // and 2.4 gives 2.
  return int32_t((uint32_t(v) + 0x8000u) >> 16);
}

// The pixels in drawing order, plus the major length in 16.16.
struct Walk {
  std::vector<std::pair<int32_t, int32_t>> px;
  int64_t major;
};

// The sub-pixel-corrected Bresenham walk: products rounded (RGB lines) or
// truncated (z lines); the row correction is applied by direction after
// the product; the walk never passes the end's minor pixel.
Walk walkModel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool rounded) {
  // The caller must pass x2 >= x1, which the random test ensures by swapping the ends. Only the
  // sign of dy is tracked.
  int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  int sy = dy < 0 ? -1 : 1;
  dy = std::llabs(dy);
  bool ym = dy > dx;
  int64_t major = ym ? dy : dx, minor = ym ? dx : dy;
  int32_t x = near(x1), y = near(y1);
  // The 16.16 distance from the exact start to the whole pixel the walk starts on. It corrects the
  // first decision term.
  int64_t ex = int64_t{x} * 65536 - x1, ey = int64_t{y} * 65536 - y1;
  // A 16.16 product, rounded for RGB lines and truncated for z lines.
  auto P = [rounded](int64_t a, int64_t b) { return (a * b + (rounded ? 0x8000 : 0)) >> 16; };
  // The usual Bresenham term 2*minor - major, plus the sub-pixel corrections. The term for the row
  // direction is signed by sy.
  int64_t d = 2 * minor - major;
  if (!ym)
    d += P(2 * minor, ex) - sy * P(2 * major, ey);
  else
    d += sy * P(2 * minor, ey) - P(2 * major, ex);
  // The number of minor-axis steps left before the end's own minor pixel is reached. Once it hits
  // 0, the walk stops stepping sideways.
  int64_t cap = ym ? near(x2) - x : std::abs(near(y2) - y);
  Walk w{{}, major};
  // The walk plots (major >> 16) + 1 pixels: a major length of 10.0 gives 11 pixels, and a
  // zero-length line gives one.
  for (int64_t i = 0; i <= (major >> 16); i++) {
    w.px.emplace_back(x, y);
    if (ym)
      y += sy;
    else
      x++;
    if (d > 0 && cap > 0) {
      cap--;
      if (ym)
        x++;
      else
        y += sy;
      d += 2 * minor - 2 * major;
    } else {
      d += 2 * minor;
    }
  }
  return w;
}

// A copy of the surface bytes and of the z entries, which each model call updates. The test
// compares the copy with the real target after every operation.
struct Model {
  Target& t;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> z;  // entries (x, y) incl. the table row, no guards

  explicit Model(Target& target) : t(target) { load(); }
  void load() {
    pixels = t.s->bytes;
    z.clear();
    if (t.zbits) {
      for (int32_t y = 0; y <= t.s->height; y++)
        for (int32_t x = 0; x < t.s->width; x++) z.push_back(t.zGet(x, y));
    }
  }
  uint32_t& zAt(int32_t x, int32_t y) { return z[size_t(y) * t.s->width + size_t(x)]; }
  // Depth test; the entry takes the depth when it passes.
  bool pass(int32_t x, int32_t y, uint32_t depth) {
    uint32_t& e = zAt(x, y);
    if (depth <= e) return false;
    e = depth;
    return true;
  }
  // Surface rows start after one guard row, the same layout that Target uses for z.
  uint8_t* row(int32_t y) { return pixels.data() + size_t(t.s->pitch) * size_t(y + 1); }
  void put(int32_t x, int32_t y, uint32_t v) { setPx(t.s->fmt->bits, row(y), x, v); }
  // The layout's pixel of 8.16 components; 8 bits: the halftone at the
  // pixel's address, the matrix row taken from the address and the column
  // from y.
  uint32_t rgbPixel(int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b) {
    // Takes the integer part of each 8.16 component and keeps its low 8 bits.
    Rgb c{int32_t((r >> 16) & 255), int32_t((g >> 16) & 255), int32_t((b >> 16) & 255)};
    if (t.s->fmt->bits == 8) {
      // On 8 bits the threshold depends on the low 3 bits of the pixel's real address, so the
      // model reads the address from the live surface.
      auto addr = reinterpret_cast<uintptr_t>(t.s->row(y) + x);
      return uint32_t(dither(c, y, int32_t(addr & 7)));
    }
    return pack(t.s->fmt->pf, c);
  }
  // Takes the integer part of a 16.16 colour index. On 8 bits that is the pixel itself; on other
  // depths it is the palette word, masked to the depth.
  uint32_t shade(uint32_t c) {
    uint32_t index = c >> 16;
    if (t.s->fmt->bits == 8) return index & 255;
    return ZVG_paletteWord(&ZVG_dc, int32_t(index & 255)) & depthMask(t.s->fmt->bits);
  }
  // A 16-bit buffer holds bits 15 to 30 of a 32-bit depth, so 5 << 15 is stored as 5.
  uint32_t zOf(uint32_t z32) { return t.zbits == 16 ? (z32 >> 15) & 0xFFFF : z32; }
  // Depth sums wrap at the width of the buffer's entries.
  uint32_t zWrap(uint64_t v) { return t.zbits == 16 ? uint32_t(v & 0xFFFF) : uint32_t(v); }

  // RGB-shaded line, with a depth when zbits is set.
  void rgbLine(const ZVGFixPointRGBZ& a, const ZVGFixPointRGBZ& b, bool useZ) {
    Walk w = walkModel(a.x, a.y, b.x, b.y, true);
    int32_t major = int32_t(std::min<int64_t>(w.major, INT32_MAX));
    auto inc = [&](int32_t p, int32_t q) {
      // The differences are taken unsigned so that they wrap instead of overflowing. A major
      // length of zero gives a step of zero.
      return major ? uint32_t(ZVG_fixDiv(int32_t(uint32_t(q) - uint32_t(p)), major)) : 0u;
    };
    uint32_t dr = inc(a.r, b.r), dg = inc(a.g, b.g), db = inc(a.b, b.b);
    int32_t dzs = major ? ZVG_fixDivSplit(int32_t(uint32_t(b.z) - uint32_t(a.z)), major) : 0;
    // The 16-bit step is shifted by 15, the same shift that zOf applies to the depths.
    uint32_t dz = t.zbits == 16 ? uint32_t(dzs >> 15) : uint32_t(dzs);
    for (size_t k = 0; k < w.px.size(); k++) {
      auto [x, y] = w.px[k];
      // The depth at step k is the first end's depth plus k steps, wrapped to the entry width.
      uint32_t depth = zWrap(uint64_t{zOf(uint32_t(a.z))} + uint64_t{dz} * k);
      if (useZ && !pass(x, y, depth)) continue;
      put(x, y,
          rgbPixel(x, y, uint32_t(a.r) + dr * uint32_t(k), uint32_t(a.g) + dg * uint32_t(k),
                   uint32_t(a.b) + db * uint32_t(k)));
    }
  }

  // z line, flat or index-shaded.
  void zLine(const ZVGFixPointCZ& a, const ZVGFixPointCZ& b, bool shaded) {
    Walk w = walkModel(a.x, a.y, b.x, b.y, false);
    int64_t dzWhole = int64_t{b.z} - a.z;
    // The step is the whole z difference per 16.16 major unit. It is scaled by 2^16 for 32 bits
    // and by 2 (times 16, then shifted right by 3) for 16 bits, matching zOf's shift of 15.
    uint32_t dz = t.zbits == 16 ? uint32_t(w.major ? (dzWhole * 16 / w.major) >> 3 : 0)
                                : uint32_t(w.major ? dzWhole * 65536 / w.major : 0);
    // The colour step is truncated toward zero by integer division.
    uint32_t dc = uint32_t(w.major ? (int64_t{b.c} - a.c) * 65536 / w.major : 0);
    for (size_t k = 0; k < w.px.size(); k++) {
      auto [x, y] = w.px[k];
      uint32_t depth = zWrap(uint64_t{zOf(uint32_t(a.z))} + uint64_t{dz} * k);
      if (!pass(x, y, depth)) continue;
      put(x, y,
          shaded ? shade(uint32_t(a.c) + dc * uint32_t(k))
                 : ZVG_dc.colorPixel & depthMask(t.s->fmt->bits));
    }
  }

  // A trapezoid pixel's depth is the depth-table entry for its column plus the row's zRow. At 16
  // bits the zRow is first shifted down by 15.
  uint32_t rowDepth(int32_t x, int32_t zRow) {
    uint32_t table = zAt(x, t.s->height);
    return t.zbits == 16 ? (table + uint32_t(zRow >> 15)) & 0xFFFF : table + uint32_t(zRow);
  }

  // RGB trapezoid: divided by n + 1 for n pixels.
  void rgbTrapezoid(ZVGScanState& s, bool useZ) {
    // Each row spans near(x1) up to, but not including, near(x2). When x2 lies left of x1, the
    // ends and their colours are swapped.
    for (; s.count > 0; s.count--) {
      int32_t a = near(s.x1), b = near(s.x2);
      int64_t from[3] = {s.red1, s.green1, s.blue1}, to[3] = {s.red2, s.green2, s.blue2};
      int32_t start = a, n = b - a;
      if (n < 0) {
        start = b;
        n = a - b;
        std::swap(from, to);
      }
      for (int32_t i = 0; i < n; i++) {
        int32_t x = start + i;
        if (useZ && !pass(x, s.y, rowDepth(x, s.zRow))) continue;
        uint32_t c[3];
        for (int k = 0; k < 3; k++)
          c[k] = uint32_t(from[k] + i * ((((to[k] - from[k]) << 16) / ((int64_t{n} + 1) << 16))));
        put(x, s.y, rgbPixel(x, s.y, c[0], c[1], c[2]));
      }
      step(s, useZ);
    }
  }

  // z trapezoid, flat or index-shaded (step by the 16.16 width).
  void zTrapezoid(ZVGScanState& s, bool shaded, bool dithered) {
    for (; s.count > 0; s.count--) {
      int32_t l = near(s.x1), r = near(s.x2);
      // The colour steps by the exact 16.16 width rather than the pixel count. The division is
      // reached only when l < r, and then w is not zero.
      int64_t cl = s.c1, cr = s.c2, w = int64_t{s.x2} - s.x1;
      if (l > r) {
        std::swap(l, r);
        std::swap(cl, cr);
        w = -w;
      }
      for (int32_t x = l; x < r; x++) {
        if (!pass(x, s.y, rowDepth(x, s.zRow))) continue;
        uint32_t v;
        if (dithered) {
          // In dithered mode each pixel takes the DC colour's 8-bit channels as a flat 8.16
          // colour.
          uint32_t rgb = ZVG_dc.color;
          v = rgbPixel(x, s.y, (rgb >> 16 & 255) << 16, (rgb >> 8 & 255) << 16, (rgb & 255) << 16);
        } else if (shaded) {
          v = shade(uint32_t(cl + (x - l) * ((cr - cl) * 65536 / w)));
        } else {
          v = ZVG_dc.colorPixel & depthMask(t.s->fmt->bits);
        }
        put(x, s.y, v);
      }
      step(s, true);
    }
  }

  // Advances every edge and shading value by one row, using wrapping unsigned adds. zRow moves
  // only for z entries, and y always moves by one.
  static void step(ZVGScanState& s, bool z) {
    auto add = [](int32_t& a, int32_t b) { a = int32_t(uint32_t(a) + uint32_t(b)); };
    add(s.x1, s.dx1), add(s.x2, s.dx2);
    add(s.red1, s.dred1), add(s.red2, s.dred2);
    add(s.green1, s.dgreen1), add(s.green2, s.dgreen2);
    add(s.blue1, s.dblue1), add(s.blue2, s.dblue2);
    add(s.c1, s.dc1), add(s.c2, s.dc2);
    if (z) add(s.zRow, s.zStepY);
    s.y++;
  }
};

class ShadeRasterTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // The core is initialised before the packed drivers are registered.
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

const Format& formatNamed(const std::string& name) {
  for (const Format& f : formats())
    if (f.name == name) return f;
  // An unknown name fails the test but still returns a format, so the caller can carry on.
  ADD_FAILURE() << name;
  return formats().front();
}

// A 16.16 coordinate whose nearest pixel lies in 0..n-1.
int32_t coord(Rand& rnd, int32_t n) {
  int32_t whole = rnd.range(0, n - 1);
  int32_t frac = (rnd.next() << 1 | (rnd.next() & 1)) - 0x8000;
  // When the whole part is 0, the fraction is forced into 0 to 0x7FFF, so the coordinate never
  // goes negative.
  return whole * 65536 + (whole == 0 ? std::abs(frac) & 0x7FFF : frac);
}
int32_t colour(Rand& rnd) {
  // An 8.16 colour: an integer part from 0 to 255 plus a random fraction.
  return rnd.range(0, 255) << 16 | rnd.range(0, 0xFFFF);
}
uint32_t depth(Rand& rnd) {
  return uint32_t(rnd.next()) << 17 ^ uint32_t(rnd.next()) << 2 ^ uint32_t(rnd.next());
}

// A record whose edges stay inside the surface on every row.
ZVGScanState record(Rand& rnd, int32_t w, int32_t h) {
  ZVGScanState s{};
  s.count = rnd.range(0, 6);
  // The start row leaves room for all count rows, with at least one row even when count is 0.
  s.y = rnd.range(0, h - std::max(s.count, 1));
  int32_t rows = std::max(s.count, 1);
  auto edge = [&](int32_t& x, int32_t& dx) {
    x = coord(rnd, w);
    int32_t end = coord(rnd, w);
    // The per-row step spreads the distance to a second in-surface coordinate over the rows, so
    // every row's edge stays inside the surface.
    dx = (end - x) / rows;
  };
  edge(s.x1, s.dx1);
  edge(s.x2, s.dx2);
  auto shadeEdge = [&](int32_t& c, int32_t& dc) {
    c = colour(rnd);
    dc = (colour(rnd) - c) / rows;
  };
  shadeEdge(s.red1, s.dred1), shadeEdge(s.red2, s.dred2);
  shadeEdge(s.green1, s.dgreen1), shadeEdge(s.green2, s.dgreen2);
  shadeEdge(s.blue1, s.dblue1), shadeEdge(s.blue2, s.dblue2);
  shadeEdge(s.c1, s.dc1), shadeEdge(s.c2, s.dc2);
  s.zRow = int32_t(depth(rnd));
  // The random shift keeps the per-row depth step small compared with the depths.
  s.zStepY = int32_t(depth(rnd)) >> rnd.range(4, 20);
  return s;
}

// For every layout and z depth, 700 seeded operations go to the driver and to the model in turn.
// The pixels, and the z entries when present, must match after each one.
TEST_F(ShadeRasterTest, RandomLinesAndTrapezoidsMatchTheModel) {
  const char* layouts[] = {"8", "555", "565", "rgb24", "bgr24", "argb", "abgr", "rgba", "bgra"};
  Rand rnd(20261212);
  uint32_t crc = 0;
  constexpr int32_t W = 37, H = 23;
  for (const char* name : layouts) {
    for (int32_t zbits : {0, 16, 32}) {
      SCOPED_TRACE(std::string(name) + " z" + std::to_string(zbits));
      Target t(formatNamed(name), W, H, zbits);
      for (int32_t i = 0; i < 256; i++) ZVG_setPaletteWord(&ZVG_dc, i, depth(rnd));
      if (zbits) {
        for (int32_t y = 0; y <= H; y++)
          for (int32_t x = 0; x < W; x++)
            t.zSet(x, y, y == H ? depth(rnd) >> rnd.range(8, 31) : depth(rnd));
      }
      Model m(t);
      for (int32_t op = 0; op < 700; op++) {
        // Without a z buffer only kinds 0 and 1 run. Kind 8, the default case, is zClear.
        int32_t kind = rnd.range(0, zbits ? 8 : 1);
        ZVG_setColor(ZVGColor(depth(rnd) & 0xFFFFFF));
        ZVGFixPointRGBZ a{colour(rnd),   colour(rnd),   colour(rnd),
                          coord(rnd, W), coord(rnd, H), int32_t(depth(rnd))};
        ZVGFixPointRGBZ b{colour(rnd),   colour(rnd),   colour(rnd),
                          coord(rnd, W), coord(rnd, H), int32_t(depth(rnd))};
        if (rnd.range(0, 15) == 0) b.x = a.x, b.y = a.y;  // zero-length
        // The ends are ordered by x, because walkModel requires x2 >= x1.
        if (a.x > b.x) std::swap(a, b);
        ZVGFixPointCZ ca{colour(rnd), a.x, a.y, a.z}, cb{colour(rnd), b.x, b.y, b.z};
        ZVGScanState s = record(rnd, W, H);
        // The driver steps ZVG_dc.scan, while the model steps this copy. The two are compared
        // afterwards.
        ZVGScanState expect = s;
        ZVG_dc.scan = s;
        switch (kind) {
          case 0:
            if (zbits) {
              t.set().zRGBLine(&a, &b);
            } else {
              ZVG_dc.r.rgbLine(a.x, a.y, a.r, a.g, a.b, b.x, b.y, b.r, b.g, b.b);
            }
            m.rgbLine(a, b, zbits != 0);
            break;
          case 1:
            (zbits ? t.set().zRGBTrapezoid : ZVG_dc.r.rgbTrapezoid)();
            m.rgbTrapezoid(expect, zbits != 0);
            break;
          case 2: {
            ZVGFixPointZ za{a.x, a.y, a.z}, zb{b.x, b.y, b.z};
            t.set().zLine(&za, &zb);
          }
            // The flat model line takes ZVG_dc.colorPixel, so the colour indices in ca and cb are
            // not used.
            m.zLine(ca, cb, false);
            break;
          case 3:
            t.set().zCLine(&ca, &cb);
            m.zLine(ca, cb, true);
            break;
          case 4:
            t.set().zTrapezoid();
            m.zTrapezoid(expect, false, false);
            break;
          case 5:
            t.set().zCTrapezoid();
            m.zTrapezoid(expect, true, false);
            break;
          case 6:
          case 7: {
            // The dithered entries are tried only on 8 bits. For other layouts, continue skips
            // this operation's checks.
            if (t.s->fmt->bits != 8) continue;
            ZVG_dc.color = ZVGColor(depth(rnd) & 0xFFFFFF);
            if (kind == 6) {
              t.set().zLineRGBDither(&a, &b);
              uint32_t rgb = ZVG_dc.color;
              ZVGFixPointRGBZ fa = a, fb = b;
              fa.r = fb.r = int32_t((rgb >> 16 & 255) << 16);
              fa.g = fb.g = int32_t((rgb >> 8 & 255) << 16);
              fa.b = fb.b = int32_t((rgb & 255) << 16);
              // The driver's dithered line is modelled as an RGB line of one constant colour.
              m.rgbLine(fa, fb, true);
            } else {
              t.set().zTrapezoidRGBDither();
              m.zTrapezoid(expect, false, true);
            }
            break;
          }
          default: {
            int32_t l = rnd.range(0, W - 1), r = rnd.range(l + 1, W);
            int32_t top = rnd.range(0, H - 1), bottom = rnd.range(top + 1, H);
            uint32_t z = depth(rnd);
            t.set().zClear(t.s->dc, l, top, r, bottom, z);
            for (int32_t y = top; y < bottom; y++)
              for (int32_t x = l; x < r; x++) m.zAt(x, y) = m.zOf(z);
            break;
          }
        }
        // After a trapezoid the record must be fully used up and stepped exactly as the model
        // stepped it. Without a z buffer, zRow must be left as it was.
        if (kind == 1 || (kind >= 4 && kind <= 7 && kind != 6)) {
          const ZVGScanState& got = ZVG_dc.scan;
          ASSERT_EQ(got.count, 0) << op;
          ASSERT_EQ(got.y, expect.y) << op;
          ASSERT_EQ(got.x1, expect.x1) << op;
          ASSERT_EQ(got.x2, expect.x2) << op;
          ASSERT_EQ(got.zRow, zbits ? expect.zRow : s.zRow) << op;
        }
        ASSERT_EQ(t.s->bytes, m.pixels) << "op " << op << " kind " << kind;
        if (zbits) {
          // Rebuilding a model from the target reads the live z entries for comparison.
          Model now(t);
          ASSERT_EQ(now.z, m.z) << "op " << op << " kind " << kind;
        }
      }
      ASSERT_TRUE(t.s->guardsIntact());
      if (zbits) {
        // The guard rows -1 and H + 1 and the guard columns W to W + 2 must still hold the guard
        // value.
        for (int32_t y = -1; y <= H + 1; y++) {
          for (int32_t x = 0; x < W + 3; x++) {
            if (y >= 0 && y <= H && x < W) continue;
            ASSERT_EQ(t.zGet(x, y), zbits == 16 ? uint16_t(kZGuard) : kZGuard) << x << "," << y;
          }
        }
      }
      // The checksum chains over every final surface, so the expected constant covers the whole
      // seeded run.
      crc = crc32(t.s->bytes.data(), t.s->bytes.size(), crc);
    }
  }
  EXPECT_EQ(crc, 0x5C21ADCDu) << std::hex << crc;
}

ZVGFix fx(double v) {
  // Converts to 16.16, truncating toward zero.
  return ZVGFix(v * 65536.0);
}

// One row of a grey of 30 on 8 bits, against the threshold table written
// out: the threshold of a pixel is the table's entry at row (address & 7),
// column (y & 7); grey 30 steps up to index 63 where it exceeds it.
TEST_F(ShadeRasterTest, EightBitDitherReadsTheTableByAddressThenRow) {
  static const int kTable[8][8] = {
      {0, 38, 9, 47, 2, 40, 11, 50},  {25, 12, 35, 22, 27, 15, 37, 24},
      {6, 44, 3, 41, 8, 47, 5, 43},   {31, 19, 28, 15, 34, 21, 31, 18},
      {1, 39, 11, 49, 0, 39, 10, 48}, {27, 14, 36, 23, 26, 13, 35, 23},
      {7, 46, 4, 43, 7, 45, 3, 42},   {33, 20, 30, 17, 32, 19, 29, 16},
  };
  Target t(formatNamed("8"), 16, 3, 0);
  // A horizontal line on row 1 from x = 0 to 15, in a flat grey of 30.
  ZVG_dc.r.rgbLine(0, fx(1), fx(30), fx(30), fx(30), fx(15), fx(1), fx(30), fx(30), fx(30));
  bool sawZero = false;
  for (int32_t x = 0; x < 16; x++) {
    const auto a = int32_t(reinterpret_cast<uintptr_t>(t.s->row(1) + x) & 7);
    // 30 is level 0 of 51 with a remainder of 30. Above the threshold each channel goes up to
    // level 1, giving index 20 + 1 + 6 + 36 = 63; otherwise the index is 20.
    const uint32_t expected = 30 > kTable[a][1] ? 63 : 20;
    EXPECT_EQ(t.s->get(x, 1), expected) << "address & 7 = " << a;
    // Address & 7 = 0 tells the two readings apart: 38 there, 25 the other way.
    if (a == 0) {
      sawZero = true;
      EXPECT_EQ(t.s->get(x, 1), 20u);
    }
  }
  EXPECT_TRUE(sawZero);
}

TEST_F(ShadeRasterTest, EdgeCasesOfTheEntries) {
  // The 11-pixel red line 0..255 ends at 255; ARGB writes 0 in the top byte.
  {
    Target t(formatNamed("argb"), 12, 2, 0);
    // Row 0 starts as all ones, so both the top byte written as 0 and the untouched pixel 11 show
    // up.
    for (int32_t x = 0; x < 12; x++) t.s->set(x, 0, 0xFFFFFFFFu);
    ZVG_dc.r.rgbLine(0, 0, 0, 0, 0, fx(10), 0, fx(255), 0, 0);
    // Red at x is x * 25.5, truncated: x = 3 gives 76 and x = 10 gives 255.
    for (int32_t x = 0; x <= 10; x++) EXPECT_EQ(t.s->get(x, 0), uint32_t(x * 51 / 2) << 16) << x;
    EXPECT_EQ(t.s->get(11, 0), 0xFFFFFFFFu);
  }
  // Edges 2.5 and 6.4 draw 3, 4, 5 in quarter steps of the colour difference.
  {
    Target t(formatNamed("argb"), 10, 2, 0);
    ZVGScanState& s = ZVG_dc.scan;
    s = {};
    s.count = 1;
    s.x1 = fx(2.5);
    s.x2 = fx(6.4);
    s.red1 = fx(40);
    s.red2 = fx(240);
    s.blue1 = s.blue2 = fx(255);
    ZVG_dc.r.rgbTrapezoid();
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < 8; x++) row.push_back(t.s->get(x, 0));
    // 2.5 and 6.4 round to 3 and 6, so n = 3. Red steps by 200 / 4 = 50, giving 40, 90 and 140
    // (0x28, 0x5A, 0x8C), with blue at 255.
    EXPECT_EQ(row, (std::vector<uint32_t>{0, 0, 0, 0x2800FF, 0x5A00FF, 0x8C00FF, 0, 0}));
  }
  for (int32_t zbits : {16, 32}) {
    SCOPED_TRACE(zbits);
    Target t(formatNamed("565"), 16, 4, zbits);
    ZVGZSet& z = t.set();
    // Equal rounded edges draw nothing and still advance the record.
    for (auto entry : {z.zRGBTrapezoid, z.zTrapezoid, z.zCTrapezoid}) {
      for (int32_t x = 0; x < 16; x++) t.zSet(x, 0, 0);
      ZVGScanState& s = ZVG_dc.scan;
      s = {};
      s.count = 1;
      // Both 10.4 and 10.49 round to 10, so the span is empty.
      s.x1 = fx(10.4);
      s.x2 = fx(10.49);
      s.dx1 = fx(1);
      s.zRow = int32_t(0x40000000);
      s.zStepY = 77;
      s.red2 = fx(255);
      s.c2 = fx(9);
      entry();
      EXPECT_EQ(s.y, 1);
      EXPECT_EQ(s.count, 0);
      // The record still advances: x1 moves by dx1 to 11.4 and zRow moves by zStepY.
      EXPECT_EQ(s.x1, fx(11.4));
      EXPECT_EQ(s.zRow, 0x40000000 + 77);
      EXPECT_EQ(t.zGet(10, 0), 0u);
      EXPECT_EQ(t.s->get(10, 0), 0u);
    }
    // Equal depth fails; a nearer one passes. A 16-bit entry of 0 refuses
    // every depth under 32768.
    ZVG_setColor(0x1234);
    // At 16 bits: 32767 >> 15 = 0, which fails against 0; 0x80000000 >> 15 wraps to 0; 0xFFFF8000
    // >> 15 gives 0xFFFF, which passes. At 32 bits every depth above the stored value passes.
    const struct {
      uint32_t stored, depth;
      bool drawn;
    } cases[] = {{0, 32767, zbits == 32},
                 {5u << 15, 5u << 15, false},
                 {4, 5u << 15, true},
                 {0, 0x80000000u, zbits == 32},
                 {0, 0xFFFF8000u, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.depth);
      uint32_t stored = zbits == 16 ? c.stored & 0xFFFF : c.stored;
      t.zSet(3, 1, stored);
      t.s->set(3, 1, 0);
      // A red of 255 on 565 is 0xF800.
      ZVGFixPointRGBZ v{fx(255), 0, 0, fx(3), fx(1), int32_t(c.depth)};
      z.zRGBLine(&v, &v);  // also: a zero-length line draws its one pixel
      ZVGFixPointZ p{fx(3), fx(1), int32_t(c.depth)};
      EXPECT_EQ(t.s->get(3, 1), c.drawn ? 0xF800u : 0u);
      t.zSet(3, 1, stored);
      t.s->set(3, 1, 0);
      z.zLine(&p, &p);
      EXPECT_EQ(t.s->get(3, 1), c.drawn ? 0x1234u : 0u);
      uint32_t expect = c.drawn ? (zbits == 16 ? (c.depth >> 15) & 0xFFFF : c.depth) : stored;
      EXPECT_EQ(t.zGet(3, 1), expect);
    }
    // 2^31 clears a 16-bit buffer to 0.
    z.zClear(t.s->dc, 0, 0, 16, 4, 0x80000000u);
    EXPECT_EQ(t.zGet(15, 3), zbits == 16 ? 0u : 0x80000000u);
    // The depth-table row at y = height lies outside the cleared rows and keeps its guard value.
    EXPECT_EQ(t.zGet(0, 4), zbits == 16 ? uint16_t(kZGuard) : kZGuard) << "depth table";
  }
  // A 1x1 clear at an entry address 2 mod 4 writes one 16-bit entry.
  {
    Target t(formatNamed("565"), 8, 2, 16);
    // Chooses the column whose 16-bit entry starts at an address that is 2 mod 4.
    int32_t x = (reinterpret_cast<uintptr_t>(&t.zAt16(0, 0)) & 2) ? 0 : 1;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&t.zAt16(x, 0)) & 3, 2u);
    // 0x7FFF8000 >> 15 = 0xFFFF, and all the other entries keep the guard value.
    t.set().zClear(t.s->dc, x, 0, x + 1, 1, 0x7FFF8000u);
    for (int32_t i = 0; i < 8; i++) EXPECT_EQ(t.zGet(i, 0), i == x ? 0xFFFFu : uint16_t(kZGuard));
  }
  // A shaded z row from c 0 to 4.0 over 4 pixels draws 0, 1, 2, 3.
  for (int32_t zbits : {16, 32}) {
    Target t(formatNamed("8"), 8, 1, zbits);
    for (int32_t x = 0; x < 8; x++) t.zSet(x, 0, 0), t.zSet(x, 1, 0);
    for (int32_t x = 0; x < 8; x++) t.s->set(x, 0, 9);
    ZVGScanState& s = ZVG_dc.scan;
    s = {};
    s.count = 1;
    s.x2 = fx(4);
    // The colour goes from 0 to 4.0 over the 4.0 width, so it steps by 1.0: pixels 0 to 3 get 0 to
    // 3, and pixels 4 and 5 keep 9.
    s.c2 = fx(4);
    // Any positive zRow passes against the zeroed table and entries; at 16 bits, 1 << 20 becomes
    // 32.
    s.zRow = 1 << 20;
    t.set().zCTrapezoid();
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < 6; x++) row.push_back(t.s->get(x, 0));
    EXPECT_EQ(row, (std::vector<uint32_t>{0, 1, 2, 3, 9, 9}));
  }
  // Zero-length RGB and shaded z lines draw one pixel of the first end.
  {
    Target t(formatNamed("bgr24"), 6, 6, 32);
    ZVG_dc.r.rgbLine(fx(2), fx(2), fx(10), fx(20), fx(30), fx(2), fx(2), 0, 0, 0);
    // The first end's channels 10, 20 and 30 read back as 0x1E140A.
    EXPECT_EQ(t.s->get(2, 2), 0x1E140Au);
    ZVG_setPaletteWord(&ZVG_dc, 7, 0x00ABCDEFu);
    ZVGFixPointCZ c{fx(7), fx(4), fx(4), 100};
    t.zSet(4, 4, 0);
    t.set().zCLine(&c, &c);
    EXPECT_EQ(t.s->get(4, 4), 0xABCDEFu);
    EXPECT_EQ(t.zGet(4, 4), 100u);
    EXPECT_EQ(t.s->get(3, 4) | t.s->get(5, 4) | t.s->get(4, 3) | t.s->get(4, 5), 0u);
  }
}

// The same scene of shaded and z-buffered triangles, quads and lines in
// every layout with 8-bit channels reads back as the same colours; 565 and
// 555 keep exactly their top bits.
TEST_F(ShadeRasterTest, OneSceneInEveryLayout) {
  constexpr int32_t W = 48, H = 40;
  std::vector<std::vector<Rgb>> results;
  const char* layouts[] = {"argb", "abgr", "rgba", "bgra", "rgb24", "bgr24", "565", "555"};
  for (const char* name : layouts) {
    SCOPED_TRACE(name);
    Target t(formatNamed(name), W, H, 0);
    // Allocates a 16-bit z buffer for the DC; a return of 1 is required.
    ASSERT_EQ(ZVG_dc.r.zbufferAlloc(&ZVG_dc, 16), 1);
    ZVG_dc.r.zActive.zClear(&ZVG_dc, 0, 0, W, H, 0);
    // The same seed for every layout draws the same scene.
    Rand rnd(99);
    for (int32_t i = 0; i < 40; i++) {
      auto v = [&] {
        return ZVGFixPointRGBZ{colour(rnd),   colour(rnd),   colour(rnd),
                               coord(rnd, W), coord(rnd, H), int32_t(depth(rnd) >> 1)};
      };
      ZVGFixPointRGBZ a = v(), b = v(), c = v(), d = v();
      switch (i % 4) {
        case 0:
          ZVG_dc.r.zActive.zRGBTriangle(&a, &b, &c, 0, 0, 0);
          break;
        case 1:
          ZVG_dc.r.zActive.zRGBQuad(&a, &b, &c, &d, 0, 0, 0);
          break;
        case 2:
          // The ends are ordered by x before the z RGB line entry is called.
          if (a.x > b.x) std::swap(a, b);
          ZVG_dc.r.zActive.zRGBLine(&a, &b);
          break;
        default: {
          ZVGFixPointRGB p{a.r, a.g, a.b, a.x, a.y}, q{b.r, b.g, b.b, b.x, b.y},
              r{c.r, c.g, c.b, c.x, c.y};
          ZVG_dc.r.rgbTriangle(&p, &q, &r, 0, 0);
          break;
        }
      }
    }
    std::vector<Rgb> px;
    for (int32_t y = 0; y < H; y++)
      for (int32_t x = 0; x < W; x++) px.push_back(unpack(t.s->fmt->pf, t.s->get(x, y)));
    results.push_back(px);
  }
  size_t distinct = 0;
  for (size_t i = 0; i < results[0].size(); i++) {
    const Rgb& ref = results[0][i];
    distinct += ref.r || ref.g || ref.b;
    for (size_t k = 1; k < results.size(); k++) {
      const Rgb& c = results[k][i];
      // k = 6 is 565, where green keeps 6 bits (0xFC); k = 7 is 555. In both, red and blue keep 5
      // bits.
      int32_t greenMask = k == 6 ? 0xFC : k == 7 ? 0xF8 : 0xFF;
      int32_t mask = k >= 6 ? 0xF8 : 0xFF;
      ASSERT_TRUE(c.r == (ref.r & mask) && c.g == (ref.g & greenMask) && c.b == (ref.b & mask))
          << layouts[k] << " pixel " << i;
    }
  }
  // More than half the reference pixels must be non-black, so the comparison is not made on empty
  // pixels.
  EXPECT_GT(distinct, results[0].size() / 2);
}

}  // namespace
