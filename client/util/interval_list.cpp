#include "client/util/interval_list.h"

#include <algorithm>

namespace {

// Whether [aLow, aHigh] and [bLow, bHigh] overlap or touch, in 64 bits so that
// ranges at the ends of the integers do not overflow.
bool joins(int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh) {
  return int64_t{aLow} <= int64_t{bHigh} + 1 && int64_t{bLow} <= int64_t{aHigh} + 1;
}

}  // namespace

void IntervalList::Insert(int32_t low, int32_t high) {
  if (low > high) std::swap(low, high);
  for (IntervalNode* node = ranges_.head(); node; node = PooledList<IntervalNode>::after(node)) {
    if (low >= node->low && high <= node->high) return;
    if (joins(low, high, node->low, node->high)) {
      node->low = std::min(node->low, low);
      node->high = std::max(node->high, high);
      IntervalNode* next = PooledList<IntervalNode>::after(node);
      while (next && joins(node->low, node->high, next->low, next->high)) {
        node->high = std::max(node->high, next->high);
        IntervalNode* gone = next;
        next = PooledList<IntervalNode>::after(next);
        ranges_.Remove(gone);
      }
      return;
    }
    if (node->low > high) {
      IntervalNode* added = ranges_.NewNode(node);
      added->low = low;
      added->high = high;
      return;
    }
  }
  IntervalNode* added = ranges_.NewNode();
  added->low = low;
  added->high = high;
}
