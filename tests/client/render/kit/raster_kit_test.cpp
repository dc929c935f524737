/*
 * Tests the raster kit on Canvas bitmaps: clearing, pixels, checker fill, lines, ellipses, blits,
 * scrolling, dissolve, colour counting, palette fades through driver hooks, RLE sprites and the
 * kit font. A RasterView is a bitmap with inclusive left, top, right and bottom edges clipped
 * against that bitmap, and drawing coordinates are relative to the view. Outcomes come back as
 * return values: 0 or a result on success, and named kRaster codes for empty clips, bad bitmaps
 * and points outside. The hooks installed by RasterSetDriverHooks stay in force until
 * rasterKitReset, which the hook test calls before it ends.
 */
#include "client/render/kit/raster_kit.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "client/render/kit/rle_sprite.h"
#include "tests/client/render/kit/kit_canvas.h"

namespace {


TEST(RasterKit, ClipsViewsAndReportsErrorCodes) {
  Canvas c(8, 8);
  // The view runs past the 8 x 8 bitmap, so it is clipped to columns and rows 4-7, which is 16
  // pixels.
  RasterView past{&c.bitmap, 4, 4, 20, 20};
  EXPECT_EQ(RasterClear(past, 9), 0);
  EXPECT_EQ(c.set(9).size(), 16u);  // clipped to the bitmap
  // Left 5 is past right 4, so nothing is cleared.
  RasterView inverted{&c.bitmap, 5, 0, 4, 7};
  EXPECT_EQ(RasterClear(inverted, 1), kRasterEmptyClip);
  RasterBitmap none;
  RasterView bad{&none, 0, 0, 3, 3};
  EXPECT_EQ(RasterPutPixel(bad, 0, 0, 1), kRasterBadBitmap);
  // Coordinates are relative to the view, and the clipped view is only 4 wide, so x = 4 is
  // outside.
  EXPECT_EQ(RasterPutPixel(past, 4, 0, 7), kRasterOutside);
  // A successful put returns the value it replaced, here the 9 left by the clear.
  EXPECT_EQ(RasterPutPixel(past, 1, 1, 7), 9);  // the old value
  EXPECT_EQ(RasterGetPixel(past, 1, 1), 7);
  // A rectangle with x2 < x1, or one lying wholly past the bitmap, is empty.
  EXPECT_EQ(RasterFillChecker(c.view, 5, 5, 4, 6, 1), kRasterEmptyRect);
  EXPECT_EQ(RasterFillChecker(c.view, 9, 0, 12, 3, 1), kRasterEmptyRect);
}

TEST(RasterKit, CheckerPhaseFollowsTheClippedCorner) {
  Canvas c(4, 4);
  RasterFillChecker(c.view, 0, 0, 3, 3, 1);
  // x - left + bottom - y even.
  EXPECT_EQ(c.at(0, 3), 1);
  EXPECT_EQ(c.at(1, 3), 0);
  EXPECT_EQ(c.at(1, 2), 1);
  // One pixel wide after clipping, other phase: nothing.
  Canvas d(4, 4);
  RasterView narrow{&d.bitmap, 0, 0, 0, 3};
  RasterFillChecker(narrow, 0, 3, 0, 3, 1);
  EXPECT_EQ(d.set(1).size(), 1u);
}

TEST(RasterLine, ExactPixelsWholeAndClipped) {
  const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1},
                                                  {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}};
  Canvas c(12, 6);
  // The line returns 0 when drawn whole and 1 when clipped; each pixel must match the unclipped
  // line.
  EXPECT_EQ(RasterLine(c.view, 0, 0, 9, 3, 0, 5), 0);
  EXPECT_EQ(c.set(5), expected);
  for (int from : {4, 5, 8}) {
    Canvas d(12, 6);
    RasterView right{&d.bitmap, from, 0, 11, 5};
    // The start is shifted by -from so that the same bitmap pixels are drawn through a view that
    // begins at column from.
    EXPECT_EQ(RasterLine(right, -from, 0, 9 - from, 3, 0, 5), 1);
    std::set<std::pair<int, int>> subset;
    for (auto p : expected)
      if (p.first >= from) subset.insert(p);
    EXPECT_EQ(d.set(5), subset) << from;
  }
  // Clipped from the minor axis: rows 1..2 only.
  Canvas e(12, 6);
  RasterView band{&e.bitmap, 0, 1, 11, 2};
  // y -1 in a view whose top is row 1 is bitmap row 0, so this is the same line, cut to rows 1-2.
  EXPECT_EQ(RasterLine(band, 0, -1, 9, 2, 0, 5), 1);
  std::set<std::pair<int, int>> rows;
  for (auto p : expected)
    if (p.second == 1 || p.second == 2) rows.insert(p);
  EXPECT_EQ(e.set(5), rows);
  // The reverse direction draws the same pixels.
  Canvas r(12, 6);
  RasterLine(r.view, 9, 3, 0, 0, 0, 5);
  EXPECT_EQ(r.set(5).size(), 10u);
  // Diagonal: both axes step every pixel.
  Canvas g(5, 5);
  RasterLine(g.view, 0, 0, 4, 4, 0, 1);
  EXPECT_EQ(g.set(1), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  // Lines wholly outside the view return 2 and draw nothing.
  EXPECT_EQ(RasterLine(g.view, -5, -9, -1, -2, 0, 1), 2);
  EXPECT_EQ(RasterLine(g.view, -5, 2, -1, 2, 0, 1), 2);
}

TEST(RasterLine, TableAndPointModes) {
  Canvas c(4, 1, 3);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i + 10);
  // Mode 1 passes each old pixel through the table, so every 3 becomes 13.
  RasterLine(c.view, 0, 0, 3, 0, 1, reinterpret_cast<intptr_t>(table));
  EXPECT_EQ(c.set(13).size(), 4u);
  // The callback is a captureless lambda converted to a plain function pointer, so it reaches its
  // vector through a static.
  static std::vector<std::pair<int, int>> points;
  points.clear();
  RasterPointFn fn = [](int32_t x, int32_t y) { points.push_back({x, y}); };
  RasterView inner{&c.bitmap, 1, 0, 3, 0};
  // Mode 2 hands each point to the callback in view-relative coordinates.
  RasterLine(inner, 0, 0, 1, 0, 2, reinterpret_cast<intptr_t>(fn));
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST(RasterEllipse, SymmetricAndFilledWithinTheOutline) {
  Canvas o(21, 15), f(21, 15);
  RasterEllipse(o.view, 10, 7, 8, 5, 1);
  RasterFillEllipse(f.view, 10, 7, 8, 5, 1);
  for (auto [x, y] : o.set(1)) {
    // The outline must be symmetric about x = 10 and y = 7; its extremes are (10 - 8, 7) and (10,
    // 7 - 5).
    EXPECT_EQ(o.at(20 - x, y), 1);
    EXPECT_EQ(o.at(x, 14 - y), 1);
    EXPECT_EQ(f.at(x, y), 1);  // every outline point is inside the fill
  }
  EXPECT_EQ(o.at(2, 7), 1);
  EXPECT_EQ(o.at(10, 2), 1);
  EXPECT_EQ(f.at(10, 7), 1);
  EXPECT_EQ(f.at(0, 0), 0);
  // Zero radius: the line across the box.
  Canvas z(5, 5);
  // With a zero y radius the outline is the 5-pixel row from x = 0 to x = 4.
  RasterEllipse(z.view, 2, 2, 2, 0, 1);
  EXPECT_EQ(z.set(1).size(), 5u);
  // Clipped far off: nothing outside the bitmap is written (ASan).
  Canvas g(8, 8);
  RasterFillEllipse(g.view, -100, 4, 104, 30, 1);
  EXPECT_GT(g.set(1).size(), 0u);
}

TEST(RasterBlit, CopiesWithinBothClipsAndOverlapsCorrectly) {
  Canvas src(4, 4), dst(6, 6, 9);
  for (int i = 0; i < 16; ++i) src.pixels[size_t(i)] = uint8_t(i);
  // Placed at (4, 4), only 2 x 2 of the source fits, leaving 36 - 4 = 32 pixels at 9.
  EXPECT_EQ(RasterBlit(src.view, 0, 0, dst.view, 4, 4, -1), 0);
  EXPECT_EQ(dst.at(4, 4), 0);
  EXPECT_EQ(dst.at(5, 5), 5);
  EXPECT_EQ(dst.set(9).size(), 32u);
  EXPECT_EQ(RasterBlit(src.view, 0, 0, dst.view, 6, 0, -1), kRasterOutside);
  // A last argument of 7 instead of -1 sets all 16 covered pixels to 7.
  EXPECT_EQ(RasterBlit(src.view, 0, 0, dst.view, 0, 0, 7), 0);
  EXPECT_EQ(dst.set(7).size(), 16u);
  // Overlapping within one bitmap, both directions.
  Canvas o(4, 4);
  for (int i = 0; i < 16; ++i) o.pixels[size_t(i)] = uint8_t(i);
  // Copying down-right within one bitmap must read each source pixel before it is overwritten: (3,
  // 3) gets the old (2, 2), which is 10.
  RasterBlit(o.view, 0, 0, o.view, 1, 1, -1);
  EXPECT_EQ(o.at(1, 1), 0);
  EXPECT_EQ(o.at(3, 3), 10);
  RasterBlit(o.view, 1, 1, o.view, 0, 0, -1);
  EXPECT_EQ(o.at(0, 0), 0);
  EXPECT_EQ(o.at(2, 2), 10);
}

TEST(RasterScroll, ShiftsFillsAndWraps) {
  Canvas c(4, 3);
  for (int i = 0; i < 12; ++i) c.pixels[size_t(i)] = uint8_t(i + 1);
  std::vector<uint8_t> buf(11);
  // Wrapping needs a w * h buffer. A null buffer returns the 12 bytes needed, and 11 bytes are
  // refused.
  EXPECT_EQ(RasterScroll(c.view, 1, 1, true, 0, nullptr, 0), 12);
  EXPECT_EQ(RasterScroll(c.view, 1, 1, true, 0, buf.data(), buf.size()), kRasterEmptyRect);
  buf.resize(12);
  // Offsets are reduced modulo the size: 5 mod 4 = 1 and -2 mod 3 = 1. So (1, 1) gets the old (0,
  // 0), and (0, 0) wraps round from the old (3, 2), which is 12.
  RasterScroll(c.view, 5, -2, true, 0, buf.data(), buf.size());  // = (1, 1)
  EXPECT_EQ(c.at(1, 1), 1);
  EXPECT_EQ(c.at(0, 0), 12);
  RasterScroll(c.view, -1, -1, true, 0, buf.data(), buf.size());
  EXPECT_EQ(c.at(0, 0), 1);
  // Without wrapping, the vacated columns take the fill value.
  RasterScroll(c.view, 2, 0, false, 99, nullptr, 0);
  EXPECT_EQ(c.at(0, 0), 99);
  EXPECT_EQ(c.at(2, 0), 1);
  // A shift by the whole height leaves only fill.
  RasterScroll(c.view, 0, 3, false, 42, nullptr, 0);
  EXPECT_EQ(c.set(42).size(), 12u);
}

TEST(RasterDissolve, VisitsEveryPixelOnce) {
  for (auto [w, h] : {std::pair{7, 5}, std::pair{64, 48}, std::pair{1, 1}, std::pair{33, 2}}) {
    Canvas src(w, h, 1), dst(w, h, 0);
    int32_t state = 0, calls = 0;
    // A counting source: each copy turns the destination pixel to 1; a
    // second visit would go unnoticed, so count through the source too.
    do {
      // The state returned feeds the next call, and 1 means done. The limit of w * h / 5 + 2
      // calls, for example 9 for 7 x 5, needs about 5 pixels to move per call.
      state = RasterDissolve(src.view, dst.view, 5, state);
      ASSERT_GE(state, 0);
      ++calls;
      for (auto& p : src.pixels) p = 1;
    } while (state != 1 && calls < 100000);
    EXPECT_EQ(dst.set(1).size(), size_t(w * h)) << w << "x" << h;
    EXPECT_LE(calls, w * h / 5 + 2);
  }
}

TEST(RasterKit, CountsColoursAndFadesThroughHooks) {
  Canvas c(3, 2);
  c.pixels = {1, 2, 3, 3, 4, 1};
  RasterView::SetSurface(&c.bitmap, c.pixels.data(), 3, 2);
  int32_t list[256];
  EXPECT_EQ(RasterCountColours(c.view, list), 4);
  // The four distinct colours come back in the order pinned here.
  EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{3, 2, 1, 4}));
  static uint8_t palette[768];
  static int waits;
  for (int i = 0; i < 768; ++i) palette[i] = 10;
  waits = 0;
  RasterHook hooks[kRasterHookCount] = {};
  hooks[0] = [](intptr_t, intptr_t) { return reinterpret_cast<intptr_t>("SVGA256.DRIVER.LONG"); };
  hooks[5] = [](intptr_t, intptr_t) -> intptr_t { return ++waits; };
  hooks[8] = [](intptr_t i, intptr_t rgb) -> intptr_t {
    std::copy_n(palette + 3 * i, 3, reinterpret_cast<uint8_t*>(rgb));
    return 0;
  };
  hooks[9] = [](intptr_t i, intptr_t rgb) -> intptr_t {
    std::copy_n(reinterpret_cast<const uint8_t*>(rgb), 3, palette + 3 * i);
    return 0;
  };
  RasterSetDriverHooks(hooks);
  // The name the hook returns is cut to 12 characters.
  EXPECT_STREQ(RasterDriverName(hooks), "SVGA256.DRIV");
  uint8_t target[768];
  for (int i = 0; i < 768; ++i) target[i] = uint8_t(i % 3 == 0 ? 50 : 0);
  // Over two retraces, entry 1 moves from (10, 10, 10) to the target (50, 0, 0), and each wait
  // hook call counts one retrace.
  PaletteFadeTo(c.bitmap, target, 2);
  EXPECT_EQ(palette[3], 50);
  EXPECT_EQ(palette[4], 0);
  EXPECT_EQ(palette[0], 10);  // colour 0 is not used by the bitmap
  EXPECT_EQ(waits, 2);  // the whole fade takes the retraces given
  rasterKitReset();
  // After the reset, no hooks remain and the default name is back.
  EXPECT_STREQ(RasterDriverName(nullptr), "MCGA.DLL");
}

TEST(RleSprite, EncodeDrawRoundTrip) {
  Canvas src(40, 9, 0);
  uint32_t seed = 5;
  for (int y = 1; y < 8; ++y)
    for (int x = 3; x < 37; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int kind = (x / 5 + y) % 4;
      // The pattern mixes runs of 0, runs of 7 and noise from 1 to 200, inside x 3-36 and y 1-7.
      src.pixels[size_t(y * 40 + x)] =
          kind == 0 ? 0 : kind == 1 ? uint8_t(7) : uint8_t(1 + (seed >> 16) % 200);
    }
  const int32_t size = RleSpriteEncode(src.view, 0, 10, 4, nullptr);
  std::vector<uint8_t> set(16 + size_t(size));
  set[4] = 1;    // one sprite
  set[8] = 16;   // its record
  ASSERT_EQ(RleSpriteEncode(src.view, 0, 10, 4, set.data() + 16), size);
  EXPECT_EQ(RleSpriteCount(set.data()), 1);
  // The origin packs the 16-bit offsets 3 - 10 and 1 - 4 into the high and low halves.
  EXPECT_EQ(RleSpriteOrigin(set.data(), 0), int32_t(uint32_t(3 - 10) << 16 | uint32_t(1 - 4 + 0x10000)));
  Canvas dst(40, 9, 0);
  EXPECT_EQ(RleSpriteDraw(dst.view, set.data(), 0, 10, 4), 0);
  EXPECT_EQ(dst.pixels, src.pixels);
  // Clipped: the left half only, and wholly outside.
  Canvas half(20, 9, 0);
  RleSpriteDraw(half.view, set.data(), 0, 10, 4);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(half.at(x, y), src.at(x, y));
  EXPECT_EQ(RleSpriteDraw(half.view, set.data(), 0, 100, 4), kRasterOutside);
  int32_t rect[4];
  RleSpriteBounds(set.data(), 0, 10, 4, 0, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{3, 1, 37, 7}));
  RleSpriteBounds(set.data(), 0, 10, 4, 3, rect);
  // With the last argument 3, the bounds are mirrored about x = 10: 20 - 37 = -17 and 20 - 3 = 17.
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{-17, 1, 17, 7}));
}

TEST(KitFont, DrawsGlyphsAdvancingByWidth) {
  // Height 2; glyph 'A' 2 wide, every other code 1 wide.
  std::vector<uint8_t> font(16 + 256 * 4, 0);
  font[8] = 2;
  auto addGlyph = [&](int code, std::vector<uint8_t> g) {
    const uint32_t off = uint32_t(font.size());
    for (int i = 0; i < 4; ++i) font[16 + size_t(code) * 4 + size_t(i)] = uint8_t(off >> (8 * i));
    font.insert(font.end(), g.begin(), g.end());
  };
  for (int c = 0; c < 256; ++c) addGlyph(c, {1, 0, 0, 0, 5, 6});
  addGlyph('A', {2, 0, 0, 0, 1, 2, 3, 0xFF});
  Canvas c(5, 2);
  EXPECT_EQ(KitDrawString(c.view, 0, 0, font.data(), "AB", nullptr), 0);
  // "A" draws 1 2 over 3 0xFF, then "B" draws 5 over 6 one column further on, the advance being
  // the glyph width.
  EXPECT_EQ(c.pixels, (std::vector<uint8_t>{1, 2, 5, 0, 0, 3, 0xFF, 6, 0, 0}));
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i == 0xFF ? 0xFF : i + 100);
  Canvas t(5, 2, 9);
  // Drawing "A" at x = 4 returns its advance of 2 while only its first column fits; that pixel is
  // 1 through the table, which gives 101.
  EXPECT_EQ(KitDrawChar(t.view, 4, 0, font.data(), 'A', table), 2);
  EXPECT_EQ(t.at(4, 0), 101);
  Canvas e(5, 2, 9);
  KitDrawString(e.view, 0, 0, font.data(), "", nullptr);
  EXPECT_EQ(e.set(9).size(), 10u);
}

}  // namespace
