// The console-font reader the font writers draw their letters from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/glyph_source/glyph_source.h"

namespace {

using glyphs::BitmapFont;

// count cells of width x height; cell g has pixel (g % width, row) set in
// every row, so each cell is told apart by its column.
BitmapFont cells(int count, int width, int height) {
  BitmapFont f;
  f.width = width;
  f.height = height;
  f.rowBytes = (width + 7) / 8;
  f.glyphCount = count;
  f.bits.assign(size_t(count) * size_t(f.rowBytes) * size_t(height), 0);
  for (int g = 0; g < count; g++) {
    for (int r = 0; r < height; r++) {
      const int col = g % width;
      f.bits[(size_t(g) * height + r) * f.rowBytes + col / 8] |= uint8_t(0x80 >> (col % 8));
    }
  }
  return f;
}

int columnOf(const BitmapFont& f, int c) {
  for (int x = 0; x < f.width; x++) {
    if (f.pixel(c, 0, x)) return x;
  }
  return -1;
}

TEST(GlyphSource, ReadsBothVersionsThroughTheirCharacterTables) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    const BitmapFont src = version == 1 ? cells(256, 8, 14) : cells(5, 11, 7);
    std::vector<std::vector<uint32_t>> codes(size_t(src.glyphCount));
    codes[1] = {'A', 0xC9};           // two code points, one Latin-1
    codes[2] = {'B', 0x2500};         // beyond Latin-1: ignored
    codes[3] = {0xFFFE, 'C', 0x301};  // only a sequence: not a character
    codes[4] = {'A', 'D'};            // 'A' stays with the first glyph
    BitmapFont f;
    std::string error;
    ASSERT_TRUE(glyphs::readPsf(gfxfix::psfFont(version, src, codes), f, error)) << error;
    EXPECT_EQ(f.width, src.width);
    EXPECT_EQ(f.height, src.height);
    EXPECT_EQ(f.glyphCount, src.glyphCount);
    EXPECT_EQ(columnOf(f, 'A'), 1);
    EXPECT_EQ(columnOf(f, 0xC9), 1);
    EXPECT_EQ(columnOf(f, 'B'), 2);
    EXPECT_EQ(columnOf(f, 'D'), 4);
    EXPECT_FALSE(f.has('C'));
    EXPECT_FALSE(f.has(0));
    EXPECT_FALSE(f.pixel('A', src.height, 1));  // outside the cell
    // Without a table a character is the cell of its number.
    ASSERT_TRUE(glyphs::readPsf(gfxfix::psfFont(version, src, {}), f, error)) << error;
    EXPECT_EQ(columnOf(f, 3), 3 % src.width);
    EXPECT_EQ(f.has(5), version == 1);
  }
}

TEST(GlyphSource, RefusesDamagedImages) {
  const BitmapFont small = cells(3, 9, 4);
  const gfxfix::Bytes v2 = gfxfix::psfFont(2, small, {{'a'}, {'b'}, {'c'}});
  auto with = [&](size_t at, uint8_t v) {
    gfxfix::Bytes b = v2;
    b[at] = v;
    return b;
  };
  auto cut = [](gfxfix::Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  const gfxfix::Bytes v1 = gfxfix::psfFont(1, cells(256, 8, 8), {});
  const gfxfix::Bytes gz = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xDE, 0xAD, 0xBE, 0xEF};
  struct Case {
    const char* what;
    gfxfix::Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown magic", with(0, 0x00)},
      {"cell width 0", with(28, 0)},
      {"glyph size not the cell's", with(20, 9)},
      {"header past the end", with(8, 0xF0)},
      {"no glyphs", with(16, 0)},
      {"glyphs cut short", cut(v2, 3 + 4)},
      {"table cut short", cut(v2, 1)},
      {"version 1 glyphs cut short", cut(v1, 1)},
      {"version 1 of height 0",
       [&] {
         auto b = v1;
         b[3] = 0;
         return b;
       }()},
      {"damaged gzip", gz},
      {"gzip cut short", cut(gfxfix::Bytes(gz.begin(), gz.begin() + 10), 0)},
  };
  for (const Case& c : cases) {
    BitmapFont f;
    std::string error;
    EXPECT_FALSE(glyphs::readPsf(c.bytes, f, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  BitmapFont f;
  std::string error;
  EXPECT_FALSE(glyphs::loadPsf("/nonexistent/font.psf", f, error));
  EXPECT_NE(error.find("console-setup-linux"), std::string::npos);
}

// The console font the sample fonts come from (gzip-compressed on disk):
// every printable ASCII character is a distinct, inked glyph.
TEST(GlyphSource, TheConsoleFontHasEveryPrintableCharacter) {
  std::string error;
  const BitmapFont* face = gfxfix::worldFace(&error);
  ASSERT_NE(face, nullptr) << error;
  EXPECT_TRUE(face->has(' '));
  EXPECT_TRUE(glyphs::inkOf(*face, ' ').empty());
  std::set<std::vector<bool>> seen;
  for (int c = 33; c <= 126; c++) {
    ASSERT_TRUE(face->has(c)) << c;
    std::vector<bool> cell;
    for (int r = 0; r < face->height; r++) {
      for (int x = 0; x < face->width; x++) cell.push_back(face->pixel(c, r, x));
    }
    EXPECT_TRUE(seen.insert(cell).second) << char(c) << " repeats another glyph";
    const glyphs::Ink ink = glyphs::inkOf(*face, c);
    EXPECT_FALSE(ink.empty()) << char(c);
  }
  // Capitals stand on the baseline; descenders go below it.
  const int ascent = glyphs::ascentOf(*face);
  EXPECT_EQ(glyphs::inkOf(*face, 'E').bottom, ascent - 1);
  EXPECT_GT(glyphs::inkOf(*face, 'g').bottom, ascent - 1);
  EXPECT_LT(glyphs::inkOf(*face, '^').bottom, glyphs::inkOf(*face, 'x').top);
}

TEST(GlyphSource, StrokesJoinNeighboursInLongestRuns) {
  // Cell 0 of a 8 x 6 font, one string a row.
  const char* rows[] = {
      "#...#...",  //
      "#...#...",  //
      "####....",  // (0, 1)-(1, 2) is no diagonal: the corner joins them
      "....#..#",  // (3, 2) has diagonals both ways; (7, 3) stands alone
      ".....#..", "......#.",
  };
  BitmapFont f = cells(1, 8, 6);
  f.bits.assign(6, 0);
  for (int r = 0; r < 6; r++) {
    for (int x = 0; x < 8; x++) {
      if (rows[r][x] == '#') f.bits[size_t(r)] |= uint8_t(0x80 >> x);
    }
  }
  f.glyphOf.fill(-1);
  f.glyphOf['x'] = 0;
  std::set<std::vector<int>> got;
  for (const glyphs::Segment& s : glyphs::strokesOf(f, 'x')) got.insert({s.x0, s.y0, s.x1, s.y1});
  const std::set<std::vector<int>> want = {
      {0, 0, 0, 2}, {0, 2, 3, 2}, {4, 0, 4, 1}, {4, 1, 3, 2}, {3, 2, 6, 5}, {7, 3, 7, 3},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
