// A whole text file read into memory in one call (from a data library or
// from disk) and handed out by characters or by lines, in the manner of
// fgetc and fgets. Only the line feed ends a line; a carriage return before
// it stays in the line. A zero byte in the file ends the data.
#pragma once

#include <cstdint>
#include <memory>

class MemTextFile {
 public:
  explicit MemTextFile(const char* fileName);
  // Over bytes already in memory (copied).
  MemTextFile(const uint8_t* data, size_t size);
  MemTextFile(const MemTextFile&) = delete;
  MemTextFile& operator=(const MemTextFile&) = delete;

  // The next byte, or 0 at the end.
  uint32_t GetChar();
  // Copies one line (its line feed included) or maximum - 1 bytes into
  // destination and terminates it. A last line without line feed is
  // returned too. False at the end of the data or for a maximum below 2.
  bool ReadLine(char* destination, int32_t maximum);
  char* GetLine(char* destination, int32_t maximum);

  bool IsOpen() const { return buffer_ != nullptr; }
  int32_t LineCount() const { return lineCount_; }

 private:
  int32_t lineCount_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t bytesLeft_ = 0;
  const uint8_t* cursor_ = nullptr;
};
