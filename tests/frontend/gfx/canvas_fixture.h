// A started library with one memory DC over a guarded surface made current,
// for tests that draw and read pixels back; the guards are checked when the
// DC goes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "tests/frontend/gfx/canvas.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace gfxtest {

class CanvasTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
  void TearDown() override {
    release();
    GfxTest::TearDown();
  }

  // A guarded 8- to 32-bit surface (see Canvas), cleared to 0, colour 1.
  ZVGDC* canvas(int32_t width, int32_t height, int32_t bits = 32) {
    release();
    surface_ = std::make_unique<Canvas>(width, height, bits);
    dc_ = surface_->dc;
    EXPECT_NE(dc_, nullptr);
    ZVG_makeCurrentDC(dc_);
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

 private:
  void release() {
    if (dc_) ZVG_destroyDC(dc_);
    dc_ = nullptr;
    if (surface_) {
      EXPECT_TRUE(surface_->guardsIntact());
    }
    surface_.reset();
  }
  std::unique_ptr<Canvas> surface_;
};

}  // namespace gfxtest
