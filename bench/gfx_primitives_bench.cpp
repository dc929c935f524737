// Solid rectangle fills of the packed drivers and region algebra, each
// beside pixman doing the same work and memset writing the same bytes:
// the whole 640x480 frame, then random rectangles up to 64 and 16 pixels
// (the method of pixman's low-level blit benchmark).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/region.h"

namespace {

const bench::Pairs kPairs("Ours", "Pixman Memset");

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Colours whose bytes differ, so no fill can fall back to memset.
uint32_t fillColor(int32_t bits) {
  return bits == 8 ? 0x3C : bits == 16 ? 0x5A3C : 0x12345678;
}

struct Frame {
  ZVGDC* dc;
  explicit Frame(int32_t bits) {
    static bool registered = (ZVG_registerPackedDrivers(), true);
    (void)registered;
    dc = ZVG_createMemoryDC(kWidth, kHeight, bits, nullptr);
    ZVG_makeCurrentDC(dc);
    ZVG_setColor(fillColor(bits));
  }
  ~Frame() { ZVG_destroyDC(dc); }
  uint8_t* bytes() const { return static_cast<uint8_t*>(dc->surface); }
};

// Rectangles of 1..maxSize pixels a side, wholly inside the frame; 0 is the
// whole frame.
std::vector<ZVGRect> rectangles(int32_t maxSize) {
  if (maxSize == 0) return {{0, 0, kWidth, kHeight}};
  std::mt19937 rng(42);
  std::vector<ZVGRect> out;
  for (int i = 0; i < 4096; i++) {
    int32_t w = 1 + int32_t(rng() % uint32_t(maxSize)), h = 1 + int32_t(rng() % uint32_t(maxSize));
    int32_t x = int32_t(rng() % uint32_t(kWidth - w)), y = int32_t(rng() % uint32_t(kHeight - h));
    out.push_back({x, y, x + w, y + h});
  }
  return out;
}

int64_t area(const std::vector<ZVGRect>& rs) {
  int64_t n = 0;
  for (const ZVGRect& r : rs) n += int64_t(r.right - r.left) * (r.bottom - r.top);
  return n;
}

void BM_FillOurs(benchmark::State& state) {
  Frame f(static_cast<int32_t>(state.range(0)));
  std::vector<ZVGRect> rs = rectangles(static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    for (const ZVGRect& r : rs) ZVG_fillRectClipped(r.left, r.top, r.right, r.bottom);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * area(rs));
}

void BM_FillPixman(benchmark::State& state) {
  Frame f(static_cast<int32_t>(state.range(0)));
  int bpp = static_cast<int>(state.range(0));
  std::vector<ZVGRect> rs = rectangles(static_cast<int32_t>(state.range(1)));
  auto* bits = reinterpret_cast<uint32_t*>(f.bytes());
  int stride = f.dc->bytesPerLine / 4;
  for (auto _ : state) {
    for (const ZVGRect& r : rs)
      pixman_fill(bits, stride, bpp, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  fillColor(bpp));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * area(rs));
}

void BM_FillMemset(benchmark::State& state) {
  Frame f(static_cast<int32_t>(state.range(0)));
  int bytes = static_cast<int>(state.range(0)) / 8;
  std::vector<ZVGRect> rs = rectangles(static_cast<int32_t>(state.range(1)));
  uint8_t* base = f.bytes();
  int32_t pitch = f.dc->bytesPerLine;
  for (auto _ : state) {
    for (const ZVGRect& r : rs) {
      size_t n = size_t(r.right - r.left) * size_t(bytes);
      for (int32_t y = r.top; y < r.bottom; y++)
        std::memset(base + size_t(y) * size_t(pitch) + size_t(r.left) * size_t(bytes), 0x5A, n);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * area(rs));
}

void fillArgs(benchmark::internal::Benchmark* b) {
  for (int bits : {8, 16, 32})
    for (int size : {0, 64, 16}) b->Args({bits, size});
  b->ArgNames({"bpp", "maxSize"});
}

BENCHMARK(BM_FillOurs)->Apply(fillArgs);
BENCHMARK(BM_FillPixman)->Apply(fillArgs);
BENCHMARK(BM_FillMemset)->Apply(fillArgs);

// 100 random rectangles up to 64 pixels a side over the frame, two sets.
std::vector<ZVGRect> regionRects(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<ZVGRect> out;
  for (int i = 0; i < 100; i++) {
    int32_t w = 1 + int32_t(rng() % 64), h = 1 + int32_t(rng() % 64);
    int32_t x = int32_t(rng() % uint32_t(kWidth - w)), y = int32_t(rng() % uint32_t(kHeight - h));
    out.push_back({x, y, x + w, y + h});
  }
  return out;
}

ZVGRegion* oursFrom(const std::vector<ZVGRect>& rs) {
  ZVGRegion* r = ZVG_newRegion();
  for (const ZVGRect& q : rs) {
    ZVGRegion simple{q, nullptr};
    ZVG_unionRegion(r, &simple);
  }
  return r;
}

void pixmanFrom(pixman_region32_t* r, const std::vector<ZVGRect>& rs) {
  pixman_region32_init(r);
  for (const ZVGRect& q : rs)
    pixman_region32_union_rect(r, r, q.left, q.top, unsigned(q.right - q.left),
                               unsigned(q.bottom - q.top));
}

// Union: the region built from the 100 rectangles, one union each.
void BM_RegionUnionOurs(benchmark::State& state) {
  std::vector<ZVGRect> rs = regionRects(1);
  for (auto _ : state) {
    ZVGRegion* r = oursFrom(rs);
    benchmark::DoNotOptimize(r);
    ZVG_freeRegion(r);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_RegionUnionPixman(benchmark::State& state) {
  std::vector<ZVGRect> rs = regionRects(1);
  for (auto _ : state) {
    pixman_region32_t r;
    pixmanFrom(&r, rs);
    benchmark::DoNotOptimize(&r);
    pixman_region32_fini(&r);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

// Times one call of round as the iteration's time.
template <typename Round>
void timeRound(benchmark::State& state, Round round) {
  auto t0 = std::chrono::steady_clock::now();
  round();
  auto t1 = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
}

// Intersection and difference of two such regions, one operation each:
// round(a, b) once an iteration.
template <typename Round>
void oursBinary(benchmark::State& state, Round round) {
  ZVGRegion* a = oursFrom(regionRects(1));
  ZVGRegion* b = oursFrom(regionRects(2));
  for (auto _ : state) round(a, b);
  state.SetItemsProcessed(state.iterations());
  ZVG_freeRegion(a);
  ZVG_freeRegion(b);
}

void BM_RegionIntersectOurs(benchmark::State& state) {
  oursBinary(state, [](const ZVGRegion* a, const ZVGRegion* b) {
    ZVGRegion* r = ZVG_sectRegion(a, b);
    benchmark::DoNotOptimize(r);
    ZVG_freeRegion(r);
  });
}

// pixman's operation of two such regions into a fresh result, timed by hand
// when byHand.
template <auto Op, bool byHand = false>
void pixmanBinary(benchmark::State& state) {
  pixman_region32_t a, b;
  pixmanFrom(&a, regionRects(1));
  pixmanFrom(&b, regionRects(2));
  auto round = [&] {
    pixman_region32_t r;
    pixman_region32_init(&r);
    Op(&r, &a, &b);
    benchmark::DoNotOptimize(&r);
    pixman_region32_fini(&r);
  };
  for (auto _ : state) {
    if constexpr (byHand) {
      timeRound(state, round);
    } else {
      round();
    }
  }
  state.SetItemsProcessed(state.iterations());
  pixman_region32_fini(&a);
  pixman_region32_fini(&b);
}

void BM_RegionIntersectPixman(benchmark::State& state) {
  pixmanBinary<pixman_region32_intersect>(state);
}

// Subtraction, timed alike on both sides. Ours works in place and consumes
// a, while pixman reads a and writes a fresh result, so each round of ours
// first makes a copy of a outside the timed part (a copy of a linked region
// is a piece of work of its own, measured below, that pixman's side has no
// counterpart for). Pausing the benchmark's timers costs a good part of a
// round, so both sides time their rounds by hand with the same clock: ours
// the subtraction and the freeing of its result, pixman's the subtraction
// into a fresh result and its fini. The copy is made right before, so a is
// as warm in the cache as pixman's a is.
void BM_RegionSubtractOurs(benchmark::State& state) {
  oursBinary(state, [&state](const ZVGRegion* a, const ZVGRegion* b) {
    ZVGRegion* r = ZVG_copyRegion(a);
    timeRound(state, [&] {
      ZVG_diffRegion(r, b);
      benchmark::DoNotOptimize(r);
      ZVG_freeRegion(r);
    });
  });
}

void BM_RegionSubtractPixman(benchmark::State& state) {
  pixmanBinary<pixman_region32_subtract, true>(state);
}

// The copy and subtraction together, as a caller that keeps a does it.
void BM_RegionCopySubtractOurs(benchmark::State& state) {
  oursBinary(state, [](const ZVGRegion* a, const ZVGRegion* b) {
    ZVGRegion* r = ZVG_copyRegion(a);
    ZVG_diffRegion(r, b);
    benchmark::DoNotOptimize(r);
    ZVG_freeRegion(r);
  });
}

// The copy that the in-place subtraction above starts from, on its own.
void BM_RegionCopyOurs(benchmark::State& state) {
  ZVGRegion* a = oursFrom(regionRects(1));
  for (auto _ : state) {
    ZVGRegion* r = ZVG_copyRegion(a);
    benchmark::DoNotOptimize(r);
    ZVG_freeRegion(r);
  }
  state.SetItemsProcessed(state.iterations());
  ZVG_freeRegion(a);
}

BENCHMARK(BM_RegionUnionOurs);
BENCHMARK(BM_RegionUnionPixman);
BENCHMARK(BM_RegionIntersectOurs);
BENCHMARK(BM_RegionIntersectPixman);
BENCHMARK(BM_RegionSubtractOurs)->UseManualTime();
BENCHMARK(BM_RegionSubtractPixman)->UseManualTime();
BENCHMARK(BM_RegionCopySubtractOurs);
BENCHMARK(BM_RegionCopyOurs);

}  // namespace

BENCHMARK_MAIN();
