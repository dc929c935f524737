// A word-wrapping line buffer: text goes in a character at a time and comes
// out as finished lines no wider than the wrap width, broken after blanks,
// underscores and line feeds where it can be.
#pragma once

#include <cstdint>

class TextWrap {
 public:
  static constexpr int32_t kBufferSize = 256;

  TextWrap() = default;
  virtual ~TextWrap() = default;

  // Hands over a finished line (without its line feed).
  virtual void emitLine(const char* text, int32_t lineNumber);
  // The width of a text in the wrap width's units; characters by default.
  virtual int32_t measure(const char* text);

  void Append(const char* text);
  // Ends the current line, as a line feed does.
  void NewLine();
  // Also clears the line and the line count.
  void SetWidth(int32_t width);

  int32_t width() const { return width_; }
  int32_t linesEmitted() const { return lines_; }

 private:
  void Put(char c);
  void Cut();

  char buffer_[kBufferSize] = {};
  int32_t width_ = 60;
  int32_t lines_ = 0;
  int32_t breakPos_ = 0;  // just after the last break character; 0 when none
  int32_t pos_ = 0;
};
