// HUD surfaces: Unlock's conversion of a 256x256 panel beside pixman
// compositing the same indexed image to r5g6b5 and a naive per-pixel loop;
// the message window's 24 escaped lines beside the same lines printed
// plainly; one HUD frame of panels redrawn and drawn through the Direct3D
// back end beside pixman compositing the same panel images over the frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/core/console.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/settings.h"
#include "client/hud/hud_panels.h"
#include "client/hud/hud_world.h"
#include "client/hud/message_hud.h"
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
#include "client/render/kit/gfont.h"
#include "client/render/palette_table.h"
#include "client/render/renderer.h"
#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/display/display.h"

namespace {

// Textures in memory, 16-bit, for the surfaces' own work.
class MemoryRenderer final : public Renderer {
 public:
  // Times HUD surface work against pixman and against a naive loop. MemoryRenderer is a Renderer
  // whose only real work is keeping one zero-filled 16-bit buffer per CreateTexture call and
  // returning it from LockTexture, so conversion and printing can be timed without a device; its
  // other calls do nothing. Each surface benchmark installs it with SetRendererForTest and a
  // conversion mode, then restores nullptr and -1 at the end. palette() and picture() give every
  // benchmark the same indexed inputs. The Direct3D frame opens the platform back end and
  // registers panels with Hud at the kPlaces positions, and the pixman frame composites those same
  // positions.
  std::vector<std::vector<uint8_t>> textures;
  std::vector<int32_t> pitches;
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t) override {}
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t, DirectVertex*) override {}
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t w, int32_t h, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    // The pixel and palette arguments are ignored. The buffer holds w*2*h zero bytes with a pitch
    // of w*2; a 256x256 texture gets 131072 bytes and a pitch of 512. The returned handle is the
    // index that LockTexture uses into textures and pitches.
    textures.emplace_back(size_t(w) * 2 * size_t(h), 0);
    pitches.push_back(w * 2);
    return int32_t(textures.size() - 1);
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t t, uint8_t** pixels, int32_t* pitch) override {
    *pixels = textures[size_t(t)].data();
    *pitch = pitches[size_t(t)];
    return true;
  }
  bool UnlockTexture(int32_t) override { return true; }
};

std::vector<uint8_t> palette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 256; ++i) {
    // Components wrap through uint8_t; for i = 40 the entry is red 280 becoming 24, green 520
    // becoming 8, and blue 215.
    p[size_t(i) * 3] = uint8_t(i * 7);
    p[size_t(i) * 3 + 1] = uint8_t(i * 13);
    p[size_t(i) * 3 + 2] = uint8_t(255 - i);
  }
  return p;
}

std::vector<uint8_t> picture(int32_t w, int32_t h) {
  std::vector<uint8_t> pixels(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(x ^ y);
  return pixels;
}

class PicturePanel : public HudSurface {
 public:
  std::vector<uint8_t> image;
  uint32_t colour = 0xFFFFFFFF;
  void Update() override {
    // If the lock fails, the copy is skipped and the surface keeps its old pixels.
    if (!Lock()) return;
    CopyPixels(image.data());
    Unlock();
  }
  void Draw() override { Blit(colour); }
};

void BM_UnlockOurs(benchmark::State& st) {
  MemoryRenderer renderer;
  SetRendererForTest(&renderer);
  HudSurface::SetConversionModeForTest(int32_t(st.range(0)));
  PicturePanel panel;
  const std::vector<uint8_t> pal = palette();
  panel.CreateFromImage(256, 256, 256, 256, 0, 0, pal.data(), 0);
  panel.image = picture(256, 256);
  // The pixels are copied once before the loop, so the loop times only a Lock and Unlock pair on
  // unchanged pixels. textures[0] is the panel's buffer because it was the renderer's first
  // texture.
  panel.Lock();
  panel.CopyPixels(panel.image.data());
  panel.Unlock();
  for (auto _ : st) {
    panel.Lock();
    panel.Unlock();
    benchmark::DoNotOptimize(renderer.textures[0].data());
  }
  st.SetItemsProcessed(st.iterations() * 256 * 256);
  // The renderer and conversion mode are restored so later benchmarks do not inherit them.
  SetRendererForTest(nullptr);
  HudSurface::SetConversionModeForTest(-1);
}
BENCHMARK(BM_UnlockOurs)->Arg(1)->Arg(2)->Arg(3);

void BM_UnlockNaive(benchmark::State& st) {
  const std::vector<uint8_t> pal = palette();
  const std::vector<uint8_t> image = picture(256, 256);
  std::vector<uint16_t> out(256 * 256);
  for (auto _ : st) {
    for (size_t i = 0; i < image.size(); ++i) {
      const uint8_t* c = &pal[size_t(image[i]) * 3];
      // The top 5 red bits go to bits 11..15, the top 6 green bits to 5..10, and the top 5 blue
      // bits to 0..4. For (24, 8, 215) the result is 3<<11 | 2<<5 | 26 = 6234.
      out[i] = uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3));
    }
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(st.iterations() * 256 * 256);
}
BENCHMARK(BM_UnlockNaive);

void BM_UnlockPixman(benchmark::State& st) {
  const std::vector<uint8_t> pal = palette();
  std::vector<uint8_t> image = picture(256, 256);
  pixman_indexed_t indexed{};
  // Each palette entry becomes an opaque 0xAARRGGBB value for pixman's index lookup.
  for (int i = 0; i < 256; ++i)
    indexed.rgba[i] = 0xFF000000u | uint32_t(pal[size_t(i) * 3]) << 16 |
                      uint32_t(pal[size_t(i) * 3 + 1]) << 8 | pal[size_t(i) * 3 + 2];
  std::vector<uint16_t> out(256 * 256);
  // pixman reads image and out in place, so both vectors must outlive src and dst. Strides are in
  // bytes: 256 for the 8-bit source and 512 for the 16-bit destination.
  pixman_image_t* src = pixman_image_create_bits(
      PIXMAN_c8, 256, 256, reinterpret_cast<uint32_t*>(image.data()), 256);
  pixman_image_set_indexed(src, &indexed);
  pixman_image_t* dst = pixman_image_create_bits(
      PIXMAN_r5g6b5, 256, 256, reinterpret_cast<uint32_t*>(out.data()), 512);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 256, 256);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(st.iterations() * 256 * 256);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_UnlockPixman);

// A glyph 6 wide and 9 high for every printable character.
void loadFont() {
  // The table is one leading byte plus 3 bytes for each of the characters 33..255, so 1 + 3*223 =
  // 670 bytes. The single glyph follows with a 2-byte header and 27 bytes, for 699 bytes in all.
  const size_t table = 1 + 3 * (256 - 33);
  const size_t size = table + 2 + 9 * 3;
  auto bytes = std::make_unique<uint8_t[]>(size);
  std::memset(bytes.get(), 0, size);
  bytes[0] = 9;
  for (int c = 33; c < 127; ++c) {
    // Entries for 33..126 hold the glyph's offset, low byte then high byte (670 = 2*256 + 158), so
    // every printable character shares one glyph. Entries from 127 up stay zero.
    bytes[1 + 3 * size_t(c - 33)] = uint8_t(table & 0xFF);
    bytes[2 + 3 * size_t(c - 33)] = uint8_t(table >> 8);
  }
  bytes[table] = 6;
  bytes[table + 1] = 9;
  // The glyph data is 9 rows of 3 bytes each, repeating F0 0F F0.
  for (size_t i = 0; i < 27; ++i) bytes[table + 2 + i] = (i % 3 == 1) ? 0x0F : 0xF0;
  // The font is loaded as id 9, which SetFont(9) selects later; the buffer's ownership passes to
  // GFont.
  GFont::LoadFromBytes(9, std::move(bytes), int32_t(size));
}

// kLine contains $-digit sequences and kPlain has the same words without them, so both message
// benchmarks print the same visible text.
const char* const kLine = "Squad $1Alpha$4 reports contact at grid $2B7$4, engaging now";
const char* const kPlain = "Squad Alpha reports contact at grid B7, engaging now";

void BM_MessageUpdateEscaped(benchmark::State& st) {
  MemoryRenderer renderer;
  SetRendererForTest(&renderer);
  HudSurface::SetConversionModeForTest(1);
  loadFont();
  MessageHud hud;
  hud.Init(0);
  // The 24 lines are added once, outside the loop; each iteration calls Invalidate before Update.
  for (int i = 0; i < 24; ++i) hud.AddLine(kLine, 2);
  for (auto _ : st) {
    hud.Invalidate();
    hud.Update();
  }
  SetRendererForTest(nullptr);
  HudSurface::SetConversionModeForTest(-1);
}
BENCHMARK(BM_MessageUpdateEscaped);

void BM_MessageUpdatePlainPrint(benchmark::State& st) {
  MemoryRenderer renderer;
  SetRendererForTest(&renderer);
  HudSurface::SetConversionModeForTest(1);
  loadFont();
  PicturePanel panel;
  const std::vector<uint8_t> pal = palette();
  panel.CreateFromImage(256, 256, 256, 256, 0, 0, pal.data(), 0);
  for (auto _ : st) {
    // Each iteration sets the font, clears the surface and prints the 24 lines, then unlocks, so
    // conversion is included just as in MessageHud's Update.
    panel.SetFont(9);
    panel.Lock();
    panel.Clear(0);
    // Line y runs from 244 down to -32 in steps of 12.
    for (int i = 0; i < 24; ++i) panel.PrintAt(kPlain, 0, 244 - 12 * i, 242);
    panel.Unlock();
  }
  SetRendererForTest(nullptr);
  HudSurface::SetConversionModeForTest(-1);
}
BENCHMARK(BM_MessageUpdatePlainPrint);

// --- One frame ------------------------------------------------------------

struct PanelPlace {
  // size is the side of a square panel; x and y are passed to CreateFromImage and used by the
  // pixman frame as the panel's top-left corner in the 640x480 frame.
  HudPanelId id;
  int32_t size, x, y;
};
// The array order also indexes sources in BM_HudFramePixman, where kPlaces[i] goes with
// sources[i].
const PanelPlace kPlaces[kHudPanelCount] = {
    {HudPanelId::Status, 256, 192, 224},  {HudPanelId::Modules, 128, 511, 0},
    {HudPanelId::Reticule, 64, 288, 208}, {HudPanelId::Planner, 128, 0, 351},
    {HudPanelId::Message, 256, 0, 0},     {HudPanelId::Target, 128, 512, 352},
    {HudPanelId::Score, 128, 512, 224},   {HudPanelId::Debug, 256, 384, 150},
    {HudPanelId::Power, 128, 0, 352}};

// Fixed answers keep DrawHud on the same path in every frame.
struct BenchWorld : HudWorld {
  bool Multiplayer() override { return true; }
  bool Paused() override { return false; }
  int32_t CurrentTarget() override { return 5; }
  int32_t DisplayState() override { return 0; }
  bool Observing() override { return false; }
  bool UpdatePodInfoBoxes() override { return false; }
  void DrawTargetMarker() override {}
  void DrawHudFlashes() override {}
};

bool openDirect() {
  using namespace platform;
  // The platform and Direct state are reset so each run starts fresh; every later step returns
  // false on its first failing call.
  resetDirect3D();
  resetDirectDraw();
  resetDisplay();
  DirectReset();
  if (!selectAdapterProfile("default")) return false;
  DirectDraw dd{};
  Direct3D d3d{};
  if (directDrawCreate(nullptr, dd) != DD_OK ||
      ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL) != DD_OK || d3dCreate(dd, d3d) != DD_OK)
    return false;
  // The back buffer is a 640x480, 16-bit, offscreen 3D target with a 16-bit z buffer attached to
  // it.
  DdSurfaceDesc bd;
  bd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  bd.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  bd.width = 640;
  bd.height = 480;
  bd.pixelFormat = ddFormatForDepth(16);
  DdSurfaceDesc zd;
  zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  zd.width = 640;
  zd.height = 480;
  zd.zBufferBitDepth = 16;
  DdSurface back{}, z{};
  if (ddCreateSurface(dd, bd, back) != DD_OK || ddCreateSurface(dd, zd, z) != DD_OK ||
      surfaceAddAttached(back, z) != DD_OK)
    return false;
  DdGuid hal;
  // The callback records the GUID of the device named "Direct3D HAL"; if no device has that name,
  // hal keeps its default value.
  d3dEnumDevices(d3d, [&](const DdGuid& g, std::string_view, std::string_view name,
                          const D3dDeviceDesc&, const D3dDeviceDesc&) {
    if (name == "Direct3D HAL") hal = g;
    return true;
  });
  D3dDevice dev{};
  D3dViewport vp{};
  if (d3dCreateDevice(d3d, hal, back, dev) != DD_OK || d3dCreateViewport(d3d, vp) != DD_OK ||
      deviceAddViewport(dev, vp) != DD_OK)
    return false;
  // The clip area starts at x = -1 and y = 1 and spans 2 units each way.
  D3dViewportDesc v;
  v.width = 640;
  v.height = 480;
  v.clipX = -1;
  v.clipY = 1;
  v.clipWidth = 2;
  v.clipHeight = 2;
  if (viewportSetViewport2(vp, v) != DD_OK || deviceSetCurrentViewport(dev, vp) != DD_OK)
    return false;
  DirectSetBuffersForTest(DdSurface::none, back);
  return DirectInitView(dd, d3d, dev, vp, back, true, 640, 480);
}

void BM_HudFrameDirect3D(benchmark::State& st) {
  DirectSetChipset(11);  // 16-bit textures
  // The benchmark returns before the renderer or HUD state is changed, so nothing needs restoring.
  if (!openDirect()) {
    st.SkipWithError("Direct3D did not open");
    return;
  }
  Direct3DRenderer renderer;
  SetRendererForTest(&renderer);
  HudSurface::SetConversionModeForTest(-1);
  BenchWorld world;
  setHudWorld(&world);
  gHudDisplay = 2;
  gMapDisplay = 2;
  gConsole.debugHud = 1;
  const std::vector<uint8_t> pal = palette();
  std::vector<std::unique_ptr<PicturePanel>> panels;
  for (const PanelPlace& p : kPlaces) {
    auto panel = std::make_unique<PicturePanel>();
    // A failure uses break rather than return so the cleanup below still runs; after SkipWithError
    // the benchmark loop does not iterate.
    if (!panel->CreateFromImage(p.size, p.size, p.size, p.size, p.x, p.y, pal.data(), 0)) {
      st.SkipWithError("no texture");
      break;
    }
    panel->image = picture(p.size, p.size);
    // Hud keeps only a raw pointer while the vector owns the panel, so Hud::Reset must run before
    // panels is destroyed at scope exit.
    Hud::SetPanelForTest(p.id, panel.get());
    panels.push_back(std::move(panel));
  }
  for (auto _ : st) {
    DirectBeginScene(false);
    // Each frame updates every panel, copying its image through Lock and Unlock, and then draws
    // the whole HUD within one scene.
    for (auto& panel : panels) panel->Update();
    Hud::DrawHud(true);
    DirectEndScene();
  }
  Hud::Reset();
  setHudWorld(nullptr);
  SetRendererForTest(nullptr);
  gConsole.debugHud = 0;
}
BENCHMARK(BM_HudFrameDirect3D)->Unit(benchmark::kMicrosecond);

void BM_HudFramePixman(benchmark::State& st) {
  const std::vector<uint8_t> pal = palette();
  // The panels as 1555 images (black transparent), the frame r5g6b5.
  PaletteTable table;
  table.Build(std::span<const uint8_t>(pal.data(), pal.size()), PaletteTable::kArgb1555, 1);
  std::vector<std::vector<uint16_t>> images;
  std::vector<pixman_image_t*> sources;
  for (const PanelPlace& p : kPlaces) {
    const std::vector<uint8_t> pixels = picture(p.size, p.size);
    // Inner buffers keep their addresses when images reallocates, because moving a vector keeps
    // its heap buffer; the pointers already given to pixman therefore stay valid.
    images.emplace_back(size_t(p.size) * size_t(p.size));
    // Each image is converted as a single row of size*size pixels, which works because the buffers
    // are contiguous.
    table.ConvertRow(pixels.data(), images.back().data(), p.size * p.size);
    sources.push_back(pixman_image_create_bits(PIXMAN_a1r5g5b5, p.size, p.size,
                                               reinterpret_cast<uint32_t*>(images.back().data()),
                                               p.size * 2));
  }
  std::vector<uint16_t> frame(640 * 480);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480,
                                                 reinterpret_cast<uint32_t*>(frame.data()), 1280);
  for (auto _ : st) {
    // OVER with the 1555 alpha bit leaves the frame unchanged under transparent pixels; the frame
    // is never cleared, so each iteration composites over the previous result.
    for (size_t i = 0; i < sources.size(); ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, sources[i], nullptr, dst, 0, 0, 0, 0, kPlaces[i].x,
                               kPlaces[i].y, kPlaces[i].size, kPlaces[i].size);
    benchmark::DoNotOptimize(frame.data());
  }
  for (pixman_image_t* s : sources) pixman_image_unref(s);
  pixman_image_unref(dst);
}
BENCHMARK(BM_HudFramePixman)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
