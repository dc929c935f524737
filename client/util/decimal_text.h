// Decimal numbers in tokens: values files, settings files and the command
// line are typed by players, so every conversion is defined for any input and
// saturates at the 32-bit limits.
#pragma once

#include <cstdint>
#include <string_view>

// Whether the whole token is a decimal number: an optional leading "+" or "-"
// followed only by digits. A lone sign counts and gives 0.
bool parseDecimalToken(std::string_view token, int32_t* value);

// The value of the leading sign and digits of a text, 0 when there are none
// (what atoi gives for a well-formed number).
int32_t leadingDecimal(std::string_view text);
