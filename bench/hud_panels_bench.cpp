// The planner's 128 x 128 map, turned and scaled from a 512 x 512 picture,
// beside pixman's nearest-filter affine composite of the same bytes (a8);
// the status panel's update (gauges and the 256 x 256 remapped copy into
// an 8-bit texture) beside a plain table-lookup loop over the same picture.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "client/hud/panel_world.h"
#include "client/hud/planner_hud.h"
#include "client/hud/status_hud.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"

namespace {

// kMap is the side of the source picture and kOut the side of the square written from it.
constexpr int32_t kMap = 512, kOut = 128;
constexpr int32_t kAngle = 1024 + 300;
// 512 * 0.2 / 96 is about 1.0667 source texels per output pixel, so the 128-pixel square spans
// roughly 136.5 texels across.
constexpr double kTexelsPerPixel = 512 * 0.2 / 96.0;

// Each texel is 1 + ((x ^ y) % 200), so values run from 1 to 200 and none is zero.
std::vector<uint8_t> mapPicture() {
  std::vector<uint8_t> map(size_t(kMap) * kMap);
  for (int32_t y = 0; y < kMap; ++y)
    for (int32_t x = 0; x < kMap; ++x) map[size_t(y) * kMap + size_t(x)] = uint8_t(1 + ((x ^ y) % 200));
  return map;
}

void BM_PlannerMapOurs(benchmark::State& state) {
  // Built outside the timed loop, so only the fill is measured; the pixman benchmark reads
  // TableCos and TableSin from the same tables.
  SinCosTables::Build();
  const std::vector<uint8_t> map = mapPicture();
  std::vector<uint8_t> out(size_t(kOut) * kOut);
  for (auto _ : state) {
    // The centre is 250 and 260 shifted left by 16, a 16.16 fixed-point position, the same point
    // the pixman matrix sends output pixel (64, 64) to.
    PlannerHud::FillMap(map.data(), kMap, int64_t(250) << 16, int64_t(260) << 16, kAngle,
                        kTexelsPerPixel, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // One item per output pixel: 128 x 128 = 16384 per iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * kOut * kOut);
}
BENCHMARK(BM_PlannerMapOurs);

void BM_PlannerMapPixman(benchmark::State& state) {
  SinCosTables::Build();
  std::vector<uint8_t> map = mapPicture();
  std::vector<uint8_t> out(size_t(kOut) * kOut);
  // pixman wraps the vectors' bytes without copying, so both vectors must outlive the images,
  // which are released before the vectors go out of scope; the stride is in bytes, and 512 and 128
  // are both multiples of 4, as pixman requires.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, kMap, kMap,
                                                 reinterpret_cast<uint32_t*>(map.data()), kMap);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, kOut, kOut,
                                                 reinterpret_cast<uint32_t*>(out.data()), kOut);
  // Destination pixel to source texel: the same steps the planner takes.
  const double c = TableCos(kAngle), s = TableSin(kAngle), t = kTexelsPerPixel;
  // The rows map output (x, y) to source: sx = 250 + t·s·(x − 64) + t·c·(y − 64) and sy = 260 +
  // t·c·(x − 64) − t·s·(y − 64); the third column folds in the −64 shift, so output pixel (64, 64)
  // lands on (250, 260).
  pixman_transform_t m;
  pixman_transform_init_identity(&m);
  m.matrix[0][0] = pixman_double_to_fixed(t * s);
  m.matrix[0][1] = pixman_double_to_fixed(t * c);
  m.matrix[0][2] = pixman_double_to_fixed(250.0 - 64 * t * s - 64 * t * c);
  m.matrix[1][0] = pixman_double_to_fixed(t * c);
  m.matrix[1][1] = pixman_double_to_fixed(-t * s);
  m.matrix[1][2] = pixman_double_to_fixed(260.0 - 64 * t * c + 64 * t * s);
  pixman_image_set_transform(src, &m);
  // Nearest filtering takes one texel per pixel, so no texel blending enters the timing.
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // PIXMAN_OP_SRC overwrites the destination instead of blending into it, and the whole 128 x
    // 128 rectangle is written on each pass.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kOut, kOut);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(int64_t(state.iterations()) * kOut * kOut);
}
BENCHMARK(BM_PlannerMapPixman);

// 8-bit textures in memory.
class MemoryRenderer final : public Renderer {
 public:
  std::vector<std::vector<uint8_t>> textures;
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t) override {}
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t, DirectVertex*) override {}
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t w, int32_t h, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    // One zeroed byte per texel; the returned handle is the index into textures, so the first
    // texture created is textures[0].
    textures.emplace_back(size_t(w) * size_t(h), 0);
    return int32_t(textures.size() - 1);
  }
  void SelectTexture(int32_t) override {}
  // The pitch is fixed at 256 bytes, which fits only textures 256 texels wide, such as the one the
  // status benchmark creates; t must be a handle returned by CreateTexture.
  bool LockTexture(int32_t t, uint8_t** pixels, int32_t* pitch) override {
    *pixels = textures[size_t(t)].data();
    *pitch = 256;
    return true;
  }
  bool UnlockTexture(int32_t) override { return true; }
};

struct StatusWorld : PanelWorld {
  bool PodStatus(int32_t, PodStatusRecord* out) override {
    *out = PodStatusRecord{};
    // The four hull, shield and team-power entries get 30, 45, 60 and 75.
    for (int i = 0; i < 4; ++i) out->hull[i] = out->shield[i] = out->teamPower[i] = 30 + 15 * i;
    out->energyPercent = 60;
    out->counterPercent[0] = 40;
    out->counterPercent[1] = 70;
    return true;
  }
  int32_t ViewPod() override { return 1; }
};

std::unique_ptr<uint8_t[]> statusPicture() {
  auto p = std::make_unique<uint8_t[]>(256 * 256);
  // Byte i is (i * 7) ^ (i >> 8), cut to 8 bits.
  for (int32_t i = 0; i < 256 * 256; ++i) p[size_t(i)] = uint8_t((i * 7) ^ (i >> 8));
  return p;
}

void BM_StatusUpdateOurs(benchmark::State& state) {
  MemoryRenderer renderer;
  StatusWorld world;
  // The renderer, conversion mode and world are installed before the StatusHud is built and
  // created, and set back after the loop, because renderer and world are locals whose addresses
  // would otherwise stay installed.
  SetRendererForTest(&renderer);
  HudSurface::SetConversionModeForTest(0);
  setPanelWorld(&world);
  StatusHud status;
  uint8_t palette[768] = {};
  status.CreateFromImage(256, 256, 256, 256, 0, 0, palette, 30);
  status.SetPicture(statusPicture(), 256, 256);
  for (auto _ : state) {
    status.Update();
    // Reads the first texture the renderer handed out.
    benchmark::DoNotOptimize(renderer.textures[0].data());
  }
  setPanelWorld(nullptr);
  SetRendererForTest(nullptr);
  HudSurface::SetConversionModeForTest(-1);
  state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(BM_StatusUpdateOurs);

void BM_StatusUpdateNaive(benchmark::State& state) {
  const std::unique_ptr<uint8_t[]> picture = statusPicture();
  std::vector<uint8_t> out(256 * 256);
  uint8_t table[256];
  // The identity table leaves each byte unchanged but still costs one lookup per byte.
  std::iota(table, table + 256, 0);
  for (auto _ : state) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = table[picture[i]];
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(BM_StatusUpdateNaive);

}  // namespace
BENCHMARK_MAIN();
