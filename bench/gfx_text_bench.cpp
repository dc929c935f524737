// Widget labels and picture loading: a 40-character label drawn with a
// bitmap font at 16 and 32 bits per pixel against copying the label's
// pixels with memcpy, and a 640x480 JPEG loaded through the library
// against the JPEG library's bare decode of the same file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace {

const bench::Pairs kPairs("Draw Load", "Copy Decode");

// Forty characters; sizeof also counts the terminating null, hence 41.
constexpr char kLabel[] = "Campaign: Operation Northern Light (3/7)";
static_assert(sizeof kLabel == 41);

// A 640x480 memory DC made current, with a bitmap font loaded from generated bytes and set as the
// text font; both are released in the destructor.
struct LabelTarget {
  ZVGDC* dc = nullptr;
  ZVGFont* font = nullptr;
  explicit LabelTarget(int32_t bits) {
    // Core start-up and driver registration run once per process, on the first target, whichever
    // bit depth it is made for.
    static bool started = (ZVG_initCore(nullptr), ZVG_registerPackedDrivers(), true);
    (void)started;
    dc = ZVG_createMemoryDC(640, 480, bits, nullptr);
    ZVG_makeCurrentDC(dc);
    gfxfix::FontSpec desc;
    desc.fixedWidth = 0;
    const gfxfix::Bytes bytes = gfxfix::windowsFont(desc);
    // The memory-file hooks live only through the font load below.
    gfxfix::ScopedMemoryFileHooks hooks;
    gfxfix::MemoryFile f{bytes.data(), long(bytes.size()), 0};
    font = ZVG_loadFontFile(&f, 0, long(bytes.size()));
    ZVGTextSettings ts{0, 0, 2, 1, 1, 1, 1, 0, font};
    ZVG_setTextSettings(&ts);
    ZVG_setColor(0xFFFF);
  }
  ~LabelTarget() {
    // The draw state's font is cleared before the font is freed, so the current state is not left
    // holding the freed font.
    ZVG_dc.font = nullptr;
    ZVG_free(font);
    ZVG_destroyDC(dc);
  }
};

void BM_DrawLabel(benchmark::State& state) {
  LabelTarget t(static_cast<int32_t>(state.range(0)));
  int32_t y = 0;
  for (auto _ : state) {
    ZVG_drawStrXY(10, y, kLabel);
    benchmark::ClobberMemory();
    // The label moves down 20 lines each iteration and wraps at 440: 22 rows from 0 to 420, and a
    // 16-line box at 420 ends at 436, inside the 480 lines.
    y = (y + 20) % 440;
  }
  state.SetItemsProcessed(state.iterations());
}

// The reference: the label's box (its width by the font height) copied row
// by row, as a pre-rendered label would be.
void BM_CopyLabel(benchmark::State& state) {
  LabelTarget t(static_cast<int32_t>(state.range(0)));
  const int32_t width = ZVG_textWidth(kLabel);
  // Bytes per row of the box: the label's width times 2 at 16 bits, times 4 at 32.
  const size_t bytes = size_t(width) * (state.range(0) / 8);
  std::vector<uint8_t> box(bytes * 16, 0x5A);
  int32_t y = 0;
  for (auto _ : state) {
    auto* surface = static_cast<uint8_t*>(t.dc->surface);
    for (int32_t r = 0; r < 16; r++) {
      // Copied row by row because each surface row is bytesPerLine apart, while the box's rows are
      // packed bytes apart.
      std::memcpy(surface + size_t(y + r) * t.dc->bytesPerLine, box.data() + r * bytes, bytes);
    }
    benchmark::ClobberMemory();
    y = (y + 20) % 440;
  }
  state.SetItemsProcessed(state.iterations());
}

const gfxfix::Bytes& screenJpeg() {
  // Encoded once per process and shared by both JPEG benchmarks, so encoding is never timed.
  static const gfxfix::Bytes file =
      gfxfix::jpegFile(640, 480, 3, gfxfix::testPictureRGB(640, 480), 85);
  return file;
}

void BM_LoadJpeg(benchmark::State& state) {
  const gfxfix::Bytes& file = screenJpeg();
  gfxfix::ScopedMemoryFileHooks hooks;
  for (auto _ : state) {
    // A fresh file each iteration, so every load starts from the file's first byte.
    gfxfix::MemoryFile f{file.data(), long(file.size()), 0};
    ZVGBitmap* b = ZVG_loadJPEG(&f, 0, long(file.size()), int32_t(state.range(0)));
    benchmark::DoNotOptimize(b);
    ZVG_free(b);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeJpeg(benchmark::State& state) {
  const gfxfix::Bytes& file = screenJpeg();
  for (auto _ : state) {
    int w, h, c;
    // The decoded buffer is destroyed at the end of each iteration, so its allocation is timed as
    // the library load's is.
    auto px = gfxfix::decodeJpeg(file, &w, &h, &c);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CopyLabel)->Arg(16)->Arg(32);
BENCHMARK(BM_DrawLabel)->Arg(16)->Arg(32);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
