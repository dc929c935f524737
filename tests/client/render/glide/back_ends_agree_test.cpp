// The same textured quads drawn through the Direct3D back end and through
// the Glide back end (over their stand-ins) come out as the same frame.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "client/render/direct.h"
#include "client/render/glide/glide.h"
#include "client/render/glide/glide_renderer.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "platform/ddraw/adapter_profile.h"
#include "platform/display/display.h"
#include "platform/glide/glide.h"
#include "platform/os/library.h"
#include "platform/window/window.h"
#include "tests/support/d3d_setup.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace {

using namespace platform;

constexpr int kW = 640, kH = 480;

// A texture whose every texel differs from its neighbours: 16 columns of
// palette entries per row, each with a colour of its own.
struct Texture {
  int w, h;
  std::vector<uint8_t> pixels, palette;
};
Texture makeTexture(int w, int h) {
  Texture t{w, h, std::vector<uint8_t>(size_t(w * h)), std::vector<uint8_t>(768)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.pixels[size_t(y * w + x)] = uint8_t(1 + (y * w + x) % 255);
  for (int i = 0; i < 256; ++i) {
    t.palette[size_t(i) * 3] = uint8_t(i * 37);
    t.palette[size_t(i) * 3 + 1] = uint8_t(i * 91);
    t.palette[size_t(i) * 3 + 2] = uint8_t(i * 13 + 40);
  }
  return t;
}

// Draws the scene on the active renderer: two quads whose u and v run 0..1
// across their texture (a square one and one twice as wide as high), scaled
// to the back end's units as every caller scales them.
void drawScene(const Texture& square, const Texture& wide) {
  Renderer& r = ActiveRenderer();
  r.BeginFrame(false);
  r.SetAlphaState(0);
  r.SetFogActive(false);
  r.SetDepthMode(0);
  r.SetFilter(0);
  float x = 10;
  for (const Texture* t : {&square, &wide}) {
    const int32_t handle =
        r.CreateTexture(t->pixels.data(), t->w, t->h, t->palette.data(), 0, false, true, "test", 0);
    ASSERT_GE(handle, 0);
    r.SelectTexture(handle);
    float su = 1, sv = 1;
    r.TexelScale(&su, &sv);
    const float size = float(t->w) * 4, high = float(t->h) * 4;
    DirectVertex quad[4] = {{x, 20, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                            {x + size, 20, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, su, 0},
                            {x + size, 20 + high, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, su, sv},
                            {x, 20 + high, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, sv}};
    r.DrawPolygon(4, quad);
    x += size + 10;
  }
  r.EndFrame();
}

class BackEndsAgreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    ASSERT_TRUE(selectAdapterProfile("default"));
  }
  void TearDown() override {
    SetRendererForTest(nullptr);
    SelectRenderer(0);
    SetGlideRenderer(nullptr);
    GlideReset();
    glide::resetGlide();
    resetLibraries();
    resetAll();
  }
  static void resetAll() {
    DirectReset();
    resetDirect3D();
    resetDirectDraw();
    resetDisplay();
    resetWindows();
  }

  // The frame the Direct3D back end draws into a 640x480 16-bit target.
  std::vector<uint16_t> direct3DFrame(const Texture& square, const Texture& wide) {
    return direct3DFrame([&] { drawScene(square, wide); });
  }
  template <class Draw>
  std::vector<uint16_t> direct3DFrame(Draw draw) {
    DirectDraw dd{};
    Direct3D d3d{};
    DdSurface back{}, z{};
    D3dDevice dev{};
    D3dViewport vp{};
    EXPECT_EQ(directDrawCreate(nullptr, dd), DD_OK);
    EXPECT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(d3dCreate(dd, d3d), DD_OK);
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    d.width = kW;
    d.height = kH;
    d.pixelFormat = ddFormatForDepth(16);
    EXPECT_EQ(ddCreateSurface(dd, d, back), DD_OK);
    DdSurfaceDesc zd;
    zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    zd.width = kW;
    zd.height = kH;
    zd.zBufferBitDepth = 16;
    EXPECT_EQ(ddCreateSurface(dd, zd, z), DD_OK);
    EXPECT_EQ(surfaceAddAttached(back, z), DD_OK);
    EXPECT_EQ(d3dCreateDevice(d3d, test_support::d3dDeviceNamed(d3d, "Direct3D HAL"), back, dev),
              DD_OK);
    EXPECT_EQ(d3dCreateViewport(d3d, vp), DD_OK);
    EXPECT_EQ(deviceAddViewport(dev, vp), DD_OK);
    D3dViewportDesc v;
    v.width = kW;
    v.height = kH;
    v.clipX = -1;
    v.clipY = 1;
    v.clipWidth = 2;
    v.clipHeight = 2;
    EXPECT_EQ(viewportSetViewport2(vp, v), DD_OK);
    EXPECT_EQ(deviceSetCurrentViewport(dev, vp), DD_OK);
    DirectSetBuffersForTest(DdSurface::none, back);
    DirectSetChipset(0);
    EXPECT_TRUE(DirectInitView(dd, d3d, dev, vp, back, true, kW, kH));
    SetRendererForTest(nullptr);
    SelectRenderer(0);
    DirectClearBuffers(1, 0);
    draw();
    std::vector<uint16_t> frame(size_t(kW * kH));
    const DdSurfaceMemory m = surfaceMemory(back);
    for (int y = 0; y < kH; ++y)
      std::memcpy(&frame[size_t(y * kW)], m.bits + size_t(y) * size_t(m.pitch), size_t(kW) * 2);
    return frame;
  }

  // The frame the Glide back end draws over the Glide stand-in.
  std::vector<uint16_t> glideFrame(const Texture& square, const Texture& wide) {
    return glideFrame([&] { drawScene(square, wide); });
  }
  template <class Draw>
  std::vector<uint16_t> glideFrame(Draw draw) {
    glide::resetGlide();
    glide::registerGlideLibraries(true, true);
    registerWindowClass("BackEndsAgreeTest", 0, &defWindowProc);
    Window window = createWindow(0, "BackEndsAgreeTest", "t", WS_POPUP, 0, 0, kW, kH);
    GlideSetWindow(window);
    GlideUseVersion2(0);
    EXPECT_TRUE(GlideInit(0, kW, kH));
    SetRendererForTest(&GlideRenderer::Instance());
    SetGlideRenderer(&GlideRenderer::Instance());
    SelectRenderer(1);
    GlideClear(0);
    draw();
    const glide::GlideFrame f = glide::glideFrame(3);
    std::vector<uint16_t> frame(f.pixels.begin(), f.pixels.end());
    destroyWindow(window);
    return frame;
  }

  test_support::TempDir dir_;
};

TEST_F(BackEndsAgreeTest, TexturedQuadsGiveTheSameTexels) {
  slb_writer::ScopedResources resources(dir_.str());
  const Texture square = makeTexture(16, 16), wide = makeTexture(32, 16);
  const std::vector<uint16_t> d3d = direct3DFrame(square, wide);
  const std::vector<uint16_t> glide = glideFrame(square, wide);
  ASSERT_EQ(d3d.size(), glide.size());
  // Pixel for pixel the same frame (a texture repeated across a quad would
  // differ nearly everywhere).
  int drawn = 0, differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y * kW + x);
      drawn += d3d[i] != 0;
      if (d3d[i] != glide[i] && differ++ == 0) firstX = x, firstY = y;
    }
  }
  EXPECT_GT(drawn, 12000);  // the quads: 64 x 64 and 128 x 64
  EXPECT_EQ(differ, 0) << "first difference at " << firstX << "," << firstY << " of " << drawn;
}

// A database texture drawn as a screen quad (the HUD's flashes and help
// cards) shows its picture on both back ends, not one texel stretched over
// the square.
TEST_F(BackEndsAgreeTest, ScreenQuadsShowTheWholeTextureOnBoth) {
  Texture t = makeTexture(64, 64);
  // Direct3D moves entries 254 and 255 to their nearest colours; the card
  // keeps to the entries both back ends show alike.
  for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = uint8_t(1 + i % 253);
  asset_writers::Tx3Texture card;
  card.name = "card";
  card.picture.width = t.w;
  card.picture.height = t.h;
  card.picture.pixels = t.pixels;
  card.picture.palette = t.palette;
  const std::vector<uint8_t> tx3 = asset_writers::writeTx3({card});
  dir_.write("CARDS.TX3", std::string(tx3.begin(), tx3.end()));
  slb_writer::ScopedResources resources(dir_.str());
  SinCosTables::Build();
  auto quad = [] {
    TextureDb::Init();
    ASSERT_TRUE(TextureDb::Load("cards", 0, 0));
    RenderPipe::Init();
    ActiveRenderer().BeginFrame(false);
    ActiveRenderer().SetAlphaState(0);
    ActiveRenderer().SetFogActive(false);
    ActiveRenderer().SetFilter(0);
    RenderPipe::DrawScreenQuad(TextureDb::Find("card"), 100, 50, 0xFFFFFFFFu);
    ActiveRenderer().EndFrame();
    RenderPipe::Shutdown();
    TextureDb::FreeAll();
  };
  const std::vector<uint16_t> d3d = direct3DFrame(quad);
  const std::vector<uint16_t> glide = glideFrame(quad);
  ASSERT_EQ(d3d.size(), glide.size());
  std::set<uint16_t> colours;
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 50; y < 50 + RenderPipe::kScreenQuadSize; ++y) {
    for (int x = 100; x < 100 + RenderPipe::kScreenQuadSize; ++x) {
      const size_t i = size_t(y * kW + x);
      colours.insert(glide[i]);
      if (d3d[i] != glide[i] && differ++ == 0) firstX = x, firstY = y;
    }
  }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_EQ(differ, 0) << "first difference at " << firstX << "," << firstY;
}

}  // namespace
