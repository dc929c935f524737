// Fill rate and triangle rate of the software rasterizer, side by side with
// Mesa's llvmpipe (through OSMesa, one thread) on the same vertex stream, and
// memset of the same frame as the bandwidth ceiling. The frame is 640 x 480,
// 16-bit 565 colour with a 16-bit depth buffer (the client's usual mode) or
// 32-bit colour.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/pairs.h"
#include "platform/raster3d/raster3d.h"

namespace {

const bench::Pairs kPairs("Raster3d", "Llvmpipe Memset");

using namespace platform::raster3d;

constexpr int kW = 640, kH = 480, kTex = 256;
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
    Vertex tr{kW, 0, z, 0.25f, a | 0x40FF80, specular, 4.0f, 0};
    Vertex br{kW, kH, z, 0.25f, a | 0x8040FF, specular, 4.0f, 3.0f};
    Vertex bl{0, kH, z, 1.0f, a | 0xFF8040, specular, 0, 3.0f};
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

const std::vector<Vertex>& stream(Workload w) {
  static const std::vector<Vertex> large = largeStream(0xFF, false);
  static const std::vector<Vertex> blended = largeStream(0x80, true);
  static const std::vector<Vertex> small = smallStream();
  switch (w) {
    case kSmallTris:
      return small;
    case kBlendedFog:
      return blended;
    default:
      return large;
  }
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
  std::vector<uint32_t> color(kW * kH);
  std::vector<uint16_t> depth(kW * kH);
  Rasterizer r;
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
  const auto& v = stream(w);
  r.clearColor({0, 0, kW, kH}, 0);
  for (auto _ : st) {
    r.clearDepth({0, 0, kW, kH}, 0.0f);
    r.draw(Primitive::TriangleList, v);
    benchmark::DoNotOptimize(color.data());
  }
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

void BM_Llvmpipe(benchmark::State& st) {
  Workload w = Workload(st.range(0));
  bool wide = st.range(1) != 0;
  GlContext gl(wide);
  if (!gl.ok) {
    st.SkipWithError("OSMesa context not available");
    return;
  }
  auto verts = toGl(stream(w));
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
  for (auto _ : st) {
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    glFinish();
  }
  setCounters(st, w, pixelsPerIter);
  glDeleteTextures(1, &tex);
}

// The bandwidth ceiling: one memset of the frame per "layer" of the large
// workloads.
void BM_Memset(benchmark::State& st) {
  bool wide = st.range(1) != 0;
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

void workloads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"work", "wide"});
  for (int wide : {0, 1})
    for (int w : {kLarge, kLargeBilinear, kSmallTris, kBlendedFog}) b->Args({w, wide});
  // llvmpipe rasterizes on its own thread: the figure is the CPU time of
  // every thread of the process, which, unlike wall time, does not grow when
  // other programs take the machine's cores.
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_Raster3d)->Apply(workloads);
BENCHMARK(BM_Llvmpipe)->Apply(workloads);
BENCHMARK(BM_Memset)
    ->Args({0, 0})
    ->Args({0, 1})
    ->ArgNames({"work", "wide"})
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  // llvmpipe reads its thread count when the first context is created. One
  // rasterizer thread by default, so that the figure does not follow the
  // machine's core count or its load; LP_NUM_THREADS=0 from outside makes it
  // rasterize on the calling thread instead. The output states the count.
  setenv("LP_NUM_THREADS", "1", 0);
  benchmark::AddCustomContext("llvmpipe_threads", getenv("LP_NUM_THREADS"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
