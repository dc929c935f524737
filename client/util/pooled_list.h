// Tagged intrusive lists. Every collection of the simulation is a PooledList:
// its nodes begin with a ListNode header and come either from a pool's free
// list (fixed capacity, no heap use during play) or from the heap. The tag of
// each node says whether it is in a list, and of which, or has been given
// back; it makes a node that is removed twice or from the wrong list harmless.
#pragma once

#include <cstdint>

#include "client/util/debug_log.h"

inline constexpr uint32_t kNodeAliveTag = 0x7EF10000;
inline constexpr uint32_t kNodeFreedTag = 0x1ED30000;

// List ids of the core; the simulation's pools use ids of their own.
inline constexpr int32_t kProfilerListId = 3;
inline constexpr int32_t kDefaultListId = 38;
inline constexpr int32_t kTimedMessageListId = 40;

struct ListNode {
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  uint32_t tag = 0;
};

// The free list of a pool of nodes, chained through the nodes' next words.
// Last in, first out.
struct NodeFreeList {
  ListNode* head = nullptr;

  void push(ListNode* node) {
    node->prev = nullptr;
    node->next = head;
    head = node;
  }
  ListNode* pop() {
    ListNode* node = head;
    if (node) head = node->next;
    return node;
  }
};

// T derives from ListNode and is default-constructible when the list has no
// pool.
template <class T>
class PooledList {
 public:
  explicit PooledList(int32_t listId = kDefaultListId, NodeFreeList* pool = nullptr)
      : listId_(listId), pool_(pool) {}
  ~PooledList() { Clear(); }
  PooledList(const PooledList&) = delete;
  PooledList& operator=(const PooledList&) = delete;

  // A node tagged alive, linked before `before` or at the tail; null when the
  // pool is empty.
  T* NewNode(T* before = nullptr) {
    T* node;
    if (pool_) {
      node = static_cast<T*>(pool_->pop());
      if (!node) return nullptr;
    } else {
      node = new T();
    }
    Link(node, before);
    return node;
  }

  // Unlinks the node and gives it back to the pool (or frees it), tagged freed.
  // A node that is not alive in this list is refused.
  void Remove(T* node) {
    if (!node || node->tag != (kNodeAliveTag | static_cast<uint32_t>(listId_))) {
      DebugPrint("Pooled list %d: refused to remove a node that is not in it.\n", listId_);
      return;
    }
    if (cursor_ == node) cursor_ = static_cast<T*>(node->next);
    if (node->prev) {
      node->prev->next = node->next;
    } else {
      first_ = static_cast<T*>(node->next);
    }
    if (node->next) {
      node->next->prev = node->prev;
    } else {
      last_ = static_cast<T*>(node->prev);
    }
    --count_;
    node->tag = kNodeFreedTag | static_cast<uint32_t>(listId_);
    if (pool_) {
      pool_->push(node);
    } else {
      delete node;
    }
  }

  void Clear() {
    while (first_) Remove(first_);
    cursor_ = nullptr;
  }

  // Starts a walk at the first node; returns the node count.
  int32_t First() {
    cursor_ = first_;
    return count_;
  }
  // The node at the cursor, advancing the cursor; null at the end. Removing
  // the returned node, or the one after it, keeps the walk valid.
  T* Next() {
    T* node = cursor_;
    if (node) cursor_ = static_cast<T*>(node->next);
    return node;
  }
  // The walk of the default list's key and value nodes.
  bool Next(intptr_t* value, intptr_t* key) requires requires(T t) {
    t.key;
    t.value;
  }
  {
    T* node = Next();
    if (!node) return false;
    if (value) *value = node->value;
    if (key) *key = node->key;
    return true;
  }

  T* head() const { return first_; }
  T* tail() const { return last_; }
  static T* after(const T* node) { return static_cast<T*>(node->next); }
  static T* before(const T* node) { return static_cast<T*>(node->prev); }
  int32_t count() const { return count_; }
  int32_t listId() const { return listId_; }
  NodeFreeList* pool() const { return pool_; }
  T* cursor() const { return cursor_; }

 private:
  void Link(T* node, T* before) {
    node->tag = kNodeAliveTag | static_cast<uint32_t>(listId_);
    if (before) {
      node->next = before;
      node->prev = before->prev;
      if (before->prev) {
        before->prev->next = node;
      } else {
        first_ = node;
      }
      before->prev = node;
    } else {
      node->next = nullptr;
      node->prev = last_;
      if (last_) {
        last_->next = node;
      } else {
        first_ = node;
      }
      last_ = node;
    }
    ++count_;
  }

  T* first_ = nullptr;
  T* last_ = nullptr;
  int32_t listId_;
  int32_t count_ = 0;
  NodeFreeList* pool_;
  T* cursor_ = nullptr;
};

// The node of the default list: a key and a value.
struct KeyValueNode : ListNode {
  intptr_t key = 0;
  intptr_t value = 0;
};
