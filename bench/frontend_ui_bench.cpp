// The front end's frame: repainting only the dirty rectangles of a screen of
// 300 gadgets and presenting them, beside repainting the whole screen; the
// dirty-region bookkeeping beside pixman's regions; and reading a text file
// by lines beside fgets and std::getline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/mem_text_file.h"

#ifdef VORANTIS_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

// At 40 pixels a cell, the 800 x 600 screen holds a grid of 20 columns by 15 rows.
constexpr int32_t kW = 800;
constexpr int32_t kH = 600;
constexpr int32_t kCell = 40;  // a button's size

// A gadget that paints its whole area in one colour and then draws a diagonal across it in the
// bitwise complement of that colour.
class Tile : public Gadget {
 public:
  Tile(uint32_t colour) : Gadget("tile"), colour_(colour) {}
  // The rectangle passed in is ignored: every call fills the full gadget, so any repaint that
  // reaches a tile costs its whole area.
  void Draw(const ZVGRect&) override {
    Gfx::SetColorRGB(colour_);
    Gfx::FillRect(0, 0, Width(), Height());
    Gfx::SetColorRGB(~colour_);
    Gfx::Line(0, 0, Width() - 1, Height() - 1);
  }

 private:
  uint32_t colour_;
};

// Lets the benchmark point the application's framework at the global graphics state.
class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("bench") {}
  void UseFramework(GFState* s) { framework = s; }
};

// A 20 x 15 grid of button-sized gadgets over a background: 301 gadgets.
struct Screen {
  // The core is initialised and the drivers registered before either memory DC is made. Drawing
  // goes to the back DC, and the display DC is what a flip presents to.
  Screen() {
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    display = ZVG_createMemoryDC(kW, kH, 32, nullptr);
    back = ZVG_createMemoryDC(kW, kH, 32, nullptr);
    GF_state().displayDC = display;
    GF_state().backDC = GF_state().drawDC = back;
    app.UseFramework(&GF_state());
    app.appFlags |= APP_ACTIVE;
    app.width = kW;
    app.height = kH;
    app.root = new Tile(0x203040);
    app.root->SetRect({0, 0, kW, kH});
    app.root->Show(true);
    // Each tile is inset 2 pixels inside its 40-pixel cell, so the root shows through a 4-pixel
    // gap between neighbours. The tile at column 1, row 0 gets {42, 2, 78, 38}.
    for (int32_t y = 0; y < kH / kCell; y++) {
      for (int32_t x = 0; x < kW / kCell; x++) {
        // The colour depends only on x + y, so tiles on the same anti-diagonal share a colour.
        auto* t = new Tile(0x102030u * uint32_t(x + y));
        app.root->AddChild(t);
        t->SetRect({x * kCell + 2, y * kCell + 2, x * kCell + kCell - 2, y * kCell + kCell - 2});
        t->Show(true);
      }
    }
    // One frame with nothing invalidated is run here, before any benchmark starts timing.
    frame({});
  }
  // Every rectangle is added to the dirty region before the single repaint, so overlapping
  // rectangles are painted within one pass and then presented by one flip.
  void frame(const std::vector<ZVGRect>& rects) {
    for (const ZVGRect& r : rects) app.InvalidateRect(r);
    app.RepaintDirty();
    app.Flip();
  }
  ZVGDC* display;
  ZVGDC* back;
  BenchApp app;
};

// Built on first use and shared by every benchmark in this file, so the application and its
// gadgets carry over from one benchmark to the next.
Screen& screen() {
  static Screen s;
  return s;
}

// Each rectangle covers a whole cell, the tile and its border, at column 7i mod 20 and row 11i mod
// 15. For i = 3 that is column 1, row 3, giving {40, 120, 80, 160}. The column repeats every 20
// and the row every 15, so the pair repeats after 60: an argument of 100 gives 60 distinct cells,
// with the last 40 repeating earlier ones.
std::vector<ZVGRect> buttonRects(int n) {
  std::vector<ZVGRect> out;
  for (int i = 0; i < n; i++) {
    const int32_t x = (i * 7) % (kW / kCell), y = (i * 11) % (kH / kCell);
    out.push_back({x * kCell, y * kCell, x * kCell + kCell, y * kCell + kCell});
  }
  return out;
}

void BM_FrameDirtyRects(benchmark::State& state) {
  Screen& s = screen();
  const auto rects = buttonRects(int(state.range(0)));
  for (auto _ : state) s.frame(rects);
}
// 1, 20 and 100 dirty cells per frame.
BENCHMARK(BM_FrameDirtyRects)->Arg(1)->Arg(20)->Arg(100);

// The reference is a single rectangle covering the screen, so every gadget is repainted in every
// frame.
void BM_FrameWholeScreen(benchmark::State& state) {
  Screen& s = screen();
  const std::vector<ZVGRect> all{{0, 0, kW, kH}};
  for (auto _ : state) s.frame(all);
}
BENCHMARK(BM_FrameWholeScreen);

// Scattered, overlapping rectangles of a busy frame.
std::vector<ZVGRect> scattered() {
  std::vector<ZVGRect> out;
  uint32_t seed = 12345;
  for (int i = 0; i < 100; i++) {
    // A linear congruential step whose upper 16 bits give the position. x lies in 0..739 and the
    // width is at most 60, so right stays at or below 799. y lies in 0..559 and the height is at
    // most 32, so bottom stays at or below 591.
    seed = seed * 214013u + 2531011u;
    const int32_t x = int32_t(seed >> 16) % (kW - 60);
    seed = seed * 214013u + 2531011u;
    const int32_t y = int32_t(seed >> 16) % (kH - 40);
    // Widths cycle through 20, 30, 40, 50 and 60, and heights through 16, 24 and 32.
    out.push_back({x, y, x + 20 + (i % 5) * 10, y + 16 + (i % 3) * 8});
  }
  return out;
}

// Region traversal callback. The context must point to an int, which is raised by one for each
// rectangle visited.
void countRect(void* c, const ZVGRect*) {
  ++*static_cast<int*>(c);
}

// The same 100 rectangles are merged into the application's dirty region and then walked, with no
// painting. Freeing the region and setting the pointer to null means the next iteration starts
// from no region instead of the freed one.
void BM_DirtyBookkeeping(benchmark::State& state) {
  Screen& s = screen();
  const auto rects = scattered();
  for (auto _ : state) {
    for (const ZVGRect& r : rects) s.app.InvalidateRect(r);
    int n = 0;
    ZVG_traverseRegionContext(s.app.dirty, &n, countRect);
    benchmark::DoNotOptimize(n);
    ZVG_freeRegion(s.app.dirty);
    s.app.dirty = nullptr;
  }
}
BENCHMARK(BM_DirtyBookkeeping);

#ifdef VORANTIS_BENCH_PIXMAN
void BM_DirtyBookkeepingPixman(benchmark::State& state) {
  const auto rects = scattered();
  for (auto _ : state) {
    pixman_region32_t region;
    pixman_region32_init(&region);
    for (const ZVGRect& r : rects) {
      pixman_region32_t one;
      // pixman takes x, y, width and height, so right and bottom are turned into sizes. Each
      // rectangle is unioned in on its own, as InvalidateRect does.
      pixman_region32_init_rect(&one, r.left, r.top, uint32_t(r.right - r.left),
                                uint32_t(r.bottom - r.top));
      pixman_region32_union(&region, &region, &one);
      pixman_region32_fini(&one);
    }
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &n);
    int visited = 0;
    // Counting the boxes that have a positive width gives the walk a result, so it is not dropped.
    for (int i = 0; i < n; i++) visited += boxes[i].x2 > boxes[i].x1;
    benchmark::DoNotOptimize(visited);
    pixman_region32_fini(&region);
  }
}
BENCHMARK(BM_DirtyBookkeepingPixman);
#endif

// Built once. Each line is "Key", the index, a blank, 0 to 59 'v's and CRLF, added until the text
// reaches 1 MiB. Every line is well under 256 bytes, so each read below returns one whole line.
const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < (1u << 20); i++) {
      t += "Key" + std::to_string(i) + " " + std::string(size_t(i % 60), 'v') + "\r\n";
    }
    return t;
  }();
  return text;
}

void BM_MemTextFileGetLine(benchmark::State& state) {
  const std::string& t = megabyte();
  char line[256];
  for (auto _ : state) {
    MemTextFile f(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    int n = 0;
    while (f.GetLine(line, sizeof line)) n++;
    benchmark::DoNotOptimize(n);
  }
  // Bytes processed makes the three readers comparable in throughput.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_MemTextFileGetLine);

void BM_Fgets(benchmark::State& state) {
  const std::string& t = megabyte();
  char line[256];
  for (auto _ : state) {
    // A read-only memory stream over the same text.
    FILE* f = fmemopen(const_cast<char*>(t.data()), t.size(), "r");
    int n = 0;
    while (std::fgets(line, sizeof line, f)) n++;
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_Fgets);

// std::getline splits only at '\n', so each line keeps its '\r'.
void BM_StdGetline(benchmark::State& state) {
  const std::string& t = megabyte();
  std::string line;
  for (auto _ : state) {
    // Constructing the stream copies the megabyte, and that copy falls inside the timed loop.
    std::istringstream in(t);
    int n = 0;
    while (std::getline(in, line)) n++;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_StdGetline);

}  // namespace

BENCHMARK_MAIN();
