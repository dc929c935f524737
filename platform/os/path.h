// Windows-style names, as the programs and their data write them, mapped to
// host paths.
//
// Every file the programs open goes through resolvePath: "\" and "/" both
// separate components, a drive prefix ("c:\") maps to the drive root, a
// leading ".\" means the current directory, and each component is matched
// case-insensitively against what exists on disk (an exact-case match is
// preferred). Components that do not exist keep the case they were given, so
// a newly created file is named as the caller spelled it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path resolvePath(std::string_view name);

// Where "c:\" (any drive letter) points. Default "/", or VORANTIS_DRIVE_ROOT
// when that is set.
void setDriveRoot(const std::filesystem::path& root);
std::filesystem::path driveRoot();

// Kind of a drive, coded as the programs test it. Only "C:\" exists: it is
// the fixed drive at driveRoot(); every other letter answers unknown.
enum : int {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};
int driveType(std::string_view root);

// ASCII case-insensitive equality and wildcard match ("*" and "?"): names
// that differ only in case are one file.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Last component of a name written with either separator.
std::string_view baseName(std::string_view name);

}  // namespace platform
