// Blits of the packed-pixel memory DCs against pixman doing the same work
// in the same run (and memcpy for the plain copy).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/pairs.h"
#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"

namespace {

const bench::Pairs kPairs("Ours", "Pixman PixmanOver Memcpy");

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// Runs once per process, before the first memory DC is made: ZVG_initCore first, then the packed
// drivers the memory DCs need.
void startLibrary() {
  static bool started = [] {
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    return true;
  }();
  (void)started;
}

// A memory DC whose pixels are filled with a hashed byte pattern, so copies move varied data
// rather than a constant.
struct DC {
  ZVGDC* dc;
  DC(int32_t w, int32_t h, int32_t bits) {
    startLibrary();
    dc = ZVG_createMemoryDC(w, h, bits, nullptr);
    auto* p = static_cast<uint8_t*>(dc->surface);
    // Every byte of the padded rows is filled, bytesPerLine × h bytes. Byte i is bits 24..31 of i
    // × 2654435761; for i = 1 that gives 158.
    for (int64_t i = 0; i < int64_t{dc->bytesPerLine} * h; i++)
      p[i] = uint8_t(i * 2654435761u >> 24);
  }
  ~DC() { ZVG_destroyDC(dc); }
  // Wraps the DC's own pixels, with its width, height and stride, so pixman works on the same
  // memory; the caller unrefs the image.
  pixman_image_t* image(pixman_format_code_t format) const {
    return pixman_image_create_bits(format, dc->maxX + 1, dc->maxY + 1,
                                    static_cast<uint32_t*>(dc->surface), dc->bytesPerLine);
  }
};

// Ours and its reference work on the very same surfaces, made once per run:
// fresh buffers in every repetition land at addresses that make one copy
// fast and the next slow (cache-set and page aliasing between source and
// destination), which moved a pair's figure by a fifth between runs.
// They are destroyed at the end of main: the library's own state is made
// with the first surface, after this map, and so is gone before it at exit.
std::map<std::tuple<int32_t, int32_t, int32_t, int>, std::unique_ptr<DC>> gSurfaces;

// One surface per (w, h, bits, slot) key. The first call makes and fills it, and later calls
// return the same object. Slot 0 serves as source and slot 1 as destination, so a pair like Ours
// and Pixman gets identical buffers.
const DC& shared(int32_t w, int32_t h, int32_t bits, int slot) {
  auto& dc = gSurfaces[{w, h, bits, slot}];
  if (!dc) dc = std::make_unique<DC>(w, h, bits);
  return *dc;
}

pixman_format_code_t formatOf(int32_t bits) {
  // Any depth other than 32 or 16 maps to PIXMAN_a8. That is the 8-bit case here, so 8-bit pixels
  // are treated as one-byte values.
  return bits == 32 ? PIXMAN_x8r8g8b8 : bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_a8;
}

int bppBytes(int32_t bits) {
  // 24 bits gives 3, and 8, 16 and 32 give 1, 2 and 4.
  return bits / 8;
}

// ---- plain copies ----

void BM_BitBlt_Ours(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  const DC& src = shared(kW, kH, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  for (auto _ : state) {
    // The rectangle is given by its right and bottom edges, not its width and height, as
    // BM_BitBltRects_Ours shows with r.x + r.w.
    ZVG_bitBlt(dst.dc, src.dc, 0, 0, kW, kH, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  // At 16 bits, one iteration counts 640 × 480 × 2 = 614400 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * bppBytes(bits));
}

// pixman's blt has no 8-bit path: 8-bit copies go through a SRC composite.
void pixmanCopy(const DC& src, const DC& dst, pixman_image_t* s, pixman_image_t* d, int32_t bits,
                int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  if (bits == 8) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, x, y, 0, 0, dx, dy, w, h);
  } else {
    // pixman_blt takes strides in uint32_t units. For example, a 640-wide 16-bit DC with 1280-byte
    // rows gives 320.
    pixman_blt(static_cast<uint32_t*>(src.dc->surface), static_cast<uint32_t*>(dst.dc->surface),
               src.dc->bytesPerLine / 4, dst.dc->bytesPerLine / 4, bits, bits, x, y, dx, dy, w, h);
  }
}

void BM_BitBlt_Pixman(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  const DC& src = shared(kW, kH, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  // The images are created outside the timed loop and released after it, so only the copies are
  // measured.
  pixman_image_t* s = src.image(formatOf(bits));
  pixman_image_t* d = dst.image(formatOf(bits));
  for (auto _ : state) {
    pixmanCopy(src, dst, s, d, bits, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * bppBytes(bits));
}

void BM_BitBlt_Memcpy(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  const DC& src = shared(kW, kH, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  // Only the pixel bytes of each row are copied, with rows addressed through each DC's own stride.
  size_t row = size_t(kW) * bppBytes(bits);
  for (auto _ : state) {
    for (int32_t y = 0; y < kH; y++) {
      std::memcpy(static_cast<uint8_t*>(dst.dc->surface) + intptr_t{y} * dst.dc->bytesPerLine,
                  static_cast<uint8_t*>(src.dc->surface) + intptr_t{y} * src.dc->bytesPerLine, row);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * bppBytes(bits));
}

// ---- random small rectangles ----

struct Rect {
  int32_t x, y, w, h, dx, dy;
};

std::vector<Rect> randomRects(int32_t maxSize) {
  // 1024 rectangles from a fixed seed, so every run and both benchmarks of a pair get the same
  // list.
  std::vector<Rect> rects(1024);
  uint32_t seed = 12345;
  auto next = [&seed](int32_t n) {
    seed = seed * 214013u + 2531011u;
    // This is a linear congruential step that keeps bits 16..30, giving 0..32767 before the % n. n
    // must be at least 1, and next(1) is always 0.
    return int32_t((seed >> 16) & 0x7FFF) % n;
  };
  for (Rect& r : rects) {
    // Sizes fall in 1..maxSize. With w = 16, x and dx fall in 0..624, so both source and
    // destination rectangles lie wholly inside 640x480.
    r.w = 1 + next(maxSize);
    r.h = 1 + next(maxSize);
    r.x = next(kW - r.w + 1);
    r.y = next(kH - r.h + 1);
    r.dx = next(kW - r.w + 1);
    r.dy = next(kH - r.h + 1);
  }
  return rects;
}

int64_t area(const std::vector<Rect>& rects) {
  int64_t a = 0;
  // The area is summed in 64 bits, so the byte count reflects the actual pixels moved.
  for (const Rect& r : rects) a += int64_t{r.w} * r.h;
  return a;
}

void BM_BitBltRects_Ours(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  auto rects = randomRects(int32_t(state.range(1)));
  const DC& src = shared(kW, kH, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  for (auto _ : state) {
    for (const Rect& r : rects)
      ZVG_bitBlt(dst.dc, src.dc, r.x, r.y, r.x + r.w, r.y + r.h, r.dx, r.dy, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * area(rects) * bppBytes(bits));
}

void BM_BitBltRects_Pixman(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  auto rects = randomRects(int32_t(state.range(1)));
  const DC& src = shared(kW, kH, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  pixman_image_t* s = src.image(formatOf(bits));
  pixman_image_t* d = dst.image(formatOf(bits));
  for (auto _ : state) {
    for (const Rect& r : rects) pixmanCopy(src, dst, s, d, bits, r.x, r.y, r.dx, r.dy, r.w, r.h);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * area(rects) * bppBytes(bits));
}

// ---- 2x stretch of 320x240 to 640x480 ----

void BM_Stretch2x_Ours(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  // The 320x240 source gets its own key, so it is a different surface from the 640x480 slot-0
  // source.
  const DC& src = shared(kW / 2, kH / 2, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  for (auto _ : state) {
    ZVG_stretchBlt(dst.dc, src.dc, 0, 0, kW / 2, kH / 2, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  // Bytes are counted at the 640x480 destination size, not the source size.
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * bppBytes(bits));
}

void BM_Stretch2x_Pixman(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  const DC& src = shared(kW / 2, kH / 2, bits, 0);
  const DC& dst = shared(kW, kH, bits, 1);
  pixman_image_t* s = src.image(formatOf(bits));
  pixman_image_t* d = dst.image(formatOf(bits));
  pixman_transform_t t;
  // pixman's transform maps destination coordinates to the source, so a 0.5 scale reads source
  // pixel (160, 120) for destination (320, 240). With the nearest filter, each source pixel fills
  // a 2x2 block.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * bppBytes(bits));
}

// ---- source colour-key sprites, 64x64 (pixman: the nearest it has, an
// alpha-keyed sprite composited OVER) ----

constexpr int32_t kSprites = 64;

void BM_KeyedSprite_Ours(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  const DC& sprite = shared(64, 64, bits, 2);  // gets key pixels: not shared
  const DC& dst = shared(kW, kH, bits, 1);
  auto* p = static_cast<uint8_t*>(sprite.dc->surface);
  // Zeroes byte offsets 0, 7, 14 and so on across all 64 rows of the sprite surface.
  for (int32_t i = 0; i < 64 * sprite.dc->bytesPerLine; i += 7) p[i] = 0;  // some key pixels
  ZVGBitmap bm = {
      64, 64, bits, sprite.dc->bytesPerLine, sprite.dc->surface, nullptr, &sprite.dc->pf};
  // Only the first 64 positions are used. dx % 576 stays in 0..575, so a 64-pixel sprite always
  // ends at or before x = 639, and likewise 416 bounds y.
  auto rects = randomRects(1);
  for (auto _ : state) {
    for (int32_t i = 0; i < kSprites; i++) {
      const Rect& r = rects[size_t(i)];
      ZVG_putBitmapTransparent(dst.dc, 0, 0, 64, 64, r.dx % (kW - 64), r.dy % (kH - 64), &bm, 0, 1);
    }
    benchmark::ClobberMemory();
  }
  // At 32 bits, one iteration counts 64 × 64 × 64 × 4 = 1048576 bytes.
  state.SetBytesProcessed(state.iterations() * kSprites * 64 * 64 * bppBytes(bits));
}

void BM_KeyedSprite_PixmanOver(benchmark::State& state) {
  int32_t bits = int32_t(state.range(0));
  // The pixman sprite is always a 32-bit surface read as a8r8g8b8, so the hash-filled top byte of
  // each pixel acts as its alpha.
  const DC& sprite = shared(64, 64, 32, 3);
  const DC& dst = shared(kW, kH, bits, 1);
  pixman_image_t* s = sprite.image(PIXMAN_a8r8g8b8);
  pixman_image_t* d = dst.image(formatOf(bits));
  auto rects = randomRects(1);
  for (auto _ : state) {
    for (int32_t i = 0; i < kSprites; i++) {
      const Rect& r = rects[size_t(i)];
      pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, r.dx % (kW - 64),
                               r.dy % (kH - 64), 64, 64);
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * kSprites * 64 * 64 * bppBytes(bits));
}

// ---- translations, 640x480 ----

void BM_Translate_Ours(benchmark::State& state) {
  int32_t from = int32_t(state.range(0)), to = int32_t(state.range(1));
  const DC& src = shared(kW, kH, from, 0);
  // Keyed by their own depths, so 24-to-32 and 32-to-16 use source and destination surfaces of
  // those formats.
  const DC& dst = shared(kW, kH, to, 1);
  for (auto _ : state) {
    ZVG_bitBlt(dst.dc, src.dc, 0, 0, kW, kH, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  // Counted in pixels, not bytes, because source and destination differ in size per pixel.
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}

void BM_Translate_Pixman(benchmark::State& state) {
  int32_t from = int32_t(state.range(0)), to = int32_t(state.range(1));
  const DC& src = shared(kW, kH, from, 0);
  const DC& dst = shared(kW, kH, to, 1);
  pixman_image_t* s = src.image(from == 24 ? PIXMAN_r8g8b8 : PIXMAN_x8r8g8b8);
  pixman_image_t* d = dst.image(to == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}

}  // namespace

BENCHMARK(BM_BitBlt_Ours)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_BitBlt_Pixman)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_BitBlt_Memcpy)->Arg(8)->Arg(16)->Arg(32);
// Each depth runs with rectangles of up to 16 and up to 64 pixels square: six runs.
BENCHMARK(BM_BitBltRects_Ours)->ArgsProduct({{8, 16, 32}, {16, 64}});
BENCHMARK(BM_BitBltRects_Pixman)->ArgsProduct({{8, 16, 32}, {16, 64}});
BENCHMARK(BM_Stretch2x_Ours)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_Stretch2x_Pixman)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_KeyedSprite_Ours)->Arg(16)->Arg(32);
BENCHMARK(BM_KeyedSprite_PixmanOver)->Arg(16)->Arg(32);
BENCHMARK(BM_Translate_Ours)->Args({24, 32})->Args({32, 16});
BENCHMARK(BM_Translate_Pixman)->Args({24, 32})->Args({32, 16});

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Destroys the surfaces here, before main returns.
  gSurfaces.clear();
  return 0;
}
