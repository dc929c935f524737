// A fixed array of elements of one class whose free elements are chained
// through the elements' own list links. The pooled lists of that class take
// their elements from it and give them back, so no entity touches the heap
// during a mission. Elements are constructed once at Create and destroyed
// at Destroy; whoever takes one re-initialises it fully.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "client/util/debug_log.h"
#include "client/util/pooled_list.h"

// T derives from ListNode and is default-constructible.
template <class T>
class NodePool {
 public:
  NodePool() = default;
  ~NodePool() { Destroy(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Builds `capacity` elements and chains them in array order. When the
  // array cannot be had the pool stays empty and every request fails alike.
  void Create(int32_t capacity) {
    Destroy();
    if (capacity <= 0) return;
    elements_ = new (std::nothrow) T[static_cast<std::size_t>(capacity)];
    if (!elements_) {
      DebugPrint("NodePool: no memory for %d elements.\n", capacity);
      return;
    }
    capacity_ = capacity;
    for (int32_t i = capacity - 1; i >= 0; --i) free_.push(&elements_[i]);
  }

  // Lists built over this pool must be empty (or gone) by now: their
  // elements die with the array.
  void Destroy() {
    delete[] elements_;
    elements_ = nullptr;
    capacity_ = 0;
    free_.head = nullptr;
  }

  // The free list that the class's lists are constructed with.
  NodeFreeList* FreeList() { return &free_; }
  int32_t Capacity() const { return capacity_; }
  bool Owns(const T* element) const {
    // Compare addresses as integers: relational comparison of pointers into
    // different arrays is unspecified.
    const auto p = reinterpret_cast<uintptr_t>(element);
    const auto base = reinterpret_cast<uintptr_t>(elements_);
    return elements_ && p >= base && p < base + sizeof(T) * static_cast<std::size_t>(capacity_) &&
           (p - base) % sizeof(T) == 0;
  }

  // An element tagged alive in `list`, linked before `before` or at the tail;
  // null when the pool is exhausted.
  static T* New(PooledList<T>& list, T* before = nullptr) { return list.NewNode(before); }

  // Gives an element of `list` back. An element that is not alive in this
  // list (already given back, or another list's) is refused: pushing it on
  // the free list a second time would hand it out twice. So is a list over
  // another pool and an address outside this pool's array, which is checked
  // before the element is read at all.
  bool Delete(PooledList<T>& list, T* element) {
    const uint32_t alive = kNodeAliveTag | static_cast<uint32_t>(list.listId());
    if (!element || list.pool() != &free_ || !Owns(element) || element->tag != alive) {
      DebugPrint("NodePool: refused to free an element not alive in list %d.\n", list.listId());
      return false;
    }
    list.Remove(element);
    return true;
  }

 private:
  NodeFreeList free_;
  T* elements_ = nullptr;
  int32_t capacity_ = 0;
};
