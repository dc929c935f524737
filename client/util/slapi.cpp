/*
 * Keeps a fixed number of slots for logged libraries and logged directories. Each slot has a name
 * index sorted by CompareNames, so lookups binary-search it. A library file starts with "SLB2" and
 * a directory of 29-byte entries, and its long names sit in a block after that directory. FOPEN
 * looks through directories first (unless librariesOnly), then libraries in slot order, and hands
 * back an SlFile at the member's start. Init must come before any logging: it sizes the slot
 * vectors and picks the variant. In the FrontEnd variant, directories are not indexed, names with
 * a separator open directly, and members share their library's handle. Every failure leaves a code
 * for LastError.
 */
#include "client/util/slapi.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "client/util/debug_log.h"
#include "platform/os/path.h"

namespace SLAPI {
namespace {

// The header is the four-byte tag followed by a little-endian entry count at offset 4; its last
// four bytes are not read.
constexpr size_t kHeaderSize = 12;
// An entry is a long-name offset (4 bytes), a short name (13), the member offset (4) and the
// member size (4); its last four bytes are not read.
constexpr size_t kEntrySize = 29;
constexpr size_t kShortNameSize = 13;

// In a library, offset and size give the member's bytes in the library file; a directory record
// sets only longName and size.
struct IndexRecord {
  std::string longName;
  std::string shortName;
  uint32_t offset = 0;
  uint32_t size = 0;
  // What lookups compare: the long name, or the short name without one.
  const std::string& key() const { return longName.empty() ? shortName : longName; }
};

// Only the FrontEnd variant reads members through this handle; other variants open their own
// handle for each member.
struct Library {
  bool used = false;
  std::string fileName;
  std::string hostPath;
  std::shared_ptr<platform::File> file;
  std::vector<IndexRecord> index;
  int64_t lastOffset = 0;
};

struct Directory {
  bool used = false;
  std::string name;
  std::string hostPath;
  std::vector<IndexRecord> index;
};

struct State {
  bool ready = false;
  Variant variant = Variant::Client;
  std::vector<Library> libraries;
  std::vector<Directory> directories;
};

// One process-wide state; Init, Shutdown and every lookup work on it.
State gState;
int32_t gLastError = 0;

// Returns -1 so that functions returning a slot or a count can answer with fail(code) directly.
int32_t fail(int32_t code) {
  gLastError = code;
  return -1;
}

// A stable sort keeps records with equal keys in file order, so the lower bound in findIn finds
// the first of them.
void sortIndex(std::vector<IndexRecord>& index) {
  std::stable_sort(index.begin(), index.end(), [](const IndexRecord& a, const IndexRecord& b) {
    return CompareNames(a.key(), b.key()) < 0;
  });
}

// The index must be sorted with this same comparison; the lower bound is only a hit when its key
// compares equal.
const IndexRecord* findIn(const std::vector<IndexRecord>& index, std::string_view name) {
  auto it = std::lower_bound(
      index.begin(), index.end(), name,
      [](const IndexRecord& r, std::string_view n) { return CompareNames(r.key(), n) < 0; });
  if (it == index.end() || CompareNames(it->key(), name) != 0) return nullptr;
  return &*it;
}

// Reads a little-endian 32-bit value.
uint32_t u32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// If the absolute path cannot be formed, the resolved path is used as it is, without normalizing.
std::string absoluteHostPath(std::string_view name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(platform::resolvePath(name), ec);
  return ec ? platform::resolvePath(name).string() : p.lexically_normal().string();
}

bool hasSeparator(std::string_view name) {
  return name.find_first_of("\\/") != name.npos;
}

// Reads and checks a library's directory and long names into `index`.
// Returns 0 or the error code.
int32_t readLibrary(platform::File& file, std::vector<IndexRecord>& index) {
  if (!file.seek(0, SEEK_END)) return kErrRead;
  const int64_t fileSizeSigned = file.tell();
  if (fileSizeSigned < 0 || !file.seek(0, SEEK_SET)) return kErrRead;
  const uint64_t fileSize = static_cast<uint64_t>(fileSizeSigned);

  uint8_t header[kHeaderSize];
  const size_t got = file.read(header, sizeof header);
  // A file that is too short for the tag, or has another tag, is not a library; a file with the
  // tag but a short header is a read error.
  if (got < 4 || std::memcmp(header, "SLB2", 4) != 0) return kErrNotLibrary;
  if (got < kHeaderSize) return kErrRead;
  const uint64_t count = u32At(header + 4);
  // The count is at most 2^32-1, so count*29 cannot overflow 64 bits. For example, count 3 gives a
  // directory end of 12+87=99, which must lie within the file before anything is allocated.
  const uint64_t directoryEnd = kHeaderSize + count * kEntrySize;
  if (directoryEnd > fileSize) return kErrRead;

  std::vector<uint8_t> entries;
  std::vector<uint8_t> names;
  try {
    entries.resize(count * kEntrySize);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (file.read(entries.data(), entries.size()) != entries.size()) return kErrRead;

  uint64_t namesStart = directoryEnd;
  uint64_t namesEnd = directoryEnd;
  if (count > 0) {
    // The long-name block runs from the first entry's name offset up to the first entry's member
    // offset (entry byte 17), so a library whose first entry has no long name is refused.
    namesStart = u32At(&entries[0]);
    namesEnd = u32At(&entries[kShortNameSize + 4]);
    if (namesStart < directoryEnd || namesEnd < namesStart || namesEnd > fileSize)
      return kErrNotLibrary;
    try {
      names.resize(namesEnd - namesStart);
    } catch (const std::bad_alloc&) {
      return kErrNoMemory;
    }
    if (!file.seek(static_cast<int64_t>(namesStart), SEEK_SET)) return kErrRead;
    if (file.read(names.data(), names.size()) != names.size()) return kErrRead;
  }

  try {
    index.clear();
    index.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = &entries[i * kEntrySize];
      IndexRecord r;
      const uint32_t nameOffset = u32At(e);
      const char* shortName = reinterpret_cast<const char*>(e + 4);
      // The short name must end with a zero byte within its 13 bytes.
      const void* shortEnd = std::memchr(shortName, 0, kShortNameSize);
      if (!shortEnd) return kErrNotLibrary;
      r.shortName.assign(shortName, static_cast<const char*>(shortEnd));
      r.offset = u32At(e + 4 + kShortNameSize);
      r.size = u32At(e + 8 + kShortNameSize);
      // Offset 0 stands for no long name.
      if (nameOffset != 0) {
        // The name must start inside the block, and the search for its zero byte is bounded by the
        // block's end.
        if (nameOffset < namesStart || nameOffset >= namesEnd) return kErrNotLibrary;
        const char* name = reinterpret_cast<const char*>(names.data()) + (nameOffset - namesStart);
        const void* nameEnd = std::memchr(name, 0, namesEnd - nameOffset);
        if (!nameEnd) return kErrNotLibrary;
        r.longName.assign(name, static_cast<const char*>(nameEnd));
      }
      // The size must fit the 32-bit size callers receive, and offset+size is summed in 64 bits,
      // so the member cannot wrap past the end of the file.
      if (r.size > INT32_MAX || uint64_t{r.offset} + r.size > fileSize) return kErrNotLibrary;
      index.push_back(std::move(r));
    }
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  // On an earlier error return, the index may hold partial records; LogLib then drops the whole
  // local library.
  sortIndex(index);
  return 0;
}

// Opens a loose host file from its start; files over INT32_MAX bytes, or whose size cannot be
// found, give null.
SlFilePtr openPath(const std::string& path, int32_t* size) {
  auto file = std::make_shared<platform::File>(platform::File::open(path, "rb"));
  if (!file->isOpen()) return nullptr;
  if (!file->seek(0, SEEK_END)) return nullptr;
  const int64_t length = file->tell();
  if (length < 0 || length > INT32_MAX || !file->seek(0, SEEK_SET)) return nullptr;
  if (size) *size = static_cast<int32_t>(length);
  return std::make_unique<SlFile>(std::move(file), 0, false);
}

// The SlFile starts at the member offset. In FrontEnd the shared handle is not moved here, because
// SlFile::read seeks before each read. Other variants open a handle of their own and seek it now.
SlFilePtr openMember(Library& lib, const IndexRecord& r, int32_t* size) {
  std::shared_ptr<platform::File> file;
  const bool shared = gState.variant == Variant::FrontEnd;
  if (shared) {
    file = lib.file;
  } else {
    file = std::make_shared<platform::File>(platform::File::open(lib.hostPath, "rb"));
    if (!file->isOpen()) {
      fail(kErrCannotOpen);
      return nullptr;
    }
    if (!file->seek(r.offset, SEEK_SET)) {
      fail(kErrSeek);
      return nullptr;
    }
  }
  lib.lastOffset = r.offset;
  if (size) *size = static_cast<int32_t>(r.size);
  return std::make_unique<SlFile>(std::move(file), r.offset, shared);
}

// A directory index is chosen whenever directory is non-negative; otherwise library must be a
// valid slot.
size_t totalEntries(int32_t directory, int32_t library) {
  if (directory >= 0) return gState.directories[directory].index.size();
  return gState.libraries[library].index.size();
}

// Sources in listing order: directories (d, -1), then libraries (-1, l).
// Steps to the next non-empty source after the given one (or the first).
bool nextSource(int32_t& directory, int32_t& library, bool forward) {
  // Sources are numbered flat: directories 0..nd-1, then libraries nd..nd+nl-1. With neither
  // given, the start is one step before the first (forward) or after the last. For example, with
  // nd=2 and library 0, flat is 2, and a forward step checks library 1 (flat 3).
  const int32_t nd = static_cast<int32_t>(gState.directories.size());
  const int32_t nl = static_cast<int32_t>(gState.libraries.size());
  int32_t flat = directory >= 0 ? directory
                 : library >= 0 ? nd + library
                                : (forward ? -1 : nd + nl);
  for (flat += forward ? 1 : -1; flat >= 0 && flat < nd + nl; flat += forward ? 1 : -1) {
    const bool isDir = flat < nd;
    const int32_t d = isDir ? flat : -1;
    const int32_t l = isDir ? -1 : flat - nd;
    const bool used = isDir ? gState.directories[d].used : gState.libraries[l].used;
    if (used && totalEntries(d, l) > 0) {
      directory = d;
      library = l;
      return true;
    }
  }
  return false;
}

}  // namespace

// Names compare without regard to case, and "/" and "\" are one separator:
// callers and library members may spell a path either way.
static unsigned char folded(char c) {
  // Only ASCII capitals are folded, and "/" becomes "\".
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  if (c == '/') return '\\';
  return static_cast<unsigned char>(c);
}

// The first differing folded byte decides; otherwise a shorter name sorts first. For example,
// "A/b" and "a\B" are equal.
int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = folded(a[i]);
    const unsigned char y = folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

SlFile::SlFile(std::shared_ptr<platform::File> file, int64_t start, bool shared)
    : file_(std::move(file)), position_(start), shared_(shared) {}

// eof_ is set by a short read and cleared only by a successful seek.
size_t SlFile::read(void* buffer, size_t bytes) {
  // A shared handle may have been moved by another open.
  if (shared_ && !file_->seek(position_, SEEK_SET)) return 0;
  const size_t got = file_->read(buffer, bytes);
  position_ += static_cast<int64_t>(got);
  if (got < bytes) eof_ = true;
  return got;
}

bool SlFile::seek(int64_t offset, int whence) {
  // SEEK_CUR is made absolute from this file's own position, because a shared handle's position
  // may belong to another open.
  if (whence == SEEK_CUR) {
    offset += position_;
    whence = SEEK_SET;
  }
  if (!file_->seek(offset, whence)) return false;
  position_ = file_->tell();
  eof_ = false;
  return true;
}

// Calling Shutdown first means a second Init drops every logged source. Negative slot counts are
// refused with the init error code.
bool Init(int32_t librarySlots, int32_t directorySlots, Variant variant) {
  Shutdown();
  if (librarySlots < 0 || directorySlots < 0) {
    gLastError = kErrInitNoMemory;
    return false;
  }
  try {
    gState.libraries.resize(static_cast<size_t>(librarySlots));
    gState.directories.resize(static_cast<size_t>(directorySlots));
  } catch (const std::bad_alloc&) {
    Shutdown();
    gLastError = kErrInitNoMemory;
    return false;
  }
  gState.variant = variant;
  gState.ready = true;
  return true;
}

void Shutdown() {
  // Resets to an empty state: ready is false, the variant is Client and no slots remain.
  gState = State{};
  gLastError = 0;
}

int32_t LastError() {
  return gLastError;
}
void SetLastError(int32_t code) {
  gLastError = code;
}

// Duplicates are checked by the name as given, without regard to case, and not by host path. The
// library is built in a local and moved into the slot only once it parses, so a failed log leaves
// the slot free. Returns the slot index or -1.
int32_t LogLib(std::string_view fileName) {
  for (const Library& lib : gState.libraries)
    if (lib.used && platform::equalsIgnoreCase(lib.fileName, fileName))
      return fail(kErrLibraryLogged);
  auto slot = std::find_if(gState.libraries.begin(), gState.libraries.end(),
                           [](const Library& lib) { return !lib.used; });
  if (slot == gState.libraries.end()) return fail(kErrNoLibrarySlot);

  Library lib;
  lib.hostPath = absoluteHostPath(fileName);
  lib.file = std::make_shared<platform::File>(platform::File::open(lib.hostPath, "rb"));
  if (!lib.file->isOpen()) return fail(kErrCannotOpen);
  if (const int32_t error = readLibrary(*lib.file, lib.index); error != 0) return fail(error);
  lib.fileName = std::string(fileName);
  lib.used = true;
  *slot = std::move(lib);
  return static_cast<int32_t>(slot - gState.libraries.begin());
}

bool UnlogLib(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(gState.libraries.size()) ||
      !gState.libraries[slot].used) {
    gLastError = kErrBadSlot;
    return false;
  }
  // Emptying the slot drops its handle; SlFiles that share that handle keep it open until they are
  // closed.
  gState.libraries[slot] = Library{};
  return true;
}

void UnlogAll() {
  for (Library& lib : gState.libraries)
    if (lib.used) lib = Library{};
}

int32_t LogCurrentDirectory() {
  const auto cwd = platform::currentDirectory();
  if (!cwd) return fail(kErrNoCurrentDirectory);
  return LogDirectory(*cwd);
}

// Returns the number of indexed files (1 in FrontEnd) or -1. Subdirectories, names starting with
// "." and files over INT32_MAX bytes are skipped. A directory left with nothing is refused, and
// its slot stays free.
int32_t LogDirectory(std::string_view directoryName) {
  for (const Directory& dir : gState.directories)
    if (dir.used && platform::equalsIgnoreCase(dir.name, directoryName))
      return fail(kErrDirectoryLogged);
  auto slot = std::find_if(gState.directories.begin(), gState.directories.end(),
                           [](const Directory& dir) { return !dir.used; });
  if (slot == gState.directories.end()) return fail(kErrNoDirectorySlot);

  Directory dir;
  dir.name = std::string(directoryName);
  dir.hostPath = absoluteHostPath(directoryName);
  int32_t count = 0;
  if (gState.variant == Variant::FrontEnd) {
    // Names are tried in the directory at each open; nothing is indexed.
    if (!platform::directoryExists(dir.hostPath)) return fail(kErrDirectoryEmpty);
    count = 1;
  } else {
    try {
      for (const platform::DirectoryEntry& e : platform::findFiles(dir.hostPath + "/*.*")) {
        if (e.directory || e.name.empty() || e.name[0] == '.') continue;
        // Larger files could not be loaded through a 32-bit size anyway.
        if (e.size > INT32_MAX) continue;
        IndexRecord r;
        r.longName = e.name;
        r.size = static_cast<uint32_t>(e.size);
        dir.index.push_back(std::move(r));
      }
    } catch (const std::bad_alloc&) {
      return fail(kErrNoMemory);
    }
    if (dir.index.empty()) return fail(kErrDirectoryEmpty);
    sortIndex(dir.index);
    count = static_cast<int32_t>(dir.index.size());
  }
  dir.used = true;
  *slot = std::move(dir);
  return count;
}

bool UnlogDirectory(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(gState.directories.size()) ||
      !gState.directories[slot].used) {
    gLastError = kErrBadSlot;
    return false;
  }
  gState.directories[slot] = Directory{};
  return true;
}

SlFilePtr FOPEN(std::string_view name, int32_t* size, bool librariesOnly) {
  const bool frontEnd = gState.variant == Variant::FrontEnd;
  // FrontEnd ignores librariesOnly. A name with a separator is opened only as a host path, and the
  // libraries are not tried for it.
  if (frontEnd) {
    librariesOnly = false;
    if (hasSeparator(name)) {
      if (SlFilePtr f = openPath(std::string(name), size)) return f;
      fail(kErrNotFound);
      return nullptr;
    }
  }
  if (!librariesOnly) {
    for (const Directory& dir : gState.directories) {
      if (!dir.used) continue;
      if (frontEnd) {
        // In FrontEnd the name is simply tried in each directory in slot order, and the first file
        // that opens wins.
        if (SlFilePtr f = openPath(dir.hostPath + "/" + std::string(name), size)) return f;
      } else if (const IndexRecord* r = findIn(dir.index, name)) {
        // An index hit that fails to open falls through to the next directory and then to the
        // libraries.
        if (SlFilePtr f = openPath(dir.hostPath + "/" + r->longName, size)) return f;
      }
    }
  }
  for (Library& lib : gState.libraries) {
    if (!lib.used) continue;
    // The first library that lists the name answers; if opening that member fails, null is
    // returned and later libraries are not tried.
    if (const IndexRecord* r = findIn(lib.index, name)) return openMember(lib, *r, size);
  }
  fail(kErrNotFound);
  return nullptr;
}

void FCLOSE(SlFilePtr& file) {
  file.reset();
}

// Uses FOPEN's default for librariesOnly. The byte after the data is set to zero, so the buffer is
// one byte longer than *size.
std::unique_ptr<uint8_t[]> FLOAD(std::string_view name, int32_t* size) {
  int32_t length = 0;
  SlFilePtr file = FOPEN(name, &length);
  if (!file) return nullptr;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]);
  if (!buffer) {
    fail(kErrLoadNoMemory);
    return nullptr;
  }
  if (file->read(buffer.get(), static_cast<size_t>(length)) != static_cast<size_t>(length)) {
    fail(kErrRead);
    return nullptr;
  }
  buffer[length] = 0;
  FCLOSE(file);
  if (size) *size = length;
  return buffer;
}

// Compares every pair of used libraries, each of one library's keys looked up in the other;
// directories are not compared. Each clash is printed, and the result tells whether there was any.
bool CheckDuplicates() {
  bool any = false;
  const auto& libs = gState.libraries;
  for (size_t i = 0; i < libs.size(); ++i) {
    if (!libs[i].used) continue;
    for (size_t j = i + 1; j < libs.size(); ++j) {
      if (!libs[j].used) continue;
      for (const IndexRecord& r : libs[i].index) {
        if (!findIn(libs[j].index, r.key())) continue;
        any = true;
        DebugPrint("Duplicate file name located.\n");
        DebugPrint("File is %s\n", r.key().c_str());
        DebugPrint("Located in library %s and %s\n", libs[i].fileName.c_str(),
                   libs[j].fileName.c_str());
      }
    }
  }
  return any;
}

// Positions at entry 0 of the first used, non-empty source; false when there is none.
bool First(Position* position) {
  Position p;
  if (!nextSource(p.directory, p.library, true)) return false;
  p.entry = 0;
  *position = p;
  return true;
}

// Positions at the last entry of the last used, non-empty source.
bool Last(Position* position) {
  Position p;
  if (!nextSource(p.directory, p.library, false)) return false;
  p.entry = static_cast<int32_t>(totalEntries(p.directory, p.library)) - 1;
  *position = p;
  return true;
}

bool Next(Position* position) {
  Position p = *position;
  // A position that names no entry (both names empty) cannot be stepped from.
  if (NameAt(p).empty() && NameAt(p, true).empty()) return false;
  if (++p.entry < static_cast<int32_t>(totalEntries(p.directory, p.library))) {
    *position = p;
    return true;
  }
  // Past the end of a source the walk moves on to entry 0 of the next non-empty source, so
  // directory entries come before library entries.
  if (!nextSource(p.directory, p.library, true)) return false;
  p.entry = 0;
  *position = p;
  return true;
}

bool Previous(Position* position) {
  Position p = *position;
  if (NameAt(p).empty() && NameAt(p, true).empty()) return false;
  if (--p.entry >= 0) {
    *position = p;
    return true;
  }
  // Before the start of a source the walk moves to the last entry of the previous non-empty
  // source.
  if (!nextSource(p.directory, p.library, false)) return false;
  p.entry = static_cast<int32_t>(totalEntries(p.directory, p.library)) - 1;
  *position = p;
  return true;
}

std::string NameAt(const Position& position, bool shortName) {
  const std::vector<IndexRecord>* index = nullptr;
  // A non-negative directory takes precedence over library; out-of-range slots or entries give an
  // empty name.
  if (position.directory >= 0 &&
      position.directory < static_cast<int32_t>(gState.directories.size()))
    index = &gState.directories[position.directory].index;
  else if (position.directory < 0 && position.library >= 0 &&
           position.library < static_cast<int32_t>(gState.libraries.size()))
    index = &gState.libraries[position.library].index;
  if (!index || position.entry < 0 || position.entry >= static_cast<int32_t>(index->size()))
    return {};
  const IndexRecord& r = (*index)[position.entry];
  // Gives the short name when asked and present; otherwise the long name, or the short name when
  // no long name exists.
  if ((shortName && !r.shortName.empty()) || r.longName.empty()) return r.shortName;
  return r.longName;
}

bool MatchPattern(std::string_view name, std::string_view pattern) {
  // The wildcard matcher takes the pattern first, so the arguments are swapped here.
  return platform::wildcardMatch(pattern, name);
}

}  // namespace SLAPI
