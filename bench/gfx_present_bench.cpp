// Presenting a 32-bit memory back buffer into a windowed DC by dirty
// rectangles (one small one, ten, the whole frame) through the library's
// blits, beside one whole-frame upload into a streaming texture. Headless:
// the cost is the library's clipping, the copy into the screen and its
// conversion for presentation.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace {

const bench::Pairs kPairs("GfxPresent", "TextureUpload");

// The three dirty sets each present run is timed over, from one small square to the whole frame.
enum class Dirty { OneRect, TenRects, Whole };

// Rectangles are left, top, right, bottom with right and bottom exclusive, as the area sum in
// present reads them; at 640x480 OneRect is the 32x32 square from (320,240) to (352,272).
std::vector<ZVGRect> dirtyRects(Dirty kind, int w, int h) {
  switch (kind) {
    case Dirty::OneRect:
      return {{w / 2, h / 2, w / 2 + 32, h / 2 + 32}};
    case Dirty::TenRects: {
      std::vector<ZVGRect> rects;
      for (int i = 0; i < 10; ++i) {
        // Positions wrap modulo w-48 and h-48 so each 48x48 square stays inside the frame, which
        // needs both sizes above 48; at 640x480 the square for i=3 sits at (183,129). Squares may
        // overlap, and an overlap is copied twice.
        const int x = (i * 61) % (w - 48), y = (i * 43) % (h - 48);
        rects.push_back({x, y, x + 48, y + 48});
      }
      return rects;
    }
    case Dirty::Whole:
      return {{0, 0, w, h}};
  }
  // Reached by none of the three enumerators; it keeps every path returning a value.
  return {};
}

// Every message goes to the default procedure: the window only needs a registered class, not any
// handling of its own.
intptr_t benchProc(platform::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::defWindowProc(w, m, wp, lp);
}

// Each run resets the platform, builds the library and a window from scratch, and tears them down
// again, so no size or dirty set inherits windows or DCs from an earlier run.
void present(benchmark::State& state, Dirty kind) {
  const int w = int(state.range(0)), h = int(state.range(1));
  ::setenv("VORANTIS_HEADLESS", "1", 1);
  ::unsetenv("VORANTIS_CAPTURE");
  platform::resetGdi();
  platform::resetDisplay();
  platform::resetWindows();
  ZVG_installWindowsLayer();
  ZVG_registerPackedDrivers();
  ZVG_initWindows(nullptr);
  platform::registerWindowClass("Bench", 0, benchProc);
  platform::Window win =
      platform::createWindow(0, "Bench", "bench", platform::WS_POPUP, 0, 0, w, h);
  platform::showWindow(win, platform::SW_SHOW);
  platform::setForegroundWindow(win);
  ZVGDC* dc = ZVG_createWindowedDC(reinterpret_cast<ZVGHandle>(win));
  // The back buffer takes the windowed DC's pixel format; a null windowed DC leaves it null too,
  // so the one check below covers both.
  ZVGDC* back = dc ? ZVG_createMemoryDC(w, h, 32, &dc->pf) : nullptr;
  if (!back) {
    state.SkipWithError("no windowed DC");
    return;
  }
  auto* px = static_cast<uint32_t*>(back->surface);
  // Each pixel is its index times a constant, wrapping in 32 bits, so neighbouring pixels always
  // differ.
  for (int i = 0; i < w * h; ++i) px[i] = uint32_t(i) * 2654435761u;
  const std::vector<ZVGRect> rects = dirtyRects(kind, w, h);
  int64_t pixels = 0;
  // Counted once, outside the loop: 1024 pixels for OneRect, 23040 for TenRects, 480000 for Whole
  // at 800x600.
  for (const ZVGRect& r : rects) pixels += int64_t(r.right - r.left) * (r.bottom - r.top);
  for (auto _ : state) {
    for (const ZVGRect& r : rects)
      ZVG_bitBlt(dc, back, r.left, r.top, r.right, r.bottom, r.left, r.top, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  // Teardown runs after the timing, library first and then the same platform resets the setup
  // began with.
  ZVG_exit();
  ZVG_resetPlatform();
  platform::resetGdi();
  platform::resetDisplay();
  platform::resetWindows();
}

void BM_GfxPresent_OneRect(benchmark::State& s) {
  present(s, Dirty::OneRect);
}
void BM_GfxPresent_TenRects(benchmark::State& s) {
  present(s, Dirty::TenRects);
}
void BM_GfxPresent_Whole(benchmark::State& s) {
  present(s, Dirty::Whole);
}

// Each present benchmark runs at 640x480 and at 800x600, which present reads back as range(0) and
// range(1).
#define SIZES ->Args({640, 480})->Args({800, 600})
BENCHMARK(BM_GfxPresent_OneRect) SIZES;
BENCHMARK(BM_GfxPresent_TenRects) SIZES;
BENCHMARK(BM_GfxPresent_Whole) SIZES;

}  // namespace

BENCHMARK_MAIN();
