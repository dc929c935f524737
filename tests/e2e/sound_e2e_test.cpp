// The client's sound effects over the real sound layer in the sample world.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// Keys are pressed at passes 5, 12 and 20, and the window closes at pass 40. Each key click must
// play from the sample world's sound library.
TEST(SoundE2e, KeyClicksPlayFromTheSoundLibrary) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("keys.txt", "5 key A\n12 key B\n20 key C\n40 close\n");
  dir.write("GAME.CFG", "logfile 1\r\n");
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  // The sound layer started and listed its 3D providers in the log.
  EXPECT_NE(log.find("Available 3D audio providers"), std::string::npos) << log;
  // Every click's sound was found and could be played, and nothing shut the client down.
  EXPECT_EQ(log.find("Failed to found audio file"), std::string::npos) << log;
  EXPECT_EQ(log.find("is not a sound that can be played"), std::string::npos) << log;
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
}

}  // namespace
