/*
 * Maps Windows-style names onto the host file system and supplies the case-insensitive comparisons
 * they need. resolvePath splits a name on either separator and picks a base from a drive prefix, a
 * leading separator or the current directory. It then walks the components one at a time, checking
 * the exact spelling with lstat before scanning the directory with findIgnoreCase. The drive root
 * is the only shared state: it is guarded by gRootMutex and falls back to an environment variable
 * until setDriveRoot is called.
 */
#include "platform/os/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
namespace {

std::mutex gRootMutex;
// Empty until setDriveRoot is called; after that the environment variable is no longer read.
std::optional<std::filesystem::path> gDriveRoot;

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// lstat counts a symbolic link as existing even when its target is missing.
bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Finds the entry of dir whose name equals want ignoring case.
std::optional<std::string> findIgnoreCase(const std::string& dir, std::string_view want) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    // When several entries differ only in case, the first one readdir returns wins.
    if (equalsIgnoreCase(e->d_name, want)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches every name, extension or not, as it always did.
  if (pattern == "*.*") return true;
  // Iterative match with one backtrack point for the last "*".
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  // Example: "a*c" against "abxc": 'a' matches; '*' records starP=1, starN=1; 'c' fails on 'b' and
  // on 'x', each time retrying one name character later; it then matches the last 'c', and p ends
  // at the pattern's length.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view baseName(std::string_view name) {
  // ':' also ends a component, so "c:file.txt" gives "file.txt".
  const size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

void setDriveRoot(const std::filesystem::path& root) {
  std::lock_guard lock(gRootMutex);
  gDriveRoot = root;
}

std::filesystem::path driveRoot() {
  std::lock_guard lock(gRootMutex);
  if (gDriveRoot) return *gDriveRoot;
  const char* env = std::getenv("VORANTIS_DRIVE_ROOT");
  return (env && *env) ? std::filesystem::path(env) : std::filesystem::path("/");
}

int driveType(std::string_view root) {
  if (root.size() < 2 || root[1] != ':') return DRIVE_NO_ROOT_DIR;
  if (root[0] == 'c' || root[0] == 'C') return DRIVE_FIXED;
  return DRIVE_UNKNOWN;
}

std::filesystem::path resolvePath(std::string_view name) {
  std::string base;
  std::string_view rest = name;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    base = driveRoot().string();
    rest.remove_prefix(2);
    // Guards against a drive root set to an empty path, which would otherwise make "c:x" relative.
    if (base.empty()) base = "/";
  } else if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) {
    base = "/";
  }

  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    const size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    // Empty components from doubled or leading separators, and ".", are dropped; ".." is kept.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }

  // out is the path built so far, "" meaning the current directory.
  std::string out = base;
  bool searching = true;
  for (std::string_view part : parts) {
    if (!out.empty() && out.back() != '/') out.push_back('/');
    const std::string dir = out;
    // ".." is appended as written, not checked on disk, and leaves searching unchanged.
    if (part == "..") {
      out.append("..");
      continue;
    }
    std::string exact = dir + std::string(part);
    if (!searching || exists(exact)) {
      out = std::move(exact);
      continue;
    }
    // Example: "C:\\Data\\Foo.txt" with root "/" and "/data/FOO.TXT" on disk: "/Data" does not
    // exist, so "data" is found; then "/data/Foo.txt" does not exist, so the result is
    // "/data/FOO.TXT".
    if (auto match = findIgnoreCase(dir, part)) {
      out = dir + *match;
    } else {
      // Nothing below a missing component can exist; keep the rest as given.
      searching = false;
      out = std::move(exact);
    }
  }
  // An empty name, or one made only of "." components, resolves to the current directory.
  if (out.empty()) out = ".";
  return std::filesystem::path(out);
}

}  // namespace platform
