// The line tokenizer through which every text file of the client is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class TokenFile {
 public:
  static constexpr int kMaxTokens = 80;
  static constexpr int kTokenSize = 80;  // 79 characters and a NUL
  static constexpr int kLineSize = 1000;

  TokenFile();
  ~TokenFile();
  TokenFile(const TokenFile&) = delete;
  TokenFile& operator=(const TokenFile&) = delete;

  // Loads the file whole (its .CMP twin first, from a library or from disk).
  // A missing file leaves a tokenizer that yields no lines. Resets the extra
  // separator to a blank.
  void Open(std::string_view name, bool compressedOnly);
  // Reads from a copy of bytes already in memory, as Open does from a file.
  void OpenMemory(const uint8_t* data, size_t size);
  void Close();
  bool HasLine() const { return data_ != nullptr; }

  // The next raw line, with its line end, or null at the end of the data.
  const char* ReadLine();
  // Reads raw lines until one yields a token; its token count, 0 at the end.
  int NextLine();
  // Splits any text into the token slots; the token count.
  int SplitLine(const char* text);
  // Slot i of the current split, or null when i is not below the count.
  const char* Token(int i) const;
  int Count() const { return count_; }
  int LinesRead() const { return linesRead_; }

  void SetSpaceSeparator() { separator_ = ' '; }

 private:
  bool isSeparator(char c) const;

  char tokens_[kMaxTokens][kTokenSize] = {};
  int count_ = 0;
  char separator_ = ' ';
  char line_[kLineSize] = {};
  int linesRead_ = 0;
  size_t cursor_ = 0;
  size_t left_ = 0;
  std::unique_ptr<uint8_t[]> data_;
};

// Skips one leading double quote and cuts one trailing double quote, in
// place. A one-character text is not cut.
char* StripQuotes(char* text);
