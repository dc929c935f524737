/*
 * Implements File over a C stdio stream and does text mode by hand. getChar folds CR LF to LF for
 * every read path. write expands each LF to CR LF, and printf formats first and then goes through
 * write, so it gets the same translation. Every name passes through resolvePath before any system
 * call. readWholeFile reads through a binary File. Both writers build the content in a hidden file
 * beside the target and rename it over the target, and writeFileAtomic also fsyncs the file and
 * its directory. File is move-only, owns its stream, and closes it on destruction.
 */
#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>

#include "platform/os/path.h"

namespace platform {

File::~File() {
  close();
}

// The moved-from object is left with a null fp_, so its destructor does not close the stream a
// second time.
File::File(File&& other) noexcept
    : fp_(other.fp_), text_(other.text_), openError_(other.openError_) {
  other.fp_ = nullptr;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The current stream is closed first, so assignment does not leak it.
    close();
    fp_ = other.fp_;
    text_ = other.text_;
    openError_ = other.openError_;
    other.fp_ = nullptr;
  }
  return *this;
}

File File::open(std::string_view name, std::string_view mode) {
  File f;
  std::string hostMode;
  bool binary = false;
  // 'b' and 't' are stripped because translation happens here, so fopen never sees them. For
  // example, "rb+" becomes "r+" in binary, and "wt" becomes "w" in text.
  for (char c : mode) {
    if (c == 'b')
      binary = true;
    else if (c != 't')
      hostMode.push_back(c);
  }
  // The mode must start with r, w or a. Anything else fails with EINVAL before the disk is
  // touched.
  if (hostMode.empty() || std::string_view("rwa").find(hostMode[0]) == std::string_view::npos) {
    f.openError_ = EINVAL;
    return f;
  }
  const std::string path = resolvePath(name).string();
  struct stat st;
  // Directories are refused up front with EISDIR, the same way for every mode.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    f.openError_ = EISDIR;
    return f;
  }
  // errno is cleared first, so a failed fopen that leaves errno untouched reports ENOENT and not a
  // stale value.
  errno = 0;
  f.fp_ = std::fopen(path.c_str(), hostMode.c_str());
  if (!f.fp_) f.openError_ = errno ? errno : ENOENT;
  // text_ is set even when the open failed. Every public operation checks fp_ before it would
  // matter.
  f.text_ = !binary;
  return f;
}

int File::getChar() {
  int c = std::getc(fp_);
  // A lone CR is returned as is, and the byte after it is pushed back; a CR at end of file is also
  // returned as is. For example, "a\r\nb" reads as 'a', '\n', 'b'.
  if (text_ && c == '\r') {
    int next = std::getc(fp_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, fp_);
  }
  return c;
}

size_t File::read(void* buffer, size_t bytes) {
  if (!fp_) return 0;
  // In text mode the count is of bytes after folding, so the file position can advance further
  // than the returned count.
  if (!text_) return std::fread(buffer, 1, bytes, fp_);
  auto* out = static_cast<unsigned char*>(buffer);
  size_t n = 0;
  while (n < bytes) {
    const int c = getChar();
    if (c == EOF) break;
    out[n++] = static_cast<unsigned char>(c);
  }
  return n;
}

size_t File::write(const void* data, size_t bytes) {
  if (!fp_) return 0;
  if (!text_) return std::fwrite(data, 1, bytes, fp_);
  const auto* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < bytes) {
    const char* lf = static_cast<const char*>(std::memchr(in + done, '\n', bytes - done));
    // run is the length up to the next LF, or to the end. For example, "ab\ncd" stores "ab",
    // "\r\n", "cd" and returns 5. The return value counts the caller's bytes, not the stored
    // bytes; after a short write, it counts only the input fully stored.
    const size_t run = (lf ? static_cast<size_t>(lf - in) : bytes) - done;
    if (run && std::fwrite(in + done, 1, run, fp_) != run) return done;
    done += run;
    if (!lf) break;
    if (std::fwrite("\r\n", 1, 2, fp_) != 2) return done;
    ++done;
  }
  return done;
}

char* File::gets(char* buffer, int size) {
  if (!fp_ || size <= 0) return nullptr;
  int n = 0;
  // One byte is kept for the terminator, so a size of 1 yields an empty string and returns null.
  while (n < size - 1) {
    const int c = getChar();
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n == 0 ? nullptr : buffer;
}

int File::printf(const char* format, ...) {
  if (!fp_) return -1;
  va_list args;
  va_start(args, format);
  char small[512];
  // vsnprintf returns the length it needed, so output under 512 bytes takes one pass. The va_list
  // is ended and restarted for the second pass because the first one consumed it.
  const int len = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (len < 0) return -1;
  if (static_cast<size_t>(len) < sizeof small) {
    return write(small, static_cast<size_t>(len)) == static_cast<size_t>(len) ? len : -1;
  }
  // The +1 leaves room for the NUL that vsnprintf writes; only len bytes are passed to write.
  std::string big(static_cast<size_t>(len) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  return write(big.data(), static_cast<size_t>(len)) == static_cast<size_t>(len) ? len : -1;
}

bool File::eof() const {
  // A closed stream counts as end of file, so read loops stop.
  return !fp_ || std::feof(fp_);
}

bool File::seek(int64_t offset, int whence) {
  // Offsets are raw stored positions, as tell reports them, not counts after CR LF folding.
  return fp_ && ::fseeko(fp_, static_cast<off_t>(offset), whence) == 0;
}

int64_t File::tell() const {
  return fp_ ? static_cast<int64_t>(::ftello(fp_)) : -1;
}

bool File::close() {
  if (!fp_) return true;
  // fp_ is cleared even when fclose fails, because the stream is gone either way and the
  // destructor must not close it again.
  const bool ok = std::fclose(fp_) == 0;
  fp_ = nullptr;
  return ok;
}

std::optional<uint32_t> fileAttributes(std::string_view name) {
  struct stat st;
  if (::stat(resolvePath(name).c_str(), &st) != 0) return std::nullopt;
  // Only the directory, archive and read-only bits are ever produced, and read-only comes from the
  // owner's write permission.
  uint32_t attr = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
  if (!(st.st_mode & S_IWUSR)) attr |= kFileAttributeReadOnly;
  return attr;
}

bool fileExists(std::string_view name) {
  struct stat st;
  return ::stat(resolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view name) {
  struct stat st;
  return ::stat(resolvePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> fileSize(std::string_view name) {
  struct stat st;
  if (::stat(resolvePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool deleteFile(std::string_view name) {
  return ::unlink(resolvePath(name).c_str()) == 0;
}

bool renameFile(std::string_view from, std::string_view to) {
  return ::rename(resolvePath(from).c_str(), resolvePath(to).c_str()) == 0;
}

bool createDirectory(std::string_view name) {
  return ::mkdir(resolvePath(name).c_str(), 0777) == 0;
}

std::optional<std::string> currentDirectory() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return p.string();
}

bool setCurrentDirectory(std::string_view name) {
  return ::chdir(resolvePath(name).c_str()) == 0;
}

std::vector<DirectoryEntry> findFiles(std::string_view pattern) {
  std::vector<DirectoryEntry> out;
  const std::string_view leaf = baseName(pattern);
  // dir is whatever comes before the leaf; when it is empty, the current directory is listed.
  const std::string_view dir = pattern.substr(0, pattern.size() - leaf.size());
  const std::filesystem::path dirPath = resolvePath(dir.empty() ? std::string_view(".") : dir);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dirPath, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!wildcardMatch(leaf, name)) continue;
    DirectoryEntry e;
    e.name = name;
    std::error_code sec;
    e.directory = it->is_directory(sec);
    if (!e.directory) {
      const auto size = it->file_size(sec);
      // An entry whose size cannot be read is kept with size 0.
      e.size = sec ? 0 : size;
    }
    out.push_back(std::move(e));
  }
  // Names are compared byte by byte, so the order is case-sensitive.
  std::sort(out.begin(), out.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return out;
}

std::optional<std::vector<uint8_t>> readWholeFile(std::string_view name) {
  File f = File::open(name, "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  // A chunk shorter than 64 KiB ends the loop. A file that is an exact multiple of 64 KiB takes
  // one extra read, which returns 0.
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = f.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  return bytes;
}

namespace {

// A write that was cut short (the process killed between creating its
// temporary file and the rename) leaves ".NAME.XXXXXX" behind. No reader
// ever opens such a name; the next write of NAME clears them away.
void removeLeftovers(const std::filesystem::path& dir, const std::string& fileName) {
  // Only names of exactly prefix plus six characters match, the length mkstemp fills in.
  // ".NAME.part" has four, so writeFileWhole's file is never removed here.
  const std::string prefix = "." + fileName + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        entry.is_regular_file(error))
      std::filesystem::remove(entry.path(), error);
  }
}

// Short writes are continued, EINTR is retried, and a zero-byte write counts as failure so the
// loop cannot spin.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileAtomic(std::string_view name, std::span<const uint8_t> bytes) {
  const std::filesystem::path target = resolvePath(name);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // Done before the new temporary exists, so this write's own file cannot be swept away.
  removeLeftovers(dir, target.filename().string());
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp fills in the XXXXXX in place and creates the file with mode 0600, which is why fchmod
  // sets 0644 below.
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  // fsync runs before the rename, so the contents are on disk before the name points at them.
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // close runs even after a failed write, so the descriptor never leaks, and its own failure also
  // counts.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), target.c_str()) == 0;
  // On any failure the temporary is removed and the target keeps its old contents.
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // A failure to open or fsync the directory is ignored, because the file is already in place.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool writeFileWhole(std::string_view name, std::span<const uint8_t> bytes) {
  const std::filesystem::path target = resolvePath(name);
  std::filesystem::path part = target;
  part.replace_filename("." + target.filename().string() + ".part");
  // O_TRUNC reuses a stale ".part" file left by an earlier write that was cut short.
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(part.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(part.c_str());
  return ok;
}

// The characters are passed as raw bytes, so no CR LF translation happens and LF stays LF.
bool writeFileAtomic(std::string_view name, std::string_view text) {
  return writeFileAtomic(
      name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
