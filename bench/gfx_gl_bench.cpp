// The OpenGL binding: calls through the stubs beside the bound pointers, a
// swap that reads a 640x480 picture back into a 32-bit DC beside bare
// glReadPixels (and, in the same run, one texture upload), and the board's
// direct access to a 16-bit frame beside bare read-back and write-back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/gl_calls.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/windc.h"
#include "platform/ddraw/adapter_profile.h"
#include "platform/gl/gl.h"

namespace {

// A 640x480 32-bit memory DC with a context of the system OpenGL, made
// current on every call: the board benchmarks bind the board's own context,
// and what runs before a benchmark is left to chance.
ZVGDC* context() {
  static ZVGDC* dc = [] {
    ZVG_registerPackedDrivers();
    ZVG_initCore(".");
    platform::gl::registerGlLibraries();
    if (!platform::gl::contextsAvailable()) return static_cast<ZVGDC*>(nullptr);
    ZVG_gl.requestedKind = ZVG_GL_MICROSOFT;
    ZVGDC* m = ZVG_createMemoryDC(640, 480, 32, &ZVG_pf32ARGB);
    if (!m) return static_cast<ZVGDC*>(nullptr);
    m->hdc = ZVG_createDIBDriverDC(m);
    ZVG_loadOpenGL(m);
    auto draw = reinterpret_cast<platform::Dc>(m->hdc);
    ZVG_glEntries.setPixelFormat(draw, 1, nullptr);
    ZVG_glContextOf(m) = reinterpret_cast<intptr_t>(ZVG_glEntries.wglCreateContext(draw));
    ZVG_gl.liveContexts++;
    return m;
  }();
  if (dc) ZVG_glMakeCurrent(dc);
  return dc;
}

constexpr int kPairs = 1000000;

void BM_ColorVertex_Stubs(benchmark::State& state) {
  if (!context()) return state.SkipWithError("no OpenGL");
  for (auto _ : state) {
    const uint32_t list = glGenLists(1);
    glNewList(list, ZVG_GL_COMPILE);
    glBegin(ZVG_GL_TRIANGLES);
    for (int i = 0; i < kPairs; i++) {
      glColor3f(0.5f, float(i & 1), 0.25f);
      glVertex3f(float(i & 255), 1.0f, 0.0f);
    }
    glEnd();
    glEndList();
    glDeleteLists(list, 1);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_ColorVertex_BoundPointers(benchmark::State& state) {
  if (!context()) return state.SkipWithError("no OpenGL");
  auto color = ZVG_glTableEntry<void (*)(float, float, float)>(ZVG_glEntryIndex("glColor3f"));
  auto vertex = ZVG_glTableEntry<void (*)(float, float, float)>(ZVG_glEntryIndex("glVertex3f"));
  for (auto _ : state) {
    const uint32_t list = glGenLists(1);
    glNewList(list, ZVG_GL_COMPILE);
    glBegin(ZVG_GL_TRIANGLES);
    for (int i = 0; i < kPairs; i++) {
      color(0.5f, float(i & 1), 0.25f);
      vertex(float(i & 255), 1.0f, 0.0f);
    }
    glEnd();
    glEndList();
    glDeleteLists(list, 1);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_Swap640x480_32(benchmark::State& state) {
  ZVGDC* dc = context();
  if (!dc) return state.SkipWithError("no OpenGL");
  for (auto _ : state) {
    glClear(ZVG_GL_COLOR_BUFFER_BIT);
    ZVG_glSwapBuffers(dc, 1);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_BareReadPixels640x480(benchmark::State& state) {
  if (!context()) return state.SkipWithError("no OpenGL");
  std::vector<uint32_t> pixels(640 * 480);
  for (auto _ : state) {
    glClear(ZVG_GL_COLOR_BUFFER_BIT);
    glReadPixels(0, 0, 640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

// The board in a 640x480 16-bit mode, through its module's entries, with
// its context current (bound again on every call, as context() binds the
// memory DC's).
struct Board {
  platform::gl::BoardBeginDirectAccessFn begin = nullptr;
  platform::gl::BoardEndDirectAccessFn end = nullptr;
  platform::gl::MakeCurrentFn makeCurrent = nullptr;
  platform::gl::Context context = nullptr;
};
const Board* board() {
  static Board b = [] {
    Board r;
    platform::selectAdapterProfile("glboard");
    platform::gl::registerGlLibraries();
    platform::Library lib = platform::loadLibrary(platform::gl::kBoardFile);
    if (!lib || !platform::gl::contextsAvailable()) return r;
    auto set = reinterpret_cast<platform::gl::BoardSetVideoModeFn>(
        platform::getProcAddress(lib, "fglSetVideoMode"));
    if (!set || !set(0)) return r;
    r.begin = reinterpret_cast<platform::gl::BoardBeginDirectAccessFn>(
        platform::getProcAddress(lib, "fglBeginDirectAccess"));
    r.end = reinterpret_cast<platform::gl::BoardEndDirectAccessFn>(
        platform::getProcAddress(lib, "fglEndDirectAccess"));
    auto create = reinterpret_cast<platform::gl::CreateContextFn>(
        platform::getProcAddress(lib, "wglCreateContext"));
    r.makeCurrent = reinterpret_cast<platform::gl::MakeCurrentFn>(
        platform::getProcAddress(lib, "wglMakeCurrent"));
    if (create) r.context = create(nullptr);
    return r;
  }();
  if (!b.begin || !b.end || !b.makeCurrent || !b.context || !b.makeCurrent(nullptr, b.context))
    return nullptr;
  return &b;
}

void BM_BoardBeginEnd640x480_16(benchmark::State& state) {
  const Board* b = board();
  if (!b) return state.SkipWithError("no board");
  uint16_t v = 0;
  for (auto _ : state) {
    auto* frame = static_cast<uint16_t*>(b->begin(1));
    frame[1000] = ++v;  // one pixel changed: the frame goes back
    b->end();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_BareReadDrawPixels640x480(benchmark::State& state) {
  if (!board()) return state.SkipWithError("no board");
  std::vector<uint32_t> pixels(640 * 480);
  for (auto _ : state) {
    glReadPixels(0, 0, 640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    pixels[1000]++;
    glDrawPixels(640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

BENCHMARK(BM_ColorVertex_Stubs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorVertex_BoundPointers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swap640x480_32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadPixels640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardBeginEnd640x480_16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadDrawPixels640x480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
