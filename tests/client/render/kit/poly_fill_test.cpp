/*
 * Exercises the polygon fillers, point rotation, rotated RLE sprites and the span walker on Canvas
 * bitmaps. vtx builds vertices whose colour and texture fields are 16.16 fixed point. The flat
 * fill takes its colour from the first vertex alone. Textured fills are checked in modes 0-3 after
 * SetTexelTable installs a lookup table. A fan of Gouraud-added triangles must cover every pixel
 * of the whole polygon. A checksum over six seeded rounds pins the exact pixels the edge walker
 * produces.
 */
#include "client/render/kit/poly_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/render/kit/rle_sprite.h"
#include "tests/client/render/kit/kit_canvas.h"

namespace {


// The sixth PolyVertex field is always zero here. Callers pass colour, u and v shifted by 16; for
// example, 5 << 16 is colour 5.
PolyVertex vtx(int32_t x, int32_t y, int32_t colour = 0, int32_t u = 0, int32_t v = 0) {
  return PolyVertex{x, y, colour, u, v, 0};
}

// A bitwise reflected CRC-32: 0u - (crc & 1) is all ones only when the low bit is set, so the
// polynomial is XORed in only then.
uint32_t crc32(const std::vector<uint8_t>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(PolyFill, SquareCoversBothEdgeEndsAndDegenerateShapesDrawNothing) {
  Canvas c(8, 8);
  // Corners 0 and 3 are both inclusive, so the 4 x 4 square fills 16 pixels including (3, 3). Only
  // vertex 0 carries the colour.
  const PolyVertex square[4] = {vtx(0, 0, 5 << 16), vtx(3, 0), vtx(3, 3), vtx(0, 3)};
  PolyFillFlat(c.view, 4, square);
  EXPECT_EQ(c.count(5), 16u);
  EXPECT_EQ(c.at(3, 3), 5);
  // Either winding.
  Canvas r(8, 8);
  const PolyVertex back[4] = {vtx(0, 0, 5 << 16), vtx(0, 3), vtx(3, 3), vtx(3, 0)};
  PolyFillFlat(r.view, 4, back);
  EXPECT_EQ(r.pixels, c.pixels);
  Canvas d(8, 8);
  // A zero-height triangle, a polygon wholly left of the view and a two-vertex call must all leave
  // the 64 pixels untouched.
  const PolyVertex flat[3] = {vtx(0, 2, 5 << 16), vtx(5, 2), vtx(7, 2)};
  PolyFillFlat(d.view, 3, flat);
  const PolyVertex left[4] = {vtx(-9, 0, 5 << 16), vtx(-1, 0), vtx(-1, 5), vtx(-9, 5)};
  PolyFillFlat(d.view, 4, left);
  PolyFillFlat(d.view, 2, square);
  EXPECT_EQ(d.count(0), 64u);
}

TEST(PolyFill, ClippedPolygonsStayInsideTheView) {
  Canvas c(10, 10);
  // The view's edges are inclusive, so it spans 5 x 5 = 25 pixels, and the big triangle covers all
  // of them and nothing else.
  RasterView inner{&c.bitmap, 2, 2, 6, 6};
  const PolyVertex big[3] = {vtx(-40, -30, 1 << 16), vtx(50, -5), vtx(0, 60)};
  PolyFillFlat(inner, 3, big);
  EXPECT_EQ(c.count(1), 25u);
  for (int y = 2; y <= 6; ++y)
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(c.at(x, y), 1);
}

TEST(PolyFill, SeededFansLeaveNoGap) {
  uint32_t seed = 12345;
  auto rnd = [&](int n) {
    // A fixed linear congruential generator keeps the six rounds repeatable, which the pinned
    // checksum needs.
    seed = seed * 214013u + 2531011u;
    return int32_t((seed >> 16) % uint32_t(n));
  };
  std::vector<uint32_t> crcs;
  for (int round = 0; round < 6; ++round) {
    // A convex polygon: points on an ellipse at increasing angles.
    const int n = 5 + rnd(6);
    const double cx = 30 + rnd(20), cy = 30 + rnd(20), rx = 10 + rnd(30), ry = 10 + rnd(30);
    std::vector<PolyVertex> poly;
    double a = rnd(100) / 100.0;
    // Each angle step is between 0.6 and 0.995 of 2π/n, so all n points lie within one turn and
    // the polygon stays convex.
    for (int i = 0; i < n; ++i, a += 2 * M_PI / n * (0.6 + rnd(80) / 100.0 * 0.5))
      poly.push_back(vtx(int32_t(std::lround(cx + rx * std::cos(a))),
                         int32_t(std::lround(cy + ry * std::sin(a))), 1 << 16));
    Canvas whole(80, 80), fan(80, 80);
    PolyFillFlat(whole.view, n, poly.data());
    for (int i = 1; i + 1 < n; ++i) {
      const PolyVertex tri[3] = {poly[0], poly[size_t(i)], poly[size_t(i) + 1]};
      // Each triangle adds its colour of 1 to the pixels it covers, so pixels on shared edges may
      // hold 2 or more; only a 0 marks a gap.
      PolyFillGouraudAdd(fan.view, 0, 3, tri);
    }
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (whole.at(x, y)) {
          EXPECT_GT(fan.at(x, y), 0) << "gap at " << x << "," << y;
        }
    crcs.push_back(crc32(fan.pixels));
  }
  // Pins the exact pixels of the shared edge walker.
  EXPECT_EQ(crc32(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(crcs.data()),
                                       reinterpret_cast<uint8_t*>(crcs.data() + crcs.size()))),
            2512271960u);
}

TEST(PolyFill, TexturedSpanReadsEachTexelOnceAndModesApply) {
  Canvas tex(8, 1);
  for (int i = 0; i < 8; ++i) tex.pixels[size_t(i)] = uint8_t(i);
  Canvas c(8, 2, 0xEE);
  // u runs from 0 to 7 << 16 as x runs from 0 to 7, so column x reads texel x.
  const PolyVertex quad[4] = {vtx(0, 0, 0, 0, 0), vtx(7, 0, 0, 7 << 16, 0),
                              vtx(7, 1, 0, 7 << 16, 0), vtx(0, 1, 0, 0, 0)};
  PolyFillTextured(c.view, 4, quad, tex.bitmap, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, 0), x);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = i == 3 ? 0xFF : uint8_t(i + 20);
  SetTexelTable(table);
  // Mode 1 passes each texel through the table: texel 2 gives 22, and texel 3 gives 0xFF.
  PolyFillTextured(c.view, 4, quad, tex.bitmap, 1);
  EXPECT_EQ(c.at(2, 0), 22);
  EXPECT_EQ(c.at(3, 0), 0xFF);
  Canvas m3(8, 2, 0xEE);
  // In mode 3, texel 3, which the table maps to 0xFF, leaves the old 0xEE in place, while texel 4
  // is drawn as 24.
  PolyFillTextured(m3.view, 4, quad, tex.bitmap, 3);
  EXPECT_EQ(m3.at(3, 0), 0xEE);
  EXPECT_EQ(m3.at(4, 0), 24);
  Canvas blank(8, 1, 0xFF), m2(8, 2, 0xEE);
  // In mode 2 a texture made only of 0xFF writes none of the 16 pixels.
  PolyFillTextured(m2.view, 4, quad, blank.bitmap, 2);
  EXPECT_EQ(m2.count(0xEE), 16u);
}

TEST(PolyFill, TexelCoordinatesAreHeldToTheTexture) {
  // Corners at (w, 0) and (w, h), as the turned-bitmap drawing passes them.
  Canvas tex(4, 4);
  for (int i = 0; i < 16; ++i) tex.pixels[size_t(i)] = uint8_t(i + 1);
  Canvas c(9, 9);
  // u and v reach 4 << 16, one past the last texel. The expected 16 at (8, 8) shows the last texel
  // is used instead of a read past the texture.
  const PolyVertex quad[4] = {vtx(0, 0, 0, 0, 0), vtx(8, 0, 0, 4 << 16, 0),
                              vtx(8, 8, 0, 4 << 16, 4 << 16), vtx(0, 8, 0, 0, 4 << 16)};
  PolyFillTextured(c.view, 4, quad, tex.bitmap, 0);
  EXPECT_EQ(c.at(8, 8), 16);
  EXPECT_EQ(c.at(0, 0), 1);
  // Texels are 1-16, so a 0 anywhere would mark a pixel left undrawn.
  EXPECT_EQ(c.count(0), 0u);
}

TEST(PolyFill, GouraudDitherAlternatesOffsetsByRow) {
  Canvas c(4, 2);
  const PolyVertex quad[4] = {vtx(0, 0, 10 << 16), vtx(3, 0, 10 << 16), vtx(3, 1, 10 << 16),
                              vtx(0, 1, 10 << 16)};
  // With colour 10 and a dither of 1 << 16, the +1 falls on even columns in row 0 and odd columns
  // in row 1.
  PolyFillGouraudDither(c.view, 1 << 16, 4, quad);
  EXPECT_EQ(c.pixels, (std::vector<uint8_t>{11, 10, 11, 10, 10, 11, 10, 11}));
  PolyFillGouraudAdd(c.view, 0, 4, quad);
  // The additive fill adds 10 to the 11 already there.
  EXPECT_EQ(c.at(0, 0), 21);
  const PolyVertex ramp[3] = {vtx(0, 0, 0), vtx(4, 0, 4 << 16), vtx(0, 1, 0)};
  Canvas g2(5, 2);
  PolyFillGouraud(g2.view, 3, ramp);
  EXPECT_EQ(g2.at(4, 0), 4);
  EXPECT_EQ(g2.at(2, 0), 2);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
  // The remap passes the existing pixel through the table: 4 becomes 255 - 4 = 251.
  PolyFillRemap(g2.view, 3, ramp, table);
  EXPECT_EQ(g2.at(4, 0), 251);
}

TEST(RotateScalePoint, QuarterTurnsAndAngleReduction) {
  RasterPoint out;
  // Angles are in tenths of a degree and the scales are 16.16. Here 900 with unit scales turns (1,
  // 0) to (0, 1).
  RotateScalePoint({1, 0}, &out, {0, 0}, 900, 0x10000, 0x10000);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 1);
  RasterPoint a, b;
  for (int32_t angle : {-900, 3600, 7300, -7300, 123}) {
    RotateScalePoint({10, 3}, &a, {2, 2}, angle, 0x18000, 0x10000);
    // Each angle must give the same point as its value reduced into 0..3599; for example, -900
    // matches 2700.
    RotateScalePoint({10, 3}, &b, {2, 2}, ((angle % 3600) + 3600) % 3600, 0x18000, 0x10000);
    EXPECT_EQ(a.x, b.x) << angle;
    EXPECT_EQ(a.y, b.y) << angle;
  }
  // A full turn with an x scale of 0x20000, which is 2.0, doubles x: 5 becomes 10.
  RotateScalePoint({5, 0}, &out, {0, 0}, 3600, 0x20000, 0x10000);
  EXPECT_EQ(out.x, 10);
  int32_t c, s;
  KitSinCos(450, &c, &s);
  // 46341 is cos 45° in 16.16, that is 65536 times √½ rounded.
  EXPECT_EQ(c, 46341);
  EXPECT_EQ(s, 46341);
  KitSinCos(1800, &c, &s);
  EXPECT_EQ(c, -65536);
  EXPECT_EQ(s, 0);
  int32_t r;
  // 3.0 times 0.5 in 16.16 is 1.5, which is 0x18000.
  FixedMulRound(3 << 16, 0x8000, &r);
  EXPECT_EQ(r, 0x18000);
}

TEST(RleSpriteDrawRotated, HalfTurnMirrorsAndSmallBufferIsRefused) {
  // A 3 x 2 sprite with its origin at its top-left pixel.
  Canvas src(3, 2, 0);
  src.pixels = {1, 2, 3, 4, 5, 6};
  RasterView::SetSurface(&src.bitmap, src.pixels.data(), 3, 2);
  // A null output only measures the encoded size.
  const int32_t size = RleSpriteEncode(src.view, 0, 0, 0, nullptr);
  // The set has a 16-byte header; byte 4 holds the sprite count and byte 8 holds the record's
  // offset, 16.
  std::vector<uint8_t> set(16 + size_t(size));
  set[4] = 1;
  set[8] = 16;
  RleSpriteEncode(src.view, 0, 0, 0, set.data() + 16);
  std::vector<uint8_t> work(6);
  Canvas c(7, 7, 0);
  // A 3 x 2 sprite needs 6 work bytes; the 5 given here are refused.
  EXPECT_EQ(RleSpriteDrawRotated(c.view, set.data(), 0, 3, 3, work.data(), 5, 1800, 0x10000,
                                 0x10000, 0),
            kRasterEmptyRect);
  EXPECT_EQ(RleSpriteDrawRotated(c.view, set.data(), 0, 3, 3, work.data(), work.size(), 1800,
                                 0x10000, 0x10000, 0),
            0);
  // A half turn about (3, 3) keeps pixel 1 at the origin and sends source (2, 1), value 6, to (1,
  // 2).
  EXPECT_EQ(c.at(3, 3), 1);
  EXPECT_EQ(c.at(2, 3), 2);
  EXPECT_EQ(c.at(1, 2), 6);
  Canvas d(7, 7, 0);
  RleSpriteDrawRotated(d.view, set.data(), 0, 3, 3, work.data(), work.size(), 3600, 0x10000,
                       0x10000, 0);
  // A full turn draws unrotated, so source (2, 1) lands at (5, 4).
  EXPECT_EQ(d.at(5, 4), 6);
}

TEST(FillPolygonSpans, OneCallPerRowWithEndValues) {
  struct Seen {
    std::vector<PolygonSpan> spans;
  } seen;
  // This triangle spans rows -2 to 2. On the last row the values run from 0 to 8, which the span
  // reports in 16.16.
  const PolygonSpanVertex tri[3] = {{0, -2, 0}, {4, 2, 8}, {0, 2, 0}};
  FillPolygonSpans(3, tri,
                   [](const PolygonSpan& s, void* ctx) {
                     static_cast<Seen*>(ctx)->spans.push_back(s);
                   },
                   &seen);
  ASSERT_EQ(seen.spans.size(), 5u);
  EXPECT_EQ(seen.spans.front().row, -2);
  EXPECT_EQ(seen.spans.back().row, 2);
  EXPECT_EQ(seen.spans.back().first, 0);
  EXPECT_EQ(seen.spans.back().last, 4);
  EXPECT_EQ(seen.spans.back().lastValue >> 16, 8);
  EXPECT_EQ(seen.spans.back().firstValue, 0);

  // Only the rows asked for are walked, however far the polygon reaches.
  seen.spans.clear();
  // The last two arguments bound the rows walked, inclusive, so 0 and 3 give four spans from a
  // polygon two million rows tall.
  const PolygonSpanVertex tall[3] = {{0, -1000000, 0}, {4, 1000000, 0}, {-4, 1000000, 0}};
  FillPolygonSpans(3, tall,
                   [](const PolygonSpan& s, void* ctx) {
                     static_cast<Seen*>(ctx)->spans.push_back(s);
                   },
                   &seen, 0, 3);
  ASSERT_EQ(seen.spans.size(), 4u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(seen.spans[size_t(i)].row, i);
}

}  // namespace
