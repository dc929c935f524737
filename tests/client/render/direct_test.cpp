/*
 * Checks the Direct3D back end against the emulated DirectDraw and Direct3D layers. It covers the
 * render states each operation sets, the choices made per chipset, clears and back-buffer locks,
 * the texture slot table with its video-memory sharing and blit textures, error texts, and scene
 * dumps with replay. attach builds a 16-bit target with a Z-buffer, a hardware device and a
 * viewport, then hands them to DirectInitView. Tests then drive the back end directly or through
 * the Renderer interface. statesOf turns the recorded DirectDraw calls into "NAME value" lines and
 * px reads back single pixels, so a test can check both the states sent and the pixels drawn.
 */
#include "client/render/direct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/render/direct_dump.h"
#include "client/render/direct_textures.h"
#include "client/render/palette_table.h"
#include "client/render/renderer.h"
#include "client/util/debug_log.h"
#include "platform/display/display.h"
#include "platform/window/window.h"
#include "tests/support/d3d_setup.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

class DirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    ASSERT_TRUE(selectAdapterProfile("default"));
  }
  void TearDown() override {
    DirectReset();
    // Clears any fake renderer so later tests get the real back end.
    SetRendererForTest(nullptr);
    resetAll();
  }
  static void resetAll() {
    DirectReset();
    resetDirect3D();
    resetDirectDraw();
    resetDisplay();
    resetWindows();
  }

  DdSurface makeSurface(int w, int h, uint32_t caps, const DdPixelFormat& format) {
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = caps;
    d.width = w;
    d.height = h;
    d.pixelFormat = format;
    DdSurface s{};
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // On failure, whatever handle the call left is still returned.
    EXPECT_EQ(ddCreateSurface(dd, d, s), DD_OK);
    return s;
  }

  // A 16-bit 3D target with a Z-buffer, the hardware device on it, a
  // viewport over it, and the back end attached.
  void attach(int w = 32, int h = 32, int32_t chipset = 0) {
    ASSERT_EQ(directDrawCreate(nullptr, dd), DD_OK);
    ASSERT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(d3dCreate(dd, d3d), DD_OK);
    back = makeSurface(w, h, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY,
                       ddFormatForDepth(16));
    DdSurfaceDesc zd;
    zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    zd.width = w;
    zd.height = h;
    zd.zBufferBitDepth = 16;
    ASSERT_EQ(ddCreateSurface(dd, zd, z), DD_OK);
    // The Z-buffer is attached to the target before the device is created on it.
    ASSERT_EQ(surfaceAddAttached(back, z), DD_OK);
    const DdGuid hal = test_support::d3dDeviceNamed(d3d, "Direct3D HAL");
    ASSERT_EQ(d3dCreateDevice(d3d, hal, back, dev), DD_OK);
    ASSERT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
    ASSERT_EQ(deviceAddViewport(dev, vp), DD_OK);
    D3dViewportDesc v;
    v.width = w;
    v.height = h;
    // The clip rectangle spans -1 to 1 on both axes, the full normalized range.
    v.clipX = -1;
    v.clipY = 1;
    v.clipWidth = 2;
    v.clipHeight = 2;
    ASSERT_EQ(viewportSetViewport2(vp, v), DD_OK);
    ASSERT_EQ(deviceSetCurrentViewport(dev, vp), DD_OK);
    // No front buffer is given: the target is only drawn to, never flipped.
    DirectSetBuffersForTest(DdSurface::none, back);
    DirectSetChipset(chipset);
    ASSERT_TRUE(DirectInitView(dd, d3d, dev, vp, back, true, w, h));
  }

  // The render states set while `action` runs, as "NAME value".
  template <typename F>
  static std::vector<std::string> statesOf(F action) {
    // The recording is cleared first so that only the calls made by action are collected, and
    // recording is switched off again afterwards.
    ddSetRecording(true);
    ddClearRecording();
    action();
    std::vector<std::string> out;
    for (const std::string& line : ddRecordedCalls()) {
      if (line.rfind("SetRenderState ", 0) != 0) continue;
      // "SetRenderState " is 15 characters long, so this keeps the text between that prefix and "
      // ->", for example "ZENABLE 1".
      out.push_back(line.substr(15, line.find(" ->") - 15));
    }
    ddSetRecording(false);
    return out;
  }

  uint16_t px(DdSurface s, int x, int y) const {
    const DdSurfaceMemory m = surfaceMemory(s);
    uint16_t v;
    // The offset is y rows of pitch bytes plus two bytes for each pixel in x.
    std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x) * 2, 2);
    return v;
  }

  DirectDraw dd{};
  Direct3D d3d{};
  DdSurface back{}, z{};
  D3dDevice dev{};
  D3dViewport vp{};
};

using S = std::vector<std::string>;

TEST_F(DirectTest, ChipsetTableDrivesClassFogHudDepthAndBlend) {
  attach();
  // These are the three blend sequences the chipsets choose from. Chipsets -1 and 15 add no blend
  // states.
  const S blendA = {"DESTBLEND 5", "TEXTUREMAPBLEND 4", "COLORKEYENABLE 1"};
  const S blendB = {"DESTBLEND 6", "TEXTUREMAPBLEND 8", "COLORKEYENABLE 1"};
  const S blendC = {"DESTBLEND 6", "TEXTUREMAPBLEND 4"};
  struct Row {
    int32_t chipset;
    int32_t textureClass;  // after a chipset of class 2
    bool tableFog, hud;
    uint32_t compare;
    S blend;
  } rows[] = {
      {-1, 2, false, false, 8, {}},     {0, 0, true, false, 8, blendA},
      {1, 0, true, false, 8, blendA},   {2, 0, true, false, 8, blendA},
      {3, 0, false, false, 8, blendA},  {4, 0, false, false, 8, blendA},
      {5, 0, false, false, 8, blendA},  {6, 0, false, false, 7, blendB},
      {7, 0, false, false, 8, blendA},  {8, 2, false, false, 7, blendC},
      {9, 0, false, true, 7, blendA},   {10, 2, false, true, 8, blendC},
      {11, 2, false, false, 8, blendB}, {12, 2, false, true, 8, blendC},
      {13, 2, false, false, 8, blendC}, {14, 0, false, false, 8, blendA},
      {15, 2, false, false, 8, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.chipset);
    // Setting 13 first shows which chipsets change the texture class: -1 and 15 keep the class 2
    // that 13 left behind.
    DirectSetChipset(13);
    DirectSetChipset(r.chipset);
    EXPECT_EQ(DirectGetChipset(), r.chipset);
    EXPECT_EQ(DirectTextureClass(), r.textureClass);
    EXPECT_EQ(DirectChipsetDrawsHud2D(), r.hud);

    DirectEnableFog(1);
    // With table fog the call sets six states ending in FOGENABLE 1; without it, the call sets
    // only FOGENABLE 0.
    const S fog = statesOf([] { DirectSetFog(0x102030, 0.5f); });
    EXPECT_EQ(DirectState().fogEnabled != 0, r.tableFog);
    EXPECT_EQ(fog.back(), r.tableFog ? "FOGENABLE 1" : "FOGENABLE 0");
    EXPECT_EQ(fog.size(), r.tableFog ? 6u : 1u);
    // Fog left on only where the chipset has table fog.
    EXPECT_EQ(statesOf([] { DirectSetFogActive(true); }),
              S{r.tableFog ? "FOGENABLE 1" : "FOGENABLE 0"});

    // Depth mode 2 turns Z on with writes and uses the chipset's compare function: 7 for chipsets
    // 6, 8 and 9, and 8 for the others.
    EXPECT_EQ(statesOf([] { DirectSetZMode(2); }),
              (S{"ZENABLE 1", "ZWRITEENABLE 1", "ZFUNC " + std::to_string(r.compare)}));

    S expected = r.blend;
    // Alpha state 2 sets the chipset's blend states, then turns blending on and fog off.
    expected.insert(expected.end(), {"BLENDENABLE 1", "FOGENABLE 0"});
    EXPECT_EQ(statesOf([] { DirectSetAlphaState(2); }), expected);
    // Alpha state 1 is the same, with Z writes turned off just before the fog state.
    expected.insert(expected.end() - 1, "ZWRITEENABLE 0");
    EXPECT_EQ(statesOf([] { DirectSetAlphaState(1); }), expected);
  }
}

TEST_F(DirectTest, StateOperationsSetTheirRenderStates) {
  attach();
  EXPECT_EQ(statesOf([] { DirectSetDefaultStates(); }),
            (S{"CULLMODE 1", "ZENABLE 1", "ZWRITEENABLE 1", "ZFUNC 7", "COLORKEYENABLE 0",
               "SPECULARENABLE 0", "TEXTUREPERSPECTIVE 1", "TEXTUREMAPBLEND 2", "SHADEMODE 2"}));
  EXPECT_EQ(statesOf([] { DirectSetZMode(0); }), (S{"ZENABLE 0", "ZWRITEENABLE 0"}));
  // Mode 7 sets no state, yet the next line shows that it is still kept as the depth mode.
  EXPECT_EQ(statesOf([] { DirectSetZMode(7); }), S{});
  EXPECT_EQ(DirectState().depthMode, 7);

  DirectEnableFog(0);
  // With fog disabled, alpha state 0 ends at the colour key and sends no fog state. With fog
  // enabled, it ends by turning fog on.
  EXPECT_EQ(statesOf([] { DirectSetAlphaState(0); }),
            (S{"TEXTUREMAPBLEND 2", "BLENDENABLE 0", "ZWRITEENABLE 1", "COLORKEYENABLE 0"}));
  DirectEnableFog(1);
  EXPECT_EQ(statesOf([] { DirectSetAlphaState(0); }).back(), "FOGENABLE 1");

  // The filter setting gates bilinear filtering.
  EXPECT_EQ(statesOf([] { DirectSetFilter(1); }), (S{"TEXTUREMAG 2", "TEXTUREMIN 2"}));
  // Setting 0 switches to the other filter value at once and keeps later requests for 1 at that
  // value.
  EXPECT_EQ(statesOf([] { DirectSetFilterSetting(0); }), (S{"TEXTUREMAG 1", "TEXTUREMIN 1"}));
  EXPECT_EQ(statesOf([] { DirectSetFilter(1); }), (S{"TEXTUREMAG 1", "TEXTUREMIN 1"}));

  // Colour key: a state on class 0, the blended alpha state on class 2.
  EXPECT_EQ(statesOf([] { DirectSetColorKey(1); }), S{"COLORKEYENABLE 1"});
  DirectSetChipset(13);
  EXPECT_EQ(statesOf([] { DirectSetColorKey(1); }), statesOf([] { DirectSetAlphaState(2); }));

  DirectSetChipset(0);
  DirectEnableFog(1);
  // Untextured mode first applies alpha state 0, then clears the texture handle and turns fog and
  // Z off. Mode 0 turns fog and Z back on with compare 7.
  EXPECT_EQ(statesOf([] { DirectSetUntexturedMode(1); }),
            (S{"TEXTUREMAPBLEND 2", "BLENDENABLE 0", "ZWRITEENABLE 1", "COLORKEYENABLE 0",
               "FOGENABLE 1", "TEXTUREHANDLE 0", "FOGENABLE 0", "ZENABLE 0", "ZWRITEENABLE 0"}));
  EXPECT_EQ(statesOf([] { DirectSetUntexturedMode(0); }),
            (S{"FOGENABLE 1", "ZENABLE 1", "ZWRITEENABLE 1", "ZFUNC 7"}));
}

TEST_F(DirectTest, LineStripsAreWhiteAndClearsFollowTheDepthMode) {
  attach();
  DirectVertex v[2] = {{1, 1, 0.5f, 1, 0xFF123456u, 0, 0, 0},
                       {20, 1, 0.5f, 1, 0x00ABCDEFu, 0, 0, 0}};
  DirectBeginScene(false);
  DirectDrawLineStrip(2, v);
  DirectEndScene();
  // The strip is drawn white with the alpha byte cleared, and that colour is written back into the
  // caller's vertices.
  EXPECT_EQ(v[0].diffuse, 0x00FFFFFFu);
  EXPECT_EQ(v[1].diffuse, 0x00FFFFFFu);
  // Pixel (10,1) lies on the line from (1,1) to (20,1) and reads as white in 16 bits.
  EXPECT_EQ(px(back, 10, 1), 0xFFFF);

  DdBltFx fx;
  fx.fillDepth = 0x1234;
  ASSERT_EQ(surfaceBlt(z, nullptr, DdSurface::none, nullptr, DDBLT_DEPTHFILL, &fx), DD_OK);
  DirectSetZMode(0);
  // With depth mode 0, the depth part of flags 3 is skipped: the colour is cleared and the Z fill
  // 0x1234 survives.
  DirectClearBuffers(3, 0x001F);
  EXPECT_EQ(px(back, 5, 5), 0x001F);
  EXPECT_EQ(px(z, 5, 5), 0x1234);
  DirectSetZMode(1);
  // With depth mode 1, flags 2 clears only depth, to 0, and leaves the colour.
  DirectClearBuffers(2, 0x07E0);
  EXPECT_EQ(px(back, 5, 5), 0x001F);
  EXPECT_EQ(px(z, 5, 5), 0);
}

TEST_F(DirectTest, BackBufferAccessIsBoundedAndSizedToTheBuffer) {
  attach(48, 40);
  // The lock copies the back buffer into a separate surface of the buffer's own 48x40 size.
  DirectClearBuffers(1, 0xF800);
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(DirectLockBackBuffer(&bits, &pitch));
  DdSurfaceDesc copy;
  ASSERT_EQ(surfaceGetDesc(DirectState().copySurface, copy), DD_OK);
  EXPECT_EQ(copy.width, 48);
  EXPECT_EQ(copy.height, 40);
  uint16_t first;
  // The last pixel, (47,39), sits at 39 rows of pitch plus 47*2 bytes and carries the clear
  // colour, so the copy spans the whole buffer.
  std::memcpy(&first, bits + 39 * pitch + 47 * 2, 2);
  EXPECT_EQ(first, 0xF800);
  const DdSurface madeOnce = DirectState().copySurface;
  // A second lock reuses the copy surface instead of making a new one.
  ASSERT_TRUE(DirectLockBackBuffer(&bits, &pitch));
  EXPECT_EQ(DirectState().copySurface, madeOnce);

  // The direct lock is held until the next clear, which still works.
  ASSERT_TRUE(DirectGetBackBuffer(&bits, &pitch));
  DirectClearBuffers(1, 0x001F);
  EXPECT_EQ(px(back, 0, 0), 0x001F);

  // A buffer that stays busy makes the lock fail instead of spinning.
  ddSetStillDrawing(kDirectLockAttempts + 5);
  EXPECT_FALSE(DirectGetBackBuffer(&bits, &pitch));
  // The busy count is cleared before the next one is set.
  ddSetStillDrawing(0);
  ddSetStillDrawing(3);
  EXPECT_TRUE(DirectGetBackBuffer(&bits, &pitch));
  DirectReleaseBackBuffer();
}

TEST_F(DirectTest, ACopySurfaceThatCannotBeMadeIsFatal) {
  attach(48, 40);
  // Static so that the lambda, which has no captures, can still reach it.
  static std::vector<std::string> fatals;
  fatals.clear();
  DirectSetFatalHook([](const char* detail, int) { fatals.push_back(detail); });
  // Without its DirectDraw object no surface can be made.
  const DirectDraw kept = DirectState().ddraw;
  DirectState().ddraw = DirectDraw::none;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  EXPECT_FALSE(DirectLockBackBuffer(&bits, &pitch));
  ASSERT_EQ(fatals.size(), 1u);
  // The detail carries the creation error as a signed decimal.
  EXPECT_EQ(fatals[0], "surface failed: " + std::to_string(static_cast<long>(
                                                static_cast<int32_t>(DDERR_INVALIDOBJECT))));
  DirectState().ddraw = kept;
  // Once the object is back the copy is made, and no second fatal is reported.
  EXPECT_TRUE(DirectLockBackBuffer(&bits, &pitch));
  EXPECT_EQ(fatals.size(), 1u);
}

TEST_F(DirectTest, ErrorTexts) {
  // A known code gives a message or the code's name. An unknown code gives its value as eight
  // upper-case hex digits.
  EXPECT_STREQ(DirectErrorText(0), "No error.");
  EXPECT_STREQ(DirectErrorText(0x887600FFu), "Requested item was not found.");
  EXPECT_STREQ(DirectErrorText(0x887602D1u), "D3DERR_TEXTURE_CREATE_FAILED");
  EXPECT_STREQ(DirectErrorText(0x887602EAu), "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY");
  EXPECT_STREQ(DirectErrorText(0x12345ABCu), "Unrecognized DirectX error=12345ABC");
}

// A picture of red (1) and green (2) texels in a checkerboard, red where
// x + y is even, with index 0 (black, transparent) in the top-left texel.
std::vector<uint8_t> picture(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(1 + ((x + y) & 1));
  p[0] = 0;
  return p;
}
std::vector<uint8_t> paletteRgb() {
  // 256 RGB triples, all black except the two set below.
  std::vector<uint8_t> p(768, 0);
  p[3] = 255;          // 1: red
  p[3 * 2 + 1] = 255;  // 2: green
  return p;
}

TEST_F(DirectTest, TexturedPolygonThroughTheRendererInterface) {
  attach(32, 32, 0);
  Renderer& r = ActiveRenderer();
  // On the 32x32 quad each of the 4x4 texels covers 8x8 pixels, so (2,2) is texel (0,0), (10,2) is
  // texel (1,0) and (10,10) is texel (1,1).
  const auto pixels = picture(4, 4);
  const auto pal = paletteRgb();
  const int32_t slot = r.CreateTexture(pixels.data(), 4, 4, pal.data(), 0, false, false, "t", 1);
  // The first texture takes slot 0 in the fresh table.
  ASSERT_EQ(slot, 0);
  EXPECT_FALSE(DirectTexturesNot8Bit());

  DirectClearBuffers(1, 0x001F);  // blue
  r.BeginFrame(false);
  r.SetTextureState(1);
  r.SetDepthMode(0);
  r.SetFilter(0);
  r.SetColorKey(1);
  r.SelectTexture(slot);
  DirectVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                          {32, 0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
                          {32, 32, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
                          {0, 32, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 1}};
  r.DrawPolygon(4, quad);
  r.EndFrame();
  EXPECT_EQ(px(back, 2, 2), 0x001F);    // the transparent texel keeps the clear
  EXPECT_EQ(px(back, 10, 2), 0x07E0);   // texel (1,0): green
  EXPECT_EQ(px(back, 10, 10), 0xF800);  // texel (1,1): red
  int32_t selections = 0, uploads = 0;
  DirectGetTextureStats(&selections, &uploads);
  // One selection so far, from SelectTexture before drawing.
  EXPECT_EQ(selections, 1);
  // Selecting the current slot again counts, but sets no state.
  EXPECT_EQ(statesOf([&] { r.SelectTexture(slot); }), S{});
  DirectGetTextureStats(&selections, &uploads);
  EXPECT_EQ(selections, 2);
  EXPECT_EQ(DirectState().currentTexture, slot);

  // Slots outside the table select none; a second -1 sets no state.
  EXPECT_EQ(statesOf([] { DirectSetTexture(2000); }), S{"TEXTUREHANDLE 0"});
  EXPECT_EQ(statesOf([] { DirectSetTexture(-1); }), S{});
  EXPECT_EQ(DirectState().currentTexture, -1);
  EXPECT_FALSE(r.LockTexture(2000, nullptr, nullptr));
  EXPECT_FALSE(r.UnlockTexture(-1));

  // Locks are retried only a bounded number of times.
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ddSetStillDrawing(kDirectLockAttempts + 5);
  // Locking past the retry limit fails. With the fake idle, the lock gives the 8-bit source, where
  // texel (1,0) is index 2.
  EXPECT_FALSE(r.LockTexture(slot, &bits, &pitch));
  ddSetStillDrawing(0);
  ASSERT_TRUE(r.LockTexture(slot, &bits, &pitch));
  EXPECT_EQ(bits[1], 2);
  ASSERT_TRUE(r.UnlockTexture(slot));
  // Unlocking marks the slot as needing an upload.
  EXPECT_TRUE(DirectTextureSlotAt(slot)->needsUpload);
}

// The device's texture offers and what the back end makes of them, with the
// debug log's line for each offer.
TEST_F(DirectTest, TextureFormatChoiceTakesTheFirstUsable16BitOffer) {
  const DdPixelFormat argb1555{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
  const DdPixelFormat argb4444{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
  const DdPixelFormat pal8{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
  struct Row {
    const char* name;
    std::vector<DdPixelFormat> offers;
    int32_t chipset;
    uint32_t formatCode;
    uint16_t alphaMask;  // of the opaque format
    bool alphaFound;
    uint16_t red;        // index 1 (pure red) as a texel; 0 for an 8-bit texture
    const char* logged;  // one of the lines written
  } rows[] = {
      {"alpha formats only: 1555 serves opaque textures",
       {argb1555, argb4444},
       0,
       PaletteTable::kArgb1555,
       0x8000,
       false,
       0xFC00,
       "FindTexture: 16 ALPHA RGB  00007C00 000003E0 0000001F 00008000"},
      {"a 4444 offer first is passed over",
       {argb4444, argb1555},
       0,
       PaletteTable::kArgb1555,
       0x8000,
       false,
       0xFC00,
       "Treating as 1555"},
      {"565 first, then the 4444 alpha format on class 2",
       {ddFormatForDepth(16), argb4444, argb1555},
       13,
       PaletteTable::kRgb565,
       0,
       true,
       0xF820,
       "Found alpha 4444 alpha texture format."},
      {"8-bit palettized on class 0 over a 16-bit choice",
       {ddFormatForDepth(16), pal8},
       0,
       PaletteTable::kNone,
       0,
       false,
       0,
       "FindTexture: 8 PAL  00000000 00000000 00000000 00000000"},
  };
  const std::filesystem::path old = std::filesystem::current_path();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh emulation whose devices offer exactly this row's formats.
    resetAll();
    AdapterProfile profile = adapterProfile();
    for (auto& d : profile.drivers[0].devices) d.textureFormats = row.offers;
    installAdapterProfile(profile);
    test_support::TempDir dir;
    // The log file bug.lst is written into the working directory, so attach runs inside a
    // temporary directory with logging on, and the file is read afterwards.
    std::filesystem::current_path(dir.path());
    gLogFile = 1;
    debugLogReset();
    attach(32, 32, row.chipset);
    debugLogShutdown();
    gLogFile = 0;
    std::filesystem::current_path(old);

    const DirectTextureFormats& f = DirectTextureFormatInfo();
    ASSERT_TRUE(f.opaqueFound);
    EXPECT_EQ(f.formatCode, row.formatCode);
    EXPECT_EQ(f.opaque.pixelFormat.alphaMask, row.alphaMask);
    EXPECT_EQ(f.alphaFound, row.alphaFound);
    EXPECT_NE(test_support::readText(dir / "bug.lst").find(row.logged), std::string::npos)
        << test_support::readText(dir / "bug.lst");

    // An opaque texture can be made in the chosen format.
    const auto pixels = picture(2, 2);
    const auto pal = paletteRgb();
    const int32_t slot =
        DirectCreateTexture(pixels.data(), 2, 2, pal.data(), 0, false, true, "t", 1);
    ASSERT_EQ(slot, 0);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(DirectLockTexture(slot, &bits, &pitch));
    // A 16-bit texel at (1,1) sits one pitch plus two bytes in. An 8-bit texture keeps index 1 one
    // pitch plus one byte in.
    if (row.red) {
      uint16_t texel;
      std::memcpy(&texel, bits + pitch + 2, 2);  // (1,1): red
      EXPECT_EQ(texel, row.red);
    } else {
      EXPECT_EQ(bits[pitch + 1], 1);
    }
    DirectUnlockTexture(slot);
    DirectReset();
  }
}

TEST_F(DirectTest, TexturesBorrowDeviceSurfacesWhenVideoMemoryRunsOut) {
  // Room for the target, its Z-buffer and two 16x16 8-bit textures.
  AdapterProfile profile = adapterProfile();
  // The target and the Z-buffer take 32*32*2 bytes each, 4096 together, and two 8-bit textures
  // take 2*16*16 = 512, for 4608 in all.
  profile.drivers[0].videoMemory = 32 * 32 * 2 * 2 + 2 * 16 * 16;
  installAdapterProfile(profile);
  attach(32, 32, 0);
  const auto pixels = picture(16, 16);
  const auto pal = paletteRgb();
  int32_t slots[4];
  // The first two slots fit in video memory; the others keep only their source.
  for (int32_t& s : slots)
    s = DirectCreateTexture(pixels.data(), 16, 16, pal.data(), 0, false, false, "t", 1);
  EXPECT_EQ(slots[0], 0);
  EXPECT_EQ(slots[3], 3);
  EXPECT_NE(DirectTextureSlotAt(0)->device, DdSurface::none);
  EXPECT_NE(DirectTextureSlotAt(1)->device, DdSurface::none);
  EXPECT_EQ(DirectTextureSlotAt(2)->device, DdSurface::none);
  EXPECT_NE(DirectTextureSlotAt(2)->source, DdSurface::none);

  // Frame 1 uses slot 1; slot 2 then borrows slot 0's surface, the oldest
  // not used this frame.
  DirectBeginScene(false);
  DirectSetTexture(1);
  const DdSurface lent = DirectTextureSlotAt(0)->device;
  DirectSetTexture(2);
  EXPECT_EQ(DirectTextureSlotAt(2)->device, lent);
  EXPECT_EQ(DirectTextureSlotAt(0)->device, DdSurface::none);
  EXPECT_EQ(DirectState().currentTexture, 2);
  // Every surface of that size is in use this frame: slot 3 draws untextured.
  DirectSetTexture(3);
  EXPECT_EQ(DirectTextureSlotAt(3)->device, DdSurface::none);
  EXPECT_EQ(DirectState().currentTexture, -1);
  DirectEndScene();

  // Next frame the lender borrows back in turn.
  DirectBeginScene(false);
  DirectSetTexture(0);
  EXPECT_NE(DirectTextureSlotAt(0)->device, DdSurface::none);
  DirectEndScene();

  // Discarding the source with no device surface to give fails cleanly.
  EXPECT_EQ(DirectCreateTexture(pixels.data(), 16, 16, pal.data(), 0, true, false, "t", 1), -1);
  DirectReleaseAllTextures();
  EXPECT_EQ(DirectTextureSlotAt(0)->source, DdSurface::none);
}

TEST_F(DirectTest, ASlotGetsANewDeviceSurfaceWithItsPictureUploaded) {
  // Room for the target, its Z-buffer and one 16x16 8-bit texture.
  AdapterProfile profile = adapterProfile();
  // 4096 bytes for the target and Z-buffer plus 256 for one texture, 4352 in all.
  profile.drivers[0].videoMemory = 32 * 32 * 2 * 2 + 16 * 16;
  installAdapterProfile(profile);
  attach(32, 32, 0);
  const auto pixels = picture(16, 16);
  const auto pal = paletteRgb();
  const int32_t first =
      DirectCreateTexture(pixels.data(), 16, 16, pal.data(), 0, false, false, "t", 1);
  const int32_t second =
      DirectCreateTexture(pixels.data(), 16, 16, pal.data(), 0, false, false, "t", 1);
  ASSERT_EQ(second, 1);
  ASSERT_EQ(DirectTextureSlotAt(second)->device, DdSurface::none);
  // No video memory left: the slot stays without a device surface.
  EXPECT_FALSE(DirectRecreateTextureSurface(second));
  EXPECT_EQ(DirectTextureSlotAt(second)->device, DdSurface::none);

  // Releasing the first slot frees its video memory for the second.
  DirectReleaseTexture(first);
  ASSERT_TRUE(DirectRecreateTextureSurface(second));
  const DirectTextureSlot& t = *DirectTextureSlotAt(second);
  ASSERT_NE(t.device, DdSurface::none);
  EXPECT_NE(t.handle, 0u);
  EXPECT_FALSE(t.needsUpload);
  DdPalette attached = DdPalette::none;
  EXPECT_EQ(surfaceGetPalette(t.device, attached), DD_OK);
  EXPECT_EQ(attached, t.palette);
  paletteRelease(attached);
  const DdSurfaceMemory src = surfaceMemory(t.source), dst = surfaceMemory(t.device);
  // Each of the 16 rows is compared over its 16 bytes, one per texel, through each surface's own
  // pitch.
  for (int y = 0; y < 16; ++y)
    EXPECT_EQ(std::memcmp(src.bits + size_t(y) * size_t(src.pitch),
                          dst.bits + size_t(y) * size_t(dst.pitch), 16),
              0)
        << y;
  // A second call lets the old surface go before making the new one.
  EXPECT_TRUE(DirectRecreateTextureSurface(second));
  EXPECT_FALSE(DirectRecreateTextureSurface(first));  // released: no source
  EXPECT_FALSE(DirectRecreateTextureSurface(kDirectTextureSlots));
}

TEST_F(DirectTest, BlitTexturesTakeTheBackBufferFormatAndCopyKeyed) {
  // Chipset 9 is one for which DirectChipsetDrawsHud2D holds.
  attach(32, 32, 9);
  DirectClearBuffers(1, 0xF800);
  uint32_t mode = 0;
  // The blit texture takes the back buffer's 16-bit format, which is reported in mode.
  const int32_t slot = DirectCreateBlitTexture(8, 8, &mode);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(mode, PaletteTable::kRgb565);
  uint8_t* texels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(DirectLockTexture(slot, &texels, &pitch));
  // Eight 16-bit texels need at least 16 bytes per row.
  ASSERT_GE(pitch, 16);
  // Made clear: every texel is the key.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(texels[y * pitch + x], 0) << x << "," << y;
  const uint16_t blue = 0x001F;
  // Only the first four texels of row 0 are made blue; the rest stay at the key.
  for (int x = 0; x < 4; ++x) std::memcpy(texels + x * 2, &blue, 2);
  ASSERT_TRUE(DirectUnlockTexture(slot));
  // Drawn with its top-left at (4,6): columns 4 to 7 of row 6 turn blue, and the keyed texels
  // leave the red clear in place.
  DirectBlitTexture(slot, 4, 6, 8, 8);
  EXPECT_EQ(px(back, 4, 6), 0x001F);
  EXPECT_EQ(px(back, 7, 6), 0x001F);
  EXPECT_EQ(px(back, 8, 6), 0xF800);  // keyed texel: the scene stays
  EXPECT_EQ(px(back, 4, 7), 0xF800);
  // Never a texture to draw with, and nothing to restore.
  DirectSetTexture(slot);
  EXPECT_EQ(DirectState().currentTexture, -1);
  // With nothing to restore, recreation reports success but makes no device surface.
  EXPECT_TRUE(DirectRecreateTextureSurface(slot));
  EXPECT_EQ(DirectTextureSlotAt(slot)->device, DdSurface::none);
  DirectReleaseTexture(slot);
  EXPECT_FALSE(DirectTextureSlotAt(slot)->blitOnly);
  // A zero width is refused.
  EXPECT_EQ(DirectCreateBlitTexture(0, 8, &mode), -1);
}

TEST_F(DirectTest, TheTableHoldsTwoThousandSlots) {
  attach(32, 32, 0);
  const auto pixels = picture(1, 1);
  const auto pal = paletteRgb();
  // Filling every slot shows the table size; one more creation then fails.
  for (int i = 0; i < kDirectTextureSlots; ++i)
    ASSERT_EQ(DirectCreateTexture(pixels.data(), 1, 1, pal.data(), 0, false, false, "t", 1), i);
  EXPECT_EQ(DirectCreateTexture(pixels.data(), 1, 1, pal.data(), 0, false, false, "t", 1), -1);
  DirectReleaseTexture(1234);
  // The freed slot is the only free one, so the next creation takes it.
  EXPECT_EQ(DirectCreateTexture(pixels.data(), 1, 1, pal.data(), 0, false, false, "t", 1), 1234);
  // Null pixels or a zero width fail without taking a slot.
  EXPECT_EQ(DirectCreateTexture(nullptr, 1, 1, pal.data(), 0, false, false, "t", 1), -1);
  EXPECT_EQ(DirectCreateTexture(pixels.data(), 0, 1, pal.data(), 0, false, false, "t", 1), -1);
}

TEST_F(DirectTest, TheFlippedFrameShowsTheTexturedPolygon) {
  DdSurface front{};
  test_support::makeFullScreenFlipChain("DirectTest", dd, d3d, front, back);
  // The flip-chain helper reports failure through gtest, so the test stops if it failed.
  if (HasFatalFailure()) return;
  const DdGuid hal = test_support::d3dDeviceNamed(d3d, "Direct3D HAL");
  ASSERT_EQ(d3dCreateDevice(d3d, hal, back, dev), DD_OK);
  ASSERT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
  ASSERT_EQ(deviceAddViewport(dev, vp), DD_OK);
  D3dViewportDesc v;
  v.width = 640;
  v.height = 480;
  v.clipX = -1;
  v.clipY = 1;
  v.clipWidth = 2;
  v.clipHeight = 2;
  ASSERT_EQ(viewportSetViewport2(vp, v), DD_OK);
  ASSERT_EQ(deviceSetCurrentViewport(dev, vp), DD_OK);
  DirectSetBuffersForTest(front, back);
  // 640x480 with the full normalized clip range, as in attach.
  ASSERT_TRUE(DirectInitView(dd, d3d, dev, vp, back, true, 640, 480));

  Renderer& r = ActiveRenderer();
  const auto pixels = picture(8, 8);
  const auto pal = paletteRgb();
  // On the 160x160 quad each of the 8x8 texels covers 20x20 pixels.
  const int32_t slot = r.CreateTexture(pixels.data(), 8, 8, pal.data(), 0, false, false, "t", 1);
  ASSERT_GE(slot, 0);
  DirectClearBuffers(1, 0x001F);
  r.BeginFrame(false);
  r.SetDepthMode(0);
  r.SetFilter(0);
  r.SelectTexture(slot);
  DirectVertex quad[4] = {{100, 100, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                          {260, 100, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
                          {260, 260, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
                          {100, 260, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 1}};
  r.DrawPolygon(4, quad);
  r.EndFrame();
  // Direct access to the back buffer ends with the frame: the flip is not
  // refused as busy.
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // The lock is still held when the flip runs.
  ASSERT_TRUE(DirectGetBackBuffer(&bits, &pitch));
  DirectFlip();
  EXPECT_EQ(DirectState().lastResult, DD_OK);
  const PresentedFrame shown = presentedFrame();
  ASSERT_EQ(shown.width, 640);
  // Masking with 0xF8F8F8 compares only the five high bits of each byte, which is all a 16-bit
  // pixel carries. Outside the quad, at (10,10), the clear colour shows.
  EXPECT_EQ(shown.at(10, 10) & 0xF8F8F8u, 0x0000F8u);
  EXPECT_EQ(shown.at(100 + 20 + 5, 100 + 5) & 0xF8F8F8u, 0x00F800u);       // texel (1,0)
  EXPECT_EQ(shown.at(100 + 20 + 5, 100 + 20 + 5) & 0xF8F8F8u, 0xF80000u);  // texel (1,1)
}

TEST_F(DirectTest, SoftwareDeviceTexturesAreTheirOwnSource) {
  ASSERT_EQ(directDrawCreate(nullptr, dd), DD_OK);
  ASSERT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL), DD_OK);
  ASSERT_EQ(d3dCreate(dd, d3d), DD_OK);
  back = makeSurface(32, 32, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY,
                     ddFormatForDepth(16));
  DdGuid rgb;
  // Picks the device whose hardware description reports colour model 0, taking the last one if
  // several match.
  d3dEnumDevices(d3d, [&](const DdGuid& g, std::string_view, std::string_view,
                          const D3dDeviceDesc& hw, const D3dDeviceDesc&) {
    if (hw.colorModel == 0) rgb = g;
    return true;
  });
  ASSERT_EQ(d3dCreateDevice(d3d, rgb, back, dev), DD_OK);
  ASSERT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
  ASSERT_EQ(deviceAddViewport(dev, vp), DD_OK);
  DirectSetBuffersForTest(DdSurface::none, back);
  ASSERT_TRUE(DirectInitView(dd, d3d, dev, vp, back, false, 32, 32));
  const auto pixels = picture(4, 4);
  const auto pal = paletteRgb();
  // Even with the source to be discarded the slot keeps what the device
  // draws from.
  const int32_t slot = DirectCreateTexture(pixels.data(), 4, 4, pal.data(), 0, true, false, "t", 1);
  ASSERT_GE(slot, 0);
  const DirectTextureSlot* t = DirectTextureSlotAt(slot);
  EXPECT_NE(t->device, DdSurface::none);
  // On this device the source surface is the same surface the device draws from.
  EXPECT_EQ(t->source, t->device);
  DirectBeginScene(false);
  DirectSetTexture(slot);
  EXPECT_EQ(DirectState().currentTexture, slot);
  DirectEndScene();
  DirectReleaseTexture(slot);
  // Both handles are cleared in the same slot, which can still be read after the release.
  EXPECT_EQ(t->source, DdSurface::none);
  EXPECT_EQ(t->device, DdSurface::none);
}

TEST(Renderer, RecordingFakeStandsInForTheBackEnd) {
  RecordingRenderer fake;
  SetRendererForTest(&fake);
  ActiveRenderer().BeginFrame(true);
  ActiveRenderer().SetDepthMode(2);
  ActiveRenderer().EndFrame();
  SetRendererForTest(nullptr);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"BeginFrame 1", "SetDepthMode 2", "EndFrame"}));
  // Renderer 1 cannot be selected, and with the fake removed the active renderer is a different
  // object.
  EXPECT_FALSE(SelectRenderer(1));
  EXPECT_NE(&ActiveRenderer(), &fake);
}

TEST_F(DirectTest, DumpTwoFramesAndReplayWithSlotsOfItsOwn) {
  attach();
  test_support::TempDir dir;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Starts the dump count at zero, so the first dumped scene is written to scene0.txt.
  DirectDumpReset();
  DirectVertex tri[3] = {{2, 2, 0.5f, 1, 0xFFFF0000u, 0xFF000000u, 0, 0},
                         {30, 2, 0.5f, 1, 0xFFFF0000u, 0xFF000000u, 1, 0},
                         {2, 30, 0.5f, 1, 0xFFFF0000u, 0xFF000000u, 0, 1}};
  // true asks for this scene to be dumped. The third scene passes false and writes no file, so the
  // count stops at 2.
  DirectBeginScene(true);
  DirectSetAlphaState(0);
  DirectSetCullMode(0);
  DirectDrawPolygon(3, tri);
  DirectDrawLineStrip(3, tri);  // lines are not dumped
  DirectEndScene();
  DirectBeginScene(true);
  DirectSetSpecular(1);
  DirectEndScene();
  DirectBeginScene(false);
  DirectSetSpecular(0);
  DirectEndScene();
  EXPECT_EQ(DirectDumpCounter(), 2);
  const std::string first = test_support::readText(dir / "scene0.txt");
  // Colours are written as signed 32-bit decimals: 0xFFFF0000 is -65536 and 0xFF000000 is
  // -16777216.
  EXPECT_NE(first.find("AlphaState 0\r\nCullMode 0\r\nPOLYGON 3\r\n"
                       "POINT 0 2.000000 2.000000 0.500000 1.000000 -65536 -16777216 "
                       "0.000000 0.000000\r\n"),
            std::string::npos)
      << first;
  // The third point has index 2.
  EXPECT_NE(first.find("POINT 2 2.000000 30.000000"), std::string::npos);
  EXPECT_NE(first.find("POLYOUT\r\n"), std::string::npos);
  EXPECT_EQ(test_support::readText(dir / "scene1.txt"), "SetSpecular 1\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "scene2.txt"));

  // Played back, the red triangle shows again.
  DirectClearBuffers(3, 0);
  EXPECT_EQ(px(back, 5, 5), 0);
  DirectReplayScene("scene0.txt");
  EXPECT_NE(px(back, 5, 5), 0);

  // The recorded slots give way to 0..3 in turn and 4 while blending; the
  // replay's own calls are caught by a dump opened around it.
  dir.write("slots.txt",
            "SetTexture 17\nsettexture 17\nAlphaState 1\nSetTexture 17\nSetTexture -1\n"
            "AlphaState\nPOINT 12 1 1 1 1 0 0 0 0\npolygon 99\nPOLYOUT\n");
  // Opened explicitly so that the replay's own calls are written to the next file, scene2.txt.
  DirectDumpOpen();
  DirectReplayScene("slots.txt");
  const std::string slots = test_support::readText(dir / "scene2.txt");
  EXPECT_EQ(slots,
            "SetTexture 0\r\nSetTexture 1\r\nAlphaState 1\r\nSetTexture 4\r\n"
            "SetTexture -1\r\n");
  DirectReplayScene("missing.txt");  // an empty scene
  std::filesystem::current_path(old);
  DirectDumpReset();
}

}  // namespace
