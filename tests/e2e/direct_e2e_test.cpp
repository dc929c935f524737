// The client program run headless, as the front end starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;
using test_support::readText;
using test_support::runProgram;

fs::path direct() {
  return test_support::binDir() / "direct";
}

TEST(DirectE2e, EmptyDirectoryReportsTheMissingSoundLibrary) {
  test_support::TempDir dir;
  const auto run = runProgram(direct(), {"notimer", "script", "m1"}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string text = readText(dir / "gamesout.cfg");
  const std::string head =
      "USERMSG=Missing SOUNDS.SLB\n"
      "SHUTDOWN=Shutdown reason Failed to log sounds.slb, in file GameClient\\game\\game at line ";
  const std::string tail = "\n\nSHUTDOWN=Command Line Passed: 'notimer script m1'\n";
  ASSERT_GT(text.size(), head.size() + tail.size()) << text;
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string line = text.substr(head.size(), text.size() - head.size() - tail.size());
  EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
}

TEST(DirectE2e, SampleWorldRunsFramesUntilTheWindowCloses) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  // A stale results file from another run goes at start-up.
  dir.write("GamesOut.cfg", "USERMSG=old\n");
  dir.write("close.txt", "# close the window after some frames\n5 key A\n40 close\n");
  // The debug log shows how far the game came.
  dir.write("GAME.CFG", "logfile 1\r\n");
  const auto run = runProgram(direct(), {"notimer"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(fs::exists(dir / "VR.CFG"));
  EXPECT_FALSE(fs::exists(dir / "GamesOut.cfg"));
  EXPECT_FALSE(fs::exists(dir / "gamesout.cfg"));
  const std::string log = readText(dir / "bug.lst");
  EXPECT_NE(log.find("Ground start"), std::string::npos) << log;
  EXPECT_NE(log.find("Appload complete."), std::string::npos) << log;
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
}

}  // namespace
