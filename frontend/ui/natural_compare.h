// Natural order of keys: numbers inside the text compare by value, text
// sorts after numbers. It orders the combo box's item set, so it is a
// strict weak ordering over every byte string.
#pragma once

#include <string>

// Negative, 0 or positive; a null string counts as empty. Case-sensitive.
int NaturalCompare(const char* a, const char* b);

struct NaturalLess {
  bool operator()(const char* a, const char* b) const { return NaturalCompare(a, b) < 0; }
  bool operator()(const std::string& a, const std::string& b) const {
    return NaturalCompare(a.c_str(), b.c_str()) < 0;
  }
};
