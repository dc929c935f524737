// The reference the presentation benchmarks measure against: one
// whole-frame upload into a streaming texture, with no conversion and no
// drawing. Linked into each presentation benchmark so the figures sit side by
// side in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void BM_TextureUpload_Whole(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* t =
      r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
  if (!t) {
    state.SkipWithError("no SDL texture");
    return;
  }
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x123456);
  for (auto _ : state) {
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
}

BENCHMARK(BM_TextureUpload_Whole)->Args({640, 480})->Args({800, 600});

}  // namespace
