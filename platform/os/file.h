// Files and directories, reached through the case-insensitive resolver.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A C-runtime style stream. The mode is fopen's ("r", "w", "a", "r+", "w+",
// "a+"), with "b" for binary; without "b" the stream is in text mode, as the
// stored data expects: every LF written is stored as CR LF, and CR LF
// reads back as LF.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File open(std::string_view name, std::string_view mode);

  bool isOpen() const { return fp_ != nullptr; }
  explicit operator bool() const { return isOpen(); }
  // errno of a failed open.
  int openError() const { return openError_; }

  size_t read(void* buffer, size_t bytes);
  size_t write(const void* data, size_t bytes);
  bool write(std::string_view text) { return write(text.data(), text.size()) == text.size(); }
  // fgets: at most size - 1 characters, up to and including a line feed;
  // null at end of file with nothing read.
  char* gets(char* buffer, int size);
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool eof() const;
  bool seek(int64_t offset, int whence);
  int64_t tell() const;
  // Closes the stream; false when pending data could not be written.
  bool close();

 private:
  int getChar();
  std::FILE* fp_ = nullptr;
  bool text_ = false;
  int openError_ = 0;
};

// Windows file attribute bits, as callers test them.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kFileAttributeNormal = 0x80;

std::optional<uint32_t> fileAttributes(std::string_view name);
bool fileExists(std::string_view name);  // a regular file
bool directoryExists(std::string_view name);
std::optional<uint64_t> fileSize(std::string_view name);
bool deleteFile(std::string_view name);  // false when there was nothing to delete
bool renameFile(std::string_view from, std::string_view to);
bool createDirectory(std::string_view name);

std::optional<std::string> currentDirectory();
bool setCurrentDirectory(std::string_view name);

// The Win32 find-first/next listing: entries of a directory whose names match
// a wildcard pattern, case-insensitively ("maps\*.slb"). "." and ".." are
// left out. Sorted by name so results do not depend on the file system.
struct DirectoryEntry {
  std::string name;  // as stored on disk
  bool directory = false;
  uint64_t size = 0;
};
std::vector<DirectoryEntry> findFiles(std::string_view pattern);

std::optional<std::vector<uint8_t>> readWholeFile(std::string_view name);

// Writes a file whole or not at all: a temporary file beside it, flushed to
// disk, then renamed over the old one.
bool writeFileAtomic(std::string_view name, std::span<const uint8_t> bytes);
bool writeFileAtomic(std::string_view name, std::string_view text);

// Writes a file whole or not at all for as long as the machine stays up: the
// bytes go to ".NAME.part" beside it, renamed over NAME, with no flush to
// disk. For files written many times a second that are worth nothing after
// a power cut (captured frames).
bool writeFileWhole(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace platform
