// 16.16 fixed-point arithmetic. Products and dividends are formed in 64 bits;
// a zero divisor or a quotient beyond 32 bits saturates instead of trapping.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

ZVGFix ZVG_fixMul(ZVGFix a, ZVGFix b);
ZVGFix ZVG_fixDiv(ZVGFix a, ZVGFix b);
ZVGFix ZVG_fixDivSplit(ZVGFix a, ZVGFix b);
int32_t ZVG_mulDiv(int32_t a, int32_t b, int32_t c);
// 1 when c*b - a*d is zero or positive.
int32_t ZVG_crossSign(int32_t a, int32_t b, int32_t c, int32_t d);
// Rounds a 16.16 value to a whole pixel.
inline int32_t ZVG_fixRound(ZVGFix v) {
  return static_cast<int32_t>((int64_t{v} + 0x8000) >> 16);
}
