#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frontend/gfx/font.h"
#include "frontend/gfx/memory.h"
#include "platform/os/file.h"
#include "tests/frontend/gfx/canvas_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

namespace {

using gfxfix::Bytes;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

// A pack file: some bytes before the font, the font, and more after it.
constexpr long kPackOffset = 37;

class FontTest : public gfxtest::CanvasTest {
 protected:
  void TearDown() override {
    for (ZVGFont* f : fonts_) ZVG_free(f);
    fonts_.clear();
    CanvasTest::TearDown();
  }

  // Writes the bytes into a pack file and loads the font at its offset.
  ZVGFont* load(const Bytes& font, bool windowsImport = false, long size = -1) {
    std::string pack(size_t(kPackOffset), 'x');
    pack.append(font.begin(), font.end());
    pack.append(300, 'y');
    std::string path = (dir_.path() / "FONTS.PAK").string();
    EXPECT_TRUE(platform::writeFileAtomic(path, pack));
    void* file = ZVG_fileHooks().open(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    ZVGFont* f = windowsImport
                     ? ZVG_importWindowsFont(file, kPackOffset)
                     : ZVG_loadFontFile(file, kPackOffset, size < 0 ? long(font.size()) : size);
    ZVG_fileHooks().close(file);
    if (f) fonts_.push_back(f);
    return f;
  }

  // Where the glyph of c should put its pixels when drawn at (x, y) with
  // no justification in a direction.
  static Pixels expectedGlyph(const gfxfix::FontSpec& desc, int c, int32_t x, int32_t y,
                              int32_t dir) {
    Pixels out;
    const int32_t H = desc.height;
    const int32_t b = (gfxfix::glyphWidth(desc, c) + 7) / 8;
    const int32_t rb = (H + 7) / 8;
    for (int32_t r = 0; r < H; r++) {
      for (int32_t col = 0; col < 8 * b; col++) {
        if (!gfxfix::glyphBit(desc, c, r, col)) continue;
        if (dir == 2) out.emplace(x + col, y + r);
        if (dir == 0) out.emplace(x - col, y + H - 1 - r);
        if (dir == 1) out.emplace(x + r, y - col);
        if (dir == 3) out.emplace(x + 8 * rb - 1 - r, y + col);
      }
    }
    return out;
  }

  Pixels drawn() {
    auto v = setPixels();
    return Pixels(v.begin(), v.end());
  }

  test_support::TempDir dir_;
  std::vector<ZVGFont*> fonts_;
};

gfxfix::FontSpec fixedSpec() {
  return {};
}
gfxfix::FontSpec propSpec() {
  gfxfix::FontSpec s;
  s.fixedWidth = 0;
  s.name = "Vorantis Proportional";
  return s;
}

TEST_F(FontTest, EveryFormatLoadsOurFontGlyphForGlyph) {
  struct Case {
    const char* what;
    gfxfix::FontSpec desc;
    bool windows;
  } cases[] = {
      {"native fixed", fixedSpec(), false},
      {"native proportional", propSpec(), false},
      {"raster fixed", fixedSpec(), true},
      {"raster proportional", propSpec(), true},
      {"console fixed", gfxfix::faceFont(*gfxfix::worldFace(), "Fixed", false), false},
      {"console proportional", gfxfix::faceFont(*gfxfix::worldFace(), "Sans", true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.windows ? gfxfix::windowsFont(c.desc) : gfxfix::nativeBitmapFont(c.desc);
    ZVGFont* f = load(bytes);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_OK);
    EXPECT_STREQ(f->name, c.desc.name.c_str());
    EXPECT_EQ(f->fontType, c.desc.fixedWidth ? ZVG_FONT_FIXED : ZVG_FONT_PROP);
    EXPECT_EQ(f->fontHeight, c.desc.height);
    EXPECT_EQ(f->ascent, c.desc.ascent);
    EXPECT_EQ(f->descent, c.desc.ascent - c.desc.height);
    EXPECT_EQ(f->leading, c.desc.leading);
    const uint8_t* glyphs = ZVG_fontGlyphs(f);
    for (int ch = 0; ch < 256; ch++) {
      // Outside the font a character shows the default character.
      const bool inside = ch >= c.desc.first && ch <= c.desc.last;
      const int shown = inside ? ch : c.desc.first + c.desc.defaultChar;
      if (!inside && ch != 0) {
        EXPECT_EQ(f->offsets[ch], ZVG_NO_GLYPH);
        continue;
      }
      const int w = gfxfix::glyphWidth(c.desc, shown);
      ASSERT_EQ(f->widths[ch], w) << ch;
      ASSERT_EQ(f->bitWidths[ch], (w + 7) & ~7) << ch;
      const int b = f->bitWidths[ch] / 8;
      const uint8_t* g = glyphs + f->offsets[ch];
      for (int r = 0; r < c.desc.height; r++) {
        for (int x = 0; x < 8 * b; x++) {
          bool bit = (g[r * b + x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(bit, gfxfix::glyphBit(c.desc, shown, r, x)) << ch << " " << r << " " << x;
        }
      }
    }
  }
}

TEST_F(FontTest, MeasuresFixedAndProportionalText) {
  ZVGFont* fixed = load(gfxfix::windowsFont(fixedSpec()));
  ZVGFont* prop = load(gfxfix::nativeBitmapFont(propSpec()));
  ASSERT_TRUE(fixed && prop);
  ZVGTextSettings ts{0, 0, 2, 1, 1, 1, 1, 3, fixed};
  ZVG_setTextSettings(&ts);
  // Spacing does not widen a fixed font.
  EXPECT_EQ(ZVG_textWidth("Hello"), 40);
  EXPECT_EQ(ZVG_charWidth('H'), 8);
  EXPECT_EQ(ZVG_textHeight(), 12 + 4 + 2 + 1);
  ZVG_useFont(prop);
  int32_t expected = 0;
  for (char ch : std::string("Hello")) expected += gfxfix::glyphWidth(propSpec(), ch) + 3;
  EXPECT_EQ(ZVG_textWidth("Hello"), expected);
  // A character without a glyph measures as the default one.
  EXPECT_EQ(ZVG_charWidth(200), gfxfix::glyphWidth(propSpec(), '?') + 3);
  EXPECT_EQ(ZVG_textWidth(nullptr), 0);
  ZVG_useFont(nullptr);
  ZVG_dc.font = nullptr;
  EXPECT_EQ(ZVG_textWidth("Hello"), 0);
  EXPECT_EQ(ZVG_textHeight(), 0);
}

TEST_F(FontTest, BitmapTextInFourDirectionsPlacesEachGlyph) {
  const gfxfix::FontSpec desc = propSpec();
  ZVGFont* f = load(gfxfix::windowsFont(desc));
  ASSERT_NE(f, nullptr);
  const std::string text = "Ab~";
  for (int32_t dir : {2, 0, 1, 3}) {
    SCOPED_TRACE(dir);
    canvas(200, 200);
    // Justification 3 below any of top, centre and bottom: no shift.
    ZVGTextSettings ts{0, 4, dir, 1, 1, 1, 1, 5, f};
    ZVG_setTextSettings(&ts);
    ZVG_drawStrXY(100, 100, text.c_str());
    Pixels expected;
    int32_t x = 100, y = 100;
    for (char ch : text) {
      Pixels g = expectedGlyph(desc, ch, x, y, dir);
      expected.insert(g.begin(), g.end());
      // Drawing advances by the glyph width, without the spacing.
      const int32_t a = gfxfix::glyphWidth(desc, ch);
      if (dir == 2) x += a;
      if (dir == 0) x -= a;
      if (dir == 1) y -= a;
      if (dir == 3) y += a;
    }
    EXPECT_EQ(drawn(), expected);
  }
}

TEST_F(FontTest, CharactersWithoutAnyGlyphOnlyAdvance) {
  // The default character lies past the last one, so character 0 and
  // everything outside the font have no glyph at all.
  gfxfix::FontSpec desc;
  desc.first = 'A';
  desc.last = 'B';
  desc.defaultChar = 40;
  ZVGFont* f = load(gfxfix::windowsFont(desc), true);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->offsets[0], ZVG_NO_GLYPH);
  canvas(100, 40);
  ZVGTextSettings ts{0, 4, 2, 1, 1, 1, 1, 0, f};
  ZVG_setTextSettings(&ts);
  ZVG_drawStrXY(10, 10, "xAzB");
  Pixels expected = expectedGlyph(desc, 'A', 10, 10, 2);
  Pixels b = expectedGlyph(desc, 'B', 18, 10, 2);
  expected.insert(b.begin(), b.end());
  EXPECT_EQ(drawn(), expected);
}

TEST_F(FontTest, JustificationMovesTheStart) {
  gfxfix::FontSpec desc;
  desc.fixedWidth = 10;
  ZVGFont* f = load(gfxfix::nativeBitmapFont(desc));
  ASSERT_NE(f, nullptr);
  canvas(400, 100);
  ZVGTextSettings ts{2, 3, 2, 1, 1, 1, 1, 0, f};
  ZVG_setTextSettings(&ts);
  ZVG_drawStrXY(300, 50, "ABCDEFGHIJ");
  int32_t leftmost = 400, top = 100;
  for (auto [x, y] : setPixels()) {
    leftmost = std::min(leftmost, x);
    top = std::min(top, y);
  }
  EXPECT_EQ(leftmost, 200);
  // Baseline justification puts the row above the baseline on y.
  EXPECT_EQ(top, 50 - (desc.ascent - 1));
  // The viewport moves the text with it.
  canvas(400, 100);
  ZVG_setTextSettings(&ts);
  ZVG_setViewport(10, 5, 400, 100);
  ZVG_drawStrXY(300, 50, "ABCDEFGHIJ");
  EXPECT_NE(at(210, 55 - 11), 0u);
  EXPECT_EQ(at(209, 55 - 11), 0u);
}

TEST_F(FontTest, VectorTextDrawsScaledAndRotatedStrokes) {
  gfxfix::VectorSpec desc;
  ZVGFont* f = load(gfxfix::nativeVectorFont(desc));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fontType, ZVG_FONT_VECTOR);
  struct Case {
    int32_t dir, xn, xd;
    // The box's corner opposite the origin, from the origin, y down.
    int32_t cornerX, cornerY;
  } cases[] = {
      {2, 1, 1, 6, -8}, {2, 2, 1, 12, -16}, {0, 1, 1, -6, 8}, {1, 1, 1, -8, -6}, {3, 1, 1, 8, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir * 10 + c.xn);
    canvas(100, 100);
    ZVGTextSettings ts{0, 4, c.dir, c.xn, c.xn, c.xd, c.xd, 0, f};
    ZVG_setTextSettings(&ts);
    ZVG_drawStrXY(50, 50, "A");
    int32_t minX = 100, maxX = -1, minY = 100, maxY = -1;
    for (auto [x, y] : setPixels()) {
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 50 + std::min(0, c.cornerX));
    EXPECT_EQ(maxX, 50 + std::max(0, c.cornerX));
    EXPECT_EQ(minY, 50 + std::min(0, c.cornerY));
    EXPECT_EQ(maxY, 50 + std::max(0, c.cornerY));
    // The diagonal from the origin to the far corner is drawn.
    EXPECT_NE(at(50 + c.cornerX / 2, 50 + c.cornerY / 2), 0u);
  }
  // A zero denominator draws and measures nothing; a glyph that ends at
  // once draws nothing.
  canvas(100, 100);
  ZVGTextSettings zero{0, 4, 2, 1, 1, 0, 0, 0, f};
  ZVG_setTextSettings(&zero);
  ZVG_drawStrXY(50, 50, "AB");
  EXPECT_EQ(ZVG_textWidth("AB"), 0);
  const uint16_t empty[] = {0x0202};
  ZVG_dc.r.drawStrokeGlyph(50, 50, empty, 1, 1, 1, 1);
  EXPECT_TRUE(setPixels().empty());
}

// At scale 1 the stroke font made from the console font draws exactly the
// console glyph's pixels, the cell's baseline on the text position.
TEST_F(FontTest, ConsoleStrokeFontRetracesTheBitmapGlyphs) {
  const glyphs::BitmapFont* face = gfxfix::worldFace();
  ASSERT_NE(face, nullptr);
  ZVGFont* f = load(gfxfix::nativeVectorFont(gfxfix::faceStrokes(*face, "Strokes")));
  ASSERT_NE(f, nullptr);
  const int ascent = glyphs::ascentOf(*face);
  EXPECT_EQ(f->ascent, ascent);
  EXPECT_EQ(f->descent, ascent - face->height);
  for (int c = 33; c <= 126; c++) {
    canvas(40, 40);
    ZVGTextSettings ts{0, 4, 2, 1, 1, 1, 1, 0, f};
    ZVG_setTextSettings(&ts);
    const char text[2] = {char(c), 0};
    ZVG_drawStrXY(10, 20, text);
    Pixels want;
    for (int r = 0; r < face->height; r++) {
      for (int x = 0; x < face->width; x++) {
        if (face->pixel(c, r, x)) want.emplace(10 + x, 20 - (ascent - 1 - r));
      }
    }
    ASSERT_EQ(drawn(), want) << char(c) << "\n" << picture(8, 0, 20, 30);
  }
}

TEST_F(FontTest, VectorTextIsClippedAtTheClipRectangle) {
  ZVGFont* f = load(gfxfix::nativeVectorFont({}));
  ASSERT_NE(f, nullptr);
  canvas(100, 100);
  ZVGTextSettings ts{0, 4, 2, 4, 4, 1, 1, 0, f};
  ZVG_setTextSettings(&ts);
  ZVG_setClipRect(0, 0, 60, 100);
  ZVG_drawStrXY(50, 50, "AA");
  for (auto [x, y] : setPixels()) EXPECT_LT(x, 60);
  EXPECT_NE(at(59, 50), 0u);
}

TEST_F(FontTest, VectorGlyphsLargerThanTheirMetricsAreStillClipped) {
  // A font file may declare metrics smaller than its strokes; the glyph near
  // the DC's edge must still be cut, never drawn past the surface.
  ZVGFont* f = load(gfxfix::nativeVectorFont({}));
  ASSERT_NE(f, nullptr);
  f->ascent = f->descent = f->maxWidth = f->maxKern = 0;
  f->fontHeight = 1;
  for (int32_t x : {97, 99, 1, 0}) {
    SCOPED_TRACE(x);
    canvas(100, 100);
    ZVGTextSettings ts{0, 4, 2, 4, 4, 1, 1, 0, f};
    ZVG_setTextSettings(&ts);
    ZVG_drawStrXY(x, 2, "A");
    for (auto [px, py] : setPixels()) {
      EXPECT_LT(px, 100);
      EXPECT_GE(py, 0);
    }
  }
}

TEST_F(FontTest, VectorTextWithAWidePenDrawsThePen) {
  ZVGFont* f = load(gfxfix::nativeVectorFont({}));
  ASSERT_NE(f, nullptr);
  // Inside the clip rectangle and across its edge, the glyph's box grows by
  // the pen on the right and at the bottom (a pen n pixels across reaches
  // n - 1 past the line).
  for (int32_t clipRight : {100, 53}) {
    SCOPED_TRACE(clipRight);
    canvas(100, 100);
    ZVGTextSettings ts{0, 4, 2, 1, 1, 1, 1, 0, f};
    ZVG_setTextSettings(&ts);
    ZVG_setPenSize(2, 3);
    ZVG_setClipRect(0, 0, clipRight, 100);
    ZVG_drawStrXY(50, 50, "A");
    int32_t maxX = -1, maxY = -1;
    for (auto [x, y] : setPixels()) {
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
    EXPECT_EQ(maxX, std::min(50 + 6 + 2, clipRight - 1));
    EXPECT_EQ(maxY, 50 + 1);
  }
}

TEST_F(FontTest, GlyphsLargerThanTheOldTemporaryBufferLoad) {
  gfxfix::FontSpec desc;
  desc.fixedWidth = 72;  // 9 bytes a row
  desc.height = 64;      // 576 bytes a glyph
  desc.ascent = 50;
  desc.first = 'A';
  desc.last = 'C';
  desc.defaultChar = 0;
  ZVGFont* f = load(gfxfix::windowsFont(desc), true);
  ASSERT_NE(f, nullptr);
  const uint8_t* g = ZVG_fontGlyphs(f) + f->offsets[size_t('B')];
  for (int r = 0; r < 64; r++) {
    for (int x = 0; x < 72; x++) {
      ASSERT_EQ((g[r * 9 + x / 8] >> (7 - x % 8)) & 1, gfxfix::glyphBit(desc, 'B', r, x) ? 1 : 0);
    }
  }
}

TEST_F(FontTest, MalformedFontsFailCleanly) {
  const Bytes fnt = gfxfix::windowsFont(fixedSpec());
  const Bytes native = gfxfix::nativeBitmapFont(fixedSpec());
  auto with16 = [](Bytes b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
  };
  auto with32 = [&](Bytes b, size_t at, uint32_t v) {
    return with16(with16(b, at, v), at + 2, v >> 16);
  };
  const size_t table = 118;
  // The entry past the last character ends the last glyph: taken back
  // before the last glyph's start, the glyphs run backwards.
  const size_t count = size_t(fnt[96]) - fnt[95] + 1;
  const uint32_t lastGlyph = uint32_t(fnt[table + 4 * (count - 1) + 2]) |
                             uint32_t(fnt[table + 4 * (count - 1) + 3]) << 8;
  const uint32_t glyph10 = uint32_t(fnt[table + 4 * 10 + 2]) | uint32_t(fnt[table + 4 * 10 + 3]) << 8;
  struct Case {
    const char* what;
    Bytes bytes;
    long size;
    int32_t result;
  } cases[] = {
      {"short raster header", Bytes(fnt.begin(), fnt.begin() + 100), -1, ZVG_RESULT_FONT_CORRUPT},
      {"vector raster font", with16(fnt, 66, 1), -1, ZVG_RESULT_FONT_CORRUPT},
      {"version 3", with16(fnt, 0, 0x300), -1, ZVG_RESULT_WIN_FONT_ONLY},
      {"first after last", with16(fnt, 95, 0x207F), -1, ZVG_RESULT_FONT_CORRUPT},
      {"face before bits", with32(fnt, 105, 10), -1, ZVG_RESULT_FONT_CORRUPT},
      {"glyph past the area", with16(fnt, table + 4 * 10 + 2, 0xF000), -1, ZVG_RESULT_FONT_CORRUPT},
      {"glyph too wide", with16(fnt, table + 4 * 3, 300), -1, ZVG_RESULT_FONT_CORRUPT},
      {"glyph starting before the one it follows", with16(fnt, table + 4 * 11 + 2, glyph10 - 1),
       -1, ZVG_RESULT_FONT_CORRUPT},
      {"last glyph ending before it starts", with16(fnt, table + 4 * count + 2, lastGlyph - 1), -1,
       ZVG_RESULT_FONT_CORRUPT},
      {"zero height", with16(fnt, 88, 0), -1, ZVG_RESULT_FONT_CORRUPT},
      {"truncated bits", Bytes(fnt.begin(), fnt.begin() + 600), -1, ZVG_RESULT_FONT_CORRUPT},
      {"native shorter than said", native, long(native.size()) + 1000, ZVG_RESULT_FONT_CORRUPT},
      {"native without tables", native, 600, ZVG_RESULT_FONT_CORRUPT},
      {"native glyph offset out", with16(native, 256 + 272 - 58 + 58 + 2 * 'A', 0xFF00), -1,
       ZVG_RESULT_FONT_CORRUPT},
      {"nothing at all", Bytes(), -1, ZVG_RESULT_FONT_CORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes, false, c.size), nullptr);
    EXPECT_EQ(ZVG_result(), c.result);
  }
  // A long native name is cut to the record's field.
  Bytes longName = native;
  std::memset(longName.data() + 21, 'n', 200);
  ZVGFont* f = load(longName);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::strlen(f->name), 57u);
}

}  // namespace
