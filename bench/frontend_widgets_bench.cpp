// The widgets' hot paths beside references doing the same work: a 4 KB text
// page laid out and drawn by a label beside drawing its lines pre-broken; a
// 200 x 150 part of a cached 800 x 600 screen at 16 bits beside pixman's
// composite; an 800 x 600 JPEG from inside a library into a 16-bit DC beside
// libjpeg-turbo decoding the same bytes.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/jpeg_reference.h"
#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/image_loader.h"
#include "frontend/ui/static_text.h"
#include "platform/os/file.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace {

const bench::Pairs kPairs("Ours", "PreBroken Pixman Libjpeg");

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;

// A library folder with a proportional font and a screen picture, the
// library manager searching it, and a 16-bit target.
struct World {
  // The library is written to disk before the library manager is told to log it, and the graphics
  // core is started before the 16-bit DC is made and selected.
  World() {
    dir = std::filesystem::temp_directory_path() / "vorantis_widgets_bench";
    std::filesystem::create_directories(dir);
    const glyphs::BitmapFont* face = gfxfix::worldFace();
    // Without a face from the fixtures, the font is built from a default spec.
    gfxfix::FontSpec font = face ? gfxfix::faceFont(*face, "Bench Sans", true) : gfxfix::FontSpec{};
    const auto rgb = gfxfix::testPictureRGB(kW, kH);
    jpeg = gfxfix::jpegFile(kW, kH, 3, rgb, 85);
    slb_writer::writeLibrary((dir / "bench.slb").string(),
                             {{"helv11.fnt", gfxfix::windowsFont(font)}, {"screen.jpg", jpeg}});
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogLib((dir / "bench.slb").string());
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    target = ZVG_createMemoryDC(kW, kH, 16, nullptr);
    ZVG_makeCurrentDC(target);
  }
  std::filesystem::path dir;
  gfxfix::Bytes jpeg;
  ZVGDC* target = nullptr;
};

// Built once, on the first benchmark that asks for it.
World& world() {
  static World w;
  return w;
}

// About 4 KB of running text in paragraphs.
std::string page() {
  // Word i is taken at index 7i mod 18. Because 7 and 18 share no factor, every 18 words go
  // through the whole list once.
  static const char* kWords[] = {"pods",   "walk",  "the",     "city", "under",  "fire",
                                 "and",    "squad", "leaders", "call", "towers", "while",
                                 "supply", "drops", "land",    "near", "the",    "base"};
  std::string text;
  for (size_t i = 0; text.size() < 4096; i++) {
    text += kWords[(i * 7) % 18];
    // A newline after every 60th word ends a paragraph. The loop stops at the first word that
    // takes the text to 4096 bytes or more.
    text += (i % 60 == 59) ? "\n" : " ";
  }
  return text;
}

// The label lays out and draws its whole text on every iteration, across a 600-pixel width.
void BM_TextPage_Ours(benchmark::State& state) {
  World& w = world();
  StaticText label("page", page().c_str());
  label.SetRect({0, 0, 600, kH});
  ZVG_makeCurrentDC(w.target);
  for (auto _ : state) {
    label.Draw({0, 0, 600, kH});
    benchmark::ClobberMemory();
  }
}

// Lines are broken once, outside the timing, at the same 600-pixel width the label uses. The loop
// then only draws them.
void BM_TextPage_PreBroken(benchmark::State& state) {
  World& w = world();
  ZVG_makeCurrentDC(w.target);
  const std::string text = page();
  GadgetFont font("helv11.fnt");
  font.Use();
  std::vector<std::string> lines;
  for (const TextLine& l : LayoutLines(text.c_str(), 600)) {
    lines.emplace_back(text.substr(size_t(l.start), size_t(l.length)));
  }
  // Read after the font is selected, so the line step is that font's height.
  const int32_t step = ZVG_textHeight();
  for (auto _ : state) {
    ZVG_setColorRGB(255, 255, 255);
    // The font is selected again on each iteration, as the label must do before it draws.
    font.Use();
    int32_t y = 0;
    for (const std::string& line : lines) {
      ZVG_drawStrXY(0, y, line.c_str());
      y += step;
    }
    benchmark::ClobberMemory();
  }
}

void BM_BitmapPart_Ours(benchmark::State& state) {
  World& w = world();
  ZVG_makeCurrentDC(w.target);
  CachedBitmap* screen = Gfx::LoadBitmap("screen.jpg", 1);
  // If the picture cannot be loaded, the benchmark is skipped. Otherwise the bitmap is released
  // after the loop.
  if (!screen) {
    state.SkipWithError("no screen");
    return;
  }
  for (auto _ : state) {
    Gfx::DrawBitmapPart(screen, 100, 100, 300, 200, 500, 350, false);
    benchmark::ClobberMemory();
  }
  Gfx::ReleaseBitmap(screen);
}

void BM_BitmapPart_Pixman(benchmark::State& state) {
  // Both images are 800 x 600 16-bit buffers with a row stride of 1600 bytes. The source is filled
  // with varied values, not a flat colour.
  std::vector<uint16_t> src(size_t(kW) * kH), dst(size_t(kW) * kH);
  for (size_t i = 0; i < src.size(); i++) src[i] = uint16_t(i * 2654435761u >> 9);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                               reinterpret_cast<uint32_t*>(src.data()), kW * 2);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                               reinterpret_cast<uint32_t*>(dst.data()), kW * 2);
  for (auto _ : state) {
    // A SRC operation copies without blending: the 200 x 150 block at (300, 200) lands at (100,
    // 100), with no mask.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 300, 200, 0, 0, 100, 100, 200, 150);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}

void BM_JpegIntoDC_Ours(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    // Each iteration decodes the picture from the library into the 16-bit target, and stops at the
    // first failure.
    if (!ImageLoader::LoadIntoByName(w.target, "screen.jpg", 0, 0, 0)) {
      state.SkipWithError("load failed");
      break;
    }
  }
}

void BM_JpegIntoDC_Libjpeg(benchmark::State& state) {
  World& w = world();
  // A single RGB row buffer of 800 x 3 bytes, which the reference reuses for every row it decodes.
  std::vector<uint8_t> row(size_t(kW) * 3);
  for (auto _ : state) {
    bench::decodeJpegRows(w.jpeg, row);
    benchmark::DoNotOptimize(row.data());
  }
}

BENCHMARK(BM_TextPage_Ours);
BENCHMARK(BM_TextPage_PreBroken);
BENCHMARK(BM_BitmapPart_Ours);
BENCHMARK(BM_BitmapPart_Pixman);
BENCHMARK(BM_JpegIntoDC_Ours);
BENCHMARK(BM_JpegIntoDC_Libjpeg);

}  // namespace

BENCHMARK_MAIN();
