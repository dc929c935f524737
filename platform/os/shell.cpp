/*
 * Opens an address by running the browser command named in VORANTIS_BROWSER, or xdg-open, with
 * posix_spawnp and waiting for it to exit.
 */
#include "platform/os/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/system.h"

extern char** environ;

namespace platform {

bool openWebAddress(std::string_view address) {
  std::string command = getEnv("VORANTIS_BROWSER").value_or("");
  // A command that is unset or only blanks falls back to xdg-open.
  if (command.find_first_not_of(" \t") == std::string::npos) command = "xdg-open";
  std::vector<std::string> words;
  std::istringstream in(command);
  // Splits on whitespace only, with no quoting, so a program path that contains a space cannot be
  // given.
  for (std::string w; in >> w;) words.push_back(w);
  words.emplace_back(address);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Retries the wait when a signal interrupts it, so the exit status is not lost.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
