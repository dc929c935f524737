/*
 * Covers the process layer. splitCommandLine and joinCommandLine quote and unquote arguments, and
 * Process starts a command line in a working directory and reports exit codes. Process::open
 * follows an existing pid, and exitProcess throws while a seam is in scope. localTimeNow can be
 * pinned through the environment. The process tests write small shell scripts into a TempDir and
 * run them.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/system.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

TEST(CommandLine, SplitsByTheRuntimeRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  a   b\tc ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /NI", {"C:\\Program Files\\x.exe", "/NI"}},
      {"a\\\\b", {"a\\\\b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"a\\\"b\"", {"a\"b"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
      {"\"unterminated arg", {"unterminated arg"}},
  };
  // Backslashes are literal unless a quote follows them. Two before a quote give one backslash,
  // and the quote still toggles quoting. One before a quote gives a literal quote. Inside quotes a
  // doubled quote gives one quote, and the end of the line closes an open quote.
  for (const auto& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, JoinSplitsBackToTheSameArguments) {
  const std::vector<std::vector<std::string>> sets = {
      {"plain", "/NI"},
      {"with space", "", "tab\there"},
      {"quote\"inside", "trailing\\", "dir\\ with\\\\", "back\\\"slash"},
  };
  for (const auto& args : sets) {
    EXPECT_EQ(platform::splitCommandLine(platform::joinCommandLine(args)), args);
  }
}

TEST(Process, StartsInADirectoryAndReportsExitCodes) {
  TempDir dir;
  dir.write("Tools/Prog.sh", "#!/bin/sh\npwd > out.txt\necho \"$@\" >> out.txt\nexit 7\n", true);
  dir.write("work/.keep", "");
  // The script is named with backslashes and lower-case folders, yet it must be found as
  // Tools/Prog.sh.
  const std::string cmd = "\"" + dir.str() + "\\tools\\prog.sh\" one \"two words\"";
  int err = 0;
  // WORK exists only as work; pwd in the script records which directory was really used.
  auto p = platform::Process::start(cmd, dir.str() + "/WORK", &err);
  ASSERT_TRUE(p.valid()) << err;
  EXPECT_EQ(p.wait(), 7u);
  EXPECT_EQ(p.exitCode(), 7u);  // kept once collected
  EXPECT_EQ(test_support::readText(dir / "work" / "out.txt"),
            (dir / "work").string() + "\none two words\n");

  // A program that does not exist gives an invalid Process and a nonzero err.
  auto missing = platform::Process::start("\"" + dir.str() + "/nope\"", "", &err);
  EXPECT_FALSE(missing.valid());
  EXPECT_NE(err, 0);
}

TEST(Process, OpenFollowsARunningProcess) {
  TempDir dir;
  // The script runs until the test lets it go.
  dir.write("sleep.sh", "#!/bin/sh\nuntil [ -e \"$1\" ]; do sleep 0.01; done\nexit 3\n", true);
  auto started =
      platform::Process::start("\"" + dir.str() + "/sleep.sh\" \"" + dir.str() + "/go\"", "");
  ASSERT_TRUE(started.valid());
  auto opened = platform::Process::open(started.pid());
  ASSERT_TRUE(opened.valid());
  // The script is still blocked waiting for the go file, so no exit code exists yet.
  EXPECT_EQ(opened.exitCode(), platform::kStillActive);
  dir.write("go", "");
  EXPECT_EQ(opened.wait(), 3u);
  EXPECT_FALSE(platform::Process::open(0).valid());
  EXPECT_FALSE(platform::Process::open(-5).valid());
}

TEST(Process, OpenRefusesAnotherUsersProcess) {
  // As root the probe drops to an unprivileged user and looks at us; otherwise
  // it looks at process 1, which then must belong to someone else.
  const bool root = ::getuid() == 0;
  const pid_t target = root ? ::getpid() : 1;
  constexpr int kCannotProbe = 2;
  const pid_t probe = ::fork();
  ASSERT_GE(probe, 0);
  if (probe == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kCannotProbe);
    // Signal 0 only probes. EPERM proves that the target exists and belongs to someone else; any
    // other outcome means there is nothing to test.
    if (::kill(target, 0) == 0 || errno != EPERM) ::_exit(kCannotProbe);
    ::_exit(platform::Process::open(target).valid() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotProbe) GTEST_SKIP() << "no process of another user to look at";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "opened a process that is not ours";
}

TEST(ExitSeam, ThrowsWhileScoped) {
  platform::ScopedExitThrows seam;
  try {
    platform::exitProcess(5);
    FAIL();
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.code, 5);
  }
}

}  // namespace

namespace {

// A clock held still from the environment: weekday and day of the year are
// worked out, and what is not a time leaves the real clock running.
TEST(LocalClock, HeldAtTheMomentTheEnvironmentGives) {
  {
    // Fields follow struct tm: year counts from 1900, month and yearDay count from 0, and weekday
    // counts from Sunday. A leap day therefore gives yearDay 31 + 28 = 59.
    test_support::ScopedEnv at("VORANTIS_LOCAL_TIME", "2024-02-29 23:59:58");
    const platform::LocalTime t = platform::localTimeNow();
    EXPECT_EQ(t.year, 124);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.weekday, 4);  // a Thursday
    EXPECT_EQ(t.yearDay, 59);
  }
  for (const char* bad : {"2024-13-01 00:00:00", "yesterday", "2024-01-01 00:00:00x",
                          "2024-01-01 24:00:00"}) {
    test_support::ScopedEnv at("VORANTIS_LOCAL_TIME", bad);
    EXPECT_GT(platform::localTimeNow().year, 124) << bad;  // the real clock
  }
}

}  // namespace
