/*
 * Checks the packed drivers' primitive entries (lines, index-shaded lines, spans, rectangle fills,
 * pen patterns, flat and shaded trapezoids and the dithered variant). Each test builds a test
 * canvas, draws through the current context's render table and compares either a picture of '#'
 * and '.' rows or single pixels. Most tests repeat at each depth in kDepths, so one expected
 * picture must hold at 8, 16, 24 and 32 bits. Checks that write near an edge also ask the canvas
 * whether its guard bytes survived.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/drivers/register.h"
#include "tests/frontend/gfx/canvas.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::Canvas;
using gfxtest::fix;

class PrimitiveRasterTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

// The depths the looped tests repeat over; a picture or count checked inside such a loop must come
// out the same at every one of them.
constexpr int32_t kDepths[] = {8, 16, 24, 32};

TEST_F(PrimitiveRasterTest, LineTieRuleAndDegenerateLines) {
  // Each case gives a write mode, fractional end points that fix converts, and the expected rows.
  // Traced: from (0,0) to (2,1) the middle pixel sits at the tie y = 0.5; mode 0 keeps it on row
  // 0, giving '##..' over '..#.', while mode 3 steps down, giving '#...' over '.##.'.
  struct Case {
    int32_t mode;
    double x1, y1, x2, y2;
    const char* picture;
  } cases[] = {
      // Replace steps the minor axis only past a tie, the other modes at it.
      {0, 0, 0, 2, 1, "##..\n..#.\n....\n"},
      {3, 0, 0, 2, 1, "#...\n.##.\n....\n"},
      {0, 1, 2, 1, 0, ".#..\n.#..\n.#..\n"},      // vertical, drawn upwards
      {0, 2, 1, 2, 1, "....\n..#.\n....\n"},      // one point
      {0, 0.4, 1, 2.6, 1, "....\n###.\n....\n"},  // the n-th pixel, not the nearest end
      // Upward from a fractional row: the start correction rounds down as
      // for downward lines, which decides these near-ties.
      {0, 14198 / 65536.0, 56592 / 65536.0, 124438 / 65536.0, 5433 / 65536.0, "....\n##..\n....\n"},
      {0, 20553 / 65536.0, 127018 / 65536.0, 43538 / 65536.0, 11327 / 65536.0,
       "....\n.#..\n#...\n"},
  };
  for (int32_t bits : kDepths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << c.picture);
      Canvas cv(4, 3, bits);
      ZVG_setColor(0x41);
      ZVG_setWriteMode(c.mode);
      ZVG_dc.r.active.line(fix(c.x1), fix(c.y1), fix(c.x2), fix(c.y2));
      EXPECT_EQ(cv.picture(), c.picture);
      EXPECT_TRUE(cv.guardsIntact());
    }
  }
}

TEST_F(PrimitiveRasterTest, ShadedLineStepsTheIndex) {
  Canvas cv(12, 2, 8);
  // The index runs from 0 at x = 0 to 10 at x = 10, one step per pixel, so each x holds its own
  // index.
  ZVG_dc.r.cLineShaded(0, 0, 0, fix(10), 0, fix(10));
  for (int x = 0; x <= 10; x++) EXPECT_EQ(cv.at(x, 0), uint32_t(x));
  // Coinciding ends: one pixel of the first colour, no division.
  ZVG_dc.r.cLineShaded(fix(3), fix(1), fix(7), fix(3), fix(1), fix(9));
  EXPECT_EQ(cv.at(3, 1), 7u);
  EXPECT_EQ(cv.count(), 11);
}

TEST_F(PrimitiveRasterTest, SpansAreHalfOpenInEitherOrder) {
  for (int32_t bits : kDepths) {
    SCOPED_TRACE(bits);
    Canvas cv(11, 2, bits);
    ZVG_setColor(0x00ABCDEF);
    for (int32_t mode : {0, 3}) {
      ZVG_setWriteMode(mode);
      cv.clear();
      // The right end is excluded: 5 to 5 draws nothing, and 7 to 3 is taken as 3 to 7, pixels
      // 3..6, in both write modes.
      ZVG_dc.r.active.scanLine(0, 5, 5);
      ZVG_dc.r.active.scanLine(1, 7, 3);
      EXPECT_EQ(cv.picture(), "...........\n...####....\n");
      EXPECT_TRUE(cv.guardsIntact());
    }
    // A span to the very end of a row touches no guard byte.
    ZVG_setWriteMode(0);
    ZVG_dc.r.active.scanLine(0, 0, 11);
    ZVG_dc.r.active.fillRect(0, 0, 11, 2);
    EXPECT_EQ(cv.count(), 22);
    EXPECT_TRUE(cv.guardsIntact());
  }
}

TEST_F(PrimitiveRasterTest, WholeRowFillsStopAtTheirLastRow) {
  for (int32_t bits : kDepths) {
    SCOPED_TRACE(bits);
    ZVGDC* dc = ZVG_createMemoryDC(8, 4, bits, nullptr);  // rows without padding
    ZVG_makeCurrentDC(dc);
    ZVG_setColor(0x00123456);
    // Rows 1 and 2 only: with the bottom excluded, row 3 must stay zero even though it follows row
    // 2 with no padding between them.
    ZVG_dc.r.active.fillRect(0, 1, 8, 3);
    for (int32_t y = 0; y < 4; y++)
      for (int32_t x = 0; x < 8; x++)
        EXPECT_EQ(ZVG_dc.r.getPixel(x, y) != 0, y == 1 || y == 2) << x << "," << y;
    ZVG_makeCurrentDC(nullptr);
    ZVG_destroyDC(dc);
  }
}

TEST_F(PrimitiveRasterTest, PatternIsAnchoredAtTheDeviceOrigin) {
  for (int32_t bits : kDepths) {
    SCOPED_TRACE(bits);
    Canvas cv(16, 10, bits);
    uint8_t pattern[8] = {0, 0x80, 0, 0, 0, 0, 0, 0};
    ZVG_setPenBitmapPattern(pattern);
    ZVG_setPenStyle(2);
    ZVG_setColor(1);
    ZVG_dc.r.active.scanLine(9, 3, 16);  // row 9 uses pattern row 1
    // Row 9 picks pattern row 9 & 7 = 1, and the one lit pixel is x = 8, not the span's start x =
    // 3, so the pattern column follows device x. Each picture row is 16 characters plus a newline,
    // hence 9 * 17.
    EXPECT_EQ(cv.picture().substr(9 * 17), "........#.......\n");

    uint8_t opaque[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    ZVG_setPenBitmapPattern(opaque);
    ZVG_setPenStyle(1);
    ZVG_setColor(2);
    ZVG_setBackColor(3);
    ZVG_dc.r.active.scanLine(0, 0, 8);
    // Style 1 draws clear pattern bits in the back colour: 0x0F has its top four bits clear, so x
    // 0..3 get 3 and x 4..7 get 2.
    for (int x = 0; x < 8; x++) EXPECT_EQ(cv.at(x, 0), x < 4 ? 3u : 2u) << x;
  }
}

TEST_F(PrimitiveRasterTest, TrapezoidRoundsEachEdgeToItsNearestPixel) {
  Canvas cv(16, 4, 8);
  ZVG_setColor(9);
  ZVGScanState& s = ZVG_dc.scan;
  // The scan state is reset so only the fields set below steer the trapezoid; count is the rows
  // left and y the next row.
  s = {};
  s.y = 0;
  s.count = 1;
  s.x1 = fix(10.5);
  s.x2 = fix(10.4);
  // Rounded to the nearest pixel the ends give 11 and 10, taken as the span 10..11: one pixel at x
  // = 10, and y moves on by one row.
  ZVG_dc.r.active.trapezoid();
  EXPECT_EQ(cv.picture().substr(0, 17), "..........#.....\n");
  EXPECT_EQ(s.y, 1);

  s.count = 1;
  s.x1 = fix(10.4);
  s.x2 = fix(10.49);
  ZVG_dc.r.active.trapezoid();
  // 10.4 and 10.49 both round to 10, an empty span, so row 1 gets nothing and the total stays one.
  EXPECT_EQ(cv.count(), 1);

  ZVGScanState before = s;
  s.count = 0;
  before.count = 0;
  ZVG_dc.r.active.trapezoid();
  // With no rows left the entry leaves every byte of the state as it was.
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

TEST_F(PrimitiveRasterTest, ShadedTrapezoidStepsAcrossTheRow) {
  Canvas cv(8, 2, 8);
  ZVGScanState& s = ZVG_dc.scan;
  s = {};
  s.count = 1;
  s.x2 = fix(4);
  s.c2 = fix(4);
  // With x and index both running 0 to 4, pixels 0..3 take indices 0..3 and the excluded right end
  // stays 0.
  ZVG_dc.r.cTrapezoid();
  for (int x = 0; x < 4; x++) EXPECT_EQ(cv.at(x, 0), uint32_t(x));
  EXPECT_EQ(cv.at(4, 0), 0u);
  // A row under a pixel wide between two pixel ends, across the whole index
  // range: the step needs more than 32 bits.
  s.y = 1;
  s.count = 1;
  s.x1 = fix(2.49);
  s.x2 = fix(2.51);
  s.c1 = 0;
  s.c2 = 0x7FFF0000;
  ZVG_dc.r.cTrapezoid();
  // The single pixel takes the start index 0, and nothing beyond the canvas rows is written.
  EXPECT_EQ(cv.at(2, 1), 0u);
  EXPECT_TRUE(cv.guardsIntact());
}

TEST_F(PrimitiveRasterTest, DitheredEntriesWriteTheHalftone) {
  Canvas cv(8, 2, 8);
  ZVG_dc.colorMode = 1;
  // After colorMode changes, the render variant is reselected before the active entries draw
  // dithered.
  ZVG_selectRenderVariant();
  ZVG_setColor(0x800000);  // red 128: 23 where 26 beats the threshold
  ZVG_dc.r.active.scanLine(0, 0, 8);
  EXPECT_EQ(cv.at(0, 0), 23u);
  EXPECT_EQ(cv.at(3, 0), 22u);
  ZVG_dc.r.active.line(0, fix(1), fix(7), fix(1));
  // Lines use the same halftone, so the pixel at (0, 1) must match ZVG_halftoneIndex for that
  // colour and position.
  EXPECT_EQ(cv.at(0, 1), ZVG_halftoneIndex(0x800000, 0, 1));
}

}  // namespace
