// The accelerator engine's solid rectangle fills and screen-to-screen
// copies in a 640x480 32-bit mode beside pixman's fill and blt of the same
// 64 rectangles (16, 64 and 200 pixels square).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "platform/vga/accel_engine.h"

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

platform::accel::Engine& engine32() {
  static bool ready = [] {
    auto& e = platform::accel::engine();
    e.reset(4096);
    return e.setVideoMode(kW, kH, 32, kW * 4, 1, true) == 0;
  }();
  (void)ready;
  return platform::accel::engine();
}

void BM_EngineFill(benchmark::State& state) {
  auto& e = engine32();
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
  auto& e = engine32();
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

BENCHMARK(BM_EngineFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanFill)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_EngineCopy)->Arg(16)->Arg(64)->Arg(200);
BENCHMARK(BM_PixmanCopy)->Arg(16)->Arg(64)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
