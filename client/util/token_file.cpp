#include "client/util/token_file.h"

#include <cstring>

#include "client/util/load_file.h"

TokenFile::TokenFile() = default;
TokenFile::~TokenFile() = default;

void TokenFile::Open(std::string_view name, bool compressedOnly) {
  Close();
  separator_ = ' ';
  int32_t size = 0;
  data_ = LoadFile(name, &size, true, compressedOnly, false);
  if (data_ && size > 0) left_ = static_cast<size_t>(size);
}

void TokenFile::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  separator_ = ' ';
  data_ = std::make_unique<uint8_t[]>(size + 1);
  if (size > 0) std::memcpy(data_.get(), data, size);
  left_ = size;
}

void TokenFile::Close() {
  data_.reset();
  cursor_ = 0;
  left_ = 0;
  count_ = 0;
  linesRead_ = 0;
}

const char* TokenFile::ReadLine() {
  while (left_ > 0) {
    int taken = 0;
    bool ended = false;
    while (taken < kLineSize - 1) {
      if (left_ == 0 || data_[cursor_] == 0) {
        // A NUL ends the data as its end does.
        left_ = 0;
        ended = true;
        break;
      }
      char c = static_cast<char>(data_[cursor_++]);
      --left_;
      line_[taken++] = c;
      if (c == '\n') break;
    }
    line_[taken] = '\0';
    if (taken == 0 && ended) return nullptr;
    ++linesRead_;
    // A player's hand-edited last line often has no line feed; it is read
    // like any other.
    if (taken == 1 && line_[0] == '\n') continue;
    return line_;
  }
  return nullptr;
}

int TokenFile::NextLine() {
  while (const char* line = ReadLine()) {
    if (SplitLine(line) > 0) return count_;
  }
  count_ = 0;
  return 0;
}

bool TokenFile::isSeparator(char c) const {
  switch (c) {
    case '\n':
    case '\r':
    case '\t':
    case ';':
    case ',':
    case '[':
    case ']':
      return true;
    default:
      return c == separator_;
  }
}

int TokenFile::SplitLine(const char* text) {
  count_ = 0;
  if (!text) return 0;
  const char* p = text;
  while (*p && *p != '#' && count_ < kMaxTokens) {
    if (isSeparator(*p)) {
      ++p;
      continue;
    }
    char* slot = tokens_[count_++];
    int length = 0;
    while (*p && *p != '#' && !isSeparator(*p) && length < kTokenSize - 1) slot[length++] = *p++;
    slot[length] = '\0';
  }
  return count_;
}

const char* TokenFile::Token(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  return tokens_[i];
}

char* StripQuotes(char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* start = text;
  if (*start == '"') ++start;
  if (length <= 1) return start;
  if (text[length - 1] == '"') text[length - 1] = '\0';
  return start;
}
