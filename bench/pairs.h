// Side-by-side pairs of a benchmark program: ours and its reference are named
// alike but for one word, as BM_FillOurs/bpp:8 and BM_FillPixman/bpp:8. One
// Pairs object at namespace scope lists the words that mark our side and the
// words that mark a reference; they go into the program's context, where
// scripts/bench-pairs.py finds them to print each reference's time over ours.
// A reference without arguments pairs with every argument of ours.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

struct Pairs {
  // Space-separated words.
  Pairs(const char* ours, const char* references) {
    benchmark::AddCustomContext("ours", ours);
    benchmark::AddCustomContext("references", references);
  }
};

}  // namespace bench
