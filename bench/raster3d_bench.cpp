// Fill rate and triangle rate of the software rasterizer, side by side with
// Mesa's llvmpipe (through OSMesa) on the same vertex stream with the same
// number of threads, and memset of the same frame as the bandwidth ceiling.
// The frame is 640 x 480 or 800 x 600, 16-bit 565 colour with a 16-bit depth
// buffer (the client's usual mode), or 640 x 480 in 32-bit colour on one
// thread. Times are wall-clock times of a whole frame, the last pixel in;
// "cpu_ms" is the processor time of every thread of the drawing process per
// frame, which a loaded machine disturbs far less.
//
// llvmpipe takes its thread count once per process, when its first context
// is made, so each llvmpipe run happens in a child process of its own, which
// times its frames and reports each to the benchmark.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/pairs.h"
#include "platform/raster3d/raster3d.h"

namespace {

const bench::Pairs kPairs("Raster3d", "Llvmpipe Memset");

using namespace platform::raster3d;

constexpr int kTex = 256;
// The frame size of a run: 640 x 480 or 800 x 600.
int kW = 640, kH = 480;
void setSize(int size) {
  kW = size ? 800 : 640;
  kH = size ? 600 : 480;
}
constexpr int kLayers = 8;  // full-screen quads per iteration
constexpr int kSmall = 20000;

enum Workload { kLarge, kLargeBilinear, kSmallTris, kBlendedFog };

std::vector<uint16_t> makeTexels() {
  std::vector<uint16_t> t(kTex * kTex);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x)
      t[y * kTex + x] = uint16_t(((x ^ y) & 31) << 11 | ((x * 3) & 63) << 5 | (y & 31));
  return t;
}

// Full-screen quads, receding to the right so that texturing is perspective
// correct, each nearer than the last so that every pixel passes the depth test.
std::vector<Vertex> largeStream(uint32_t alpha, bool fog) {
  std::vector<Vertex> v;
  for (int l = 0; l < kLayers; ++l) {
    float z = 0.1f + 0.1f * l;
    uint32_t a = alpha << 24;
    uint32_t specular = fog ? 0x80000000u : 0xFF000000u;
    Vertex tl{0, 0, z, 1.0f, a | 0xFFFFFF, specular, 0, 0};
    Vertex tr{float(kW), 0, z, 0.25f, a | 0x40FF80, specular, 4.0f, 0};
    Vertex br{float(kW), float(kH), z, 0.25f, a | 0x8040FF, specular, 4.0f, 3.0f};
    Vertex bl{0, float(kH), z, 1.0f, a | 0xFF8040, specular, 0, 3.0f};
    v.insert(v.end(), {tl, tr, br, tl, br, bl});
  }
  return v;
}

// Triangles of 8 to 32 pixels scattered over the screen.
std::vector<Vertex> smallStream() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> px(8, kW - 8), py(8, kH - 8), z(0, 1), uv(0, 1);
  std::uniform_real_distribution<float> ang(0, 6.2831853f), len(4.5f, 8.0f);
  std::vector<Vertex> v;
  while (v.size() < 3 * kSmall) {
    float cx = px(rng), cy = py(rng), a = ang(rng), l = len(rng), zz = z(rng);
    float u0 = uv(rng), v0 = uv(rng);
    // Area = l * l * 0.5 * sin(spread); pick it inside 8..32.
    float spread = 1.2f;
    Vertex p0{cx, cy, zz, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u0, v0};
    Vertex p1{cx + l * std::cos(a), cy + l * std::sin(a), zz,         0.9f,
              0xFF80FF80u,          0xFF000000u,          u0 + 0.03f, v0};
    Vertex p2{cx + l * std::cos(a + spread),
              cy + l * std::sin(a + spread),
              zz,
              0.8f,
              0xFFFF8080u,
              0xFF000000u,
              u0,
              v0 + 0.03f};
    float area = 0.5f * l * l * std::sin(spread);
    if (area < 8 || area > 32) continue;
    v.insert(v.end(), {p0, p1, p2});
  }
  return v;
}

const std::vector<Vertex>& stream(Workload w, int size) {
  struct Streams {
    std::vector<Vertex> large, blended, small;
  };
  static Streams streams[2];
  Streams& s = streams[size ? 1 : 0];
  if (s.large.empty()) {
    setSize(size);
    s.large = largeStream(0xFF, false);
    s.blended = largeStream(0x80, true);
    s.small = smallStream();
  }
  switch (w) {
    case kSmallTris:
      return s.small;
    case kBlendedFog:
      return s.blended;
    default:
      return s.large;
  }
}

// Processor time of every thread of the process: on a loaded machine the
// steadier measure of the work a frame takes.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int threadsArg(int64_t arg) {
  return arg > 0 ? int(arg) : int(std::max(1u, std::thread::hardware_concurrency()));
}

void setCounters(benchmark::State& st, Workload w, uint64_t pixelsPerIter) {
  if (w == kSmallTris) {
    st.counters["tri/s"] =
        benchmark::Counter(double(st.iterations()) * kSmall, benchmark::Counter::kIsRate);
  }
  st.counters["pix/s"] = benchmark::Counter(double(st.iterations()) * double(pixelsPerIter),
                                            benchmark::Counter::kIsRate);
}

State stateFor(Workload w, TextureHandle tex) {
  State s;
  s.depthTest = true;
  s.depthWrite = true;
  s.depthFunc = Compare::GreaterEqual;
  s.texture = tex;
  s.textureBlend = TextureBlend::Modulate;
  s.filter = w == kLargeBilinear ? Filter::Bilinear : Filter::Point;
  if (w == kBlendedFog) {
    s.blend = true;
    s.srcBlend = BlendFactor::SrcAlpha;
    s.dstBlend = BlendFactor::InvSrcAlpha;
    s.textureBlend = TextureBlend::ModulateAlpha;
    s.depthWrite = false;
    s.fog = Fog::Table;
    s.fogTableMode = FogTableMode::Exp2;
    s.fogDensity = 0.3f;
    s.fogColor = 0x808090;
  }
  return s;
}

void BM_Raster3d(benchmark::State& st) {
  Workload w = Workload(st.range(0));
  bool wide = st.range(1) != 0;
  const int size = int(st.range(2)), threads = threadsArg(st.range(3));
  const auto& v = stream(w, size);
  setSize(size);
  std::vector<uint32_t> color(kW * kH);
  std::vector<uint16_t> depth(kW * kH);
  Rasterizer r(threads);
  Target t;
  t.color = color.data();
  t.width = kW;
  t.height = kH;
  t.pitch = wide ? kW * 4 : kW * 2;
  t.format = wide ? ColorFormat::Xrgb8888 : ColorFormat::Rgb565;
  t.depth = depth.data();
  t.depthPitch = kW * 2;
  t.depthFormat = DepthFormat::U16;
  r.setTarget(t);
  TextureHandle tex = r.createTexture(TextureFormat::Rgb565, kTex, kTex);
  auto texels = makeTexels();
  r.uploadTexture(tex, texels.data(), kTex * 2);
  r.setState(stateFor(w, tex));
  r.clearColor({0, 0, kW, kH}, 0);
  // One untimed frame, as llvmpipe's child draws one: the queue's memory
  // and the threads are made once, not every frame.
  r.clearDepth({0, 0, kW, kH}, 0.0f);
  r.draw(Primitive::TriangleList, v);
  r.resetStats();
  const double cpu0 = processCpuSeconds();
  for (auto _ : st) {
    r.clearDepth({0, 0, kW, kH}, 0.0f);
    r.draw(Primitive::TriangleList, v);
    r.finish();
    benchmark::DoNotOptimize(color.data());
  }
  st.counters["cpu_ms"] =
      1e3 * (processCpuSeconds() - cpu0) / double(std::max<int64_t>(1, st.iterations()));
  st.counters["threads"] = threads;
  uint64_t pixelsPerIter = r.stats().pixels / std::max<uint64_t>(1, st.iterations());
  setCounters(st, w, pixelsPerIter);
}

// llvmpipe through OSMesa. Vertices go in as clip coordinates (x, y, z
// scaled by w) with identity matrices, so the same screen positions, depth
// and perspective come out.
struct GlVertex {
  float x, y, z, w;
  uint8_t rgba[4];
  float s, t;
  float fog;
};

struct GlContext {
  OSMesaContext ctx = nullptr;
  std::vector<uint8_t> buffer;
  bool ok = false;

  explicit GlContext(bool wide) {
    ctx = OSMesaCreateContextExt(wide ? OSMESA_BGRA : OSMESA_RGB_565, 16, 0, 0, nullptr);
    if (!ctx) return;
    buffer.resize(std::size_t(kW) * kH * (wide ? 4 : 2));
    ok = OSMesaMakeCurrent(ctx, buffer.data(), wide ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5,
                           kW, kH);
  }
  ~GlContext() {
    if (ctx) OSMesaDestroyContext(ctx);
  }
};

std::vector<GlVertex> toGl(const std::vector<Vertex>& in) {
  std::vector<GlVertex> out;
  for (const Vertex& v : in) {
    float w = 1.0f / v.rhw;
    GlVertex g;
    g.x = (v.x / kW * 2.0f - 1.0f) * w;
    g.y = (1.0f - v.y / kH * 2.0f) * w;
    // GREATEREQUAL on z cleared to 0 becomes GEQUAL with depth cleared to 0.
    g.z = (v.z * 2.0f - 1.0f) * w;
    g.w = w;
    g.rgba[0] = uint8_t(v.diffuse >> 16);
    g.rgba[1] = uint8_t(v.diffuse >> 8);
    g.rgba[2] = uint8_t(v.diffuse);
    g.rgba[3] = uint8_t(v.diffuse >> 24);
    g.s = v.u;
    g.t = v.v;
    g.fog = w;
    out.push_back(g);
  }
  return out;
}

// The child's side: makes the context, reports the pixels a frame writes
// (or -1 when OSMesa is not there), then draws one frame per request and
// reports its time in seconds, until a request of 0.
void llvmpipeChild(Workload w, bool wide, int size, int in, int out) {
  const auto& stream0 = stream(w, size);
  setSize(size);
  GlContext gl(wide);
  if (!gl.ok) {
    const double none = -1;
    (void)!write(out, &none, sizeof none);
    return;
  }
  auto verts = toGl(stream0);
  auto texels = makeTexels();
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTex, kTex, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
               texels.data());
  GLint filter = w == kLargeBilinear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glDepthMask(GL_TRUE);
  glClearDepth(0.0);
  glViewport(0, 0, kW, kH);
  if (w == kBlendedFog) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.3f);
    GLfloat fc[4] = {0.5f, 0.5f, 0.56f, 1.0f};
    glFogfv(GL_FOG_COLOR, fc);
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    glHint(GL_FOG_HINT, GL_NICEST);
    glEnableClientState(GL_FOG_COORD_ARRAY);
    auto fogPointer =
        reinterpret_cast<PFNGLFOGCOORDPOINTERPROC>(OSMesaGetProcAddress("glFogCoordPointer"));
    if (fogPointer) fogPointer(GL_FLOAT, sizeof(GlVertex), &verts[0].fog);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &verts[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), verts[0].rgba);
  glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &verts[0].s);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  // Count the pixels that reach the frame with an occlusion query once.
  uint64_t pixelsPerIter = 0;
  {
    auto genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(OSMesaGetProcAddress("glGenQueries"));
    auto beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(OSMesaGetProcAddress("glBeginQuery"));
    auto endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(OSMesaGetProcAddress("glEndQuery"));
    auto getResult = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(
        OSMesaGetProcAddress("glGetQueryObjectui64v"));
    if (genQueries && beginQuery && endQuery && getResult) {
      GLuint q;
      genQueries(1, &q);
      glClear(GL_DEPTH_BUFFER_BIT);
      beginQuery(GL_SAMPLES_PASSED, q);
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
      endQuery(GL_SAMPLES_PASSED);
      GLuint64 n = 0;
      getResult(q, GL_QUERY_RESULT, &n);
      pixelsPerIter = n;
    }
  }
  // One untimed frame without the query, so that compiling the shader
  // variant for this state is not timed.
  glClear(GL_DEPTH_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
  glFinish();
  const double pixels = double(pixelsPerIter);
  if (write(out, &pixels, sizeof pixels) != sizeof pixels) return;
  char request = 0;
  while (read(in, &request, 1) == 1 && request != 0) {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = processCpuSeconds();
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    glFinish();
    const double seconds[2] = {
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
        processCpuSeconds() - cpu0};
    if (write(out, seconds, sizeof seconds) != sizeof seconds) break;
  }
  glDeleteTextures(1, &tex);
}

void BM_Llvmpipe(benchmark::State& st) {
  Workload w = Workload(st.range(0));
  bool wide = st.range(1) != 0;
  const int size = int(st.range(2)), threads = threadsArg(st.range(3));
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    st.SkipWithError("pipe failed");
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    llvmpipeChild(w, wide, size, toChild[0], fromChild[1]);
    _exit(0);
  }
  close(toChild[0]);
  close(fromChild[1]);
  double pixels = -1;
  const bool ready = pid > 0 && read(fromChild[0], &pixels, sizeof pixels) == sizeof pixels;
  if (!ready || pixels < 0) {
    st.SkipWithError("OSMesa context not available");
  } else {
    double cpu = 0;
    for (auto _ : st) {
      const char go = 1;
      double seconds[2] = {0, 0};
      if (write(toChild[1], &go, 1) != 1 ||
          read(fromChild[0], seconds, sizeof seconds) != sizeof seconds) {
        st.SkipWithError("llvmpipe child stopped");
        break;
      }
      st.SetIterationTime(seconds[0]);
      cpu += seconds[1];
    }
    setCounters(st, w, uint64_t(pixels));
    st.counters["cpu_ms"] = 1e3 * cpu / double(std::max<int64_t>(1, st.iterations()));
    st.counters["threads"] = threads;
  }
  const char stop = 0;
  (void)!write(toChild[1], &stop, 1);
  close(toChild[1]);
  close(fromChild[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
}

// The bandwidth ceiling: one memset of the frame per "layer" of the large
// workloads.
void BM_Memset(benchmark::State& st) {
  bool wide = st.range(1) != 0;
  setSize(0);
  std::size_t bytes = std::size_t(kW) * kH * (wide ? 4 : 2);
  std::vector<uint8_t> frame(bytes);
  int v = 0;
  for (auto _ : st) {
    std::memset(frame.data(), v++ & 255, bytes);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  st.counters["pix/s"] =
      benchmark::Counter(double(st.iterations()) * kW * kH, benchmark::Counter::kIsRate);
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
}

// threads 0 is every core.
void workloads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"work", "wide", "size", "threads"});
  for (int w : {kLarge, kLargeBilinear, kSmallTris, kBlendedFog}) {
    b->Args({w, 1, 0, 1});
    for (int size : {0, 1})
      for (int threads : {1, 2, 4, 0}) b->Args({w, 0, size, threads});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Raster3d)->Apply(workloads)->UseRealTime();
BENCHMARK(BM_Llvmpipe)->Apply(workloads)->UseManualTime();
BENCHMARK(BM_Memset)
    ->Args({0, 0, 0, 1})
    ->Args({0, 1, 0, 1})
    ->ArgNames({"work", "wide", "size", "threads"})
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
