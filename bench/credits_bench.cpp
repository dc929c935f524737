// One frame of the credits: the dark background and the visible pages
// (three 640 x 300 pages) drawn into an 800 x 600 frame buffer, beside
// pixman filling and compositing the same rectangles.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/screens/credits_screen.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gfx_facade.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

namespace {

// The name endings compared are "Ours" against "Pixman".
const bench::Pairs kPairs("Ours", "Pixman");

constexpr int32_t kPageW = 640, kPageH = 300;

// Sets headless mode without overwriting an existing value. It makes a per-process temp folder the
// current directory, so SLAPI and LoadBitmap find the BMPs by bare name, then opens a 32-bit 800 x
// 600 DC.
struct Pages {
  Pages() {
    ::setenv("VORANTIS_HEADLESS", "1", 0);
    folder = std::filesystem::temp_directory_path() / ("credits_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogCurrentDirectory();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    screen = ZVG_createMemoryDC(800, 600, 32, nullptr);
    ZVG_makeCurrentDC(screen);
    for (int i = 0; i < 3; ++i) {
      gfxfix::BmpSpec bmp;
      bmp.width = kPageW;
      bmp.height = kPageH;
      bmp.bits = 8;
      bmp.palette = {{19, 20, 22}, {120, 230, 100}, {210, 210, 200}};
      // The palette index (p / 7 + i) % 3 gives runs of seven pixels, shifted by one colour per
      // page. On page 1, pixel 0 has index 1.
      for (int p = 0; p < kPageW * kPageH; ++p) bmp.pixels.push_back(uint32_t((p / 7 + i) % 3));
      const auto bytes = gfxfix::bmpFile(bmp);
      const std::string name = "credits0" + std::to_string(i) + ".bmp";
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Created only after the three files exist on disk; each page is then loaded by name.
    credits = std::make_unique<CreditsScreen>("credits", nullptr, 0);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "credits0" + std::to_string(i) + ".bmp";
      credits->pages.emplace_back(Gfx::LoadBitmap(name.c_str(), 0));
    }
    credits->y = -100;  // page 0 partly off the top, pages 1 and 2 in view
  }
  // The screen is released before its folder is removed. Removal errors are ignored.
  ~Pages() {
    credits.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  ZVGDC* screen = nullptr;
  std::unique_ptr<CreditsScreen> credits;
};

// Built on first use and shared, so writing and loading the BMPs stays out of the timing.
Pages& pages() {
  static Pages p;
  return p;
}

void BM_CreditsFrameOurs(benchmark::State& state) {
  Pages& p = pages();
  // Makes the shared DC current before timing.
  ZVG_makeCurrentDC(p.screen);
  for (auto _ : state) p.credits->Draw({0, 0, 800, 600});
}
BENCHMARK(BM_CreditsFrameOurs)->Unit(benchmark::kMicrosecond);

void BM_CreditsFramePixman(benchmark::State& state) {
  std::vector<uint32_t> frame(800 * 600);
  std::vector<std::vector<uint32_t>> source(3, std::vector<uint32_t>(kPageW * kPageH));
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < kPageW * kPageH; ++k) source[size_t(i)][size_t(k)] = 0xFF000000u | uint32_t(k * 2654435761u);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, frame.data(), 800 * 4);
  std::vector<pixman_image_t*> src;
  for (auto& s : source) {
    src.push_back(pixman_image_create_bits(PIXMAN_x8r8g8b8, kPageW, kPageH, s.data(), kPageW * 4));
  }
  // pixman colours use 16-bit channels. Multiplying by 257 widens an 8-bit value, so 19 (0x13)
  // becomes 0x1313; these are the palette's background colour.
  const pixman_color_t background = {19 * 257, 20 * 257, 22 * 257, 0xFFFF};
  const pixman_box32_t all = {0, 0, 800, 600};
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &background, 1, &all);
    // Page 0 spans rows −100..200 and shows from source row 100, page 1 fills rows 200..500, and
    // page 2 is clipped at 600 to 100 rows. Destination x 80 centres a 640-wide page in 800.
    int top = -100;
    for (pixman_image_t* page : src) {
      const int visibleTop = std::max(top, 0), bottom = std::min(top + kPageH, 600);
      if (bottom > visibleTop) {
        pixman_image_composite32(PIXMAN_OP_SRC, page, nullptr, dst, 0, visibleTop - top, 0, 0, 80,
                                 visibleTop, kPageW, bottom - visibleTop);
      }
      top += kPageH;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  for (pixman_image_t* s : src) pixman_image_unref(s);
  pixman_image_unref(dst);
}
BENCHMARK(BM_CreditsFramePixman)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
