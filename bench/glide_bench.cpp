// The Glide back end. BM_FrameGlide3: one frame of the glidedemo scene
// through the Glide 3 back end over the stand-in, headless. BM_ChurnOurs /
// BM_ChurnListLru: 2000 textures of six sizes with texture memory for a
// quarter of them, seeded random selections; ours is the back end's cache
// over a library whose entry points do nothing (so only the cache is
// timed), the reference a std::list + std::unordered_map LRU per size
// making the same decisions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <list>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/pairs.h"
#include "client/render/glide/glide.h"
#include "client/render/glide/glide_textures.h"
#include "platform/glide/glide.h"
#include "platform/glide/glide_api.h"
#include "platform/os/library.h"
#include "platform/window/window.h"
#include "tools/glidedemo/glide_scene.h"

namespace {

const bench::Pairs kPairs("Ours", "ListLru");

using namespace platform::glide;

constexpr int kTextures = 2000;
constexpr int kSides[6] = {8, 16, 32, 64, 128, 256};
constexpr int kSelections = 4096;

platform::Window benchWindow() {
  static platform::Window w = [] {
    platform::registerWindowClass("GlideBench", 0, &platform::defWindowProc);
    return platform::createWindow(0, "GlideBench", "b", platform::WS_POPUP, 0, 0, 640, 480);
  }();
  return w;
}

void BM_FrameGlide3(benchmark::State& st) {
  GlideReset();
  resetGlide();
  registerGlideLibraries(true, false);
  setGlideTextureMemory(glide_scene::kTextureMemory);
  GlideSetWindow(benchWindow());
  GlideUseVersion2(0);
  if (!GlideInit(0, glide_scene::kWidth, glide_scene::kHeight) || !glide_scene::Setup()) {
    st.SkipWithError("Glide did not open");
    return;
  }
  int frame = 0;
  for (auto _ : st) glide_scene::DrawFrame(frame++);
  GlideReset();
  resetGlide();
}

// A library of entry points that do nothing, with texture memory bounds.
uint32_t gMemory = 0;
void nothing() {}
uint32_t minAddress(int32_t) {
  return 0;
}
uint32_t maxAddress(int32_t) {
  return gMemory;
}
uint32_t memRequired(uint32_t, const GrTexInfo* info) {
  const uint32_t side = 1u << info->largeLod;
  const int a = info->aspectRatio;
  return a >= 0 ? side * (side >> a) : side * (side >> -a);
}
uintptr_t winOpen(uintptr_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 1;
}
uint32_t get(uint32_t, uint32_t, int32_t*) {
  return 0;
}

void registerNullGlide() {
  std::vector<platform::LibraryExport> exports;
  for (std::string_view n : kGlide3Names) {
    platform::LibraryProc p = &nothing;
    if (n == "_grTexMinAddress@4") p = reinterpret_cast<platform::LibraryProc>(&minAddress);
    if (n == "_grTexMaxAddress@4") p = reinterpret_cast<platform::LibraryProc>(&maxAddress);
    if (n == "_grTexTextureMemRequired@8")
      p = reinterpret_cast<platform::LibraryProc>(&memRequired);
    if (n == "_grSstWinOpen@28") p = reinterpret_cast<platform::LibraryProc>(&winOpen);
    if (n == "_grGet@12") p = reinterpret_cast<platform::LibraryProc>(&get);
    exports.push_back({std::string(n), p});
  }
  platform::registerLibrary(kGlide3File, std::move(exports));
}

struct Churn {
  std::vector<int> sideOf;       // per texture
  std::vector<int32_t> choices;  // the selections
  uint32_t total = 0;
};

const Churn& churn() {
  static Churn c = [] {
    Churn c;
    std::mt19937 rng(42);
    for (int i = 0; i < kTextures; ++i) {
      c.sideOf.push_back(kSides[rng() % 6]);
      c.total += uint32_t(c.sideOf.back() * c.sideOf.back());
    }
    for (int i = 0; i < kSelections; ++i) c.choices.push_back(int32_t(rng() % kTextures));
    return c;
  }();
  return c;
}

void BM_ChurnOurs(benchmark::State& st) {
  const Churn& c = churn();
  GlideReset();
  registerNullGlide();
  gMemory = c.total / 4;
  GlideUseVersion2(0);
  if (!GlideInit(0, 640, 480)) {
    st.SkipWithError("no device");
    return;
  }
  std::vector<uint8_t> pixels(256 * 256), palette(768);
  for (int i = 0; i < kTextures; ++i)
    GlideCreateTexture(pixels.data(), c.sideOf[size_t(i)], c.sideOf[size_t(i)], palette.data(),
                       false);
  for (auto _ : st) {
    for (int32_t t : c.choices) {
      GlideBeginFrame();
      GlideSelectTexture(t);
    }
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSelections);
  GlideReset();
  platform::resetLibraries();
}

// The reference: per size, resident textures in a list, most recent first,
// and a map from texture to its place; a miss takes the back of its list.
void BM_ChurnListLru(benchmark::State& st) {
  const Churn& c = churn();
  std::unordered_map<int, std::list<int32_t>> lists;
  std::unordered_map<int32_t, std::list<int32_t>::iterator> where;
  std::vector<int32_t> address(kTextures, -1);
  uint32_t next = 0;
  const uint32_t memory = c.total / 4;
  for (int32_t i = 0; i < kTextures; ++i) {
    const uint32_t size = uint32_t(c.sideOf[size_t(i)] * c.sideOf[size_t(i)]);
    if (next < 0x200000 && next + size > 0x200000) next = 0x200000;
    if (next + size > memory) continue;
    address[size_t(i)] = int32_t(next);
    next += size;
    auto& l = lists[c.sideOf[size_t(i)]];
    l.push_back(i);
    where[i] = std::prev(l.end());
  }
  for (auto _ : st) {
    for (int32_t t : c.choices) {
      auto& l = lists[c.sideOf[size_t(t)]];
      auto it = where.find(t);
      if (it != where.end()) {
        l.splice(l.begin(), l, it->second);
        continue;
      }
      if (l.empty()) continue;
      const int32_t victim = l.back();
      l.pop_back();
      where.erase(victim);
      address[size_t(t)] = address[size_t(victim)];
      address[size_t(victim)] = -1;
      l.push_front(t);
      where[t] = l.begin();
    }
    benchmark::DoNotOptimize(address.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSelections);
}

BENCHMARK(BM_FrameGlide3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnListLru)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("VORANTIS_HEADLESS", "1", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
