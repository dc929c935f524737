/*
 * Checks the packed raster drivers' pixel and scanline entries on memory DCs. Each test creates a
 * DC, makes it current, sets the colour, write mode or pen, and then calls entries of ZVG_dc.r and
 * checks either the raw surface bytes or what getPixel reads back. GuardedSurface gives the DC a
 * caller-owned buffer with marker bytes after each row, so any write past a row's end can be
 * detected. The fixture registers the packed drivers after the base setup and before any test
 * creates a DC.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/drivers/register.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

class RasterTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_registerPackedDrivers();
  }
};

// Bytes per pixel for depths of 8 and up: 15 bits are stored in 2 bytes and other depths in bits /
// 8 (24 gives 3). The result is not meaningful below 8 bits.
int bytesOf(int32_t bits) {
  return bits == 15 ? 2 : bits / 8;
}

// A surface of the caller's with guard bytes after every row.
struct GuardedSurface {
  static constexpr int kGuard = 8;
  static constexpr uint8_t kGuardByte = 0xA5;
  int32_t width, height, rowBytes, pitch;
  std::vector<uint8_t> bytes;
  ZVGDC* dc = nullptr;

  GuardedSurface(int32_t w, int32_t h, int32_t bits) : width(w), height(h) {
    // Below 8 bits a row is rounded up to whole bytes. For example, 3 pixels at 4 bits take (12 +
    // 7) / 8 = 2 bytes, and 9 pixels at 1 bit also take 2.
    rowBytes = bits < 8 ? (w * bits + 7) / 8 : w * bytesOf(bits);
    // The pitch passed to the DC includes the kGuard bytes. A driver that writes past rowBytes
    // therefore lands in guard bytes rather than in the next row.
    pitch = rowBytes + kGuard;
    bytes.assign(size_t(pitch) * h, 0);
    for (int32_t y = 0; y < h; y++)
      std::memset(&bytes[size_t(y) * pitch + rowBytes], kGuardByte, kGuard);
    // The DC draws straight into the vector's storage, so the vector must not be resized while the
    // DC is in use.
    dc = ZVG_createMemoryDCEx(w, h, bits, nullptr, pitch, bytes.data(), 0);
  }
  bool guardsIntact() const {
    for (int32_t y = 0; y < height; y++) {
      for (int g = 0; g < kGuard; g++) {
        if (bytes[size_t(y) * pitch + rowBytes + g] != kGuardByte) return false;
      }
    }
    return true;
  }
};

// Each mode is paired with the combination it should produce, and each depth with a mask and two
// values. For example, mode 3 at 24 bits gives 0xC3A55A ^ 0x5A0FF0 = 0x99AAAA.
TEST_F(RasterTest, WriteModesAtEveryDepth) {
  struct Mode {
    int32_t mode;
    uint32_t (*expect)(uint32_t d, uint32_t c);
  } modes[] = {
      {0, [](uint32_t, uint32_t c) { return c; }},
      {1, [](uint32_t d, uint32_t c) { return d & c; }},
      {2, [](uint32_t d, uint32_t c) { return d | c; }},
      {3, [](uint32_t d, uint32_t c) { return d ^ c; }},
      {5, [](uint32_t d, uint32_t c) { return d & c; }},  // unknown modes act as AND
  };
  struct Depth {
    int32_t bits;
    uint32_t mask, d, c;
  } depths[] = {
      {8, 0xFF, 0xC3, 0x5A},
      {15, 0xFFFF, 0x7C1F, 0x03E5},
      {16, 0xFFFF, 0xF81F, 0x07E5},
      {24, 0xFFFFFF, 0xC3A55A, 0x5A0FF0},
      {32, 0xFFFFFFFF, 0xC3A55A3C, 0x5A0FF0A5},
  };
  for (const Depth& dp : depths) {
    ZVGDC* dc = ZVG_createMemoryDC(4, 2, dp.bits, nullptr);
    ASSERT_NE(dc, nullptr);
    ZVG_makeCurrentDC(dc);
    for (const Mode& m : modes) {
      SCOPED_TRACE(::testing::Message() << dp.bits << " bits, mode " << m.mode);
      // Mode 0 goes first so that the pixel holds exactly d before each tested mode combines c
      // into it.
      ZVG_setWriteMode(0);
      ZVG_setColor(dp.d);
      ZVG_dc.r.putPixel(1, 1);
      ZVG_setWriteMode(m.mode);
      ZVG_setColor(dp.c);
      ZVG_dc.r.putPixel(1, 1);
      EXPECT_EQ(ZVG_dc.r.getPixel(1, 1), m.expect(dp.d, dp.c) & dp.mask);
      if (m.mode == 3) {
        ZVG_dc.r.putPixel(1, 1);  // XOR twice gives the pixel back
        EXPECT_EQ(ZVG_dc.r.getPixel(1, 1), dp.d);
      }
      // The neighbours on both sides must stay 0, which shows a one-pixel write does not spill
      // into the adjacent pixels.
      EXPECT_EQ(ZVG_dc.r.getPixel(0, 1), 0u);
      EXPECT_EQ(ZVG_dc.r.getPixel(2, 1), 0u);
    }
    ZVG_destroyDC(dc);
  }
}

// A 24-bit pixel is stored low byte first and the top byte 0xFF is dropped. On this 1-pixel-wide
// surface, byte 3 is already the first guard byte.
TEST_F(RasterTest, Put24WritesExactlyThreeBytes) {
  GuardedSurface s(1, 1, 24);
  ZVG_makeCurrentDC(s.dc);
  ZVG_setColor(0xFF123456);
  ZVG_dc.r.putPixel(0, 0);
  EXPECT_EQ(s.bytes[0], 0x56);
  EXPECT_EQ(s.bytes[1], 0x34);
  EXPECT_EQ(s.bytes[2], 0x12);
  EXPECT_EQ(s.bytes[3], GuardedSurface::kGuardByte);
  EXPECT_EQ(ZVG_dc.r.getPixel(0, 0), 0x123456u);
}

TEST_F(RasterTest, ScanlinesCombineUnderTheOperation) {
  for (int32_t bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const int B = bytesOf(bits);
    GuardedSurface s(16, 3, bits);
    ASSERT_NE(s.dc, nullptr);
    ZVG_makeCurrentDC(s.dc);
    std::vector<uint8_t> row(16 * B), back(16 * B);
    for (size_t i = 0; i < row.size(); i++) row[i] = static_cast<uint8_t>(i * 7 + 1);

    // Row 1, pixels 3 to 12: x2 is excluded, so 10 pixels are written, and they come from the
    // start of the buffer.
    ZVG_dc.r.putScanLine(&ZVG_dc, 1, 3, 13, row.data(), 3, 0);
    EXPECT_EQ(std::memcmp(&s.bytes[size_t(s.pitch) + 3 * B], row.data(), 10 * B), 0);
    EXPECT_EQ(s.bytes[size_t(s.pitch) + 3 * B - 1], 0);  // nothing before x1
    EXPECT_EQ(s.bytes[size_t(s.pitch) + 13 * B], 0);     // nor at x2

    // Applying the same bytes again under XOR returns every byte of the row to 0.
    ZVG_dc.r.putScanLine(&ZVG_dc, 1, 3, 13, row.data(), 3, 3);  // XOR clears it
    for (int i = 0; i < 16 * B; i++) EXPECT_EQ(s.bytes[size_t(s.pitch) + i], 0) << i;

    // Row 0 is filled with 0x0F. OR-ing it into a buffer of 0xF0 gives 0xFF, and then AND-ing it
    // in under op 6 gives 0x0F.
    std::memset(&s.bytes[0], 0x0F, s.rowBytes);
    std::fill(back.begin(), back.end(), 0xF0);
    ZVG_dc.r.getScanLine(&ZVG_dc, 0, 0, 16, back.data(), 0, 2);  // OR into the buffer
    for (uint8_t v : back) EXPECT_EQ(v, 0xFF);
    ZVG_dc.r.getScanLine(&ZVG_dc, 0, 0, 16, back.data(), 0, 6);  // unknown op: AND
    for (uint8_t v : back) EXPECT_EQ(v, 0x0F);

    // x1 = x2 touches nothing on either side.
    std::fill(back.begin(), back.end(), 0x77);
    ZVG_dc.r.getScanLine(&ZVG_dc, 2, 5, 5, back.data(), 0, 0);
    ZVG_dc.r.putScanLine(&ZVG_dc, 2, 5, 5, row.data(), 0, 0);
    for (uint8_t v : back) EXPECT_EQ(v, 0x77);
    for (int i = 0; i < 16 * B; i++) EXPECT_EQ(s.bytes[size_t(2) * s.pitch + i], 0);
    EXPECT_TRUE(s.guardsIntact());
  }
}

// Widths 1, 3, 7 and 9 leave partly used last bytes at 1 and 4 bits. The all-ones colour in modes
// 0, 2 and 3 sets every bit a write can reach.
TEST_F(RasterTest, EveryPixelOfSmallDCsStaysInsideItsRows) {
  for (int32_t bits : {1, 4, 8, 15, 16, 24, 32}) {
    for (int32_t width : {1, 3, 7, 9}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << width << " wide");
      GuardedSurface s(width, 3, bits);
      ASSERT_NE(s.dc, nullptr);
      ZVG_makeCurrentDC(s.dc);
      ZVG_setColor(0xFFFFFFFF);
      for (int32_t mode : {0, 2, 3}) {
        ZVG_setWriteMode(mode);
        for (int32_t y = 0; y < 3; y++) {
          for (int32_t x = 0; x < width; x++) ZVG_dc.r.putPixel(x, y);
          // The span covers x = 0 to width - 1, with its ends given in reverse order.
          ZVG_dc.r.active.scanLine(y, width, 0);
        }
      }
      // Scanline buffers are exercised only at byte-sized depths, because bytesOf has no meaning
      // below 8 bits.
      if (bits >= 8) {
        std::vector<uint8_t> row(size_t(width) * bytesOf(bits), 0xEE);
        for (int32_t y = 0; y < 3; y++) {
          ZVG_dc.r.putScanLine(&ZVG_dc, y, 0, width, row.data(), 0, 0);
          ZVG_dc.r.getScanLine(&ZVG_dc, y, 0, width, row.data(), 0, 3);
        }
      }
      EXPECT_TRUE(s.guardsIntact());
      ZVG_destroyDC(s.dc);
    }
  }
}

// At 4 bits two pixels share a byte. Pixel 2 (colour 9) takes the low nibble and pixel 3 (colour
// 5) the high one, giving 0x59.
TEST_F(RasterTest, LowDepthPixelLayout) {
  ZVGDC* four = ZVG_createMemoryDC(4, 1, 4, nullptr);
  ZVG_makeCurrentDC(four);
  ZVG_setColor(0x9);
  ZVG_dc.r.putPixel(2, 0);
  ZVG_setColor(0x5);
  ZVG_dc.r.putPixel(3, 0);
  auto* bytes = static_cast<uint8_t*>(four->surface);
  EXPECT_EQ(bytes[1], 0x59);  // even x in the low nibble
  EXPECT_EQ(ZVG_dc.r.getPixel(2, 0), 9u);
  ZVG_setWriteMode(7);  // modes above 3 write nothing at these depths
  ZVG_setColor(0);
  ZVG_dc.r.putPixel(3, 0);
  EXPECT_EQ(bytes[1], 0x59);

  ZVGDC* one = ZVG_createMemoryDC(16, 1, 1, nullptr);
  ZVG_makeCurrentDC(one);
  ZVG_setColor(1);
  ZVG_dc.r.putPixel(0, 0);
  // At 1 bit pixel 0 is the top bit of byte 0. The span 9 to 11 sets bits 6 to 4 of byte 1 (0x70),
  // and pixel 12 is left clear.
  ZVG_dc.r.active.scanLine(0, 9, 12);
  bytes = static_cast<uint8_t*>(one->surface);
  EXPECT_EQ(bytes[0], 0x80);  // leftmost pixel in the top bit
  EXPECT_EQ(bytes[1], 0x70);
  EXPECT_EQ(ZVG_dc.r.getPixel(10, 0), 1u);
  EXPECT_EQ(ZVG_dc.r.getPixel(12, 0), 0u);
}

// The pattern 0xAA alternates its bits, so with pen style 1 even x get the colour 7 and odd x the
// background 2.
TEST_F(RasterTest, GenericScanlinePatterns) {
  ZVGDC* dc = ZVG_createMemoryDC(16, 1, 4, nullptr);
  ZVG_makeCurrentDC(dc);
  const uint8_t pattern[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  ZVG_setPenBitmapPattern(pattern);
  ZVG_setPenStyle(1);
  ZVG_setColor(7);
  ZVG_setBackColor(2);
  ZVG_dc.r.active.scanLine(0, 10, 0);  // reversed ends: same pixels
  for (int32_t x = 0; x < 10; x++) EXPECT_EQ(ZVG_dc.r.getPixel(x, 0), x % 2 ? 2u : 7u) << x;
  EXPECT_EQ(ZVG_dc.r.getPixel(10, 0), 0u);
  EXPECT_EQ(ZVG_dc.color, 7u);  // the colour is put back after the span
}

TEST_F(RasterTest, HalftoneOfTheDitheredPixel) {
  ZVGDC* dc = ZVG_createMemoryDC(8, 8, 8, nullptr);
  ZVG_makeCurrentDC(dc);
  struct Case {
    uint32_t rgb;
    int32_t x, y;
    uint32_t index;
  } cases[] = {
      {0xFFFFFF, 0, 0, 235},        {0xFFFFFF, 7, 5, 235},         {0x000000, 0, 0, 20},
      {0x000000, 6, 7, 20},         {0x800000, 0, 0, 23},  // q = 2, r = 26 > 0
      {0x800000, 3, 0, 22},                                // 26 <= 47
      {0x008000, 0, 0, 20 + 3 * 6}, {0x000080, 3, 0, 20 + 2 * 36},
  };
  // Each channel splits into a level of 51 and a remainder, for example 128 = 2 * 51 + 26. The
  // level rises by one where the remainder exceeds the pixel's threshold, and the index is 20 + r
  // + 6g + 36b, so white gives 20 + 5 + 30 + 180 = 235.
  for (const Case& c : cases) {
    ZVG_setColor(c.rgb);
    ZVG_dc.r.putPixelRGB(c.x, c.y);
    EXPECT_EQ(ZVG_dc.r.getPixel(c.x, c.y), c.index) << std::hex << c.rgb << " " << c.x;
  }
  // Colour mode 1 packs RGB colours for the dithered entries.
  ZVG_dc.colorMode = 1;
  ZVG_setColorRGB(128, 0, 0);
  EXPECT_EQ(ZVG_dc.color, 0x800000u);
  ZVG_dc.r.putPixelRGB(0, 1);
  EXPECT_EQ(ZVG_dc.r.getPixel(0, 1), 23u);  // threshold 25 at row 1: 26 steps up
  for (int32_t y = 0; y < 8; y++) {
    for (int32_t x = 0; x < 8; x++) {
      // Black and white leave no remainder, so every position of the 8x8 matrix gives the same
      // index.
      EXPECT_EQ(ZVG_halftoneIndex(0xFFFFFF, x, y), 235);
      EXPECT_EQ(ZVG_halftoneIndex(0, x, y), 20);
    }
  }
}

}  // namespace
