// The DirectDraw display support and the full-screen drivers over the
// DirectDraw and window stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/ddraw_state.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/ddraw_support.h"
#include "frontend/gfx/drivers/fullscreen_drivers.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/windc.h"
#include "platform/ddraw/ddraw.h"
#include "tests/frontend/gfx/window_fixture.h"

namespace {

using namespace platform;

class FullScreenTest : public gfxtest::WindowTest {
 protected:
  void SetUp() override {
    resetDirectDraw();
    selectAdapterProfile("default");
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    resetDirectDraw();
  }
  // Registers the DirectDraw (and full-screen DIB) drivers and detects.
  bool detect(int32_t preferred = -1, bool dib = false) {
    ZVG_registerHardwareDrivers(0, 1, 0, 0, 0, 0, 0, dib ? 1 : 0);
    // -1 lets detection pick the driver class. The mode is passed back untouched, as the detection
    // test checks.
    int32_t driver = preferred, mode = -1;
    return ZVG_init(&driver, &mode, nullptr);
  }
  // Sets the mode first and returns nullptr if it is refused. A buffers value of -1 makes a
  // mode-only start with no surfaces.
  ZVGDC* open(int32_t mode, int32_t buffers, int32_t refresh = -1) {
    if (!ZVG_setMode(mode)) return nullptr;
    return ZVG_createDisplayDCEx(-1, -1, buffers, 0, refresh);
  }
  static std::vector<std::string> recorded(const char* prefix) {
    std::vector<std::string> out;
    // rfind(prefix, 0) == 0 is a prefix test on each recorded call.
    for (const std::string& line : ddRecordedCalls())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  static int count(const char* prefix) { return static_cast<int>(recorded(prefix).size()); }
};

DdSurfaceDesc modeDesc(int w, int h, int depth, int pitch, bool modeX = false) {
  DdSurfaceDesc d;
  d.width = w;
  d.height = h;
  d.pixelFormat = ddFormatForDepth(depth);
  d.pitch = pitch;
  d.caps = modeX ? DDSCAPS_MODEX : 0;
  return d;
}

// Each accepted mode returns 1 to go on and appends one entry. The pitch is corrected: 320 for an
// 8-bit 640-wide mode becomes 640, and a zero or negative pitch becomes the width times the bytes
// per pixel.
TEST_F(FullScreenTest, TheModeCallbackListsClassifiesAndCorrectsPitches) {
  ZVG_dd.modeCount = 0;
  struct Case {
    DdSurfaceDesc desc;
    uint32_t pitch;
    int bits, formatClass;
  };
  // Describes an RGB mode by its channel masks. These cases check how the masks' order picks the
  // format class.
  auto rgb = [](int bits, uint32_t red, uint32_t green, uint32_t blue) {
    DdSurfaceDesc d = modeDesc(640, 480, 32, 0);
    d.pixelFormat = {DDPF_RGB, bits, red, green, blue, 0};
    d.pitch = 640 * bits / 8;
    return d;
  };
  const Case cases[] = {
      {modeDesc(640, 480, 15, 1280), 1280, 15, 0},   // red 0x7C00: 15 bits
      {modeDesc(640, 480, 16, 1280), 1280, 16, 1},
      {modeDesc(640, 480, 8, 320), 640, 8, 2},       // a plane's pitch doubled
      {modeDesc(640, 480, 16, 0), 1280, 16, 1},      // no pitch: the row size
      {modeDesc(640, 480, 16, -4), 1280, 16, 1},
      {rgb(24, 0xFF0000, 0xFF00, 0xFF), 1920, 24, 2},
      {rgb(24, 0xFF, 0xFF00, 0xFF0000), 1920, 24, 3},
      {rgb(32, 0xFF0000, 0xFF00, 0xFF), 2560, 32, 4},
      {rgb(32, 0xFF, 0xFF00, 0xFF0000), 2560, 32, 5},
      {rgb(32, 0xFF000000, 0xFF0000, 0xFF00), 2560, 32, 6},
      {rgb(32, 0xFF00, 0xFF0000, 0xFF000000), 2560, 32, 7},
  };
  for (const Case& c : cases) {
    const int32_t before = ZVG_dd.modeCount;
    EXPECT_EQ(ZVG_ddEnumModeCallback(c.desc, nullptr), 1);
    ASSERT_EQ(ZVG_dd.modeCount, before + 1);
    const ZVGDDMode& m = ZVG_dd.modes[before];
    EXPECT_EQ(m.bytesPerLine, c.pitch) << before;
    EXPECT_EQ(m.bits, c.bits) << before;
    EXPECT_EQ(m.formatClass, c.formatClass) << before;
  }
  // Mode X never enters; the 71st mode stops the enumeration.
  const int32_t listed = ZVG_dd.modeCount;
  // Mode X still returns 1, so enumeration goes on, but no entry is added.
  EXPECT_EQ(ZVG_ddEnumModeCallback(modeDesc(320, 240, 8, 80, true), nullptr), 1);
  EXPECT_EQ(ZVG_dd.modeCount, listed);
  while (ZVG_dd.modeCount < ZVG_DD_MAX_MODES)
    ASSERT_EQ(ZVG_ddEnumModeCallback(modeDesc(800, 600, 16, 1600), nullptr), 1);
  EXPECT_EQ(ZVG_ddEnumModeCallback(modeDesc(800, 600, 16, 1600), nullptr), 0);
  EXPECT_EQ(ZVG_dd.modeCount, ZVG_DD_MAX_MODES);
}

// The page count is the video memory divided by the page size, capped at 8. For example, (4 MB -
// 8192) / 655360 = 6.38 gives 6, and 16 MB gives 25 but expects 8. Without multi pages a single
// page is expected, with flag 0x800.
TEST_F(FullScreenTest, AddingAModeCountsPagesInTheVideoMemory) {
  ZVG_dd.modeCount = 1;
  ZVG_dd.modes[0] = {640, 480, 1280, 16, 1};
  struct Case {
    uint32_t memory, caps;
    bool multi, added;
    int pages;
    uint32_t flags;
  };
  const uint32_t mb = 1024 * 1024;
  const Case cases[] = {
      {4 * mb - 8192, 0, true, true, 6, 0x1},
      {4 * mb - 8192, 0, false, true, 1, 0x800},
      {16 * mb, 0, true, true, 8, 0x1},
      {4 * mb, DDCAPS_BANKSWITCHED, true, true, 6, 0},
      {4 * mb, DDCAPS_BLT, true, true, 6, 0x401},
      {655360, 0, true, true, 1, 0x1},
      {655359, 0, true, false, 0, 0},  // not one page: no row
      {0, 0, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    ZVG_platformState.videoMemory = c.memory;
    ZVG_dd.caps.caps = c.caps;
    ZVGModeRow table[ZVG_NUM_MODES];
    // The table is reset each case so a refused add can be seen as no driver in row 49.
    std::fill(std::begin(table), std::end(table), ZVGModeRow{ZVG_NO_DRIVER, 0, 0});
    // A copy of the 640x480 16-bit record, which the add fills in.
    ZVGModeRecord rec = *ZVG_fullScreenModeRecord(false, 49);
    EXPECT_EQ(ZVG_ddAddMode(table, 49, ZVG_DRV_DDRAW16, &rec, c.multi), c.added) << c.memory;
    if (!c.added) {
      EXPECT_EQ(table[49].driver, ZVG_NO_DRIVER);
      continue;
    }
    // 655360 is the 1280 x 480 = 614400-byte page rounded up to a multiple of 65536.
    EXPECT_EQ(rec.pageSize, 655360);
    EXPECT_EQ(rec.bytesPerLine, 1280);
    EXPECT_EQ(rec.layout[1], 11);  // 5-6-5
    EXPECT_EQ(table[49].driver, ZVG_DRV_DDRAW16);
    EXPECT_EQ(table[49].pages, c.pages) << c.memory;
    EXPECT_EQ(table[49].flags, c.flags) << c.memory;
  }
  // No 15-bit mode is listed, so the 15-bit record finds nothing.
  ZVGModeRecord rec15 = *ZVG_fullScreenModeRecord(false, 34);
  ZVGModeRow table[ZVG_NUM_MODES] = {};
  EXPECT_FALSE(ZVG_ddAddModeMulti(table, 34, ZVG_DRV_DDRAW16, &rec15));
}

TEST_F(FullScreenTest, DetectionFollowsTheHardwareAndThePreferredClass) {
  struct Case {
    const char* profile;
    int32_t preferred;
    bool detected;
    int32_t driverClass;
    int32_t mode;  // a mode DDRAW offers, or -1 for none
  };
  const Case cases[] = {
      {"default", -1, true, ZVG_CLASS_DDRAW_3D, 49},
      {"no3d", -1, true, ZVG_CLASS_DDRAW_ACCEL, 49},
      {"plain2d", -1, true, ZVG_CLASS_DDRAW, 49},
      {"hw555", -1, true, ZVG_CLASS_DDRAW_ACCEL, 34},
      {"nohw", -1, false, 0, -1},
      {"default", 5, false, 0, -1},
      {"default", 6, true, ZVG_CLASS_DDRAW_3D, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.preferred));
    // Rebuilds the fixture for each adapter profile; the fixture's own TearDown ends the last one.
    TearDown();
    resetDirectDraw();
    selectAdapterProfile(c.profile);
    WindowTest::SetUp();
    ZVG_registerHardwareDrivers(0, 1, 0, 0, 0, 0, 0, 0);
    int32_t driver = c.preferred, mode = -1;
    // A preferred class of 5 is refused, and 6 gives the 3D class on the default adapter.
    EXPECT_EQ(ZVG_init(&driver, &mode, nullptr), c.detected);
    if (!c.detected) continue;
    EXPECT_EQ(driver, c.driverClass);
    // Flag 0x400 is expected exactly when the detected class is 7 or higher.
    EXPECT_EQ(ZVG_modeTable()[c.mode].flags & 0x400, c.driverClass >= 7 ? 0x400u : 0u);
    EXPECT_NE(ZVG_modeTable()[c.mode].driver, ZVG_NO_DRIVER);
    EXPECT_EQ(mode, -1);  // the suggested mode is not touched
  }
  // 5-5-5 hardware satisfies the 15-bit modes, not the 16-bit ones.
  EXPECT_EQ(ZVG_modeTable()[49].driver, ZVG_DRV_DDRAW16);
}

TEST_F(FullScreenTest, DetectionSucceedsWithoutAnyListedModeAndDibOffersOnly640Up) {
  // This adapter lists only 720x576x16, which no standard mode matches. Detection still succeeds,
  // and only the full-screen DIB drivers fill rows.
  AdapterProfile odd{"odd", {{"display", "Display", std::nullopt, DDCAPS_BLT, 0, 4 << 20,
                              {{720, 576, 16, false}}, {}}}};
  installAdapterProfile(odd);
  ASSERT_TRUE(detect(-1, true));
  for (int32_t m = 11; m <= 85; m++) {
    const uint8_t d = ZVG_modeTable()[m].driver;
    EXPECT_TRUE(d == ZVG_NO_DRIVER || (d >= ZVG_DRV_FDIB8 && d <= ZVG_DRV_FDIB32)) << m;
    int32_t w = 0, h = 0, bits = 0;
    // The resolution is asked for every mode but checked only where a driver was given.
    ZVG_modeResolution(m, &w, &h, &bits);
    if (d != ZVG_NO_DRIVER) {
      EXPECT_GE(w, 640) << m;
    }
  }
}

TEST_F(FullScreenTest, ErrorNamesCoverTheHundredCodes) {
  std::set<std::string> names;
  // Scans the DirectDraw code range and adds five generic codes. Because the names go into a set,
  // a name shared by several codes is counted once.
  for (uint32_t code = 0x88760000u; code < 0x88760300u; code++) {
    const std::string n = ZVG_ddErrorName(code);
    if (n != "Unknown error code") names.insert(n);
  }
  for (uint32_t code : {0x80004005u, 0x8007000Eu, 0x80070057u, 0x80004001u, 0x800401F0u})
    names.insert(ZVG_ddErrorName(code));
  EXPECT_EQ(names.size(), 100u);
  for (const std::string& n : names) EXPECT_EQ(n.rfind("DDERR_", 0), 0u) << n;
  EXPECT_STREQ(ZVG_ddErrorName(0), "Unknown error code");
  EXPECT_STREQ(ZVG_ddErrorName(DDERR_SURFACELOST), "DDERR_SURFACELOST");
  EXPECT_STREQ(ZVG_ddErrorName(DDERR_OUTOFVIDEOMEMORY), "DDERR_OUTOFVIDEOMEMORY");
  EXPECT_STREQ(ZVG_ddErrorName(DDERR_INVALIDPARAMS), "DDERR_INVALIDPARAMS");
}

TEST_F(FullScreenTest, TheVgaDefaultPaletteIsTheBiosOne) {
  // Spot checks of the 256-entry table; its last 8 entries repeat entries 8 to 15.
  const ZVGPaletteEntry* p = ZVG_vgaDefaultPalette256();
  auto rgb = [&](int i) { return std::vector<int>{p[i].red, p[i].green, p[i].blue}; };
  EXPECT_EQ(rgb(6), (std::vector<int>{168, 84, 0}));
  EXPECT_EQ(rgb(9), (std::vector<int>{84, 84, 252}));
  EXPECT_EQ(rgb(17), (std::vector<int>{20, 20, 20}));
  EXPECT_EQ(rgb(19), (std::vector<int>{44, 44, 44}));
  EXPECT_EQ(rgb(31), (std::vector<int>{252, 252, 252}));
  EXPECT_EQ(rgb(32), (std::vector<int>{0, 0, 252}));
  EXPECT_EQ(rgb(40), (std::vector<int>{252, 0, 0}));
  EXPECT_EQ(rgb(56), (std::vector<int>{124, 124, 252}));
  EXPECT_EQ(rgb(104), (std::vector<int>{0, 0, 112}));
  EXPECT_EQ(rgb(247), (std::vector<int>{44, 48, 64}));
  for (int i = 0; i < 8; i++) EXPECT_EQ(rgb(248 + i), rgb(8 + i));
}

TEST_F(FullScreenTest, AStartTakesTheRecordedSteps) {
  ASSERT_TRUE(detect());
  ddClearRecording();
  ddSetRecording(true);
  // These faults refuse a 75 Hz display mode, so the driver retries at its own rate.
  ddSetFaults({75, true, 0});
  ZVGDC* dc = open(19, 3, 75);
  ddSetRecording(false);
  ASSERT_NE(dc, nullptr) << ZVG_result();
  EXPECT_EQ(recorded("SetCooperativeLevel"),
            std::vector<std::string>{"SetCooperativeLevel 0x11 -> 00000000"});
  const auto modes = recorded("SetDisplayMode");
  ASSERT_EQ(modes.size(), 2u);  // refused at 75 Hz, then at the driver's rate
  EXPECT_NE(modes[0].find("88760078"), std::string::npos);
  EXPECT_NE(modes[1].find("-> 00000000"), std::string::npos);
  const auto creates = recorded("CreateSurface");
  // Two create calls give three surfaces, and maxPage is the number of buffers minus 1.
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_NE(creates[0].find("caps=0x4218"), std::string::npos);
  EXPECT_NE(creates[1].find("caps=0x218"), std::string::npos);
  EXPECT_EQ(recorded("CreatePalette"), std::vector<std::string>{"CreatePalette caps=0x44 -> 00000000"});
  EXPECT_EQ(ZVG_dd.surfaceCount, 3);
  EXPECT_EQ(dc->maxPage, 2);
  EXPECT_EQ(dc->bitsPerPixel, 8);
  EXPECT_EQ(dc->type, ZVG_DC_DISPLAY);
  EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DDRAW);
  EXPECT_NE(ZVG_state.fullScreenWindow, 0);
  auto* rec = static_cast<ZVGDDDeviceRecord*>(dc->v);
  EXPECT_EQ(rec->driverWords1[0], 256);
  EXPECT_EQ(rec->driverWords1[1], 1);
  EXPECT_EQ(rec->makeOffscreenDC, ZVG_ddMakeOffscreenDC);
  EXPECT_EQ(dc->flags & 0x1C80u, 0x1C80u);  // fill, blit and both keys
  // The VGA default palette went to the hardware.
  DdPaletteEntry e[256];
  ASSERT_EQ(paletteGetEntries(ZVG_dd.palette, 0, e), DD_OK);
  // Entry 9 is {84, 84, 252} in the VGA default table checked above.
  EXPECT_EQ(e[9].blue, 252);
  // Exit releases the primary surface and leaves full screen.
  ZVG_exit();
  EXPECT_EQ(ZVG_dd.primary, DdSurface::none);
  EXPECT_FALSE(displayFullScreen());
}

TEST_F(FullScreenTest, AModeOnlyStartMakesNoSurface) {
  ASSERT_TRUE(detect());
  ddClearRecording();
  ddSetRecording(true);
  ZVGDC* dc = open(49, -1);
  ddSetRecording(false);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(count("CreateSurface"), 0);
  EXPECT_EQ(count("SetDisplayMode"), 1);
  EXPECT_EQ(ZVG_dd.surfaceCount, 0);
  EXPECT_TRUE(ZVG_dd.modeOnlyStart);
}

TEST_F(FullScreenTest, StartFailuresShowTheirMessageAndFailTheDC) {
  // Another program holds the exclusive level.
  ASSERT_TRUE(detect());
  // A second DirectDraw object takes the exclusive full-screen level on its own window, so this
  // start's SetCooperativeLevel fails.
  DirectDraw other{};
  ASSERT_EQ(directDrawCreate(nullptr, other), DD_OK);
  registerWindowClass("Other", 0, gfxtest::plainProc);
  Window w = createWindow(0, "Other", "other", WS_POPUP, 0, 0, 10, 10);
  ASSERT_EQ(ddSetCooperativeLevel(other, w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(open(49, 2), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ZVG DirectDraw failure: SetCooperativeLevel failed "
                     "(DDERR_EXCLUSIVEMODEALREADYSET)!"),
            std::string::npos)
      << err;
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_MODE_NOT_SUPPORTED);
  EXPECT_EQ(ZVG_state.fullScreenWindow, 0);
  ddRelease(other);

  // Video memory for no chain: the display mode goes back.
  ZVG_exit();
  resetDirectDraw();
  selectAdapterProfile("lowvram");
  ZVG_resetPlatform();
  ASSERT_TRUE(detect());
  ASSERT_NE(ZVG_modeTable()[51].driver, ZVG_NO_DRIVER);
  ddClearRecording();
  ddSetRecording(true);
  testing::internal::CaptureStderr();
  // Eight 1024 x 768 x 16 pages do not fit. After two CreateSurface attempts the mode is restored
  // once and full screen ends.
  EXPECT_EQ(open(51, 8), nullptr);  // 1024x768x16, eight pages
  err = testing::internal::GetCapturedStderr();
  ddSetRecording(false);
  EXPECT_NE(err.find("CreateSurface failed (DDERR_OUTOFVIDEOMEMORY)!"), std::string::npos) << err;
  EXPECT_EQ(count("CreateSurface"), 2);
  EXPECT_EQ(count("RestoreDisplayMode"), 1);
  EXPECT_FALSE(displayFullScreen());
}

TEST_F(FullScreenTest, AShortChainEndsTheStartInsteadOfLooping) {
  ASSERT_TRUE(detect());
  // This fault leaves the flip chain short. The start must fail after a few enumerations instead
  // of searching the chain forever.
  ddSetFaults({0, false, 1});
  ddClearRecording();
  ddSetRecording(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(open(49, 3), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ddSetRecording(false);
  EXPECT_NE(err.find("ZVG DirectDraw failure"), std::string::npos) << err;
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_MODE_NOT_SUPPORTED);
  EXPECT_EQ(count("RestoreDisplayMode"), 1);
  EXPECT_LE(count("EnumAttachedSurfaces"), 3);
  // More buffers than the lists hold are refused outright.
  ddSetFaults({});
  EXPECT_EQ(open(49, 9), nullptr);
  // The failed starts gave their record back: the next DC is its only user.
  ZVGDC* dc = open(49, 2);
  ASSERT_NE(dc, nullptr);
  // A use count of 1 shows that neither failed start left a reference on the shared record.
  EXPECT_EQ(dc->v->useCount, 1u);
}

TEST_F(FullScreenTest, AFlipToUnknownMemoryKeepsThePages) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(49, 3);
  ASSERT_NE(dc, nullptr);
  DdSurface before[3];
  std::copy(ZVG_dd.surfaces, ZVG_dd.surfaces + 3, before);
  uint8_t other = 0;
  // Points page 2's address at a local byte that no surface owns.
  ZVG_dd.addresses[2] = &other;  // as if the start had seen other memory
  testing::internal::CaptureStderr();
  ZVG_setVisualPage(dc, 1, 0);
  ZVG_setVisualPage(dc, 2, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  // Neither flip changed the surface list.
  EXPECT_TRUE(std::equal(before, before + 3, ZVG_dd.surfaces));
  // Logged once.
  const size_t first = err.find("unknown addresses");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("unknown addresses", first + 1), std::string::npos) << err;
}

TEST_F(FullScreenTest, FlipsFollowThePagesMemory) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(49, 3);
  ASSERT_NE(dc, nullptr);
  uint8_t* pages[3];
  std::copy(ZVG_dd.addresses, ZVG_dd.addresses + 3, pages);
  // Before each flip the active page is moved off the page to be shown. Active page i must always
  // draw into pages[i], whatever has been flipped.
  for (int32_t visual : {1, 2, 0, 2}) {
    for (int32_t active = 0; active < 3; active++) {
      ZVG_setActivePage(dc, active);
      EXPECT_EQ(dc->surface, pages[active]) << visual << " " << active;
    }
    ZVG_setActivePage(dc, (visual + 1) % 3);
    ZVG_setVisualPage(dc, visual, 0);
    // The front buffer now holds the page's memory; drawing stays on its page.
    EXPECT_EQ(surfaceMemory(ZVG_dd.primary).bits, pages[visual]);
    EXPECT_EQ(dc->surface, pages[(visual + 1) % 3]);
    // Flipping moves memory only into the front buffer; each page's own surface keeps its memory.
    for (int32_t i = 0; i < 3; i++) EXPECT_EQ(surfaceMemory(ZVG_dd.surfaces[i]).bits, pages[i]);
  }
}

TEST_F(FullScreenTest, TwoPagesDrawOnTheHiddenOneAndShowItByFlipping) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(49, 2);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(dc);
  ZVG_setActivePage(dc, 1);
  ZVG_setColor(0xF800);
  ZVG_fillRectClipped(0, 0, 640, 480);
  const DisplayMode mode = displayMode();
  EXPECT_EQ(mode.width, 640);
  ZVG_setVisualPage(dc, 1, 0);
  uint16_t shown;
  // Row 100, byte offset 200 is pixel 100 in this 16-bit mode.
  std::memcpy(&shown, displayFrame() + 100 * displayPitch() + 200, 2);
  EXPECT_EQ(shown, 0xF800);
}

TEST_F(FullScreenTest, ALostSurfaceIsRestoredAndTheCallRepeated) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(49, 2);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(dc);
  ddMakeAllSurfacesLost();
  ZVG_setColor(0x07E0);
  ZVG_line(0, 0, 10, 0);
  // The draw restored the lost surfaces: DD_OK means the primary is no longer lost.
  EXPECT_EQ(surfaceIsLost(ZVG_dd.primary), DD_OK);
  uint16_t v;
  // Byte offset 4 of row 0 is pixel 2, which the line covers.
  std::memcpy(&v, static_cast<uint8_t*>(dc->surface) + 4, 2);
  EXPECT_EQ(v, 0x07E0);
}

TEST_F(FullScreenTest, APaletteRangeWaitsOnceAndSetsOnlyItsEntries) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(19, 1);
  ASSERT_NE(dc, nullptr);
  DdPaletteEntry before[256];
  ASSERT_EQ(paletteGetEntries(ZVG_dd.palette, 0, before), DD_OK);
  ZVGPaletteEntry pal[256];
  for (int i = 0; i < 256; i++) pal[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
  ddClearRecording();
  ddSetRecording(true);
  const int waits = ddVerticalBlankWaits();
  // Cleared so the realize has no GDI context to recolour; the next test stores one there through
  // ZVG_createDIBDriverDC.
  dc->deviceWords99[0] = 0;
  ZVG_ddRealizePalette(dc, pal, 16, 16, 1);
  ddSetRecording(false);
  EXPECT_EQ(ddVerticalBlankWaits(), waits + 1);
  EXPECT_EQ(recorded("SetEntries"), std::vector<std::string>{"SetEntries 16+16 -> 00000000"});
  DdPaletteEntry after[256];
  ASSERT_EQ(paletteGetEntries(ZVG_dd.palette, 0, after), DD_OK);
  for (int i = 0; i < 256; i++) {
    if (i >= 16 && i < 32) {
      // Each written entry reverses the order of the three colour values and ends with 1. Entries
      // outside 16 to 31 keep their earlier values.
      EXPECT_EQ(after[i], (DdPaletteEntry{7, uint8_t(255 - i), uint8_t(i), 1})) << i;
    } else {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  // A range past the end is cut at 256.
  ZVG_ddRealizePalette(dc, pal, 100, 200, 0);
  ASSERT_EQ(paletteGetEntries(ZVG_dd.palette, 0, after), DD_OK);
  EXPECT_EQ(after[255].red, 7);
}

TEST_F(FullScreenTest, ARealizedPaletteThenRecoloursTheDCsGdiContext) {
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(19, 1);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(dc->palette, nullptr);
  ASSERT_NE(ZVG_createDIBDriverDC(dc), 0);
  const Dc context = reinterpret_cast<Dc>(dc->deviceWords99[0]);
  // The DC's own table differs from the range handed in; the context gets
  // the DC's whole table (escape 43), not just the range.
  ZVGPaletteEntry pal[256];
  for (int i = 0; i < 256; i++) {
    pal[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
    dc->palette[i] = {uint8_t(i ^ 0x5A), 3, uint8_t(255 - i), 0};
  }
  const int waits = ddVerticalBlankWaits();
  ZVG_ddRealizePalette(dc, pal, 16, 16, 1);
  EXPECT_EQ(ddVerticalBlankWaits(), waits + 1);
  RgbQuad table[256];
  ASSERT_EQ(getDibColorTable(context, 0, 256, table), 256);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(table[i], (RgbQuad{uint8_t(i ^ 0x5A), 3, uint8_t(255 - i), 0})) << i;
  DdPaletteEntry entry[1];
  ASSERT_EQ(paletteGetEntries(ZVG_dd.palette, 20, entry), DD_OK);
  // Entry 20 of pal is {20, 235, 7}, stored as {7, 235, 20, 1}.
  EXPECT_EQ(entry[0], (DdPaletteEntry{7, 235, 20, 1}));
  // Without a palette in hand nothing is realized and the context keeps
  // its colours.
  dc->palette[0] = {9, 9, 9, 0};
  ZVG_ddRealizePalette(dc, nullptr, 16, 16, 0);
  ASSERT_EQ(getDibColorTable(context, 0, 1, table), 1);
  // Entry 0 keeps 0 ^ 0x5A = 0x5A from the earlier recolour, not the 9s just written.
  EXPECT_EQ(table[0], (RgbQuad{0x5A, 3, 255, 0}));
  ZVG_deleteDIBDriverDC(dc);
}

TEST_F(FullScreenTest, TheOffscreenDCTakesTheMemoryBelowThePages) {
  selectAdapterProfile("no3d");  // 4 MB
  ASSERT_TRUE(detect());
  ZVGDC* dc = open(49, 2);
  ASSERT_NE(dc, nullptr);
  // A copy of the display DC is the input that becomes the offscreen DC.
  ZVGDC off = *dc;
  // The estimate follows the largest mode (8 MB); this card has 4.
  ZVG_platformState.videoMemory = (4 << 20) - 8192;
  // Every 1280-byte line of the estimate below two pages of 480 lines.
  const int64_t lines = (int64_t{ZVG_platformState.videoMemory} / 1280) - 960;
  ASSERT_EQ(ZVG_ddMakeOffscreenDC(&off), 1);
  EXPECT_EQ(off.type, ZVG_DC_OFFSCREEN);
  EXPECT_EQ(off.maxX, 639);
  EXPECT_EQ(off.maxY + 1, lines);
  EXPECT_EQ(off.dcRect.bottom, off.maxY + 1);
  EXPECT_EQ(off.r.variant[ZVG_VARIANT_SOLID].fillRect, ZVG_ddOffscreenFillRect);
  EXPECT_EQ(off.r.bitBltDC, ZVG_ddOffscreenBitBlt);
  ZVGDC again = *dc;
  // Refused while the first offscreen surface is still held.
  EXPECT_EQ(ZVG_ddMakeOffscreenDC(&again), 0);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_OFFSCREEN_MEM);
  // With part of the memory taken the height shrinks line by line to fit.
  surfaceRelease(ZVG_dd.offscreen);
  ZVG_dd.offscreen = DdSurface::none;
  DdSurfaceDesc eat;
  eat.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  eat.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  eat.width = 640;
  eat.height = 1000;
  DdSurface eaten{};
  // A 640 x 1000 offscreen surface takes part of the card's memory, so the next offscreen DC gets
  // only the lines that remain.
  ASSERT_EQ(ddCreateSurface(ZVG_dd.dd, eat, eaten), DD_OK);
  const DriverProfile* driver = ddDriverProfile(ZVG_dd.dd);
  const int64_t fit = (driver->videoMemory - ddVideoMemoryUsed(driver)) / 1280;
  ZVGDC shrunk = *dc;
  ASSERT_EQ(ZVG_ddMakeOffscreenDC(&shrunk), 1);
  EXPECT_EQ(shrunk.maxY + 1, fit);
  ZVGDC noBlit = *dc;
  noBlit.flags &= ~ZVG_DC_HW_BLT;
  // The offscreen surface from shrunk is still held, yet the result is NO_HW_BLT, so the blit flag
  // is checked before memory.
  EXPECT_EQ(ZVG_ddMakeOffscreenDC(&noBlit), 0);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_HW_BLT);
  // No line left below the pages: -30, never a surface of no height.
  surfaceRelease(ZVG_dd.offscreen);
  ZVG_dd.offscreen = DdSurface::none;
  ZVGDC full = *dc;
  // Exactly two 640 x 480 x 16 pages, which leaves 0 lines below them.
  ZVG_platformState.videoMemory = 1280 * 960;
  EXPECT_EQ(ZVG_ddMakeOffscreenDC(&full), 0);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_OFFSCREEN_MEM);
}

TEST_F(FullScreenTest, TwoDisplayDCsShareOneRecord) {
  ASSERT_TRUE(detect());
  ZVGDC* first = open(49, 2);
  ASSERT_NE(first, nullptr);
  // A second display DC on the current mode, with 2 buffers.
  ZVGDC* second = ZVG_createDisplayDC(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->v, second->v);
  EXPECT_EQ(first->v->useCount, 2u);
  ZVGDriverState* rec = first->v;
  EXPECT_TRUE(ZVG_destroyDC(second));
  EXPECT_EQ(rec->useCount, 1u);
  EXPECT_EQ(first->v, rec);
}

// Each of two display DCs of one device draws through system objects of
// its own: whichever goes first, the other still shows what is copied to
// it, and when both are gone every object is given back.
TEST_F(FullScreenTest, TwoDisplayDCsEachReleaseOnlyTheirOwnObjects) {
  // Registers only the full-screen DIB drivers, so both modes are served by them.
  ZVG_registerHardwareDrivers(0, 0, 0, 0, 0, 0, 0, 1);
  int32_t driver = -1, mode = -1;
  ASSERT_TRUE(ZVG_init(&driver, &mode, nullptr));
  // The GDI object counts before any DC, checked again after each round.
  const GdiObjectCounts before = gdiObjectCounts();
  for (const bool firstGoesFirst : {true, false}) {
    for (const int32_t displayMode : {79, 19}) {
      SCOPED_TRACE(testing::Message() << "mode " << displayMode << (firstGoesFirst ? " first" : " second"));
      ZVGDC* first = open(displayMode, 1);
      ASSERT_NE(first, nullptr) << ZVG_result();
      ZVGDC* second = ZVG_createDisplayDC(1);
      ASSERT_NE(second, nullptr) << ZVG_result();
      EXPECT_EQ(first->v, second->v);
      EXPECT_NE(first->hdc, second->hdc);
      // Realizing on both DCs makes each one set up its own system objects.
      for (ZVGDC* dc : {first, second}) ZVG_realizePalette(dc, ZVG_getPaletteSize(dc), 0, 0);
      ZVG_destroyDC(firstGoesFirst ? first : second);
      ZVGDC* left = firstGoesFirst ? second : first;
      if (displayMode == 79) {
        ZVGDC* back = ZVG_createMemoryDC(640, 480, 32, &left->pf);
        ASSERT_NE(back, nullptr);
        ZVG_makeCurrentDC(back);
        ZVG_setColor(ZVG_rgbColor(back, 0, 0, 255));
        ZVG_fillRectClipped(0, 0, 640, 480);
        ZVG_bitBlt(left, back, 0, 0, 640, 480, 0, 0, 0);
        ZVG_destroyDC(back);
        ASSERT_NE(displayFrame(), nullptr);
        uint32_t px;
        // Pixel (100, 100) at 4 bytes per pixel must be the blue the memory DC filled.
        std::memcpy(&px, displayFrame() + 100 * displayPitch() + 100 * 4, 4);
        EXPECT_EQ(px & 0xFFFFFF, 0x0000FFu) << "the DC left shows its copies";
      } else {
        ZVG_realizePalette(left, ZVG_getPaletteSize(left), 0, 0);
      }
      ZVG_destroyDC(left);
      // Once both DCs are gone the display list is empty and every GDI object has been given back.
      EXPECT_EQ(ZVG_displayList(), nullptr);
      EXPECT_EQ(gdiObjectCounts(), before);
    }
  }
}

TEST_F(FullScreenTest, AFullScreenDibShowsMemoryDCsCopiedToIt) {
  // Without DirectDraw drivers the DIB ones hold the modes.
  ZVG_registerHardwareDrivers(0, 0, 0, 0, 0, 0, 0, 1);
  int32_t driver = -1, mode = -1;
  ASSERT_TRUE(ZVG_init(&driver, &mode, nullptr));
  // Only DirectDraw detection sets the class; the DIB drivers leave -1.
  EXPECT_EQ(driver, -1);  // the driver class is not touched
  EXPECT_EQ(ZVG_modeTable()[79].driver, ZVG_DRV_FDIB32);
  EXPECT_EQ(ZVG_modeTable()[11].driver, ZVG_NO_DRIVER);  // nothing below 640x480
  ZVGDC* dc = open(79, 1);
  ASSERT_NE(dc, nullptr) << ZVG_result();
  EXPECT_EQ(dc->type, ZVG_DC_DISPLAY_DIB);
  EXPECT_EQ(ZVG_state.fullScreenKind, ZVG_FULLSCREEN_DIB);
  ZVGDC* back = ZVG_createMemoryDC(640, 480, 32, &dc->pf);
  ASSERT_NE(back, nullptr);
  ZVG_makeCurrentDC(back);
  ZVG_setColor(ZVG_rgbColor(back, 0, 255, 0));
  ZVG_fillRectClipped(10, 10, 50, 50);
  ZVG_bitBlt(dc, back, 0, 0, 640, 480, 0, 0, 0);
  const DisplayMode& shown = displayMode();
  EXPECT_EQ(shown.width, 640);
  EXPECT_EQ(shown.height, 480);
  ASSERT_NE(displayFrame(), nullptr);
  uint32_t px;
  // Pixel (20, 20) lies inside the green rectangle at 4 bytes per pixel.
  std::memcpy(&px, displayFrame() + 20 * displayPitch() + 20 * 4, 4);
  EXPECT_EQ(px & 0xFFFFFF, 0x00FF00u);
  ZVG_destroyDC(back);
}

// Random public drawing calls on a display DC and on a memory DC of its
// format give the same pixels, with and without the hardware routines.
TEST_F(FullScreenTest, DisplayDrawingEqualsMemoryDrawing) {
  // Each run pairs an adapter profile with a mode: 8-, 16- and 32-bit on full and plain 2D
  // hardware, 24-bit, 5-5-5 and banked.
  const std::pair<const char*, int32_t> runs[] = {
      {"default", 19}, {"default", 49}, {"default", 79}, {"plain2d", 19}, {"plain2d", 49},
      {"plain2d", 79}, {"bgr24", 64},   {"hw555", 34},   {"banked", 49}};
  for (const auto& [profile, mode] : runs) {
    {
      SCOPED_TRACE(std::string(profile) + " mode " + std::to_string(mode));
      TearDown();
      resetDirectDraw();
      selectAdapterProfile(profile);
      WindowTest::SetUp();
      ASSERT_TRUE(detect());
      ZVGDC* dc = open(mode, 2);
      ASSERT_NE(dc, nullptr) << ZVG_result();
      ZVGDC* mem = ZVG_createMemoryDC(640, 480, dc->bitsPerPixel, &dc->pf);
      ASSERT_NE(mem, nullptr);
      // The seed depends on the mode and on whether the profile name starts with 'p', so each run
      // draws a fixed sequence of its own.
      std::mt19937 rng(uint32_t(mode) * 7 + (profile[0] == 'p'));
      auto any = [&](int n) { return int32_t(rng() % uint32_t(n)); };
      struct Op {
        int kind;
        int32_t a[8];
      };
      std::vector<Op> ops;
      // Kinds 0 and 1 are both fills, so fills come twice as often. Coordinates run from -30 to
      // 669 so clipping at every edge is exercised. a[6] is the colour and a[7] the write mode,
      // which is also the blit op.
      for (int i = 0; i < 300; i++) {
        Op op{any(9), {}};
        for (int32_t& v : op.a) v = any(700) - 30;
        op.a[6] = int32_t(rng());
        op.a[7] = any(4);
        ops.push_back(op);
      }
      int lockedCalls = 0;
      // The same operation list is replayed on the display DC and then on the memory DC.
      for (ZVGDC* target : {dc, mem}) {
        ZVG_makeCurrentDC(target);
        for (const Op& op : ops) {
          const int32_t* a = op.a;
          // The colour is cut to the target's largest colour value.
          ZVG_setColor(ZVGColor(a[6]) & target->maxColor);
          ZVG_setWriteMode(a[7]);
          // One in three operations uses a 2 x 3 pen; the rest use the 0 x 0 pen.
          ZVG_setPenSize(a[5] % 3 == 0 ? 2 : 0, a[5] % 3 == 0 ? 3 : 0);
          if (target == dc) {
            ddClearRecording();
            ddSetRecording(true);
          }
          switch (op.kind) {
            case 0:
            case 1:
              ZVG_fillRectClipped(a[0], a[1], a[2], a[3]);
              break;
            case 2:
              ZVG_line(a[0], a[1], a[2], a[3]);
              break;
            case 3:
              ZVG_fillEllipse(a[0], a[1], a[0] + a[4] / 4, a[1] + a[5] / 4);
              break;
            case 4:
              ZVG_ellipse(a[0], a[1], a[0] + a[4] / 4, a[1] + a[5] / 4);
              break;
            case 5: {
              const int32_t pts[] = {a[0], a[1], a[2], a[3], a[4], a[5]};
              ZVG_fillPolygon(3, pts, 0, 0);
              break;
            }
            case 6:
              ZVG_bitBlt(target, target, a[0], a[1], a[0] + a[4] / 3, a[1] + a[5] / 3, a[2], a[3],
                         a[7]);
              break;
            case 7:
              ZVG_pixelCoord(a[0], a[1]);
              break;
            default:
              ZVG_rectOutline(a[0], a[1], a[2], a[3]);
              break;
          }
          if (target == dc) {
            ddSetRecording(false);
            // One lock for each outermost call (an outline is several).
            const int locks = count("Lock");
            if (op.kind != 8) {
              EXPECT_LE(locks, 1) << op.kind;
            }
            lockedCalls += locks;
          }
        }
      }
      EXPECT_GT(lockedCalls, 0);
      ZVG_makeCurrentDC(nullptr);
      const int bytes = (dc->bitsPerPixel + 7) / 8;
      // The display side is read from the drawing surface, one row per pitch, and compared byte
      // for byte with the memory DC over 640 pixels.
      const DdSurfaceMemory shown = surfaceMemory(ZVG_dd.drawing);
      ASSERT_NE(shown.bits, nullptr);
      int differing = 0;
      for (int y = 0; y < 480; y++) {
        const uint8_t* d = shown.bits + size_t(y) * size_t(shown.pitch);
        const uint8_t* m = static_cast<const uint8_t*>(mem->surface) + size_t(y) * size_t(mem->bytesPerLine);
        if (std::memcmp(d, m, size_t(640 * bytes)) != 0) differing++;
      }
      EXPECT_EQ(differing, 0);
      ZVG_destroyDC(mem);
    }
  }
}

}  // namespace
