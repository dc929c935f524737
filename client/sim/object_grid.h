// The broad phase of object-to-object collision: a 128 x 128 grid of buckets
// over the map (cells 2048 world units wide), each a pooled list of grid
// entries, plus one overflow list for entries that belong to no cell. A
// search looks at the object's own bucket, the overflow list and the buckets
// within 400 units of it: at most ten short lists instead of every pair.
#pragma once

#include <cstdint>
#include <new>

#include "client/sim/node_pool.h"
#include "client/sim/pool_sizes.h"
#include "client/util/pooled_list.h"

inline constexpr int32_t kGridSide = 128;
inline constexpr int32_t kGridCells = kGridSide * kGridSide;
inline constexpr int32_t kGridCellWidth = 2048;
inline constexpr int32_t kGridOrigin = 0x20000;
inline constexpr int32_t kGridNeighbourReach = 400;
inline constexpr int32_t kGridOverflowCell = -1;
// The own bucket, the overflow list and up to eight more.
inline constexpr int32_t kGridMaxNeighbourLists = 10;

// Cell of a point: ((x + 0x20000) / 2048, (z + 0x20000) / 2048), each clamped
// to 0..127, as z * 128 + x.
int32_t GridCellOf(int32_t x, int32_t z);

// The cells a search from (x, z) looks at, the point's own cell first, then
// those of the points 400 units away in the order (+x), (-x), (+z), (-z),
// (+x+z), (+x-z), (-x+z), (-x-z), each once. Returns how many (1..9).
int32_t GridNeighbourCells(int32_t x, int32_t z, int32_t cells[9]);

// What the collision filter needs to know of either object.
struct GridFilterInfo {
  bool hasDrive = false;
  int32_t type = 0;
  int32_t team = 0;
  uint32_t motionFlags = 0;
  // Riding on a carrier.
  bool attached = false;
};

enum class GridFilterResult {
  kSkip,
  kTest,
  // Test, and report the top of the other object as the collision top height
  // so that walkers can stand on it.
  kTestTop,
};

// Which neighbours a moving object tests for contact.
GridFilterResult GridCollisionFilter(const GridFilterInfo& mover, const GridFilterInfo& other);

// The list part of a grid entry. The entry class itself (the collision
// cylinder and its tests) derives from this and supplies what the grid asks
// of it:
//   using Object = ...;                    the class of the objects it stands for
//   static int32_t ObjectX(const Object&), ObjectZ(const Object&);
//   static int32_t ObjectId(const Object&);
//   static GridFilterInfo FilterInfo(const Object&);
//   static void ClearCollision(Object&);   collided flag, collider, top height
//   void Init();                           set up once cell and object are set
//   bool Test(Object& mover, bool top);    neighbour test; records the contact
//   bool Overlaps(const Object& mover);    plain overlap test
//   void Step();                           per-frame step
template <class Object>
struct GridEntryBase : ListNode {
  int32_t cell = kGridOverflowCell;
  // 0 = inactive: never found and never re-filed.
  uint8_t active = 0;
  Object* object = nullptr;
};

template <class Entry>
class ObjectGrid {
 public:
  using Object = typename Entry::Object;
  using List = PooledList<Entry>;

  ObjectGrid() = default;
  ~ObjectGrid() { Shutdown(); }
  ObjectGrid(const ObjectGrid&) = delete;
  ObjectGrid& operator=(const ObjectGrid&) = delete;

  // The entry pool and every list; a list that cannot be allocated stays
  // missing, and entries for its cell are refused.
  void Init(int32_t capacity = kGridEntryCapacity) {
    Shutdown();
    pool_.Create(capacity);
    buckets_ = new (std::nothrow) List*[kGridCells];
    if (buckets_) {
      for (int32_t i = 0; i < kGridCells; ++i) buckets_[i] = newList();
    }
    overflow_ = newList();
  }

  // Returns every entry to the pool, then frees the lists and the pool.
  void Shutdown() {
    if (buckets_) {
      for (int32_t i = 0; i < kGridCells; ++i) delete buckets_[i];
      delete[] buckets_;
      buckets_ = nullptr;
    }
    delete overflow_;
    overflow_ = nullptr;
    pool_.Destroy();
  }

  static int32_t CellOf(int32_t x, int32_t z) { return GridCellOf(x, z); }

  // An entry for the object in the bucket of its position; null when the
  // pool is exhausted (the object then simply takes no part in collision).
  Entry* Insert(Object* object) {
    if (!object) return nullptr;
    const int32_t cell = CellOf(Entry::ObjectX(*object), Entry::ObjectZ(*object));
    List* bucket = listOf(cell);
    if (!bucket) return nullptr;
    Entry* entry = NodePool<Entry>::New(*bucket);
    if (!entry) return nullptr;
    entry->cell = cell;
    entry->object = object;
    entry->active = 1;
    entry->Init();
    return entry;
  }

  void Remove(Entry* entry) {
    if (!entry) return;
    List* list = listOf(entry->cell);
    if (!list || !pool_.Delete(*list, entry)) {
      DebugPrint("ObjectGrid: refused to remove an entry that is not in the grid.\n");
    }
  }

  // Re-files an active entry whose object has moved to another cell. An
  // entry in the overflow list stays there: it was put there to be seen
  // from everywhere.
  void Update(Entry* entry) {
    if (!entry || !entry->active || entry->cell < 0) return;
    const int32_t cell = CellOf(Entry::ObjectX(*entry->object), Entry::ObjectZ(*entry->object));
    if (cell != entry->cell) refile(entry, cell);
  }

  void MoveToOverflow(Entry* entry) {
    if (!entry || entry->cell < 0) return;
    refile(entry, kGridOverflowCell);
  }

  // Every entry's per-frame step, bucket by bucket and then the overflow
  // list; a step may remove its own entry or the next one.
  void StepAll() {
    if (buckets_) {
      for (int32_t i = 0; i < kGridCells; ++i) stepList(buckets_[i]);
    }
    stepList(overflow_);
  }

  // True when the object is in contact with a neighbour; the entry's test
  // records the contact (collider, collided flag, top height) on the object.
  bool CollideNeighbours(Object& object, int32_t ignoreId) {
    Entry::ClearCollision(object);
    const GridFilterInfo self = Entry::FilterInfo(object);
    return search(object, ignoreId, [&](Entry& e) {
             switch (GridCollisionFilter(self, Entry::FilterInfo(*e.object))) {
               case GridFilterResult::kSkip:
                 return false;
               case GridFilterResult::kTest:
                 return e.Test(object, false);
               case GridFilterResult::kTestTop:
                 return e.Test(object, true);
             }
             return false;
           }) != nullptr;
  }

  // The first neighbour entry the object overlaps, without the type filter.
  bool FindCollision(Object& object, Entry** found, int32_t ignoreId) {
    Entry* e = search(object, ignoreId, [&](Entry& entry) { return entry.Overlaps(object); });
    if (found) *found = e;
    return e != nullptr;
  }

  // The lists a search from (x, z) walks, in order; missing lists left out.
  int32_t NeighbourLists(int32_t x, int32_t z, List* out[kGridMaxNeighbourLists]) {
    int32_t cells[9];
    const int32_t n = GridNeighbourCells(x, z, cells);
    int32_t count = 0;
    if (List* own = listOf(cells[0])) out[count++] = own;
    if (overflow_) out[count++] = overflow_;
    for (int32_t i = 1; i < n; ++i) {
      if (List* l = listOf(cells[i])) out[count++] = l;
    }
    return count;
  }

  // The list of a cell, kGridOverflowCell for the overflow list; null when
  // missing or out of range.
  List* listOf(int32_t cell) const {
    if (cell == kGridOverflowCell) return overflow_;
    if (cell < 0 || cell >= kGridCells || !buckets_) return nullptr;
    return buckets_[cell];
  }

  NodePool<Entry>& Pool() { return pool_; }

 private:
  List* newList() { return new (std::nothrow) List(kGridEntryListId, pool_.FreeList()); }

  // Unlink and link at the tail of the new list. Every list shares the one
  // free list, which is last in, first out, so taking a node right after
  // giving one back hands out that same entry with its fields intact.
  void refile(Entry* entry, int32_t cell) {
    List* from = listOf(entry->cell);
    List* to = listOf(cell);
    if (!from || !to) return;
    from->Remove(entry);
    Entry* again = to->NewNode();
    (void)again;  // always `entry`, see above
    entry->cell = cell;
  }

  static void stepList(List* list) {
    if (!list) return;
    list->First();
    while (Entry* e = list->Next()) e->Step();
  }

  // Walks the neighbour lists from their heads and returns the first entry
  // that passes the skip rules and `hit`. A test may remove entries (a
  // crushed defence despawns): the walk reads the next link only after the
  // test, leaves a list whose current entry was given back, and never takes
  // more steps than there are entries, so it always ends.
  template <class Hit>
  Entry* search(Object& object, int32_t ignoreId, Hit hit) {
    List* lists[kGridMaxNeighbourLists];
    const int32_t n = NeighbourLists(Entry::ObjectX(object), Entry::ObjectZ(object), lists);
    const uint32_t alive = kNodeAliveTag | static_cast<uint32_t>(kGridEntryListId);
    for (int32_t i = 0; i < n; ++i) {
      int32_t budget = pool_.Capacity();
      for (Entry* e = lists[i]->head(); e && budget-- > 0;) {
        const bool skip =
            !e->active || e->object == &object || Entry::ObjectId(*e->object) == ignoreId;
        if (!skip && hit(*e)) return e;
        e = (e->tag == alive) ? List::after(e) : nullptr;
      }
    }
    return nullptr;
  }

  NodePool<Entry> pool_;
  List** buckets_ = nullptr;
  List* overflow_ = nullptr;
};
