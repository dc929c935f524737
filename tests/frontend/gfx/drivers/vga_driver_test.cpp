// The VGA drivers over the emulated machine: the register sequences they
// write, their tables, and random drawing on planar and mode X DCs read
// back from the planes against the same drawing on memory DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/vga/vga_display.h"
#include "frontend/gfx/drivers/vga/vga_drivers.h"
#include "frontend/gfx/drivers/vga/vga_ports.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/drivers/vesavbe.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/win_platform.h"
#include "platform/vga/vga_machine.h"
#include "tests/frontend/gfx/window_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::VgaPortWrite;
using platform::vgaMachine;

class VgaTest : public gfxtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    restart({});
  }
  void TearDown() override {
    ZVG_exit();
    VBE_reset();
    VGA_forgetMachine();
    WindowTest::TearDown();
  }
  void restart(const platform::VgaCardProfile& p) {
    ZVG_exit();
    VBE_reset();
    VGA_forgetMachine();
    ZVG_resetPlatform();
    platform::resetVgaMachine(p);
    vgaMachine().vga().setLogWrites(true);
  }
  ZVGDC* open(int32_t mode) {
    ZVG_registerHardwareDrivers(1, 0, 1, 1, 0, 0, 0, 0);
    int32_t driver = 255, m = -1;
    if (!ZVG_init(&driver, &m, nullptr) || !ZVG_setMode(mode)) return nullptr;
    return ZVG_createDisplayDCEx(-1, -1, 1, 0, -1);
  }
};

std::vector<VgaPortWrite> log() { return vgaMachine().vga().writeLog(); }

TEST_F(VgaTest, ModeXOpenProgramsTheRegisterTableInOrder) {
  vgaMachine().vga().clearWriteLog();
  ZVGDC* dc = open(8);
  ASSERT_NE(dc, nullptr);
  const std::vector<VgaPortWrite> w = log();
  const platform::VgaAdapter& vga = vgaMachine().vga();
  auto at = std::find(w.begin(), w.end(), VgaPortWrite{0x3C4, 0x0604, 2});
  ASSERT_NE(at, w.end());
  // Bit 7 of CRTC 0x11 cleared by a read and a write back (mode 0x13 has 0x8E).
  const std::vector<VgaPortWrite> head(at, at + 7);
  EXPECT_EQ(head, (std::vector<VgaPortWrite>{{0x3C4, 0x0604, 2},
                                             {0x3C4, 0x0100, 2},
                                             {0x3C2, 0xE3, 1},
                                             {0x3C4, 0x0300, 2},
                                             {0x3D4, 0x11, 1},
                                             {0x3D4, 0x11, 1},
                                             {0x3D5, 0x0E, 1}}));
  const platform::VgaPortWrite* crtc = &*(at + 7);
  const ZVGModeXTable* table = ZVG_modeXTable(8);
  ASSERT_EQ(table->count, 10);
  for (int32_t i = 0; i < 10; i++) {
    EXPECT_EQ(crtc[i], (VgaPortWrite{0x3D4, uint32_t(table->pairs[i][1] << 8 | table->pairs[i][0]), 2}))
        << i;
  }
  EXPECT_EQ(crtc[10], (VgaPortWrite{0x3C4, 2, 1}));
  EXPECT_EQ(vga.seqIndex(), 2);
  int w2 = 0, h2 = 0;
  platform::visibleSize(vga, w2, h2);
  EXPECT_EQ(w2, 320);
  EXPECT_EQ(h2, 240);
  EXPECT_EQ(platform::visibleLayout(vga), platform::VgaLayout::Unchained);
}

TEST_F(VgaTest, PlanarFourHundredLinesAndTheDataAreaAroundTheModeSet) {
  // 50-line text before: remembered and put back on the way out.
  RMREGS in, out;
  in.eax = 0x1112;
  PM_int86(0x10, &in, &out);
  ZVG_initPlatform();
  const uint8_t equipment = ZVG_biosByte(0x10);
  ZVGDC* dc = open(3);
  ASSERT_NE(dc, nullptr);
  platform::VgaAdapter& vga = vgaMachine().vga();
  EXPECT_EQ(vga.misc() & 0xC0, 0x40);
  for (auto [index, value] : {std::pair<int, int>{0x10, 0x9C}, {0x11, 0x8E}, {0x12, 0x8F},
                              {0x15, 0x96}, {0x16, 0xB9}}) {
    EXPECT_EQ(vga.crtc(index), value) << index;
  }
  for (int i = 0; i < 16; i++) EXPECT_EQ(vga.attr(i), i);
  int w = 0, h = 0;
  platform::visibleSize(vga, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(ZVG_biosByte(0x10), uint8_t((equipment & 0xEF) | 0x20));
  EXPECT_EQ(ZVG_biosByte(0x49), 0x10);  // the BIOS mode 0x10 under mode 3
  EXPECT_EQ(ZVG_biosByte(0x84), 24);    // the 8x16 set for 25 rows
  auto* s = static_cast<ZVGDisplayState*>(dc->v);
  EXPECT_EQ(s->savedBiosMode, 3);
  EXPECT_EQ(s->savedLines, 1u);
  ZVG_exit();
  EXPECT_EQ(ZVG_biosByte(0x49), 3);
  EXPECT_EQ(ZVG_biosByte(0x84), 49);  // 50 lines again
}

TEST_F(VgaTest, TablesDitherSaveUnderAndPalettes) {
  EXPECT_EQ(ZVG_vgaDitherIndex(0xFFFFFF, 0, 0), 235);
  EXPECT_EQ(ZVG_vgaDitherIndex(0x000000, 5, 3), 20);
  for (int32_t y = 0; y < 8; y++)
    for (int32_t x = 0; x < 8; x++) EXPECT_EQ(ZVG_vgaDitherIndex(0xFFFFFF, x, y), 235);

  ZVGDC* dc = open(4);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(dc);
  EXPECT_EQ(dc->r.areaSize(dc, 3, 0, 17, 2), 42);
  ZVG_setColor(9);
  ZVG_fillRectClipped(0, 0, 24, 2);
  std::vector<uint8_t> block(42, 0xEE);
  dc->r.saveArea(dc, 3, 0, 17, 2, block.data());
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 6),
            (std::vector<uint8_t>{3, 0, 2, 0, 0, 0}));
  // Colour 9 is planes 3 and 0: their rows are full, planes 2 and 1 empty.
  for (int p = 0; p < 4; p++)
    for (int i = 0; i < 6; i++)
      EXPECT_EQ(block[6 + p * 6 + i], (p == 0 || p == 3) ? 0xFF : 0x00) << p << " " << i;
  ZVG_setColor(2);
  ZVG_fillRectClipped(0, 0, 24, 2);
  dc->r.restoreArea(dc, block.data());
  EXPECT_EQ(dc->r.getPixel(0, 0), 9u);   // the whole edge byte comes back
  EXPECT_EQ(dc->r.getPixel(23, 1), 9u);
  // A block that claims rows past the page is not put back.
  block[2] = 0xFF;
  block[3] = 0x7F;
  dc->r.restoreArea(dc, block.data());

  // Without an 8-bit DAC the palette goes out with six-bit components.
  std::vector<ZVGPaletteEntry> pal(256, ZVGPaletteEntry{252, 128, 4, 0});
  ZVG_setPalette(dc, pal.data(), 16, 0);
  ZVG_realizePalette(dc, 16, 0, 0);
  EXPECT_EQ(vgaMachine().vga().dac(5), (std::array<uint8_t, 3>{1, 32, 63}));
}

TEST_F(VgaTest, NoDriversWithoutTheHelperLibraryOrOnAnOlderAdapter) {
  int32_t best = 0;
  EXPECT_EQ(VGA_detect(&best), 1);
  EXPECT_EQ(best, 1);
  {
    test_support::ScopedEnv off("ZVG_NO_FULLDIRECT", "1");
    restart({});
    EXPECT_EQ(VGA_detect(&best), 0);
  }
  platform::VgaCardProfile old;
  old.vga = false;
  restart(old);
  EXPECT_EQ(VGA_detect(&best), 0);
  EXPECT_EQ(open(8), nullptr);
}

// Switching away through the helper library's suspend handler puts the
// text mode back; coming back sets mode X and its pages again.
TEST_F(VgaTest, SuspendLeavesAndReentersTheMode) {
  ZVGDC* dc = open(8);
  ASSERT_NE(dc, nullptr);
  ZVG_setVisualPage(dc, 1, 0);
  EXPECT_EQ(ZVG_fdSuspendHandler(1), 1);
  EXPECT_EQ(ZVG_fdSuspended, 1);
  EXPECT_EQ(ZVG_biosByte(0x49), 3);
  EXPECT_EQ(platform::visibleLayout(vgaMachine().vga()), platform::VgaLayout::Text);
  EXPECT_EQ(ZVG_fdSuspendHandler(2), 1);
  EXPECT_EQ(ZVG_fdSuspended, 0);
  EXPECT_EQ(platform::visibleLayout(vgaMachine().vga()), platform::VgaLayout::Unchained);
  EXPECT_EQ(vgaMachine().vga().startAddress(), 19200u);  // page 1 shown again
  EXPECT_EQ(ZVG_fdSuspendHandler(7), 1);
}

// ---- random drawing against memory DCs ----

uint32_t planarPixel(const platform::VgaAdapter& vga, uint32_t page, int32_t bpl, int32_t x, int32_t y) {
  const uint32_t o = page + uint32_t(y * bpl + x / 8);
  uint32_t c = 0;
  for (int p = 0; p < 4; p++)
    if (vga.planeByte(p, o) & (0x80 >> (x & 7))) c |= 1u << p;
  return c;
}

uint32_t memoryPixel(ZVGDC* mem, int32_t x, int32_t y) {
  const auto* row = static_cast<const uint8_t*>(mem->surface) + size_t(y) * size_t(mem->bytesPerLine);
  if (mem->bitsPerPixel == 4) return (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
  return row[x];
}

// The same random calls on both DCs.
// Returns where the flood scans stop on the middle row.
std::vector<int32_t> randomDrawing(ZVGDC* dc, uint32_t seed, uint32_t colors) {
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) { return int32_t(rng() % uint32_t(hi - lo + 1)) + lo; };
  ZVG_makeCurrentDC(dc);
  const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
  const uint8_t pattern[8] = {0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33, 0x81, 0x7E};
  ZVGColor pixmap[64];
  for (int i = 0; i < 64; i++) pixmap[i] = ZVGColor(i * 7 % colors);
  ZVG_setPenBitmapPattern(pattern);
  ZVG_setPenPixmapPattern(pixmap);
  uint8_t mono[4 * 12];
  for (uint8_t& b : mono) b = uint8_t(rng());
  std::vector<uint8_t> save;
  for (int i = 0; i < 160; i++) {
    ZVG_setWriteMode(pick(0, 3));
    // Every pen on 16 colours; the 8-bit memory DCs' pixmap pen draws
    // nothing, so it is left out there.
    ZVG_setPenStyle(pick(0, colors == 16 ? 3 : 2));
    ZVG_setColor(ZVGColor(pick(0, int32_t(colors) - 1)));
    ZVG_setBackColor(ZVGColor(pick(0, int32_t(colors) - 1)));
    const int32_t x1 = pick(0, w - 1), y1 = pick(0, h - 1), x2 = pick(0, w - 1), y2 = pick(0, h - 1);
    // Lines and ellipses of the 8-bit memory DCs come from their own
    // rasterizers, which place a few edge pixels differently from the
    // portable ones every VGA DC uses: compared on 16 colours only.
    int32_t op = pick(0, 8);
    if (colors == 256 && op >= 1 && op <= 3) op = 0;
    switch (op) {
      case 0: ZVG_fillRectClipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1); break;
      case 1: ZVG_line(x1, y1, x2, y2); break;
      case 2: ZVG_ellipse(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)); break;
      case 3: ZVG_fillEllipse(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)); break;
      case 4: ZVG_scanLine(y1, x1, x2); break;
      case 5: ZVG_setWriteMode(0); ZVG_dc.r.putMonoImage(&ZVG_dc, std::min(x1, w - 32), std::min(y1, h - 12), 4, 12, mono); break;
      case 6: {
        const int32_t l = std::min(x1, x2), t = std::min(y1, y2), r = std::max(x1, x2) + 1, b = std::min(std::max(y1, y2) + 1, t + 20);
        save.assign(size_t(ZVG_dc.r.areaSize(&ZVG_dc, l, t, r, b)), 0);
        ZVG_dc.r.saveArea(&ZVG_dc, l, t, r, b, save.data());
        ZVG_setWriteMode(0);
        ZVG_setPenStyle(0);
        ZVG_fillRectClipped(l, t, r, b);
        ZVG_dc.r.restoreArea(&ZVG_dc, save.data());
        break;
      }
      case 7: {
        const int32_t cw = pick(1, 60), ch = pick(1, 40);
        const int32_t sx = pick(0, w - cw), sy = pick(0, h - ch), dx = pick(0, w - cw), dy = pick(0, h - ch);
        ZVG_dc.r.bitBltDC(&ZVG_dc, sx, sy, sx + cw, sy + ch, dx, dy, 0);
        break;
      }
      default: {
        const int32_t pts[] = {x1, y1, x2, y1, x2 / 2 + 3, y2};
        ZVG_fillPolygon(3, pts, 0, 0);
        break;
      }
    }
  }
  ZVG_setWriteMode(0);
  ZVG_setPenStyle(0);
  const ZVGColor c = ZVG_dc.r.getPixel(w / 2, h / 2);
  return {ZVG_dc.r.scanRightWhileColor(w / 2, h / 2, c), ZVG_dc.r.scanLeftWhileColor(w / 2, h / 2, c),
          ZVG_dc.r.scanRightForColor(0, h / 2, c), ZVG_dc.r.scanLeftForColor(w - 1, h / 2, c)};
}

TEST_F(VgaTest, RandomDrawingOnPlanesEqualsMemoryDCs) {
  struct Case {
    int32_t mode;
    int32_t bits;
  };
  for (const Case c : {Case{4, 4}, Case{0, 4}, Case{8, 8}, Case{7, 8}}) {
    SCOPED_TRACE(c.mode);
    restart({});
    ZVGDC* dc = open(c.mode);
    ASSERT_NE(dc, nullptr);
    const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
    ZVGDC* mem = ZVG_createMemoryDC(w, h, c.bits, nullptr);
    ASSERT_NE(mem, nullptr);
    const uint32_t colors = c.bits == 4 ? 16 : 256;
    for (uint32_t seed : {1u, 2u, 3u}) {
      EXPECT_EQ(randomDrawing(dc, seed, colors), randomDrawing(mem, seed, colors)) << seed;
    }
    // Mark where the first row differs, if anywhere.
    const platform::VgaAdapter& vga = vgaMachine().vga();
    const uint32_t page = uint32_t(static_cast<uint8_t*>(dc->surface) - VGA_videoBase());
    int32_t wrong = 0, firstX = -1, firstY = -1;
    for (int32_t y = 0; y < h; y++) {
      for (int32_t x = 0; x < w; x++) {
        const uint32_t v = c.bits == 4 ? planarPixel(vga, page, dc->bytesPerLine, x, y)
                                       : vga.planeByte(x & 3, page + uint32_t(y * 80 + x / 4));
        if (v != memoryPixel(mem, x, y) && wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    ZVG_destroyDC(mem);
  }
}

}  // namespace
