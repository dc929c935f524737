// Keys in natural order come from data files: any bytes, split into three
// keys at NUL bytes, must be ordered as a strict weak ordering (irreflexive,
// antisymmetric, transitive, with transitive equivalence).
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/ui/natural_compare.h"

namespace {

int sign(int v) {
  return (v > 0) - (v < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string keys[3];
  int k = 0;
  for (size_t i = 0; i < size && k < 3; i++) {
    if (data[i] == 0) {
      k++;
    } else {
      keys[k].push_back(char(data[i]));
    }
  }
  const char* s[3] = {keys[0].c_str(), keys[1].c_str(), keys[2].c_str()};
  for (int i = 0; i < 3; i++) {
    if (NaturalCompare(s[i], s[i]) != 0) __builtin_trap();
    for (int j = 0; j < 3; j++) {
      if (sign(NaturalCompare(s[i], s[j])) != -sign(NaturalCompare(s[j], s[i]))) __builtin_trap();
    }
  }
  for (int a = 0; a < 3; a++) {
    for (int b = 0; b < 3; b++) {
      for (int c = 0; c < 3; c++) {
        const int ab = sign(NaturalCompare(s[a], s[b])), bc = sign(NaturalCompare(s[b], s[c]));
        const int ac = sign(NaturalCompare(s[a], s[c]));
        if (ab < 0 && bc < 0 && ac >= 0) __builtin_trap();
        if (ab == 0 && bc == 0 && ac != 0) __builtin_trap();
        if (ab == 0 && ac != bc) __builtin_trap();
      }
    }
  }
  return 0;
}
