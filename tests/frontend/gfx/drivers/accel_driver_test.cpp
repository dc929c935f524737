// The accelerated drivers over writer-made driver files and the emulated
// accelerator engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/accel_drivers.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"
#include "platform/vga/accel_engine.h"
#include "tests/frontend/gfx/window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/vbeaf_writer/vbeaf_writer.h"

namespace {

using platform::accel::engine;
namespace acc = platform::accel;

// Each test writes a driver file into dir, registers and initialises the hardware drivers, sets a
// mode and opens a display DC over the emulated accelerator. Before each test the engine is reset
// to a virtual framebuffer outside safe mode.
class AccelTest : public gfxtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    VBEAF_reset();
    engine().reset(0);
    engine().virtualFramebuffer = true;
    engine().safeMode = false;
  }
  void TearDown() override {
    // The library is shut down before the driver state is cleared, the same order the tests use
    // between cases.
    ZVG_exit();
    VBEAF_reset();
    WindowTest::TearDown();
  }
  ZVGDC* open(const vbeaf::Options& o, int32_t mode, int32_t buffers, int32_t refresh = -1) {
    return openFile(vbeaf::driverFile(o), mode, buffers, refresh);
  }
  ZVGDC* openFile(const std::vector<uint8_t>& file, int32_t mode, int32_t buffers,
                  int32_t refresh = -1) {
    // The file lands as VBEAF.DRV in dir, which the fixture puts in VBEAF_PATH. Writing it again
    // lets a test reopen with a different file.
    std::ofstream(dir / "VBEAF.DRV", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ZVG_registerHardwareDrivers(1, 0, 0, 0, 1, 1, 1, 0);
    int32_t driver = 255, m = -1;
    // Null when initialising or setting the mode fails, so callers ASSERT on the DC before using
    // it.
    if (!ZVG_init(&driver, &m, nullptr) || !ZVG_setMode(mode)) return nullptr;
    return ZVG_createDisplayDCEx(-1, -1, buffers, 0, refresh);
  }
  test_support::TempDir dir;
  test_support::TempDir empty;
  // Both variables hold for the fixture's life; the drive root points at an empty directory.
  test_support::ScopedEnv path{"VBEAF_PATH", dir.str()};
  test_support::ScopedEnv drive{"VORANTIS_DRIVE_ROOT", empty.str()};
};

// Rows of the two DCs' surfaces that differ.
size_t differingRows(const ZVGDC* a, const ZVGDC* b) {
  // Only a row's pixel bytes are compared, not any padding up to bytesPerLine. 15 bits count as 2
  // bytes, so a 640-wide 32-bit DC compares 2560 bytes a row. b must be at least as large as a.
  const int32_t rowBytes = (a->maxX + 1) * (a->bitsPerPixel == 15 ? 2 : a->bitsPerPixel / 8);
  size_t wrong = 0;
  for (int32_t y = 0; y <= a->maxY; y++) {
    const auto* p = static_cast<const uint8_t*>(a->surface) + size_t(y) * size_t(a->bytesPerLine);
    const auto* q = static_cast<const uint8_t*>(b->surface) + size_t(y) * size_t(b->bytesPerLine);
    wrong += std::memcmp(p, q, size_t(rowBytes)) != 0;
  }
  return wrong;
}

// A driver file with the entries at the given offsets removed.
std::vector<uint8_t> without(std::vector<uint8_t> file, std::initializer_list<uint32_t> offsets) {
  // The file is taken by value, so the caller's bytes are left unchanged; the 4 bytes at each
  // offset are zeroed.
  for (uint32_t at : offsets) std::memset(&file[at], 0, 4);
  return file;
}

ZVGDC* softwareTwin(const ZVGDC* dc) {
  // The pixel format is passed only above 8 bits; an 8-bit memory DC is made without one.
  return ZVG_createMemoryDC(dc->maxX + 1, dc->maxY + 1, dc->bitsPerPixel,
                            dc->bitsPerPixel > 8 ? &dc->pf : nullptr);
}

TEST_F(AccelTest, PagesBuffersAndRefresh) {
  // Mode 79 here is 640x480 at 32 bits. Two buffers give pages 0 and 1, and a 30 Hz request is
  // raised to 60.
  ZVGDC* dc = open({}, 79, 2, 30);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ZVG_modeDriverHeader(79), &ZVG_accel32Header);
  EXPECT_EQ(dc->maxPage, 1);
  EXPECT_EQ(VBEAF_refreshRate, 60);  // raised to the floor
  ZVG_setActivePage(dc, 1);
  // Page 1 starts one full 32-bit frame after the linear base: 640 * 480 * 4 = 1228800 bytes.
  EXPECT_EQ(static_cast<uint8_t*>(dc->surface) - static_cast<uint8_t*>(VBEAF_ctx.linear),
            640 * 480 * 4);
  const uint32_t flips = engine().calls(acc::kSetVisibleBuffer);
  ZVG_setVisualPage(dc, 1, 0);
  EXPECT_EQ(engine().calls(acc::kSetVisibleBuffer), flips + 1);
  // A page past maxPage makes no engine call, so the flip count stays one up.
  ZVG_setVisualPage(dc, 5, 0);  // no such page
  EXPECT_EQ(engine().calls(acc::kSetVisibleBuffer), flips + 1);
  ZVG_exit();
  VBEAF_reset();
  engine().reset(0);
  // More buffers than the mode has pages: one; a rate above the mode's
  // limit is lowered.
  dc = open({}, 79, 6, 500);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->maxPage, 0);
  EXPECT_GE(VBEAF_refreshRate, 60);
  EXPECT_LT(VBEAF_refreshRate, 500);
}

TEST_F(AccelTest, WrappersByDriverKind) {
  struct Case {
    const char* what;
    bool accel, directAccess;
    bool hooked, rectsByEngine;
  };
  // Accelerated drivers hook the render vector. Across the fill, line and pixel below, a
  // direct-access driver enables access once, and one without direct access waits once for the
  // engine to go idle. A driver with no 2D acceleration stays unhooked and fills in software.
  for (const Case& c : {Case{"lock wrappers", true, true, true, true},
                        Case{"idle wrappers", true, false, true, true},
                        Case{"no 2D acceleration", false, true, false, false}}) {
    SCOPED_TRACE(c.what);
    vbeaf::Options o;
    o.accel = c.accel;
    o.directAccess = c.directAccess;
    ZVGDC* dc = open(o, 79, 2);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ZVG_isHooked(dc->r), c.hooked);
    ZVG_makeCurrentDC(dc);
    ZVG_setColor(0x123456);
    const uint32_t rects = engine().calls(acc::kDrawRect);
    const uint32_t idles = engine().calls(acc::kWaitTillIdle);
    const uint32_t enables = engine().calls(acc::kEnableDirectAccess);
    ZVG_fillRectClipped(10, 10, 50, 40);
    ZVG_line(0, 0, 100, 70);
    // A pixel stays in software, wrapped.
    ZVG_pixelDevice(3, 3);
    EXPECT_EQ(engine().calls(acc::kDrawRect) - rects, c.rectsByEngine ? 1u : 0u);
    // (20,20) lies inside the 10..50 by 10..40 fill, so every kind must leave the colour there,
    // whichever path drew it.
    EXPECT_EQ(static_cast<uint32_t*>(dc->surface)[20 * 640 + 20], 0x123456u);
    EXPECT_EQ(engine().calls(acc::kEnableDirectAccess) - enables,
              c.hooked && c.directAccess ? 1u : 0u);
    EXPECT_EQ(engine().calls(acc::kWaitTillIdle) - idles, c.hooked && !c.directAccess ? 1u : 0u);
    // The access nesting counter must be back at -1 once the calls return.
    EXPECT_EQ(ZVG_accessNest, -1);
    // Nothing is left current before the library is shut down for the next case.
    ZVG_makeCurrentDC(nullptr);
    ZVG_exit();
    VBEAF_reset();
    engine().reset(0);
  }
}

TEST_F(AccelTest, CursorColoursSplitByFormat) {
  struct Case {
    int32_t mode;
    ZVGColor color;
    uint8_t rgb[3];
  };
  // Cursor colours come out as three 8-bit channels. An 8-bit index goes into red. In 16-bit mode
  // 49, 0xF81F is 31 red and 31 blue, shifted to 0xF8. Mode 34 is in the 15-bit range, where
  // 0x03E0 sets the five green bits, also 0xF8. 32-bit 0x123456 splits into its bytes from high to
  // low.
  for (Case c : {Case{19, 200, {200, 0, 0}}, Case{49, 0xF81F, {0xF8, 0, 0xF8}},
                 Case{34, 0x03E0, {0, 0xF8, 0}}, Case{79, 0x123456, {0x12, 0x34, 0x56}}}) {
    SCOPED_TRACE(c.mode);
    ZVGDC* dc = open({}, c.mode, 1);
    ASSERT_NE(dc, nullptr);
    // The driver's own state hangs off dc->v, and its cursor colour entry is called directly.
    auto* state = static_cast<ZVGAccelState*>(dc->v);
    ASSERT_NE(state->setCursorColor, nullptr);
    state->setCursorColor(dc, c.color);
    EXPECT_EQ(engine().cursorColor()[0], c.rgb[0]);
    EXPECT_EQ(engine().cursorColor()[1], c.rgb[1]);
    EXPECT_EQ(engine().cursorColor()[2], c.rgb[2]);
    ZVG_exit();
    VBEAF_reset();
    engine().reset(0);
  }
}

// Offscreen DCs over the memory below the mode's buffers: refused without
// blits (-29) or offscreen memory (-30); the engine's fills and copies on
// them land offscreen, shifted by the first offscreen line.
TEST_F(AccelTest, OffscreenDCs) {
  ZVGDC* dc = open({}, 79, 1);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(nullptr);
  auto* s = static_cast<ZVGAccelState*>(dc->v);
  ASSERT_NE(s->makeOffscreenDC, nullptr);
  // A copy of the display DC with the accelerated blit flag cleared is refused with result -29.
  ZVGDC copy = *dc;
  copy.flags &= ~VBEAF_DC_ACCEL_BLT;
  EXPECT_EQ(s->makeOffscreenDC(&copy), 0);
  EXPECT_EQ(ZVG_result(), -29);
  ZVGDC off = *dc;
  ASSERT_EQ(s->makeOffscreenDC(&off), 1);
  // Offscreen lines start just below the single 480-line buffer and end at the last whole
  // 2560-byte line of 4096 * 1024 bytes. 4194304 / 2560 = 1638, so last is 1637 and the DC is 1158
  // lines tall.
  const int32_t first = 480, last = 4096 * 1024 / 2560 - 1;
  EXPECT_EQ(off.type, ZVG_DC_OFFSCREEN);
  EXPECT_EQ(off.maxX, 639);
  EXPECT_EQ(off.maxY, last - first);
  EXPECT_EQ(static_cast<uint8_t*>(off.surface) - VBEAF_ctx.linear, first * 2560);
  ZVG_makeCurrentDC(&off);
  ZVG_setColor(0x00ABCDEF);
  const uint32_t rects = engine().calls(acc::kDrawRect), blits = engine().calls(acc::kBitBlt);
  ZVG_fillRectClipped(10, 20, 30, 40);
  ZVG_bitBlt(&off, &off, 10, 20, 30, 40, 200, 300, 0);
  ZVG_makeCurrentDC(nullptr);
  EXPECT_EQ(engine().calls(acc::kDrawRect) - rects, 1u);
  EXPECT_EQ(engine().calls(acc::kBitBlt) - blits, 1u);
  const auto* mem = reinterpret_cast<const uint32_t*>(VBEAF_ctx.linear);
  EXPECT_EQ(mem[(first + 25) * 640 + 15], 0x00ABCDEFu);
  EXPECT_EQ(mem[(first + 305) * 640 + 205], 0x00ABCDEFu);
  EXPECT_EQ(mem[25 * 640 + 15], 0u);  // nothing on screen
  // Lines, stippled lines, mono images and patterns land offscreen as on a
  // memory DC.
  {
    // A memory DC of the offscreen size takes the same drawing. Its own fill and blit are done
    // first inside the loop, because off already has them.
    ZVGDC* ref = ZVG_createMemoryDC(640, off.maxY + 1, 32, &dc->pf);
    ASSERT_NE(ref, nullptr);
    const uint8_t bits[16] = {0xF0, 0x0F, 0x81, 0x42, 0x24, 0x18, 0xFF, 0x01,
                              0x80, 0x7E, 0x3C, 0x55, 0xAA, 0x00, 0x99, 0x66};
    for (ZVGDC* d : {&off, ref}) {
      ZVG_makeCurrentDC(d);
      if (d == ref) {
        ZVG_setColor(0x00ABCDEF);
        ZVG_fillRectClipped(10, 20, 30, 40);
        ZVG_bitBlt(ref, ref, 10, 20, 30, 40, 200, 300, 0);
      }
      ZVG_setColor(0x00405060);
      ZVG_line(5, 100, 300, 180);
      ZVG_setLineStipple(0xF0F3);
      // lineStyle 1 draws with the 0xF0F3 stipple; it is reset straight after, so later lines are
      // solid.
      ZVG_dc.lineStyle = 1;
      ZVG_line(5, 120, 300, 60);
      ZVG_dc.lineStyle = 0;
      ZVG_dc.r.putMonoImage(&ZVG_dc, 400, 50, 2, 8, bits);
      ZVG_setPenBitmapPattern(bits);
      ZVG_setBackColor(0x777777);
      ZVG_setPenStyle(1);
      ZVG_fillRectClipped(100, 200, 180, 260);
      ZVG_setPenStyle(0);
      // Shapes: spans, span lists, trapezoids, triangles, quadrilaterals.
      ZVG_fillEllipse(300, 100, 380, 160);
      const int32_t points[8] = {420, 100, 500, 130, 470, 190, 400, 170};
      ZVG_fillPolygon(4, points, 0, 0);
      ZVG_dc.polygonType = 1;
      ZVG_fillPolygon(4, points, 100, 0);
      ZVG_dc.polygonType = 0;
      // Vertices are in 16.16 fixed point: 30 << 16 is x = 30.0.
      const ZVGFixPoint v[4] = {{30 << 16, 300 << 16}, {90 << 16, 310 << 16},
                                {80 << 16, 380 << 16}, {20 << 16, 350 << 16}};
      ZVG_dc.r.triangle(&v[0], &v[1], &v[2], 0, 0);
      ZVG_dc.r.quad(&v[0], &v[1], &v[2], &v[3], 100 << 16, 0);
      // The last shape is the quad again, moved down by 20 << 16 and cut by a 60 by 340 clip. The
      // clip is then restored to the whole DC.
      ZVG_setClipRect(0, 0, 60, 340);
      ZVG_dc.r.quad(&v[0], &v[1], &v[2], &v[3], 0, 20 << 16);
      ZVG_setClipRect(0, 0, d->maxX + 1, d->maxY + 1);
    }
    ZVG_makeCurrentDC(nullptr);
    size_t wrong = 0;
    // The offscreen surface steps by the screen's 2560 bytes a line. The reference's line may
    // differ, so each side steps by its own.
    for (int32_t y = 0; y <= off.maxY; y++)
      wrong += std::memcmp(static_cast<uint8_t*>(off.surface) + size_t(y) * 2560,
                           static_cast<uint8_t*>(ref->surface) + size_t(y) * size_t(ref->bytesPerLine),
                           2560) != 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(static_cast<uint32_t*>(off.surface)[100 * 640 + 5], 0x405060u);
    EXPECT_EQ(static_cast<uint32_t*>(off.surface)[320 * 640 + 50], 0x405060u);
    EXPECT_EQ(mem[100 * 640 + 5], 0u);  // nothing on screen
    EXPECT_EQ(mem[130 * 640 + 340], 0u);
    EXPECT_EQ(mem[320 * 640 + 50], 0u);
    EXPECT_GT(engine().calls(acc::kDrawQuad), 0u);
  }
  // Back to the screen: a plain copy, and one that leaves out the key.
  ZVG_makeCurrentDC(&off);
  ZVG_setColor(0x111111);
  ZVG_fillRectClipped(50, 20, 60, 40);
  ZVG_makeCurrentDC(nullptr);
  // A plain copy from off to the screen: off's (15,25) lands at (105,105).
  ZVG_bitBlt(dc, &off, 10, 20, 30, 40, 100, 100, 0);
  EXPECT_EQ(mem[105 * 640 + 105], 0x00ABCDEFu);
  // The wider 10..60 block is copied with key 0x111111, which skips the keyed part. Destination
  // (205,205) comes from (15,25) and gets the colour, while (245,205) comes from the keyed (55,25)
  // and stays 0.
  off.r.srcTransBltOffscreen(dc, &off, 10, 20, 60, 40, 200, 200, 0, 0x111111);
  EXPECT_EQ(mem[205 * 640 + 205], 0x00ABCDEFu);
  EXPECT_EQ(mem[205 * 640 + 245], 0u);
  EXPECT_EQ(engine().calls(acc::kSrcTransBlt), 1u);
  // Copies straight from linear video memory: plain, over a destination
  // key, and from past the end (nothing).
  dc->r.bitBltLinear(dc, first * 2560, 2560, 10, 20, 30, 40, 300, 300, 0);
  EXPECT_EQ(mem[305 * 640 + 305], 0x00ABCDEFu);
  // Only destination pixels equal to 0x42 take the source. (350,350) is the one keyed and receives
  // source (20,30), while its neighbour (351,351) stays 0.
  reinterpret_cast<uint32_t*>(VBEAF_ctx.linear)[350 * 640 + 350] = 0x42;
  dc->r.dstTransBltLinear(dc, first * 2560, 2560, 10, 20, 30, 40, 340, 340, 0x42);
  EXPECT_EQ(mem[350 * 640 + 350], 0x00ABCDEFu);
  EXPECT_EQ(mem[351 * 640 + 351], 0u);
  // With a source offset near the top of the 32-bit range the engine is still called (two linear
  // copies are counted), and (400,400) stays empty.
  dc->r.bitBltLinear(dc, 0xFFFFFF00u, 2560, 0, 0, 10, 10, 400, 400, 0);
  // A keyed 20-pixel-wide copy starting at x 635 runs past the right edge; column 639 on row 405
  // is checked to stay 0.
  dc->r.srcTransBltLinear(dc, first * 2560, 2560, 10, 20, 30, 40, 635, 400, 0);
  EXPECT_EQ(mem[400 * 640 + 400], 0u);
  EXPECT_EQ(mem[405 * 640 + 639], 0u);
  EXPECT_EQ(engine().calls(acc::kBitBltLin), 2u);
  EXPECT_EQ(engine().calls(acc::kSrcTransBltLin), 1u);
  ZVG_exit();
  VBEAF_reset();
  engine().reset(0);
  // No memory below the buffers.
  vbeaf::Options small;
  // With 1024 KB the driver refuses an offscreen DC for mode 19 with -30.
  small.memoryKB = 1024;
  dc = open(small, 19, 1);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(nullptr);
  off = *dc;
  EXPECT_EQ(static_cast<ZVGAccelState*>(dc->v)->makeOffscreenDC(&off), 0);
  EXPECT_EQ(ZVG_result(), -30);
}

// Stereo: each flip writes the sync code into the last scanline of both
// eyes' buffers (the right eye's is the next buffer).
TEST_F(AccelTest, StereoSyncLines) {
  // Everything is torn down and reopened by hand so that the stereo argument of
  // ZVG_createDisplayDCEx can be 1, where open passes 0.
  ZVGDC* dc = open({}, 79, 1);
  ASSERT_NE(dc, nullptr);
  ZVG_exit();
  VBEAF_reset();
  engine().reset(0);
  const std::vector<uint8_t> file = vbeaf::driverFile({});
  std::ofstream(dir / "VBEAF.DRV", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  ZVG_registerHardwareDrivers(1, 0, 0, 0, 1, 1, 1, 0);
  int32_t driver = 255, m = -1;
  ASSERT_TRUE(ZVG_init(&driver, &m, nullptr) && ZVG_setMode(79));
  dc = ZVG_createDisplayDCEx(-1, -1, 1, 1, -1);
  ASSERT_NE(dc, nullptr);
  auto* s = static_cast<ZVGAccelState*>(dc->v);
  EXPECT_EQ(s->stereoFlags, 0x2 | 0x8);  // the driver syncs the glasses itself
  s->enableStereo(dc);
  EXPECT_TRUE(engine().stereo());
  const auto* mem = reinterpret_cast<const uint32_t*>(VBEAF_ctx.linear);
  for (int eye = 0; eye < 2; eye++) {
    // Eye 1's buffer starts one 640x480 frame later, and the sync line is row 479 of each buffer.
    const uint32_t* row = mem + size_t(eye) * 640 * 480 + 479 * 640;
    // 0xFF runs from pixel 0 up to split, and split itself is 0. 639 / 4 = 159 for the left eye
    // and 3 * 639 / 4 = 479 for the right.
    const int split = eye ? 3 * 639 / 4 : 639 / 4;
    EXPECT_EQ(row[0], 0xFFu) << eye;
    EXPECT_EQ(row[split - 1], 0xFFu) << eye;
    EXPECT_EQ(row[split], 0u) << eye;
  }
  s->disableStereo(dc);
  EXPECT_FALSE(engine().stereo());
}

// A restore of the display runs the DC's set-up again on a hooked DC: the
// saved vector must keep the driver's own entries.
TEST_F(AccelTest, RestoreModeRefillsTheVector) {
  ZVGDC* dc = open({}, 79, 2);
  ASSERT_NE(dc, nullptr);
  auto* state = static_cast<ZVGAccelState*>(dc->v);
  // After re-entry the saved vector holds the driver's unhooked entries while the DC's own stays
  // hooked, and a line still reaches the surface.
  state->reenterGraphics(dc);
  EXPECT_FALSE(ZVG_isHooked(ZVG_savedRenderVector));
  EXPECT_TRUE(ZVG_isHooked(dc->r));
  ZVG_makeCurrentDC(dc);
  ZVG_setColor(0xABCDEF);
  ZVG_line(0, 5, 30, 5);
  EXPECT_EQ(static_cast<uint32_t*>(dc->surface)[5 * 640 + 10], 0xABCDEFu);
  ZVG_makeCurrentDC(nullptr);
}

// The DC's device context follows the page drawn on and the colours
// realized.
TEST_F(AccelTest, TheDeviceContextFollowsPagesAndPalette) {
  ZVGDC* dc = open({}, 19, 2);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(dc->palette, nullptr);
  // A DIB-driver DC over the display DC; its handle sits in deviceWords99[0].
  ASSERT_NE(ZVG_createDIBDriverDC(dc), 0);
  const auto context = reinterpret_cast<platform::Dc>(dc->deviceWords99[0]);
  ZVG_setActivePage(dc, 1);
  platform::DcPixels pixels;
  ASSERT_TRUE(platform::dcPixels(context, pixels));
  // After the page change the device context's pixel pointer follows dc->surface, now one 8-bit
  // frame (640 * 480 bytes) past the linear base.
  EXPECT_EQ(pixels.bits, dc->surface);
  EXPECT_EQ(static_cast<uint8_t*>(dc->surface) - VBEAF_ctx.linear, 640 * 480);
  ZVGPaletteEntry pal[256];
  for (int i = 0; i < 256; i++) {
    pal[i] = {uint8_t(i), 1, 2, 0};
    dc->palette[i] = {uint8_t(i ^ 0x5A), 3, uint8_t(255 - i), 0};
  }
  // The realized colour table holds dc->palette's values, not pal's, at each checked index 0, 51,
  // ... 255.
  dc->r.realizePalette(dc, pal, 16, 16, 1);
  platform::RgbQuad table[256];
  ASSERT_EQ(platform::getDibColorTable(context, 0, 256, table), 256);
  for (int i = 0; i < 256; i += 51)
    EXPECT_EQ(table[i], (platform::RgbQuad{uint8_t(i ^ 0x5A), 3, uint8_t(255 - i), 0})) << i;
  ZVG_deleteDIBDriverDC(dc);
}

// Random drawing on each depth's accelerated DC (linear and through the
// virtual framebuffer) and on a memory DC of its format: exact.
TEST_F(AccelTest, SeededDrawingMatchesMemoryDCs) {
  struct Case {
    int32_t mode;
    bool linear;
  };
  // Each case pairs a mode with the linear option: 79 runs both ways, and 34 runs only through the
  // virtual framebuffer.
  for (Case c : {Case{19, true}, Case{49, true}, Case{64, true}, Case{79, true}, Case{79, false},
                 Case{34, false}}) {
    SCOPED_TRACE(c.mode);
    vbeaf::Options o;
    o.linear = c.linear;
    ZVGDC* dc = open(o, c.mode, 1);
    ASSERT_NE(dc, nullptr);
    ZVGDC* mem = ZVG_createMemoryDC(dc->maxX + 1, dc->maxY + 1, dc->bitsPerPixel,
                                    dc->bitsPerPixel > 8 ? &dc->pf : nullptr);
    ASSERT_NE(mem, nullptr);
    // Seeded from the mode and the option, so each case draws the same sequence on every run.
    std::mt19937 rng(uint32_t(c.mode * 7 + c.linear));
    // r(n) returns a value in 0..n-1.
    auto r = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    // 60 rounds, each picking one of eight kinds. Every random value is drawn before the inner
    // loop, so the accelerated DC and the memory DC get identical calls.
    for (int32_t i = 0; i < 60; i++) {
      const int32_t kind = r(8), x0 = r(640), y0 = r(480), x1 = r(640), y1 = r(480);
      uint8_t image[2][4 * 24];
      for (auto& plane : image)
        for (uint8_t& b : plane) b = uint8_t(rng());
      const ZVGColor color = ZVGColor(rng() & dc->maxColor);
      // Write modes 0 to 3 are picked at random; mode 0 is restored before the straight span calls
      // below.
      const int32_t mode = r(4);
      for (ZVGDC* d : {dc, mem}) {
        ZVG_makeCurrentDC(d);
        ZVG_setColor(color);
        ZVG_setWriteMode(mode);
        if (kind == 0) ZVG_line(x0, y0, x1, y1);
        if (kind == 1)
          ZVG_fillRectClipped(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                              std::max(y0, y1) + 1);
        if (kind == 2) ZVG_fillEllipse(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                       std::max(y0, y1));
        // Halving the coordinates keeps both 100 by 80 blocks on a 640x480 screen: at most 319 +
        // 100 across and 239 + 80 down.
        if (kind == 3) ZVG_bitBlt(d, d, x0 / 2, y0 / 2, x0 / 2 + 100, y0 / 2 + 80, x1 / 2, y1 / 2, 0);
        const int32_t points[8] = {x0, y0, x1, y0 / 2, (x0 + x1) / 2, y1, x1 / 3, y1 / 2};
        if (kind == 4) ZVG_fillPolygon(4, points, 0, 0);
        if (kind == 5) {
          // Mono images and icons over a clip rectangle and past the edges.
          ZVG_setClipRect(std::min(x0, x1) / 2, std::min(y0, y1) / 2, std::max(x0, x1),
                          std::max(y0, y1));
          ZVG_dc.r.putMonoImage(&ZVG_dc, x1 - 20, y1 - 12, 4, 24, image[0]);
          ZVG_dc.r.putIcon(&ZVG_dc, x0 - 10, y0 - 6, 4, 24, image[0], image[1], color ^ 0x55);
          ZVG_setClipRect(0, 0, d->maxX + 1, d->maxY + 1);
        }
        if (kind == 6) {
          // Stippled lines, the count carried from one to the next.
          ZVG_setLineStipple(color * 0x9E37u);
          ZVG_setLineStippleCount(uint32_t(x0 + y1));
          ZVG_dc.lineStyle = 1;
          ZVG_line(x0, y0, x1, y1);
          ZVG_line(x1, y0, x0 / 3, y1 / 2);
          ZVG_dc.lineStyle = 0;
        }
        if (kind == 7) {
          // Opaque, transparent and colour patterns: rectangles, polygons
          // (scan lists) and scans. The software has no colour pattern
          // scan at 8 bits.
          uint8_t rows[8];
          ZVGColor pixels[64];
          for (int32_t k = 0; k < 8; k++) rows[k] = image[1][k];
          // Pattern pixels are masked to the DC's maxColor, so they are valid at each depth.
          for (int32_t k = 0; k < 64; k++) pixels[k] = ZVGColor(image[0][k] * 0x10305u) & d->maxColor;
          ZVG_setPenBitmapPattern(rows);
          ZVG_setPenPixmapPattern(pixels);
          ZVG_setBackColor(color ^ 0x3C);
          // Style 3 runs only above 8 bits, and each style's shapes are shifted 40 pixels further
          // right.
          for (int32_t style = 1; style <= (d->bitsPerPixel > 8 ? 3 : 2); style++) {
            ZVG_setPenStyle(style);
            const int32_t o = style * 40;
            ZVG_fillRectClipped(std::min(x0, x1) / 2 + o, std::min(y0, y1) / 2,
                                std::max(x0, x1) / 2 + o + 1, std::max(y0, y1) / 2 + 1);
            ZVG_fillPolygon(4, points, o, 0);
            // The row is capped at 479 so it stays on screen.
            ZVG_dc.r.active.scanLine(std::min(y1 + style, 479), x1, x0);
          }
          ZVG_setPenStyle(0);
        }
        ZVG_setWriteMode(0);
        // The solid scan and scan-list entries, straight.
        const uint16_t pairs[6] = {uint16_t(x0), uint16_t(x1), uint16_t(x1), uint16_t(x0),
                                   uint16_t(x0 / 2), uint16_t(x1 / 2)};
        if (kind == 0) ZVG_dc.r.variant[ZVG_VARIANT_SOLID].scanLine(y0, x0, x1);
        if (kind == 1) ZVG_dc.r.variant[ZVG_VARIANT_SOLID].scanList(std::min(y0, 477), 3, pairs);
        if (kind == 4) {
          // A trapezoid whose edges stay on screen; the record is left
          // moved past its rows.
          ZVG_dc.scan.y = std::min(y0, 400);
          ZVG_dc.scan.count = 60;
          ZVG_dc.scan.x1 = std::min(x0, 500) << 16;
          // x2 is kept within 40..500 and shrinks by 0x9000 (0.5625 pixels) a row, 33.75 pixels
          // over the 60 rows.
          ZVG_dc.scan.x2 = std::clamp(x1, 40, 500) << 16;
          ZVG_dc.scan.dx1 = 0x18000;
          ZVG_dc.scan.dx2 = -0x9000;
          ZVG_dc.r.variant[ZVG_VARIANT_SOLID].trapezoid();
          EXPECT_EQ(ZVG_dc.scan.y, std::min(y0, 400) + 60);
          EXPECT_EQ(ZVG_dc.scan.x1, (std::min(x0, 500) << 16) + 60 * 0x18000);
        }
      }
    }
    ZVG_makeCurrentDC(nullptr);
    // Each listed engine entry must have been reached at least once across the 60 rounds.
    EXPECT_GT(engine().calls(acc::kDrawScan), 0u);
    EXPECT_GT(engine().calls(acc::kDrawScanList), 0u);
    EXPECT_GT(engine().calls(acc::kDrawTrap), 0u);
    EXPECT_GT(engine().calls(acc::kDrawLine), 0u);
    EXPECT_GT(engine().calls(acc::kPutMonoImage), 0u);
    EXPECT_GT(engine().calls(acc::kDrawStippleLine), 0u);
    EXPECT_GT(engine().calls(acc::kDrawPattRect), 0u);
    EXPECT_GT(engine().calls(acc::kDrawPattScan), 0u);
    if (dc->bitsPerPixel > 8) {
      EXPECT_GT(engine().calls(acc::kDrawColorPattRect), 0u);
    }
    size_t wrong = 0;
    // The same row comparison as differingRows, written out.
    const int32_t rowBytes = (dc->maxX + 1) * (dc->bitsPerPixel == 15 ? 2 : dc->bitsPerPixel / 8);
    for (int32_t y = 0; y <= dc->maxY; y++) {
      const auto* a = static_cast<const uint8_t*>(dc->surface) + size_t(y) * size_t(dc->bytesPerLine);
      const auto* b = static_cast<const uint8_t*>(mem->surface) + size_t(y) * size_t(mem->bytesPerLine);
      wrong += std::memcmp(a, b, size_t(rowBytes)) != 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(engine().calls(acc::kDrawRect), 0u);
    ZVG_exit();
    VBEAF_reset();
    engine().reset(0);
  }
}

}  // namespace

namespace {

// Converts a double to 16.16 fixed point: fx(10.5) is 0xA8000.
ZVGFix fx(double v) {
  return ZVGFix(v * 65536.0);
}

struct Shape {
  const char* what;
  std::vector<ZVGFixPoint> v;  // 3 or 4 vertices
  // Offsets in 16.16, passed to the triangle and quad entries along with the vertices; they are 0
  // unless a shape sets them.
  ZVGFix xOffset = 0, yOffset = 0;
};

// Triangles and quadrilaterals: thin, degenerate, clipped, past the 16.16
// range's middle, with fractional offsets.
std::vector<Shape> shapes() {
  // Later code picks entries by index: 0 is the sliver and 6 the flat top.
  return {
      {"sliver", {{fx(10.3), fx(10.2)}, {fx(300.7), fx(12.9)}, {fx(10.4), fx(11.1)}}},
      {"steep sliver", {{fx(200.2), fx(5.5)}, {fx(201.1), fx(470.4)}, {fx(200.6), fx(300.5)}}},
      {"one row", {{fx(5), fx(50)}, {fx(100), fx(50)}, {fx(60), fx(50)}}},
      {"line", {{fx(0), fx(0)}, {fx(100), fx(100)}, {fx(50), fx(50)}}},
      {"point", {{fx(70.5), fx(70.5)}, {fx(70.5), fx(70.5)}, {fx(70.5), fx(70.5)}}},
      {"under a pixel", {{fx(30.4), fx(30.45)}, {fx(30.9), fx(30.6)}, {fx(30.2), fx(31.2)}}},
      {"flat top", {{fx(20), fx(100)}, {fx(220), fx(100)}, {fx(90.5), fx(260.25)}}},
      {"flat bottom", {{fx(320), fx(20.75)}, {fx(250), fx(180.5)}, {fx(400.5), fx(180.5)}}},
      {"fractional offsets",
       {{fx(100.3), fx(200.3)}, {fx(180.7), fx(240.6)}, {fx(120.2), fx(330.1)}},
       0x8000,
       0x7FFF},
      {"fractional offsets quad",
       {{fx(400.3), fx(200.2)}, {fx(480.7), fx(240.6)}, {fx(470.1), fx(300.4)}, {fx(420.2), fx(330.1)}},
       -0x7FFF,
       0x6000},
      {"past the edges", {{fx(-100.5), fx(-50.25)}, {fx(700.75), fx(100.5)}, {fx(320), fx(600.3)}}},
      {"far out", {{fx(-30000), fx(-30000)}, {fx(30000), fx(-29000)}, {fx(10), fx(30000)}}},
      {"offset off screen", {{fx(10), fx(10)}, {fx(60), fx(20)}, {fx(30), fx(70)}}, fx(-40), fx(440)},
      {"convex quad",
       {{fx(300.2), fx(200.7)}, {fx(420.6), fx(230.1)}, {fx(400.4), fx(330.9)}, {fx(280.8), fx(310.3)}}},
      {"concave quad", {{fx(50), fx(300)}, {fx(150), fx(350)}, {fx(60), fx(320)}, {fx(40), fx(420)}}},
      {"crossed quad", {{fx(500), fx(20)}, {fx(620), fx(120)}, {fx(620), fx(20)}, {fx(500), fx(120)}}},
      {"flat quad", {{fx(5), fx(460)}, {fx(90), fx(460)}, {fx(90), fx(460)}, {fx(5), fx(460)}}},
      {"clipped quad",
       {{fx(-20.5), fx(380.5)}, {fx(660.25), fx(400)}, {fx(600), fx(520.75)}, {fx(10), fx(500)}}},
  };
}

// Every order of the vertices: all six of a triangle, a quadrilateral's
// four starting points both ways round.
std::vector<std::vector<ZVGFixPoint>> orders(const std::vector<ZVGFixPoint>& v) {
  // A triangle's indices start sorted, so next_permutation yields all 6 orders. A quad is rotated
  // to each start, stepping by 1 or by 3 (one back, modulo 4), for 8 orders: start 2 with step 3
  // gives 2, 1, 0, 3.
  std::vector<std::vector<ZVGFixPoint>> out;
  if (v.size() == 3) {
    std::vector<int> k{0, 1, 2};
    do out.push_back({v[k[0]], v[k[1]], v[k[2]]});
    while (std::next_permutation(k.begin(), k.end()));
    return out;
  }
  for (int start = 0; start < 4; start++)
    for (int dir : {1, 3}) {
      std::vector<ZVGFixPoint> o;
      for (int i = 0; i < 4; i++) o.push_back(v[(start + dir * i) % 4]);
      out.push_back(o);
    }
  return out;
}

void drawShape(const std::vector<ZVGFixPoint>& v, ZVGFix xOffset, ZVGFix yOffset) {
  // Three vertices go to the triangle entry; otherwise the first four go to the quad entry.
  if (v.size() == 3)
    ZVG_dc.r.triangle(&v[0], &v[1], &v[2], xOffset, yOffset);
  else
    ZVG_dc.r.quad(&v[0], &v[1], &v[2], &v[3], xOffset, yOffset);
}

// The triangle and quadrilateral entries: filled by the engine, with the
// pixels of the software renderer, in every order, replacing and XORing,
// clipped, at each depth; without the engine's clip entry a shape that
// crosses the clip rectangle, and a patterned pen, stay in software.
TEST_F(AccelTest, TrianglesAndQuadsMatchTheSoftware) {
  struct Case {
    const char* what;
    int32_t mode;
    bool engineClip;
  };
  for (const Case& c : {Case{"8 bits", 19, true}, Case{"16 bits", 49, true},
                        Case{"24 bits", 64, true}, Case{"32 bits", 79, true},
                        Case{"32 bits without the clip entry", 79, false}}) {
    SCOPED_TRACE(c.what);
    // The case without the clip entry zeroes the entry at offset 692 of the written file. The
    // shapes flag is still expected to be set.
    const std::vector<uint8_t> file =
        c.engineClip ? vbeaf::driverFile({}) : without(vbeaf::driverFile({}), {692});
    ZVGDC* dc = openFile(file, c.mode, 1);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->flags & VBEAF_DC_ACCEL_SHAPES);
    ZVGDC* mem = softwareTwin(dc);
    ASSERT_NE(mem, nullptr);
    // Each pass steps a linear congruential colour, masked to each DC's maxColor, so both DCs see
    // the same value.
    uint32_t color = 0x9E3779B9u;
    for (const Shape& shape : shapes()) {
      SCOPED_TRACE(shape.what);
      for (const auto& v : orders(shape.v)) {
        const uint32_t tris = engine().calls(acc::kDrawTri), quads = engine().calls(acc::kDrawQuad);
        // Passes 0 and 2 replace and passes 1 and 3 use write mode 3; passes 2 and 3 clip to
        // 40..600 by 30..450. The clip returns to the whole DC after every shape.
        for (int32_t pass = 0; pass < 4; pass++) {
          color = color * 1664525u + 1013904223u;
          for (ZVGDC* d : {dc, mem}) {
            ZVG_makeCurrentDC(d);
            ZVG_setColor(color & d->maxColor);
            ZVG_setWriteMode(pass & 1 ? 3 : 0);
            if (pass >= 2) ZVG_setClipRect(40, 30, 600, 450);
            drawShape(v, shape.xOffset, shape.yOffset);
            ZVG_setClipRect(0, 0, d->maxX + 1, d->maxY + 1);
            ZVG_setWriteMode(0);
          }
        }
        // With the clip entry every pass reaches the engine, giving 4 calls per order. Without it
        // only shapes inside the clip go there, so no count is checked.
        if (c.engineClip) {
          EXPECT_EQ(engine().calls(v.size() == 3 ? acc::kDrawTri : acc::kDrawQuad) -
                        (v.size() == 3 ? tris : quads),
                    4u);
        }
      }
      ZVG_makeCurrentDC(nullptr);
      // ASSERT stops at the first shape whose pixels differ, so the trace names that shape.
      ASSERT_EQ(differingRows(dc, mem), 0u);
    }
    // A patterned pen: the software's pattern, not a solid fill.
    const uint8_t rows[8] = {0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33, 0x81, 0x7E};
    // Shape 6, the flat-top triangle, drawn with a bitmap pen in colour 0x5A and back colour 0x21.
    // No engine triangle may be counted.
    const std::vector<ZVGFixPoint> v = shapes()[6].v;
    const uint32_t tris = engine().calls(acc::kDrawTri);
    for (ZVGDC* d : {dc, mem}) {
      ZVG_makeCurrentDC(d);
      ZVG_setColor(0x5A & d->maxColor);
      ZVG_setBackColor(0x21);
      ZVG_setPenBitmapPattern(rows);
      ZVG_setPenStyle(1);
      drawShape(v, 0, 0);
      ZVG_setPenStyle(0);
    }
    ZVG_makeCurrentDC(nullptr);
    EXPECT_EQ(engine().calls(acc::kDrawTri), tris);
    EXPECT_EQ(differingRows(dc, mem), 0u);
    // Shapes that keep inside the clip rectangle go to the engine even
    // when it does not have the rectangle.
    ZVG_makeCurrentDC(dc);
    // The sliver lies wholly inside the full-DC clip, so the engine draws it in both cases.
    drawShape(shapes()[0].v, 0, 0);
    ZVG_makeCurrentDC(nullptr);
    EXPECT_EQ(engine().calls(acc::kDrawTri), tris + 1);
    ZVG_exit();
    VBEAF_reset();
    engine().reset(0);
  }
  // Without the entries the slots keep the software behind the wrappers.
  ZVGDC* dc = openFile(without(vbeaf::driverFile({}), {744, 748}), 79, 1);
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(dc->flags & VBEAF_DC_ACCEL_SHAPES);
  EXPECT_EQ(dc->r.triangle, VBEAF_lockWrapper.wrappers().triangle);
  EXPECT_EQ(dc->r.quad, VBEAF_lockWrapper.wrappers().quad);
}

// With the engine's spans the variant tables' span-based entries draw
// without direct access, and as the software does, in every solid and
// patterned table.
TEST_F(AccelTest, SpanEntriesDrawThroughTheEngine) {
  // Mode 49 at 16 bits with one buffer; mem is its software twin.
  ZVGDC* dc = open({}, 49, 1);
  ASSERT_NE(dc, nullptr);
  ZVGDC* mem = softwareTwin(dc);
  ASSERT_NE(mem, nullptr);
  const ZVGRenderVector& wrappers = VBEAF_lockWrapper.wrappers();
  for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_WIDE, ZVG_VARIANT_WIDE_OP,
                    ZVG_VARIANT_PATTERN, ZVG_VARIANT_WIDE_PATTERN, ZVG_VARIANT_PIXMAP,
                    ZVG_VARIANT_WIDE_PIXMAP}) {
    SCOPED_TRACE(t);
    // The span-based entries of each table differ from the wrapper table's. line is checked only
    // when t is at or past ZVG_VARIANT_WIDE, and ellipse and ellipseArc differ exactly then.
    const ZVGVariantTable& v = dc->r.variant[t];
    const ZVGVariantTable& w = wrappers.variant[t];
    EXPECT_NE(v.trapezoid, w.trapezoid);
    EXPECT_NE(v.region, w.region);
    EXPECT_NE(v.fillEllipse, w.fillEllipse);
    EXPECT_NE(v.fillEllipseArc, w.fillEllipseArc);
    const bool wide = t >= ZVG_VARIANT_WIDE;
    if (wide) {
      EXPECT_NE(v.line, w.line);
    }
    EXPECT_EQ(v.ellipse != w.ellipse, wide);
    EXPECT_EQ(v.ellipseArc != w.ellipseArc, wide);
  }
  EXPECT_NE(dc->r.complexPolygon, wrappers.complexPolygon);
  EXPECT_NE(dc->r.convexPolygon, wrappers.convexPolygon);

  const uint8_t rows[8] = {0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33, 0x81, 0x7E};
  ZVGColor pixels[64];
  for (int32_t k = 0; k < 64; k++) pixels[k] = ZVGColor(k * 0x0421u);
  // Two overlapping rectangles are joined into one region for the region entry. more is freed once
  // it is merged, and region is freed at the end.
  ZVGRegion* region = ZVG_newRectRegion(300, 300, 360, 340);
  ASSERT_NE(region, nullptr);
  ZVGRegion* more = ZVG_newRectRegion(330, 320, 420, 380);
  ASSERT_NE(more, nullptr);
  ZVG_unionRegion(region, more);
  ZVG_freeRegion(more);
  struct Pen {
    int32_t style, size, writeMode;
  };
  int32_t o = 0;
  // Each pen is a style, a size and a write mode; the trace shows them as one number, so
  // Pen{0,3,1} shows as 31. o moves each pen's drawing 70 pixels right, up to 490.
  for (Pen pen : {Pen{0, 0, 0}, Pen{0, 0, 3}, Pen{0, 2, 0}, Pen{0, 3, 1}, Pen{1, 0, 0},
                  Pen{2, 2, 0}, Pen{3, 0, 0}, Pen{3, 2, 0}}) {
    SCOPED_TRACE(pen.style * 100 + pen.size * 10 + pen.writeMode);
    const uint32_t enables = engine().calls(acc::kEnableDirectAccess);
    for (ZVGDC* d : {dc, mem}) {
      ZVG_makeCurrentDC(d);
      ZVG_setColor(0x7BEF ^ (o * 0x1111));
      ZVG_setBackColor(0x0421 * (o + 1));
      ZVG_setPenBitmapPattern(rows);
      ZVG_setPenPixmapPattern(pixels);
      ZVG_setPenSize(pen.size, pen.size);
      ZVG_setPenStyle(pen.style);
      ZVG_setWriteMode(pen.writeMode);
      ZVG_setClipRect(20, 10, 620, 470);
      // The active table is taken after the pen, style and write mode are set.
      ZVGVariantTable& a = ZVG_dc.r.active;
      // Render entries draw what they are given: all inside the clip.
      a.fillRect(25 + o, 12, 60 + o, 40);
      const uint16_t pairs[6] = {uint16_t(25 + o), uint16_t(90 + o), uint16_t(100 + o),
                                 uint16_t(30 + o), 200, 200};
      a.scanList(50, 3, pairs);
      // The scan record is cleared before the trapezoid so that no field left from earlier drawing
      // carries over; dx1 0x8000 is half a pixel a row.
      ZVG_dc.scan = {};
      ZVG_dc.scan.y = 60;
      ZVG_dc.scan.count = 30;
      ZVG_dc.scan.x1 = (30 + o) << 16;
      ZVG_dc.scan.x2 = (90 + o) << 16;
      ZVG_dc.scan.dx1 = 0x8000;
      ZVG_dc.scan.dx2 = -0x6000;
      a.trapezoid();
      a.region(o / 2 - 250, 0, region);
      a.fillEllipse(25 + o, 100, 70, 50, 0);
      a.fillEllipseArc(25 + o, 160, 80, 60, 30, 300, 0);
      const int32_t points[10] = {10 + o, 240, 70 + o, 250, 30 + o, 300, 80 + o, 320, 0 + o, 330};
      ZVG_dc.polygonType = 1;
      ZVG_fillPolygon(5, points, 0, 0);
      ZVG_dc.polygonType = 0;
      ZVG_fillPolygon(3, points, 0, 100);
      // On the accelerated DC the fills so far must not have enabled direct access, because the
      // engine's spans drew them.
      if (d == dc) {
        EXPECT_EQ(engine().calls(acc::kEnableDirectAccess), enables);
      }
      // Outlines: spans with a wide pen.
      a.line(fx(25 + o), fx(440), fx(60 + o), fx(400));
      a.ellipse(25 + o, 350, 60, 40, 0);
      a.ellipseArc(30 + o, 360, 40, 30, 45, 200, 0);
      ZVG_setClipRect(0, 0, d->maxX + 1, d->maxY + 1);
      ZVG_setWriteMode(0);
      ZVG_setPenStyle(0);
      ZVG_setPenSize(0, 0);
    }
    ZVG_makeCurrentDC(nullptr);
    // Each pen's result is compared before the next pen, so a mismatch points at that pen.
    EXPECT_EQ(differingRows(dc, mem), 0u);
    o += 70;
  }
  ZVG_makeCurrentDC(nullptr);
  ZVG_freeRegion(region);
  EXPECT_EQ(differingRows(dc, mem), 0u);
  EXPECT_GT(engine().calls(acc::kDrawPattScan), 0u);
  EXPECT_GT(engine().calls(acc::kDrawColorPattScan), 0u);
}

}  // namespace
