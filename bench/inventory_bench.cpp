// The default stock: 50 copies of each of 300 item types added to storage,
// unbound and bound to a list that records its rows, beside a std::map
// merging the same sequence by type.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "frontend/screens/campaign/item_container.h"

namespace {

const bench::Pairs kPairs("Ours OursListed", "Map");

constexpr int kTypes = 300;
constexpr int kCopies = 50;

struct Row : ItemRow {
  InventoryItem* Item() const override { return item; }
  void SetItem(InventoryItem* i) override { item = i; }
  void ItemChanged() override { updates++; }
  void Resize(int32_t, int32_t) override {}
  void Destroy() override {}
  InventoryItem* item = nullptr;
  int updates = 0;
};

class List : public ItemList {
 public:
  ItemRow* MakeRow(InventoryItem* item, int32_t, int32_t) override {
    made.push_back(std::make_unique<Row>());
    made.back()->item = item;
    return made.back().get();
  }
  void Clear() override { rows.clear(); }
  int32_t Count() const override { return int32_t(rows.size()); }
  ItemRow* RowAt(int32_t i) const override { return rows[size_t(i)]; }
  void Insert(ItemRow* row, int32_t at) override { rows.insert(rows.begin() + at, row); }
  void Remove(ItemRow* row) override { std::erase(rows, row); }
  std::vector<ItemRow*> rows;
  std::vector<std::unique_ptr<Row>> made;
};

std::vector<std::unique_ptr<InventoryItem>> prototypes() {
  std::vector<std::unique_ptr<InventoryItem>> types;
  for (int i = 1; i <= kTypes; i++) {
    const std::string name = "Module " + std::to_string(i);
    types.push_back(std::make_unique<ModuleItem>(i, 1 << (i % 6), name.c_str(), "M_X", 100, false,
                                                 false, 0, 1, 1));
  }
  return types;
}

void fill(benchmark::State& state, bool listed) {
  auto types = prototypes();
  for (auto _ : state) {
    ItemContainer storage;
    List list;
    if (listed) storage.AttachList(&list);
    for (const auto& type : types) {
      for (int copy = 0; copy < kCopies; copy++) {
        ModuleItem item = static_cast<const ModuleItem&>(*type);
        storage.Add(item);
      }
    }
    benchmark::DoNotOptimize(storage.TotalCount());
    storage.DetachList();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTypes * kCopies);
}

void BM_DefaultStockOurs(benchmark::State& state) { fill(state, false); }
BENCHMARK(BM_DefaultStockOurs);

void BM_DefaultStockOursListed(benchmark::State& state) { fill(state, true); }
BENCHMARK(BM_DefaultStockOursListed);

void BM_DefaultStockMap(benchmark::State& state) {
  auto types = prototypes();
  for (auto _ : state) {
    std::map<int32_t, std::unique_ptr<InventoryItem>> storage;
    for (const auto& type : types) {
      for (int copy = 0; copy < kCopies; copy++) {
        ModuleItem item = static_cast<const ModuleItem&>(*type);
        auto& slot = storage[item.id];
        if (slot) {
          static_cast<ModuleItem&>(*slot).count += item.count;
        } else {
          slot = std::make_unique<ModuleItem>(item);
        }
      }
    }
    benchmark::DoNotOptimize(storage.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTypes * kCopies);
}
BENCHMARK(BM_DefaultStockMap);

}  // namespace

BENCHMARK_MAIN();
