// The default stock (50 copies of each of 300 types) added to storage, with
// and without a bound list that records its rows, beside a std::map merge
// of the same sequence; the shop's marking of a 300-row market by the
// money beside a plain vector scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "frontend/screens/campaign/item_container.h"
#include "frontend/screens/module_shop.h"

namespace {

const bench::Pairs kPairs("Ours", "Map Vector");

constexpr int kTypes = 300;
constexpr int kCopies = 50;

// A row that holds the item it shows and counts ItemChanged calls; resizing and destroying do
// nothing.
struct Row : ItemRow {
  InventoryItem* Item() const override { return item; }
  void SetItem(InventoryItem* i) override { item = i; }
  void ItemChanged() override { changes++; }
  void Resize(int32_t, int32_t) override {}
  void Destroy() override {}
  InventoryItem* item = nullptr;
  int changes = 0;
};

// Keeps its rows in order, as a list box would.
class RecordingList : public ItemList {
 public:
  // Each new row is owned by made for the list's whole life, so the pointers in rows stay valid
  // even after Clear or Remove drops them.
  ItemRow* MakeRow(InventoryItem* item, int32_t, int32_t) override {
    made.push_back(std::make_unique<Row>());
    made.back()->item = item;
    return made.back().get();
  }
  void Clear() override { rows.clear(); }
  int32_t Count() const override { return int32_t(rows.size()); }
  ItemRow* RowAt(int32_t i) const override { return rows[size_t(i)]; }
  // at must lie in 0..Count(); the row goes before the one now at that position.
  void Insert(ItemRow* row, int32_t at) override { rows.insert(rows.begin() + at, row); }
  void Remove(ItemRow* row) override {
    // Erases every occurrence of the pointer, not just the first.
    rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
  }
  std::vector<ItemRow*> rows;
  std::vector<std::unique_ptr<Row>> made;
};

// 50 passes over types 1..300 give 15000 items, and each type recurs every 300 items rather than
// in a run.
std::vector<std::unique_ptr<ModuleItem>> stock() {
  std::vector<std::unique_ptr<ModuleItem>> items;
  for (int copy = 0; copy < kCopies; copy++) {
    for (int t = 1; t <= kTypes; t++) {
      const std::string name = "Module " + std::to_string(t);
      items.push_back(std::make_unique<ModuleItem>(t, 1 << (t % 9), name.c_str(), "M_TYPE",
                                                   100 + t, false, false, 0, 1, 1));
    }
  }
  return items;
}

// storage and list are rebuilt on every iteration, so their setup and teardown are timed along
// with the adds.
void addStock(benchmark::State& state, bool withList) {
  const auto items = stock();
  for (auto _ : state) {
    ItemContainer storage;
    RecordingList list;
    if (withList) storage.AttachList(&list);
    for (const auto& item : items) {
      // count is set before each Add so that every iteration offers one copy per item, whatever
      // earlier iterations left in it.
      item->count = 1;
      benchmark::DoNotOptimize(storage.Add(*item));
    }
    // list is declared after storage and so is destroyed first; detaching here keeps storage from
    // holding its address past that point.
    if (withList) storage.DetachList();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items.size()));
}

void BM_AddStockOurs(benchmark::State& state) { addStock(state, false); }
BENCHMARK(BM_AddStockOurs);

void BM_AddStockListOurs(benchmark::State& state) { addStock(state, true); }
BENCHMARK(BM_AddStockListOurs);

void BM_AddStockMap(benchmark::State& state) {
  const auto items = stock();
  for (auto _ : state) {
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<ModuleItem>> storage;
    for (const auto& item : items) {
      // operator[] inserts an empty pointer for a new key; the first sighting copies the item, and
      // later ones add one to the copy's count.
      auto& slot = storage[{item->kind, item->id}];
      if (slot) {
        slot->count += 1;
      } else {
        slot = std::make_unique<ModuleItem>(*item);
      }
    }
    benchmark::DoNotOptimize(storage.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items.size()));
}
BENCHMARK(BM_AddStockMap);

void BM_MarkMarketOurs(benchmark::State& state) {
  ItemContainer market;
  for (int t = 1; t <= kTypes; t++) {
    ModuleItem item(t, 16, ("Module " + std::to_string(t)).c_str(), "M_TYPE", 100 * t, false,
                    false, 0, 1, 1);
    market.Add(item);
  }
  int32_t money = 0;
  for (auto _ : state) {
    // money alternates between 10000 and 20000, so each call sees a different amount from the call
    // before.
    money = money == 10000 ? 20000 : 10000;
    MarkUnaffordable(market, money, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTypes);
}
BENCHMARK(BM_MarkMarketOurs);

void BM_MarkMarketVector(benchmark::State& state) {
  struct Plain {
    int32_t price;
    bool marked;
  };
  std::vector<Plain> market;
  for (int t = 1; t <= kTypes; t++) market.push_back({100 * t, false});
  int32_t money = 0;
  for (auto _ : state) {
    money = money == 10000 ? 20000 : 10000;
    // Prices run from 100 to 30000; at 10000, items 101..300 are marked, and at 20000 only
    // 201..300, so 100 marks flip on each pass.
    for (Plain& p : market) p.marked = p.price > money;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTypes);
}
BENCHMARK(BM_MarkMarketVector);

}  // namespace

BENCHMARK_MAIN();
