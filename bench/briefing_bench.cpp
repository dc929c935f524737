// The briefing's hot paths beside references doing the same work: the map's
// stretched draw of a 1024 x 1024 picture into its 321 x 296 gadget at three
// scales, beside pixman's nearest-filter scaled composite of the same rects
// and a naive nearest-neighbour loop; one briefing tick of 500 symbols moving
// along paths (update and draw into a memory surface) beside a loop that
// only interpolates the same positions.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/screens/briefing/map_symbol.h"
#include "frontend/screens/briefing/symbol_container.h"
#include "frontend/screens/briefing/zoom_pan_bitmap.h"
#include "frontend/screens/campaign/event_script.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace {

// The two strings carry the name endings of the benchmarks below: "Ours" for this code, and
// "Pixman", "Naive" and "Interpolate" for the references run beside it.
const bench::Pairs kPairs("Ours", "Pixman Naive Interpolate");

// This is the side of the square test picture, and it also serves as the modulus that keeps every
// symbol start and path point inside the picture's 0..1023 coordinates.
constexpr int32_t kImage = 1024;
// This is the map gadget's size in pixels. The pixman scale is the view size divided by these
// values, so a view 642 wide gives a factor of 2.0.
constexpr int32_t kMapW = 321, kMapH = 296;
constexpr int32_t kSymbols = 500;

// Built once by world(). It writes a library holding one JPEG named map.jpg and logs it with
// SLAPI. It then starts ZVG with an 800 x 600, 16-bit memory DC, and only after that creates the
// ZoomPanBitmap that names map.jpg.
struct World {
  World() {
    dir = std::filesystem::temp_directory_path() / "vorantis_briefing_bench";
    std::filesystem::create_directories(dir);
    const auto rgb = gfxfix::testPictureRGB(kImage, kImage);
    slb_writer::writeLibrary((dir / "bench.slb").string(),
                             {{"map.jpg", gfxfix::jpegFile(kImage, kImage, 3, rgb, 85)}});
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogLib((dir / "bench.slb").string());
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    // The DC uses 16 bits per pixel, the same depth the pixman (r5g6b5) and naive (uint16_t)
    // references use.
    target = ZVG_createMemoryDC(800, 600, 16, nullptr);
    ZVG_makeCurrentDC(target);
    map = std::make_unique<ZoomPanBitmap>("map", "map.jpg");
    map->SetSize(kMapW, kMapH);
  }
  // Makes the shared DC current again and limits drawing to the gadget's rectangle at the origin.
  // Call it after any setup that might switch the current DC.
  void viewport() const {
    ZVG_makeCurrentDC(target);
    ZVG_setViewport(0, 0, kMapW, kMapH);
    ZVG_setClipRect(0, 0, kMapW, kMapH);
  }
  std::filesystem::path dir;
  ZVGDC* target = nullptr;
  std::unique_ptr<ZoomPanBitmap> map;
};

// A function-local static, so the setup cost is paid by the first benchmark that needs it, stays
// out of the timed loops, and is shared by every later benchmark.
World& world() {
  static World w;
  return w;
}

// The view each scale argument shows, centred on the picture.
ZVGRect viewAt(int32_t percent) {
  // Sets the scale on the shared map and centres it. The returned source rectangle is all that the
  // pixman and naive references take from the map, so all three draw the same area.
  World& w = world();
  w.map->SetScale(percent);
  w.map->CentreOn(kImage / 2, kImage / 2);
  return w.map->ComputeView();
}

void BM_MapStretch_Ours(benchmark::State& state) {
  World& w = world();
  viewAt(int32_t(state.range(0)));
  w.viewport();
  for (auto _ : state) {
    w.map->Draw({0, 0, kMapW, kMapH});
    benchmark::ClobberMemory();
  }
}

std::vector<uint16_t> sourcePixels() {
  std::vector<uint16_t> src(size_t(kImage) * kImage);
  // The references read this generated pattern, not the decoded JPEG. Both get identical pixels,
  // so they compare fairly with each other.
  for (size_t i = 0; i < src.size(); i++) src[i] = uint16_t(i * 2654435761u >> 9);
  return src;
}

void BM_MapStretch_Pixman(benchmark::State& state) {
  const ZVGRect v = viewAt(int32_t(state.range(0)));
  std::vector<uint16_t> src = sourcePixels();
  // pixman wants rows of whole 32-bit words.
  const int32_t stride = (kMapW * 2 + 3) / 4 * 4;
  // The buffer holds 161 words per row times 296 rows, enough for the padded stride.
  std::vector<uint32_t> dst(size_t(stride / 4) * kMapH);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kImage, kImage,
                                               reinterpret_cast<uint32_t*>(src.data()), kImage * 2);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, kMapW, kMapH, dst.data(), stride);
  pixman_transform_t t;
  // The transform maps destination pixels to source pixels, so the factor is view size over gadget
  // size.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(v.right - v.left) / kMapW),
                              pixman_double_to_fixed(double(v.bottom - v.top) / kMapH));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // The composite's source origin is given before the transform is applied, so the view's left
  // edge is divided by the scale. For example, left 100 with width 642 gives 100 × 321 / 642 = 50,
  // which the factor 2 maps back to 100.
  const int32_t sx = int32_t(int64_t{v.left} * kMapW / (v.right - v.left));
  const int32_t sy = int32_t(int64_t{v.top} * kMapH / (v.bottom - v.top));
  for (auto _ : state) {
    // PIXMAN_OP_SRC copies without blending, like a plain stretch.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, sx, sy, 0, 0, 0, 0, kMapW, kMapH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}

void BM_MapStretch_Naive(benchmark::State& state) {
  const ZVGRect v = viewAt(int32_t(state.range(0)));
  std::vector<uint16_t> src = sourcePixels(), dst(size_t(kMapW) * kMapH);
  const int32_t vw = v.right - v.left, vh = v.bottom - v.top;
  for (auto _ : state) {
    for (int32_t y = 0; y < kMapH; y++) {
      // Integer division floors, so each destination pixel takes the nearest-lower source pixel,
      // with no filtering.
      const int32_t sy = v.top + y * vh / kMapH;
      for (int32_t x = 0; x < kMapW; x++) {
        dst[size_t(y) * kMapW + size_t(x)] = src[size_t(sy) * kImage + size_t(v.left + x * vw / kMapW)];
      }
    }
    benchmark::ClobberMemory();
  }
}

// Four points per symbol, offset by i so each route differs. The modulus keeps every point inside
// the picture.
EventPath benchPath(int32_t i) {
  EventPath p;
  for (int32_t k = 0; k < 4; k++) {
    p.points.emplace_back((i * 37 + k * 211) % kImage, (i * 53 + k * 157) % kImage);
  }
  return p;
}

// viewAt(100) goes through world(), so SLAPI, ZVG and the library are ready before this local map
// loads map.jpg. It also sets the shared map's scale, not this one's.
void BM_BriefingTick_Ours(benchmark::State& state) {
  World& w = world();
  viewAt(100);
  ZoomPanBitmap map("map", "map.jpg");
  map.SetSize(kMapW, kMapH);
  std::vector<SymbolContainer*> containers;
  for (int32_t i = 0; i < kSymbols; i++) {
    // The raw pointers are kept so the loop can tick and draw each container directly, besides the
    // map's own Tick.
    auto* c = new SymbolContainer(
        "s", std::make_unique<PodSymbol>(i % kImage, (i * 7) % kImage, 0, 255, 255, 0));
    map.AddChild(c);
    c->SetSize(kMapW, kMapH);
    c->SetPath(benchPath(i), 1u << 30);
    containers.push_back(c);
  }
  map.ApplyView();
  w.viewport();
  // Each pass advances the map and all 500 containers by 16, then draws every container into the
  // gadget rectangle.
  for (auto _ : state) {
    map.Tick(16);
    for (SymbolContainer* c : containers) c->Tick(16);
    for (SymbolContainer* c : containers) c->Draw({0, 0, kMapW, kMapH});
    benchmark::ClobberMemory();
  }
  map.DestroyChildren();
}

// This reference only moves 500 points by speed × 16 and truncates them to integers, with no path
// lookup and no drawing.
void BM_BriefingTick_Interpolate(benchmark::State& state) {
  struct Mover {
    double x, y, sx, sy;
    int32_t px, py;
  };
  std::vector<Mover> movers;
  for (int32_t i = 0; i < kSymbols; i++) {
    movers.push_back({double(i), double(i * 7), 0.001 * (i % 13), 0.002 * (i % 7), 0, 0});
  }
  for (auto _ : state) {
    for (Mover& m : movers) {
      m.x += m.sx * 16;
      m.y += m.sy * 16;
      m.px = int32_t(m.x);
      m.py = int32_t(m.y);
    }
    // Passing the data pointer keeps the compiler from dropping the position updates.
    benchmark::DoNotOptimize(movers.data());
  }
}

// The arguments are scale percentages, passed through viewAt to SetScale.
BENCHMARK(BM_MapStretch_Ours)->Arg(100)->Arg(50)->Arg(25);
BENCHMARK(BM_MapStretch_Pixman)->Arg(100)->Arg(50)->Arg(25);
BENCHMARK(BM_MapStretch_Naive)->Arg(100)->Arg(50)->Arg(25);
BENCHMARK(BM_BriefingTick_Ours);
BENCHMARK(BM_BriefingTick_Interpolate);

}  // namespace

BENCHMARK_MAIN();
