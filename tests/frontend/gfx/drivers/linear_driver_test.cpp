// The linear framebuffer drivers over the emulated VBE card: mode rows by
// the card's BIOS, pages and flips by VBE version, stereo, virtual
// screens, the save of video memory, and random drawing against memory DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/linear_drivers.h"
#include "frontend/gfx/drivers/vga/vga_display.h"
#include "frontend/gfx/drivers/vesavbe.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/win_platform.h"
#include "platform/vga/full_direct.h"
#include "platform/vga/vga_machine.h"
#include "tests/frontend/gfx/window_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::vgaMachine;

class LinearTest : public gfxtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    restart({});
  }
  void TearDown() override {
    ZVG_exit();
    VBE_resetDrivers();
    VBE_reset();
    VGA_forgetMachine();
    WindowTest::TearDown();
  }
  void restart(const platform::VgaCardProfile& p) {
    ZVG_exit();
    VBE_resetDrivers();
    VBE_reset();
    VGA_forgetMachine();
    ZVG_resetPlatform();
    platform::resetVgaMachine(p);
  }
  bool start() {
    ZVG_registerHardwareDrivers(1, 0, 0, 0, 1, 1, 0, 0);
    int32_t driver = 255, m = -1;
    return ZVG_init(&driver, &m, nullptr) != 0;
  }
  ZVGDC* open(int32_t mode, int32_t buffers, int32_t stereo = 0, int32_t refresh = -1,
              int32_t vx = -1, int32_t vy = -1) {
    if (!start() || !ZVG_setMode(mode)) return nullptr;
    return ZVG_createDisplayDCEx(vx, vy, buffers, stereo, refresh);
  }
  std::vector<uint8_t>& vram() { return vgaMachine().bios().videoMemory(); }
  test_support::TempDir temp;
  test_support::ScopedEnv tempEnv{"TEMP", temp.str()};
};

// The universal BIOS driver gets neither the protected-mode entries nor the
// bank routine, so its banked-only mode (640x400 at 8 bits) has no row;
// the card's own BIOS offers it through the virtual framebuffer.
TEST_F(LinearTest, BankedModesNeedTheVirtualFramebufferRoutine) {
  for (const char* oem : {"Universal VESA VBE 5.3", "Vorantis Emulated VGA"}) {
    SCOPED_TRACE(oem);
    platform::VgaCardProfile p;
    p.oemString = oem;
    restart(p);
    ASSERT_TRUE(start());
    const bool universal = oem[0] == 'U';
    EXPECT_EQ(VBE_detected.bankRoutine, !universal);
    EXPECT_EQ(ZVG_modeDriverHeader(18) == &ZVG_linear8Header, !universal);
    EXPECT_EQ(ZVG_modeDriverHeader(19), &ZVG_linear8Header);
    EXPECT_EQ(ZVG_modeDriverHeader(49), &ZVG_linear16Header);
    EXPECT_EQ(ZVG_modeDriverHeader(34), &ZVG_linear16Header);  // 15 bits
    EXPECT_EQ(ZVG_modeDriverHeader(79), &ZVG_linear32Header);
    EXPECT_EQ(VBE_linearTemplate(19)->driverMode & 0x4000, 0x4000);
    if (!universal) {
      EXPECT_EQ(VBE_linearTemplate(18)->driverMode & 0x800, 0x800);
    }
    ZVGDC* dc = ZVG_setMode(19) ? ZVG_createDisplayDCEx(-1, -1, 1, 0, -1) : nullptr;
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(VBE_pmInterfaceLength() > 0, !universal);
  }
}

// Pages sit a page size apart; VBE 3.0 flips by the display start address,
// older BIOSes through the display-start routine; both show the page.
TEST_F(LinearTest, PagesAndFlipsByVersion) {
  for (uint16_t version : {uint16_t(0x300), uint16_t(0x200)}) {
    SCOPED_TRACE(version);
    platform::VgaCardProfile p;
    p.vbeVersion = version;
    restart(p);
    ZVGDC* dc = open(49, 2);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->maxPage, 1);
    const intptr_t page = VBE_dcPageSize(dc);
    EXPECT_EQ(page, 655360);
    ZVG_setActivePage(dc, 1);
    EXPECT_EQ(static_cast<uint8_t*>(dc->surface) - vram().data(), page);
    const uint32_t routine = platform::fd::counters().setCRTStart;
    ZVG_setVisualPage(dc, 1, 0);
    EXPECT_EQ(vgaMachine().bios().vbeDisplayStart(), uint32_t(page));
    EXPECT_EQ(platform::fd::counters().setCRTStart - routine, version >= 0x300 ? 0u : 1u);
    ZVG_setVisualPage(dc, 7, 0);  // no such page
    EXPECT_EQ(vgaMachine().bios().vbeDisplayStart(), uint32_t(page));
    ZVG_exit();
  }
}

// A stereo request on a card with separate display starts doubles the
// buffers; each flip writes the sync code into both eyes' last scanline.
TEST_F(LinearTest, StereoDoublesTheBuffersAndDrawsTheSyncLines) {
  platform::VgaCardProfile p;
  p.dualDisplayStart = true;
  p.memoryKB = 8192;  // four buffers of 640x480 at 32 bits
  restart(p);
  ZVGDC* dc = open(79, 2, 1);
  ASSERT_NE(dc, nullptr);
  auto* s = static_cast<ZVGLinearState*>(dc->v);
  EXPECT_EQ(s->stereoFlags, 0x6);
  EXPECT_EQ(dc->maxPage, 1);
  EXPECT_EQ(VBE_dcBuffers(dc), 4);
  s->enableStereo(dc);
  EXPECT_TRUE(vgaMachine().bios().vbeStereo());
  ZVG_setVisualPage(dc, 1, 0);
  const intptr_t page = VBE_dcPageSize(dc);
  EXPECT_EQ(vgaMachine().bios().vbeDisplayStart(), uint32_t(2 * page));
  for (int eye = 0; eye < 2; eye++) {
    const auto* row = reinterpret_cast<const uint32_t*>(vram().data() + (2 + eye) * page +
                                                        479 * dc->bytesPerLine);
    const int split = eye ? 3 * 639 / 4 : 639 / 4;
    EXPECT_EQ(row[0], 0xFFu) << eye;
    EXPECT_EQ(row[split - 1], 0xFFu) << eye;
    EXPECT_EQ(row[split], 0u) << eye;
    EXPECT_EQ(row[639], 0u) << eye;
  }
  s->disableStereo(dc);
  EXPECT_FALSE(vgaMachine().bios().vbeStereo());
  ZVG_exit();
  // Without stereo in the mode the request is refused.
  platform::VgaCardProfile old;
  old.vbeVersion = 0x200;
  restart(old);
  EXPECT_EQ(open(79, 1, 1), nullptr);
}

// A virtual screen: the scanline length from the BIOS, the display start
// moving inside it, pages only where they fit the reported scanlines.
TEST_F(LinearTest, VirtualScreenAndRefresh) {
  ZVGDC* dc = open(19, 4, 0, -1, 1024, 1024);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->maxX, 1023);
  EXPECT_EQ(dc->bytesPerLine, 1024);
  // 4 MB of 1024-byte lines: four pages of 1024 lines.
  EXPECT_EQ(dc->maxPage, 3);
  static_cast<ZVGLinearState*>(dc->v)->setDisplayStart(dc, 16, 100, 0);
  EXPECT_EQ(vgaMachine().bios().vbeDisplayStart(), 100u * 1024 + 16);
  ZVG_setVisualPage(dc, 2, 1);
  EXPECT_EQ(vgaMachine().bios().vbeDisplayStart(), 2u * 1024 * 1024 + 100 * 1024 + 16);
  ZVG_exit();
  dc = open(49, 2, 0, 75);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(VBE_dcMode(dc) & 0x800, 0x800);
  EXPECT_EQ(VBE_refreshRate, 75);
  // Coming back to the program sets the same mode again.
  const uint32_t sets = platform::fd::counters().int86;
  static_cast<ZVGLinearState*>(dc->v)->reenterGraphics(dc);
  EXPECT_GT(platform::fd::counters().int86, sets);
  EXPECT_EQ(VBE_dcMode(dc) & 0x800, 0x800);
  EXPECT_EQ(dc->maxPage, 1);
  EXPECT_EQ(vgaMachine().bios().vbeMode(), 0x111);
}

// Safe mode saves all of video memory before the first mode and puts every
// byte back with text mode: linear for a linear mode, bank by bank for a
// banked one.
TEST_F(LinearTest, VideoMemorySaveAndRestore) {
  for (int32_t mode : {19, 18}) {
    SCOPED_TRACE(mode);
    platform::VgaCardProfile p;
    p.safeMode = true;
    restart(p);
    std::mt19937 gen{uint32_t(mode)};
    for (uint8_t& b : vram()) b = uint8_t(gen());
    const std::vector<uint8_t> before = vram();
    ZVGDC* dc = open(mode, 1);
    ASSERT_NE(dc, nullptr);
    ASSERT_FALSE(VBE_saveFileName().empty());
    const std::string file = VBE_saveFileName();
    EXPECT_EQ(std::filesystem::file_size(file), vram().size());
    ZVG_makeCurrentDC(dc);
    ZVG_setColor(7);
    ZVG_fillRectClipped(0, 0, 300, 300);
    ZVG_makeCurrentDC(nullptr);
    ZVG_exit();
    EXPECT_TRUE(VBE_saveFileName().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    vgaMachine().bios().flushWindow();
    EXPECT_TRUE(vram() == before);
  }
}

// Random drawing on linear DCs of every depth and on the virtual
// framebuffer's banked mode, against memory DCs of their format: exact.
TEST_F(LinearTest, SeededDrawingMatchesMemoryDCs) {
  for (int32_t mode : {19, 18, 34, 49, 64, 79}) {
    SCOPED_TRACE(mode);
    restart({});
    ZVGDC* dc = open(mode, 1);
    ASSERT_NE(dc, nullptr);
    ZVGDC* mem = ZVG_createMemoryDC(dc->maxX + 1, dc->maxY + 1, dc->bitsPerPixel,
                                    dc->bitsPerPixel > 8 ? &dc->pf : nullptr);
    ASSERT_NE(mem, nullptr);
    std::mt19937 gen(uint32_t(mode * 13));
    auto r = [&](int32_t n) { return int32_t(gen() % uint32_t(n)); };
    const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
    for (int32_t i = 0; i < 60; i++) {
      const int32_t kind = r(4), x0 = r(w), y0 = r(h), x1 = r(w), y1 = r(h);
      const ZVGColor color = ZVGColor(gen() & dc->maxColor);
      const int32_t op = r(4);
      for (ZVGDC* d : {dc, mem}) {
        ZVG_makeCurrentDC(d);
        ZVG_setColor(color);
        ZVG_setWriteMode(op);
        if (kind == 0) ZVG_line(x0, y0, x1, y1);
        if (kind == 1)
          ZVG_fillRectClipped(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                              std::max(y0, y1) + 1);
        if (kind == 2)
          ZVG_fillEllipse(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        if (kind == 3) ZVG_bitBlt(d, d, x0 / 2, y0 / 2, x0 / 2 + 100, y0 / 2 + 80, x1 / 2, y1 / 2, 0);
        ZVG_setWriteMode(0);
      }
    }
    ZVG_makeCurrentDC(nullptr);
    size_t wrong = 0;
    const int32_t rowBytes = w * (dc->bitsPerPixel == 15 ? 2 : dc->bitsPerPixel / 8);
    for (int32_t y = 0; y < h; y++) {
      const auto* a = static_cast<const uint8_t*>(dc->surface) + size_t(y) * size_t(dc->bytesPerLine);
      const auto* b = static_cast<const uint8_t*>(mem->surface) + size_t(y) * size_t(mem->bytesPerLine);
      wrong += std::memcmp(a, b, size_t(rowBytes)) != 0;
    }
    EXPECT_EQ(wrong, 0u);
    ZVG_exit();
  }
}

}  // namespace
