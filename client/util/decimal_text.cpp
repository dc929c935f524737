/*
 * Converts decimal text to 32-bit integers. Both the strict whole-token check and the lenient
 * leading-number reading share one digit loop, which clamps at the limits instead of overflowing.
 */
#include "client/util/decimal_text.h"

namespace {

// Accumulates digits from text[pos]; stops at the first non-digit. Returns
// the position after the digits.
size_t accumulateDigits(std::string_view text, size_t pos, bool negative, int32_t* value) {
  int64_t magnitude = 0;
  // A negative number may reach one more than INT32_MAX, so "-2147483648" gives INT32_MIN exactly.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    magnitude = magnitude * 10 + (text[pos] - '0');
    // Clamping after every digit keeps magnitude at or below about 2^31 before the next step, so
    // the 64-bit arithmetic never overflows however many digits follow. For example, "99999999999"
    // yields 2147483647.
    if (magnitude > limit) magnitude = limit;
    ++pos;
  }
  *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return pos;
}

}  // namespace

bool parseDecimalToken(std::string_view token, int32_t* value) {
  if (token.empty()) return false;
  size_t pos = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    pos = 1;
  }
  int32_t result = 0;
  // Any character after the digits leaves pos short of the end, so the token is refused. A lone
  // sign has no digits, reaches the end at once and gives 0. On refusal, value is left untouched.
  if (accumulateDigits(token, pos, negative, &result) != token.size()) return false;
  if (value) *value = result;
  return true;
}

int32_t leadingDecimal(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int32_t result = 0;
  // Stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
  accumulateDigits(text, pos, negative, &result);
  return result;
}
