/*
 * Checks NaturalCompare, a three-way string comparison in which digit runs compare by value and a
 * leading '-' makes them negative. Equal values with more leading zeros sort later, text sorts
 * after numbers, and null equals the empty string. The "B" before "a" and tab before space cases
 * match byte order. NaturalLess adapts the comparison for std::set. A second test uses
 * pseudo-random keys to check reflexivity, antisymmetry, transitivity and transitivity of
 * equivalence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frontend/ui/natural_compare.h"

namespace {

// Reduces a result to -1, 0 or 1 so that comparisons are checked by sign only.
int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(NaturalCompare, OrdersNumbersByValueAndTextAfterNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  const Case cases[] = {
      {"2 x", "10 x", -1}, {"a", "1", 1},      {"-5", "3", -1},     {"007", "7", 1},
      {"x 9", "x 10", -1}, {"abc", "abc", 0},  {"-5", "-3", -1},    {"-12", "-1", -1},
      {"-12", "-3", -1},   {"-00", "-5", 1},   {"0", "00", -1},     {"10", "9", 1},
      {nullptr, "", 0},    {nullptr, "a", -1}, {"a\t3", "a 3", -1}, {"B", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(NaturalCompare(c.a, c.b)), c.want) << (c.a ? c.a : "null") << " ~ " << c.b;
    // Each case is checked both ways, so swapping the arguments must flip the sign.
    EXPECT_EQ(sign(NaturalCompare(c.b, c.a)), -c.want) << c.b;
  }
  // The set orders pointers by their text: -5 first, 007 after 7, and numbers before text.
  std::set<const char*, NaturalLess> items{"10 x", "9 x", "007", "7", "-5", "abc"};
  std::vector<std::string> order(items.begin(), items.end());
  EXPECT_EQ(order, (std::vector<std::string>{"-5", "7", "007", "9 x", "10 x", "abc"}));
}

// Random keys of digits, '-', blanks and letters: every triple keeps the
// rules of a strict weak ordering.
TEST(NaturalCompare, IsAStrictWeakOrdering) {
  // A fixed-seed linear congruential generator gives the same keys on every run; only its upper
  // bits are returned.
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  // The doubled '0' and '-' make leading zeros and signs more frequent; sizeof minus 1 leaves out
  // the terminating NUL.
  const char alphabet[] = "0019-- \tabA";
  std::vector<std::string> keys;
  for (int i = 0; i < 400; i++) {
    std::string k;
    // Keys are 0 to 6 characters long, so empty keys are included.
    for (uint32_t n = next() % 7; n > 0; n--) k.push_back(alphabet[next() % (sizeof alphabet - 1)]);
    keys.push_back(k);
  }
  for (const std::string& a : keys) {
    ASSERT_EQ(NaturalCompare(a.c_str(), a.c_str()), 0) << a;
  }
  for (size_t i = 0; i < keys.size(); i++) {
    for (size_t j = 0; j < keys.size(); j++) {
      const int ij = sign(NaturalCompare(keys[i].c_str(), keys[j].c_str()));
      ASSERT_EQ(ij, -sign(NaturalCompare(keys[j].c_str(), keys[i].c_str())))
          << keys[i] << " / " << keys[j];
      // The third index steps by 7, which limits the work to about 400*400*58 triples.
      for (size_t k = 0; k < keys.size(); k += 7) {
        const int jk = sign(NaturalCompare(keys[j].c_str(), keys[k].c_str()));
        const int ik = sign(NaturalCompare(keys[i].c_str(), keys[k].c_str()));
        if (ij < 0 && jk < 0) {
          ASSERT_LT(ik, 0) << keys[i] << " < " << keys[j] << " < " << keys[k];
        }
        // Keys that compare equal must compare the same way against every third key.
        if (ij == 0) {
          ASSERT_EQ(ik, jk) << keys[i] << " ~ " << keys[j] << " vs " << keys[k];
        }
      }
    }
  }
}

}  // namespace
