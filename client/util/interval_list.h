// A sorted list of disjoint closed integer ranges; ranges that overlap or
// touch are merged on insertion.
#pragma once

#include <cstdint>

#include "client/util/pooled_list.h"

struct IntervalNode : ListNode {
  int32_t low = 0;
  int32_t high = 0;
};

class IntervalList {
 public:
  void Insert(int32_t low, int32_t high);

  const PooledList<IntervalNode>& ranges() const { return ranges_; }

 private:
  PooledList<IntervalNode> ranges_;
};
