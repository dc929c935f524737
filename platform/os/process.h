// Processes: starting programs from Windows-style command lines, asking for
// their exit codes, and the command line a program was started with.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The exit code reported while a process still runs.
inline constexpr uint32_t kStillActive = 259;

// Splits a command line into arguments by the rules of the C runtime the
// programs were built with: blanks and tabs separate; double quotes group;
// 2n backslashes before a quote give n backslashes and the quote toggles
// grouping, 2n+1 give n backslashes and a literal quote; other backslashes
// are literal.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The inverse of splitCommandLine: each argument quoted only when needed.
std::string joinCommandLine(std::span<const std::string> args);

// The command line of this program without its own name: argv[1..] joined
// back into the text the program's parent passed.
std::string commandLineTail(int argc, char** argv);

// A started or opened process. Movable; the exit code of a child is kept once
// it has been collected.
class Process {
 public:
  Process() = default;
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Starts the program named by the command line's first argument (resolved
  // like every file name) with the working directory given (empty: ours).
  // On failure returns an empty Process and sets *error to an errno value.
  static Process start(std::string_view commandLine, std::string_view workingDirectory,
                       int* error = nullptr);
  // Opens an existing process by id for exit-code queries. Empty when there
  // is no such process or it belongs to another user.
  static Process open(pid_t pid);

  bool valid() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // kStillActive while the process runs, then its exit code (128 + signal
  // number when a signal ended it). nullopt when the code cannot be learned
  // (a process that is not our child and has ended).
  std::optional<uint32_t> exitCode();

  // Blocks until the process has ended; its exit code, if it can be learned.
  std::optional<uint32_t> wait();

  // Forgets the process without waiting for it.
  void close();

 private:
  pid_t pid_ = 0;
  bool child_ = false;
  std::optional<uint32_t> code_;
};

// Makes this process adopt the orphaned descendants of the programs it
// starts, so that it can follow a game that a program it started leaves
// running and learn its exit code.
bool becomeChildSubreaper();

}  // namespace platform
