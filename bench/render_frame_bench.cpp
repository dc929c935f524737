// A client frame of the sample city at 800 x 600 on the software rasterizer,
// through the real frame path headless: CityEnvironment::Draw, the render
// pipe, the Direct3D back end and platform/raster3d, from three fixed
// cameras (down the main street, over the roofs, high over the city).
//
// - BM_FrameOurs: whole frames (clear, sky, city, flush, present) as the
//   Direct3D framework runs them; frames per second against the game's own
//   30 are in the "x30" counter.
// - BM_FrameWall: the same frames by the wall clock, "fps" per second of
//   real time: run with VORANTIS_RASTER_THREADS=N to draw on N threads
//   (one by default).
// - BM_FramePipe: the same frames into a null back end: the pipe's share.
//   The rest of a whole frame is the back end and the rasterizer.
// - BM_FrameLlvmpipe: Mesa's llvmpipe with one thread drawing the screen
//   polygons captured from our pipe for the camera (the same vertices, one
//   texture of the city's size for all of them, blending where ours
//   blends), in a child process of its own as the raster benchmark does.
//
// Times are processor time of the whole process (every thread), which other
// load on a shared machine disturbs least; llvmpipe's child measures its
// own the same way. The world is made in a temporary directory as `make world` makes it: the
// sample world's libraries, then the city and its skies compiled from their
// .ASE scenes in the source tree.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/render/city_environment.h"
#include "client/render/d3dapp.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_state.h"
#include "client/render/direct.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/util/slapi.h"
#include "platform/window/window.h"
#include "tools/model_compiler/model_compiler.h"
#include "tools/sample_world/sample_world.h"

namespace {

const bench::Pairs kPairs("Ours", "Llvmpipe");

constexpr int kW = 800, kH = 600;

// Eye positions and angles (12-bit) of the three cameras.
struct Eye {
  int32_t x, y, z, pitch, heading;
};
constexpr Eye kEyes[3] = {
    {0, -300, -2000, 0, 0},          // in the street at the origin, looking down it
    {-9000, -4500, -9000, -300, 512},  // over the roofs, looking across
    {0, -30000, -40000, -600, 0},     // high over the city
};
int32_t gCamera = 0;

// Takes every draw and does nothing with it.
class NullRenderer final : public Renderer {
 public:
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t) override {}
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t, DirectVertex* v) override { benchmark::DoNotOptimize(v); }
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    return -1;
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t, uint8_t**, int32_t*) override { return false; }
  bool UnlockTexture(int32_t) override { return false; }
};

// Keeps the screen triangles of a frame (fans split), each with whether it
// was drawn blended.
struct Captured {
  DirectVertex v[3];
  bool blended;
};
class CaptureRenderer final : public Renderer {
 public:
  std::vector<Captured> triangles;
  bool blended = false;
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t s) override { blended = s != 0; }
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t n, DirectVertex* v) override {
    for (int32_t i = 2; i < n; ++i) triangles.push_back({{v[0], v[i - 1], v[i]}, blended});
  }
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    return -1;
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t, uint8_t**, int32_t*) override { return false; }
  bool UnlockTexture(int32_t) override { return false; }
};

// The frame's scene: sky and city from the current camera.
void drawCity() {
  const Eye& e = kEyes[gCamera];
  RenderPipe::SetDynamicLighting(1);
  RenderPipe::SetSunVector(4000, -30000, 3000);
  Transform camera;
  camera.SetPosition(e.x, e.y, e.z);
  camera.SetRotation(e.pitch, 0, e.heading);
  camera.Invert();
  RenderPipe::SetCameraPos(e.x, e.y, e.z);
  RenderPipe::BeginFrame();
  CityEnvironment::DrawOptions options;
  CityEnvironment::Draw(camera, e.x, e.y, e.z, options);
  RenderPipe::EndFrame(true, 0);
}

bool renderScene() {
  Renderer& r = ActiveRenderer();
  r.BeginFrame(false);
  r.SetDepthMode(1);
  drawCity();
  r.EndFrame();
  return true;
}

bool initView(int width, int height) {
  const D3DAppD3DDriver& driver = d3dappi.Driver[d3dappi.CurrDriver];
  DirectSetViewHook([](int, int) { return true; });
  if (!DirectInitView(d3dappi.lpDD, d3dappd.lpD3D, d3dappd.lpD3DDevice, d3dappd.lpD3DViewport,
                      d3dappi.lpBackBuffer, driver.bIsHardware, width, height))
    return false;
  RenderPipe::SetViewport(0, 0, width - 1, height - 1);
  return true;
}

[[noreturn]] void fatal(const char* reason, const char* detail, const char*, int) {
  std::fprintf(stderr, "render_frame_bench: %s %s\n", reason ? reason : "", detail ? detail : "");
  std::exit(1);
}

// Runs f with the standard output sent to /dev/null (the compiler's report).
template <typename F>
void quietly(F f) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);
  f();
  std::fflush(stdout);
  if (saved >= 0) dup2(saved, 1);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
}

// Makes the world, opens the framework headless at 800 x 600 and loads the
// city; false when any of it fails.
bool setUp() {
  static int state = 0;  // 0 not tried, 1 ready, 2 failed
  if (state) return state == 1;
  state = 2;
  char pattern[] = "/tmp/render_frame_benchXXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string dir = pattern;
  bool built = false;
  quietly([&] { built = sample_world::build(dir); });
  if (!built) return false;
  namespace fs = std::filesystem;
  const fs::path scenes = fs::path(VORANTIS_SOURCE_DIR) / "tools/asecompile/city";
  std::error_code ec;
  for (const char* n : {"city7", "skydome", "newsky"})
    fs::copy_file(scenes / (std::string(n) + ".ASE"), fs::path(dir) / (std::string(n) + ".ASE"),
                  fs::copy_options::overwrite_existing, ec);
  if (ec || chdir(dir.c_str()) != 0) return false;
  bool compiled = true;
  quietly([&] {
    const struct {
      const char* name;
      float size;
      bool centre;
    } kScenes[] = {{"city7", 38229.33f, true}, {"skydome", 60000.0f, false}, {"newsky", 60000.0f, false}};
    for (const auto& s : kScenes) {
      ModelCompiler m;
      m.ImportASE(s.name, 0, s.size, s.centre, nullptr);
      compiled = m.Write3DB(s.name) && compiled;
    }
  });
  if (!compiled) return false;

  setenv("VORANTIS_HEADLESS", "1", 1);
  // One thread unless the run asks for more (VORANTIS_RASTER_THREADS=N).
  setenv("VORANTIS_RASTER_THREADS", "1", 0);
  SetRenderFatal(fatal);
  SLAPI::Init(20, 4);
  SLAPI::LogCurrentDirectory();
  for (const char* library : {"GAME.SLB", "ART.SLB", "LORES.SLB", "HIRES.SLB"}) SLAPI::LogLib(library);
  SinCosTables::Build();
  SelectRenderer(0);
  D3DAppSetRequestedMode(1, kW, kH);
  D3DAppSceneHooks hooks;
  hooks.appDefaults = [](std::string& title, int32_t& clearEachFrame) {
    title = "render_frame_bench";
    clearEachFrame = 1;
  };
  hooks.renderScene = renderScene;
  hooks.initView = initView;
  hooks.releaseTextures = [] { DirectDetach(); };
  D3DAppSetSceneHooks(hooks);
  if (!D3DAppCreateWindow("")) return false;
  TextureDb::Init();
  TextureDb::Load("city", 1, 15);
  TextureDb::Load("city7", 1, 15);
  TextureDb::Relink();
  RenderPipe::Init();
  DynamicLight::InitPool();
  CityEnvironment::Hooks city;
  city.setting = [](const char* name) { return std::string(name) == "skydome" ? 1 : 0; };
  city.findTexture = [](const char* name) { return TextureDb::Find(name); };
  city.setLightColour = [](uint32_t c) { RenderPipe::SetLightColour(c & 0xFFFFFF); };
  quietly([&] { CityEnvironment::Load(7, city); });
  if (!CityEnvironment::CityMesh() || !CityEnvironment::CityMesh()->LevelMesh(0)) return false;
  // Twice, so that the octree written on the first load is read.
  quietly([&] { CityEnvironment::Load(7, city); });
  state = 1;
  return true;
}

void counters(benchmark::State& st) {
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["x30"] = benchmark::Counter(double(st.iterations()) / 30.0, benchmark::Counter::kIsRate);
}

void BM_FrameOurs(benchmark::State& st) {
  if (!setUp()) {
    st.SkipWithError("the sample city could not be set up");
    return;
  }
  gCamera = int32_t(st.range(0));
  D3DAppRenderFrame();
  for (auto _ : st) {
    if (!D3DAppRenderFrame()) {
      st.SkipWithError("frame failed");
      break;
    }
  }
  counters(st);
}
BENCHMARK(BM_FrameOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same frames timed by the clock on the wall: frames per second a
// player sees when the rasterizer draws on several threads.
void BM_FrameWall(benchmark::State& st) {
  if (!setUp()) {
    st.SkipWithError("the sample city could not be set up");
    return;
  }
  gCamera = int32_t(st.range(0));
  D3DAppRenderFrame();
  for (auto _ : st) {
    if (!D3DAppRenderFrame()) {
      st.SkipWithError("frame failed");
      break;
    }
  }
  counters(st);
  st.counters["threads"] = double(std::atoi(std::getenv("VORANTIS_RASTER_THREADS")));
}
BENCHMARK(BM_FrameWall)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramePipe(benchmark::State& st) {
  if (!setUp()) {
    st.SkipWithError("the sample city could not be set up");
    return;
  }
  gCamera = int32_t(st.range(0));
  NullRenderer null;
  SetRendererForTest(&null);
  for (auto _ : st) drawCity();
  SetRendererForTest(nullptr);
  counters(st);
}
BENCHMARK(BM_FramePipe)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// --- llvmpipe -------------------------------------------------------------------

struct GlVertex {
  float x, y, z, w;
  uint8_t rgba[4];
  float s, t;
};

void llvmpipeChild(const std::vector<Captured>& tris, int in, int out) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
  std::vector<uint8_t> buffer(size_t(kW) * kH * 2);
  if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_SHORT_5_6_5, kW, kH)) {
    const double none = -1;
    (void)!write(out, &none, sizeof none);
    return;
  }
  // Our depth test passes GREATEREQUAL on z cleared to 0: GEQUAL with the
  // depth cleared to 0, x and y in clip coordinates scaled by w.
  std::vector<GlVertex> verts;
  std::vector<std::pair<size_t, bool>> runs;  // first vertex, blended
  for (const Captured& c : tris) {
    if (runs.empty() || runs.back().second != c.blended) runs.push_back({verts.size(), c.blended});
    for (const DirectVertex& v : c.v) {
      const float w = v.rhw > 0 ? 1.0f / v.rhw : 1.0f;
      GlVertex g;
      g.x = (v.x / kW * 2.0f - 1.0f) * w;
      g.y = (1.0f - v.y / kH * 2.0f) * w;
      g.z = (v.z * 2.0f - 1.0f) * w;
      g.w = w;
      g.rgba[0] = uint8_t(v.diffuse >> 16);
      g.rgba[1] = uint8_t(v.diffuse >> 8);
      g.rgba[2] = uint8_t(v.diffuse);
      g.rgba[3] = uint8_t(v.diffuse >> 24);
      g.s = v.u;
      g.t = v.v;
      verts.push_back(g);
    }
  }
  std::vector<uint16_t> texels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texels[size_t(y * 64 + x)] = uint16_t(((x ^ y) & 31) << 11 | (x & 63) << 5 | (y & 31));
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glClearDepth(0.0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, kW, kH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (!verts.empty()) {
    glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &verts[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), verts[0].rgba);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &verts[0].s);
  }
  auto frame = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t r = 0; r < runs.size(); ++r) {
      const size_t first = runs[r].first;
      const size_t end = r + 1 < runs.size() ? runs[r + 1].first : verts.size();
      if (runs[r].second) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(end - first));
    }
    glFinish();
  };
  frame();  // untimed: the shader variants are compiled here
  const double ready = double(tris.size());
  if (write(out, &ready, sizeof ready) != sizeof ready) return;
  char request = 0;
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  while (read(in, &request, 1) == 1 && request != 0) {
    const double t0 = cpu();
    frame();
    const double seconds = cpu() - t0;
    if (write(out, &seconds, sizeof seconds) != sizeof seconds) break;
  }
  glDeleteTextures(1, &tex);
  OSMesaDestroyContext(ctx);
}

void BM_FrameLlvmpipe(benchmark::State& st) {
  if (!setUp()) {
    st.SkipWithError("the sample city could not be set up");
    return;
  }
  gCamera = int32_t(st.range(0));
  CaptureRenderer capture;
  SetRendererForTest(&capture);
  drawCity();
  SetRendererForTest(nullptr);
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    st.SkipWithError("pipe failed");
    return;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LP_NUM_THREADS", "1", 1);
    llvmpipeChild(capture.triangles, toChild[0], fromChild[1]);
    _exit(0);
  }
  close(toChild[0]);
  close(fromChild[1]);
  double ready = -1;
  if (pid <= 0 || read(fromChild[0], &ready, sizeof ready) != sizeof ready || ready < 0) {
    st.SkipWithError("OSMesa context not available");
  } else {
    for (auto _ : st) {
      const char go = 1;
      double seconds = 0;
      if (write(toChild[1], &go, 1) != 1 ||
          read(fromChild[0], &seconds, sizeof seconds) != sizeof seconds) {
        st.SkipWithError("llvmpipe child stopped");
        break;
      }
      st.SetIterationTime(seconds);
    }
    counters(st);
    st.counters["triangles"] = ready;
  }
  const char stop = 0;
  (void)!write(toChild[1], &stop, 1);
  close(toChild[1]);
  close(fromChild[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_FrameLlvmpipe)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
