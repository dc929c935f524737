// The client's world in a real run: made at mission start-up, stepped by the
// frame, shut down at the end. The debug log is the only sign it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

TEST(DirectWorldE2e, SampleWorldCreatesTheWorldAndStepsItEveryTick) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("close.txt", "5 key A\n40 close\n");
  dir.write("GAME.CFG", "logfile 1\r\n");
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  const size_t created = log.find("World created.");
  const size_t loaded = log.find("Appload complete.");
  const size_t stepped = log.find("World stepped.");
  const size_t ended = log.find("World shut down after ");
  ASSERT_NE(created, std::string::npos) << log;
  ASSERT_NE(loaded, std::string::npos) << log;
  ASSERT_NE(stepped, std::string::npos) << log;
  ASSERT_NE(ended, std::string::npos) << log;
  // Made while the mission loads, stepped only once the frames run, made once.
  EXPECT_LT(created, loaded);
  EXPECT_LT(loaded, stepped);
  EXPECT_LT(stepped, ended);
  EXPECT_EQ(log.find("World created.", created + 1), std::string::npos) << log;
  // The window stays open for 40 passes of the pump: the world steps many
  // times, not once.
  const long steps = std::strtol(log.c_str() + ended + 22, nullptr, 10);
  EXPECT_GE(steps, 10) << log;
}

}  // namespace
