// RGB-shaded, depth-tested triangles of the graphics library's packed
// drivers at 565 and ARGB, 640 x 480, beside Mesa's llvmpipe through OSMesa
// (one thread) and the client's software rasterizer on the same vertex
// stream (Gouraud, depth test, no texture); z-buffer clears beside
// std::fill_n; lock-wrapped put-pixels and span fills beside the unhooked
// vector.
#include <benchmark/benchmark.h>

#if VORANTIS_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/windc.h"
#include "platform/raster3d/raster3d.h"

namespace {

const bench::Pairs kPairs("Ours Hooked", "Llvmpipe Raster3d FillN Unhooked");

constexpr int kW = 640, kH = 480;
// Eight layers give 16 large triangles, against 20,000 small ones.
constexpr int kLayers = 8;
constexpr int kSmall = 20000;

struct Tri {
  struct V {
    float x, y, z;
    // Colour is packed as 0xRRGGBB.
    uint32_t rgb;
  } v[3];
};

// Full-screen quads a row inside the frame, each nearer than the last.
std::vector<Tri> largeStream() {
  // Each layer is two triangles covering x from 0 to 640 and y from 1 to 478. z rises by 0.1 per
  // layer, so with the Greater depth test used below, each later layer passes over the one before.
  std::vector<Tri> t;
  for (int l = 0; l < kLayers; ++l) {
    float z = 0.1f + 0.1f * float(l);
    Tri::V tl{0, 1, z, 0xFFFFFF}, tr{kW, 1, z, 0x40FF80}, br{kW, kH - 2, z, 0x8040FF},
        bl{0, kH - 2, z, 0xFF8040};
    t.push_back({{tl, tr, br}});
    t.push_back({{tl, br, bl}});
  }
  return t;
}

// Triangles of 8 to 32 pixels scattered over the frame at random depths.
std::vector<Tri> smallStream() {
  // A fixed seed makes the stream the same on every run. The two edges of length l are 1.2 radians
  // apart, giving an area of ½·l²·sin 1.2. For l from 4.5 to 8 that is about 9.4 to 29.8 pixels.
  // Centres at least 8 pixels from each edge keep every triangle inside the frame.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> px(8, kW - 8), py(8, kH - 8), z(0, 1), ang(0, 6.2831853f),
      len(4.5f, 8.0f);
  std::vector<Tri> t;
  while (t.size() < size_t(kSmall)) {
    float cx = px(rng), cy = py(rng), a = ang(rng), l = len(rng), zz = z(rng);
    const float spread = 1.2f;
    float area = 0.5f * l * l * std::sin(spread);
    if (area < 8 || area > 32) continue;
    t.push_back({{{cx, cy, zz, 0xFFFFFF},
                  {cx + l * std::cos(a), cy + l * std::sin(a), zz, 0x80FF80},
                  {cx + l * std::cos(a + spread), cy + l * std::sin(a + spread), zz, 0xFF8080}}});
  }
  return t;
}

const std::vector<Tri>& stream(bool small) {
  // Both streams are built once, on the first call.
  static const std::vector<Tri> large = largeStream(), many = smallStream();
  return small ? many : large;
}

// Half the absolute cross product of two edges is the triangle's area. The large stream sums to 8
// × 640 × 477 = 2,442,240 pixels per frame.
double pixelsOf(const std::vector<Tri>& s) {
  double sum = 0;
  for (const Tri& t : s) {
    const auto& a = t.v[0];
    const auto& b = t.v[1];
    const auto& c = t.v[2];
    sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return sum;
}

void setCounters(benchmark::State& st, bool small) {
  // kIsRate divides by elapsed time, so the counter reads in millions of pixels per second.
  st.counters["Mpix/s"] = benchmark::Counter(
      double(st.iterations()) * pixelsOf(stream(small)) / 1e6, benchmark::Counter::kIsRate);
}

struct Library {
  Library() {
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

ZVGDC* frame(bool wide, int32_t zbits) {
  // A static local, so the core is started and the drivers registered only on the first frame.
  static Library lib;
  // 32-bit ARGB or 16-bit. A depth buffer of zbits bits is added only when zbits is nonzero. The
  // result may be null, and callers check it.
  ZVGDC* dc = ZVG_createMemoryDC(kW, kH, wide ? 32 : 16, wide ? &ZVG_pf32ARGB : &ZVG_pf16);
  if (dc && zbits) dc->r.zbufferAlloc(dc, zbits);
  ZVG_makeCurrentDC(dc);
  return dc;
}

// 16.16 fixed point: 1.5 becomes 98304.
ZVGFix fx(float v) {
  return ZVGFix(std::lround(double(v) * 65536.0));
}

void BM_TrianglesOurs(benchmark::State& st) {
  const bool small = st.range(0) != 0, wide = st.range(1) != 0;
  ZVGDC* dc = frame(wide, 16);
  if (!dc || !dc->zbuffer) {
    st.SkipWithError("no DC");
    return;
  }
  std::vector<ZVGFixPointRGBZ> v;
  // Vertices are converted once, outside the timing. Colour channels become fixed-point values
  // from 0 to 255, and z in [0, 1] is scaled to the range 0..0x7FFFFFFF.
  for (const Tri& t : stream(small)) {
    for (const auto& p : t.v) {
      v.push_back({fx(float(p.rgb >> 16 & 255)), fx(float(p.rgb >> 8 & 255)),
                   fx(float(p.rgb & 255)), fx(p.x), fx(p.y), ZVGFix(double(p.z) * 0x7FFFFFFF)});
    }
  }
  for (auto _ : st) {
    // Each frame starts by clearing depth to 0, as the other two sides do. Triangles are then
    // drawn three vertices at a time through the current DC.
    ZVG_dc.r.zActive.zClear(&ZVG_dc, 0, 0, kW, kH, 0);
    for (size_t i = 0; i < v.size(); i += 3)
      ZVG_dc.r.zActive.zRGBTriangle(&v[i], &v[i + 1], &v[i + 2], 0, 0, 0);
    benchmark::DoNotOptimize(dc->surface);
  }
  setCounters(st, small);
  // The DC is deselected before it is destroyed.
  ZVG_makeCurrentDC(nullptr);
  ZVG_destroyDC(dc);
}

void BM_TrianglesRaster3d(benchmark::State& st) {
  using namespace platform::raster3d;
  const bool small = st.range(0) != 0, wide = st.range(1) != 0;
  std::vector<uint32_t> color(kW * kH);
  std::vector<uint16_t> depth(kW * kH);
  Rasterizer r(1);
  Target t;
  t.color = color.data();
  t.width = kW;
  t.height = kH;
  // Pitch is in bytes: 2560 for XRGB, 1280 for 565. The colour vector is sized for the wider
  // format.
  t.pitch = wide ? kW * 4 : kW * 2;
  t.format = wide ? ColorFormat::Xrgb8888 : ColorFormat::Rgb565;
  t.depth = depth.data();
  t.depthPitch = kW * 2;
  t.depthFormat = DepthFormat::U16;
  r.setTarget(t);
  State s;
  s.depthTest = true;
  s.depthWrite = true;
  // Clearing depth to 0 with a Greater test matches the other sides: nearer means larger z.
  s.depthFunc = Compare::Greater;
  s.perspective = false;
  r.setState(s);
  std::vector<Vertex> v;
  for (const Tri& tri : stream(small))
    for (const auto& p : tri.v) v.push_back({p.x, p.y, p.z, 1.0f, 0xFF000000u | p.rgb, 0, 0, 0});
  for (auto _ : st) {
    r.clearDepth({0, 0, kW, kH}, 0.0f);
    r.draw(Primitive::TriangleList, v);
    benchmark::DoNotOptimize(color.data());
  }
  setCounters(st, small);
}

#if VORANTIS_BENCH_OSMESA
void BM_TrianglesLlvmpipe(benchmark::State& st) {
  const bool small = st.range(0) != 0, wide = st.range(1) != 0;
  // BGRA or 565 colour, with a 16-bit depth buffer to match the other sides.
  OSMesaContext ctx =
      OSMesaCreateContextExt(wide ? OSMESA_BGRA : OSMESA_RGB_565, 16, 0, 0, nullptr);
  std::vector<uint8_t> buffer(size_t(kW) * kH * (wide ? 4 : 2));
  if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(),
                                 wide ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5, kW, kH)) {
    if (ctx) OSMesaDestroyContext(ctx);
    st.SkipWithError("OSMesa context not available");
    return;
  }
  struct GlVertex {
    float x, y, z;
    uint8_t rgba[4];
  };
  std::vector<GlVertex> v;
  for (const Tri& t : stream(small)) {
    for (const auto& p : t.v) {
      // Pixels are mapped to clip space, with y flipped: x = 320 becomes 0, y = 0 becomes 1, and z
      // in [0, 1] becomes [-1, 1].
      v.push_back({p.x / kW * 2.0f - 1.0f,
                   1.0f - p.y / kH * 2.0f,
                   p.z * 2.0f - 1.0f,
                   {uint8_t(p.rgb >> 16), uint8_t(p.rgb >> 8), uint8_t(p.rgb), 255}});
    }
  }
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DITHER);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_TRUE);
  // A depth clear of 0 with GL_GREATER matches the other sides.
  glClearDepth(0.0);
  glViewport(0, 0, kW, kH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(GlVertex), &v[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), v[0].rgba);
  // One untimed frame, so that compiling the shader variant is not timed.
  glClear(GL_DEPTH_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  glFinish();
  for (auto _ : st) {
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    glFinish();
  }
  setCounters(st, small);
  OSMesaDestroyContext(ctx);
}
#endif

void triangleArgs(benchmark::internal::Benchmark* b) {
  // Four cases, large and small triangles, each at 565 and at ARGB.
  b->ArgNames({"small", "wide"});
  for (int wide : {0, 1})
    for (int small : {0, 1}) b->Args({small, wide});
  // llvmpipe rasterizes on a thread of its own: every side is measured in
  // process CPU time.
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_TrianglesOurs)->Apply(triangleArgs);
BENCHMARK(BM_TrianglesRaster3d)->Apply(triangleArgs);
#if VORANTIS_BENCH_OSMESA
BENCHMARK(BM_TrianglesLlvmpipe)->Apply(triangleArgs);
#endif

// ---- z clear ----

void BM_ZClearOurs(benchmark::State& st) {
  // A 32-bit colour frame with a 16-bit or 32-bit depth buffer.
  const int32_t bits = int32_t(st.range(0));
  ZVGDC* dc = frame(true, bits);
  if (!dc || !dc->zbuffer) {
    st.SkipWithError("no DC");
    return;
  }
  uint32_t z = 0;
  for (auto _ : st) {
    // The clear value rises by 0x10000 on each iteration, so every pass writes a new value.
    ZVG_dc.r.zActive.zClear(&ZVG_dc, 0, 0, kW, kH, z += 0x10000);
    benchmark::DoNotOptimize(dc->zbuffer);
    benchmark::ClobberMemory();
  }
  // 640 × 480 × bits/8 bytes per clear: 614,400 at 16 bits.
  st.SetBytesProcessed(int64_t(st.iterations()) * kW * kH * (bits / 8));
  ZVG_makeCurrentDC(nullptr);
  ZVG_destroyDC(dc);
}

template <class Z>
void fillN(benchmark::State& st) {
  std::vector<Z> z(size_t(kW) * kH);
  Z v = 0;
  for (auto _ : st) {
    // The fill value rises on each iteration as the clear value does, wrapping after 65,536
    // iterations at 16 bits.
    std::fill_n(z.data(), z.size(), ++v);
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(z.size() * sizeof(Z)));
}

void BM_ZClearFillN(benchmark::State& st) {
  // 16 picks the 16-bit element, and any other argument the 32-bit one.
  if (st.range(0) == 16)
    fillN<uint16_t>(st);
  else
    fillN<uint32_t>(st);
}

BENCHMARK(BM_ZClearOurs)->ArgName("bits")->Arg(16)->Arg(32);
BENCHMARK(BM_ZClearFillN)->ArgName("bits")->Arg(16)->Arg(32);

// ---- lock wrappers ----

int64_t gBegins = 0, gEnds = 0;
void countBegin() {
  gBegins++;
}
void countEnd() {
  gEnds++;
}

constexpr int kPixels = 1000000;
constexpr int kSpans = 10000;

// A 32-bit frame, hooked with a counting lock family or not; bracketed runs
// open access once around all their calls.
struct Wrapped {
  ZVGDC* dc;
  // When hooked, the counting begin and end are placed in the lock wrapper and the DC's render
  // vector is wrapped with them. The DC is then selected again, so that the current DC is taken up
  // anew after the hook.
  explicit Wrapped(bool hooked) {
    dc = frame(true, 0);
    if (hooked) {
      ZVG_fxLockWrapper.begin = countBegin;
      ZVG_fxLockWrapper.end = countEnd;
      ZVG_hookRenderVector(dc, ZVG_fxLockWrapper, ZVG_pack32Vectors, nullptr);
      ZVG_makeCurrentDC(nullptr);
      ZVG_makeCurrentDC(dc);
    }
    // The render variant and the colour are set once, before the timed loop.
    ZVG_selectRenderVariant();
    ZVG_setColor(0x123456);
  }
  ~Wrapped() {
    ZVG_makeCurrentDC(nullptr);
    ZVG_destroyDC(dc);
  }
};

template <bool Spans>
void wrappedRun(benchmark::State& st, bool hooked) {
  // With bracket set, one begin/end pair encloses every call of an iteration, instead of each call
  // opening access on its own.
  const bool bracket = st.range(0) != 0;
  Wrapped w(hooked);
  for (auto _ : st) {
    if (bracket) ZVG_dc.r.beginDirectAccess(&ZVG_dc);
    if constexpr (Spans) {
      // Span i runs on row i mod 480 from x = 16 to 16 + (7i mod 600), which stays below 640. At i
      // = 100 that is row 100, from 16 to 116.
      for (int i = 0; i < kSpans; i++) ZVG_dc.r.active.scanLine(i % kH, 16, 16 + (i * 7) % 600);
    } else {
      // A million pixels are written row by row. 1,000,000 / 640 is 1562 rows, wrapping at 480, so
      // the frame is covered about 3.3 times.
      for (int i = 0; i < kPixels; i++) ZVG_dc.r.putPixel(i % kW, (i / kW) % kH);
    }
    if (bracket) ZVG_dc.r.endDirectAccess(&ZVG_dc);
    benchmark::DoNotOptimize(w.dc->surface);
  }
}

void BM_PutPixelHooked(benchmark::State& st) {
  wrappedRun<false>(st, true);
}
void BM_PutPixelUnhooked(benchmark::State& st) {
  wrappedRun<false>(st, false);
}
void BM_SpanHooked(benchmark::State& st) {
  wrappedRun<true>(st, true);
}
void BM_SpanUnhooked(benchmark::State& st) {
  wrappedRun<true>(st, false);
}

BENCHMARK(BM_PutPixelHooked)->ArgName("bracket")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The unhooked vector has only the unbracketed case.
BENCHMARK(BM_PutPixelUnhooked)->ArgName("bracket")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanHooked)->ArgName("bracket")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanUnhooked)->ArgName("bracket")->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // One llvmpipe rasterizer thread unless set from outside (see
  // raster3d_bench).
  setenv("LP_NUM_THREADS", "1", 0);
  benchmark::AddCustomContext("llvmpipe_threads", getenv("LP_NUM_THREADS"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
