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
    // Up to a line feed (kept), a NUL or the end of the data (both end the
    // data), or a full line buffer.
    const uint8_t* from = data_.get() + cursor_;
    const size_t room = static_cast<size_t>(kLineSize - 1);
    const size_t limit = left_ < room ? left_ : room;
    size_t taken = 0;
    bool ended = false;
    while (taken < limit) {
      const uint8_t c = from[taken];
      if (c == 0) break;
      ++taken;
      if (c == '\n') break;
    }
    std::memcpy(line_, from, taken);
    cursor_ += taken;
    left_ -= taken;
    const bool newline = taken > 0 && line_[taken - 1] == '\n';
    if (!newline && taken < room) {
      // A NUL ends the data as its end does.
      left_ = 0;
      ended = true;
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

namespace {
// Characters that end a token whatever the extra separator is: the
// separators above, '#' and NUL.
struct Stops {
  bool at[256] = {};
  constexpr Stops() {
    for (const unsigned char c : {'\0', '\n', '\r', '\t', ';', ',', '[', ']', '#'}) at[c] = true;
  }
};
constexpr Stops kStops;
}  // namespace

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
    const char extra = separator_;
    while (length < kTokenSize - 1) {
      const char c = *p;
      if (kStops.at[static_cast<uint8_t>(c)] || c == extra) break;
      slot[length++] = c;
      ++p;
    }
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
