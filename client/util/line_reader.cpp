/*
 * Holds one whole copy of the data and hands out lines from it through a fixed line buffer that
 * each NextLine call overwrites.
 */
#include "client/util/line_reader.h"

#include <cstring>

#include "client/util/load_file.h"

LineReader::LineReader(std::string_view fileName) {
  int32_t size = 0;
  // Only the plain file is loaded, never its .CMP twin, and it comes from directories or libraries
  // alike.
  data_ = LoadFile(fileName, &size, false, false, false);
  if (data_ && size > 0) {
    cursor_ = data_.get();
    left_ = size;
  }
}

LineReader::LineReader(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  data_ = std::make_unique<uint8_t[]>(bytes.size());
  std::memcpy(data_.get(), bytes.data(), bytes.size());
  cursor_ = data_.get();
  left_ = static_cast<int64_t>(bytes.size());
}

const char* LineReader::NextLine() {
  int32_t stored = 0;
  while (left_ > 0) {
    uint8_t c = *cursor_++;
    --left_;
    if (c == '\n') {
      line_[stored] = '\0';
      ++lines_;
      return line_;
    }
    // Every byte below 32 is dropped, including tabs and carriage returns; bytes of 128 and above
    // are kept.
    if (c >= 32) {
      line_[stored++] = static_cast<char>(c);
      // Once 999 characters are stored the line is returned early, and the rest of that source
      // line comes back from the next call.
      if (stored == kLineSize - 1) {
        line_[stored] = '\0';
        ++lines_;
        return line_;
      }
    }
  }
  // Characters left after the last line feed are used up here and never returned.
  return nullptr;
}
