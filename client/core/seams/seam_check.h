// The start-up check of the seams: every table installed, and every entry
// of every table filled in. A table is a struct of pointers (to functions,
// to other tables, to objects); an entry left null is named by its table
// and its place in it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class SeamCheck {
 public:
  // Checks the table unless an earlier one was found wanting.
  template <class T>
  SeamCheck& Table(const char* name, const T* table) {
    static_assert(sizeof(T) % sizeof(void*) == 0, "a seam table holds pointers only");
    if (!missing_.empty()) return *this;
    if (!table) {
      missing_ = name;
      return *this;
    }
    constexpr size_t kEntries = sizeof(T) / sizeof(void*);
    for (size_t i = 0; i < kEntries; ++i) {
      uintptr_t word = 0;
      std::memcpy(&word, reinterpret_cast<const unsigned char*>(table) + i * sizeof(void*),
                  sizeof word);
      if (word == 0) {
        missing_ = std::string(name) + " (entry " + std::to_string(i + 1) + ")";
        return *this;
      }
    }
    return *this;
  }
  // A single seam that is a pointer or a flag.
  SeamCheck& Present(const char* name, bool present) {
    if (missing_.empty() && !present) missing_ = name;
    return *this;
  }
  // The first seam found wanting, or null. Kept until the next check
  // that finds one.
  const char* missing() const {
    if (missing_.empty()) return nullptr;
    static std::string last;
    last = missing_;
    return last.c_str();
  }

 private:
  std::string missing_;
};
