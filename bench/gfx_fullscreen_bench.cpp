// One frame of a 2D scene on a full-screen DirectDraw display DC (lock
// wrappers, locks, flip and presentation) beside the same scene drawn into a
// memory DC of the format plus one whole-frame texture upload; and the
// DirectDraw stand-in's colour fills and copies beside pixman's fill and blt
// on the same rectangles.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/ddraw_state.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/ddraw_support.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/ddraw/ddraw.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace {

const bench::Pairs kPairs("FullScreenFrame HwFill HwCopy HwKeyedCopy",
                          "MemoryFrame PixmanFill PixmanCopy");

constexpr int kW = 640, kH = 480;

// Shuts down the library first, then drops its drivers, mode table and platform state, then resets
// each platform layer. Every benchmark calls this before and after it runs, so no display state
// leaks from one benchmark into the next.
void cleanPlatform() {
  ZVG_exit();
  ZVG_unregisterAllDrivers();
  ZVG_resetModeTable();
  ZVG_resetPlatform();
  platform::resetDirectDraw();
  platform::resetGdi();
  platform::resetDisplay();
  platform::resetWindows();
}

// A display DC of mode 49 (16 bits) or 79 (32 bits) with two pages.
ZVGDC* openDisplay(int32_t mode) {
  ::setenv("VORANTIS_HEADLESS", "1", 1);
  ::unsetenv("VORANTIS_CAPTURE");
  cleanPlatform();
  platform::selectAdapterProfile("default");
  ZVG_installWindowsLayer();
  ZVG_registerHardwareDrivers(0, 1, 0, 0, 0, 0, 0, 0);
  ZVG_registerPackedDrivers();
  int32_t driver = -1, m = -1;
  // On failure the caller gets nullptr and is expected to skip and clean up.
  if (!ZVG_init(&driver, &m, nullptr) || !ZVG_setMode(mode)) return nullptr;
  return ZVG_createDisplayDC(2);
}

// The scene: rectangles, lines, an ellipse, a polygon, a copy and a box
// moved by the frame number.
void drawScene(ZVGDC* dc, int frame) {
  ZVG_makeCurrentDC(dc);
  // maxColor serves as a mask, so the same constants fit 16- and 32-bit formats: 0x7777 & 0xFFFF
  // is still 0x7777.
  const ZVGColor mask = dc->maxColor;
  ZVG_setColor(0);
  ZVG_fillRectClipped(0, 0, kW, kH);
  for (int i = 0; i < 20; i++) {
    // Twenty colours are taken from a multiplicative hash of i, cut down to the DC's colour range.
    ZVG_setColor((uint32_t(i) * 0x9E3779B1u) & mask);
    ZVG_fillRectClipped(20 + i * 28, 40, 40 + i * 28, 200);
    ZVG_line(0, 220 + i * 4, kW - 1, 400 - i * 6);
  }
  ZVG_setColor(0x5555 & mask);
  ZVG_fillEllipse(300, 250, 460, 380);
  ZVG_ellipse(280, 230, 480, 400);
  const int32_t tri[] = {60, 300, 200, 460, 20, 440};
  ZVG_fillPolygon(3, tri, 0, 0);
  ZVG_bitBlt(dc, dc, 20, 40, 220, 200, 400, 20, 0);
  ZVG_setColor(0x7777 & mask);
  // x runs over 0..579, so the 60-wide box ends at 640 at most. At frame 83, 581 % 580 gives x =
  // 1.
  const int x = (frame * 7) % (kW - 60);
  ZVG_fillRectClipped(x, 420, x + 60, 470);
}

void fullScreenFrame(benchmark::State& state, int32_t mode) {
  ZVGDC* dc = openDisplay(mode);
  if (!dc) {
    state.SkipWithError("no display DC");
    cleanPlatform();
    return;
  }
  // Each frame is drawn on the hidden page and then shown.
  ZVG_setActivePage(dc, 1);
  int frame = 0;
  for (auto _ : state) {
    drawScene(dc, frame++);
    ZVG_swapBuffers(dc, 0);
  }
  cleanPlatform();
}

void memoryFrame(benchmark::State& state, int32_t bits) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* t = r ? SDL_CreateTexture(r,
                                         bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, kW, kH)
                     : nullptr;
  // The platform is cleaned after SDL is set up. The memory DC then needs only the core and the
  // packed drivers.
  cleanPlatform();
  ZVG_registerPackedDrivers();
  ZVG_initCore(nullptr);
  // No memory DC is made without a texture, so the upload in the loop always has a target.
  ZVGDC* dc = t ? ZVG_createMemoryDC(kW, kH, bits, nullptr) : nullptr;
  if (!dc) {
    state.SkipWithError("no texture or memory DC");
  } else {
    int frame = 0;
    for (auto _ : state) {
      drawScene(dc, frame++);
      // Each iteration uploads the whole frame with the DC's stride as the pitch.
      SDL_UpdateTexture(t, nullptr, dc->surface, dc->bytesPerLine);
      benchmark::ClobberMemory();
    }
  }
  // Teardown runs in reverse order of setup. Every SDL object is checked first, because any
  // creation step may have failed.
  cleanPlatform();
  if (t) SDL_DestroyTexture(t);
  if (r) SDL_DestroyRenderer(r);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_FullScreenFrame_DDRAW16(benchmark::State& s) {
  fullScreenFrame(s, 49);
}
void BM_FullScreenFrame_DDRAW32(benchmark::State& s) {
  fullScreenFrame(s, 79);
}
void BM_MemoryFrame_DDRAW16(benchmark::State& s) {
  memoryFrame(s, 16);
}
void BM_MemoryFrame_DDRAW32(benchmark::State& s) {
  memoryFrame(s, 32);
}
BENCHMARK(BM_FullScreenFrame_DDRAW16);
BENCHMARK(BM_MemoryFrame_DDRAW16);
BENCHMARK(BM_FullScreenFrame_DDRAW32);
BENCHMARK(BM_MemoryFrame_DDRAW32);

// ---- fills and copies ----

struct Box {
  int x, y, w, h, dx, dy;
};

std::vector<Box> boxes(int size) {
  std::vector<Box> out;
  for (int i = 0; i < 64; i++) {
    const int x = (i * 97) % (kW - size), y = (i * 61) % (kH - size);
    out.push_back({x, y, size, size, (x + 131) % (kW - size), (y + 89) % (kH - size)});
  }
  return out;
}

// The display's drawing page and an offscreen surface of the same format.
struct HwTarget {
  ZVGDC* dc = nullptr;
  ZVGDC off{};
  bool ok = false;
  HwTarget() {
    dc = openDisplay(79);
    if (!dc) return;
    off = *dc;
    // Set before the offscreen DC is made: 4 × 2^20 = 4194304 bytes.
    ZVG_platformState.videoMemory = 4u << 20;  // a small offscreen area
    ok = ZVG_ddMakeOffscreenDC(&off) != 0;
    ZVG_setActivePage(dc, 1);  // the hidden page: nothing is shown per call
    ZVG_makeCurrentDC(dc);
  }
  ~HwTarget() { cleanPlatform(); }
};

void BM_HwFill(benchmark::State& state) {
  HwTarget t;
  if (!t.ok) {
    state.SkipWithError("no display");
    return;
  }
  const auto list = boxes(int(state.range(0)));
  ZVG_setColor(0x123456);
  for (auto _ : state) {
    // Edges are passed as right and bottom, matching the other ZVG calls.
    for (const Box& b : list) ZVG_ddFillRect(b.x, b.y, b.x + b.w, b.y + b.h);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_HwCopy(benchmark::State& state) {
  HwTarget t;
  if (!t.ok) {
    state.SkipWithError("no display");
    return;
  }
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list)
      ZVG_ddBitBltFromOffscreen(t.dc, &t.off, b.x % 256, b.y % 200, b.x % 256 + b.w,
                                b.y % 200 + b.h, b.dx, b.dy, 0);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_HwKeyedCopy(benchmark::State& state) {
  HwTarget t;
  if (!t.ok) {
    state.SkipWithError("no display");
    return;
  }
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list)
      ZVG_ddSrcTransBlt(t.dc, &t.off, b.x % 256, b.y % 200, b.x % 256 + b.w, b.y % 200 + b.h,
                        b.dx, b.dy, 0, 0x00FF00FF);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

struct PixmanTarget {
  // Two 640x480 32-bit buffers: a zeroed destination and a source filled with 0x10203.
  std::vector<uint32_t> dst = std::vector<uint32_t>(size_t(kW) * kH, 0);
  std::vector<uint32_t> src = std::vector<uint32_t>(size_t(kW) * kH, 0x10203);
};

void BM_PixmanFill(benchmark::State& state) {
  PixmanTarget t;
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list) pixman_fill(t.dst.data(), kW, 32, b.x, b.y, b.w, b.h, 0x123456);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_PixmanCopy(benchmark::State& state) {
  PixmanTarget t;
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list)
      pixman_blt(t.src.data(), t.dst.data(), kW, kW, 32, 32, b.x % 256, b.y % 200, b.dx, b.dy,
                 b.w, b.h);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

// Each runs with 64 boxes of 16, 64 and 200 pixels square.
BENCHMARK(BM_HwFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_HwCopy)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_HwKeyedCopy)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanCopy)->Arg(16)->Arg(64)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
