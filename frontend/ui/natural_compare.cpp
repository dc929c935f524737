#include "frontend/ui/natural_compare.h"

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

bool numberStart(const char* p) {
  return digit(p[0]) || (p[0] == '-' && digit(p[1]));
}

}  // namespace

int NaturalCompare(const char* a, const char* b) {
  const char* pa = a ? a : "";
  const char* pb = b ? b : "";
  for (;;) {
    if (!*pa) return *pb ? -1 : 0;
    if (!*pb) return 1;
    if (!numberStart(pa)) {
      if (numberStart(pb)) return 1;  // text sorts after numbers
      if (*pa == *pb) {
        pa++;
        pb++;
        continue;
      }
      // Different characters decide, blanks included: letting a run of
      // blanks stand for another kind of blank before a number would make
      // keys equal that order differently against a third.
      return int(static_cast<signed char>(*pa)) - int(static_cast<signed char>(*pb));
    }
    if (!numberStart(pb)) return -1;
    int sign = 1;
    if (*pa == '-') {
      if (*pb != '-') return -1;
      pa++;
      pb++;
      sign = -1;
    } else if (*pb == '-') {
      return 1;
    }
    int za = 0, zb = 0;
    while (*pa == '0') {
      pa++;
      za++;
    }
    while (*pb == '0') {
      pb++;
      zb++;
    }
    while (digit(*pa) && *pa == *pb) {
      pa++;
      pb++;
    }
    if (digit(*pa) && digit(*pb)) {
      int d = *pa - *pb;
      int la = 0, lb = 0;
      while (digit(pa[la])) la++;
      while (digit(pb[lb])) lb++;
      if (la != lb) d = la - lb;
      return d * sign;
    }
    // A longer number is larger, and of two negative ones the smaller.
    if (digit(*pa)) return sign;
    if (digit(*pb)) return -sign;
    if (za != zb) return za - zb;  // more leading zeros sorts later
  }
}
