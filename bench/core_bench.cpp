// The message system, the pooled lists and the id registry on their hot
// paths, each beside a plain reference in the same run.
#include <benchmark/benchmark.h>

#include <list>
#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/util/pooled_list.h"

namespace {

// The name endings compared are "Send" and "Pooled" against the references "DirectCall" and "Std".
const bench::Pairs kPairs("Send Pooled", "DirectCall Std");

// The sum gives each handler call a side effect that cannot be dropped.
struct Receiver {
  MsgWord sum = 0;
};

// One handler for every message class. It adds the message kind and the first argument to the
// receiver's sum, and always returns 0.
MsgWord receive(void* object, int32_t kind, const MsgArgs& args) {
  auto* r = static_cast<Receiver*>(object);
  r->sum += kind + args[0];
  return 0;
}

// 2000 receivers in 25 classes, as a full game has them.
struct FullTable {
  FullTable() {
    MessageSystem::Init();
    for (int c = 1; c < MSG_LAST; ++c) MessageSystem::setHandler(c, receive);
    for (int i = 0; i < MessageSystem::kSlotCount; ++i) {
      handles.push_back(MessageSystem::Register(1 + i % 25, &receivers[i]));
    }
  }
  ~FullTable() {
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Register gets addresses into this array, so the array must outlive every handle.
  Receiver receivers[MessageSystem::kSlotCount];
  std::vector<int32_t> handles;
};

void BM_Send(benchmark::State& state) {
  FullTable table;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MessageSystem::Send(table.handles[i], MSG_QUERY, static_cast<MsgWord>(i)));
    // Stepping by 7 modulo the handle count visits handles out of order. With 2000 handles, which
    // 7 does not divide, every handle is reached before any repeats.
    i = (i + 7) % table.handles.size();
  }
}
BENCHMARK(BM_Send);

// Reference: the same handler called straight through a pointer.
void BM_DirectCall(benchmark::State& state) {
  FullTable table;
  MessageHandler handler = receive;
  benchmark::DoNotOptimize(handler);
  size_t i = 0;
  for (auto _ : state) {
    // The ten-word argument block is built on every pass, with i first and −1 in the rest.
    MsgArgs args{static_cast<MsgWord>(i), -1, -1, -1, -1, -1, -1, -1, -1, -1};
    benchmark::DoNotOptimize(handler(&table.receivers[i], MSG_QUERY, args));
    i = (i + 7) % table.handles.size();
  }
}
BENCHMARK(BM_DirectCall);

void BM_BroadcastToClass(benchmark::State& state) {
  FullTable table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MessageSystem::BroadcastToClass(MSG_AWARE, MSG_OBJECTGONE, 1));
  }
  // Each pass is counted as one item per slot.
  state.SetItemsProcessed(state.iterations() * MessageSystem::kSlotCount);
}
BENCHMARK(BM_BroadcastToClass);

void BM_BroadcastAll(benchmark::State& state) {
  FullTable table;
  for (auto _ : state) benchmark::DoNotOptimize(MessageSystem::BroadcastAll(MSG_OBJECTGONE, 1));
  state.SetItemsProcessed(state.iterations() * MessageSystem::kSlotCount);
}
BENCHMARK(BM_BroadcastAll);

struct Item : ListNode {
  int value = 0;
};

// Insert 1000 pooled nodes, walk them, remove every one.
void BM_PooledListCycle(benchmark::State& state) {
  // Exactly 1000 preallocated items are pushed into the free list, so the list takes its nodes
  // from this pool instead of the heap.
  std::vector<Item> storage(1000);
  NodeFreeList pool;
  for (Item& item : storage) pool.push(&item);
  PooledList<Item> list(15, &pool);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) list.NewNode()->value = i;
    int sum = 0;
    list.First();
    while (Item* item = list.Next()) sum += item->value;
    benchmark::DoNotOptimize(sum);
    while (list.head()) list.Remove(list.head());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PooledListCycle);

void BM_StdListCycle(benchmark::State& state) {
  std::list<int> list;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) list.push_back(i);
    int sum = 0;
    for (int v : list) sum += v;
    benchmark::DoNotOptimize(sum);
    while (!list.empty()) list.pop_front();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StdListCycle);

// Heap nodes, as the lists without a pool have them.
void BM_PooledListHeapCycle(benchmark::State& state) {
  // Built without a pool; the list's cost is compared with itself when it is given a pool.
  PooledList<Item> list;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) list.NewNode()->value = i;
    int sum = 0;
    list.First();
    while (Item* item = list.Next()) sum += item->value;
    benchmark::DoNotOptimize(sum);
    list.Clear();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PooledListHeapCycle);

void BM_IdFind(benchmark::State& state) {
  IdRegistry::Init();
  const int32_t count = static_cast<int32_t>(state.range(0));
  // Registers ids 1..count, each passed as its own second argument.
  for (int32_t id = 1; id <= count; ++id) IdRegistry::Add(id, id, 19);
  int32_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IdRegistry::Find(id));
    // The id cycles through 1..count, so with count = 100 it returns to 1 after 100.
    id = id % count + 1;
  }
  IdRegistry::Shutdown();
}
BENCHMARK(BM_IdFind)->Arg(100)->Arg(2000);

void BM_SendToId(benchmark::State& state) {
  FullTable table;
  IdRegistry::Init();
  for (int32_t i = 0; i < MessageSystem::kSlotCount; ++i)
    IdRegistry::Add(i + 1, table.handles[i], 19);
  int32_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IdRegistry::SendToId(id, MSG_QUERY, 1));
    id = id % MessageSystem::kSlotCount + 1;
  }
  IdRegistry::Shutdown();
}
BENCHMARK(BM_SendToId);

}  // namespace

BENCHMARK_MAIN();
