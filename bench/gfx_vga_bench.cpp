// The emulated VGA picture decode (640x480 planar, 320x240 unchained,
// 320x200 chain-4) beside a naive per-pixel decode and, for chain-4,
// pixman's indexed-to-x8r8g8b8 conversion of the same frame; and 1000
// random rectangles on mode X and planar display DCs beside an 8-bit
// memory DC.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/vga/vga_bios.h"
#include "platform/vga/vga_machine.h"
#include "platform/vga/vga_picture.h"

namespace {

using platform::VgaAdapter;

// An adapter in a BIOS mode with random memory (mode X: chain-4 off and
// 240 lines as the mode X table sets them).
VgaAdapter& adapter(uint8_t mode, bool modeX) {
  // One adapter and BIOS shared by every benchmark in the process; each call sets the mode and
  // refills memory again, so each benchmark starts from the state its own call leaves.
  static VgaAdapter vga;
  static platform::VgaBios bios(vga);
  platform::BiosRegisters r;
  r.eax = mode;
  // With eax holding only the mode, ah is 0, the BIOS set-mode function.
  bios.int10(r);
  if (modeX) {
    vga.outw(0x3C4, 0x0604);
    vga.setCrtcDirect(0x11, 0x2C);
    for (auto [i, v] : {std::pair<int, int>{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA},
                        {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x06}, {0x14, 0x00}, {0x17, 0xE3}})
      vga.setCrtcDirect(i, uint8_t(v));
  }
  // A fixed seed fills all of the adapter's memory, not only the visible part, with the same bytes
  // on every call.
  std::mt19937 rng(7);
  for (size_t i = 0; i < platform::VGA_MEMORY_SIZE; i++) vga.linear()[i] = uint8_t(rng());
  // DAC components are 6-bit, hence the masks; entry 5 becomes (5, 15, 35).
  for (int i = 0; i < 256; i++) vga.setDacEntry(i, uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t((i * 7) & 63));
  return vga;
}

void BM_DecodePlanar640x480(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x12, false);
  platform::VgaPicture pic;
  for (auto _ : state) {
    vga.setCrtcDirect(0x0C, 0);  // a change, as a frame would bring
    platform::decodeVisible(vga, pic);
    benchmark::DoNotOptimize(pic.pixels.data());
  }
}

// The reference: for each pixel, one bit from each of four planes, 80 bytes a line; for x=10 that
// is byte y*80+1 under mask 0x20, and the four bits form an index that goes through the attribute
// palette, cut to 6 bits, and then the DAC.
void BM_NaivePlanar640x480(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x12, false);
  std::vector<uint32_t> out(640 * 480);
  for (auto _ : state) {
    for (int y = 0; y < 480; y++)
      for (int x = 0; x < 640; x++) {
        int c = 0;
        for (int p = 0; p < 4; p++)
          if (vga.planeByte(p, uint32_t(y * 80 + x / 8)) & (0x80 >> (x & 7))) c |= 1 << p;
        out[size_t(y) * 640 + x] = platform::dacColor(vga, vga.attr(c) & 0x3F);
      }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DecodeUnchained320x240(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x13, true);
  platform::VgaPicture pic;
  for (auto _ : state) {
    platform::decodeVisible(vga, pic);
    benchmark::DoNotOptimize(pic.pixels.data());
  }
}

void BM_NaiveUnchained320x240(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x13, true);
  std::vector<uint32_t> out(320 * 240);
  for (auto _ : state) {
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++)
        out[size_t(y) * 320 + x] = platform::dacColor(vga, vga.planeByte(x & 3, uint32_t(y * 80 + x / 4)));
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DecodeChain4_320x200(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x13, false);
  platform::VgaPicture pic;
  for (auto _ : state) {
    platform::decodeVisible(vga, pic);
    benchmark::DoNotOptimize(pic.pixels.data());
  }
}

void BM_PixmanIndexed320x200(benchmark::State& state) {
  VgaAdapter& vga = adapter(0x13, false);
  pixman_indexed_t indexed{};
  // pixman's palette is made from the same DAC colours, with alpha forced to 0xFF.
  for (int i = 0; i < 256; i++) indexed.rgba[i] = 0xFF000000u | platform::dacColor(vga, i);
  // The first 320*200 bytes of the adapter's linear memory, one byte per pixel, copied so that
  // pixman reads its own buffer.
  std::vector<uint8_t> src(vga.linear(), vga.linear() + 320 * 200);
  std::vector<uint32_t> dst(320 * 200);
  // Strides are in bytes: 320 for one byte per pixel, 320*4 for the destination.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_c8, 320, 200, reinterpret_cast<uint32_t*>(src.data()), 320);
  pixman_image_set_indexed(s, &indexed);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 320, 200, dst.data(), 320 * 4);
  for (auto _ : state) {
    // A SRC composite of the whole frame turns each index into its palette colour in the
    // destination.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 320, 200);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}

// 1000 random rectangles, replace mode, solid pen.
void rectangles(ZVGDC* dc) {
  // A fixed seed, so every call on every DC draws the same sequence of rectangles and colours.
  std::mt19937 rng(3);
  ZVG_makeCurrentDC(dc);
  const int w = dc->maxX + 1, h = dc->maxY + 1;
  for (int i = 0; i < 1000; i++) {
    const int x = int(rng() % uint32_t(w - 1)), y = int(rng() % uint32_t(h - 1));
    // Each width is 1 to min(64, w-x), so the right edge never passes w: with w=320 and x=300 the
    // width is 1 to 20; heights are bounded the same way.
    const int rw = 1 + int(rng() % uint32_t(std::min(64, w - x))), rh = 1 + int(rng() % uint32_t(std::min(64, h - y)));
    // Each colour is drawn from 0 to the DC's maxColor.
    ZVG_setColor(rng() % (dc->maxColor + 1));
    ZVG_fillRectClipped(x, y, x + rw, y + rh);
  }
}

ZVGDC* display(int32_t mode) {
  // The layer, drivers and library start up once per process; started keeps whether that worked,
  // and every later call only sets the mode and makes a fresh display DC.
  static bool started = [] {
    ZVG_installWindowsLayer();
    ZVG_registerHardwareDrivers(1, 0, 1, 1, 0, 0, 0, 0);
    ZVG_registerPackedDrivers();
    int32_t driver = 255, m = -1;
    return ZVG_init(&driver, &m, nullptr);
  }();
  if (!started || !ZVG_setMode(mode)) return nullptr;
  return ZVG_createDisplayDCEx(-1, -1, 1, 0, -1);
}

void BM_RectsModeX(benchmark::State& state) {
  ZVGDC* dc = display(8);
  if (!dc) return state.SkipWithError("no VGAX");
  for (auto _ : state) rectangles(dc);
}

void BM_RectsPlanar(benchmark::State& state) {
  ZVGDC* dc = display(4);
  if (!dc) return state.SkipWithError("no VGA4");
  for (auto _ : state) rectangles(dc);
}

void BM_RectsMemory8_320x240(benchmark::State& state) {
  // Called only for its effect: the library is started and the mode is set before the memory DC is
  // made; the display DC it returns is not used.
  display(8);
  ZVGDC* dc = ZVG_createMemoryDC(320, 240, 8, nullptr);
  for (auto _ : state) rectangles(dc);
  ZVG_destroyDC(dc);
}

void BM_RectsMemory8_640x480(benchmark::State& state) {
  display(4);
  ZVGDC* dc = ZVG_createMemoryDC(640, 480, 8, nullptr);
  for (auto _ : state) rectangles(dc);
  ZVG_destroyDC(dc);
}

// Each library decode is registered just before its reference, and each display DC's rectangles
// just before the memory DC of the same size.
BENCHMARK(BM_DecodePlanar640x480);
BENCHMARK(BM_NaivePlanar640x480);
BENCHMARK(BM_DecodeUnchained320x240);
BENCHMARK(BM_NaiveUnchained320x240);
BENCHMARK(BM_DecodeChain4_320x200);
BENCHMARK(BM_PixmanIndexed320x200);
BENCHMARK(BM_RectsModeX);
BENCHMARK(BM_RectsMemory8_320x240);
BENCHMARK(BM_RectsPlanar);
BENCHMARK(BM_RectsMemory8_640x480);

}  // namespace

BENCHMARK_MAIN();
