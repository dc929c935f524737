/*
 * Drives the built slbtool and cmptool programs through /bin/sh in a temporary directory. Each run
 * is judged by its exit code, its standard error and a byte comparison with cmp. The first test
 * round-trips files through each cmptool codec and through an slb library's pack, list and
 * extract. The second checks that bad input fails with a single line of error text and leaves no
 * output file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/file.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::readText;
using test_support::runProgram;
using test_support::TempDir;

// Where the build put slbtool and cmptool.
const std::string kBin = UTIL_TOOLS_DIR;

test_support::RunResult shell(const TempDir& dir, const std::string& command) {
  return runProgram("/bin/sh", {"-c", command}, dir.path(), {});
}

TEST(Tools, SlbtoolAndCmptoolRoundTripADirectory) {
  TempDir dir;
  const std::string& bin = kBin;
  std::string big;
  // Three thousand lines cycling through 17 short texts give a large, repetitive input; small.cfg
  // holds only four bytes.
  for (int i = 0; i < 3000; ++i) big += "line " + std::to_string(i % 17) + "\n";
  dir.write("in/Big.TXT", big);
  dir.write("in/small.cfg", "x=1\n");
  dir.write("in/Empty.dat", "");

  // Every file through every codec and back.
  for (const char* name : {"Big.TXT", "small.cfg"}) {
    for (int codec = 1; codec <= 5; ++codec) {
      SCOPED_TRACE(std::string(name) + " codec " + std::to_string(codec));
      const std::string c = std::to_string(codec);
      // Encode, decode and compare are chained with &&, so the exit code is non-zero if any step
      // fails.
      auto r = shell(dir, bin + "/cmptool encode " + c + " in/" + name + " out.cmp && " + bin +
                              "/cmptool decode out.cmp back && cmp back in/" + name);
      if (codec == 1 && std::string(name) == "small.cfg") {
        EXPECT_NE(r.exitCode, 0);  // nothing gets four bytes smaller
        continue;
      }
      EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    }
  }

  ASSERT_EQ(shell(dir, bin + "/slbtool pack lib.slb in/*").exitCode, 0);
  auto r = shell(dir, bin + "/slbtool list lib.slb > list.txt");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // Stored names lose their in/ directory, and each listed line is the name, a tab and the size in
  // bytes.
  EXPECT_EQ(readText(dir / "list.txt"),
            "Big.TXT\t" + std::to_string(big.size()) + "\nEmpty.dat\t0\nsmall.cfg\t4\n");
  for (const char* name : {"Big.TXT", "small.cfg", "Empty.dat"}) {
    r = shell(dir, bin + "/slbtool extract lib.slb " + name + " > x && cmp x in/" + name);
    EXPECT_EQ(r.exitCode, 0) << name << r.stderrText;
  }
  // Names match as lookups do, without regard to case.
  r = shell(dir, bin + "/slbtool extract lib.slb BIG.txt > x && cmp x in/Big.TXT");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

TEST(Tools, FailuresExitNonZeroWithOneLine) {
  TempDir dir;
  const std::string& bin = kBin;
  dir.write("notlib.slb", "not a library");
  dir.write("notcmp.cmp", "not compressed at all");
  dir.write("a.txt", "aaaaaaaaaaaaaaaaaaaa");
  dir.write("sub/A.TXT", "again");
  // sub/A.TXT would be stored as A.TXT, which matches a.txt without regard to case, so packing
  // both is expected to fail.
  const std::vector<std::string> commands = {
      "slbtool list notlib.slb",
      "slbtool list missing.slb",
      "slbtool extract notlib.slb x",
      "slbtool pack out.slb missing.txt",
      "slbtool pack out.slb a.txt sub/A.TXT",
      "slbtool frobnicate",
      "cmptool encode 9 a.txt out.cmp",
      "cmptool encode 0 a.txt out.cmp",
      "cmptool encode 2 missing.txt out.cmp",
      "cmptool decode notcmp.cmp out.txt",
      "cmptool decode",
  };
  for (const std::string& command : commands) {
    auto r = shell(dir, bin + "/" + command);
    EXPECT_NE(r.exitCode, 0) << command;
    ASSERT_FALSE(r.stderrText.empty()) << command;
    // The first line feed must be the last character, so the error text is exactly one line ending
    // in a line feed.
    EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << command << ": " << r.stderrText;
  }
  ASSERT_EQ(shell(dir, bin + "/slbtool pack lib.slb a.txt").exitCode, 0);
  EXPECT_NE(shell(dir, bin + "/slbtool extract lib.slb b.txt").exitCode, 0);
  // None of the failed encode commands may leave out.cmp behind.
  EXPECT_FALSE(platform::fileExists((dir / "out.cmp").string()));
}

}  // namespace
