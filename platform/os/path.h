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

// ASCII case-insensitive equality and wildcard match ("*" and "?"): names
// that differ only in case are one file.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Last component of a name written with either separator.
std::string_view baseName(std::string_view name);

}  // namespace platform
