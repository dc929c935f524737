// The accelerator engine's drawing services outside a graphics mode.
#include "platform/vga/accel_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/display.h"

namespace {

using platform::accel::Engine;
using platform::accel::FixPoint;
using platform::accel::Trapezoid;

// Every drawing service once, over the whole of a 640x480 screen.
void drawEverything(Engine& e) {
  const uint8_t pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  const uint8_t image[8 * 4] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const uint16_t pairs[4] = {0, 600, 10, 400};
  e.set8x8MonoPattern(pattern);
  e.drawRect(0x123456, 0, 0, 640, 480);
  e.drawScan(0x123456, 5, 0, 600);
  e.drawScanList(0x123456, 6, 2, pairs);
  e.drawPattRect(0x123456, 0x654321, 0, 0, 640, 480);
  e.drawPattScan(0x123456, 0x654321, 7, 0, 600);
  e.drawColorPattRect(0, 0, 640, 480);
  Trapezoid trap{10, 20, 5 << 16, 300 << 16, 1 << 16, 0};
  e.drawTrap(0x123456, trap);
  e.drawTri(0x123456, {10 << 16, 10 << 16}, {300 << 16, 20 << 16}, {100 << 16, 200 << 16}, 0, 0);
  e.drawLine(0x123456, 0, 0, 600 << 16, 400 << 16);
  e.setLineStipple(0xF0F0);
  e.drawStippleLine(0x123456, 0, 0, 600 << 16, 400 << 16);
  e.putMonoImage(0x123456, 20, 20, 4, image, 0, 0, 32, 8);
  e.bitBlt(0, 0, 200, 200, 300, 200, 0);
  e.bitBlt(0, 0, 200, 200, 300, 200, 3);
  e.transBlt(0, 0, 200, 200, 300, 200, 0, true);
  e.bitBltLin(0, 2560, 200, 100, 100, 100, 0);
  e.transBltLin(0, 2560, 200, 100, 100, 100, 0, false);
}

bool allZero(const std::vector<uint8_t>& memory) {
  return std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0; });
}

// Before any mode is set there is no screen to draw on: nothing is drawn.
TEST(AccelEngine, DrawingBeforeAModeDrawsNothing) {
  auto e = std::make_unique<Engine>();
  e->reset(4096);
  drawEverything(*e);
  EXPECT_TRUE(allZero(e->memory()));
}

// Back in text mode the line length of the last graphics mode stays behind,
// but its pixels are gone: drawing must not go on into video memory, nor
// divide by the text mode's zero bytes a pixel.
TEST(AccelEngine, DrawingAfterTextModeDrawsNothing) {
  auto e = std::make_unique<Engine>();
  e->reset(4096);
  ASSERT_EQ(e->setVideoMode(640, 480, 32, 640 * 4, 1, true), 0);
  e->drawRect(0x123456, 10, 10, 4, 4);
  uint32_t pixel = 0;
  std::copy_n(e->memory().data() + (11 * 640 + 11) * 4, 4, reinterpret_cast<uint8_t*>(&pixel));
  EXPECT_EQ(pixel, 0x123456u);

  std::fill(e->memory().begin(), e->memory().end(), uint8_t{0});
  e->restoreTextMode();
  drawEverything(*e);
  EXPECT_TRUE(allZero(e->memory()));

  // A mode set again draws as before.
  ASSERT_EQ(e->setVideoMode(640, 480, 32, 640 * 4, 1, true), 0);
  e->drawRect(0x654321, 10, 10, 4, 4);
  std::copy_n(e->memory().data() + (11 * 640 + 11) * 4, 4, reinterpret_cast<uint8_t*>(&pixel));
  EXPECT_EQ(pixel, 0x654321u);
}

}  // namespace
