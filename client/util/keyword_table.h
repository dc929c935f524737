// Classifies a token against a keyword list: a number, a keyword, or neither.
#pragma once

#include <cstdint>

class KeywordTable {
 public:
  enum Result { kNoMatch = 0, kKeyword = 1, kNumber = 2 };

  KeywordTable() = default;
  explicit KeywordTable(const char* const* keywords) : keywords_(keywords) {}

  // A keyword list ends with a null pointer or an empty text.
  void Set(const char* const* keywords) { keywords_ = keywords; }
  const char* const* Keywords() const { return keywords_; }

  int Find(const char* token, int32_t* value) const { return Find(keywords_, token, value); }

  // kNumber with the value for a decimal number ("+" or "-" alone counts as
  // 0); kKeyword with the index for a keyword equal without regard to case;
  // kNoMatch otherwise, with the number of keywords in *value.
  static int Find(const char* const* keywords, const char* token, int32_t* value);

 private:
  const char* const* keywords_ = nullptr;
};
