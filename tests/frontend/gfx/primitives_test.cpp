/*
 * Tests the primitive drawing layer on small memory canvases. Lines, outlines, polygons, pixels,
 * spans and ellipses are drawn under a clip rectangle, and the set pixels are counted and located.
 * Several tests replace entries in ZVG_dc.r, either to count which entry a call reaches or to
 * supply a custom ellipse driver. Pen size, write mode, clip rectangle, viewport and polygon type
 * live in the global draw state, so a test that widens the pen puts it back. The fixed-point line
 * walker, the line clipper and the ellipse span builders are checked against worked values.
 */
#include "frontend/gfx/primitives.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/canvas.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::Canvas;
using gfxtest::fix;

class PrimitivesTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // The core is initialised and the drivers registered before any test builds a canvas.
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

// Every set pixel inside [l, r) x [t, b).
bool within(Canvas& cv, int l, int t, int r, int b) {
  // Right and bottom bounds are exclusive, so within(cv, 4, 0, 12, 8) accepts x from 4 to 11.
  for (int y = 0; y < cv.height; y++)
    for (int x = 0; x < cv.width; x++)
      if (cv.at(x, y) && (x < l || x >= r || y < t || y >= b)) return false;
  return true;
}

TEST_F(PrimitivesTest, LinesAndOutlines) {
  Canvas cv(16, 8);
  ZVG_setColor(1);
  // The ends are given right to left; the line still covers x 3 through 10, both ends included.
  ZVG_line(10, 5, 3, 5);
  // Each picture row is width + 1 = 17 characters with its newline, so row 5 starts at 85.
  EXPECT_EQ(cv.picture().substr(5 * 17, 17), "...########.....\n");
  cv.clear();
  ZVG_setClipRect(4, 0, 12, 8);
  ZVG_line(0, 0, 3, 7);  // wholly left of the clip
  EXPECT_EQ(cv.count(), 0);
  ZVG_line(6, 2, 20, 2 + 14);
  // The line steps one down for each step right, so it reaches x 11 at y 7, the last clip column.
  EXPECT_EQ(cv.at(11, 7), 1u);  // leaves at right - 1
  EXPECT_TRUE(within(cv, 4, 0, 12, 8));

  ZVG_setClipRect(0, 0, 16, 8);
  cv.clear();
  // Two pixels tall or wide is no ring yet: nothing, however long the other side.
  ZVG_rectOutline(0, 0, 2, 2);
  ZVG_rectOutline(0, 0, 2, 6);
  ZVG_rectOutline(4, 0, 12, 2);
  EXPECT_EQ(cv.count(), 0);
  // A 3 x 3 outline is the smallest that draws: a ring around one empty centre.
  ZVG_rectOutline(0, 0, 3, 3);
  EXPECT_EQ(cv.picture().substr(0, 3 * 17),
            "###.............\n"
            "#.#.............\n"
            "###.............\n");
}

TEST_F(PrimitivesTest, EveryPrimitiveIsClippedAtEveryEdge) {
  const int32_t star[] = {-10, -10, 40, 40, 40, -10, -10, 40};  // a bow tie
  // Every corner lies outside the 24 x 24 canvas, so the quadrilateral covers the whole clip
  // rectangle.
  const int32_t quad[] = {-20, -20, 44, -10, 40, 44, -10, 40};
  struct Case {
    const char* name;
    void (*draw)();
    bool fills;  // covers the whole clip rectangle
  };
  // Static pointers let the captureless lambdas, which convert to plain function pointers, reach
  // the local arrays.
  static const int32_t* starPts = star;
  static const int32_t* quadPts = quad;
  const Case cases[] = {
      {"fill rect", [] { ZVG_fillRectClipped(-100, -100, 100, 100); }, true},
      {"convex polygon", [] { ZVG_fillPolygon(4, quadPts, 0, 0); }, true},
      {"complex polygon", [] { ZVG_fillPolygon(4, starPts, 0, 0); }, false},
      {"lines",
       [] {
         // Lines at many slopes and offsets, each starting and ending far outside the canvas.
         for (int i = -30; i < 60; i += 3) {
           ZVG_line(-30, i, 60, 24 - i);
           ZVG_line(i, -30, 24 - i, 60);
           ZVG_line(-50, i, 70, i);
           ZVG_line(i, -50, i, 70);
         }
       },
       false},
      {"fixed lines", [] { ZVG_lineFixed(fix(-7.3), fix(30.8), fix(40.2), fix(-3.6)); }, false},
      {"outline", [] { ZVG_rectOutline(-5, 8, 30, 12); }, false},
      {"pixels and spans",
       [] {
         for (int i = -4; i < 28; i++) {
           ZVG_pixelCoord(i, i);
           ZVG_scanLine(i, -40, 40);
         }
       },
       true},
      // Each crosses one edge of the clip rectangle and of the DC; the
      // last ones end exactly on the clip rectangle's edges, where the
      // ellipse entry is told no clipping is needed.
      {"ellipses",
       [] {
         ZVG_ellipse(-5, 2, 9, 22);
         ZVG_ellipse(15, 2, 30, 22);
         ZVG_ellipse(2, -5, 22, 9);
         ZVG_ellipse(2, 14, 22, 30);
         ZVG_ellipse(6, 5, 18, 17);
         ZVG_ellipse(-1, -1, 25, 25);
       },
       false},
      {"wide ellipses",
       [] {
         ZVG_setPenSize(3, 3);
         ZVG_ellipse(-5, 2, 9, 22);
         ZVG_ellipse(15, 2, 30, 22);
         ZVG_ellipse(2, -5, 22, 9);
         ZVG_ellipse(2, 14, 22, 30);
         ZVG_ellipse(6, 5, 18, 17);
         ZVG_ellipse(0, 0, 24, 24);
         ZVG_setPenSize(1, 1);
       },
       false},
      {"filled ellipses",
       [] {
         ZVG_fillEllipse(-5, 2, 9, 22);
         ZVG_fillEllipse(15, 2, 30, 22);
         ZVG_fillEllipse(2, -5, 22, 9);
         ZVG_fillEllipse(2, 14, 22, 30);
         ZVG_fillEllipse(6, 5, 18, 17);
         ZVG_fillEllipse(-30, -30, 54, 54);
       },
       true},
      {"far coordinates",
       [] {
         // Ends at the int32 limits; the fill below still has to produce exactly the 144 clip
         // pixels.
         ZVG_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
         ZVG_line(INT_MIN, 10, INT_MAX, 12);
         ZVG_line(INT_MAX, 7, INT_MIN, 7);
         ZVG_fillRectClipped(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
       },
       true},
  };
  // Each case runs on 8- and 32-bit canvases with clip 6, 5 to 18, 17, a 12 x 12 area, hence 144
  // pixels for filling cases.
  for (int32_t bits : {8, 32}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << c.name);
      Canvas cv(24, 24, bits);
      ZVG_setColor(1);
      ZVG_setClipRect(6, 5, 18, 17);
      c.draw();
      EXPECT_TRUE(within(cv, 6, 5, 18, 17)) << cv.picture();
      EXPECT_GT(cv.count(), 0);
      if (c.fills) {
        EXPECT_EQ(cv.count(), 12 * 12);
      }
      EXPECT_TRUE(cv.guardsIntact());

      // With clipping off, drawing still stops at the DC's edges.
      cv.clear();
      // Clipping is switched off in the DC state directly, leaving the clip rectangle set.
      ZVG_dc.clipOn = 0;
      c.draw();
      // The DC's rectangle bounds the primitive layer; the polygon
      // scanners still cut to the device clip rectangle.
      if (c.fills) {
        EXPECT_GE(cv.count(), 12 * 12);
      }
      EXPECT_TRUE(cv.guardsIntact());
    }
  }
}

// Pixels passed to the walker's callback, in visit order.
std::vector<std::pair<int32_t, int32_t>> gWalked;

TEST_F(PrimitivesTest, LineWalkerVisitsEachPixelOnce) {
  auto record = [](int32_t x, int32_t y) { gWalked.emplace_back(x, y); };
  gWalked.clear();
  // From 0, 0 to 2, 1 one pixel is visited per column, and y steps up at x 2.
  ZVG_walkLineFixed(0, 0, fix(2), fix(1), record);
  EXPECT_EQ(gWalked, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 1}}));
  gWalked.clear();
  ZVG_walkLineFixed(fix(2), fix(1), 0, 0, record);  // ends swapped to run left to right
  EXPECT_EQ(gWalked.size(), 3u);
  gWalked.clear();
  // Here x stays the same, and the walk visits five pixels from y 4 down to 0.
  ZVG_walkLineFixed(fix(1), fix(4), fix(1), 0, record);
  EXPECT_EQ(gWalked,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}));

  ZVGFix x1 = fix(-3), y1 = fix(1), x2 = fix(30), y2 = fix(1);
  // Clipping to 0..10 gives x1 0 and x2 9, so the right limit is exclusive; the call returns 1
  // because part of the line is left.
  EXPECT_EQ(ZVG_clipLineFixed(&x1, &y1, &x2, &y2, 0, 0, fix(10), fix(10)), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, fix(9));
  // The already clipped line lies wholly left of x 20, so the call returns 0.
  EXPECT_EQ(ZVG_clipLineFixed(&x1, &y1, &x2, &y2, fix(20), 0, fix(30), fix(10)), 0);
}

TEST_F(PrimitivesTest, LowDepthPolygonsDrawThroughTheSpanEntry) {
  for (int32_t bits : {1, 4}) {
    ZVGDC* dc = ZVG_createMemoryDC(16, 8, bits, nullptr);
    ASSERT_NE(dc, nullptr);
    ZVG_makeCurrentDC(dc);
    ZVG_setColor(1);
    const int32_t square[] = {2, 1, 10, 1, 10, 5, 2, 5};
    // The square's right and bottom edges, x 10 and y 5, are not filled, so the pixels set are x
    // 2..9 by y 1..4.
    ZVG_fillPolygon(4, square, 0, 0);
    EXPECT_EQ(ZVG_dc.r.getPixel(2, 1), 1u) << bits;
    EXPECT_EQ(ZVG_dc.r.getPixel(9, 4), 1u) << bits;
    EXPECT_EQ(ZVG_dc.r.getPixel(10, 4), 0u) << bits;
    EXPECT_EQ(ZVG_dc.r.getPixel(9, 5), 0u) << bits;
    // The DC stops being current before it is destroyed.
    ZVG_makeCurrentDC(nullptr);
    ZVG_destroyDC(dc);
  }
}

TEST_F(PrimitivesTest, ViewportAndReadBack) {
  Canvas cv(24, 24);
  // Origin 4, 6: drawing at 0, 0 lands at canvas 4, 6, and pixel reads are viewport-relative as
  // well.
  ZVG_setViewport(4, 6, 20, 20);
  ZVG_setColor(7);
  ZVG_fillRectClipped(0, 0, 2, 2);
  EXPECT_EQ(cv.at(4, 6), 7u);
  EXPECT_EQ(cv.at(5, 7), 7u);
  EXPECT_EQ(cv.count(), 4);
  EXPECT_EQ(ZVG_getPixel(1, 1), 7u);
  EXPECT_EQ(ZVG_getPixelLocked(0, 0), 7u);
  // The viewport is 20 - 4 = 16 wide, so x -1 and x 16 are outside and read as all ones.
  EXPECT_EQ(ZVG_getPixel(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ZVG_getPixel(16, 0), 0xFFFFFFFFu);
}

int gConvexCalls, gComplexCalls;

TEST_F(PrimitivesTest, PolygonTypeChoosesTheEntry) {
  Canvas cv(16, 16);
  gConvexCalls = gComplexCalls = 0;
  // Stub entries let the test count which one ZVG_fillPolygon reaches.
  ZVG_dc.r.convexPolygon = [](int32_t, const ZVGFixPoint*, int32_t, ZVGFix, ZVGFix) {
    gConvexCalls++;
  };
  ZVG_dc.r.complexPolygon = [](int32_t, const ZVGFixPoint*, int32_t, ZVGFix, ZVGFix) {
    gComplexCalls++;
  };
  const int32_t two[] = {1, 1, 5, 5};
  // Two points make no polygon: neither entry is called, and the result stays 0.
  ZVG_fillPolygon(2, two, 0, 0);
  EXPECT_EQ(ZVG_result(), 0);
  const int32_t triangle[] = {1, 1, 9, 2, 4, 8};
  const int32_t star[] = {8, 0, 10, 6, 16, 6, 11, 10, 13, 16, 8, 12, 3, 16, 5, 10, 0, 6, 6, 6};
  ZVG_fillPolygon(3, triangle, 0, 0);
  ZVG_fillPolygon(10, star, 0, 0);
  EXPECT_EQ(gConvexCalls, 1);
  EXPECT_EQ(gComplexCalls, 1);
  // Wholly outside the clip rectangle: no entry at all.
  ZVG_fillPolygon(3, triangle, 100, 0);
  EXPECT_EQ(gConvexCalls, 1);
}

TEST_F(PrimitivesTest, ComplexPolygonFillsEvenOdd) {
  Canvas cv(16, 16);
  ZVG_setColor(1);
  ZVG_dc.polygonType = 1;
  // A square with a square hole, as one outline through a cut.
  const int32_t holed[] = {0, 0, 12, 0, 12, 12, 0, 12, 0, 4, 8, 4, 8, 8, 4, 8, 4, 4, 0, 4};
  ZVG_fillPolygon(10, holed, 0, 0);
  // The ring at 2, 2 and 10, 10 is set, the hole at 6, 6 stays clear, and the right edge x 12 is
  // not filled.
  EXPECT_EQ(cv.at(2, 2), 1u);
  EXPECT_EQ(cv.at(6, 6), 0u);
  EXPECT_EQ(cv.at(10, 10), 1u);
  EXPECT_EQ(cv.at(12, 6), 0u);
}

TEST_F(PrimitivesTest, XorEllipsePutsBackPointsItsDriverPlotsTwice) {
  Canvas cv(16, 16);
  ZVG_setColor(1);
  // Write mode 3 with colour 1, so a pixel plotted twice would clear again.
  ZVG_setWriteMode(3);
  // A driver whose outline plots the four extreme points twice.
  ZVG_dc.r.active.ellipse = [](int32_t l, int32_t t, int32_t w, int32_t h, int32_t) {
    for (int pass = 0; pass < 2; pass++) {
      ZVG_dc.r.putPixel(l + w / 2, t);
      ZVG_dc.r.putPixel(l + w / 2, t + h);
      ZVG_dc.r.putPixel(l, t + h / 2);
      ZVG_dc.r.putPixel(l + w, t + h / 2);
    }
  };
  // This flag tells ZVG_ellipse that the driver plots some points twice, so they must be restored.
  ZVG_dc.ellipseDoublePlot = 1;
  // With w 8 and h 6 the extremes land at 6, 2, at 6, 8, at 2, 5 and at 10, 5.
  ZVG_ellipse(2, 2, 11, 9);  // width 8, height 6
  EXPECT_EQ(cv.at(6, 2), 1u);
  EXPECT_EQ(cv.at(6, 8), 1u);
  EXPECT_EQ(cv.at(2, 5), 1u);
  EXPECT_EQ(cv.at(10, 5), 1u);
  // Exactly four pixels remain: every doubly plotted extreme ended up set.
  EXPECT_EQ(cv.count(), 4);
}

TEST_F(PrimitivesTest, EllipseSpansRunFromTheTopToTheFullWidth) {
  // One odd and one even width, since w / 2 rounds down.
  for (int32_t w : {7, 8}) {
    ZVGEllipseSpans spans{};
    ZVG_fillEllipseSpans(&spans, 3, 2, w, 8);
    SCOPED_TRACE(w);
    EXPECT_EQ(spans.top, 2);
    ASSERT_GT(spans.rows, 0);
    // At most (8 + 3) / 2 + 1 = 6 rows, from the top row down to the middle.
    ASSERT_LE(spans.rows, (8 + 3) / 2 + 1);
    // Going down, each row's span starts no later and ends no earlier than the row above.
    for (int32_t i = 1; i < spans.rows; i++) {
      EXPECT_LE(spans.pairs[2 * i], spans.pairs[2 * i - 2]);
      EXPECT_GE(spans.pairs[2 * i + 1], spans.pairs[2 * i - 1]);
    }
    // The last row runs from x 3 to 3 + w + 1, for example to 11 when w is 7.
    EXPECT_EQ(spans.pairs[2 * (spans.rows - 1)], 3);
    EXPECT_EQ(spans.pairs[2 * spans.rows - 1], 3 + w + 1);

    ZVGEllipseSpans thick{};
    ZVG_thickEllipseSpans(&thick, 3, 2, w, 8, 2, 1);
    ASSERT_GT(thick.rows, 0);
    for (int32_t i = 0; i < thick.rows; i++) {
      // Each thick row holds four values, an outer pair and then an inner pair; a non-empty inner
      // pair lies strictly inside the outer one.
      const int16_t* r = thick.pairs + 4 * i;
      EXPECT_LT(r[0], r[1]);
      if (r[2] < r[3]) {
        EXPECT_GT(r[2], r[0]);
        EXPECT_LT(r[3], r[1]);
      }
    }
  }
  // An 11 x 9 ellipse: each thin outline row's hole is its neighbour's span.
  ZVGEllipseSpans fill{}, ring{};
  // Arguments 10 and 8 give the 11 x 9 ellipse; its five rows run from the top to the middle row
  // as start, end pairs.
  ZVG_fillEllipseSpans(&fill, 0, 0, 10, 8);
  ASSERT_EQ(fill.rows, 5);
  EXPECT_EQ(std::vector<int16_t>(fill.pairs, fill.pairs + 10),
            (std::vector<int16_t>{3, 8, 2, 9, 1, 10, 0, 11, 0, 11}));
  ZVG_thickEllipseSpans(&ring, 0, 0, 10, 8, 0, 0);
  ASSERT_EQ(ring.rows, 5);
  // The first row's hole, 3, 3, is empty, and the last two rows share the hole 1, 10.
  EXPECT_EQ(
      std::vector<int16_t>(ring.pairs, ring.pairs + 20),
      (std::vector<int16_t>{3, 8, 3, 3, 2, 9, 3, 8, 1, 10, 2, 9, 0, 11, 1, 10, 0, 11, 1, 10}));

  // Within this scope a process exit is raised as ProcessExit, so EXPECT_THROW can catch it.
  platform::ScopedExitThrows exits;
  ZVGEllipseSpans spans{};
  // A 20000-tall ellipse makes the span builder exit the process.
  EXPECT_THROW(ZVG_fillEllipseSpans(&spans, 0, 0, 100, 20000), platform::ProcessExit);
}

}  // namespace
