// Presenting a 32-bit frame by dirty rectangles against presenting it
// whole, converted only (headless) and drawn through an SDL renderer on the
// dummy video driver; beside them one plain whole-frame texture upload.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/pairs.h"
#include "platform/display/display.h"
#include "platform/window/window.h"

namespace {

// The name endings compared are "Present" and "PresentWindowed" against "TextureUpload".
const bench::Pairs kPairs("Present PresentWindowed", "TextureUpload");

using platform::Rect;

// WholeAsRect sends the full frame through the rectangle path. Whole calls presentDisplay itself,
// so the two show what the rectangle path costs.
enum class Dirty { OneRect, TenRects, WholeAsRect, Whole };

std::vector<Rect> dirtyRects(Dirty kind, int w, int h) {
  switch (kind) {
    case Dirty::OneRect:
      return {{w / 2, h / 2, w / 2 + 32, h / 2 + 32}};
    case Dirty::TenRects: {
      std::vector<Rect> rects;
      for (int i = 0; i < 10; ++i) {
        // The modulus keeps each 48-pixel square inside the frame. At 640 wide, i = 9 gives x =
        // 549 % 592 = 549, so the square spans 549..597.
        const int x = (i * 61) % (w - 48), y = (i * 43) % (h - 48);
        rects.push_back({x, y, x + 48, y + 48});
      }
      return rects;
    }
    case Dirty::WholeAsRect:
    case Dirty::Whole:
      return {{0, 0, w, h}};
  }
  return {};
}

// Sets the dummy SDL driver and clears capture. Headless is set only for the unwindowed runs. It
// then resets, sets a 32-bit mode, fills the frame with a pattern, attaches a popup window when
// windowed, and does one whole present before timing.
void setUp(int w, int h, bool windowed) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::unsetenv("VORANTIS_CAPTURE");
  if (windowed)
    ::unsetenv("VORANTIS_HEADLESS");
  else
    ::setenv("VORANTIS_HEADLESS", "1", 1);
  platform::resetDisplay();
  platform::resetWindows();
  platform::DisplayMode mode{w, h, platform::formatForDepth(32)};
  platform::setDisplayMode(mode);
  uint8_t* frame = platform::displayFrame();
  for (int i = 0; i < platform::displayPitch() * h; ++i) frame[i] = uint8_t(i * 7);
  if (windowed) {
    platform::registerWindowClass("Bench", 0, platform::defWindowProc);
    platform::Window win =
        platform::createWindow(0, "Bench", "bench", platform::WS_POPUP, 0, 0, w, h);
    platform::showWindow(win, platform::SW_SHOW);
    platform::setDisplayWindow(win);
  }
  platform::presentDisplay();
}

void present(benchmark::State& state, Dirty kind, bool windowed) {
  const int w = int(state.range(0)), h = int(state.range(1));
  setUp(w, h, windowed);
  const std::vector<Rect> rects = dirtyRects(kind, w, h);
  int64_t pixels = 0;
  // The pixel count sets the items reported, so throughput reads as pixels per second. OneRect
  // gives 32 × 32 = 1024 per pass.
  for (const Rect& r : rects) pixels += int64_t(r.width()) * r.height();
  for (auto _ : state) {
    if (kind == Dirty::Whole)
      platform::presentDisplay();
    else
      platform::presentDisplayRects(rects);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  // Both resets run afterwards so the next benchmark's setUp starts from no display and no
  // windows.
  platform::resetDisplay();
  platform::resetWindows();
}

void BM_Present_OneRect(benchmark::State& s) {
  present(s, Dirty::OneRect, false);
}
void BM_Present_TenRects(benchmark::State& s) {
  present(s, Dirty::TenRects, false);
}
void BM_Present_WholeAsRect(benchmark::State& s) {
  present(s, Dirty::WholeAsRect, false);
}
void BM_Present_Whole(benchmark::State& s) {
  present(s, Dirty::Whole, false);
}
void BM_PresentWindowed_OneRect(benchmark::State& s) {
  present(s, Dirty::OneRect, true);
}
void BM_PresentWindowed_TenRects(benchmark::State& s) {
  present(s, Dirty::TenRects, true);
}
void BM_PresentWindowed_Whole(benchmark::State& s) {
  present(s, Dirty::Whole, true);
}

// Appends two (width, height) argument pairs to each registration.
#define SIZES ->Args({640, 480})->Args({800, 600})
BENCHMARK(BM_Present_OneRect) SIZES;
BENCHMARK(BM_Present_TenRects) SIZES;
BENCHMARK(BM_Present_WholeAsRect) SIZES;
BENCHMARK(BM_Present_Whole) SIZES;
BENCHMARK(BM_PresentWindowed_OneRect) SIZES;
BENCHMARK(BM_PresentWindowed_TenRects) SIZES;
BENCHMARK(BM_PresentWindowed_Whole) SIZES;

}  // namespace

BENCHMARK_MAIN();
