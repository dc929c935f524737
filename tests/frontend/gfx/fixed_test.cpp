/*
 * Checks the 16.16 fixed-point helpers against worked values: multiplication rounds, division
 * truncates toward zero, and a zero divisor or an out-of-range result saturates. A split division
 * must agree with plain division wherever the quotient fits. The cross-product sign test must stay
 * right even when its products need 64 bits.
 */
#include <gtest/gtest.h>

#include <climits>

#include "frontend/gfx/fixed.h"

namespace {

// One row of operands, with the expected product ZVG_fixMul(a, b) and the expected quotient
// ZVG_fixDiv(a, b).
struct FixCase {
  int32_t a, b, mul, div;
};

// In the table, 1 * 0x8000 is 0x8000 raw; adding half an ulp gives 0x10000, which shifts down to
// 1. With -1 the sum is exactly 0, so a half rounds up, not away from zero.
TEST(FixedPoint, MultiplyRoundsAndDivideTruncates) {
  const FixCase cases[] = {
      {0x18000, 0x18000, 0x24000, 0x10000},  // 1.5 * 1.5 = 2.25
      {1, 0x8000, 1, 2},                     // half an ulp rounds up
      {0x10000, 0x30000, 0x30000, 0x5555},   // 1 / 3 truncated
      {-0x18000, 0x18000, -0x24000, -0x10000},
      {-0x10000, 0x30000, -0x30000, -0x5555},  // toward zero, not down
      {-1, 0x8000, 0, -2},                     // -0.5 ulp rounds toward +inf
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(ZVG_fixMul(c.a, c.b), c.mul);
    EXPECT_EQ(ZVG_fixDiv(c.a, c.b), c.div);
  }
}

TEST(FixedPoint, SplitDivisionMatchesPlainDivisionForPositiveOperands) {
  const int32_t as[] = {0, 1, 0x10000, 0x12345, 0x7FFFFF, 100 << 16};
  const int32_t bs[] = {1, 3, 0x10000, 0x30000, 0x7FFF, 12345};
  for (int32_t a : as) {
    for (int32_t b : bs) {
      int64_t q = (int64_t{a} << 16) / b;
      // Skips pairs whose quotient saturates, so only in-range results are compared. For example,
      // (100 << 16) / 1 is 100 << 32, which is skipped.
      if (q > INT32_MAX) continue;
      EXPECT_EQ(ZVG_fixDivSplit(a, b), ZVG_fixDiv(a, b)) << a << " / " << b;
    }
  }
  EXPECT_EQ(ZVG_fixDivSplit(-0x10000, 0x30000), -0x5555);
}

// A zero divisor saturates toward the numerator's sign, and 0 / 0 gives 0.
TEST(FixedPoint, ZeroDivisorAndOverflowSaturate) {
  EXPECT_EQ(ZVG_fixDiv(5, 0), INT32_MAX);
  EXPECT_EQ(ZVG_fixDiv(-5, 0), INT32_MIN);
  EXPECT_EQ(ZVG_fixDiv(0, 0), 0);
  EXPECT_EQ(ZVG_fixDivSplit(7, 0), INT32_MAX);
  EXPECT_EQ(ZVG_mulDiv(3, 4, 0), INT32_MAX);
  EXPECT_EQ(ZVG_fixDiv(INT32_MAX, 1), INT32_MAX);  // quotient beyond 32 bits
  EXPECT_EQ(ZVG_mulDiv(INT32_MIN, -1, 1), INT32_MAX);
}

// ZVG_crossSign gives 1 when c*b - a*d is zero or positive, and 0 when it is negative. In the last
// case 0x40000000 * 4 is 2^32, which is past 32 bits.
TEST(FixedPoint, MulDivAndCrossSign) {
  EXPECT_EQ(ZVG_mulDiv(100000, 100000, 3), INT32_MAX);  // 3333333333 saturates
  EXPECT_EQ(ZVG_mulDiv(70000, 70000, 70000), 70000);    // product beyond 32 bits
  EXPECT_EQ(ZVG_mulDiv(-7, 2, 4), -3);
  EXPECT_EQ(ZVG_crossSign(1, 2, 2, 4), 1);                    // c*b - a*d = 0
  EXPECT_EQ(ZVG_crossSign(1, 1, 0, 1), 0);                    // -1
  EXPECT_EQ(ZVG_crossSign(0x40000000, 4, 0x40000000, 3), 1);  // needs 64 bits
}

}  // namespace
