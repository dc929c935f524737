// The Glide back end. BM_FrameGlide3: one frame of the glidedemo scene
// through the Glide 3 back end over the stand-in, headless, beside the same
// frame through the Direct3D back end over its stand-in (BM_FrameDirect3D)
// and through Mesa's llvmpipe (BM_FrameLlvmpipe, OSMesa and fixed-function
// GL behind the same renderer interface), all three on one thread, each
// frame cleared, depth buffer included, before it is drawn. BM_ChurnOurs /
// BM_ChurnListLru: 2000 textures of six sizes with texture memory for a
// quarter of them, seeded random selections; ours is the back end's cache
// over a library whose entry points do nothing (so only the cache is
// timed), the reference a std::list + std::unordered_map LRU per size
// making the same decisions.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/pairs.h"
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
#include "client/render/glide/glide.h"
#include "client/render/glide/glide_renderer.h"
#include "client/render/glide/glide_textures.h"
#include "platform/d3d/d3d.h"
#include "platform/ddraw/adapter_profile.h"
#include "platform/ddraw/ddraw.h"
#include "platform/display/display.h"
#include "platform/glide/glide.h"
#include "platform/glide/glide_api.h"
#include "platform/os/library.h"
#include "platform/window/window.h"
#include "tools/glidedemo/glide_scene.h"

namespace {

const bench::Pairs kPairs("Ours Glide3", "ListLru Direct3D Llvmpipe");

using namespace platform::glide;

constexpr int kTextures = 2000;
constexpr int kSides[6] = {8, 16, 32, 64, 128, 256};
constexpr int kSelections = 4096;

// Pixels of a 565 frame that differ from its first pixel: after a clear and
// one frame, what the frame drew over the clear colour (a check that every
// side draws the same scene).
int64_t drawnPixels(const uint16_t* pixels, size_t count, uint16_t clear) {
  int64_t n = 0;
  for (size_t i = 0; i < count; ++i) n += pixels[i] != clear;
  return n;
}

platform::Window benchWindow() {
  static platform::Window w = [] {
    platform::registerWindowClass("GlideBench", 0, &platform::defWindowProc);
    return platform::createWindow(0, "GlideBench", "b", platform::WS_POPUP, 0, 0, 640, 480);
  }();
  return w;
}

void BM_FrameGlide3(benchmark::State& st) {
  GlideReset();
  resetGlide();
  registerGlideLibraries(true, false);
  setGlideTextureMemory(glide_scene::kTextureMemory);
  GlideSetWindow(benchWindow());
  GlideUseVersion2(0);
  if (!GlideInit(0, glide_scene::kWidth, glide_scene::kHeight) || !glide_scene::Setup(GlideRenderer::Instance())) {
    st.SkipWithError("Glide did not open");
    return;
  }
  int frame = 0;
  for (auto _ : st) {
    GlideRenderer::Instance().SetDepthMode(1);
    GlideClear(GlideClearColor());
    glide_scene::DrawFrame(GlideRenderer::Instance(), frame++);
  }
  GlideRenderer::Instance().SetDepthMode(1);
  GlideClear(GlideClearColor());
  const uint16_t clear = glideFrame(3).pixels.empty() ? 0 : glideFrame(3).pixels[0];
  glide_scene::DrawFrame(GlideRenderer::Instance(), 0);
  const GlideFrame f = glideFrame(3);
  st.counters["drawn"] = double(drawnPixels(f.pixels.data(), f.pixels.size(), clear));
  GlideReset();
  resetGlide();
}

// ---- the same frame through the Direct3D back end ----

platform::DdSurface directSurface(platform::DirectDraw dd, const platform::DdSurfaceDesc& d) {
  platform::DdSurface s{};
  return platform::ddCreateSurface(dd, d, s) == platform::DD_OK ? s : platform::DdSurface::none;
}

void resetDirect() {
  DirectReset();
  platform::resetDirect3D();
  platform::resetDirectDraw();
  platform::resetDisplay();
}

// A 16-bit 640x480 3D target with a Z-buffer, the hardware device on it and
// a viewport over it, with the back end attached, as the client has it.
bool openDirect() {
  using namespace platform;
  resetDirect();
  if (!selectAdapterProfile("default")) return false;
  DirectDraw dd{};
  Direct3D d3d{};
  if (directDrawCreate(nullptr, dd) != DD_OK ||
      ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL) != DD_OK || d3dCreate(dd, d3d) != DD_OK)
    return false;
  DdSurfaceDesc bd;
  bd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  bd.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  bd.width = glide_scene::kWidth;
  bd.height = glide_scene::kHeight;
  bd.pixelFormat = ddFormatForDepth(16);
  DdSurfaceDesc zd;
  zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  zd.width = glide_scene::kWidth;
  zd.height = glide_scene::kHeight;
  zd.zBufferBitDepth = 16;
  const DdSurface back = directSurface(dd, bd), z = directSurface(dd, zd);
  if (back == DdSurface::none || z == DdSurface::none || surfaceAddAttached(back, z) != DD_OK)
    return false;
  DdGuid hal;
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
  D3dViewportDesc v;
  v.width = glide_scene::kWidth;
  v.height = glide_scene::kHeight;
  v.clipX = -1;
  v.clipY = 1;
  v.clipWidth = 2;
  v.clipHeight = 2;
  if (viewportSetViewport2(vp, v) != DD_OK || deviceSetCurrentViewport(dev, vp) != DD_OK)
    return false;
  DirectSetBuffersForTest(DdSurface::none, back);
  return DirectInitView(dd, d3d, dev, vp, back, true, glide_scene::kWidth, glide_scene::kHeight);
}

void BM_FrameDirect3D(benchmark::State& st) {
  Direct3DRenderer renderer;
  if (!openDirect() || !glide_scene::Setup(renderer)) {
    st.SkipWithError("Direct3D did not open");
    resetDirect();
    return;
  }
  int frame = 0;
  // The scene ends with the depth buffer off, and a clear with the depth
  // buffer off leaves it as it was: each frame turns it on before its clear,
  // so that every frame draws against a cleared depth buffer.
  for (auto _ : st) {
    renderer.SetDepthMode(1);
    DirectClearBuffers(3, 0x7090B0);
    glide_scene::DrawFrame(renderer, frame++);
  }
  renderer.SetDepthMode(1);
  DirectClearBuffers(3, 0x7090B0);
  uint16_t clear = 0;
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  if (DirectGetBackBuffer(&pixels, &pitch)) {
    std::memcpy(&clear, pixels, 2);
    DirectReleaseBackBuffer();
  }
  glide_scene::DrawFrame(renderer, 0);
  if (DirectGetBackBuffer(&pixels, &pitch)) {
    int64_t drawn = 0;
    for (int y = 0; y < glide_scene::kHeight; ++y)
      drawn += drawnPixels(reinterpret_cast<const uint16_t*>(pixels + ptrdiff_t(y) * pitch),
                           glide_scene::kWidth, clear);
    DirectReleaseBackBuffer();
    st.counters["drawn"] = double(drawn);
  }
  resetDirect();
}

// ---- the same frame through llvmpipe ----

// The renderer's operations in fixed-function GL. Vertices go in as clip
// coordinates (screen position and depth scaled by w = 1/rhw) under identity
// matrices, so the same pixels, depth order and perspective come out; fog is
// per pixel from the eye distance, blending and the colour key (alpha test on
// texels whose index is 0) as the back ends have them.
class GlRenderer final : public Renderer {
 public:
  void BeginFrame(bool) override {}
  void EndFrame() override { glFinish(); }
  // One texturing switch, as the Glide combine is: untextured mode ends
  // with the next texture state.
  void SetTextureState(int32_t mode) override { texturing_ = mode != 0; }
  void SetDepthMode(int32_t mode) override {
    if (mode == 0) {
      glDisable(GL_DEPTH_TEST);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_GEQUAL);
    }
    glDepthMask(mode != 0 ? GL_TRUE : GL_FALSE);
  }
  void SetFilter(int32_t on) override { filter_ = on ? GL_LINEAR : GL_NEAREST; }
  void SetAlphaState(int32_t state) override {
    if (state == 0) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
  }
  void SetColorKey(int32_t on) override {
    if (on) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.0f);
    } else {
      glDisable(GL_ALPHA_TEST);
    }
  }
  void SetFog(uint32_t colour, float density) override {
    const GLfloat c[4] = {float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                          float(colour & 0xFF) / 255, 1};
    glFogfv(GL_FOG_COLOR, c);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, density / 64.0f);
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    glHint(GL_FOG_HINT, GL_NICEST);
    glEnable(GL_FOG);
  }
  void SetFogActive(bool on) override { on ? glEnable(GL_FOG) : glDisable(GL_FOG); }
  void DrawPolygon(int32_t count, DirectVertex* v) override { draw(GL_TRIANGLE_FAN, count, v); }
  void DrawLineStrip(int32_t count, DirectVertex* v) override { draw(GL_LINE_LOOP, count, v); }
  void DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) override {
    DirectVertex v[2] = {};
    v[0] = {x0, y0, 1, 1, colour, 0, 0, 0};
    v[1] = {x1, y1, 1, 1, colour, 0, 0, 0};
    const bool texturing = texturing_;
    texturing_ = false;
    draw(GL_LINES, 2, v);
    texturing_ = texturing;
  }
  void SetUntexturedMode(int32_t on) override {
    if (on) texturing_ = false;
  }
  int32_t CreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                        const uint8_t* palette, int32_t, bool, bool opaque, const char*,
                        int32_t) override {
    if (!pixels || !palette || width <= 0 || height <= 0) return -1;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
      const uint8_t index = pixels[i];
      for (int c = 0; c < 3; ++c) rgba[i * 4 + size_t(c)] = palette[index * 3 + c];
      rgba[i * 4 + 3] = opaque || index ? 255 : 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    names_.push_back(name);
    return int32_t(names_.size()) - 1;
  }
  void SelectTexture(int32_t texture) override {
    selected_ = texture >= 0 && size_t(texture) < names_.size() ? texture : -1;
    if (selected_ >= 0) glBindTexture(GL_TEXTURE_2D, names_[size_t(selected_)]);
  }
  bool LockTexture(int32_t, uint8_t**, int32_t*) override { return false; }
  bool UnlockTexture(int32_t) override { return false; }
  ~GlRenderer() override {
    if (!names_.empty()) glDeleteTextures(GLsizei(names_.size()), names_.data());
  }

 private:
  void draw(GLenum mode, int32_t count, const DirectVertex* v) {
    const bool textured = texturing_ && selected_ >= 0;
    if (textured) {
      glEnable(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter_);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter_);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    glBegin(mode);
    for (int32_t i = 0; i < count; ++i) {
      const float w = v[i].rhw > 0 ? 1.0f / v[i].rhw : 1.0f;
      glColor4ub(uint8_t(v[i].diffuse >> 16), uint8_t(v[i].diffuse >> 8), uint8_t(v[i].diffuse),
                 uint8_t(v[i].diffuse >> 24));
      glTexCoord2f(v[i].u, v[i].v);
      if (fogCoord_) fogCoord_(w);
      glVertex4f((v[i].x / glide_scene::kWidth * 2 - 1) * w,
                 (1 - v[i].y / glide_scene::kHeight * 2) * w, (v[i].z * 2 - 1) * w, w);
    }
    glEnd();
  }

  PFNGLFOGCOORDFPROC fogCoord_ =
      reinterpret_cast<PFNGLFOGCOORDFPROC>(OSMesaGetProcAddress("glFogCoordf"));
  std::vector<GLuint> names_;
  int32_t selected_ = -1;
  GLint filter_ = GL_NEAREST;
  bool texturing_ = true;
};

void BM_FrameLlvmpipe(benchmark::State& st) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
  std::vector<uint8_t> buffer(size_t(glide_scene::kWidth) * glide_scene::kHeight * 2);
  if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_SHORT_5_6_5, glide_scene::kWidth,
                                 glide_scene::kHeight)) {
    if (ctx) OSMesaDestroyContext(ctx);
    st.SkipWithError("OSMesa context not available");
    return;
  }
  glViewport(0, 0, glide_scene::kWidth, glide_scene::kHeight);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glClearDepth(0.0);
  glClearColor(0x70 / 255.0f, 0x90 / 255.0f, 0xB0 / 255.0f, 1);
  {
    GlRenderer renderer;
    if (glide_scene::Setup(renderer)) {
      // One untimed frame, so that compiling the state variants is not timed.
      // The depth mask, off at the end of a frame, also masks the clear.
      const auto clear = [&renderer] {
        renderer.SetDepthMode(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      };
      clear();
      glide_scene::DrawFrame(renderer, 0);
      int frame = 0;
      for (auto _ : st) {
        clear();
        glide_scene::DrawFrame(renderer, frame++);
      }
      clear();
      glFinish();
      uint16_t cleared;
      std::memcpy(&cleared, buffer.data(), 2);
      glide_scene::DrawFrame(renderer, 0);
      glFinish();
      st.counters["drawn"] = double(drawnPixels(reinterpret_cast<const uint16_t*>(buffer.data()),
                                                buffer.size() / 2, cleared));
    } else {
      st.SkipWithError("textures not made");
    }
  }
  OSMesaDestroyContext(ctx);
}

// A library of entry points that do nothing, with texture memory bounds.
uint32_t gMemory = 0;
void nothing() {}
uint32_t minAddress(int32_t) {
  return 0;
}
uint32_t maxAddress(int32_t) {
  return gMemory;
}
uint32_t memRequired(uint32_t, const GrTexInfo* info) {
  const uint32_t side = 1u << info->largeLod;
  const int a = info->aspectRatio;
  return a >= 0 ? side * (side >> a) : side * (side >> -a);
}
uintptr_t winOpen(uintptr_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 1;
}
uint32_t get(uint32_t, uint32_t, int32_t*) {
  return 0;
}

void registerNullGlide() {
  std::vector<platform::LibraryExport> exports;
  for (std::string_view n : kGlide3Names) {
    platform::LibraryProc p = &nothing;
    if (n == "_grTexMinAddress@4") p = reinterpret_cast<platform::LibraryProc>(&minAddress);
    if (n == "_grTexMaxAddress@4") p = reinterpret_cast<platform::LibraryProc>(&maxAddress);
    if (n == "_grTexTextureMemRequired@8")
      p = reinterpret_cast<platform::LibraryProc>(&memRequired);
    if (n == "_grSstWinOpen@28") p = reinterpret_cast<platform::LibraryProc>(&winOpen);
    if (n == "_grGet@12") p = reinterpret_cast<platform::LibraryProc>(&get);
    exports.push_back({std::string(n), p});
  }
  platform::registerLibrary(kGlide3File, std::move(exports));
}

struct Churn {
  std::vector<int> sideOf;       // per texture
  std::vector<int32_t> choices;  // the selections
  uint32_t total = 0;
};

const Churn& churn() {
  static Churn c = [] {
    Churn c;
    std::mt19937 rng(42);
    for (int i = 0; i < kTextures; ++i) {
      c.sideOf.push_back(kSides[rng() % 6]);
      c.total += uint32_t(c.sideOf.back() * c.sideOf.back());
    }
    for (int i = 0; i < kSelections; ++i) c.choices.push_back(int32_t(rng() % kTextures));
    return c;
  }();
  return c;
}

void BM_ChurnOurs(benchmark::State& st) {
  const Churn& c = churn();
  GlideReset();
  registerNullGlide();
  gMemory = c.total / 4;
  GlideUseVersion2(0);
  if (!GlideInit(0, 640, 480)) {
    st.SkipWithError("no device");
    return;
  }
  std::vector<uint8_t> pixels(256 * 256), palette(768);
  for (int i = 0; i < kTextures; ++i)
    GlideCreateTexture(pixels.data(), c.sideOf[size_t(i)], c.sideOf[size_t(i)], palette.data(),
                       false);
  for (auto _ : st) {
    for (int32_t t : c.choices) {
      GlideBeginFrame();
      GlideSelectTexture(t);
    }
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSelections);
  GlideReset();
  platform::resetLibraries();
}

// The reference: per size, resident textures in a list, most recent first,
// and a map from texture to its place; a miss takes the back of its list.
void BM_ChurnListLru(benchmark::State& st) {
  const Churn& c = churn();
  std::unordered_map<int, std::list<int32_t>> lists;
  std::unordered_map<int32_t, std::list<int32_t>::iterator> where;
  std::vector<int32_t> address(kTextures, -1);
  uint32_t next = 0;
  const uint32_t memory = c.total / 4;
  for (int32_t i = 0; i < kTextures; ++i) {
    const uint32_t size = uint32_t(c.sideOf[size_t(i)] * c.sideOf[size_t(i)]);
    if (next < 0x200000 && next + size > 0x200000) next = 0x200000;
    if (next + size > memory) continue;
    address[size_t(i)] = int32_t(next);
    next += size;
    auto& l = lists[c.sideOf[size_t(i)]];
    l.push_back(i);
    where[i] = std::prev(l.end());
  }
  for (auto _ : st) {
    for (int32_t t : c.choices) {
      auto& l = lists[c.sideOf[size_t(t)]];
      auto it = where.find(t);
      if (it != where.end()) {
        l.splice(l.begin(), l, it->second);
        continue;
      }
      if (l.empty()) continue;
      const int32_t victim = l.back();
      l.pop_back();
      where.erase(victim);
      address[size_t(t)] = address[size_t(victim)];
      address[size_t(victim)] = -1;
      l.push_front(t);
      where[t] = l.begin();
    }
    benchmark::DoNotOptimize(address.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSelections);
}

BENCHMARK(BM_FrameGlide3)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FrameDirect3D)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FrameLlvmpipe)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ChurnOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnListLru)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("VORANTIS_HEADLESS", "1", 0);
  // llvmpipe on one thread, as the back ends draw (LP_NUM_THREADS from
  // outside overrides it).
  setenv("LP_NUM_THREADS", "1", 0);
  // The back ends' rasterizer on one thread too (several threads would
  // queue the Glide frame, which the next clear then drops undrawn).
  setenv("VORANTIS_RASTER_THREADS", "1", 0);
  benchmark::AddCustomContext("llvmpipe_threads", getenv("LP_NUM_THREADS"));
  benchmark::AddCustomContext("raster_threads", getenv("VORANTIS_RASTER_THREADS"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
