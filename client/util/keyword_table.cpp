/*
 * Decides whether a token is a decimal number, one of a table's keywords compared without regard
 * to case, or neither.
 */
#include "client/util/keyword_table.h"

#include <string_view>

#include "client/util/decimal_text.h"
#include "platform/os/path.h"

int KeywordTable::Find(const char* const* keywords, const char* token, int32_t* value) {
  int32_t index = 0;
  if (keywords) {
    while (keywords[index] && keywords[index][0] != '\0') ++index;
  }
  const int32_t keywordCount = index;
  int32_t number = 0;
  if (token && token[0] != '\0') {
    // Numbers are tried before keywords, so a keyword that parses as a decimal never matches as a
    // keyword.
    if (parseDecimalToken(token, &number)) {
      if (value) *value = number;
      return kNumber;
    }
    for (index = 0; index < keywordCount; ++index) {
      if (platform::equalsIgnoreCase(keywords[index], token)) {
        if (value) *value = index;
        return kKeyword;
      }
    }
  }
  // On no match, including a null or empty token, *value gets the keyword count.
  if (value) *value = keywordCount;
  return kNoMatch;
}
