/*
 * Checks that a PaletteTable built from an RGB palette, a mode and an alpha turns rows of index
 * bytes into 16-bit pixels for each mode. It also checks that any other mode leaves the table in
 * mode 0, where rows are copied byte for byte. Each case builds a fresh table, so no table state
 * carries from one case to the next.
 */
#include "client/render/palette_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Fills a 256-entry, 768-byte RGB palette from the front, three bytes per entry; every entry past
// the given ones stays black.
std::vector<uint8_t> paletteOf(std::initializer_list<std::array<uint8_t, 3>> entries) {
  std::vector<uint8_t> p(768, 0);
  size_t i = 0;
  for (const auto& e : entries) {
    p[i * 3] = e[0];
    p[i * 3 + 1] = e[1];
    p[i * 3 + 2] = e[2];
    ++i;
  }
  return p;
}

TEST(PaletteTable, ConvertsToEachModeWithBlackTransparent) {
  // Index 0 black, 1 (8,0,0), 2 white, 3 (15,15,15), 4 (0x80,0x40,0x20).
  const auto pal =
      paletteOf({{0, 0, 0}, {8, 0, 0}, {255, 255, 255}, {15, 15, 15}, {0x80, 0x40, 0x20}});
  // Only index 0 is 0 in every row; in ARGB4444 the dark entries 1 and 3 also come out 0. The
  // alpha lands in the top nibble: 7 gives 0x7FFF for white, while 200 gives 0xFFFF.
  struct Row {
    uint32_t mode;
    int32_t alpha;
    uint16_t expected[5];
  } rows[] = {
      {PaletteTable::kRgb565, 0, {0, 0x0820, 0xFFFF, 0x0861, 0x8224}},
      {PaletteTable::kArgb1555, 0, {0, 0x8400, 0xFFFF, 0x8421, 0xC104}},
      {PaletteTable::kArgb4444, 200, {0, 0, 0xFFFF, 0, 0xF842}},
      {PaletteTable::kArgb4444, 7, {0, 0, 0x7FFF, 0, 0x7842}},
  };
  const uint8_t source[5] = {0, 1, 2, 3, 4};
  for (const Row& r : rows) {
    PaletteTable t;
    t.Build(pal, r.mode, r.alpha);
    uint16_t out[5];
    t.ConvertRow(source, out, 5);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(out[i], r.expected[i])
          << "mode " << r.mode << " alpha " << r.alpha << " index " << i;
  }
}

TEST(PaletteTable, ModeNoneCopiesBytesAndUnknownModesBuildNoTable) {
  const auto pal = paletteOf({{0, 0, 0}, {255, 0, 0}});
  const uint8_t source[4] = {1, 0, 7, 255};
  // Mode 4 and 0xFFFFFFFF are expected to fall back to mode 0, just as 0 itself does.
  for (uint32_t mode : {0u, 4u, 0xFFFFFFFFu}) {
    PaletteTable t;
    t.Build(pal, mode, 0);
    EXPECT_EQ(t.mode(), 0u);
    uint8_t out[4] = {};
    t.ConvertRow(source, out, 4);
    EXPECT_EQ(std::memcmp(out, source, 4), 0);
  }
  // A short palette reads as black past its end.
  PaletteTable t;
  // A palette of one entry: index 0 is white, and index 1, past the end, reads 0.
  const uint8_t shortPal[3] = {255, 255, 255};
  t.Build(shortPal, PaletteTable::kRgb565, 0);
  EXPECT_EQ(t.entry(0), 0xFFFF);
  EXPECT_EQ(t.entry(1), 0);
}

}  // namespace
