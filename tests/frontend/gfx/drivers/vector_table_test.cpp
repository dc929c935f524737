// Which routine the packed drivers leave in the key slots of each depth's
// render vector, after every installer has run in its order.
#include <gtest/gtest.h>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/common_driver.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/drivers/sw_render.h"
#include "frontend/gfx/image_transfer.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

class VectorTableTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_registerPackedDrivers();
  }
};

// The depth's own line, span-list, rectangle and trapezoid routines, or
// null for the 4- and 1-bit drivers that have none.
struct DepthRoutines {
  int32_t bits;
  decltype(ZVGVariantTable::line) line;
  decltype(ZVGVariantTable::fillRect) fillRect;
  decltype(ZVGVariantTable::scanList) spanList;
  decltype(ZVGVariantTable::trapezoid) trapezoid;
};

constexpr DepthRoutines kDepths[] = {
    {1, nullptr, nullptr, nullptr, nullptr},
    {4, nullptr, nullptr, nullptr, nullptr},
    {8, ZVG_solidLine8, ZVG_fillRect8, ZVG_fillSpanList8, ZVG_trapezoid8},
    {16, ZVG_solidLine16, ZVG_fillRect16, ZVG_fillSpanList16, ZVG_trapezoid16},
    {24, ZVG_solidLine24, ZVG_fillRect24, ZVG_fillSpanList24, ZVG_trapezoid24},
    {32, ZVG_solidLine32, ZVG_fillRect32, ZVG_fillSpanList32, ZVG_trapezoid32},
};

bool wide(int t) {
  return t >= ZVG_VARIANT_WIDE && t <= ZVG_VARIANT_WIDE_PIXMAP;
}
bool thinOrColour(int t) {
  return t == ZVG_VARIANT_SOLID || t == ZVG_VARIANT_SOLID_OP || t == ZVG_VARIANT_RGB;
}

TEST_F(VectorTableTest, KeySlotsHoldTheirRoutinePerDepth) {
  ZVGRenderVector defaults;
  ZVG_resetRenderVector(&defaults);
  for (const DepthRoutines& depth : kDepths) {
    SCOPED_TRACE(depth.bits);
    ZVGDC* dc = ZVG_createMemoryDC(16, 8, depth.bits, nullptr);
    ASSERT_NE(dc, nullptr);
    const ZVGRenderVector& r = dc->r;
    const bool low = depth.bits < 8;
    for (int t = 0; t < ZVG_VARIANT_COUNT; t++) {
      SCOPED_TRACE(t);
      const ZVGVariantTable& v = r.variant[t];
      // Lines: the depth's own (the pixel-entry line below 8 bits) for a
      // one-pixel pen and colour mode 1, the pen-shaped line otherwise.
      if (thinOrColour(t)) {
        if (low) {
          EXPECT_EQ(v.line, ZVG_swLine);
        } else if (depth.bits == 8 && t == ZVG_VARIANT_RGB) {
          EXPECT_EQ(v.line, ZVG_ditherLine8);
        } else {
          EXPECT_EQ(v.line, depth.line);
        }
      } else {
        EXPECT_EQ(v.line, ZVG_swThickLine);
      }
      bool own = !low && t == ZVG_VARIANT_SOLID;
      EXPECT_EQ(v.fillRect, own ? depth.fillRect : ZVG_swFillRect);
      EXPECT_EQ(v.scanList, own ? depth.spanList : ZVG_swFillSpanList);
      if (own) {
        EXPECT_EQ(v.trapezoid, depth.trapezoid);
      } else if (depth.bits == 8 && t == ZVG_VARIANT_RGB) {
        EXPECT_EQ(v.trapezoid, ZVG_ditherTrapezoid8);
      } else {
        EXPECT_EQ(v.trapezoid, ZVG_swScanFlat);
      }
      EXPECT_EQ(v.region, ZVG_swFillRegion);
      EXPECT_EQ(v.ellipse, wide(t) ? ZVG_swThickEllipse : ZVG_swEllipse);
      EXPECT_EQ(v.fillEllipse, ZVG_swFillEllipse);
      EXPECT_EQ(v.ellipseArc, ZVG_swEllipseArc);
      EXPECT_EQ(v.fillEllipseArc, ZVG_swFillEllipseArc);
      // Spans: one routine for every table below 8 bits; the 8-bit pixmap
      // tables keep the empty default.
      if (depth.bits == 4) {
        EXPECT_EQ(v.scanLine, ZVG_scanLineGeneric);
      }
      if (depth.bits == 1) {
        EXPECT_EQ(v.scanLine, ZVG_scanLine1);
      }
      if (depth.bits == 8 && (t == ZVG_VARIANT_PIXMAP || t == ZVG_VARIANT_WIDE_PIXMAP)) {
        EXPECT_EQ(v.scanLine, defaults.variant[t].scanLine);
      }
    }
    EXPECT_EQ(r.putIcon, ZVG_swPutIcon);
    EXPECT_EQ(r.getArcCoords, ZVG_swGetArcCoords);
    EXPECT_EQ(r.drawStrBitmap, ZVG_drawBitmapText);
    EXPECT_EQ(r.drawStrokeGlyph, ZVG_drawStrokeGlyph);
    EXPECT_EQ(r.complexPolygon, ZVG_scanPolygon);
    EXPECT_EQ(r.convexPolygon, ZVG_swConvexPolygon);
    if (low) {
      // Everything goes through the pixel and scanline entries.
      EXPECT_EQ(r.putMonoImage, ZVG_swPutMonoImage);
      EXPECT_EQ(r.styledLine, ZVG_swStyledLine);
      EXPECT_EQ(r.saveArea, ZVG_swSaveBlock);
      EXPECT_EQ(r.stretchBlt, ZVG_swStretchBlit);
      EXPECT_EQ(r.translateImage, ZVG_putBitmapTranslated);
      EXPECT_EQ(r.getImage, ZVG_getImage);
    } else {
      // The depth's own routines replace the generic ones.
      EXPECT_NE(r.putMonoImage, ZVG_swPutMonoImage);
      EXPECT_NE(r.putMonoImage, defaults.putMonoImage);
      EXPECT_NE(r.styledLine, ZVG_swStyledLine);
      EXPECT_NE(r.styledLine, defaults.styledLine);
      EXPECT_NE(r.saveArea, ZVG_swSaveBlock);
      EXPECT_NE(r.stretchBlt, ZVG_swStretchBlit);
    }
    if (depth.bits == 8) {
      EXPECT_EQ(r.putPixelRGB, ZVG_putPixelDither8);
    }
    ZVG_destroyDC(dc);
  }
}

}  // namespace
