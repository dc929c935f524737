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

// The context current on this thread, whichever module bound it.
platform::gl::Context currentContext() {
  platform::Library lib = platform::loadLibrary(platform::gl::kSystemFile);
  auto get = reinterpret_cast<platform::gl::GetCurrentContextFn>(
      lib ? platform::getProcAddress(lib, "wglGetCurrentContext") : nullptr);
  return get ? get() : nullptr;
}

// A 640x480 32-bit memory DC with a context of the system OpenGL, made
// current on every call: the board benchmarks bind the board's own context,
// and the repetitions run in any order. Null (the benchmark skips) when that
// context is not the current one, for then the calls would draw elsewhere
// or nowhere and time nothing.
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
  if (!dc) return nullptr;
  ZVG_glMakeCurrent(dc);
  if (currentContext() != reinterpret_cast<platform::gl::Context>(ZVG_glContextOf(dc)))
    return nullptr;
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
  auto swap = [&] {
    glClear(ZVG_GL_COLOR_BUFFER_BIT);
    ZVG_glSwapBuffers(dc, 1);
  };
  swap();  // untimed: the first calls after a switch of context pay for it
  for (auto _ : state) swap();
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_BareReadPixels640x480(benchmark::State& state) {
  if (!context()) return state.SkipWithError("no OpenGL");
  std::vector<uint32_t> pixels(640 * 480);
  auto read = [&] {
    glClear(ZVG_GL_COLOR_BUFFER_BIT);
    glReadPixels(0, 0, 640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    benchmark::ClobberMemory();
  };
  read();  // untimed, as in the swap
  for (auto _ : state) read();
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

// The board in a 640x480 16-bit mode, through its module's entries (its
// own OpenGL entries too, so nothing depends on whether the library's table
// was bound by an earlier benchmark), with its context current: bound again
// on every call, as context() binds the memory DC's, and null when it is
// not the current one.
struct Board {
  platform::gl::BoardBeginDirectAccessFn begin = nullptr;
  platform::gl::BoardEndDirectAccessFn end = nullptr;
  platform::gl::MakeCurrentFn makeCurrent = nullptr;
  platform::gl::Context context = nullptr;
  void (*readPixels)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*) = nullptr;
  void (*drawPixels)(int32_t, int32_t, uint32_t, uint32_t, const void*) = nullptr;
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
    r.readPixels = reinterpret_cast<decltype(r.readPixels)>(
        platform::getProcAddress(lib, "glReadPixels"));
    r.drawPixels = reinterpret_cast<decltype(r.drawPixels)>(
        platform::getProcAddress(lib, "glDrawPixels"));
    if (create) r.context = create(nullptr);
    return r;
  }();
  if (!b.begin || !b.end || !b.makeCurrent || !b.context || !b.readPixels || !b.drawPixels ||
      !b.makeCurrent(nullptr, b.context) || currentContext() != b.context) {
    return nullptr;
  }
  return &b;
}

void BM_BoardBeginEnd640x480_16(benchmark::State& state) {
  const Board* b = board();
  if (!b) return state.SkipWithError("no board");
  uint16_t v = 0;
  auto access = [&] {
    auto* frame = static_cast<uint16_t*>(b->begin(1));
    frame[1000] = ++v;  // one pixel changed: the frame goes back
    b->end();
  };
  access();  // untimed: the first calls after a switch of context pay for it
  for (auto _ : state) access();
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_BareReadDrawPixels640x480(benchmark::State& state) {
  const Board* b = board();
  if (!b) return state.SkipWithError("no board");
  std::vector<uint32_t> pixels(640 * 480);
  auto readDraw = [&] {
    b->readPixels(0, 0, 640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    pixels[1000]++;
    b->drawPixels(640, 480, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, pixels.data());
    benchmark::ClobberMemory();
  };
  readDraw();  // untimed, as in the board's access
  for (auto _ : state) readDraw();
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
