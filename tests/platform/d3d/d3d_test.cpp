/*
 * Exercises the Direct3D layer over the emulated DirectDraw surfaces. It covers device enumeration
 * and creation rules, drawing into 16-bit targets and their Z-buffers, viewports, materials,
 * textures, the mapping of render states onto the raster3d state, error paths, call recording,
 * flips and reads during a threaded scene. The fixture resets every global subsystem before and
 * after each test and selects the default adapter profile, so profiles, reports and recordings
 * never carry over between tests. Most tests call makeScene to get a back buffer with a Z-buffer,
 * a HAL device, a current viewport and an open scene. They then read results straight from surface
 * memory with px and depthAt.
 */
#include "platform/d3d/d3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/window/window.h"
#include "tests/support/d3d_setup.h"

namespace {

using namespace platform;
namespace r3 = platform::raster3d;

// Every fan and list draw here passes these flags; the recording test shows them as flags=0xC.
constexpr uint32_t kDrawFlags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS;

class D3dTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets before selecting the profile, so the profile choice is the first state the test sees.
    resetAll();
    ASSERT_TRUE(selectAdapterProfile("default"));
  }
  void TearDown() override { resetAll(); }
  // Among other state this clears d3dNotSupportedReports, which the render-state test relies on
  // when it counts reports afresh after a reset.
  static void resetAll() {
    resetDirect3D();
    resetDirectDraw();
    resetDisplay();
    resetWindows();
  }

  void openDirectDraw() {
    // Direct3D is created from the DirectDraw object after its cooperative level is set, so d3d
    // exists only once both succeed.
    ASSERT_EQ(directDrawCreate(nullptr, dd), DD_OK);
    ASSERT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(d3dCreate(dd, d3d), DD_OK);
  }

  // Uses EXPECT, not ASSERT, so it can return a value. On failure the handle stays
  // zero-initialised and later calls on it fail instead.
  DdSurface makeSurface(int w, int h, uint32_t caps, const DdPixelFormat& format) {
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = caps;
    d.width = w;
    d.height = h;
    d.pixelFormat = format;
    DdSurface s{};
    EXPECT_EQ(ddCreateSurface(dd, d, s), DD_OK);
    return s;
  }

  // A 16-bit depth surface placed in the memory the caller picks; the HAL device refuses one in
  // system memory.
  DdSurface makeZ(int w, int h, uint32_t memory) {
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    d.caps = DDSCAPS_ZBUFFER | memory;
    d.width = w;
    d.height = h;
    d.zBufferBitDepth = 16;
    DdSurface s{};
    EXPECT_EQ(ddCreateSurface(dd, d, s), DD_OK);
    return s;
  }

  // A 32x32 16-bit 3D target with a Z-buffer, a HAL device on it and a
  // viewport over all of it, inside a scene.
  void makeScene(int w = 32, int h = 32) {
    openDirectDraw();
    // The HAL device needs both video memory and the 3D-device capability on its target.
    back = makeSurface(w, h, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY,
                       ddFormatForDepth(16));
    z = makeZ(w, h, DDSCAPS_VIDEOMEMORY);
    // The Z-buffer is attached before the device is made, so the device starts with depth testing
    // on.
    ASSERT_EQ(surfaceAddAttached(back, z), DD_OK);
    ASSERT_EQ(d3dCreateDevice(d3d, test_support::d3dDeviceNamed(d3d, "Direct3D HAL"), back, dev),
              DD_OK);
    ASSERT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
    // A viewport must be added to the device before it can become current; a viewport that was
    // never added is refused.
    ASSERT_EQ(deviceAddViewport(dev, vp), DD_OK);
    setViewport(0, 0, w, h);
    ASSERT_EQ(deviceSetCurrentViewport(dev, vp), DD_OK);
    // With a Z-buffer cleared to 0, GREATEREQUAL lets any surface draw over empty pixels and makes
    // larger z nearer.
    ASSERT_EQ(deviceSetRenderState(dev, D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL), DD_OK);
    // Drawing fails outside a scene, so the drawing helpers rely on makeScene leaving one open.
    ASSERT_EQ(deviceBeginScene(dev), DD_OK);
  }

  void setViewport(int x, int y, int w, int h) {
    D3dViewportDesc v;
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    // The clip rectangle spans -1..1 in both directions, the whole normalised space, while x, y,
    // width and height pick the pixels.
    v.clipX = -1;
    v.clipY = 1;
    v.clipWidth = 2;
    v.clipHeight = 2;
    ASSERT_EQ(viewportSetViewport2(vp, v), DD_OK);
  }

  void set(D3dRenderState s, uint32_t v) { ASSERT_EQ(deviceSetRenderState(dev, s, v), DD_OK); }

  // Reads one 5-6-5 pixel. Rows are pitch bytes apart and pixels are 2 bytes, and memcpy reads the
  // value without an aligned load.
  uint16_t px(int x, int y) const {
    const DdSurfaceMemory m = surfaceMemory(back);
    uint16_t v;
    std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x) * 2, 2);
    return v;
  }
  // Same read on the Z-buffer, where z 0.5 is stored as 32768, half the 16-bit range.
  uint16_t depthAt(int x, int y) const {
    const DdSurfaceMemory m = surfaceMemory(z);
    uint16_t v;
    std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x) * 2, 2);
    return v;
  }

  // A clockwise (front-facing) screen rectangle as a fan, u and v 0..1.
  static std::vector<D3dTlVertex> quad(float x0, float y0, float x1, float y1, float zv,
                                       uint32_t color) {
    // Fields go x, y, z, rhw 1, the colour, a second colour word 0xFF000000, then u and v. With y
    // growing downwards, the order top-left, top-right, bottom-right, bottom-left is clockwise,
    // and the fan gives two triangles.
    return {{x0, y0, zv, 1, color, 0xFF000000u, 0, 0},
            {x1, y0, zv, 1, color, 0xFF000000u, 1, 0},
            {x1, y1, zv, 1, color, 0xFF000000u, 1, 1},
            {x0, y1, zv, 1, color, 0xFF000000u, 0, 1}};
  }
  DdResult fan(const std::vector<D3dTlVertex>& v) {
    return deviceDrawPrimitive(dev, D3DPT_TRIANGLEFAN, v, kDrawFlags);
  }

  // A 2x2 palettized texture: red, index 0 (black, the colour key), green, blue.
  DdSurface makePaletteTexture(uint32_t memory) {
    // An 8-bit palettized 2x2 texture in the memory the caller asks for.
    DdSurface t = makeSurface(2, 2, DDSCAPS_TEXTURE | memory, ddFormatForDepth(8));
    // Entries left at zero stay black, which makes index 0 black.
    std::vector<DdPaletteEntry> entries(256);
    entries[1] = {255, 0, 0, 0};
    entries[2] = {0, 255, 0, 0};
    entries[3] = {0, 0, 255, 0};
    DdPalette pal{};
    EXPECT_EQ(ddCreatePalette(dd, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, pal), DD_OK);
    EXPECT_EQ(surfaceSetPalette(t, pal), DD_OK);
    // The surface keeps the palette after this release; surfaceGetPalette on it still succeeds
    // later.
    paletteRelease(pal);
    // The key range 0..0 selects only index 0, and it takes effect only once COLORKEYENABLE is
    // set.
    const DdColorKey key{0, 0};
    EXPECT_EQ(surfaceSetColorKey(t, DDCKEY_SRCBLT, &key), DD_OK);
    // Row 0 is red then index 0, and row 1 is green then blue, so on a quad the top-right quarter
    // holds the key.
    writeTexels(t, {1, 0, 2, 3});
    return t;
  }
  static void writeTexels(DdSurface t, std::vector<uint8_t> texels) {
    DdSurfaceDesc d;
    ASSERT_EQ(surfaceLock(t, nullptr, d, DDLOCK_WAIT), DD_OK);
    // Copies 2 bytes per row and steps by the lock's pitch, which may be wider than the row.
    for (int y = 0; y < 2; ++y) std::memcpy(d.surface + y * d.pitch, &texels[size_t(y) * 2], 2);
    ASSERT_EQ(surfaceUnlock(t), DD_OK);
  }

  DirectDraw dd{};
  Direct3D d3d{};
  DdSurface back{}, z{};
  D3dDevice dev{};
  D3dViewport vp{};
};

TEST_F(D3dTest, DevicesAndTextureFormatsComeFromTheProfile) {
  openDirectDraw();
  std::vector<std::string> names;
  std::vector<bool> hardware;
  D3dDeviceDesc hal;
  ASSERT_EQ(d3dEnumDevices(d3d,
                           [&](const DdGuid&, std::string_view, std::string_view name,
                               const D3dDeviceDesc& hw, const D3dDeviceDesc& sw) {
                             // Each device reports a hardware and a software description, and only
                             // one of them has a colour model; that one says whether the device is
                             // hardware.
                             names.emplace_back(name);
                             hardware.push_back(hw.colorModel != 0);
                             EXPECT_NE(hw.colorModel != 0, sw.colorModel != 0);
                             // Keeps the hardware description, which only the HAL has, for the
                             // capability checks below.
                             if (hw.colorModel) hal = hw;
                             return true;
                           }),
            DD_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Ramp Emulation", "RGB Emulation", "Direct3D HAL"}));
  EXPECT_EQ(hardware, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(hal.rasterCaps & D3DPRASTERCAPS_FOGTABLE);
  EXPECT_TRUE(hal.textureFilterCaps & D3DPTFILTERCAPS_LINEAR);
  EXPECT_TRUE(hal.textureCaps & D3DPTEXTURECAPS_PERSPECTIVE);
  // The HAL takes 16-bit depth only, which is why makeZ asks for 16.
  EXPECT_EQ(hal.zBufferBitDepths, DDBD_16);

  // The alpha-only profile's device lists only formats with alpha bits.
  resetAll();
  // makeScene is needed because texture formats are listed by a device, not by Direct3D.
  ASSERT_TRUE(selectAdapterProfile("alphatex"));
  makeScene();
  std::vector<DdPixelFormat> formats;
  ASSERT_EQ(deviceEnumTextureFormats(dev,
                                     [&](const DdSurfaceDesc& d) {
                                       EXPECT_TRUE(d.caps & DDSCAPS_TEXTURE);
                                       formats.push_back(d.pixelFormat);
                                       return true;
                                     }),
            DD_OK);
  ASSERT_EQ(formats.size(), 3u);
  for (const auto& f : formats) EXPECT_TRUE(f.flags & DDPF_ALPHAPIXELS);
}

TEST_F(D3dTest, DeviceCreationChecksTargetDepthMemoryAndZBuffer) {
  openDirectDraw();
  const DdGuid hal = test_support::d3dDeviceNamed(d3d, "Direct3D HAL");
  const DdGuid rgb = test_support::d3dDeviceNamed(d3d, "RGB Emulation");
  const uint32_t video3d = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  const uint32_t system3d = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
  D3dDevice d{};

  // Without DDSCAPS_3DDEVICE a surface cannot be a target.
  EXPECT_EQ(
      d3dCreateDevice(d3d, hal, makeSurface(8, 8, DDSCAPS_OFFSCREENPLAIN, ddFormatForDepth(16)), d),
      DDERR_INVALIDCAPS);
  // The HAL refuses a system-memory target even with the 3D capability. An 8-bit target is refused
  // next as a bad format, and an unknown GUID as a bad parameter.
  EXPECT_EQ(d3dCreateDevice(d3d, hal, makeSurface(8, 8, system3d, ddFormatForDepth(16)), d),
            DDERR_INVALIDCAPS);
  EXPECT_EQ(d3dCreateDevice(d3d, hal, makeSurface(8, 8, video3d, ddFormatForDepth(8)), d),
            DDERR_INVALIDPIXELFORMAT);
  DdGuid unknown;
  unknown.bytes[0] = 0xEE;
  EXPECT_EQ(d3dCreateDevice(d3d, unknown, makeSurface(8, 8, video3d, ddFormatForDepth(16)), d),
            DDERR_INVALIDPARAMS);

  DdSurface target = makeSurface(8, 8, video3d, ddFormatForDepth(16));
  // The target is a valid video-memory surface, so only the system-memory Z-buffer makes creation
  // fail.
  ASSERT_EQ(surfaceAddAttached(target, makeZ(8, 8, DDSCAPS_SYSTEMMEMORY)), DD_OK);
  EXPECT_EQ(d3dCreateDevice(d3d, hal, target, d), D3DERR_ZBUFF_NEEDS_VIDEOMEMORY);
  // The software device renders from system memory, and starts with the
  // depth test on because a Z-buffer is attached.
  DdSurface soft = makeSurface(8, 8, system3d, ddFormatForDepth(16));
  ASSERT_EQ(surfaceAddAttached(soft, makeZ(8, 8, DDSCAPS_SYSTEMMEMORY)), DD_OK);
  // d is reused, and each successful create overwrites the handle.
  ASSERT_EQ(d3dCreateDevice(d3d, rgb, soft, d), DD_OK);
  uint32_t zenable = 0;
  ASSERT_EQ(deviceGetRenderState(d, D3DRENDERSTATE_ZENABLE, zenable), DD_OK);
  EXPECT_EQ(zenable, 1u);

  DdSurface plain = makeSurface(8, 8, video3d, ddFormatForDepth(16));
  // Without an attached Z-buffer the device starts with ZENABLE 0.
  ASSERT_EQ(d3dCreateDevice(d3d, hal, plain, d), DD_OK);
  ASSERT_EQ(deviceGetRenderState(d, D3DRENDERSTATE_ZENABLE, zenable), DD_OK);
  EXPECT_EQ(zenable, 0u);

  // Once its target is lost, no new device can be made on it, and the device already on it cannot
  // begin a scene.
  ddMakeSurfaceLost(plain);
  D3dDevice again{};
  EXPECT_EQ(d3dCreateDevice(d3d, hal, plain, again), DDERR_SURFACELOST);
  EXPECT_EQ(deviceBeginScene(d), DDERR_SURFACELOST);
}

TEST_F(D3dTest, DrawsIntoTheSurfaceWithTheDepthConventionOfTheClient) {
  makeScene();
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u)), DD_OK);
  // 0xF800 is full red in 5-6-5, and the quad from 8 to 24 fills pixels 8 through 23 only.
  EXPECT_EQ(px(8, 8), 0xF800);
  EXPECT_EQ(px(23, 23), 0xF800);
  EXPECT_EQ(px(24, 8), 0);  // right and bottom edges are not drawn
  EXPECT_EQ(px(8, 24), 0);
  EXPECT_EQ(px(7, 8), 0);
  // z 0.5 is stored as 32768.
  EXPECT_EQ(depthAt(10, 10), 32768);

  // Greater-or-equal against a buffer cleared to 0: nearer is larger z.
  ASSERT_EQ(fan(quad(4, 4, 12, 12, 0.25f, 0xFF00FF00u)), DD_OK);
  // At (10,10) z 0.25 is below the 0.5 already stored, so red stays. At (5,5), outside the first
  // quad, it passes against 0 and draws green.
  EXPECT_EQ(px(10, 10), 0xF800);
  EXPECT_EQ(px(5, 5), 0x07E0);
  ASSERT_EQ(fan(quad(4, 4, 12, 12, 0.75f, 0xFF0000FFu)), DD_OK);
  // z 0.75 is above 0.5 and wins.
  EXPECT_EQ(px(10, 10), 0x001F);

  // Depth off draws over everything and writes no depth, whatever
  // ZWRITEENABLE says.
  set(D3DRENDERSTATE_ZENABLE, 0);
  set(D3DRENDERSTATE_ZWRITEENABLE, 1);
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.1f, 0xFFFFFFFFu)), DD_OK);
  EXPECT_EQ(px(10, 10), 0xFFFF);
  // The depth at (20,20) is still the first quad's 32768, not the white quad's 0.1.
  EXPECT_EQ(depthAt(20, 20), 32768);

  // Culling: counter-clockwise on screen is culled by CCW.
  set(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
  auto ccw = quad(26, 26, 30, 30, 0.9f, 0xFFFF0000u);
  // Swapping the second and fourth corners reverses the winding to counter-clockwise.
  std::swap(ccw[1], ccw[3]);
  ASSERT_EQ(fan(ccw), DD_OK);
  EXPECT_EQ(px(27, 27), 0);
  set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(fan(ccw), DD_OK);
  EXPECT_EQ(px(27, 27), 0xF800);

  // Lines, points and indexed lists reach the surface too.
  set(D3DRENDERSTATE_ZENABLE, 0);
  const std::vector<D3dTlVertex> line{{0, 30, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                      {6, 30, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  // A line from x 0 to 6 at y 30 lights its middle pixel.
  ASSERT_EQ(deviceDrawPrimitive(dev, D3DPT_LINESTRIP, line, kDrawFlags), DD_OK);
  EXPECT_EQ(px(3, 30), 0xFFFF);
  const std::vector<D3dTlVertex> point{{1, 1, 0, 1, 0xFF00FF00u, 0, 0, 0}};
  ASSERT_EQ(deviceDrawPrimitive(dev, D3DPT_POINTLIST, point, kDrawFlags), DD_OK);
  EXPECT_EQ(px(1, 1), 0x07E0);
  const auto corners = quad(26, 0, 30, 4, 0, 0xFF0000FFu);
  // Two triangles over the four corners, which count as two in the stats.
  const std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
  ASSERT_EQ(deviceDrawIndexedPrimitive(dev, D3DPT_TRIANGLELIST, corners, indices, kDrawFlags),
            DD_OK);
  EXPECT_EQ(px(27, 1), 0x001F);

  D3dStats stats;
  ASSERT_EQ(deviceGetStats(dev, stats), DD_OK);
  // Six fan draws of two triangles each, the culled one included, plus the indexed pair: 2 × 6 + 2
  // = 14.
  EXPECT_EQ(stats.trianglesDrawn, 2u * 6 + 2);
  EXPECT_EQ(stats.linesDrawn, 1u);
  EXPECT_EQ(stats.pointsDrawn, 1u);
}

TEST_F(D3dTest, TheViewportClipsAndIsRequired) {
  makeScene();
  // A 16x16 viewport clips a quad covering the whole surface to its top-left quarter.
  setViewport(0, 0, 16, 16);
  ASSERT_EQ(fan(quad(0, 0, 32, 32, 0.5f, 0xFFFF0000u)), DD_OK);
  EXPECT_EQ(px(15, 15), 0xF800);
  EXPECT_EQ(px(16, 15), 0);
  EXPECT_EQ(px(15, 16), 0);

  D3dViewportDesc outside;
  // Width 33 is one past the 32-pixel surface, and the other fields keep their defaults.
  outside.width = 33;
  outside.height = 8;
  EXPECT_EQ(viewportSetViewport2(vp, outside), DDERR_INVALIDPARAMS);
  D3dViewportDesc nan = outside;
  nan.width = 8;
  // A NaN in the clip rectangle is refused too, even with a width that fits.
  nan.clipX = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(viewportSetViewport2(vp, nan), DDERR_INVALIDPARAMS);

  ASSERT_EQ(deviceDeleteViewport(dev, vp), DD_OK);
  // With no viewport on the device, drawing fails and leaves the surface untouched.
  EXPECT_EQ(fan(quad(16, 16, 32, 32, 0.5f, 0xFFFF0000u)), DDERR_GENERIC);
  EXPECT_EQ(px(20, 20), 0);
  D3dViewport loose{};
  ASSERT_EQ(d3dCreateViewport(d3d, loose), DD_OK);
  // A viewport that was never added to a device cannot take data and cannot be made current.
  EXPECT_EQ(viewportSetViewport2(loose, outside), D3DERR_SETVIEWPORTDATA_FAILED);
  EXPECT_EQ(deviceSetCurrentViewport(dev, loose), DDERR_INVALIDPARAMS);
}

TEST_F(D3dTest, MaterialsGiveHandlesForTheViewportBackground) {
  makeScene();
  D3dMaterial m{};
  ASSERT_EQ(d3dCreateMaterial(d3d, m), DD_OK);
  D3dMaterialDesc desc;
  desc.diffuse.a = 1.0f;
  desc.rampSize = 1;
  ASSERT_EQ(materialSetMaterial(m, desc), DD_OK);
  D3dMaterialHandle h = 0, again = 0;
  // Asking twice for the same device gives the same non-zero handle.
  ASSERT_EQ(materialGetHandle(m, dev, h), DD_OK);
  ASSERT_EQ(materialGetHandle(m, dev, again), DD_OK);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(h, again);
  EXPECT_EQ(viewportSetBackground(vp, h), DD_OK);
  // Only a handle that a material gave out is accepted as a background.
  EXPECT_EQ(viewportSetBackground(vp, h + 1000), DDERR_INVALIDPARAMS);
  ASSERT_EQ(materialRelease(m), DD_OK);
  // Release makes both the handle and the material object invalid.
  EXPECT_EQ(viewportSetBackground(vp, h), DDERR_INVALIDPARAMS);
  EXPECT_EQ(materialSetMaterial(m, desc), DDERR_INVALIDOBJECT);
}

TEST_F(D3dTest, TexturesFollowTheirSurfacesAndTheColourKey) {
  makeScene();
  const DdSurface tex = makePaletteTexture(DDSCAPS_VIDEOMEMORY);
  D3dTextureHandle h = 0, again = 0;
  ASSERT_EQ(textureGetHandle(tex, dev, h), DD_OK);
  ASSERT_EQ(textureGetHandle(tex, dev, again), DD_OK);
  EXPECT_EQ(h, again);
  set(D3DRENDERSTATE_TEXTUREHANDLE, h);
  set(D3DRENDERSTATE_ZENABLE, 0);
  DdBltFx fx;
  fx.fillColor = 0x1234;
  // Fills the back buffer with 0x1234 so keyed texels can be told apart from black ones.
  ASSERT_EQ(surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL, &fx), DD_OK);

  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFFFFFFu)), DD_OK);
  // Each texel covers an 8x8 quarter of the quad: (10,10) is the top-left red, (20,10) the
  // top-right index 0, and green and blue lie below.
  EXPECT_EQ(px(10, 10), 0xF800);
  EXPECT_EQ(px(20, 10), 0x0000);  // index 0 is black while the key is off
  EXPECT_EQ(px(10, 20), 0x07E0);
  EXPECT_EQ(px(20, 20), 0x001F);

  set(D3DRENDERSTATE_COLORKEYENABLE, 1);
  ASSERT_EQ(surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFFFFFFu)), DD_OK);
  // With the key on, index 0 is skipped and the fill shows through.
  EXPECT_EQ(px(20, 10), 0x1234);
  EXPECT_EQ(px(10, 10), 0xF800);

  // New texels and a new palette show at the next draw without any call.
  writeTexels(tex, {3, 3, 3, 3});
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFFFFFFu)), DD_OK);
  // (10,10) now holds index 3, so it draws blue.
  EXPECT_EQ(px(10, 10), 0x001F);
  DdPalette pal{};
  ASSERT_EQ(surfaceGetPalette(tex, pal), DD_OK);
  const DdPaletteEntry white{255, 255, 255, 0};
  // Palette entry 3 becomes white, so the same texel now draws 0xFFFF.
  ASSERT_EQ(paletteSetEntries(pal, 3, std::span(&white, 1)), DD_OK);
  paletteRelease(pal);
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFFFFFFu)), DD_OK);
  EXPECT_EQ(px(10, 10), 0xFFFF);

  // A hardware device takes textures from video memory only; a system
  // source reaches it through a load.
  const DdSurface source = makePaletteTexture(DDSCAPS_SYSTEMMEMORY);
  D3dTextureHandle sys = 0;
  // The HAL gives no handle for a system-memory texture.
  EXPECT_EQ(textureGetHandle(source, dev, sys), D3DERR_TEXTURE_CREATE_FAILED);
  // textureLoad copies the source's texels into the video texture, so the top-left is red again.
  ASSERT_EQ(textureLoad(tex, source), DD_OK);
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFFFFFFu)), DD_OK);
  EXPECT_EQ(px(10, 10), 0xF800);
  const DdSurface wrongSize =
      makeSurface(4, 4, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, ddFormatForDepth(8));
  // A 4x4 source cannot load into the 2x2 texture.
  EXPECT_EQ(textureLoad(tex, wrongSize), D3DERR_TEXTURE_LOAD_FAILED);
}

TEST_F(D3dTest, SixteenBitTextureLayoutsKeepTheirColoursAndAlpha) {
  makeScene();
  set(D3DRENDERSTATE_ZENABLE, 0);
  struct Row {
    DdPixelFormat format;
    uint16_t texel;
    uint16_t expected;  // on the 5-6-5 target, diffuse white
  };
  // Initialisers give flags, bit count, then the red, green, blue and alpha masks.
  const DdPixelFormat f555{DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0};
  const DdPixelFormat f4444{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
  // Each texel is converted for the 5-6-5 target. 5-6-5 green stays 0x07E0, 5-5-5 full red 0x7C00
  // becomes 0xF800, and 4-4-4-4 0xF00F, with full alpha and full blue, becomes 0x001F.
  const Row rows[] = {
      {ddFormatForDepth(16), 0x07E0, 0x07E0},
      {f555, 0x7C00, 0xF800},
      {f4444, 0xF00F, 0x001F},
  };
  for (const Row& row : rows) {
    const DdSurface t = makeSurface(2, 2, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, row.format);
    DdSurfaceDesc d;
    ASSERT_EQ(surfaceLock(t, nullptr, d, DDLOCK_WAIT), DD_OK);
    // Every texel gets the same value, so any pixel of the quad shows it.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) std::memcpy(d.surface + y * d.pitch + x * 2, &row.texel, 2);
    ASSERT_EQ(surfaceUnlock(t), DD_OK);
    D3dTextureHandle h = 0;
    ASSERT_EQ(textureGetHandle(t, dev, h), DD_OK);
    set(D3DRENDERSTATE_TEXTUREHANDLE, h);
    // The quad covers pixels 0 to 3, and each pass overwrites the same spot with the next format's
    // texture.
    ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu)), DD_OK);
    EXPECT_EQ(px(1, 1), row.expected) << row.format.redMask;
  }

  // Blending with a half-transparent diffuse over a texture without alpha
  // takes the diffuse alpha (a 5-5-5 texel has no alpha bit of its own).
  const DdSurface t555 = makeSurface(2, 2, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, f555);
  DdSurfaceDesc d;
  ASSERT_EQ(surfaceLock(t555, nullptr, d, DDLOCK_WAIT), DD_OK);
  for (int y = 0; y < 2; ++y) std::memset(d.surface + y * d.pitch, 0xFF, 4);  // white
  ASSERT_EQ(surfaceUnlock(t555), DD_OK);
  D3dTextureHandle h = 0;
  ASSERT_EQ(textureGetHandle(t555, dev, h), DD_OK);
  set(D3DRENDERSTATE_TEXTUREHANDLE, h);
  set(D3DRENDERSTATE_BLENDENABLE, 1);
  set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Diffuse alpha 0 over an alpha-less texture gives the source weight 0 and the destination
  // weight 1, so the pixel keeps the 0 that no earlier quad touched.
  ASSERT_EQ(fan(quad(8, 0, 12, 4, 0.5f, 0x00FFFFFFu)), DD_OK);
  EXPECT_EQ(px(9, 1), 0);
}

// The mapping of render states onto the accelerator's state block.
TEST_F(D3dTest, RenderStatesMapOntoTheAcceleratorState) {
  makeScene();
  struct Row {
    D3dRenderState state;
    uint32_t value;
    // holds checks the device's raster3d state after the row's value is set.
    std::function<bool(const r3::State&)> holds;
  };
  // Rows run in order and build on each other. FOGTABLEMODE moves fog from Vertex to Table only
  // because the row before set FOGENABLE, and the last row turns fog off again.
  const Row rows[] = {
      {D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL,
       [](const r3::State& s) { return s.depthFunc == r3::Compare::GreaterEqual; }},
      {D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS,
       [](const r3::State& s) { return s.depthFunc == r3::Compare::Always; }},
      {D3DRENDERSTATE_ZWRITEENABLE, 0, [](const r3::State& s) { return !s.depthWrite; }},
      {D3DRENDERSTATE_ZENABLE, 0, [](const r3::State& s) { return !s.depthTest && !s.depthWrite; }},
      {D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT,
       [](const r3::State& s) { return s.shade == r3::Shade::Flat; }},
      {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1, [](const r3::State& s) { return s.perspective; }},
      {D3DRENDERSTATE_SPECULARENABLE, 0, [](const r3::State& s) { return !s.specular; }},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA,
       [](const r3::State& s) { return s.textureBlend == r3::TextureBlend::ModulateAlpha; }},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_ADD,
       [](const r3::State& s) { return s.textureBlend == r3::TextureBlend::Add; }},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL,
       [](const r3::State& s) { return s.textureBlend == r3::TextureBlend::Decal; }},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECALMASK,  // not supported: the default
       [](const r3::State& s) { return s.textureBlend == r3::TextureBlend::Modulate; }},
      {D3DRENDERSTATE_BLENDENABLE, 1, [](const r3::State& s) { return s.blend; }},
      {D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA,
       [](const r3::State& s) { return s.dstBlend == r3::BlendFactor::SrcAlpha; }},
      {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA,
       [](const r3::State& s) { return s.dstBlend == r3::BlendFactor::InvSrcAlpha; }},
      {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE,
       [](const r3::State& s) { return s.srcBlend == r3::BlendFactor::One; }},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW,
       [](const r3::State& s) { return s.cull == r3::Cull::CounterClockwise; }},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE,
       [](const r3::State& s) { return s.cull == r3::Cull::None; }},
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR,
       [](const r3::State& s) { return s.filter == r3::Filter::Bilinear; }},
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST,
       [](const r3::State& s) { return s.filter == r3::Filter::Point; }},
      {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP,
       [](const r3::State& s) {
         return s.addressU == r3::Address::Clamp && s.addressV == r3::Address::Clamp;
       }},
      {D3DRENDERSTATE_ALPHATESTENABLE, 1, [](const r3::State& s) { return s.alphaTest; }},
      {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER,
       [](const r3::State& s) { return s.alphaFunc == r3::Compare::Greater; }},
      {D3DRENDERSTATE_ALPHAREF, 128, [](const r3::State& s) { return s.alphaRef == 128; }},
      {D3DRENDERSTATE_FOGCOLOR, 0xFF123456u,
       [](const r3::State& s) { return s.fogColor == 0x123456u; }},
      {D3DRENDERSTATE_FOGENABLE, 1, [](const r3::State& s) { return s.fog == r3::Fog::Vertex; }},
      {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2,
       [](const r3::State& s) {
         return s.fog == r3::Fog::Table && s.fogTableMode == r3::FogTableMode::Exp2;
       }},
      {D3DRENDERSTATE_FOGTABLESTART, d3dFloat(10.0f),
       [](const r3::State& s) { return s.fogStart == 10.0f; }},
      {D3DRENDERSTATE_FOGTABLEEND, d3dFloat(80000.0f),
       [](const r3::State& s) { return s.fogEnd == 80000.0f; }},
      {D3DRENDERSTATE_FOGTABLEDENSITY, d3dFloat(0.002f),
       [](const r3::State& s) { return s.fogDensity == 0.002f; }},
      {D3DRENDERSTATE_FOGENABLE, 0, [](const r3::State& s) { return s.fog == r3::Fog::None; }},
  };
  // Each value must read back unchanged, DECALMASK included, even where the raster state takes
  // another value. FOGCOLOR loses its top byte in the raster state but keeps it in the read-back.
  for (const Row& row : rows) {
    set(row.state, row.value);
    uint32_t back = 0;
    ASSERT_EQ(deviceGetRenderState(dev, row.state, back), DD_OK);
    EXPECT_EQ(back, row.value);
    EXPECT_TRUE(row.holds(deviceRasterState(dev))) << "state " << row.state << " = " << row.value;
  }

  // A device without table fog fogs by the vertices and says so once.
  EXPECT_TRUE(d3dNotSupportedReports().size() == 1u);  // DECALMASK
  // The reset clears the reports, so the list at the end holds only what the RGB device adds.
  resetAll();
  ASSERT_TRUE(selectAdapterProfile("default"));
  openDirectDraw();
  // No memory flags: a software target, which the RGB device accepts.
  DdSurface soft =
      makeSurface(8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, ddFormatForDepth(16));
  D3dDevice rgb{};
  ASSERT_EQ(d3dCreateDevice(d3d, test_support::d3dDeviceNamed(d3d, "RGB Emulation"), soft, rgb),
            DD_OK);
  ASSERT_EQ(deviceSetRenderState(rgb, D3DRENDERSTATE_FOGENABLE, 1), DD_OK);
  ASSERT_EQ(deviceSetRenderState(rgb, D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2), DD_OK);
  ASSERT_EQ(deviceSetRenderState(rgb, D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR), DD_OK);
  ASSERT_EQ(deviceSetRenderState(rgb, D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR), DD_OK);
  // This device has no table fog, so EXP2 table fog falls back to vertex fog.
  EXPECT_EQ(deviceRasterState(rgb).fog, r3::Fog::Vertex);
  EXPECT_EQ(deviceRasterState(rgb).filter, r3::Filter::Bilinear);  // the RGB device filters
  D3dViewport v{};
  ASSERT_EQ(d3dCreateViewport(d3d, v), DD_OK);
  ASSERT_EQ(deviceAddViewport(rgb, v), DD_OK);
  D3dViewportDesc whole;
  whole.width = whole.height = 8;
  ASSERT_EQ(viewportSetViewport2(v, whole), DD_OK);
  ASSERT_EQ(deviceSetCurrentViewport(rgb, v), DD_OK);
  ASSERT_EQ(deviceBeginScene(rgb), DD_OK);
  // Two draws with the same unsupported fog mode still leave a single report.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(deviceDrawPrimitive(rgb, D3DPT_TRIANGLEFAN, quad(0, 0, 8, 8, 0.5f, ~0u), 0), DD_OK);
  EXPECT_EQ(d3dNotSupportedReports(), (std::vector<std::string>{"FOGTABLEMODE 2"}));
}

TEST_F(D3dTest, UnsupportedStateValuesAreKeptAndReportedOnce) {
  makeScene();
  // Setting each value twice still reports each one once, in the order first set.
  for (int i = 0; i < 2; ++i) {
    set(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    set(D3DRENDERSTATE_DITHERENABLE, 1);
    set(D3DRENDERSTATE_ANTIALIAS, 1);
  }
  EXPECT_EQ(d3dNotSupportedReports(),
            (std::vector<std::string>{"FILLMODE 2", "DITHERENABLE 1", "ANTIALIAS 1"}));
  uint32_t v = 0;
  // The value is kept and read back even though the raster ignores it.
  ASSERT_EQ(deviceGetRenderState(dev, D3DRENDERSTATE_FILLMODE, v), DD_OK);
  EXPECT_EQ(v, D3DFILL_WIREFRAME);
  // The polygon is drawn solid, as the accelerator draws it.
  ASSERT_EQ(fan(quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u)), DD_OK);
  EXPECT_EQ(px(16, 16), 0xF800);
  // Light states are kept for untransformed vertices.
  ASSERT_EQ(deviceSetLightState(dev, D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE), DD_OK);
  ASSERT_EQ(deviceSetLightState(dev, D3DLIGHTSTATE_FOGSTART, d3dFloat(1.0f)), DD_OK);
  ASSERT_EQ(deviceGetLightState(dev, D3DLIGHTSTATE_FOGSTART, v), DD_OK);
  EXPECT_EQ(v, d3dFloat(1.0f));
  EXPECT_EQ(deviceSetLightState(dev, D3dLightState(99), 0), DDERR_INVALIDPARAMS);
}

TEST_F(D3dTest, BadCallsFailOrDrawNothing) {
  makeScene();
  const auto red = quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u);
  // 0 and 999 fall outside the render state range, and 12345 is no texture handle.
  EXPECT_EQ(deviceSetRenderState(dev, D3dRenderState(0), 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(deviceSetRenderState(dev, D3dRenderState(999), 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(deviceSetRenderState(dev, D3DRENDERSTATE_TEXTUREHANDLE, 12345), DDERR_INVALIDPARAMS);
  // Primitive types 0 and 7 lie outside the accepted range.
  EXPECT_EQ(deviceDrawPrimitive(dev, 0, red, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(deviceDrawPrimitive(dev, 7, red, 0), DDERR_INVALIDPARAMS);
  // Index 4 is past the four vertices of the quad.
  const std::vector<uint16_t> badIndex{0, 1, 4};
  EXPECT_EQ(deviceDrawIndexedPrimitive(dev, D3DPT_TRIANGLELIST, red, badIndex, 0),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(deviceBeginScene(dev), DDERR_GENERIC);  // no nesting
  // A handle that no device ever had is an invalid object.
  EXPECT_EQ(deviceDrawPrimitive(D3dDevice(77777), D3DPT_TRIANGLEFAN, red, 0), DDERR_INVALIDOBJECT);

  // Absurd vertices are dropped.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each bad value goes into x and y, and for the non-finite ones a second draw also puts it in
  // rhw and u. Every draw still returns DD_OK.
  for (float bad : {nan, inf, -inf, 1e30f, -1e9f}) {
    auto v = red;
    v[2].x = bad;
    v[3].y = bad;
    ASSERT_EQ(fan(v), DD_OK);
    if (std::isfinite(bad)) continue;
    v = red;
    v[0].rhw = bad;
    v[1].u = bad;
    ASSERT_EQ(fan(v), DD_OK);
  }
  // A triangle reaching ±1e7, far larger than the surface, is dropped as well instead of filling
  // the screen.
  const std::vector<D3dTlVertex> huge{{-1e7f, -1e7f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                      {1e7f, -1e7f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                      {0, 1e7f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
  ASSERT_EQ(fan(huge), DD_OK);
  // Nothing from any of the draws above may reach the surface.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(px(x, y), 0) << x << "," << y;

  // The texture handle of a released texture draws nothing.
  const DdSurface tex = makePaletteTexture(DDSCAPS_VIDEOMEMORY);
  D3dTextureHandle h = 0;
  ASSERT_EQ(textureGetHandle(tex, dev, h), DD_OK);
  set(D3DRENDERSTATE_TEXTUREHANDLE, h);
  // Once its surface is released, a bound handle fails the draw and can no longer be set.
  ASSERT_EQ(surfaceRelease(tex), DD_OK);
  EXPECT_EQ(fan(red), DDERR_INVALIDOBJECT);
  EXPECT_EQ(px(16, 16), 0);
  EXPECT_EQ(deviceSetRenderState(dev, D3DRENDERSTATE_TEXTUREHANDLE, h), DDERR_INVALIDPARAMS);
  set(D3DRENDERSTATE_TEXTUREHANDLE, 0);

  // A lost texture or target draws nothing until restored.
  const DdSurface tex2 = makePaletteTexture(DDSCAPS_VIDEOMEMORY);
  ASSERT_EQ(textureGetHandle(tex2, dev, h), DD_OK);
  set(D3DRENDERSTATE_TEXTUREHANDLE, h);
  // A lost texture fails the draw with SURFACELOST. The handle is cleared next so that only the
  // lost target is tested after it.
  ddMakeSurfaceLost(tex2);
  EXPECT_EQ(fan(red), DDERR_SURFACELOST);
  set(D3DRENDERSTATE_TEXTUREHANDLE, 0);
  ddMakeSurfaceLost(back);
  EXPECT_EQ(fan(red), DDERR_SURFACELOST);
  // Restoring the target lets drawing resume in the same scene.
  ASSERT_EQ(surfaceRestore(back), DD_OK);
  EXPECT_EQ(fan(red), DD_OK);
  EXPECT_EQ(px(16, 16), 0xF800);

  // Outside a scene nothing is drawn.
  ASSERT_EQ(deviceEndScene(dev), DD_OK);
  // A second EndScene has no scene to end, and drawing after it fails and writes nothing.
  EXPECT_EQ(deviceEndScene(dev), DDERR_GENERIC);
  EXPECT_EQ(fan(quad(0, 0, 4, 4, 0.9f, 0xFFFFFFFFu)), DDERR_GENERIC);
  EXPECT_EQ(px(1, 1), 0);

  // A released device and its objects are gone for good.
  ASSERT_EQ(deviceRelease(dev), DD_OK);
  // After release the device handle is invalid, and its viewport can no longer take data.
  EXPECT_EQ(deviceBeginScene(dev), DDERR_INVALIDOBJECT);
  EXPECT_EQ(deviceSetCurrentViewport(dev, vp), DDERR_INVALIDOBJECT);
  EXPECT_EQ(viewportSetViewport2(vp, {}), D3DERR_SETVIEWPORTDATA_FAILED);
}

TEST_F(D3dTest, CallsAreRecordedInTheDirectDrawTimeline) {
  makeScene();
  ddSetRecording(true);
  // Clearing after recording is turned on drops whatever makeScene did, leaving only the calls
  // below.
  ddClearRecording();
  DdBltFx fx;
  ASSERT_EQ(surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  set(D3DRENDERSTATE_ZENABLE, 1);
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu)), DD_OK);
  ASSERT_EQ(deviceEndScene(dev), DD_OK);
  // Each entry is the call, its arguments and its result as eight hex digits, with DD_OK shown as
  // 00000000.
  EXPECT_EQ(ddRecordedCalls(),
            (std::vector<std::string>{
                "Blt flags=0x400 -> 00000000", "SetRenderState ZENABLE 1 -> 00000000",
                "DrawPrimitive TRIANGLEFAN 4 flags=0xC -> 00000000", "EndScene -> 00000000"}));
}

TEST_F(D3dTest, TheDeviceFollowsItsBackBufferThroughFlips) {
  DdSurface front{};
  // The helper uses gtest assertions, which return only from the helper, so HasFatalFailure stops
  // the test here.
  test_support::makeFullScreenFlipChain("D3dTest", dd, d3d, front, back);
  if (HasFatalFailure()) return;
  ASSERT_EQ(d3dCreateDevice(d3d, test_support::d3dDeviceNamed(d3d, "Direct3D HAL"), back, dev),
            DD_OK);
  ASSERT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
  ASSERT_EQ(deviceAddViewport(dev, vp), DD_OK);
  setViewport(0, 0, 640, 480);
  ASSERT_EQ(deviceSetCurrentViewport(dev, vp), DD_OK);

  uint16_t shownBefore = 0;
  for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u}) {
    ASSERT_EQ(deviceBeginScene(dev), DD_OK);
    ASSERT_EQ(fan(quad(100, 100, 200, 200, 0.5f, colour)), DD_OK);
    ASSERT_EQ(deviceEndScene(dev), DD_OK);
    // After the flip the colour just drawn is on screen as 24-bit RGB. back now names the other
    // buffer, which holds the previous frame: 0 on the first pass, red 0xF800 on the second.
    ASSERT_EQ(surfaceFlip(front, DdSurface::none, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(presentedFrame().at(150, 150), colour & 0xFFFFFFu);
    EXPECT_EQ(px(150, 150), shownBefore) << "the new back buffer is the old front";
    // Remembers this frame in 5-6-5 for the next pass.
    shownBefore = colour == 0xFFFF0000u ? 0xF800 : 0x07E0;
  }
}

// The device's rasterizer draws a scene on every core; whatever reads the
// surfaces in the middle of it (a lock, a blit, a flip) sees the picture
// one thread gives.
TEST_F(D3dTest, ReadsInTheMiddleOfAThreadedSceneSeeTheWholePicture) {
  // A 96x80 target; the reference buffers below use the same size, 192 bytes per row.
  makeScene(96, 80);
  // A fixed seed makes the random triangles the same on every run.
  std::mt19937 rng(7);
  // Positions reach 10 pixels past each edge so some triangles are clipped. The local px hides the
  // member px here.
  std::uniform_real_distribution<float> px(-10.0f, 106.0f), py(-10.0f, 90.0f), zv(0.0f, 1.0f);
  std::vector<uint16_t> color(96 * 80, 0), depth(96 * 80, 0);
  // The reference draws into plain vectors that start at 0, like the cleared device surfaces.
  r3::Rasterizer ref(1);
  r3::Target t{color.data(), 96, 80, 192, r3::ColorFormat::Rgb565, depth.data(), 192,
               r3::DepthFormat::U16};
  ASSERT_EQ(ref.setTarget(t), r3::Result::Ok);
  // Takes the device's state after makeScene, so the depth test and GREATEREQUAL match.
  ref.setState(deviceRasterState(dev));
  auto batch = [&] {
    // 90 vertices make 30 random triangles, each with random colour bits and full alpha.
    std::vector<D3dTlVertex> v(90);
    for (auto& x : v) x = {px(rng), py(rng), zv(rng), 1, uint32_t(rng()) | 0xFF000000u, 0, 0, 0};
    ASSERT_EQ(deviceDrawPrimitive(dev, D3DPT_TRIANGLELIST, v, kDrawFlags), DD_OK);
    std::vector<r3::Vertex> rv(v.size());
    // The same vertices are copied byte for byte into raster3d vertices for the reference.
    std::memcpy(rv.data(), v.data(), v.size() * sizeof v[0]);
    ASSERT_EQ(ref.draw(r3::Primitive::TriangleList, rv), r3::Result::Ok);
  };
  // Locks a surface and copies its 96x80 pixels out row by row through the lock's pitch.
  auto locked = [&](DdSurface s) {
    DdSurfaceDesc d;
    EXPECT_EQ(surfaceLock(s, nullptr, d, DDLOCK_WAIT), DD_OK);
    std::vector<uint16_t> out(96 * 80);
    for (int y = 0; y < 80; ++y) std::memcpy(&out[size_t(y) * 96], d.surface + y * d.pitch, 192);
    EXPECT_EQ(surfaceUnlock(s), DD_OK);
    return out;
  };
  batch();
  // A lock taken with the scene still open must see every triangle of the batch, in colour and
  // depth alike.
  EXPECT_TRUE(locked(back) == color) << "a lock in the middle of the scene";
  EXPECT_TRUE(locked(z) == depth);
  batch();
  // A blit out of the back buffer takes what was drawn.
  DdSurface copy = makeSurface(96, 80, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY,
                               ddFormatForDepth(16));
  // Blits the whole back buffer while work is in flight.
  ASSERT_EQ(surfaceBlt(copy, nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_TRUE(locked(copy) == color) << "a blit with work in flight";
  batch();
  ASSERT_EQ(deviceEndScene(dev), DD_OK);
  // After EndScene the back buffer still matches the reference, three batches in.
  EXPECT_TRUE(locked(back) == color);
}

}  // namespace
