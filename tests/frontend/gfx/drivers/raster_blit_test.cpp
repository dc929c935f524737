// The transfer entries' own examples and edge cases: stretch repeats, 24-bit
// conversion, save areas, colour scans, styled lines, monochrome clipping,
// overlapping copies and rows wider than the scratch buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/common_driver.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/image_transfer.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/drivers/blit_model.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using namespace blitmodel;

class RasterBlitTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
  // Owns every surface a test makes; each sits behind its own pointer, so references handed out by
  // surface() stay valid as more are added.
  std::vector<std::unique_ptr<Surface>> made;
  // Builds a surface of the format named in the blit model's table. An unknown name records a
  // failure and hands back the first surface made, so the test goes on without a new one.
  Surface& surface(const char* name, int32_t w, int32_t h) {
    for (const Format& f : formats()) {
      if (std::string(f.name) == name) {
        made.push_back(std::make_unique<Surface>(f, w, h));
        return *made.back();
      }
    }
    ADD_FAILURE() << name;
    return *made.front();
  }
  void TearDown() override {
    // Only DCs still set are destroyed: tests that destroy a DC themselves, or lose it on the
    // fatal path, clear or drop the entry first.
    for (auto& s : made) {
      if (s->dc) ZVG_destroyDC(s->dc);
    }
    GfxTest::TearDown();
  }
};

TEST_F(RasterBlitTest, StretchByOneAndAHalfRepeatsColumnsTwoOneTwoOne) {
  // The 32-bit pair takes the driver's expander, the 565 source the common
  // converting stretch.
  for (const char* from : {"argb", "565"}) {
    SCOPED_TRACE(from);
    Surface& src = surface(from, 4, 1);
    Surface& dst = surface("argb", 8, 1);
    for (int32_t x = 0; x < 4; x++) src.set(x, 0, uint32_t(x + 1) << 11);  // distinct reds
    ZVG_stretchBlt(dst.dc, src.dc, 0, 0, 4, 1, 0, 0, 6, 1);
    std::vector<uint32_t> red;
    for (int32_t x = 0; x < 6; x++) red.push_back(unpack(dst.fmt->pf, dst.get(x, 0)).r);
    uint32_t r[4];
    for (int32_t x = 0; x < 4; x++) r[x] = unpack(src.fmt->pf, src.get(x, 0)).r;
    // Destination x takes source x * 4 / 6 rounded down: 0, 0, 1, 2, 2, 3, the repeats two, one,
    // two, one.
    EXPECT_EQ(red, (std::vector<uint32_t>{r[0], r[0], r[1], r[2], r[2], r[3]}));
    // Column 6 lies past the 6-wide target and must stay clear.
    EXPECT_EQ(dst.get(6, 0), 0u);
    EXPECT_TRUE(dst.guardsIntact());
  }
}

TEST_F(RasterBlitTest, RgbSourceBytesLandInTheDestinationLayout) {
  Surface& src = surface("rgb24", 1, 1);
  src.row(0)[0] = 0x11;  // blue
  src.row(0)[1] = 0x22;  // green
  src.row(0)[2] = 0x33;  // red
  // The rgb24 source holds blue, green, red in memory; each case is the value get returns for that
  // colour in the target layout. For 565 that is 6 << 11 | 8 << 5 | 2 = 0x3102.
  struct Case {
    const char* to;
    uint32_t want;
  } cases[] = {{"bgra", 0x11223300},
               {"rgba", 0x33221100},
               {"argb", 0x00332211},
               {"abgr", 0x00112233},
               {"565", (0x33 >> 3) << 11 | (0x22 >> 2) << 5 | 0x11 >> 3},
               {"555", (0x33 >> 3) << 10 | (0x22 >> 3) << 5 | 0x11 >> 3},
               {"bgr24", 0x112233}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Surface& dst = surface(c.to, 2, 2);
    ZVG_bitBlt(dst.dc, src.dc, 0, 0, 1, 1, 0, 0, 0);  // translation
    EXPECT_EQ(dst.get(0, 0), c.want);
    Surface& big = surface(c.to, 2, 2);
    ZVG_stretchBlt(big.dc, src.dc, 0, 0, 1, 1, 0, 0, 2, 2);  // 2:1 stretch
    Surface& tall = surface(c.to, 1, 2);
    ZVG_stretchBlt(tall.dc, src.dc, 0, 0, 1, 1, 0, 0, 1, 2);  // 1:2 stretch
    // Both stretch shapes must give the colour the plain copy gave; i & 1 and i >> 1 walk the four
    // pixels of the 2 x 2 target.
    for (int32_t i = 0; i < 4; i++) EXPECT_EQ(big.get(i & 1, i >> 1), c.want) << i;
    EXPECT_EQ(tall.get(0, 0), c.want);
    EXPECT_EQ(tall.get(0, 1), c.want);
  }
}

TEST_F(RasterBlitTest, DitherOfWhiteAndBlackIsTheSameEverywhere) {
  for (int32_t y = 0; y < 8; y++) {
    for (int32_t x = 0; x < 8; x++) {
      // White and black each map to one index at every position of the 8 x 8 cell: black to 20,
      // white to 235, which is 20 + 5 + 6 * 5 + 36 * 5, the entry checked for full red below.
      EXPECT_EQ(ZVG_ditherIndex(255, 255, 255, x, y), 235);
      EXPECT_EQ(ZVG_ditherIndex(0, 0, 0, x, y), 20);
    }
  }
  const ZVGPaletteEntry* pal = ZVG_halftonePalette();
  EXPECT_EQ(pal[51].green, 255);
  EXPECT_EQ(pal[51].red, 0);
  EXPECT_EQ(pal[201].blue, 255);
  EXPECT_EQ(pal[236].red, 64);
  EXPECT_EQ(pal[236].blue, 44);
  EXPECT_EQ(std::memcmp(&pal[248], &pal[8], 8 * sizeof(ZVGPaletteEntry)), 0);
  EXPECT_EQ(pal[20 + 5 + 6 * 5 + 36 * 5].red, 255);
}

// The stretches of a 24-bit RGB source to 8 bits dither every destination
// pixel at the threshold table's entry [address & 7][row & 7]. Grey 30 on
// row 1 tells it from the other reading: where address & 7 is 0 the entry
// is 38 (30 stays at level 0, index 20), read the other way it would be
// 25 (level 1 on all three channels, index 63).
TEST_F(RasterBlitTest, RgbStretchesToEightBitsDitherByAddressThenRow) {
  // Threshold table as this test reads it: a destination pixel of grey 30 becomes index 63 when 30
  // exceeds kTable[address & 7][row & 7], else 20.
  static const int kTable[8][8] = {
      {0, 38, 9, 47, 2, 40, 11, 50},  {25, 12, 35, 22, 27, 15, 37, 24},
      {6, 44, 3, 41, 8, 47, 5, 43},   {31, 19, 28, 15, 34, 21, 31, 18},
      {1, 39, 11, 49, 0, 39, 10, 48}, {27, 14, 36, 23, 26, 13, 35, 23},
      {7, 46, 4, 43, 7, 45, 3, 42},   {33, 20, 30, 17, 32, 19, 29, 16},
  };
  struct Case {
    const char* what;
    int32_t sourceWidth;  // stretched to 16 x 2
  } cases[] = {{"one across, two down", 16}, {"two by two", 8}, {"by factors", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface& src = surface("rgb24", c.sourceWidth, 1);
    for (int32_t x = 0; x < c.sourceWidth; x++) src.set(x, 0, 0x1E1E1E);
    Surface& dst = surface("8", 16, 2);
    ZVG_stretchBlt(dst.dc, src.dc, 0, 0, c.sourceWidth, 1, 0, 0, 16, 2);
    bool sawZero = false;
    for (int32_t y = 0; y < 2; y++) {
      for (int32_t x = 0; x < 16; x++) {
        // The low three bits of the destination pixel's own address choose the table row; with
        // rows 0 and 1 only, row & 7 is the row itself.
        const auto a = int32_t(reinterpret_cast<uintptr_t>(dst.row(y) + x) & 7);
        EXPECT_EQ(dst.get(x, y), 30 > kTable[a][y] ? 63u : 20u) << x << "," << y;
        sawZero |= y == 1 && a == 0;
      }
    }
    // Without a pixel on row 1 whose address ends in 0 the two readings would agree and the check
    // would prove nothing.
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(dst.guardsIntact());
  }
}

TEST_F(RasterBlitTest, SaveAreaRowsAreWidenedButNeverPastTheRow) {
  ZVGDC* dc = ZVG_createMemoryDC(16, 2, 8, nullptr);
  ASSERT_NE(dc, nullptr);
  auto* s = static_cast<uint8_t*>(dc->surface);
  for (int i = 0; i < 16; i++) s[i] = uint8_t(i + 1);
  std::vector<uint8_t> block(size_t(dc->r.areaSize(dc, 5, 0, 6, 1)));
  dc->r.saveArea(dc, 5, 0, 6, 1, block.data());
  // The first 16-bit field is the stored row width in bytes: the one pixel 5 is widened to pixels
  // 4..7.
  EXPECT_EQ(block[0] | block[1] << 8, 4);  // pixels 4..7
  EXPECT_EQ(block[2] | block[3] << 8, 1);
  std::memset(s, 0, 16);
  dc->r.restoreArea(dc, block.data());
  // Restore puts back bytes 4..7 (values 5..8) only; byte 8 stays zero though it held 9.
  EXPECT_EQ(std::vector<uint8_t>(s, s + 9), (std::vector<uint8_t>{0, 0, 0, 0, 5, 6, 7, 8, 0}));
  ZVG_destroyDC(dc);

  // 101 pixels of 3 bytes: widening the last pixels to 104 would run 8
  // bytes past the end of the surface on the last row.
  dc = ZVG_createMemoryDC(101, 2, 24, nullptr);
  ASSERT_NE(dc, nullptr);
  s = static_cast<uint8_t*>(dc->surface) + dc->bytesPerLine;
  for (int i = 0; i < 303; i++) s[i] = uint8_t(i * 7);
  // Pixels 97..100 are 12 bytes from offset 291; widening goes down instead, to pixel 96, so the
  // 15 bytes run from 288 to the row's last byte.
  block.assign(size_t(dc->r.areaSize(dc, 97, 1, 101, 2)), 0);
  dc->r.saveArea(dc, 97, 1, 101, 2, block.data());
  EXPECT_EQ(block[0] | block[1] << 8, 5 * 3);
  std::vector<uint8_t> was(s, s + 303);
  std::memset(s, 0, 303);
  dc->r.restoreArea(dc, block.data());
  EXPECT_EQ(std::vector<uint8_t>(s + 288, s + 303),
            std::vector<uint8_t>(was.begin() + 288, was.end()));
  // Byte 287, just below the widened run, was cleared and must stay zero.
  EXPECT_EQ(s[287], 0);
  ZVG_destroyDC(dc);
}

TEST_F(RasterBlitTest, SaveUnderBlocksOfTheLowDepths) {
  Surface& four = surface("4", 9, 3);
  // At 4 bits pixels 1..3 span two bytes, stored after an 18-byte header.
  EXPECT_EQ(ZVG_swSaveSize(four.dc, 1, 0, 4, 1), 2 + 18);
  for (int32_t x = 0; x < 9; x++) four.set(x, 1, uint32_t(x + 3));
  std::vector<uint8_t> block(size_t(four.dc->r.areaSize(four.dc, 1, 1, 6, 2)));
  four.dc->r.saveArea(four.dc, 1, 1, 6, 2, block.data());
  std::vector<uint8_t> was = four.bytes;
  // After clearing the row and restoring, only pixels 1..5 return; pixel 0, which shares a byte
  // with pixel 1, stays 0.
  for (int32_t x = 0; x < 9; x++) four.set(x, 1, 0);
  four.dc->r.restoreArea(four.dc, block.data());
  for (int32_t x = 0; x < 9; x++) EXPECT_EQ(four.get(x, 1), x >= 1 && x < 6 ? uint32_t(x + 3) : 0u);

  // An empty rectangle stores a header only and restores nothing.
  std::vector<uint8_t> empty(size_t(ZVG_swSaveSize(four.dc, 3, 0, 3, 2)), 0xEE);
  // 18 bytes, the header alone, since the rectangle has no width.
  EXPECT_EQ(empty.size(), 18u);
  ZVG_swSaveBlock(four.dc, 3, 0, 3, 2, empty.data());
  was = four.bytes;
  ZVG_swRestoreBlock(four.dc, empty.data());
  EXPECT_EQ(four.bytes, was);
}

TEST_F(RasterBlitTest, LowDepthWriteModes) {
  Surface& src = surface("4", 4, 1);
  Surface& dst = surface("4", 4, 1);
  src.set(3, 0, 5);
  dst.set(2, 0, 0xF);
  dst.set(3, 0, 0xF);
  ZVG_bitBlt(dst.dc, src.dc, 3, 0, 4, 1, 3, 0, 1);  // AND of the odd nibble only
  // 0xF AND 5 gives 5 in pixel 3, while pixel 2 in the same byte keeps 0xF.
  EXPECT_EQ(dst.get(3, 0), 5u);
  EXPECT_EQ(dst.get(2, 0), 0xFu);
  std::vector<uint8_t> was = dst.bytes;
  ZVG_bitBlt(dst.dc, src.dc, 0, 0, 4, 1, 0, 0, 4);  // mode 4 writes nothing here
  EXPECT_EQ(dst.bytes, was);
  Surface& one = surface("1", 12, 1);
  was = one.bytes;
  ZVG_bitBlt(one.dc, one.dc, 0, 0, 8, 1, 2, 0, 4);
  EXPECT_EQ(one.bytes, was);
}

TEST_F(RasterBlitTest, OverlappingCopiesInOneDCInEveryDirection) {
  for (const char* name : {"1", "4", "8", "565", "bgr24", "argb"}) {
    for (int32_t dy = -2; dy <= 2; dy++) {
      for (int32_t dx = -3; dx <= 3; dx++) {
        for (int32_t op : {0, 3}) {
          SCOPED_TRACE(::testing::Message()
                       << name << " dx " << dx << " dy " << dy << " op " << op);
          Surface& s = surface(name, 13, 7);
          // The seed mixes dx, dy and op, so each case fills the surface differently but
          // repeatably.
          Rand rnd(uint32_t(dx * 31 + dy * 7 + op));
          for (int32_t y = 0; y < 7; y++) {
            for (int32_t x = 0; x < s.rowBytes; x++) s.row(y)[x] = uint8_t(rnd.next());
          }
          std::vector<uint8_t> want = s.bytes;
          std::vector<uint8_t> before = s.bytes;
          // Row y starts at pitch * (y + 1) in the surface's byte image.
          auto rowOf = [&](std::vector<uint8_t>& b, int32_t y) {
            return b.data() + s.pitch * (y + 1);
          };
          // Every source pixel is read from the untouched copy, so the blit must act as if the
          // whole 7 x 3 source were read before any write, whichever way the rectangles overlap.
          for (int32_t y = 2; y < 5; y++) {
            for (int32_t x = 3; x < 10; x++) {
              uint32_t v = getPx(s.fmt->bits, rowOf(before, y), x);
              uint32_t d = getPx(s.fmt->bits, rowOf(want, y + dy), x + dx);
              setPx(s.fmt->bits, rowOf(want, y + dy), x + dx, applyOp(d, v, op, s.fmt->bits));
            }
          }
          ZVG_bitBlt(s.dc, s.dc, 3, 2, 10, 5, 3 + dx, 2 + dy, op);
          EXPECT_EQ(s.bytes, want);
        }
      }
    }
  }
}

TEST_F(RasterBlitTest, RowsWiderThanTheScratchBufferGoInPieces) {
  // A row of 36000 bytes exceeds the 32768 in the pass arithmetic below, so each transfer here
  // moves a row in pieces.
  constexpr int32_t kWide = 9000;  // 36000 bytes at 32 bits
  Surface& wide = surface("argb", kWide, 2);
  Surface& src16 = surface("565", kWide, 1);
  Rand rnd(7);
  for (int32_t x = 0; x < kWide; x++) {
    wide.set(x, 0, uint32_t(rnd.next()) << 16 | uint32_t(rnd.next()));
    src16.set(x, 0, uint32_t(rnd.next()));
  }
  // Same-DC XOR copy shifted right by one, overlapping all along the row.
  std::vector<uint32_t> row0(kWide);
  for (int32_t x = 0; x < kWide; x++) row0[size_t(x)] = wide.get(x, 0);
  ZVG_bitBlt(wide.dc, wide.dc, 0, 0, kWide - 1, 1, 1, 0, 3);
  // Each pixel must be its old value XOR its old left neighbour, which holds only if no piece
  // reads a pixel an earlier piece already changed.
  for (int32_t x = 1; x < kWide; x++)
    ASSERT_EQ(wide.get(x, 0), row0[size_t(x)] ^ row0[size_t(x - 1)]) << x;
  // A converting put of a wide row, and a stretch with more columns than the table holds.
  ZVG_bitBlt(wide.dc, src16.dc, 0, 0, kWide, 1, 0, 1, 0);
  for (int32_t x = 0; x < kWide; x++) {
    ASSERT_EQ(wide.get(x, 1), pack(wide.fmt->pf, unpack(src16.fmt->pf, src16.get(x, 0)))) << x;
  }
  for (const char* to : {"565", "555"}) {
    Surface& out = surface(to, kWide, 1);
    ZVG_bitBlt(out.dc, wide.dc, 0, 1, kWide, 2, 0, 0, 0);
    for (int32_t x = 0; x < kWide; x++) {
      ASSERT_EQ(out.get(x, 0), pack(out.fmt->pf, unpack(wide.fmt->pf, wide.get(x, 1)))) << to << x;
    }
  }
  Surface& big = surface("argb", kWide * 3 / 2, 1);
  for (int32_t x = 0; x < kWide; x++) wide.set(x, 0, uint32_t(x));
  ZVG_stretchBlt(big.dc, wide.dc, 0, 0, kWide, 1, 0, 0, kWide * 3 / 2, 1);
  // For the 3 : 2 stretch destination x takes source 2 * x / 3: x = 4 reads source 2, which holds
  // 2.
  for (int32_t x = 0; x < kWide * 3 / 2; x++) ASSERT_EQ(big.get(x, 0), uint32_t(2 * x / 3)) << x;
  EXPECT_TRUE(wide.guardsIntact());
  EXPECT_TRUE(big.guardsIntact());
}

struct PassLog {
  // The read and write callbacks are captureless lambdas, so the log they write to lives in a
  // static instead of a local.
  static inline std::vector<std::pair<int32_t, int32_t>> passes;
};

TEST_F(RasterBlitTest, TransfersThroughTheScratchBufferInPasses) {
  PassLog::passes.clear();
  auto read = [](ZVGDC*, int32_t, int32_t top, int32_t, int32_t bottom, void*) {
    PassLog::passes.push_back({top, bottom});
  };
  auto write = [](ZVGDC*, int32_t, int32_t, int32_t, const void*, int32_t) {};
  // (32768 - 16) / 1000 = 32 rows a pass.
  EXPECT_TRUE(ZVG_bltViaScratch(nullptr, 0, 0, 10, 100, 0, 0, 1, 1000, 0, read, write));
  // With the direction flag 1 the passes run top down, the last holding the 4 leftover rows.
  EXPECT_EQ(PassLog::passes,
            (std::vector<std::pair<int32_t, int32_t>>{{0, 32}, {32, 64}, {64, 96}, {96, 100}}));
  PassLog::passes.clear();
  EXPECT_TRUE(ZVG_bltViaScratch(nullptr, 0, 0, 10, 100, 0, 0, 0, 1000, 0, read, write));
  // Flag 0 runs bottom up, from rows 68..100 down to the leftover 0..4.
  EXPECT_EQ(PassLog::passes,
            (std::vector<std::pair<int32_t, int32_t>>{{68, 100}, {36, 68}, {4, 36}, {0, 4}}));
  PassLog::passes.clear();
  // A row that does not fit moves nothing instead of looping.
  EXPECT_FALSE(ZVG_bltViaScratch(nullptr, 0, 0, 10, 100, 0, 0, 1, 40000, 0, read, write));
  EXPECT_TRUE(PassLog::passes.empty());
}

TEST_F(RasterBlitTest, ColourScansStopAtTheLastPixel) {
  Surface& s = surface("rgb24", 101, 1);  // rows padded to 304 bytes
  for (int32_t x = 0; x < 101; x++) s.set(x, 0, 0x445566);
  s.row(0)[303] = 0x66;  // padding that happens to start like the colour
  ZVG_makeCurrentDC(s.dc);
  // Starting at the last pixel, the while-scan returns the width 101 though byte 303 starts like
  // the colour.
  EXPECT_EQ(ZVG_dc.r.scanRightWhileColor(100, 0, 0x445566), 101);
  // Searches that find nothing return one past the end on the right and -1 on the left.
  EXPECT_EQ(ZVG_dc.r.scanRightForColor(0, 0, 0x123456), 101);
  EXPECT_EQ(ZVG_dc.r.scanLeftForColor(50, 0, 0x123456), -1);
  EXPECT_EQ(ZVG_dc.r.scanLeftWhileColor(100, 0, 0x445566), -1);
  s.set(40, 0, 0x995566);  // differs in its red byte only
  // All three bytes are compared, so both while-scans stop at 40 though only red differs.
  EXPECT_EQ(ZVG_dc.r.scanRightWhileColor(0, 0, 0x445566), 40);
  EXPECT_EQ(ZVG_dc.r.scanLeftWhileColor(100, 0, 0x445566), 40);
  EXPECT_EQ(ZVG_dc.r.scanRightForColor(0, 0, 0x995566), 40);
  EXPECT_EQ(ZVG_dc.r.scanRightForColor(200, 0, 0x995566), 200);  // a start beyond the row
  Surface& four = surface("4", 7, 1);
  ZVG_makeCurrentDC(four.dc);
  four.set(0, 0, 3);
  four.row(0)[3] = 0xF0;  // the padding nibble after pixel 6
  EXPECT_EQ(ZVG_dc.r.scanLeftForColor(0, 0, 9), -1);
  // Pixels 1..6 are all 0 and the scan stops at the width 7 despite the set padding; leftward it
  // stops on pixel 0, which holds 3.
  EXPECT_EQ(ZVG_dc.r.scanRightWhileColor(1, 0, 0), 7);
  EXPECT_EQ(ZVG_dc.r.scanLeftWhileColor(6, 0, 0), 0);
}

TEST_F(RasterBlitTest, StyledLinePeriods) {
  // A format, a stipple pattern, the x positions expected lit on a line from 0 to 19, and the
  // count to start from.
  struct Case {
    const char* fmt;
    uint32_t stipple;
    std::vector<int32_t> drawn;
    uint32_t count = 0;  // stipple count at the start
  };
  auto range = [](int32_t a, int32_t b) {
    std::vector<int32_t> v;
    for (int32_t i = a; i < b; i++) v.push_back(i);
    return v;
  };
  std::vector<int32_t> sw = range(0, 8);
  for (int32_t i = 16; i < 20; i++) sw.push_back(i);
  // Traces: 0xFF00 on argb has its top bit at 15, so the period is 16 and 16..19 fall on clear
  // bits 0..3; 0x0005 started at 3 leaves x = 0 blank, then repeats bits 0..2 every three pixels:
  // 1, 3, 4, 6 and so on.
  Case cases[] = {
      // The packed drivers repeat from the highest set bit, the common
      // routine every 16 pixels.
      {"argb", 0xFF00, range(8, 16)},
      {"argb", 0x00FF, range(0, 20)},
      {"4", 0x00FF, sw},
      // Started past the highest set bit: one blank pixel, then the whole
      // pattern again.
      {"argb", 0x00FF, range(1, 20), 8},
      {"argb", 0x0005, {1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fmt << " " << std::hex << c.stipple);
    Surface& s = surface(c.fmt, 24, 1);
    ZVG_makeCurrentDC(s.dc);
    ZVG_setColor(1);
    ZVG_dc.lineStipple = c.stipple;
    ZVG_dc.stippleCount = c.count;
    ZVG_dc.r.styledLine(0, 0, 19 << 16, 0);
    std::vector<int32_t> got;
    for (int32_t x = 0; x < 24; x++) {
      if (s.get(x, 0)) got.push_back(x);
    }
    EXPECT_EQ(got, c.drawn);
    // The count advances by all 20 pixels, lit or not.
    EXPECT_EQ(ZVG_dc.stippleCount, c.count + 20u);
  }
  // The pattern goes on where the previous line ended.
  Surface& s = surface("4", 24, 1);
  ZVG_makeCurrentDC(s.dc);
  ZVG_setColor(1);
  ZVG_dc.lineStipple = 0x00FF;
  ZVG_dc.stippleCount = 0;
  // Pattern bits 0..4 are used here, leaving the count at 5.
  ZVG_dc.r.styledLine(0, 0, 4 << 16, 0);
  ZVG_dc.r.styledLine(10 << 16, 0, 23 << 16, 0);
  std::vector<int32_t> got;
  for (int32_t x = 10; x < 24; x++) got.push_back(int32_t(s.get(x, 0)));
  // The second line goes on at bit 5: bits 5..7 light x 10..12, 8..15 leave x 13..20 blank, then
  // bits 0..2 light x 21..23.
  EXPECT_EQ(got, (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
}

TEST_F(RasterBlitTest, MonochromeImagesAreClipped) {
  const uint8_t glyph[2] = {0xFF, 0xFF};
  for (const char* fmt : {"8", "4"}) {
    SCOPED_TRACE(fmt);
    Surface& s = surface(fmt, 40, 3);
    ZVG_makeCurrentDC(s.dc);
    // Clip is x 10..29 on row 1 only, right and bottom excluded.
    ZVG_setClipRect(10, 1, 30, 2);
    ZVG_setColor(1);
    ZVG_dc.r.putMonoImage(&ZVG_dc, 7, 1, 2, 1, glyph);    // columns 3..15 show
    ZVG_dc.r.putMonoImage(&ZVG_dc, 25, 1, 2, 1, glyph);   // columns 0..4 show
    ZVG_dc.r.putMonoImage(&ZVG_dc, 12, -5, 2, 5, glyph);  // above the clip: nothing
    for (int32_t x = 0; x < 40; x++) {
      bool shown = (x >= 10 && x < 23) || (x >= 25 && x < 30);
      EXPECT_EQ(s.get(x, 1), shown ? 1u : 0u) << x;
    }
    for (int32_t x = 0; x < 40; x++) EXPECT_EQ(s.get(x, 0), 0u) << x;
  }
}

TEST_F(RasterBlitTest, StretchRefusals) {
  Surface& a = surface("8", 8, 8);
  Surface& b = surface("8", 8, 8);
  Surface& four = surface("4", 8, 8);
  a.set(0, 0, 7);
  std::vector<uint8_t> was = b.bytes;
  ZVG_result();
  ZVG_stretchBlt(b.dc, a.dc, 0, 0, 0, 4, 0, 0, 8, 8);  // empty source
  ZVG_stretchBlt(b.dc, a.dc, 0, 0, 4, 4, 0, 0, 8, 0);  // empty destination
  EXPECT_EQ(b.bytes, was);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_OK);
  ZVG_stretchBlt(a.dc, a.dc, 0, 0, 2, 2, 0, 0, 4, 4);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
  ZVG_stretchBlt(b.dc, four.dc, 0, 0, 2, 2, 0, 0, 4, 4);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
  EXPECT_EQ(b.bytes, was);
}

TEST_F(RasterBlitTest, ClippedStretchesStayInsideTheClip) {
  Rand rnd(99);
  for (const char* name : {"argb", "8", "565", "4"}) {
    Surface& src = surface("rgb24", 9, 7);
    for (int32_t y = 0; y < 7; y++) {
      for (int32_t x = 0; x < 9; x++) src.set(x, y, uint32_t(rnd.next()) * 977u);
    }
    // Each of the 200 rounds uses a fresh destination, a random clip and a random stretch that may
    // start outside both surfaces; only pixels inside the clip may change.
    for (int iter = 0; iter < 200; iter++) {
      Surface& dst = surface(name, 20, 11);
      ZVG_makeCurrentDC(dst.dc);
      ZVGRect clip = {rnd.range(0, 8), rnd.range(0, 4), rnd.range(10, 20), rnd.range(6, 11)};
      ZVG_setClipRect(clip.left, clip.top, clip.right, clip.bottom);
      std::vector<uint8_t> was = dst.bytes;
      int32_t x = rnd.range(-12, 18), y = rnd.range(-8, 10);
      ZVG_stretchBlt(dst.dc, src.dc, rnd.range(-2, 4), rnd.range(-2, 3), rnd.range(5, 12),
                     rnd.range(4, 9), x, y, x + rnd.range(1, 40), y + rnd.range(1, 25));
      for (int32_t py = 0; py < 11; py++) {
        for (int32_t px = 0; px < 20; px++) {
          if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom) continue;
          ASSERT_EQ(dst.get(px, py), getPx(dst.fmt->bits, was.data() + dst.pitch * (py + 1), px))
              << name << " " << px << "," << py;
        }
      }
      // The byte just after each row's pixels, at every pitch through the image, must still hold
      // the guard value.
      for (size_t i = size_t(dst.rowBytes); i < was.size(); i += size_t(dst.pitch)) {
        ASSERT_EQ(dst.bytes[i], Surface::kGuard);
      }
      // Destroyed and dropped at once so made does not grow by 800 surfaces; the DC stops being
      // current first.
      ZVG_makeCurrentDC(nullptr);
      ZVG_destroyDC(dst.dc);
      made.pop_back();
    }
  }
}

TEST_F(RasterBlitTest, BitmapsOnAndOffDCs) {
  Surface& dc8 = surface("8", 10, 6);
  // One copy of the halftone palette, given to every 8-bit surface here so their palettes start
  // equal.
  std::vector<ZVGPaletteEntry> pal(ZVG_halftonePalette(), ZVG_halftonePalette() + 256);
  dc8.setPalette(pal);
  for (int32_t y = 0; y < 6; y++) {
    for (int32_t x = 0; x < 10; x++) dc8.set(x, y, uint32_t(100 + x + y));
  }
  ZVGBitmap* bm = ZVG_getBitmapFromDC(dc8.dc, 2, 1, 12, 4, 1);
  ASSERT_NE(bm, nullptr);
  // Rectangle 2..12 by 1..4 on a 10 x 6 DC keeps columns 2..9 and rows 1..3.
  EXPECT_EQ(bm->width, 8);  // cut to the DC
  EXPECT_EQ(bm->height, 3);
  EXPECT_EQ(bm->bytesPerLine, 8);
  // Bitmap pixel (0, 0) comes from DC (2, 1): 100 + 2 + 1 = 103.
  EXPECT_EQ(static_cast<uint8_t*>(bm->surface)[0], 103);
  ASSERT_NE(bm->pal, nullptr);
  EXPECT_EQ(std::memcmp(bm->pal, pal.data(), 1024), 0);

  // A palette that differs in one entry only sends the put through translation:
  // 110 now holds the colour of entry 7 and maps to its nearest, 7.
  bm->pal[110] = pal[7];
  Surface& out = surface("8", 12, 6);
  out.setPalette(pal);
  // Cut to the bitmap's rows 0..1 and drawn at (3 + 2, 1 + 1).
  ZVG_putBitmapSection(out.dc, -2, -1, 20, 2, 3, 1, bm, 0);
  // Bitmap (0, 0), 103, lands at (5, 2); the column to its left and the row above stay clear.
  EXPECT_EQ(out.get(5, 2), 103u);
  EXPECT_EQ(out.get(4, 2), 0u);
  EXPECT_EQ(out.get(5, 1), 0u);
  EXPECT_EQ(out.get(11, 3), 7u);  // bitmap (6, 1) holds 110
  // Bitmap row 2 lies outside the section, so row 4 stays clear.
  EXPECT_EQ(out.get(5, 4), 0u);
  EXPECT_TRUE(out.guardsIntact());
  Surface& ref = surface("8", 12, 6);
  ref.setPalette(pal);
  // Put whole at the origin: every pixel reads 103 + x + y, with 110 translated to 7.
  ZVG_putBitmap(ref.dc, 0, 0, bm, 0);
  for (int32_t y = 0; y < 3; y++) {
    for (int32_t x = 0; x < 8; x++) {
      uint32_t v = uint32_t(103 + x + y);
      EXPECT_EQ(ref.get(x, y), v == 110 ? 7u : v) << x << "," << y;
    }
  }
  ZVG_freeIfSet(bm);

  // A monochrome bitmap draws its set bits in the current colour, cut at its width.
  uint8_t bits[8] = {0xA0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  // Width 3, height 2, one bit a pixel, four bytes a row: 0xA0 lights x 0 and 2 of row 0, 0xFF all
  // of row 1.
  ZVGBitmap mono = {3, 2, 1, 4, bits, nullptr, nullptr};
  ZVG_makeCurrentDC(out.dc);
  ZVG_setColor(9);
  ZVG_putBitmap(out.dc, 0, 3, &mono, 0);
  EXPECT_EQ(out.get(0, 3), 9u);
  EXPECT_EQ(out.get(1, 3), 0u);
  EXPECT_EQ(out.get(2, 3), 9u);
  EXPECT_EQ(out.get(2, 4), 9u);
  // Row 1 stops at width 3 though its byte has more set bits.
  EXPECT_EQ(out.get(3, 4), 0u);
  EXPECT_EQ(ZVG_dc.writeMode, 0);

  ZVGBitmap bad = {5, 5, 8, 2, bits, pal.data(), nullptr};  // rows shorter than the width
  ZVG_putBitmap(out.dc, 0, 0, &bad, 0);
  // At 8 bits a width of 5 needs 5 bytes a row, more than the 2 given.
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
  ZVG_putBitmapSection(out.dc, 0, 0, 3, 2, 0, 0, &mono, 0);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
}

TEST_F(RasterBlitTest, FourBitToFourBitTranslationIsFatal) {
  Surface& a = surface("4", 4, 1);
  Surface& b = surface("4", 4, 1);
  std::vector<ZVGPaletteEntry> pal(256);
  pal[1] = {1, 2, 3, 0};
  b.setPalette(pal);
  // While this is in scope a process exit comes out as a ProcessExit exception the test can catch.
  platform::ScopedExitThrows seam;
  EXPECT_THROW(ZVG_bitBlt(b.dc, a.dc, 0, 0, 4, 1, 0, 0, 0), platform::ProcessExit);
  // The fatal path closed the library and every DC with it.
  for (auto& s : made) s->dc = nullptr;
}

}  // namespace

namespace {

// Same fixture under its own name, for the depth-buffer span entries.
class ZSpanTest : public RasterBlitTest {};

TEST_F(ZSpanTest, EightBitSpansTestAndWriteDepth) {
  for (int32_t zbits : {16, 32}) {
    SCOPED_TRACE(zbits);
    Surface& s = surface("8", 12, 4);
    // Twelve entries a row for the four surface rows plus a fifth, the column table from index 48
    // on.
    std::vector<int32_t> z32(size_t(12 * 5), 0);
    std::vector<int16_t> z16(size_t(12 * 5), 0);
    void* zbuffer = zbits == 16 ? static_cast<void*>(z16.data()) : static_cast<void*>(z32.data());
    s.dc->zbuffer = zbuffer;
    s.dc->zbits = zbits;
    s.dc->zwidth = 12;
    // Marked as not owned, since the buffer is a local vector.
    s.dc->flags |= ZVG_FLAG_ZBUFFER_NOT_OWNED;
    for (int32_t x = 0; x < 12; x++) {  // the column table: one more per column
      if (zbits == 16)
        z16[size_t(48 + x)] = int16_t(x);
      else
        z32[size_t(48 + x)] = x;
    }
    // Larger is nearer here: 100 exceeds the span's depth 10 + 4 at (4, 1), so that pixel is
    // skipped.
    if (zbits == 16)
      z16[size_t(12 + 4)] = 100;  // nearer than the span at (4, 1)
    else
      z32[size_t(12 + 4)] = 1 << 30;
    ZVG_makeCurrentDC(s.dc);
    ZVG_setColor(77);
    ZVGScanState& st = ZVG_dc.scan;
    st = {};
    st.y = 1;
    st.count = 2;
    st.x1 = 6 << 16;  // reversed ends are swapped
    st.x2 = 2 << 16;
    st.dx2 = 1 << 16;
    // The 16-bit buffer takes zRow with 15 fraction bits, so both widths give a row depth of 10.
    st.zRow = zbits == 16 ? 10 << 15 : 10;
    (zbits == 16 ? ZVG_dc.r.z16 : ZVG_dc.r.z32).zTrapezoid();
    EXPECT_EQ(st.count, 0);
    EXPECT_EQ(st.y, 3);
    std::vector<uint32_t> row1, row2;
    for (int32_t x = 0; x < 8; x++) {
      row1.push_back(s.get(x, 1));
      row2.push_back(s.get(x, 2));
    }
    // Row 1 covers 2..5 except the nearer pixel 4; x2 then steps by dx2 to 3, so row 2 covers
    // 3..5.
    EXPECT_EQ(row1, (std::vector<uint32_t>{0, 0, 77, 77, 0, 77, 0, 0}));
    EXPECT_EQ(row2, (std::vector<uint32_t>{0, 0, 0, 77, 77, 77, 0, 0}));
    int32_t stored = zbits == 16 ? z16[size_t(12 + 3)] : z32[size_t(12 + 3)];
    // The written depth is the row's 10 plus the column table's 3.
    EXPECT_EQ(stored, 13);

    // Index-shaded: the integer part of c stepped over the 16.16 row width.
    st = {};
    st.y = 3;
    st.count = 1;
    st.x1 = 2 << 16;
    st.x2 = 6 << 16;
    st.c1 = 5 << 16;
    st.c2 = 9 << 16;
    st.zRow = zbits == 16 ? 10 << 15 : 10;
    (zbits == 16 ? ZVG_dc.r.z16 : ZVG_dc.r.z32).zCTrapezoid();
    std::vector<uint32_t> row3;
    for (int32_t x = 2; x < 7; x++) row3.push_back(s.get(x, 3));
    // The index steps by one a pixel from 5 at x = 2; x = 6 is the excluded end.
    EXPECT_EQ(row3, (std::vector<uint32_t>{5, 6, 7, 8, 0}));
    ZVG_makeCurrentDC(nullptr);
    // The pointer is cleared before the local vectors go out of scope.
    s.dc->zbuffer = nullptr;
  }
}

}  // namespace

namespace {

TEST_F(RasterBlitTest, CopiesOfWholeRowsOfEqualPitch) {
  ZVGDC* a = ZVG_createMemoryDC(16, 4, 8, nullptr);
  ZVGDC* b = ZVG_createMemoryDC(16, 4, 8, nullptr);
  ASSERT_TRUE(a && b);
  // 16 bytes a row means rows lie back to back, the case under test.
  ASSERT_EQ(a->bytesPerLine, 16);
  auto* pa = static_cast<uint8_t*>(a->surface);
  auto* pb = static_cast<uint8_t*>(b->surface);
  for (int i = 0; i < 64; i++) pa[i] = uint8_t(i + 1);
  ZVG_bitBlt(b, a, 0, 1, 16, 3, 0, 2, 0);
  // Source rows 1..2 land on rows 2..3; rows 0 and 1 stay zero.
  EXPECT_EQ(std::vector<uint8_t>(pb, pb + 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(std::vector<uint8_t>(pb + 32, pb + 64), std::vector<uint8_t>(pa + 16, pa + 48));
  ZVG_destroyDC(a);
  ZVG_destroyDC(b);
}

}  // namespace

namespace {

TEST_F(RasterBlitTest, LowDepthLinesStepBothEndsInclusive) {
  Surface& s = surface("4", 8, 5);
  ZVG_makeCurrentDC(s.dc);
  ZVG_setColor(3);
  // Drawn right to left: the ends are swapped, the pixels are the same.
  ZVG_dc.r.active.line(6 << 16, 2 << 16, 0, 0);
  std::vector<std::pair<int32_t, int32_t>> lit;
  for (int32_t y = 0; y < 5; y++) {
    for (int32_t x = 0; x < 8; x++) {
      if (s.get(x, y)) lit.push_back({x, y});
    }
  }
  EXPECT_EQ(lit, (std::vector<std::pair<int32_t, int32_t>>{
                     {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
  ZVG_dc.r.active.line(-(4 << 16), 4 << 16, 20 << 16, 4 << 16);  // cut at the DC's edges
  // The clipped line lights all eight pixels of row 4, both edge pixels included.
  for (int32_t x = 0; x < 8; x++) EXPECT_EQ(s.get(x, 4), 3u) << x;
  EXPECT_TRUE(s.guardsIntact());
}

}  // namespace

namespace {

// Copies between two DCs of one format, every row width from 1 to past
// the short-row path at each byte depth: every pixel arrives, nothing
// beside the rectangle moves, and the guards hold.
TEST_F(RasterBlitTest, CopiesOfEveryRowWidthMoveExactlyTheRectangle) {
  for (const char* name : {"8", "565", "rgb24", "argb"}) {
    SCOPED_TRACE(name);
    Surface& src = surface(name, 100, 3);
    Surface& dst = surface(name, 100, 3);
    for (int32_t y = 0; y < 3; y++) {
      for (int32_t x = 0; x < 100; x++) src.set(x, y, uint32_t(x * 2654435761u >> 7) + y);
    }
    for (int32_t w = 1; w <= 90; w++) {
      for (int32_t y = 0; y < 3; y++) {
        for (int32_t x = 0; x < 100; x++) dst.set(x, y, 0);
      }
      // Source x 3 to 3 + w of rows 0..1 go to x 5 on rows 1..2, so dst (x, y) takes src (x - 2, y
      // - 1).
      ZVG_bitBlt(dst.dc, src.dc, 3, 0, 3 + w, 2, 5, 1, 0);
      for (int32_t y = 0; y < 3; y++) {
        for (int32_t x = 0; x < 100; x++) {
          const bool inside = y >= 1 && x >= 5 && x < 5 + w;
          const uint32_t want = inside ? src.get(x - 2, y - 1) : 0;
          ASSERT_EQ(dst.get(x, y), want) << "width " << w << " at " << x << "," << y;
        }
      }
      ASSERT_TRUE(dst.guardsIntact()) << w;
    }
  }
}

}  // namespace
