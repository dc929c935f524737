// Scanline transfers of the packed-pixel drivers against memcpy of the same
// bytes: full-width rows of a 640x480 memory DC.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"

namespace {

const bench::Pairs kPairs("Put Get", "Memcpy");

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

struct Target {
  ZVGDC* dc;
  std::vector<uint8_t> row;
  explicit Target(int32_t bits) {
    static bool registered = (ZVG_registerPackedDrivers(), true);
    (void)registered;
    dc = ZVG_createMemoryDC(kWidth, kHeight, bits, nullptr);
    // The loops below reach the row routines through ZVG_dc rather than t.dc, so this DC must be
    // current before the first call.
    ZVG_makeCurrentDC(dc);
    // The row buffer spans the full bytesPerLine, padding included, and every byte is 0x5A, so
    // each put writes the same pattern.
    row.assign(size_t(dc->bytesPerLine), 0x5A);
  }
  ~Target() { ZVG_destroyDC(dc); }
};

void BM_PutScanLine(benchmark::State& state) {
  // range(0) is the bits per pixel: 8, 16 or 32, as registered at the bottom.
  Target t(static_cast<int32_t>(state.range(0)));
  int32_t y = 0;
  for (auto _ : state) {
    ZVG_dc.r.putScanLine(&ZVG_dc, y, 0, kWidth, t.row.data(), 0, 0);
    benchmark::ClobberMemory();
    // y steps through all 480 rows and wraps from 479 to 0, so consecutive iterations touch
    // different rows.
    y = (y + 1) % kHeight;
  }
  // Throughput is counted as bytesPerLine per row, while BM_MemcpyScanLine counts only the pixel
  // bytes.
  state.SetBytesProcessed(state.iterations() * int64_t(t.dc->bytesPerLine));
}

void BM_GetScanLine(benchmark::State& state) {
  Target t(static_cast<int32_t>(state.range(0)));
  int32_t y = 0;
  for (auto _ : state) {
    ZVG_dc.r.getScanLine(&ZVG_dc, y, 0, kWidth, t.row.data(), 0, 0);
    benchmark::ClobberMemory();
    y = (y + 1) % kHeight;
  }
  state.SetBytesProcessed(state.iterations() * int64_t(t.dc->bytesPerLine));
}

void BM_PutScanLineXor(benchmark::State& state) {
  Target t(static_cast<int32_t>(state.range(0)));
  int32_t y = 0;
  for (auto _ : state) {
    // The final argument 3 in place of 0 is the only difference from BM_PutScanLine.
    ZVG_dc.r.putScanLine(&ZVG_dc, y, 0, kWidth, t.row.data(), 0, 3);
    benchmark::ClobberMemory();
    y = (y + 1) % kHeight;
  }
  state.SetBytesProcessed(state.iterations() * int64_t(t.dc->bytesPerLine));
}

// The reference: the same rows moved by memcpy between the same buffers.
void BM_MemcpyScanLine(benchmark::State& state) {
  Target t(static_cast<int32_t>(state.range(0)));
  // Pixel bytes only: 640 × 4 = 2560 at 32 bits, 1280 at 16 and 640 at 8.
  const size_t bytes = size_t(kWidth) * (state.range(0) / 8);
  int32_t y = 0;
  for (auto _ : state) {
    std::memcpy(static_cast<uint8_t*>(t.dc->surface) + size_t(y) * t.dc->bytesPerLine, t.row.data(),
                bytes);
    benchmark::ClobberMemory();
    y = (y + 1) % kHeight;
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(BM_MemcpyScanLine)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_PutScanLine)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_GetScanLine)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_PutScanLineXor)->Arg(8)->Arg(16)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
