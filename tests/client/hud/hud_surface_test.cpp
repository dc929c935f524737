/*
 * Tests HudSurface against a fake TextureRenderer, and in the last test against the Direct3D back
 * end drawing into a 32x32 back buffer. The Panel subclass gives the abstract surface empty Update
 * and Draw methods so it can be constructed, and it exposes setPlacementHeight. Each test creates
 * a panel with CreateFromImage or CreateFromTexture and draws between Lock and Unlock. It then
 * checks the texels the renderer received, the guard bytes around each texture, or the quad that
 * Blit sent. The fixture sets and restores shared globals (renderer, conversion mode, clock,
 * chipset, fonts) so no test sees another's state.
 */
#include "client/hud/hud_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/render/direct.h"
#include "client/render/direct_textures.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/display/display.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/support/d3d_setup.h"

namespace {

// Fake time returned through HudSurface::SetClock; tests assign it directly to step NeedsRedraw's
// interval checks.
uint32_t gNow = 0;
uint32_t testClock() {
  return gNow;
}

class Panel : public HudSurface {
 public:
  void Update() override {}
  void Draw() override {}
  using HudSurface::setPlacementHeight;
};

// SetUp forces conversion mode 0, the fake clock and chipset 0. TearDown puts mode -1 back and
// clears the renderer, clock and Glide renderer, so the Direct3D tests at the end start from those
// values.
class HudSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    HudSurface::SetClock(&testClock);
    DirectSetChipset(0);
    gNow = 0;
    GFont::Reset();
  }
  void TearDown() override {
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    HudSurface::SetClock(nullptr);
    SelectRenderer(0);
    SetGlideRenderer(nullptr);
    DirectSetChipset(0);
    GFont::Reset();
  }
  TextureRenderer renderer_;
};

// A 640x480 screen keeps every position. Other sizes scale x and y by the screen ratio and
// truncate: 511 * 800 / 640 = 638.75 gives 638, and 415 * 600 / 480 = 518.75 gives 518. A panel
// that would overhang is pulled back in: 600 + 128 > 640 gives x = 640 - 128 = 512, and 400 + 128
// > 480 gives y = 352.
TEST_F(HudSurfaceTest, PlacementKeepsTheLayoutAt640x480AndScalesAndClampsOtherwise) {
  struct Case {
    int32_t w, h, x, y, screenW, screenH, wantX, wantY;
  } cases[] = {
      {256, 256, 0, 0, 640, 480, 0, 0},          // message window
      {128, 128, 511, 0, 640, 480, 511, 0},      // mods
      {128, 128, 511, 0, 800, 600, 638, 0},      // mods at 800x600
      {64, 64, 288, 208, 640, 480, 288, 208},    // a 64x64 reticule
      {128, 128, 512, 351, 640, 480, 512, 351},  // target panel keeps its place
      {256, 64, 192, 415, 800, 600, 240, 518},   // status scaled, inside the screen
      {128, 128, 600, 400, 640, 480, 512, 352},  // clamped at both edges
  };
  for (const Case& c : cases) {
    Panel p;
    ASSERT_TRUE(p.CreateFromImage(c.w, c.h, c.w, c.h, c.x, c.y, nullptr, 0));
    p.PlaceForScreen(c.screenW, c.screenH);
    EXPECT_EQ(p.screenX(), c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(p.screenY(), c.wantY) << c.x << "," << c.y;
  }
  // A panel drawn shorter than its texture clamps by the drawn height.
  Panel status;
  // Placed at y 419, the 60 drawn rows end at 479 and fit the screen, so y stays 419. Clamping by
  // the 256-row texture would give 480 - 256 = 224.
  ASSERT_TRUE(status.CreateFromImage(256, 256, 256, 256, 192, 479 - 60, nullptr, 30));
  status.setPlacementHeight(60);
  status.PlaceForScreen(640, 480);
  EXPECT_EQ(status.screenY(), 419);
}

// MapFrom640x480 reads the ScreenWidth and ScreenHeight globals, so the test sets them and
// restores 640x480 afterwards.
TEST_F(HudSurfaceTest, MapFrom640x480FollowsThePlacement) {
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(128, 128, 128, 128, 511, 0, nullptr, 0));
  ScreenWidth = 800;
  ScreenHeight = 600;
  p.PlaceForScreen(800, 600);
  int32_t x = 520, y = 10;
  p.MapFrom640x480(&x, &y);
  // The point moves by the panel's own shift, 638 - 511 = 127, not by the screen ratio.
  EXPECT_EQ(x, 520 + 638 - 511);
  EXPECT_EQ(y, 10);
  ScreenWidth = 640;
  ScreenHeight = 480;
  x = 520;
  p.MapFrom640x480(&x, &y);
  EXPECT_EQ(x, 520);
}

// Lock hands out an 8-bit buffer even though the texture is 2 bytes per texel with 10 bytes of
// extra pitch, and Unlock converts each index through the palette. Modes 1 and 3 expect different
// 16-bit values for the same entries, while index 0 stays 0 in both. The guard check proves the
// wider write stays inside the texture.
TEST_F(HudSurfaceTest, UnlockConvertsThroughThePaletteIntoAWiderTexture) {
  uint8_t palette[768] = {};
  PaletteSetEntry(0, 0, 8, palette, 1);
  PaletteSetEntry(255, 255, 255, palette, 2);
  PaletteSetEntry(15, 15, 15, palette, 3);
  renderer_.bytesPerTexel = 2;
  renderer_.extraPitch = 10;
  struct Case {
    int32_t mode;
    uint16_t black, darkBlue, white, dim;
  } cases[] = {
      {1, 0, 0x0021, 0xFFFF, 0x0861},
      {3, 0, 0, 0x1FFF, 0},
  };
  for (const Case& c : cases) {
    HudSurface::SetConversionModeForTest(c.mode);
    Panel p;
    ASSERT_TRUE(p.CreateFromImage(8, 4, 8, 4, 0, 0, palette, 0));
    EXPECT_EQ(p.conversionMode(), uint32_t(c.mode));
    ASSERT_TRUE(p.Lock());
    EXPECT_EQ(p.pitch(), 8);  // the 8-bit conversion buffer
    p.FillRect(1, 0, 1, 3, 1);
    p.FillRect(2, 0, 2, 3, 2);
    p.FillRect(7, 0, 7, 3, 3);
    ASSERT_TRUE(p.Unlock());
    const int32_t t = p.texture();
    for (int32_t y = 0; y < 4; ++y) {
      EXPECT_EQ(renderer_.texel(t, 0, y), c.black);
      EXPECT_EQ(renderer_.texel(t, 1, y), c.darkBlue) << "mode " << c.mode;
      EXPECT_EQ(renderer_.texel(t, 2, y), c.white) << "mode " << c.mode;
      EXPECT_EQ(renderer_.texel(t, 7, y), c.dim) << "mode " << c.mode;
    }
    EXPECT_TRUE(renderer_.textures[size_t(t)].guardsIntact());
  }
}

// With no palette, Lock exposes the texture itself, so the pitch is 16 + extraPitch 3 = 19. Clear
// writes only the 16 picture columns.
TEST_F(HudSurfaceTest, EightBitSurfacesDrawStraightIntoTheTexture) {
  renderer_.extraPitch = 3;
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(16, 8, 16, 8, 0, 0, nullptr, 0));
  ASSERT_TRUE(p.Lock());
  EXPECT_EQ(p.pitch(), 19);
  p.Clear(7);
  ASSERT_TRUE(p.Unlock());
  EXPECT_EQ(renderer_.at(p.texture(), 15, 7), 7);
  EXPECT_EQ(renderer_.at(p.texture(), 16, 7), 0);  // the pitch's padding stays
}

// The raster viewport is valid only while a Lock(true) is held. A plain Lock, or no lock at all,
// gives kRasterBadBitmap, and x 16 lies outside the 16-wide view even though the pitch is 19.
TEST_F(HudSurfaceTest, AClippedLockGivesAViewInsideThePicture) {
  renderer_.extraPitch = 3;
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(16, 8, 16, 8, 0, 0, nullptr, 0));
  ASSERT_TRUE(p.Lock());
  EXPECT_EQ(RasterClear(p.viewport(), 5), kRasterBadBitmap);  // no clip asked for
  ASSERT_TRUE(p.Unlock());
  ASSERT_TRUE(p.Lock(true));
  EXPECT_EQ(RasterClear(p.viewport(), 7), 0);
  EXPECT_EQ(RasterPutPixel(p.viewport(), 16, 0, 9), kRasterOutside);
  ASSERT_TRUE(p.Unlock());
  EXPECT_EQ(renderer_.at(p.texture(), 0, 0), 7);
  EXPECT_EQ(renderer_.at(p.texture(), 15, 7), 7);
  EXPECT_EQ(renderer_.at(p.texture(), 16, 7), 0);  // the pitch's padding stays
  EXPECT_TRUE(renderer_.textures[size_t(p.texture())].guardsIntact());
  EXPECT_EQ(RasterClear(p.viewport(), 5), kRasterBadBitmap);  // gone at Unlock
}

// Created at time 0 with interval 30, the panel is not due at 30 but is due at 31. At 40 it is not
// due again, so the true at 31 moved the reference time. Invalidate forces exactly one true, and
// interval 0 never triggers by time.
TEST_F(HudSurfaceTest, NeedsRedrawByIntervalAndByFlag) {
  Panel timed;
  ASSERT_TRUE(timed.CreateFromImage(8, 8, 8, 8, 0, 0, nullptr, 30));
  gNow = 30;
  EXPECT_FALSE(timed.NeedsRedraw());
  gNow = 31;
  EXPECT_TRUE(timed.NeedsRedraw());
  gNow = 40;
  EXPECT_FALSE(timed.NeedsRedraw());
  timed.Invalidate();
  EXPECT_TRUE(timed.NeedsRedraw());
  EXPECT_FALSE(timed.NeedsRedraw());

  Panel flagged;
  ASSERT_TRUE(flagged.CreateFromImage(8, 8, 8, 8, 0, 0, nullptr, 0));
  gNow = 100000;
  EXPECT_FALSE(flagged.NeedsRedraw());
  flagged.Invalidate();
  EXPECT_TRUE(flagged.NeedsRedraw());
  EXPECT_FALSE(flagged.NeedsRedraw());
}

// The quad starts at the panel's (10, 20) and ends at 20 + 128 = 148. BlitRows(32) ends at 20 + 32
// = 52 with v = 32 / 128 = 0.25, and the colour argument becomes every vertex's diffuse.
TEST_F(HudSurfaceTest, BlitRowsOfTheFullHeightDrawsWhatBlitDraws) {
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(128, 128, 128, 128, 10, 20, nullptr, 0));
  ASSERT_TRUE(p.Blit(0x7FFFFFFF));
  const std::vector<DirectVertex> whole = renderer_.lastQuad;
  ASSERT_TRUE(p.BlitRows(0x7FFFFFFF, 128));
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(std::memcmp(whole.data(), renderer_.lastQuad.data(), sizeof(DirectVertex) * 4), 0);
  EXPECT_EQ(whole[0].x, 10.0f);
  EXPECT_EQ(whole[2].y, 148.0f);
  EXPECT_EQ(whole[2].u, 1.0f);
  ASSERT_TRUE(p.BlitRows(0x7FFFFFFF, 32));
  EXPECT_EQ(renderer_.lastQuad[2].y, 52.0f);
  EXPECT_EQ(renderer_.lastQuad[2].v, 0.25f);
  EXPECT_EQ(renderer_.lastQuad[0].diffuse, 0x7FFFFFFFu);

  Panel never;
  // Once texture creation has failed, Blit, Lock and Unlock all report failure instead of touching
  // a texture.
  renderer_.failCreate = true;
  EXPECT_FALSE(never.CreateFromImage(8, 8, 8, 8, 0, 0, nullptr, 0));
  EXPECT_FALSE(never.Blit(0xFFFFFFFF));
  EXPECT_FALSE(never.Lock());
  EXPECT_FALSE(never.Unlock());
}

// The expected list is compared with renderer_.calls in every case. Direct3D and Glide record the
// same eight state changes, four from HudBegin2D and four that HudEnd2D restores. Chipset 9
// without Glide records none.
TEST_F(HudSurfaceTest, TwoDimensionalStateBrackets) {
  struct Case {
    const char* name;
    bool glide;
    int32_t chipset;
    std::vector<std::string> want;
  } cases[] = {
      {"Direct3D", false, 0,
       {"DepthMode 0", "Alpha 1", "Filter 0", "ColorKey 1", "Alpha 0", "DepthMode 1", "Filter 1",
        "ColorKey 0"}},
      {"Glide", true, 9,
       {"DepthMode 0", "Alpha 1", "Filter 0", "ColorKey 1", "Alpha 0", "DepthMode 1", "Filter 1",
        "ColorKey 0"}},
      {"2D-HUD chipset", false, 9, {}},
  };
  TextureRenderer glide;
  for (const Case& c : cases) {
    DirectSetChipset(c.chipset);
    // The Glide renderer is installed in every case, but it is chosen only when SelectRenderer
    // gets 1.
    SetGlideRenderer(&glide);
    SelectRenderer(c.glide ? 1 : 0);
    renderer_.calls.clear();
    HudBegin2D();
    HudEnd2D();
    EXPECT_EQ(renderer_.calls, c.want) << c.name;
  }
}

// Every drawing call goes through positions far outside the 32x16 surface, and the guard bytes
// must survive all of them.
TEST_F(HudSurfaceTest, PixelOperationsClipEverywhere) {
  // Guard bytes on both sides of the texture catch any write outside.
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(32, 16, 32, 16, 0, 0, nullptr, 0));
  std::vector<uint8_t> image(40 * 24, 9);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i + 1);
  // Values near 2^30 and 2 * 10^9 make sums such as x + 40 or y + 20 approach or exceed the int32
  // range, so the clipping must hold without overflowing.
  const int32_t positions[][2] = {{-1000, -1000}, {-5, -3}, {-40, 0},   {0, -24},
                                  {31, 15},       {30, 14}, {32, 16},   {1 << 30, 1 << 30},
                                  {-(1 << 30), 5}, {5, 2000000000}};
  ASSERT_TRUE(p.Lock());
  for (const auto& at : positions) {
    const int32_t x = at[0], y = at[1];
    p.FillRect(x, y, x + 40, y + 20, 3);
    p.FillRect(x, y, x, y, 4);
    p.CopyAt(image.data(), 40, 24, x, y);
    p.BlitImage(image.data(), 40, 24, 40, 3, 2, x, y);
    p.BlitImageKeyed(image.data(), 40, 24, 40, 0, 0, x, y, table);
    p.BlitImage(image.data(), 40, 24, 40, x, y, 0, 0);  // as a source position
  }
  // A rectangle spanning the whole int32 range must clip to the surface.
  p.FillRect(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 5);
  p.CopyWrapped(image.data(), 40, 24, -7, 20);
  // A wrap offset of 1000003, far beyond the 40-wide image, must still land inside it.
  p.CopyWrapped(image.data(), 40, 24, 1000003, 0);
  p.CopyWrapped(image.data(), 40, 24, 0, 24);
  p.CopyRemapped(image.data(), table, 40, 24);
  // A null source image must be skipped rather than read.
  p.CopyRemapped(nullptr, table, 40, 24);
  ASSERT_TRUE(p.Unlock());
  EXPECT_TRUE(renderer_.textures[0].guardsIntact());
}

// The 4x4 image holds 10..25. Placed at (14, -2), its rows 2..3 land on y 0..1 and its columns
// 0..1 on x 14..15, so (14,0) = 10 + 8 = 18 and (15,1) = 10 + 13 = 23.
TEST_F(HudSurfaceTest, OperationsDrawTheirVisiblePart) {
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(16, 8, 16, 8, 0, 0, nullptr, 0));
  std::vector<uint8_t> image(4 * 4);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(10 + i);
  ASSERT_TRUE(p.Lock());
  p.FillRect(-3, -3, 1, 1, 2);
  p.CopyAt(image.data(), 4, 4, 14, -2);  // columns 0..1 of rows 2..3 land
  p.FillRect(5, 5, 4, 6, 8);             // empty in x
  p.FillRect(5, 6, 5, 5, 8);             // y0 > y1
  ASSERT_TRUE(p.Unlock());
  const int32_t t = p.texture();
  EXPECT_EQ(renderer_.at(t, 0, 0), 2);
  EXPECT_EQ(renderer_.at(t, 1, 1), 2);
  EXPECT_EQ(renderer_.at(t, 2, 1), 0);
  EXPECT_EQ(renderer_.at(t, 14, 0), 18);
  EXPECT_EQ(renderer_.at(t, 15, 1), 23);
  EXPECT_EQ(renderer_.at(t, 5, 5), 0);

  std::vector<uint8_t> strip(8 * 2);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint8_t(i + 1);
  ASSERT_TRUE(p.Lock());
  p.Clear(0);
  // Each texture column x takes strip column (x + 6) mod 8. Column 0 gets 15 and column 2 wraps to
  // 9, and so does column 10, since (10 + 6) mod 8 = 0.
  p.CopyWrapped(strip.data(), 8, 2, 6, 1);  // row 1 = 9..16, from column 6
  ASSERT_TRUE(p.Unlock());
  EXPECT_EQ(renderer_.at(t, 0, 0), 15);
  EXPECT_EQ(renderer_.at(t, 1, 0), 16);
  EXPECT_EQ(renderer_.at(t, 2, 0), 9);
  EXPECT_EQ(renderer_.at(t, 10, 0), 9);
  EXPECT_EQ(renderer_.at(t, 0, 1), 0);  // the image has no row 2
}

TEST_F(HudSurfaceTest, TextIsClippedGlyphByGlyph) {
  loadBlockFont(9);
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(32, 16, 32, 16, 0, 0, nullptr, 0));
  ASSERT_TRUE(p.SetFont(9));
  // Two 4-pixel block glyphs and one 1-pixel gap give 9.
  EXPECT_EQ(p.TextWidth("AB"), 9);
  ASSERT_TRUE(p.Lock());
  const int32_t positions[][2] = {{-3, -4}, {28, 12}, {-100, -100}, {1000, 5}, {0, -32}, {5, 15}};
  for (const auto& at : positions) p.PrintAt("WWWWWWWWWW", at[0], at[1], 6);
  // A far-right anchor and a far-left centre must clip the single glyph, not write past the
  // texture.
  p.PrintRight("X", 3, 100000, 6);
  p.PrintCentered("X", -1000000, 0, 6);
  ASSERT_TRUE(p.Unlock());
  EXPECT_TRUE(renderer_.textures[0].guardsIntact());
  const int32_t t = p.texture();
  EXPECT_EQ(renderer_.at(t, 0, 0), 6);   // the part of the first glyph on screen
  EXPECT_EQ(renderer_.at(t, 31, 15), 6);
  EXPECT_FALSE(p.SetFont(3));  // no such font loaded
}

// Recreating an 8x8 surface at 64x64 must give a buffer large enough for the 64x64 fill. The
// guards of texture 1, the second creation, show it did.
TEST_F(HudSurfaceTest, ACreationAtALargerSizeGetsALargerBuffer) {
  HudSurface::SetConversionModeForTest(1);
  renderer_.bytesPerTexel = 2;
  Panel p;
  ASSERT_TRUE(p.CreateFromImage(8, 8, 8, 8, 0, 0, nullptr, 0));
  ASSERT_TRUE(p.CreateFromImage(64, 64, 64, 64, 0, 0, nullptr, 0));
  ASSERT_TRUE(p.Lock());
  p.Clear(1);
  p.FillRect(0, 0, 63, 63, 2);
  ASSERT_TRUE(p.Unlock());
  EXPECT_TRUE(renderer_.textures[1].guardsIntact());
}

// Index 0 and 253 are excluded. Of the equal entries 40 and 41, the lower index wins, and the 128
// filler loses to (200,200,201) for brightest.
TEST_F(HudSurfaceTest, PaletteExtremes) {
  uint8_t palette[768];
  std::memset(palette, 128, sizeof palette);
  PaletteSetEntry(0, 0, 0, palette, 0);        // not a candidate
  PaletteSetEntry(255, 255, 255, palette, 253);  // nor is this
  PaletteSetEntry(10, 10, 10, palette, 40);
  PaletteSetEntry(10, 10, 10, palette, 41);
  PaletteSetEntry(200, 200, 201, palette, 7);
  EXPECT_EQ(PaletteDarkest(palette), 40);
  EXPECT_EQ(PaletteBrightest(palette), 7);
}

}  // namespace

namespace {

using namespace platform;

// The Direct3D back end on a 32x32 16-bit back buffer, for a chipset.
bool openDirect(int32_t chipset, DdSurface& back) {
  // Every fake platform layer is reset first, so a second openDirect starts from nothing.
  DirectReset();
  resetDirect3D();
  resetDirectDraw();
  resetDisplay();
  if (!selectAdapterProfile("default")) return false;
  DirectSetChipset(chipset);
  DirectDraw dd{};
  Direct3D d3d{};
  if (directDrawCreate(nullptr, dd) != DD_OK ||
      ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL) != DD_OK || d3dCreate(dd, d3d) != DD_OK)
    return false;
  DdSurfaceDesc bd;
  bd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  bd.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  bd.width = 32;
  bd.height = 32;
  bd.pixelFormat = ddFormatForDepth(16);
  DdSurfaceDesc zd;
  zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  zd.width = 32;
  zd.height = 32;
  zd.zBufferBitDepth = 16;
  DdSurface z{};
  if (ddCreateSurface(dd, bd, back) != DD_OK || ddCreateSurface(dd, zd, z) != DD_OK ||
      surfaceAddAttached(back, z) != DD_OK)
    return false;
  // The device is created on the adapter's "Direct3D HAL" entry, looked up by name.
  const DdGuid hal = test_support::d3dDeviceNamed(d3d, "Direct3D HAL");
  D3dDevice dev{};
  D3dViewport vp{};
  if (d3dCreateDevice(d3d, hal, back, dev) != DD_OK || d3dCreateViewport(d3d, vp) != DD_OK ||
      deviceAddViewport(dev, vp) != DD_OK)
    return false;
  D3dViewportDesc v;
  v.width = 32;
  v.height = 32;
  v.clipX = -1;
  v.clipY = 1;
  v.clipWidth = 2;
  v.clipHeight = 2;
  if (viewportSetViewport2(vp, v) != DD_OK || deviceSetCurrentViewport(dev, vp) != DD_OK)
    return false;
  // The HUD draws into the 32x32 back surface created above.
  DirectSetBuffersForTest(DdSurface::none, back);
  return DirectInitView(dd, d3d, dev, vp, back, true, 32, 32);
}

// Reads one 16-bit pixel at y * pitch + x * 2. memcpy avoids an unaligned uint16_t load.
uint16_t backPixel(DdSurface back, int x, int y) {
  const DdSurfaceMemory m = surfaceMemory(back);
  uint16_t v;
  std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x) * 2, 2);
  return v;
}

// Info boxes over a database texture: on a chipset that copies the HUD into
// the back buffer they draw through a copy texture in its format.
TEST(HudSurfaceOnDirect3D, InfoBoxesOnTwoDimensionalChipsetsTakeTheBackBufferFormat) {
  // The fake renderer and forced conversion mode are removed so the Direct3D path runs.
  SetRendererForTest(nullptr);
  HudSurface::SetConversionModeForTest(-1);
  DdSurface back{};
  ASSERT_TRUE(openDirect(9, back));
  ASSERT_TRUE(DirectChipsetDrawsHud2D());
  // A solid 0xF800 scene shows which pixels the HUD left untouched.
  DirectClearBuffers(1, 0xF800);
  std::vector<uint8_t> palette(768, 0);
  palette[3 * 1 + 2] = 255;  // index 1: blue
  std::vector<uint8_t> pixels(8 * 8, 0);
  const int32_t database =
      DirectCreateTexture(pixels.data(), 8, 8, palette.data(), 1, false, true, "test", 1);
  ASSERT_GE(database, 0);
  Panel box;
  ASSERT_TRUE(box.CreateFromTexture(8, 8, 8, 8, 4, 6, 0, database, palette.data()));
  // On a chipset that draws the HUD in 2D, the box gets a copy texture rather than the database
  // texture.
  EXPECT_NE(box.texture(), database);
  EXPECT_EQ(box.conversionMode(), PaletteTable::kRgb565);
  ASSERT_TRUE(box.Lock());
  box.FillRect(0, 0, 3, 0, 1);
  ASSERT_TRUE(box.Unlock());
  EXPECT_TRUE(box.Blit(0xFFFFFFFF));
  // Blue, with the low green bit that keeps a colour off the key.
  EXPECT_EQ(backPixel(back, 4, 6), 0x003F);
  EXPECT_EQ(backPixel(back, 7, 6), 0x003F);
  EXPECT_EQ(backPixel(back, 8, 6), 0xF800);  // index 0 is the key: the scene stays
  EXPECT_EQ(backPixel(back, 4, 7), 0xF800);

  // Elsewhere the database's texture is used as it is.
  ASSERT_TRUE(openDirect(0, back));
  const int32_t plain =
      DirectCreateTexture(pixels.data(), 8, 8, palette.data(), 1, false, true, "test", 1);
  ASSERT_GE(plain, 0);
  Panel other;
  ASSERT_TRUE(other.CreateFromTexture(8, 8, 8, 8, 0, 0, 0, plain, palette.data()));
  // On chipset 0 the box reuses the database texture unchanged.
  EXPECT_EQ(other.texture(), plain);
  // The Direct3D state is reset and chipset 0 restored so later tests are not affected.
  DirectReset();
  DirectSetChipset(0);
}

}  // namespace
