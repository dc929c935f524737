/*
 * Tests the bitmap-font code: measuring, truncating and drawing text with a small FON font built
 * by the image writers. It also covers the built-in glyph table, glyph point sets, rotated bitmap
 * drawing with a fitted scale, and the marker-corner animation. GFont keeps global state (loaded
 * fonts, selection, target and style), so the fixture resets it, loads the test font into slot 0
 * and selects it. Each test then sets its own target.
 */
#include "client/render/kit/gfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/render/kit/hud_bitmap.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "tools/image_writers/fon_writer.h"

namespace {

// Height 7; 'A' and 'B' are 5 x 7 boxes, 'i' is 1 x 5 with a vertical
// offset of 2 and 'C' is 3 wide (odd) with shaded nibbles.
std::vector<uint8_t> testFont() {
  image_writers::FonFont f;
  f.height = 7;
  f.glyphs['A'] = image_writers::fonGlyphFromBits(5, 7, std::vector<bool>(35, true));
  f.glyphs['B'] = image_writers::fonGlyphFromBits(5, 7, std::vector<bool>(35, true));
  f.glyphs['i'] = image_writers::fonGlyphFromBits(1, 5, std::vector<bool>(5, true), 2);
  // Built by hand rather than from bits, so its cells carry a shade value beside the painting
  // value 0.
  image_writers::FonGlyph c{3, 1, 0, {0, 7, 0}};
  f.glyphs['C'] = c;
  // A glyph above 127 checks that characters are read as unsigned.
  f.glyphs[200] = image_writers::fonGlyphFromBits(2, 2, std::vector<bool>(4, true));
  return image_writers::writeFon(f);
}

// The bytes are copied into an owned array because LoadFromBytes takes ownership. n is the font
// slot.
void loadFont(const std::vector<uint8_t>& bytes, int n = 0) {
  std::unique_ptr<uint8_t[]> b(new uint8_t[bytes.size()]);
  std::memcpy(b.get(), bytes.data(), bytes.size());
  ASSERT_TRUE(GFont::LoadFromBytes(n, std::move(b), int32_t(bytes.size())));
}

class GFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GFont::Reset();
    loadFont(testFont());
    ASSERT_TRUE(GFont::Select(0));
  }
  void TearDown() override { GFont::Reset(); }
};

TEST_F(GFontTest, MeasuresAndTruncates) {
  // Each of the two 5-wide glyphs counts beside the space and the gaps.
  EXPECT_EQ(GFont::TextWidth("A B"), 14);
  EXPECT_EQ(GFont::TextWidth(""), 0);
  EXPECT_EQ(GFont::TextWidth("\x07"), 0);
  EXPECT_EQ(GFont::TextWidth("Z"), 0);  // no glyph: the gap only, then lost
  EXPECT_EQ(GFont::TextWidth("AZ"), 6);
  // One row more than the font height of 7.
  EXPECT_EQ(GFont::LineHeight(), 8);
  char text[] = "ABAB";
  EXPECT_FALSE(GFont::TruncateToWidth(text, 40));
  EXPECT_STREQ(text, "ABAB");
  // "ABA" would need 5 + 1 + 5 + 1 + 5 = 17 pixels, so only "AB" fits in 12.
  EXPECT_TRUE(GFont::TruncateToWidth(text, 12));
  EXPECT_STREQ(text, "AB");  // 11 wide
  // A limit equal to one glyph's width keeps nothing.
  EXPECT_TRUE(GFont::TruncateToWidth(text, 5));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(GFont::Select(10));
  EXPECT_FALSE(GFont::Select(3));  // not loaded
  // The failed selections leave font 0 current.
  EXPECT_EQ(GFont::LineHeight(), 8);
}

TEST_F(GFontTest, DrawsBottomUpFromTheBaselineWithLineFeeds) {
  std::vector<uint8_t> px(20 * 20, 0xEE);
  // The arguments are the buffer, 20 by 20 pixels, a row pitch of 20 bytes and 1 byte per pixel.
  GFont::SetTarget(px.data(), 20, 20, 20, 1);
  // The literal is split so that \x07 does not absorb the A as a hex digit. With the control
  // character first, nothing is painted, the A included.
  GFont::DrawText("\x07" "A", 0, 0, 3);
  EXPECT_EQ(std::count(px.begin(), px.end(), 3), 0);
  GFont::DrawText("i\nA", 2, 0, 3);
  // 'i': bottom row at y + H + 2 = 9, five rows up to 5.
  EXPECT_EQ(px[9 * 20 + 2], 3);
  EXPECT_EQ(px[5 * 20 + 2], 3);
  EXPECT_EQ(px[4 * 20 + 2], 0xEE);
  // 'A' one line lower, back at the left margin 0: rows 8 + 1 .. 8 + 7.
  EXPECT_EQ(px[15 * 20 + 0], 3);
  EXPECT_EQ(px[9 * 20 + 4], 3);
  EXPECT_EQ(px[8 * 20 + 0], 0xEE);
  // Odd width and mixed nibbles: 0 paints, 7 (a shade) and the pad leave.
  std::vector<uint8_t> c(8, 0xEE);
  GFont::SetTarget(c.data(), 8, 1, 8, 1);
  // Passing y = -7 puts the bottom row of 'C' (height 1, offset 0) at -7 + 7 + 0 = 0, the target's
  // only row.
  GFont::DrawText("C", 0, -7, 1);
  EXPECT_EQ(c, (std::vector<uint8_t>{1, 0xEE, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  std::vector<uint8_t> hi(4, 0xEE);
  GFont::SetTarget(hi.data(), 2, 1, 2, 1);
  // The 2x2 glyph's bottom row lands at -6 + 7 = 1, outside the one-row target, so only its upper
  // row reaches row 0.
  GFont::DrawText("\xC8", 0, -6, 1);  // unsigned: character 200
  EXPECT_EQ(hi[0], 1);
}

TEST_F(GFontTest, SixteenBitTargetsAndClipping) {
  std::vector<uint16_t> px(10 * 10, 0);
  // A 10x10 target of 2-byte pixels with a 20-byte pitch. The colour is written as a whole 16-bit
  // value.
  GFont::SetTarget(px.data(), 10, 10, 20, 2);
  GFont::DrawText("AB", 0, 0, 0xF800);
  EXPECT_EQ(px[1 * 10 + 0], 0xF800);
  // 'B' spans columns 6 to 10, so column 10 is cut.
  EXPECT_EQ(px[7 * 10 + 9], 0xF800);  // 'B' clipped at the right edge
  EXPECT_EQ(px[0], 0);
  // Far outside in every direction: nothing written past the buffer (ASan).
  std::vector<uint8_t> small(6 * 4, 0);
  GFont::SetTarget(small.data(), 6, 4, 6, 1);
  // Bold and underline widen what is drawn, so the clipping also covers the styled extents.
  GFont::SetStyle(GFont::kStyleUnderline | GFont::kStyleBold, 9);
  for (auto [x, y] : {std::pair{-3, -32}, std::pair{4, 2}, std::pair{-30000, 30000},
                      std::pair{2, -5}})
    GFont::DrawText("AB A\nBA", x, y, 5);
  EXPECT_GT(std::count(small.begin(), small.end(), 5), 0);
  // Style is global and is cleared so it cannot leak into later tests.
  GFont::SetStyle(0, 0);
}

TEST(GFontFile, BadTablesAndGlyphsAreNoGlyph) {
  GFont::Reset();
  auto font = testFont();
  // 'B' points past the end; 'A' claims more rows than the file holds.
  const size_t b = 1 + 3 * size_t('B' - 33), a = 1 + 3 * size_t('A' - 33);
  font[b] = 0xFF, font[b + 1] = 0xFF;
  const size_t glyphA = size_t(font[a]) | size_t(font[a + 1]) << 8;
  // The second byte of A's glyph record is raised to 250 rows.
  font[glyphA + 1] = 250;
  loadFont(font);
  ASSERT_TRUE(GFont::Select(0));
  EXPECT_EQ(GFont::TextWidth("AB"), 1);
  // A file shorter than its table keeps the glyphs it has.
  loadFont(std::vector<uint8_t>{9, 0, 0});
  ASSERT_TRUE(GFont::Select(0));
  EXPECT_EQ(GFont::TextWidth("!"), 0);
  GFont::Reset();
}

TEST(BuiltinGlyph, CoversPrintableAsciiAndBuildsPointSets) {
  // Only printable ASCII from 33 to 126 has a built-in glyph.
  EXPECT_EQ(GFont::BuiltinGlyph(31), nullptr);
  EXPECT_EQ(GFont::BuiltinGlyph(127), nullptr);
  for (int c = 33; c <= 126; ++c) {
    const uint8_t* g = GFont::BuiltinGlyph(c);
    ASSERT_NE(g, nullptr);
    int ink = 0;
    // Rows 1 to 13 of each glyph are bit rows, and every glyph must set at least one bit.
    for (int r = 1; r <= 13; ++r) ink += __builtin_popcount(g[r]);
    EXPECT_GT(ink, 0) << c;
  }
  GlyphPointSet set;
  const int32_t n = set.BuildFromGlyph('L', 10, false, false);
  ASSERT_GT(n, 0);
  GlyphPointSet mirrored;
  // Mirroring gives the same number of points in the same order with x negated.
  EXPECT_EQ(mirrored.BuildFromGlyph('L', 10, true, false), n);
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(mirrored.x[size_t(i)], -set.x[size_t(i)]);
  float minY = 1e9f, maxY = -1e9f;
  for (float y : set.y) minY = std::min(minY, y), maxY = std::max(maxY, y);
  // Every point lies at or below the second argument, 10.
  EXPECT_GE(minY, 10.0f);
  // A blank glyph yields no points and empties the set.
  EXPECT_EQ(set.BuildFromGlyph(' ', 0, false, false), 0);
  EXPECT_TRUE(set.x.empty());
}

TEST(DrawBitmapTurned, FitsTheTargetOrGivesUp) {
  // The turned draw reads the shared sine and cosine tables, so they are built first.
  SinCosTables::Build();
  std::vector<uint8_t> texels(16 * 16, 7), panel(64 * 64, 0);
  RasterBitmap tex{texels.data(), 15, 15, 0, 0}, target;
  RasterView view;
  RasterView::SetSurface(&target, panel.data(), 64, 64);
  RasterView::SetViewport(&view, &target, 64, 64);
  float scale = 1.0f;
  // scale is passed in and out. At the centre the requested 1.0 fits and comes back unchanged.
  EXPECT_TRUE(DrawBitmapTurned(view, tex, 32, 32, &scale, 300));
  EXPECT_FLOAT_EQ(scale, 1.0f);
  EXPECT_GT(std::count(panel.begin(), panel.end(), 7), 200);
  scale = 4.0f;
  // A scale of 4 does not fit in the 64-pixel panel and is reduced, but stays above 1.2.
  EXPECT_TRUE(DrawBitmapTurned(view, tex, 32, 32, &scale, 0));
  EXPECT_LT(scale, 4.0f);
  EXPECT_GT(scale, 1.2f);
  scale = 1.0f;
  EXPECT_FALSE(DrawBitmapTurned(view, tex, 0, 0, &scale, 0));  // no scale fits at a corner
  // At the corner the search shrinks the scale to near zero, then reports failure.
  EXPECT_LE(scale, 0.01f);
}

TEST(DrawBitmapTurned, TheFirstTexelCornerLiesAQuarterTurnBeforeTheAngle) {
  SinCosTables::Build();
  // A bitmap whose top-left quarter alone is of colour 1.
  std::vector<uint8_t> texels(16 * 16, 7), panel(64 * 64, 0);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) texels[size_t(y * 16 + x)] = 1;
  RasterBitmap tex{texels.data(), 15, 15, 0, 0}, target;
  RasterView view;
  RasterView::SetSurface(&target, panel.data(), 64, 64);
  RasterView::SetViewport(&view, &target, 64, 64);
  float scale = 1.0f;
  ASSERT_TRUE(DrawBitmapTurned(view, tex, 32, 32, &scale, 0));
  // Corner (0, 0) at angle -512: up and to the right of the centre.
  auto ones = [&](int32_t x0, int32_t y0) {
    int32_t n = 0;
    for (int32_t y = y0; y < y0 + 32; ++y)
      for (int32_t x = x0; x < x0 + 32; ++x) n += panel[size_t(y * 64 + x)] == 1;
    return n;
  };
  EXPECT_GT(ones(32, 0), 50);
  EXPECT_EQ(ones(0, 0), 0);
  EXPECT_EQ(ones(0, 32), 0);
  EXPECT_EQ(ones(32, 32), 0);
}

TEST(MarkerCorners, FlyInThenPulse) {
  RecordingRenderer rec;
  SetRendererForTest(&rec);
  MarkerCorners m;
  // At 3000, 0, 4000 the distance is sqrt(3000² + 4000²) = 5000.
  const float rel[3] = {3000, 0, 4000};
  m.Place(7, 320, 240, rel, 2, true, false);
  EXPECT_EQ(m.distance, 5000);
  EXPECT_EQ(m.countdown, 15);
  // The corners start 640 out and reach -10 after the 15 countdown steps.
  EXPECT_EQ(m.corners[0].x, -640);
  for (int i = 0; i < 15; ++i) m.Step();
  EXPECT_EQ(m.corners[0].x, -10);
  EXPECT_EQ(m.pulse, 0);
  for (int i = 0; i < 17; ++i) m.Step();
  // pulse cycles through 17 values, so after 17 more steps it is back at 0.
  EXPECT_EQ(m.pulse, 0);  // 0, 1 .. 16 and round again
  m.Step();
  EXPECT_EQ(m.pulse, 1);
  // Placing the same target id again keeps the animation and moves only the screen position.
  m.Place(7, 100, 100, rel, 2, true, false);  // same target: position only
  EXPECT_EQ(m.corners[0].x, -10);
  EXPECT_EQ(m.screenX, 100);
  m.Draw();
  int polygons = 0;
  for (const std::string& call : rec.calls) polygons += call.rfind("DrawPolygon", 0) == 0;
  // One polygon per corner.
  EXPECT_EQ(polygons, 4);
  SetRendererForTest(nullptr);
}

}  // namespace
