/*
 * Runs the rulesprobe program on a script of commands fed to its standard input and compares
 * everything it prints with a fixed answer sheet. Each command line gets exactly one answer line,
 * in order. The two "set" lines answer "ok" and change how later commands are answered. Malformed
 * lines get an "error" line and do not stop the run, so the exit code must still be 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(RulesprobeE2e, AnswersTheRulesLineByLine) {
  test_support::TempDir dir;
  // Angles: the attacker's angle minus half a turn is the relative one
  // (60 degrees is 683 steps, 300 is 3413, 330 is 3755).
  const std::string commands =
      "damage E_BULLET 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n"
      "damage E_PLASMA 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n"
      "damage E_MASS 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n"
      "damage E_GAUSS 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n"
      "damage 108 1000 0 0 8 400 400 400 400 2000 2000 2000 2000\n"
      "damage E_HANDOFGOD 400 0 0 0 0 0 0 0 50 2000 2000 2000\n"
      "section 2731 0\n"
      "section 5461 0\n"
      "section 5803 0\n"
      "area 0 0 3960 E_MORTAR\n"
      "area 8500 0 0 E_MORTAR\n"
      "area 8800 0 0 E_MORTAR\n"
      "cost E_PULSE 0x2000 19 E_POD_MK2\n"
      "cost E_GAUSS 0 19 E_POD_MK3\n"
      "classify 0x14 12000 1 1000 E_VORANPOD\n"
      "classify 0x14 12000 0 1000 E_VORANPOD\n"
      "classify 0x14 12000 0 1000 E_HTANK\n"
      "classify 0x3 70000 0 0 E_VORANPOD\n"
      "classify 0x1 37000 0 0 19\n"
      "set shieldp_ratio 150\n"
      "damage E_BULLET 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n"
      "damage E_BULLET 1000 7 0 0 1 2 3 4 5 6 7 8\n"
      "set blast_radius 0\n"
      "area 0 0 100 E_MORTAR\n"
      "bogus\n"
      "damage E_NOPE 1\n"
      "section 1\n"
      "cost 108 0 19 0 9\n";
  // One answer per command line. After "set shieldp_ratio 150", the same E_BULLET damage line as
  // the first answers "alive 0 0 300 0 2000 2000 1000 2000" instead of "alive 0 0 0 0 2000 2000
  // 1300 2000". After "set blast_radius 0", a mortar area only 100 away answers "0 2", where 3960
  // away it answered "2133 2" before.
  const std::string expected =
      "alive 0 0 0 0 2000 2000 1300 2000\n"
      "alive 0 0 0 0 2000 2000 600 2000\n"
      "alive 0 0 0 0 2000 2000 1563 2000\n"
      "alive 0 0 300 0 2000 2000 1000 2000\n"
      "alive 150 150 150 150 2000 2000 2000 2000\n"
      "destroyed 0 0 0 0 -50 2000 2000 2000\n"
      "1\n"
      "0\n"
      "2\n"
      "2133 2\n"
      "57 1\n"
      "0 2\n"
      "109 5 768\n"
      "600 10 700\n"
      "3 134:0 120:700 108:0\n"
      "2 134:0 120:700\n"
      "0\n"
      "1 119:796\n"
      "1 116:341\n"
      "ok\n"
      "alive 0 0 300 0 2000 2000 1000 2000\n"
      "alive 1 2 3 4 5 6 7 8\n"
      "ok\n"
      "0 2\n"
      "error unknown command 'bogus'\n"
      "error bad KIND 'E_NOPE'\n"
      "error missing HEADING\n"
      "error too many words\n";
  // The command file sits in the temporary folder, which is the program's working folder, so the
  // shell's relative redirects find it.
  dir.write("commands.txt", commands);
  const auto program = (test_support::binDir() / "rulesprobe").string();
  // The shell does the redirects. "$0" is the program path passed as the word after the script,
  // and the quotes keep a path with spaces whole.
  const auto run = test_support::runProgram(
      "/bin/sh", {"-c", "\"$0\" < commands.txt > answers.txt", program}, dir.path(), {});
  // An error line is an answer, not a failure, so any nonzero exit means the program broke. Its
  // stderr is shown when it does.
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(test_support::readText(dir / "answers.txt"), expected);
}

}  // namespace
