// An in-place quicksort of an array of pointers whose order is decided by a
// member function of some object. Not stable.
#pragma once

#include <cstdint>
#include <utility>

// compare(a, b) < 0 puts a before b. The scans are bounded, so a comparison
// that is not a strict order cannot carry them out of the array.
template <class T, class C>
void QuickSortByMember(T** array, int32_t count, C* object, int (C::*compare)(T*, T*)) {
  int32_t low = 0;
  int32_t high = count - 1;
  // Recursing into the smaller part and looping on the larger bounds the
  // stack depth by log2(count).
  while (low < high) {
    T* pivot = array[low + (high - low) / 2];
    int32_t i = low;
    int32_t j = high;
    while (i <= j) {
      while (i < high && (object->*compare)(array[i], pivot) < 0) ++i;
      while (j > low && (object->*compare)(pivot, array[j]) < 0) --j;
      if (i <= j) {
        std::swap(array[i], array[j]);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      QuickSortByMember(array + low, j - low + 1, object, compare);
      low = i;
    } else {
      QuickSortByMember(array + i, high - i + 1, object, compare);
      high = j;
    }
  }
}
