#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>

#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/region.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/canvas_fixture.h"

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

class ArcTest : public gfxtest::CanvasTest {
 protected:
  Pixels drawn() {
    auto v = setPixels();
    return Pixels(v.begin(), v.end());
  }
  Pixels drawWith(void (*draw)()) {
    canvas(80, 80);
    draw();
    return drawn();
  }

  // Runs a drawing call that must take the fatal path with message.
  void expectFatal(void (*draw)(), const std::string& message) {
    platform::ScopedExitThrows seam;
    testing::internal::CaptureStderr();
    try {
      draw();
      ADD_FAILURE() << "returned";
    } catch (const platform::ProcessExit& e) {
      EXPECT_EQ(e.code, 1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(message), std::string::npos) << err;
    dc_ = nullptr;  // the fatal path shut the library down
  }
};

struct Box {
  int32_t left, top, w, h;
};
const Box kBoxes[] = {
    {10, 12, 40, 30}, {5, 5, 41, 31}, {20, 3, 9, 60}, {2, 30, 70, 5}, {30, 30, 1, 1}};
Box gBox;

TEST_F(ArcTest, FullArcEqualsTheEllipseAndFullPieTheFilledEllipse) {
  for (const Box& b : kBoxes) {
    SCOPED_TRACE(testing::Message() << b.w << "x" << b.h);
    gBox = b;
    Pixels outline = drawWith([] { ZVG_swEllipse(gBox.left, gBox.top, gBox.w, gBox.h, 0); });
    EXPECT_FALSE(outline.empty());
    Pixels arc = drawWith([] { ZVG_swEllipseArc(gBox.left, gBox.top, gBox.w, gBox.h, 0, 360, 0); });
    EXPECT_EQ(arc, outline);
    Pixels fill = drawWith([] { ZVG_swFillEllipse(gBox.left, gBox.top, gBox.w, gBox.h, 0); });
    Pixels pie =
        drawWith([] { ZVG_swFillEllipseArc(gBox.left, gBox.top, gBox.w, gBox.h, 0, 360, 0); });
    EXPECT_EQ(pie, fill);
    // The fill covers the outline and spans the box's rows.
    for (const auto& p : outline) EXPECT_TRUE(fill.count(p)) << p.first << "," << p.second;
    int32_t minY = 99, maxY = -1;
    for (auto [x, y] : fill) {
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minY, b.top);
    EXPECT_EQ(maxY, b.top + b.h);
  }
}

TEST_F(ArcTest, ThickEllipseIsThePenSweptAlongTheOutline) {
  for (const Box& b : kBoxes) {
    SCOPED_TRACE(testing::Message() << b.w << "x" << b.h);
    gBox = b;
    Pixels outline = drawWith([] { ZVG_swEllipse(gBox.left, gBox.top, gBox.w, gBox.h, 0); });
    // A one-pixel pen draws the outline itself.
    Pixels thin = drawWith([] { ZVG_swThickEllipse(gBox.left, gBox.top, gBox.w, gBox.h, 0); });
    EXPECT_EQ(thin, outline);
    Pixels swept;
    for (auto [x, y] : outline) {
      for (int32_t dy = 0; dy <= 2; dy++) {
        for (int32_t dx = 0; dx <= 3; dx++) swept.emplace(x + dx, y + dy);
      }
    }
    Pixels thick = drawWith([] {
      ZVG_setPenSize(3, 4);
      ZVG_dc.r.active.ellipse(gBox.left, gBox.top, gBox.w, gBox.h, 0);
    });
    EXPECT_EQ(thick, swept);
  }
}

TEST_F(ArcTest, ArcEndsAndTheArcRecord) {
  canvas(100, 100);
  ZVG_setViewport(4, 6, 100, 100);
  // Device box (14, 16) size 40 x 30: 2cx = 68, 2cy = 62.
  ZVG_swEllipseArc(14, 16, 40, 30, 45, 90, 0);
  int32_t rec[6];
  ZVG_dc.r.getArcCoords(rec);
  EXPECT_EQ(rec[0], 34 - 4);
  EXPECT_EQ(rec[1], 31 - 6);
  // The end is the top of the ellipse, the start the pixel where the trace
  // met 45 degrees (the computed point is (49, 21)).
  EXPECT_EQ(rec[4], 34 - 4);
  EXPECT_EQ(rec[5], 16 - 6);
  EXPECT_NE(at(rec[2] + 4, rec[3] + 6), 0u);
  int32_t cx, cy;
  ZVG_arcPoint(14, 16, 40, 30, 45, &cx, &cy);
  EXPECT_NEAR(rec[2] + 4, cx, 2);
  EXPECT_NEAR(rec[3] + 6, cy, 2);
  // Only the upper right quarter between the two ends is drawn.
  for (auto [x, y] : setPixels()) {
    EXPECT_GE(x, 34);
    EXPECT_LE(y, rec[3] + 6);
  }
}

TEST_F(ArcTest, PieCoversItsSectorOnly) {
  canvas(80, 80);
  ZVG_swFillEllipseArc(10, 10, 40, 40, 0, 90, 0);
  // Upper right quarter: everything at or right of the centre column and at
  // or above the centre row, and the quarter is solid near the centre.
  for (auto [x, y] : setPixels()) {
    EXPECT_GE(x, 30);
    EXPECT_LE(y, 30);
  }
  for (int32_t d = 0; d < 10; d++) EXPECT_NE(at(30 + d, 30 - d), 0u) << d;
  // A pie from 100 to 80 degrees leaves a notch at the top.
  canvas(80, 80);
  ZVG_swFillEllipseArc(10, 10, 40, 40, 100, 80, 0);
  EXPECT_EQ(at(30, 11), 0u);
  EXPECT_NE(at(30, 40), 0u);
  EXPECT_NE(at(15, 30), 0u);
  // Angles far outside 0..359 normalise without overflow.
  EXPECT_EQ(ZVG_normalizeAngle(INT_MIN), ZVG_normalizeAngle(INT_MIN % 360 + 360));
  EXPECT_EQ(ZVG_normalizeAngle(-90), 270);
  EXPECT_EQ(ZVG_normalizeAngle(720), 0);
}

TEST_F(ArcTest, PieTooTallForTheScratchBufferIsFatal) {
  canvas(20, 20);
  expectFatal([] { ZVG_swFillEllipseArc(0, 0, 10, 4096, 0, 90, 0); },
              "Scratch buffer too small for rendering operation!");
}

// The pie's slots hold the boundary pixels the arc outline draws, and each
// row is filled through them inclusive: a slice painted under its own
// outline leaves no gap on the right.
TEST_F(ArcTest, PieRowsEndOnTheirOutlineOnTheRight) {
  for (auto [from, to] : {std::pair{0, 90}, std::pair{270, 360}, std::pair{300, 60}}) {
    SCOPED_TRACE(testing::Message() << from << ".." << to);
    gBox = {10, 12, 41, 31};
    static int32_t gFrom, gTo;
    gFrom = from;
    gTo = to;
    Pixels arc = drawWith([] { ZVG_swEllipseArc(gBox.left, gBox.top, gBox.w, gBox.h, gFrom, gTo, 0); });
    Pixels pie =
        drawWith([] { ZVG_swFillEllipseArc(gBox.left, gBox.top, gBox.w, gBox.h, gFrom, gTo, 0); });
    std::map<int32_t, int32_t> arcRight, pieRight;
    for (auto [x, y] : arc) arcRight[y] = std::max(arcRight.count(y) ? arcRight[y] : x, x);
    for (auto [x, y] : pie) pieRight[y] = std::max(pieRight.count(y) ? pieRight[y] : x, x);
    ASSERT_FALSE(arcRight.empty());
    for (auto [y, x] : arcRight) EXPECT_EQ(pieRight[y], x) << "row " << y;
  }
}

// The span lists of the ellipse fills take ((height + 3) / 2) x 4 bytes
// (filled) and ((height + pen height + 1) / 2 + pen height) x 8 bytes (wide
// pen, pen height counted beyond the first row) of the 32768-byte scratch
// buffer.
TEST_F(ArcTest, TallestEllipsesTheScratchBufferHolds) {
  struct Case {
    int32_t pen;  // pen height in pixels; 0 fills the ellipse
    int32_t height;
    bool fits;
  } cases[] = {
      {0, 16382, true}, {0, 16383, false}, {2, 8189, true},
      {2, 8190, false}, {5, 8180, true},   {5, 8181, false},
  };
  static Case gCase;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pen " << c.pen << ", " << c.height << " rows");
    gCase = c;
    auto draw = [] {
      if (gCase.pen == 0) {
        ZVG_swFillEllipse(0, 0, 10, gCase.height, 1);
      } else {
        ZVG_setPenSize(gCase.pen, 3);
        ZVG_swThickEllipse(0, 0, 10, gCase.height, 1);
      }
    };
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    canvas(20, 20);
    if (c.fits) {
      draw();
      EXPECT_NE(at(5, 0), 0u);  // the top of the shape
    } else {
      expectFatal(draw, "Scratch buffer too small for rendering operation!");
    }
  }
}

TEST_F(ArcTest, WideLinesSweepThePen) {
  canvas(60, 60);
  // The pen's height field counts the rows below the first: 2 is three rows.
  ZVG_setPenSize(3, 1);
  ASSERT_EQ(ZVG_dc.penHeight, 2);
  ZVG_dc.r.active.line(5 << 16, 10 << 16, 20 << 16, 10 << 16);
  EXPECT_EQ(picture(4, 9, 22, 14),
            "..................\n"
            ".################.\n"
            ".################.\n"
            ".################.\n"
            "..................\n");
  // A slanted line covers exactly the pen rectangles along its pixels.
  struct Line {
    int32_t x1, y1, x2, y2, penH, penW;
  } lines[] = {
      {5, 5, 40, 20, 2, 3}, {5, 40, 30, 10, 3, 1}, {40, 5, 10, 50, 1, 4}, {10, 10, 11, 40, 2, 2}};
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2);
    canvas(60, 60);
    ZVG_setPenSize(l.penH + 1, l.penW + 1);
    ZVG_dc.r.active.line(l.x1 << 16, l.y1 << 16, l.x2 << 16, l.y2 << 16);
    static Pixels swept;
    static Line cur;
    swept.clear();
    cur = l;
    ZVG_walkLineFixedContext(l.x1 << 16, l.y1 << 16, l.x2 << 16, l.y2 << 16, nullptr,
                             [](void*, int32_t x, int32_t y) {
                               for (int32_t dy = 0; dy <= cur.penH; dy++) {
                                 for (int32_t dx = 0; dx <= cur.penW; dx++)
                                   swept.emplace(x + dx, y + dy);
                               }
                             });
    EXPECT_EQ(drawn(), swept);
  }
  // With clipping the list is cut to the clip rectangle.
  canvas(60, 60);
  ZVG_setPenSize(4, 4);
  ZVG_setClipRect(0, 0, 20, 12);
  ZVG_dc.r.active.line(5 << 16, 5 << 16, 40 << 16, 20 << 16);
  for (auto [x, y] : setPixels()) {
    EXPECT_LT(x, 20);
    EXPECT_LT(y, 12);
  }
  EXPECT_NE(at(5, 5), 0u);
}

TEST_F(ArcTest, WideLineTooTallForTheScratchBufferIsFatal) {
  canvas(20, 20);
  ZVG_setPenSize(2, 2);
  expectFatal([] { ZVG_dc.r.active.line(0, 0, 1 << 16, 9000 << 16); },
              "Scratch buffer too small for rendering objects!");
}

TEST_F(ArcTest, RegionFillPaintsEveryRunOfEveryBandMovedByTheOffset) {
  canvas(40, 30);
  // Two overlapping rectangles with a hole: bands of one and of two runs.
  ZVGRegion* region = ZVG_newRectRegion(2, 2, 12, 8);
  ZVGRegion* other = ZVG_newRectRegion(8, 5, 16, 12);
  ZVGRegion* hole = ZVG_newRectRegion(4, 3, 6, 6);
  ZVG_unionRegion(region, other);
  ZVG_diffRegion(region, hole);
  auto expected = [&](int32_t dx, int32_t dy, const ZVGRect& clip) {
    Pixels p;
    for (int32_t y = 0; y < 30; y++) {
      for (int32_t x = 0; x < 40; x++) {
        bool in = (x >= 2 && x < 12 && y >= 2 && y < 8) || (x >= 8 && x < 16 && y >= 5 && y < 12);
        if (x >= 4 && x < 6 && y >= 3 && y < 6) in = false;
        int32_t px = x + dx, py = y + dy;
        if (in && px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
          p.emplace(px, py);
      }
    }
    return p;
  };
  ZVG_dc.r.active.region(3, 1, region);
  EXPECT_EQ(drawn(), expected(3, 1, {0, 0, 40, 30}));
  // Whatever the offset moves past the device clip is cut.
  canvas(40, 30);
  ZVG_setClipRect(0, 0, 14, 9);
  ZVG_dc.r.active.region(3, 1, region);
  EXPECT_EQ(drawn(), expected(3, 1, {0, 0, 14, 9}));
  // A simple region is its rectangle.
  canvas(40, 30);
  ZVG_dc.r.active.region(-1, 0, other);
  EXPECT_EQ(drawn().size(), size_t(8 * 7));
  EXPECT_EQ(*drawn().begin(), std::make_pair(7, 5));
  ZVG_freeRegion(hole);
  ZVG_freeRegion(other);
  ZVG_freeRegion(region);
}

TEST_F(ArcTest, MonoImagesAndIcons) {
  canvas(20, 20);
  const uint8_t image[] = {0x81, 0x80, 0x42, 0x00};  // two rows of 16 pixels
  ZVG_setClipRect(0, 0, 10, 20);
  ZVG_dc.r.putMonoImage(&ZVG_dc, 2, 3, 2, 2, image);
  EXPECT_EQ(picture(0, 3, 20, 5),
            "..#......#..........\n"
            "...#....#...........\n");
  // An icon clears its mask and XORs its image in, whatever the clip
  // rectangle, and leaves the drawing state as it was.
  canvas(20, 20);
  ZVG_setColor(7);
  ZVG_dc.r.active.fillRect(0, 0, 20, 20);
  ZVG_setClipRect(0, 0, 1, 1);
  const uint8_t mask[] = {0xC0}, icon[] = {0x80};
  ZVG_dc.r.putIcon(dc_, 12, 12, 1, 1, mask, icon, 5);
  EXPECT_EQ(at(12, 12), 5u);
  EXPECT_EQ(at(13, 12), 0u);
  EXPECT_EQ(at(14, 12), 7u);
  EXPECT_EQ(ZVG_dc.color, 7u);
  EXPECT_EQ(ZVG_dc.writeMode, 0);
  EXPECT_EQ(ZVG_dc.clipAbs.right, 1);
}

}  // namespace
