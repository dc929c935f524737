/*
 * Serves a text held wholly in memory, loaded from a file through SLAPI::FLOAD or copied from
 * caller bytes, one byte or one line at a time. GetChar and ReadLine advance the same cursor_ and
 * share bytesLeft_, so calls to them may be mixed. Both treat a zero byte as the end and set
 * bytesLeft_ to 0 there.
 */
#include "frontend/ui/mem_text_file.h"

#include <algorithm>
#include <cstring>

#include "client/util/slapi.h"

MemTextFile::MemTextFile(const char* fileName) {
  int32_t size = 0;
  if (fileName) buffer_ = SLAPI::FLOAD(fileName, &size);
  // A failed load or a size of 0 or less leaves bytesLeft_ at 0, so every read reports the end.
  if (buffer_ && size > 0) bytesLeft_ = uint32_t(size);
  cursor_ = buffer_.get();
}

MemTextFile::MemTextFile(const uint8_t* data, size_t size) {
  // One byte past the data is set to zero as a terminator.
  buffer_ = std::make_unique<uint8_t[]>(size + 1);
  if (size) std::memcpy(buffer_.get(), data, size);
  buffer_[size] = 0;
  bytesLeft_ = uint32_t(size);
  cursor_ = buffer_.get();
}

uint32_t MemTextFile::GetChar() {
  if (!buffer_ || bytesLeft_ == 0) return 0;
  const uint8_t c = *cursor_++;
  // A zero byte ends the data like the end of the file does.
  bytesLeft_ = c ? bytesLeft_ - 1 : 0;
  return c;
}

bool MemTextFile::ReadLine(char* destination, int32_t maximum) {
  if (!destination || maximum < 2) return false;
  if (!buffer_ || bytesLeft_ == 0) {
    destination[0] = 0;
    return false;
  }
  // At most maximum - 1 bytes are taken, which leaves room for the terminator: maximum 80 with 200
  // bytes left reads up to 79.
  const size_t limit = std::min<size_t>(bytesLeft_, size_t(maximum) - 1);
  const char* from = reinterpret_cast<const char*>(cursor_);
  size_t n = strnlen(from, limit);
  const bool zero = n < limit;
  if (const void* lf = std::memchr(from, '\n', n)) {
    // n is cut to end just after the line feed: for "ab\ncd", n becomes 3.
    n = size_t(static_cast<const char*>(lf) - from) + 1;
  } else if (zero) {
    bytesLeft_ = 0;  // the data ends at the zero byte
  }
  std::memcpy(destination, from, n);
  destination[n] = 0;
  cursor_ += n;
  if (bytesLeft_) bytesLeft_ -= uint32_t(n);
  // A zero byte at the cursor gives n 0, so no line is counted.
  if (n == 0) return false;
  lineCount_++;
  return true;
}

char* MemTextFile::GetLine(char* destination, int32_t maximum) {
  if (!buffer_) return nullptr;
  return ReadLine(destination, maximum) ? destination : nullptr;
}
