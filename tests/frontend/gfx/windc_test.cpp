/*
 * Tests windowed and memory DCs over the platform layer's emulated GDI, display and window calls.
 * The tests cover how a desktop's depth and channel masks become a DC's pixel format, how blits
 * and stretches reach the presented frame, and how DIB driver DCs and memory DCs on a caller's
 * bitmap share pixels with GDI. They also cover palette realization, the filtering of desktop
 * modes, and the switches into and out of full-screen DIB output. Each test starts from
 * WindowTest's reset state and its 64x48 foreground window, and many end by checking that GDI
 * object counts or DC lists are back where they began.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/primitives.h"
#include "platform/os/screen_saver.h"
#include "tests/frontend/gfx/window_fixture.h"

namespace {

using gfxtest::WindowTest;

// memcmp covers the whole struct, so two formats match only when every byte agrees, padding
// included.
bool sameFormat(const ZVGPixelFormat& a, const ZVGPixelFormat& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Builds an 800x600 desktop. At 8 bits the masks are ignored and formatForDepth(8) stands. Above 8
// bits the given masks are recorded, and 15 is stored as 16 bits. For example, desktop(16, 0x7C00,
// 0x03E0, 0x001F) gives a 16-bit desktop that the DC must still report as 15 bits.
platform::DesktopDescription desktop(int bits, uint32_t r, uint32_t g, uint32_t b) {
  platform::DesktopDescription d;
  d.width = 800;
  d.height = 600;
  d.format = platform::formatForDepth(bits == 15 ? 16 : bits);
  if (bits > 8) d.format = {bits == 15 ? 16 : bits, r, g, b};
  return d;
}

class WinDCTest : public WindowTest {};

// One depth can map to several formats that only the masks tell apart. Two 16-bit desktops split
// into 15 and 16 bits, with maxColor 32767 or 65535, and 24 and 32 bits each split by channel
// order.
TEST_F(WinDCTest, ScreenPixelFormatOfEachDesktop) {
  struct Case {
    platform::DesktopDescription desk;
    int32_t bits;
    const ZVGPixelFormat* pf;  // null: palette
    uint32_t maxColor;
  } cases[] = {
      {desktop(8, 0, 0, 0), 8, nullptr, 255},
      {desktop(16, 0xF800, 0x07E0, 0x001F), 16, &ZVG_pf16, 65535},
      {desktop(16, 0x7C00, 0x03E0, 0x001F), 15, &ZVG_pf15, 32767},
      {desktop(24, 0xFF0000, 0xFF00, 0xFF), 24, &ZVG_pf24BGR, 0xFFFFFF},
      {desktop(24, 0xFF, 0xFF00, 0xFF0000), 24, &ZVG_pf24RGB, 0xFFFFFF},
      {desktop(32, 0xFF0000, 0xFF00, 0xFF), 32, &ZVG_pf32ARGB, 0xFFFFFFFF},
      {desktop(32, 0xFF, 0xFF00, 0xFF0000), 32, &ZVG_pf32ABGR, 0xFFFFFFFF},
      {desktop(32, 0xFF000000u, 0xFF0000, 0xFF00), 32, &ZVG_pf32RGBA, 0xFFFFFFFF},
      {desktop(32, 0xFF00, 0xFF0000, 0xFF000000u), 32, &ZVG_pf32BGRA, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    platform::setDesktop(c.desk);
    ZVGDC* dc = ZVG_createWindowedDC(handle());
    ASSERT_NE(dc, nullptr) << c.bits;
    EXPECT_EQ(dc->type, ZVG_DC_WINDOWED);
    EXPECT_EQ(dc->bitsPerPixel, c.bits);
    EXPECT_EQ(dc->maxColor, c.maxColor);
    // The size comes from the 64x48 window, not from the 800x600 desktop.
    EXPECT_EQ(dc->maxX, 63);
    EXPECT_EQ(dc->maxY, 47);
    if (c.pf) {
      EXPECT_TRUE(sameFormat(dc->pf, *c.pf)) << c.bits << " " << c.desk.format.redMask;
    }
    EXPECT_TRUE(ZVG_destroyWindowedDC(dc));
  }
  // Every DC made in the loop was destroyed, so none remains listed.
  EXPECT_EQ(ZVG_windowedList(), nullptr);
}

// Fills a 32-bit memory DC with a pattern that tells every pixel apart.
void fillPattern(ZVGDC* dc) {
  // Rows step by bytesPerLine rather than by width, so any row padding is skipped.
  for (int32_t y = 0; y <= dc->maxY; y++) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dc->surface) +
                                            size_t(y) * size_t(dc->bytesPerLine));
    for (int32_t x = 0; x <= dc->maxX; x++)
      row[x] = uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8 | 77;
  }
}
// x*3 goes in the top byte, y*5 in the middle and 77 in the low byte. For example, (4,5) gives
// 0x0C194D. The components stay below 256 for x up to 63 and y up to 47, so every pixel differs.
uint32_t patternAt(int x, int y) {
  return uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8 | 77;
}

TEST_F(WinDCTest, BlitsAndStretchesOfAMemoryDCReachTheScreen) {
  ZVGDC* win = ZVG_createWindowedDC(handle());
  ASSERT_NE(win, nullptr);
  ZVGDC* back = ZVG_createMemoryDC(64, 48, win->bitsPerPixel, &win->pf);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->hdc, 0);  // a DIB section the platform can copy
  fillPattern(back);
  // As the checks read it, the rectangle spans (4,5) up to but not including (20,15): (19,14) is
  // copied and (20,14) stays black.
  ZVG_bitBlt(win, back, 4, 5, 20, 15, 4, 5, 0);
  platform::PresentedFrame f = platform::presentedFrame();
  ASSERT_EQ(f.width, 64);
  EXPECT_EQ(f.at(4, 5), patternAt(4, 5));
  EXPECT_EQ(f.at(19, 14), patternAt(19, 14));
  EXPECT_EQ(f.at(20, 14), 0u);  // outside the rectangle
  // A different format goes through the translated entry.
  ZVGDC* other = ZVG_createMemoryDC(64, 48, 32, &ZVG_pf32ABGR);
  ASSERT_NE(other, nullptr);
  // Only pixel 0 is set, so the check at (0,0) can only see the translated red.
  std::memset(other->surface, 0, size_t(other->bytesPerLine) * 48);
  static_cast<uint32_t*>(other->surface)[0] = 0x000000FF;  // red in ABGR
  ZVG_bitBlt(win, other, 0, 0, 1, 1, 0, 0, 0);
  EXPECT_EQ(platform::presentedFrame().at(0, 0), 0xFF0000u);
  // Twice as large: each source pixel covers two by two.
  ZVG_stretchBlt(win, back, 0, 0, 10, 10, 30, 20, 50, 40);
  f = platform::presentedFrame();
  EXPECT_EQ(f.at(30, 20), patternAt(0, 0));
  EXPECT_EQ(f.at(33, 23), patternAt(1, 1));
  EXPECT_EQ(f.at(49, 39), patternAt(9, 9));
}

TEST_F(WinDCTest, TheDIBDriverContextShowsTheSurface) {
  ZVGDC* mem = ZVG_createMemoryDC(16, 8, 16, &ZVG_pf16);
  ASSERT_NE(mem, nullptr);
  // Only the top five red bits are checked, because how 565 red widens to eight bits is not fixed
  // here.
  static_cast<uint16_t*>(mem->surface)[3] = 0xF800;  // red at (3, 0)
  ZVGHandle gdc = ZVG_createDIBDriverDC(mem);
  ASSERT_NE(gdc, 0);
  EXPECT_EQ(ZVG_createDIBDriverDC(mem), gdc);  // once per DC
  platform::Dc win = platform::getDc(window);
  platform::bitBlt(win, 0, 0, 16, 8, reinterpret_cast<platform::Dc>(gdc), 0, 0);
  platform::releaseDc(window, win);
  EXPECT_EQ(platform::presentedFrame().at(3, 0) & 0xF80000u, 0xF80000u);
  ZVG_deleteDIBDriverDC(mem);
  EXPECT_EQ(mem->deviceWords99[0], 0);
}

TEST_F(WinDCTest, AMemoryDCOnAGDIBitmapDrawsIntoTheBitmap) {
  platform::Dc screen = platform::getDc(nullptr);
  platform::BitmapInfo info{};
  info.header.width = 16;
  // A negative height asks for rows top-down, so surface row 0 is the top row.
  info.header.height = -8;
  info.header.bitCount = 32;
  void* bits = nullptr;
  platform::Bitmap bmp = platform::createDibSection(screen, info, platform::DIB_RGB_COLORS, &bits);
  platform::releaseDc(nullptr, screen);
  ASSERT_TRUE(bmp && bits);
  const auto handle = reinterpret_cast<ZVGHandle>(bmp);

  // Refused: no surface to draw into, and a bitmap another DC holds; nothing
  // is left behind.
  EXPECT_EQ(ZVG_createMemoryDCEx(16, 8, 32, &ZVG_pf32ARGB, 64, nullptr, handle), nullptr);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
  platform::Dc holder = platform::createCompatibleDc(nullptr);
  // Once the bitmap is selected into another DC, the same otherwise valid request is refused. The
  // empty memory list shows no half-made DC was kept.
  ASSERT_NE(platform::selectBitmap(holder, bmp), nullptr);
  EXPECT_EQ(ZVG_createMemoryDCEx(16, 8, 32, &ZVG_pf32ARGB, 64, bits, handle), nullptr);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
  EXPECT_EQ(ZVG_memoryList(), nullptr);
  // Deleting the holder frees the bitmap, so the next request can take it.
  platform::deleteDc(holder);

  ZVGDC* mem = ZVG_createMemoryDCEx(16, 8, 32, &ZVG_pf32ARGB, 64, bits, handle);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(mem->hwnd, handle);
  ASSERT_NE(mem->hdc, 0);
  EXPECT_EQ(ZVG_getWinDC(mem), mem->hdc);
  EXPECT_EQ(mem->surface, bits);
  EXPECT_FALSE(platform::deleteBitmap(bmp));  // selected into the DC's GDI DC
  ZVG_makeCurrentDC(mem);
  ZVG_setColor(0xFF0000);
  ZVG_fillRectClipped(3, 2, 4, 3);
  ZVG_makeCurrentDC(nullptr);
  platform::Dc win = platform::getDc(window);
  platform::bitBlt(win, 0, 0, 16, 8, reinterpret_cast<platform::Dc>(mem->hdc), 0, 0);
  platform::releaseDc(window, win);
  // The top byte is masked off, so only the colour channels are compared.
  EXPECT_EQ(platform::presentedFrame().at(3, 2) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(platform::presentedFrame().at(4, 2) & 0xFFFFFFu, 0u);
  // The GDI DC goes with the memory DC; the bitmap stays the caller's.
  EXPECT_TRUE(ZVG_destroyDC(mem));
  // The bitmap can be deleted only after destroyDC has released it from its GDI DC.
  EXPECT_TRUE(platform::deleteBitmap(bmp));
}

TEST_F(WinDCTest, PaletteRealizationOnAPaletteDesktop) {
  platform::setDesktop(desktop(8, 0, 0, 0));
  ZVGDC* win = ZVG_createWindowedDC(handle());
  ASSERT_NE(win, nullptr);
  ASSERT_EQ(win->bitsPerPixel, 8);
  EXPECT_NE(win->hpal, 0);  // made when the DC was set up in the active window
  ZVGPaletteEntry pal[256];
  // By the checks, the first byte lands in blue and the third in red. pal[100] = {100,155,40,0}
  // shows as red 40 and blue 100.
  for (int i = 0; i < 256; i++) pal[i] = {uint8_t(i), uint8_t(255 - i), 40, 0};
  // A range past the end is cut at entry 255.
  win->r.realizePalette(win, pal, 40, 250, 0);
  win->r.realizePalette(win, pal, 256, 0, -1);
  platform::PaletteEntry sys[256];
  platform::Dc screen = platform::getDc(nullptr);
  platform::getSystemPaletteEntries(screen, 0, 256, sys);
  EXPECT_EQ(sys[100].red, 40);
  EXPECT_EQ(sys[100].blue, 100);
  // Entry 0 stays black instead of taking pal[0]'s colour, so the low end of the system palette is
  // not overwritten.
  EXPECT_EQ(sys[0], (platform::PaletteEntry{0, 0, 0, 0}));
  // Inactive: nothing changes.
  platform::Window other =
      platform::createWindow(0, "ZVGTestWindow", "other", platform::WS_POPUP, 0, 0, 8, 8);
  // Bringing another window to the front makes the DC's window inactive for the next realization.
  platform::setForegroundWindow(other);
  const ZVGHandle before = win->hpal;
  for (auto& p : pal) p = {1, 2, 3, 0};
  win->r.realizePalette(win, pal, 256, 0, -1);
  EXPECT_EQ(win->hpal, before);
  platform::getSystemPaletteEntries(screen, 100, 1, sys);
  // Entry 100 still holds red 40 from the earlier realization, not the 3 just offered.
  EXPECT_EQ(sys[0].red, 40);
  platform::releaseDc(nullptr, screen);
  // The colour table of an 8-bit memory DC keeps the static colours.
  ZVGDC* mem = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ASSERT_NE(mem, nullptr);
  // A count of 300 exceeds the 256-entry table.
  mem->r.realizePalette(mem, pal, 300, 0, 0);
  platform::RgbQuad table[256];
  ASSERT_EQ(platform::getDibColorTable(reinterpret_cast<platform::Dc>(mem->hdc), 0, 256, table),
            256);
  auto statics = platform::staticSystemColors();
  EXPECT_EQ(table[255].red, statics[19].red);
  // The top entry keeps the last static colour, while the middle entries take the caller's
  // palette.
  EXPECT_EQ(table[128], (platform::RgbQuad{1, 2, 3, 0}));
}

TEST_F(WinDCTest, DesktopModesAreWideDistinctAndCapped) {
  platform::setDisplayModeList({{320, 200, 8, 0},
                                {640, 480, 8, 0},
                                {639, 480, 16, 0},
                                {640, 480, 8, 0},
                                {800, 600, 16, 0},
                                {640, 480, 32, 0}});
  ZVG_dibEnumDisplayModes();
  // Of the six modes, those narrower than 640 are dropped (320x200 and 639x480), and the repeated
  // 640x480x8 counts once. The remaining three keep list order.
  ASSERT_EQ(ZVG_dibModeCount(), 3);
  EXPECT_EQ(ZVG_dibModes()[0].width, 640);
  EXPECT_EQ(ZVG_dibModes()[1].bits, 16);
  EXPECT_EQ(ZVG_dibModes()[2].bits, 32);
  ZVGModeRow table[4] = {};
  EXPECT_TRUE(ZVG_dibAddMode(table, 2, 9, 799, 599, 16, 5));
  EXPECT_EQ(table[2].driver, 9);
  // The row takes the driver number, but pages is stored as 1, not the 5 passed in.
  EXPECT_EQ(table[2].pages, 1);
  // 320x200x8 was filtered out, so the request fails and row 3 stays zeroed.
  EXPECT_FALSE(ZVG_dibAddMode(table, 3, 9, 319, 199, 8, 5));
  EXPECT_EQ(table[3].driver, 0);

  // More distinct modes than the list holds.
  ZVG_dibResetModes();
  std::vector<platform::DisplaySettings> many;
  for (int i = 0; i < 100; i++) many.push_back({640 + i, 480, 16, 0});
  platform::setDisplayModeList(many);
  ZVG_dibEnumDisplayModes();
  EXPECT_EQ(ZVG_dibModeCount(), ZVG_MAX_DESKTOP_MODES);
  // The first modes in list order fill the table, and the rest are dropped.
  EXPECT_EQ(ZVG_dibModes()[ZVG_MAX_DESKTOP_MODES - 1].width, 640 + ZVG_MAX_DESKTOP_MODES - 1);
}

}  // namespace

namespace {

TEST_F(WinDCTest, FullScreenDIBOutputChangesOnlyTheStandInMode) {
  ZVGDC dc{};
  dc.maxX = 799;
  dc.maxY = 599;
  dc.bitsPerPixel = 16;
  // The desktop switches to the DC's 800x600 at 16 bits, and the DC takes the 565 format.
  ZVG_dibStartFullScreen(&dc);
  ASSERT_NE(ZVG_state.fullScreenWindow, 0);
  auto fs = reinterpret_cast<platform::Window>(ZVG_state.fullScreenWindow);
  EXPECT_EQ(platform::windowText(fs), "ZVG Fullscreen Application");
  EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DIB);
  EXPECT_TRUE(ZVG_platformState.fullScreenActive);
  EXPECT_EQ(platform::currentDesktop().width, 800);
  EXPECT_EQ(platform::currentDesktop().format.bits, 16);
  EXPECT_TRUE(platform::displayFullScreen());
  EXPECT_TRUE(sameFormat(dc.pf, ZVG_pf16));
  EXPECT_EQ(ZVG_mouseScale.screenWidth, 800);
  EXPECT_EQ(ZVG_getEventWindow(), ZVG_state.fullScreenWindow);
  EXPECT_TRUE(platform::screenSaverRunning());  // keeps the switch keys from the system
  // The DC's GDI DC came from the full-screen window, so it is released to that window.
  platform::releaseDc(fs, reinterpret_cast<platform::Dc>(dc.hdc));
  // A windowed DC brings the desktop back first.
  ZVGDC* win = ZVG_createWindowedDC(handle());
  ASSERT_NE(win, nullptr);
  EXPECT_FALSE(platform::isWindow(fs));
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
  // Creating the windowed DC destroys the full-screen window, restores the 1024-wide 32-bit
  // desktop, clears the mouse scale and turns the switch off.
  EXPECT_EQ(platform::currentDesktop().width, 1024);
  EXPECT_FALSE(platform::displayFullScreen());
  EXPECT_EQ(ZVG_mouseScale.screenWidth, 0);
  EXPECT_EQ(win->bitsPerPixel, 32);
  EXPECT_FALSE(platform::screenSaverRunning());
}

TEST_F(WinDCTest, TheScreenSaverSwitchFollowsTheDIBDisplayMode) {
  ZVGDC dc{};
  dc.maxX = 639;
  dc.maxY = 479;
  dc.bitsPerPixel = 13;  // no desktop mode has it: refused, the switch stays off
  // A refused mode leaves the switch off, just as it was.
  EXPECT_FALSE(ZVG_dibSetDisplayMode(&dc));
  EXPECT_FALSE(platform::screenSaverRunning());
  dc.bitsPerPixel = 15;
  ASSERT_TRUE(ZVG_dibSetDisplayMode(&dc));
  EXPECT_TRUE(platform::screenSaverRunning());
  // Restoring the display mode turns the switch back off.
  ZVG_dibRestoreDisplayMode(false);
  EXPECT_FALSE(platform::screenSaverRunning());
  // The suspend path reaches it through the installed layer.
  ZVG_platform().setScreenSaverRunning(true);
  EXPECT_TRUE(platform::screenSaverRunning());
  ZVG_platform().setScreenSaverRunning(false);
  EXPECT_FALSE(platform::screenSaverRunning());
}

}  // namespace

namespace {

// A DIB section the system hands out without pixels cannot carry a memory
// DC: the DC is refused and every object made on the way is given back.
TEST_F(WinDCTest, ASectionWithoutPixelsLeavesNothingBehind) {
  const platform::GdiObjectCounts before = platform::gdiObjectCounts();
  // From here, DIB sections are created without pixel memory.
  platform::setDibSectionsWithoutBits(true);
  for (int32_t bits : {8, 16, 32}) {
    EXPECT_EQ(ZVG_createMemoryDC(32, 16, bits, nullptr), nullptr) << bits;
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_MEMORY) << bits;
    // After each refusal the object counts match the snapshot, so nothing made on the way was
    // kept.
    EXPECT_EQ(platform::gdiObjectCounts(), before) << bits;
  }
  EXPECT_EQ(ZVG_memoryList(), nullptr);
  platform::setDibSectionsWithoutBits(false);
  ZVGDC* dc = ZVG_createMemoryDC(32, 16, 32, nullptr);
  ASSERT_NE(dc, nullptr);
  // A successful memory DC adds exactly one bitmap, and destroying it returns the counts to the
  // snapshot.
  EXPECT_EQ(platform::gdiObjectCounts().bitmaps, before.bitmaps + 1);
  ZVG_destroyDC(dc);
  EXPECT_EQ(platform::gdiObjectCounts(), before);
}

// A windowed DC on a palette desktop gives back its palette with its GDI DC.
TEST_F(WinDCTest, AWindowedDCGivesBackItsPalette) {
  platform::setDesktop(desktop(8, 0, 0, 0));
  const platform::GdiObjectCounts before = platform::gdiObjectCounts();
  ZVGDC* dc = ZVG_createWindowedDC(handle());
  ASSERT_NE(dc, nullptr);
  ZVG_realizePalette(dc, 256, 0, 0);
  EXPECT_NE(dc->hpal, 0);
  // Realizing adds exactly one palette object, which destroyDC must give back.
  EXPECT_EQ(platform::gdiObjectCounts().palettes, before.palettes + 1);
  ZVG_destroyDC(dc);
  EXPECT_EQ(platform::gdiObjectCounts(), before);
}

}  // namespace
