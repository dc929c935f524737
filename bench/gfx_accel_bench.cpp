// The accelerator engine's solid rectangle fills and screen-to-screen
// copies in a 640x480 32-bit mode beside pixman's fill and blt of the same
// 64 rectangles (16, 64 and 200 pixels square); and one frame of a 2D scene
// (fills, lines, ellipses, a polygon, a screen copy) shown on ACCEL32 and
// LINEAR32 display DCs beside the same drawn into a memory DC and uploaded
// to the display.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/display/display.h"
#include "platform/display/pixel_format.h"
#include "platform/vga/accel_engine.h"
#include "tools/vbeaf_writer/vbeaf_writer.h"

namespace {

constexpr int kW = 640, kH = 480;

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

// The engine in 640x480x32, set up afresh by every benchmark that draws on
// it directly: the frame benchmarks load a driver over the same engine and
// leave it in text mode when they close the library.
platform::accel::Engine* engine32(benchmark::State& state) {
  auto& e = platform::accel::engine();
  e.reset(4096);
  if (e.setVideoMode(kW, kH, 32, kW * 4, 1, true) != 0) {
    state.SkipWithError("no 640x480x32 mode");
    return nullptr;
  }
  return &e;
}

void BM_EngineFill(benchmark::State& state) {
  auto* engine = engine32(state);
  if (!engine) return;
  auto& e = *engine;
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list) e.drawRect(0x123456, b.x, b.y, b.w, b.h);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_PixmanFill(benchmark::State& state) {
  std::vector<uint32_t> dst(size_t(kW) * kH, 0);
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list) pixman_fill(dst.data(), kW, 32, b.x, b.y, b.w, b.h, 0x123456);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_EngineCopy(benchmark::State& state) {
  auto* engine = engine32(state);
  if (!engine) return;
  auto& e = *engine;
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list) e.bitBlt(b.x, b.y, b.w, b.h, b.dx, b.dy, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void BM_PixmanCopy(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kW) * kH, 0x10203), dst(size_t(kW) * kH, 0);
  const auto list = boxes(int(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : list)
      pixman_blt(src.data(), dst.data(), kW, kW, 32, 32, b.x, b.y, b.dx, b.dy, b.w, b.h);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

// ---- one frame ----

// Headless, with a driver file the accelerated drivers find through
// VBEAF_PATH.
const bool kEnvironment = [] {
  setenv("VORANTIS_HEADLESS", "1", 0);
  const auto dir = std::filesystem::temp_directory_path() / "vorantis-accel-bench";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> file = vbeaf::driverFile();
  std::ofstream(dir / "VBEAF.DRV", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  setenv("VBEAF_PATH", dir.string().c_str(), 1);
  setenv("VORANTIS_DRIVE_ROOT", (dir / "none").string().c_str(), 1);
  return true;
}();

ZVGColor px(ZVGDC* dc, int r, int g, int b) { return ZVG_rgbColor(dc, r, g, b); }

void fill(ZVGDC* dc, int l, int t, int r, int b, ZVGColor c) {
  ZVG_setColor(c);
  ZVG_fillRectClipped(l, t, r, b);
  (void)dc;
}

// The show program's 2d scene without its text and pictures.
void scene(ZVGDC* dc, int frame) {
  ZVG_makeCurrentDC(dc);
  fill(dc, 0, 0, kW, kH, px(dc, 32, 48, 72));
  fill(dc, 20, 20, 300, 200, px(dc, 64, 96, 128));
  fill(dc, 30, 30, 290, 60, px(dc, 224, 224, 224));
  for (int i = 0; i < 8; i++)
    fill(dc, 320 + i * 36, 30, 350 + i * 36, 60, px(dc, 32 + 28 * i, 32 + 12 * i, 32 + 4 * i));
  ZVG_setColor(px(dc, 240, 192, 64));
  for (int i = 0; i < 6; i++) ZVG_line(330, 90 + i * 12, 620, 200 - i * 18);
  ZVG_setColor(px(dc, 240, 240, 240));
  ZVG_ellipse(40, 230, 200, 340);
  ZVG_setColor(px(dc, 48, 112, 240));
  ZVG_fillEllipse(60, 245, 180, 325);
  const int32_t star[] = {300, 240, 330, 330, 250, 275, 350, 275, 270, 330};
  ZVG_setColor(px(dc, 240, 64, 64));
  ZVG_fillPolygon(5, star, 0, 0);
  ZVG_bitBlt(dc, dc, 20, 20, 180, 140, 440, 240, 0);
  const int span = kW - 80;
  int x = (frame * 37) % (2 * span);
  if (x > span) x = 2 * span - x;
  fill(dc, 20 + x, 420, 60 + x, 460, px(dc, 255, 128, 0));
}

// Mode 79 (640x480, 32 bits) on the accelerated or the linear driver.
ZVGDC* display(bool accel) {
  (void)kEnvironment;
  ZVG_exit();
  ZVG_unregisterAllDrivers();
  ZVG_installWindowsLayer();
  ZVG_registerHardwareDrivers(1, 0, 0, 0, 1, 1, accel ? 1 : 0, 0);
  ZVG_registerPackedDrivers();
  int32_t driver = 255, m = -1;
  if (!ZVG_init(&driver, &m, nullptr) || !ZVG_setMode(79)) return nullptr;
  return ZVG_createDisplayDCEx(-1, -1, 1, 0, -1);
}

void BM_FrameAccel32(benchmark::State& state) {
  ZVGDC* dc = display(true);
  if (!dc) return state.SkipWithError("no ACCEL32");
  int frame = 0;
  for (auto _ : state) {
    scene(dc, frame++);
    ZVG_setVisualPage(dc, 0, 0);  // the engine shows the buffer
  }
  ZVG_exit();
}

void BM_FrameLinear32(benchmark::State& state) {
  ZVGDC* dc = display(false);
  if (!dc) return state.SkipWithError("no LINEAR32");
  int frame = 0;
  for (auto _ : state) {
    scene(dc, frame++);
    ZVG_fdRefreshDisplay();  // the card shows video memory
  }
  ZVG_exit();
}

void BM_FrameMemory32Upload(benchmark::State& state) {
  ZVGDC* screen = display(false);
  if (!screen) return state.SkipWithError("no display");
  ZVGDC* dc = ZVG_createMemoryDC(kW, kH, 32, &screen->pf);
  platform::setDisplayMode({kW, kH, platform::formatForDepth(32)});
  int frame = 0;
  for (auto _ : state) {
    scene(dc, frame++);
    platform::presentDisplayFrom(static_cast<const uint8_t*>(dc->surface), dc->bytesPerLine,
                                 {0, 0, kW, kH});
  }
  ZVG_makeCurrentDC(nullptr);
  ZVG_destroyDC(dc);
  ZVG_exit();
}

BENCHMARK(BM_EngineFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_EngineCopy)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanCopy)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_FrameAccel32);
BENCHMARK(BM_FrameLinear32);
BENCHMARK(BM_FrameMemory32Upload);

}  // namespace

BENCHMARK_MAIN();
