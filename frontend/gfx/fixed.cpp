/*
 * Implements the 16.16 operations by widening to 64 bits. Every division goes through divide,
 * which handles a zero divisor, and saturate, which clamps the result to 32 bits; only ZVG_fixMul
 * wraps instead.
 */
#include "frontend/gfx/fixed.h"

#include <limits>

namespace {

int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Quotient truncated toward zero; a zero divisor gives the extreme of the
// dividend's sign (0 for 0 / 0).
int32_t divide(int64_t n, int64_t d) {
  if (d == 0)
    return n > 0   ? std::numeric_limits<int32_t>::max()
           : n < 0 ? std::numeric_limits<int32_t>::min()
                   : 0;
  return saturate(n / d);
}

}  // namespace

ZVGFix ZVG_fixMul(ZVGFix a, ZVGFix b) {
  // Wraps like the 32-bit register result it stands for.
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>((int64_t{a} * b + 0x8000) >> 16)));
}

ZVGFix ZVG_fixDiv(ZVGFix a, ZVGFix b) {
  // Scaling the dividend by 65536 keeps the quotient in 16.16. For example, 1.0 / 3.0 is
  // 0x100000000 / 0x30000 = 0x5555.
  return divide(int64_t{a} * 65536, b);
}

ZVGFix ZVG_fixDivSplit(ZVGFix a, ZVGFix b) {
  if (b == 0) return divide(a, 0);
  bool negative = (a < 0) != (b < 0);
  uint64_t n = a < 0 ? uint64_t(-int64_t{a}) : uint64_t(a);
  uint64_t d = b < 0 ? uint64_t(-int64_t{b}) : uint64_t(b);
  // Divides the magnitudes in two steps, first with 4 extra bits and then 12 more from the
  // remainder. Since r < d, low is always under 4096. For 1.0 / 3.0: q = 5, r = 0x10000, low =
  // 0x555, so the result is 0x5555, the same as ZVG_fixDiv.
  uint64_t q = (n * 16) / d;
  uint64_t r = (n * 16) % d;
  uint64_t low = ((r << 12) / d) & 0xFFF;
  int64_t result = static_cast<int64_t>((q << 12) + low);
  return saturate(negative ? -result : result);
}

int32_t ZVG_mulDiv(int32_t a, int32_t b, int32_t c) {
  return divide(int64_t{a} * b, c);
}

int32_t ZVG_crossSign(int32_t a, int32_t b, int32_t c, int32_t d) {
  return int64_t{c} * b - int64_t{a} * d >= 0 ? 1 : 0;
}
