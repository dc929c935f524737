// Reads a whole data file once and hands it out line by line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class LineReader {
 public:
  static constexpr int32_t kLineSize = 1000;

  // Loads the named file whole (resource libraries or loose files). A
  // missing file reads as empty.
  explicit LineReader(std::string_view fileName);
  // Reads from bytes already in memory, copied.
  explicit LineReader(std::span<const uint8_t> bytes);

  // The next line without its control characters (carriage returns, tabs
  // and the line feed are dropped), at most 999 characters of it; null at
  // the end. A last line without a closing line feed is not returned.
  const char* NextLine();

  int32_t linesRead() const { return lines_; }

 private:
  char line_[kLineSize] = {};
  int32_t lines_ = 0;
  const uint8_t* cursor_ = nullptr;
  int64_t left_ = 0;
  std::unique_ptr<uint8_t[]> data_;
};
