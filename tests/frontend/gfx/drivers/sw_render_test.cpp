#include "frontend/gfx/drivers/sw_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/primitives.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/canvas.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::Canvas;
using gfxtest::fix;

class SwRenderTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

std::vector<bool> maskOf(Canvas& cv) {
  std::vector<bool> m;
  for (int32_t y = 0; y < cv.height; y++)
    for (int32_t x = 0; x < cv.width; x++) m.push_back(cv.at(x, y) != 0);
  return m;
}

TEST_F(SwRenderTest, SharedEdgesTouchNoPixelTwiceAndWindingDoesNotMatter) {
  std::mt19937 rng(7);
  // Edges are stepped from their top vertex a whole row at a time, so they
  // sample the rows exactly when vertices sit on whole rows; x is free.
  std::uniform_int_distribution<int32_t> coord(fix(-4), fix(36)), row(-4, 36);
  std::uniform_int_distribution<int32_t> wideCoord(fix(-40), fix(72)), wideRow(-40, 72);
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    ZVGFixPoint a{coord(rng), fix(row(rng))}, b{coord(rng), fix(row(rng))};
    ZVGFixPoint c{coord(rng), fix(row(rng))}, d;
    auto side = [&](const ZVGFixPoint& p) {
      double s = double(b.x - a.x) * double(p.y - a.y) - double(b.y - a.y) * double(p.x - a.x);
      return s > 0 ? 1 : s < 0 ? -1 : 0;
    };
    if (side(c) == 0) continue;
    do d = {wideCoord(rng), fix(wideRow(rng))};  // on the other side of a-b from c
    while (side(d) == side(c) || side(d) == 0);
    Canvas one(32, 32), two(32, 32);
    ZVG_makeCurrentDC(one.dc);
    ZVG_setColor(1);
    ZVG_swTriangle(&a, &b, &c, 0, 0);
    std::vector<bool> first = maskOf(one);
    ZVG_makeCurrentDC(two.dc);
    ZVG_setColor(1);
    ZVG_swTriangle(&b, &a, &d, 0, 0);  // shares edge a-b
    std::vector<bool> second = maskOf(two);
    for (size_t i = 0; i < first.size(); i++)
      ASSERT_FALSE(first[i] && second[i])
          << i << " a " << a.x << "," << a.y << " b " << b.x << "," << b.y << " c " << c.x << ","
          << c.y << " d " << d.x << "," << d.y << "\n"
          << one.picture() << "\n"
          << two.picture();

    // Every order of the same three vertices gives the same pixels.
    ZVGFixPoint v[3] = {a, b, c};
    std::sort(v, v + 3, [](auto& p, auto& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    do {
      two.clear();
      ZVG_swTriangle(&v[0], &v[1], &v[2], 0, 0);
      ASSERT_EQ(maskOf(two), first);
    } while (std::next_permutation(
        v, v + 3, [](auto& p, auto& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }));
    EXPECT_TRUE(one.guardsIntact());
    EXPECT_TRUE(two.guardsIntact());
  }
}

TEST_F(SwRenderTest, TriangleRowsAndDegenerateShapes) {
  Canvas cv(8, 6);
  ZVG_setColor(1);
  ZVGFixPoint flat[3] = {{fix(1), fix(2)}, {fix(5), fix(2)}, {fix(3), fix(2)}};
  ZVG_swTriangle(&flat[0], &flat[1], &flat[2], 0, 0);
  EXPECT_EQ(cv.count(), 0);
  // Flat top on row 1: lines rnd(top) .. rnd(bottom) - 1.
  ZVGFixPoint t[3] = {{fix(1), fix(1)}, {fix(5), fix(1)}, {fix(1), fix(5)}};
  ZVG_swTriangle(&t[0], &t[1], &t[2], 0, 0);
  EXPECT_EQ(cv.picture(),
            "........\n"
            ".####...\n"
            ".###....\n"
            ".##.....\n"
            ".#......\n"
            "........\n");
}

TEST_F(SwRenderTest, ShadedScannersInterpolateAcrossTheSpan) {
  Canvas cv(8, 2, 8);
  ZVGFixPointC p[3] = {{0, 0, 0}, {fix(8), fix(8), 0}, {0, 0, fix(2)}};
  ZVG_swCTriangle(&p[0], &p[1], &p[2], 0, 0);
  EXPECT_EQ(cv.at(0, 0), 0u);
  EXPECT_GT(cv.at(6, 0), 4u);
  Canvas rgb(4, 4, 32);
  ZVGFixPointRGB q[3] = {
      {fix(255), 0, 0, 0, 0}, {fix(255), 0, 0, fix(4), 0}, {fix(255), 0, 0, 0, fix(4)}};
  ZVG_swRGBTriangle(&q[0], &q[1], &q[2], 0, 0);
  EXPECT_EQ(rgb.at(0, 0), 0xFF0000u);
  // An RGB line whose ends coincide is one pixel of the first colour.
  ZVG_dc.r.rgbLine(fix(3), fix(3), 0, fix(255), 0, fix(3), fix(3), fix(255), 0, 0);
  EXPECT_EQ(rgb.at(3, 3), 0x00FF00u);
}

TEST_F(SwRenderTest, ZBufferAllocationRules) {
  Canvas cv(16, 8, 16);
  EXPECT_EQ(ZVG_allocZBuffer(&ZVG_dc, 24), 0);
  EXPECT_EQ(ZVG_allocZBuffer(&ZVG_dc, 16), 1);
  void* buffer = ZVG_dc.zbuffer;
  EXPECT_EQ(ZVG_allocZBuffer(&ZVG_dc, 16), 1);
  EXPECT_EQ(ZVG_dc.zbuffer, buffer);
  EXPECT_EQ(ZVG_allocZBuffer(&ZVG_dc, 32), 0);
  EXPECT_TRUE(ZVG_dc.r.zActive == ZVG_dc.r.z16);
}

TEST_F(SwRenderTest, ZTrianglesStayInsideTheBufferAndTestDepth) {
  for (int32_t zbits : {16, 32}) {
    SCOPED_TRACE(zbits);
    Canvas cv(16, 8, 8);
    ASSERT_EQ(ZVG_dc.r.zbufferAlloc(&ZVG_dc, zbits), 1);
    ZVG_setColor(3);
    // Crosses the right edge: the column table is cut to the DC.
    ZVGFixPointZ far[3] = {{fix(4), 0, 1 << 24}, {fix(40), 0, 1 << 24}, {fix(4), fix(8), 1 << 24}};
    ZVG_dc.r.zActive.zTriangle(&far[0], &far[1], &far[2], 0, 0, 0);
    EXPECT_EQ(cv.at(15, 0), 3u);
    // Behind what is there: nothing changes.
    ZVG_setColor(5);
    ZVGFixPointZ behind[3] = {{0, 0, 1 << 20}, {fix(16), 0, 1 << 20}, {0, fix(8), 1 << 20}};
    ZVG_dc.r.zActive.zTriangle(&behind[0], &behind[1], &behind[2], 0, 0, 0);
    EXPECT_EQ(cv.at(6, 1), 3u);
    EXPECT_EQ(cv.at(0, 1), 5u);
    // No area: the gradients are 0, not a division by zero.
    ZVGFixPointZ line[3] = {{0, 0, 0}, {fix(8), fix(4), 1 << 28}, {fix(4), fix(2), 1 << 29}};
    ZVG_dc.r.zActive.zTriangle(&line[0], &line[1], &line[2], 0, 0, 0);
    // A non-replace write mode forces the clipping scanner and stays set.
    ZVG_setWriteMode(3);
    ZVG_dc.polygonState = 0;
    ZVG_dc.r.zActive.zTriangle(&far[0], &far[1], &far[2], 0, 0, 0);
    EXPECT_EQ(ZVG_dc.polygonState, 1);
    EXPECT_TRUE(cv.guardsIntact());
  }
}

TEST_F(SwRenderTest, GeneralPolygonScratchLimit) {
  Canvas cv(64, 64);
  ZVG_setColor(1);
  ZVG_dc.polygonType = 1;
  auto ring = [](int32_t n) {
    std::vector<ZVGFixPoint> v;
    for (int32_t i = 0; i < n; i++) v.push_back({fix(1 + (i % 2) * 60), fix(1 + 60.0 * i / n)});
    return v;
  };
  std::vector<ZVGFixPoint> v910 = ring(910);
  ZVG_fillPolygonFixed(910, v910.data(), sizeof(ZVGFixPoint), 0, 0);
  EXPECT_GT(cv.count(), 0);
  std::vector<ZVGFixPoint> v911 = ring(911);
  platform::ScopedExitThrows exits;
  EXPECT_THROW(ZVG_fillPolygonFixed(911, v911.data(), sizeof(ZVGFixPoint), 0, 0),
               platform::ProcessExit);
}

TEST_F(SwRenderTest, IntegerGeneralPolygonSharesTheScratchWithItsPoints) {
  Canvas cv(64, 64);
  ZVG_setColor(1);
  ZVG_dc.polygonType = 1;
  // A zigzag whose vertices all differ, so that an edge table overwriting
  // unread points would show in the picture.
  auto ring = [](int32_t n) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < n; i++) {
      v.push_back(1 + (i % 2) * 60 - (i % 7));
      v.push_back(1 + 60 * i / n);
    }
    return v;
  };
  std::vector<int32_t> p910 = ring(910);
  std::vector<ZVGFixPoint> f910;
  for (size_t i = 0; i < p910.size(); i += 2) f910.push_back({p910[i] << 16, p910[i + 1] << 16});
  ZVG_fillPolygonFixed(910, f910.data(), sizeof(ZVGFixPoint), 0, 0);
  std::string fixedPicture = cv.picture();
  EXPECT_GT(cv.count(), 0);
  cv.clear();
  ZVG_fillPolygon(910, p910.data(), 0, 0);
  EXPECT_EQ(cv.picture(), fixedPicture);
  EXPECT_TRUE(cv.guardsIntact());
  std::vector<int32_t> p911 = ring(911);
  platform::ScopedExitThrows exits;
  EXPECT_THROW(ZVG_fillPolygon(911, p911.data(), 0, 0), platform::ProcessExit);
}

TEST_F(SwRenderTest, ConvexPolygonChecksTheScratchBuffer) {
  Canvas cv(64, 64);
  ZVG_dc.polygonType = 0;
  std::vector<ZVGFixPoint> v(2048, ZVGFixPoint{fix(3), fix(3)});
  v[1] = {fix(40), fix(3)};
  v[2] = {fix(20), fix(40)};
  ZVG_swConvexPolygon(2047, v.data(), sizeof(ZVGFixPoint), 0, 0);
  EXPECT_GT(cv.count(), 0);
  platform::ScopedExitThrows exits;
  EXPECT_THROW(ZVG_swConvexPolygon(2048, v.data(), sizeof(ZVGFixPoint), 0, 0),
               platform::ProcessExit);
  // Integer points sit at the top of the buffer while the polygon runs: the
  // two jobs together must fit.
  std::vector<int32_t> points(2 * 1400, 3);
  EXPECT_THROW(ZVG_fillPolygon(1400, points.data(), 0, 0), platform::ProcessExit);
}

}  // namespace
