// A started library with one 32-bit memory DC made current, for tests that
// draw and read pixels back. Span and thin-line entries that the packed
// drivers do not bring yet are filled with simple pixel-level ones.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/line_trace.h"
#include "frontend/gfx/startup.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace gfxtest {

inline void plotPixel(void*, int32_t x, int32_t y) {
  ZVG_dc.r.putPixel(x, y);
}
inline void thinLineForTests(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVG_traceLineFixed(x1, y1, x2, y2, plotPixel, nullptr);
}

// Fills the entries a DC needs for the drawing under test.
inline void completeVector(ZVGDC* dc) {
  for (ZVGVariantTable& t : dc->r.variant) t.scanLine = ZVG_scanLineGeneric;
  dc->r.variant[ZVG_VARIANT_SOLID].line = thinLineForTests;
  dc->r.variant[ZVG_VARIANT_SOLID_OP].line = thinLineForTests;
  dc->r.variant[ZVG_VARIANT_RGB].line = thinLineForTests;
}

class CanvasTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
  void TearDown() override {
    if (dc_) ZVG_destroyDC(dc_);
    dc_ = nullptr;
    GfxTest::TearDown();
  }

  ZVGDC* canvas(int32_t width, int32_t height, int32_t bits = 32) {
    if (dc_) ZVG_destroyDC(dc_);
    dc_ = ZVG_createMemoryDC(width, height, bits, nullptr);
    EXPECT_NE(dc_, nullptr);
    ZVG_makeCurrentDC(dc_);
    completeVector(&ZVG_dc);
    ZVG_dc.r.active = ZVG_dc.r.variant[ZVG_VARIANT_SOLID];
    ZVG_selectRenderVariant();
    ZVG_setColor(0);
    ZVG_clearDevice();
    ZVG_setColor(1);
    return dc_;
  }

  ZVGColor at(int32_t x, int32_t y) { return ZVG_dc.r.getPixel(x, y); }

  // The canvas as text, one line a row: '#' where the pixel is nonzero.
  std::string picture(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::string s;
    for (int32_t y = top; y < bottom; y++) {
      for (int32_t x = left; x < right; x++) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }

  std::vector<std::pair<int32_t, int32_t>> setPixels() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y <= ZVG_dc.maxY; y++) {
      for (int32_t x = 0; x <= ZVG_dc.maxX; x++) {
        if (at(x, y)) out.emplace_back(x, y);
      }
    }
    return out;
  }

  ZVGDC* dc_ = nullptr;
};

}  // namespace gfxtest
