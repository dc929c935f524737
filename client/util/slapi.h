// The resource library manager: every data file is opened by name through
// it, from the logged directories of loose files first and then from the
// logged .SLB libraries in the order they were logged.
//
// .SLB layout (little-endian): "SLB2", u32 entry count N, u32 unused, N
// entries of 29 bytes {u32 long-name offset, char[13] short name, u32 data
// offset, u32 size, u16, u16}, the block of NUL-terminated long names, then
// the members' data. Libraries are untrusted: every count, offset and name
// is checked when a library is logged, and a bad one leaves no slot behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/file.h"

namespace SLAPI {

// Codes left in LastError() by the failing operation; success leaves it.
inline constexpr int32_t kErrLoadNoMemory = -1;
inline constexpr int32_t kErrRead = -2;
inline constexpr int32_t kErrNotFound = -3;
inline constexpr int32_t kErrSeek = -4;
inline constexpr int32_t kErrNoCurrentDirectory = -5;
inline constexpr int32_t kErrNoLibrarySlot = -6;
inline constexpr int32_t kErrNoDirectorySlot = -7;
inline constexpr int32_t kErrDirectoryEmpty = -8;
inline constexpr int32_t kErrInitNoMemory = -9;
inline constexpr int32_t kErrCannotOpen = -10;
inline constexpr int32_t kErrNotLibrary = -11;
inline constexpr int32_t kErrNoMemory = -12;
inline constexpr int32_t kErrBadSlot = -13;
inline constexpr int32_t kErrLibraryLogged = -14;
inline constexpr int32_t kErrDirectoryLogged = -15;

// Orders member and file names as the manager looks them up: without regard
// to case, with "/" and "\" as one separator. Returns <0, 0 or >0.
int CompareNames(std::string_view a, std::string_view b);

// The client and the front end run the same manager with different rules.
enum class Variant {
  Client,
  // Names holding "\" or "/" open as disk paths; directories are searched
  // by trying the name in each, without an index; every library member
  // shares the library's one handle; the duplicate report runs after each
  // library is logged.
  FrontEnd,
};

// A file opened by FOPEN, positioned at the start of the named file's data.
// Positions are those of the underlying disk file, so a library member
// starts at its offset within the library. Each open keeps its own
// position, even where members share one handle.
class SlFile {
 public:
  SlFile(std::shared_ptr<platform::File> file, int64_t start, bool shared);
  size_t read(void* buffer, size_t bytes);
  bool seek(int64_t offset, int whence);
  int64_t tell() const { return position_; }
  bool eof() const { return eof_; }

 private:
  std::shared_ptr<platform::File> file_;
  int64_t position_;
  bool shared_;
  bool eof_ = false;
};
using SlFilePtr = std::unique_ptr<SlFile>;

bool Init(int32_t librarySlots, int32_t directorySlots, Variant variant = Variant::Client);
// Unlogs everything and frees both tables.
void Shutdown();

int32_t LastError();
void SetLastError(int32_t code);

int32_t LogLib(std::string_view fileName);
bool UnlogLib(int32_t slot);
void UnlogAll();

int32_t LogCurrentDirectory();
int32_t LogDirectory(std::string_view directoryName);
bool UnlogDirectory(int32_t slot);

// Opens the named file; null (and kErrNotFound) when it is found nowhere.
// *size receives its size.
SlFilePtr FOPEN(std::string_view name, int32_t* size, bool librariesOnly = false);
void FCLOSE(SlFilePtr& file);
// The whole file in a new buffer (followed by one zero byte).
std::unique_ptr<uint8_t[]> FLOAD(std::string_view name, int32_t* size);

// Duplicate report: for every name held by two logged libraries, writes
// "Duplicate file name located." and where to the debug log. True when any.
// The front end runs it once, after it has logged its libraries; logging a
// library does not, so no pair is reported twice.
bool CheckDuplicates();

// Listing: steps over every indexed name of the directories, then of the
// libraries.
struct Position {
  int32_t directory = -1;
  int32_t library = -1;
  int32_t entry = -1;
};
bool First(Position* position);
bool Next(Position* position);
bool Last(Position* position);
bool Previous(Position* position);
// The long name at a position, or the short name when asked or when there
// is no long name; empty for a position that holds nothing.
std::string NameAt(const Position& position, bool shortName = false);
// "*" any run of characters, "?" one character; letters without case.
bool MatchPattern(std::string_view name, std::string_view pattern);

}  // namespace SLAPI
