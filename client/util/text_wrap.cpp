#include "client/util/text_wrap.h"

#include <cstdio>
#include <cstring>

void TextWrap::emitLine(const char* text, int32_t) {
  std::printf("%s\n", text);
}

int32_t TextWrap::measure(const char* text) {
  return static_cast<int32_t>(std::strlen(text));
}

void TextWrap::Append(const char* text) {
  if (!text) return;
  for (; *text; ++text) Put(*text);
}

void TextWrap::NewLine() {
  Put('\n');
}

void TextWrap::SetWidth(int32_t width) {
  width_ = width;
  lines_ = 0;
  breakPos_ = 0;
  pos_ = 0;
  buffer_[0] = '\0';
}

void TextWrap::Put(char c) {
  if (c == '\t') c = ' ';
  buffer_[pos_++] = c;
  buffer_[pos_] = '\0';
  if (c == ' ' || c == '_' || c == '\n') breakPos_ = pos_;
  // A full buffer is cut whatever the measure says, so that a width the
  // measure never reaches cannot run past the buffer.
  if (c == '\n' || pos_ >= kBufferSize - 1 || measure(buffer_) >= width_) Cut();
}

void TextWrap::Cut() {
  int32_t end = breakPos_ > 0 ? breakPos_ : pos_ - 1;
  if (end < 1 && pos_ > 0 && buffer_[0] != '\n') end = pos_;  // a width below one character

  char line[kBufferSize];
  std::memcpy(line, buffer_, static_cast<size_t>(end));
  int32_t lineEnd = end;
  if (lineEnd > 0 && line[lineEnd - 1] == '\n') --lineEnd;
  line[lineEnd] = '\0';

  // The rest moves to the front without its blanks.
  int32_t out = 0;
  for (int32_t i = end; i < pos_; ++i) {
    if (buffer_[i] != ' ') buffer_[out++] = buffer_[i];
  }
  pos_ = out;
  buffer_[pos_] = '\0';
  breakPos_ = 0;
  for (int32_t i = 0; i < pos_; ++i) {
    if (buffer_[i] == '_' || buffer_[i] == '\n') breakPos_ = i + 1;
  }

  emitLine(line, lines_++);
}
