/*
 * Checks the framework's file search path, PPM texture loading, the statistics overlay and the
 * texture list against the emulated DirectDraw, display, GDI and window layers. SetUp resets those
 * layers and the framework state, creates a DirectDraw object at normal cooperative level, and
 * moves into a fresh temporary directory so that relative file names resolve there. TearDown
 * undoes each step: it clears the search path, the D3DPATH variable, the overlay buffers and the
 * texture file list, so no test sees another's state.
 */
#include "client/render/d3dapp_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/render/d3dapp.h"
#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_overlay.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

class FrameworkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    D3DAppResetState();
    D3DAppFreeSearchPath();
    // LoadPpmTexture needs this object, which the PPM tests pass as d3dappi.lpDD.
    ASSERT_TRUE(D3DAppCreateDirectDraw(0)) << D3DAppLastErrorText();
    ASSERT_EQ(ddSetCooperativeLevel(d3dappi.lpDD, nullptr, DDSCL_NORMAL), DD_OK);
    // Saved so TearDown can return to it before the state resets.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    StatsReleaseBuffers();
    D3DAppSetTextureFiles({});
    D3DAppFreeSearchPath();
    unsetenv("D3DPATH");
    D3DAppResetState();
    resetAll();
  }
  static void resetAll() {
    resetDirectDraw();
    resetGdi();
    resetDisplay();
    resetWindows();
    selectAdapterProfile("default");
  }
  // A description that carries only the pixel format of the given depth, since depth is all the
  // PPM tests vary.
  static DdSurfaceDesc formatOf(int depth) {
    DdSurfaceDesc d;
    d.pixelFormat = ddFormatForDepth(depth);
    return d;
  }

  test_support::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(FrameworkFilesTest, SearchPathFromTheEnvironmentWithEmptyPieces) {
  // An empty variable still gives one search entry, the empty string.
  setenv("D3DPATH", "", 1);
  D3DAppFindFile();
  EXPECT_EQ(D3DAppSearchPath(), (std::vector<std::string>{""}));
  D3DAppFreeSearchPath();
  // Splitting on ';' keeps the empty middle piece, giving three entries: the absolute sub
  // directory, "" and "other".
  setenv("D3DPATH", (dir_.str() + "/sub;;other").c_str(), 1);
  D3DAppFindFile();
  EXPECT_EQ(D3DAppSearchPath().size(), 3u);
  dir_.write("sub/pic.ppm", "P6 1 1 255\n\x01\x02\x03");
  // Found through the first entry, although the file is not in the working directory.
  EXPECT_TRUE(D3DAppOpenFile("pic.ppm", "rb"));
  EXPECT_FALSE(D3DAppOpenFile("none.ppm", "rb"));
  // Built once: a change of the variable needs a free first.
  setenv("D3DPATH", "x", 1);
  D3DAppFindFile();
  EXPECT_EQ(D3DAppSearchPath().size(), 3u);
}

TEST_F(FrameworkFilesTest, PpmIntoSixteenBitAndPalettizedSurfaces) {
  // Red, green / blue, white.
  dir_.write("four.ppm", std::string("P6 2 2 255\n") + std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12));
  // Each RGB triple is packed into 5-6-5 bits. The second row is read at the pitch offset, not at
  // byte 4.
  const DdSurface rgb = LoadPpmTexture(d3dappi.lpDD, "four.ppm", formatOf(16), DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(rgb, DdSurface::none) << D3DAppLastErrorText();
  const DdSurfaceMemory m = surfaceMemory(rgb);
  uint16_t px[4];
  std::memcpy(&px[0], m.bits, 4);
  std::memcpy(&px[2], m.bits + m.pitch, 4);
  EXPECT_EQ(px[0], 0xF800);
  EXPECT_EQ(px[1], 0x07E0);
  EXPECT_EQ(px[2], 0x001F);
  EXPECT_EQ(px[3], 0xFFFF);
  surfaceRelease(rgb);

  // At depth 8 the four distinct colours become indices 0 to 3 in the order they first appear, and
  // the palette is attached to the surface.
  const DdSurface indexed =
      LoadPpmTexture(d3dappi.lpDD, "four.ppm", formatOf(8), DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(indexed, DdSurface::none) << D3DAppLastErrorText();
  const DdSurfaceMemory p = surfaceMemory(indexed);
  EXPECT_EQ(p.bits[0], 0);
  EXPECT_EQ(p.bits[1], 1);
  EXPECT_EQ(p.bits[p.pitch], 2);
  EXPECT_EQ(p.bits[p.pitch + 1], 3);
  DdPalette palette{};
  ASSERT_EQ(surfaceGetPalette(indexed, palette), DD_OK);
  DdPaletteEntry entries[5];
  ASSERT_EQ(paletteGetEntries(palette, 0, entries), DD_OK);
  // Index 1 holds the second colour, green. Entry 4 lies past the used colours and holds the fixed
  // value asserted here.
  EXPECT_EQ(entries[1], (DdPaletteEntry{0, 255, 0, 0}));
  EXPECT_EQ(entries[4], (DdPaletteEntry{0, 0, 0, 0x80}));
  paletteRelease(palette);
  surfaceRelease(indexed);
}

TEST_F(FrameworkFilesTest, PpmFailuresSayWhy) {
  // The header promises 4x4 pixels, 48 bytes, but only two bytes follow. This is reported as a
  // header failure, like the ASCII P3 file.
  dir_.write("short.ppm", "P6 4 4 255\n\x01\x02");
  dir_.write("bad.ppm", "P3 1 1 255\n");
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"absent.ppm", "Cannot find absent.ppm.\n"},
               {"short.ppm", "Could not load or parse PPM header in short.ppm.\n"},
               {"bad.ppm", "Could not load or parse PPM header in bad.ppm.\n"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoadPpmTexture(d3dappi.lpDD, c.name, formatOf(16), DDSCAPS_SYSTEMMEMORY),
              DdSurface::none);
    // rfind at position 0 checks only that the error text starts with the expected message.
    EXPECT_EQ(std::string(D3DAppLastErrorText()).rfind(c.text, 0), 0u) << D3DAppLastErrorText();
  }
  DdSurfaceDesc odd;
  odd.pixelFormat = ddFormatForDepth(16);
  // A 24-bit count on a 16-bit layout is refused even though the file is valid.
  odd.pixelFormat.bitCount = 24;
  dir_.write("one.ppm", "P6 1 1 255\n\x01\x02\x03");
  EXPECT_EQ(LoadPpmTexture(d3dappi.lpDD, "one.ppm", odd, DDSCAPS_SYSTEMMEMORY), DdSurface::none);
}

TEST_F(FrameworkFilesTest, OverlayTexts) {
  // A zero rate leaves out the fps part and a zero count leaves out the tps part. A negative rate
  // gives an empty text.
  EXPECT_EQ(StatsFrameRateText(12.345f, 0), "12.34 fps   ");
  EXPECT_EQ(StatsFrameRateText(0.0f, 1500), "1500 tps   ");
  EXPECT_EQ(StatsFrameRateText(30.0f, 900), "30.00 fps   900 tps   ");
  EXPECT_EQ(StatsFrameRateText(-1.0f, 0), "");
  d3dappi.bFullscreen = true;
  d3dappi.ThisMode = {640, 480, 16, 1};
  // Fullscreen shows the mode's width, height and depth. Windowed shows only the client size, and
  // colour model 1 of the first driver reads MONO.
  EXPECT_EQ(StatsInfoText(), "640x480x16 (RGB)");
  d3dappi.bFullscreen = false;
  d3dappi.szClient = {600, 400};
  d3dappi.Driver[0].Desc.dcmColorModel = 1;
  EXPECT_EQ(StatsInfoText(), "600x400 (MONO)");
}

TEST_F(FrameworkFilesTest, OverlayPanelsFontSizeAndTiming) {
  d3dappi.szClient = {600, 400};
  ASSERT_TRUE(StatsInitBuffers());
  const int32_t smallHeight = gD3DAppStats.frameRateHeight;
  // One pixel over 600 wide doubles the panel height, so the larger font starts above 600.
  d3dappi.szClient = {601, 400};
  ASSERT_TRUE(StatsInitBuffers());
  EXPECT_EQ(gD3DAppStats.frameRateHeight, smallHeight * 2);

  StatsResetTiming();
  gD3DAppStats.lastTime = 1000;
  gD3DAppStats.showFrameRate = true;
  // The first 99 frames are only counted; nothing is measured before the hundredth.
  for (int i = 0; i < 99; ++i) EXPECT_TRUE(StatsCountFrame(1000, 0));
  // The hundredth frame measures; no time has passed, so it waits.
  EXPECT_TRUE(StatsCountFrame(1000, 5000));
  EXPECT_EQ(gD3DAppStats.framesPerSecond, 0.0f);
  for (int i = 0; i < 100; ++i) StatsCountFrame(3000, 6000);
  EXPECT_FLOAT_EQ(gD3DAppStats.framesPerSecond, 100.0f);
  EXPECT_EQ(gD3DAppStats.trianglesPerSecond, 3000);
  StatsReleaseBuffers();
  // Once the buffers are released, both draws report failure instead of drawing.
  EXPECT_FALSE(StatsDrawFrameRate(1.0f, 1));
  EXPECT_FALSE(StatsDrawInfo());
}

TEST_F(FrameworkFilesTest, NoFilesLoadsNothing) {
  EXPECT_EQ(D3DAppTextureCount(), 0);
  // An empty file list loads successfully, while a lookup by index gives no surface and a reload
  // fails.
  EXPECT_TRUE(D3DAppLoadAllTextures());
  EXPECT_EQ(D3DAppTextureSurface(3), DdSurface::none);
  EXPECT_FALSE(D3DAppReloadTextureSurface(0));
  D3DAppReleaseAllTextures();
}

}  // namespace
