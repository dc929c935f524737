/*
 * Tests PooledList, whose nodes come from a NodeFreeList and carry a tag made of the list's id and
 * an alive or freed flag. It also tests IntervalList, built on it, and QuickSortByMember. The
 * tests cover pool exhaustion, last-in-first-out reuse, refusing a double or foreign Remove, a
 * First/Next walk that survives removals, insertion before a node, merging of ranges, and sorting
 * through a member comparison.
 */
#include "client/util/pooled_list.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "client/util/interval_list.h"
#include "client/util/quick_sort.h"

namespace {

struct Item : ListNode {
  int value = 0;
};

// The tag ORs the list's id with the alive or freed flag, which is how a second Remove, or a
// Remove from a different list, is recognised and refused.
constexpr uint32_t alive(int32_t id) {
  return kNodeAliveTag | static_cast<uint32_t>(id);
}
constexpr uint32_t freed(int32_t id) {
  return kNodeFreedTag | static_cast<uint32_t>(id);
}

std::vector<int> values(PooledList<Item>& list) {
  std::vector<int> out;
  for (Item* i = list.head(); i; i = PooledList<Item>::after(i)) out.push_back(i->value);
  return out;
}

TEST(PooledList, PoolNodesCarryTheirListsTagsAndComeBackLastInFirstOut) {
  Item storage[2];
  NodeFreeList pool;
  // Pushing storage[1] and then storage[0] leaves storage[0] on top, so it is handed out first.
  pool.push(&storage[1]);
  pool.push(&storage[0]);
  PooledList<Item> list(15, &pool);

  Item* a = list.NewNode();
  Item* b = list.NewNode();
  EXPECT_EQ(a, &storage[0]);
  EXPECT_EQ(list.NewNode(), nullptr);  // pool exhausted
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(a->tag, alive(15));

  list.Remove(a);
  EXPECT_EQ(a->tag, freed(15));
  EXPECT_EQ(b->tag, alive(15));
  EXPECT_EQ(list.NewNode(), a);  // the most recently freed first
  EXPECT_EQ(a->tag, alive(15));
}

TEST(PooledList, RemovingTwiceOrFromAnotherListIsRefused) {
  Item storage[2];
  NodeFreeList pool;
  pool.push(&storage[0]);
  pool.push(&storage[1]);
  PooledList<Item> list(7, &pool);
  NodeFreeList otherPool;
  PooledList<Item> other(8, &otherPool);
  Item* a = list.NewNode();
  Item* b = list.NewNode();
  list.Remove(a);
  list.Remove(a);   // already given back: would push it on the pool twice
  other.Remove(b);  // not in that list
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(other.count(), 0);
  // After the refused calls a is on the pool only once, so it comes back once and the pool is then
  // empty; b stays in the list.
  EXPECT_EQ(list.NewNode(), a);
  EXPECT_EQ(list.NewNode(), nullptr);
}

TEST(PooledList, TheWalkSurvivesRemovingTheCurrentAndTheNextNode) {
  PooledList<Item> list;
  for (int v = 1; v <= 5; ++v) list.NewNode()->value = v;

  std::vector<int> seen;
  // First returns the node count, 5. Nodes were appended, so Next yields 1 to 5 from head to tail.
  EXPECT_EQ(list.First(), 5);
  while (Item* item = list.Next()) {
    seen.push_back(item->value);
    if (item->value == 2) {
      list.Remove(list.cursor());  // node 3, under the cursor: the cursor moves on
      list.Remove(item);
    }
  }
  // Node 3 was removed before the walk reached it, so 2 is followed directly by 4.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(values(list), (std::vector<int>{1, 4, 5}));
}

TEST(PooledList, InsertsBeforeANodeAndWalksKeysAndValues) {
  PooledList<KeyValueNode> list;
  KeyValueNode* last = list.NewNode();
  last->key = 2;
  last->value = 20;
  KeyValueNode* first = list.NewNode(last);
  first->key = 1;
  first->value = 10;
  EXPECT_EQ(list.head(), first);
  EXPECT_EQ(list.tail(), last);

  intptr_t value = 0, key = 0;
  list.First();
  // Next with pointers copies out the value and key, and returns false once past the last node.
  ASSERT_TRUE(list.Next(&value, &key));
  EXPECT_EQ(key, 1);
  EXPECT_EQ(value, 10);
  ASSERT_TRUE(list.Next(&value, &key));
  EXPECT_EQ(key, 2);
  EXPECT_FALSE(list.Next(&value, &key));
}

TEST(IntervalList, MergesOverlappingAndTouchingRanges) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> inserts;
    std::vector<std::pair<int32_t, int32_t>> result;
  };
  // Ranges are inclusive and merge when they overlap or touch: {1,4} and {5,9} merge because 5 is
  // 4 + 1, while {0,3} and {5,9} leave 4 uncovered.
  const Case cases[] = {
      {{{1, 4}, {10, 12}, {5, 9}}, {{1, 12}}},           // touching on both sides
      {{{1, 4}, {10, 12}, {2, 3}}, {{1, 4}, {10, 12}}},  // inside: nothing changes
      {{{10, 12}, {1, 4}}, {{1, 4}, {10, 12}}},          // kept sorted
      {{{1, 2}, {4, 5}, {7, 8}, {3, 7}}, {{1, 8}}},      // covers several
      {{{1, 2}, {20, 30}, {5, 6}}, {{1, 2}, {5, 6}, {20, 30}}},
      {{{5, 9}, {0, 3}}, {{0, 3}, {5, 9}}},  // a gap of one stays
      {{{INT32_MAX - 1, INT32_MAX}, {INT32_MIN, INT32_MIN + 1}},
       {{INT32_MIN, INT32_MIN + 1}, {INT32_MAX - 1, INT32_MAX}}},
  };
  for (const Case& c : cases) {
    IntervalList list;
    for (auto [low, high] : c.inserts) list.Insert(low, high);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (IntervalNode* n = list.ranges().head(); n; n = PooledList<IntervalNode>::after(n)) {
      got.emplace_back(n->low, n->high);
    }
    EXPECT_EQ(got, c.result);
  }
}

struct ByValue {
  int calls = 0;
  int Compare(Item* a, Item* b) {
    ++calls;
    return a->value - b->value;
  }
  int Always(Item*, Item*) { return -1; }  // no strict order at all
};

TEST(QuickSortByMember, SortsThroughTheMemberComparison) {
  std::vector<Item> items(200);
  std::vector<Item*> refs;
  for (size_t i = 0; i < items.size(); ++i) {
    // Multiplying by 7919 modulo 211 scatters the 200 values out of order.
    items[i].value = static_cast<int>((i * 7919) % 211);
    refs.push_back(&items[i]);
  }
  ByValue order;
  QuickSortByMember(refs.data(), static_cast<int32_t>(refs.size()), &order, &ByValue::Compare);
  for (size_t i = 1; i < refs.size(); ++i) EXPECT_LE(refs[i - 1]->value, refs[i]->value);

  // These calls only need to return: first a comparison with no strict order, then arrays of one
  // and zero elements.
  QuickSortByMember(refs.data(), static_cast<int32_t>(refs.size()), &order, &ByValue::Always);
  QuickSortByMember(refs.data(), 1, &order, &ByValue::Compare);
  QuickSortByMember(refs.data(), 0, &order, &ByValue::Compare);
}

}  // namespace
