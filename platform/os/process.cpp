/*
 * Starts and follows processes and converts between Windows-style command lines and argument
 * lists. start splits the command line, resolves the program like any file name, and spawns it
 * with our environment. Process keeps a pid, whether that pid is our child, and the exit code once
 * learned. exitCode reaps children with waitpid and only probes other processes with kill(pid, 0);
 * wait repeats exitCode, blocking in waitpid for a child and polling every 10 ms otherwise.
 */
#include "platform/os/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/path.h"
#include "platform/os/system.h"

extern char** environ;

namespace platform {

// Example: "C:\\Program Files\\x.exe" -d \"q\" gives three arguments: the path without its quotes,
// -d, and "q" with its quotes kept.
std::vector<std::string> splitCommandLine(std::string_view s) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size()) {
      const char c = s[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      // The whole run of backslashes is read at once, because its count only matters when a quote
      // follows it.
      if (c == '\\') {
        size_t n = 0;
        while (i < s.size() && s[i] == '\\') {
          ++n;
          ++i;
        }
        if (i < s.size() && s[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg.push_back('"');
            ++i;
          }
          // An even run leaves the quote for the toggle below.
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        // "" inside a quoted run is a literal quote.
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string joinCommandLine(std::span<const std::string> args) {
  std::string out;
  for (size_t a = 0; a < args.size(); ++a) {
    if (a) out.push_back(' ');
    const std::string& arg = args[a];
    // An empty argument becomes "" so that splitting does not lose it.
    const bool needQuotes = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
    if (!needQuotes) {
      out += arg;
      continue;
    }
    out.push_back('"');
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        out.append(backslashes * 2 + 1, '\\');
      } else {
        out.append(backslashes, '\\');
      }
      backslashes = 0;
      out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
  }
  return out;
}

std::string commandLineTail(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return joinCommandLine(args);
}

// Zeroing the source's pid leaves it invalid, so only one object follows the process.
Process::Process(Process&& o) noexcept : pid_(o.pid_), child_(o.child_), code_(o.code_) {
  o.pid_ = 0;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    pid_ = o.pid_;
    child_ = o.child_;
    code_ = o.code_;
    o.pid_ = 0;
  }
  return *this;
}

// Destruction neither waits for nor signals the process.
Process::~Process() = default;

Process Process::start(std::string_view commandLine, std::string_view workingDirectory,
                       int* error) {
  Process p;
  const std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty()) {
    if (error) *error = ENOENT;
    return p;
  }
  // argv[0] keeps the spelling the caller gave; only the path passed to posix_spawn is resolved,
  // and no PATH search is made.
  const std::string program = resolvePath(args[0]).string();
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dir is declared outside the if so its string lives until posix_spawn has used it.
  std::string dir;
  if (!workingDirectory.empty()) {
    dir = resolvePath(workingDirectory).string();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    if (error) *error = rc;
    return p;
  }
  p.pid_ = pid;
  p.child_ = true;
  return p;
}

Process Process::open(pid_t pid) {
  Process p;
  if (pid <= 0) return p;
  // A child of ours (also one adopted as a subreaper) can be waited for.
  siginfo_t info{};
  // WNOHANG makes this succeed for a child that still runs, and WNOWAIT leaves an ended child's
  // status to be collected later by exitCode.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    p.pid_ = pid;
    p.child_ = true;
    return p;
  }
  // Another user's process (EPERM) is not ours to follow: its exit code could
  // never be learned, and a caller would wait on it for ever.
  if (::kill(pid, 0) == 0) {
    p.pid_ = pid;
    p.child_ = false;
  }
  return p;
}

std::optional<uint32_t> Process::exitCode() {
  // A collected status cannot be waited for a second time, so the stored code answers every later
  // call.
  if (code_) return code_;
  if (pid_ <= 0) return std::nullopt;
  if (child_) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return kStillActive;
    if (r == pid_) {
      // Example: a child ended by SIGKILL (9) reports 137; any other status counts as still
      // running.
      if (WIFEXITED(status))
        code_ = static_cast<uint32_t>(WEXITSTATUS(status));
      else if (WIFSIGNALED(status))
        code_ = 128u + static_cast<uint32_t>(WTERMSIG(status));
      else
        return kStillActive;
      return code_;
    }
    // Errors other than ECHILD give nullopt and leave the state as it was.
    if (errno != ECHILD) return std::nullopt;
    child_ = false;  // adopted by someone else meanwhile; follow it from outside
  }
  // EPERM here means the id now names someone else's process: ours has ended.
  if (::kill(pid_, 0) == 0) return kStillActive;
  return std::nullopt;
}

// A child that has already ended is reaped by the first exitCode call; otherwise the loop blocks
// in waitpid.
std::optional<uint32_t> Process::wait() {
  for (;;) {
    auto code = exitCode();
    if (!code || *code != kStillActive) return code;
    if (child_) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, 0);
      if (r == pid_) {
        if (WIFEXITED(status))
          code_ = static_cast<uint32_t>(WEXITSTATUS(status));
        else
          code_ = 128u + static_cast<uint32_t>(WTERMSIG(status));
        return code_;
      }
      // An interrupted wait is retried; other failures fall through to the sleep, and the next
      // exitCode call sorts them out.
      if (r < 0 && errno == EINTR) continue;
    }
    sleepMs(10);
  }
}

// Clearing code_ as well means a later exitCode reports nothing, just like an empty Process.
void Process::close() {
  pid_ = 0;
  child_ = false;
  code_.reset();
}

bool becomeChildSubreaper() {
  // The child subreaper setting lasts for this process's lifetime; false when prctl refuses it.
  return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

}  // namespace platform
