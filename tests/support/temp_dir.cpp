/*
 * Helpers for tests that run programs. TempDir makes a unique scratch directory and deletes it
 * with its contents. runProgram starts a child in a chosen directory with an adjusted environment
 * and collects its exit code and standard error. ScopedEnv changes this process's environment for
 * the length of a scope.
 */
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorantis-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the directory; failure throws, so a
  // constructed TempDir owns a directory it made.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a removal failure from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view contents,
                                     bool executable) const {
  const auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
  if (executable)
    std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  return p;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened reads as an empty string.
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.emplace_back(*e);
  for (const auto& e : env) {
    // The key keeps its '=', so "HOME=/x" replaces an existing "HOME=..." but not "HOMEDIR=...".
    // The new entry goes last.
    const std::string key = e.substr(0, e.find('=') + 1);
    std::erase_if(out, [&](const std::string& s) { return s.starts_with(key); });
    out.push_back(e);
  }
  return out;
}

RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir, const std::vector<std::string>& env) {
  RunResult result;
  char errPath[] = "/tmp/vorantis-stderr-XXXXXX";
  const int errFd = ::mkstemp(errPath);
  // Without a file for standard error the child is not run, and exitCode stays -1.
  if (errFd < 0) return result;

  std::vector<std::string> argStore{program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore = environmentWith(env);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // In the child: run in dir, send standard error to the temp file and read standard input from
  // /dev/null.
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // argv[0] is used as the path itself, with no PATH search.
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(errFd);
  if (rc == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal maps to 128 plus the signal number, so SIGKILL gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.stderrText = readText(errPath);
  ::unlink(errPath);
  return result;
}

std::filesystem::path binDir() {
  // The environment variable overrides the directory built into the tests.
  if (const char* d = std::getenv("VORANTIS_BIN_DIR")) return d;
  return VORANTIS_TEST_BIN_DIR;
}

// Remembers the earlier value so the destructor can restore it, or unset the variable if there was
// none.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace test_support
