// The lists' ordering beside references doing the same work: 100,000 random
// keys sorted in natural order, by glibc's strverscmp and by strcmp; 500 rows
// inserted in order into a list box, laid out after each insert, beside the
// same keys put into a std::multiset and laid out once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "frontend/ui/gadget.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/natural_compare.h"

namespace {

const bench::Pairs kPairs("Ours", "Strverscmp Strcmp Multiset");

// Keys as the data files have them: words, numbers with and without leading
// zeros, a few negative, joined by blanks.
std::vector<std::string> makeKeys(size_t n, uint32_t seed) {
  uint32_t s = seed;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return s >> 16;
  };
  static const char* const kWords[] = {"Medium", "Canopy", "x", "abc", "Track", "pod", "Raven"};
  std::vector<std::string> keys;
  keys.reserve(n);
  for (size_t i = 0; i < n; i++) {
    std::string k;
    for (uint32_t parts = 1 + next() % 3; parts > 0; parts--) {
      if (!k.empty()) k += ' ';
      if (next() % 2) {
        if (next() % 8 == 0) k += '-';
        if (next() % 4 == 0) k += '0';
        k += std::to_string(next() % 1000);
      } else {
        k += kWords[next() % 7];
      }
    }
    keys.push_back(std::move(k));
  }
  return keys;
}

template <typename Less>
void sortKeys(benchmark::State& state, Less less) {
  const std::vector<std::string> keys = makeKeys(100000, 7);
  std::vector<const char*> base;
  for (const std::string& k : keys) base.push_back(k.c_str());
  std::vector<const char*> work;
  for (auto _ : state) {
    work = base;
    std::sort(work.begin(), work.end(), less);
    benchmark::DoNotOptimize(work.data());
  }
}

void BM_SortKeys_Ours(benchmark::State& state) {
  sortKeys(state, [](const char* a, const char* b) { return NaturalCompare(a, b) < 0; });
}

void BM_SortKeys_Strverscmp(benchmark::State& state) {
  sortKeys(state, [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
}

void BM_SortKeys_Strcmp(benchmark::State& state) {
  sortKeys(state, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

int32_t byName(Gadget* a, Gadget* b) {
  return NaturalCompare(a->Name(), b->Name());
}

constexpr int32_t kRowHeight = 14;

// Row gadgets are made outside the timing, as the list's users make them.
void BM_ListInsert_Ours(benchmark::State& state) {
  const std::vector<std::string> keys = makeKeys(500, 11);
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = new ListBox("list", 200, 300);
    std::vector<Gadget*> rows;
    for (const std::string& k : keys) {
      rows.push_back(new Gadget(k.c_str()));
      rows.back()->SetSize(180, kRowHeight);
    }
    state.ResumeTiming();
    for (Gadget* r : rows) list->AddItem(r, byName);
    benchmark::DoNotOptimize(list->ItemAt(499)->GetY());
    state.PauseTiming();
    list->Destroy();
    FlushDestroyedGadgets();
    state.ResumeTiming();
  }
}

void BM_ListInsert_Multiset(benchmark::State& state) {
  const std::vector<std::string> keys = makeKeys(500, 11);
  std::vector<int32_t> ys;
  for (auto _ : state) {
    std::multiset<std::string, NaturalLess> set;
    for (const std::string& k : keys) set.insert(k);
    ys.clear();
    int32_t y = 0;
    for (auto it = set.begin(); it != set.end(); ++it, y += kRowHeight) ys.push_back(y);
    benchmark::DoNotOptimize(ys.data());
  }
}

BENCHMARK(BM_SortKeys_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortKeys_Strverscmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortKeys_Strcmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInsert_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListInsert_Multiset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
