/*
 * Names the running program from the target of /proc/self/exe and matches names given for a
 * program against it.
 */
#include "platform/os/program_name.h"

#include <filesystem>

#include "platform/os/path.h"

namespace platform {

std::string programName() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec || exe.filename().empty() ? std::string("program") : exe.filename().string();
}

bool programAnswersTo(std::string_view name, std::string_view program) {
  if (name.empty()) return false;
  if (equalsIgnoreCase(name, program)) return true;
  // Example: "frontend" against "frontend.fun" compares with "frontend". dot > 0 keeps a name like
  // ".fun" whole.
  const size_t dot = program.rfind('.');
  return dot != std::string_view::npos && dot > 0 && equalsIgnoreCase(name, program.substr(0, dot));
}

}  // namespace platform
