// Interim: the tagged intrusive list of the client core is being added to
// client/util (pooled_list.h) in parallel. This stand-in offers the same
// names and calls that the pools and the object grid use; delete it and
// include client/util/pooled_list.h once that lands.
#pragma once

#include <cstdint>

#include "client/util/debug_log.h"

// Link stamps a node with this tag combined with the list id, and Remove with the freed tag.
// Remove accepts only a node whose tag shows it is alive in this very list.
inline constexpr uint32_t kNodeAliveTag = 0x7EF10000;
inline constexpr uint32_t kNodeFreedTag = 0x1ED30000;

struct ListNode {
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  uint32_t tag = 0;
};

// Last in, first out, chained through the nodes' next words.
struct NodeFreeList {
  ListNode* head = nullptr;

  // Only prev is cleared; pop leaves next stale, and Link overwrites both when the node is reused.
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

// T derives from ListNode.
template <class T>
class PooledList {
 public:
  // Without a pool, nodes come from new and go back through delete. With a pool, they are recycled
  // through the free list and never freed here.
  explicit PooledList(int32_t listId = 38, NodeFreeList* pool = nullptr)
      : listId_(listId), pool_(pool) {}
  ~PooledList() { Clear(); }
  PooledList(const PooledList&) = delete;
  PooledList& operator=(const PooledList&) = delete;

  T* NewNode(T* before = nullptr) {
    T* node;
    if (pool_) {
      // An empty pool makes NewNode return nullptr, so callers must check the result. A recycled
      // node keeps its T fields from its last use; only its links and tag are rewritten.
      node = static_cast<T*>(pool_->pop());
      if (!node) return nullptr;
    } else {
      node = new T();
    }
    Link(node, before);
    return node;
  }

  void Remove(T* node) {
    // Refuses null, a node of another list and a node already removed: each of these fails the tag
    // test, so a second Remove of the same node is only logged.
    if (!node || node->tag != (kNodeAliveTag | static_cast<uint32_t>(listId_))) {
      DebugPrint("Pooled list %d: refused to remove a node that is not in it.\n", listId_);
      return;
    }
    // Advancing the cursor lets a First/Next walk survive removing the node it would return next.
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

  // Rewinds the walk to the head and returns the count, so a caller can loop Next that many times
  // or until nullptr.
  int32_t First() {
    cursor_ = first_;
    return count_;
  }
  T* Next() {
    T* node = cursor_;
    if (node) cursor_ = static_cast<T*>(node->next);
    return node;
  }

  T* Head() const { return first_; }
  T* Tail() const { return last_; }
  static T* After(const T* node) { return static_cast<T*>(node->next); }
  int32_t Count() const { return count_; }
  int32_t ListId() const { return listId_; }
  NodeFreeList* Pool() const { return pool_; }
  T* Cursor() const { return cursor_; }

 private:
  void Link(T* node, T* before) {
    node->tag = kNodeAliveTag | static_cast<uint32_t>(listId_);
    // A given node inserts the new one just before it. Without one, the new node goes to the tail.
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
