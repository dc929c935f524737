// The pods in a real run: the player's pod from the start, console commands
// that read and move it, and computer pods added from the console.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

// Each console line: open the chat line, type it, send it.
std::string consoleLines(std::initializer_list<const char*> lines) {
  std::string script;
  int pass = 20;
  for (const char* line : lines) {
    script += std::to_string(pass) + " text '\n";
    script += std::to_string(pass + 1) + " text " + line + "\n";
    script += std::to_string(pass + 2) + " key RETURN\n";
    pass += 10;
  }
  return script + std::to_string(pass + 40) + " close\n";
}

TEST(DirectPodsE2e, ThePlayersPodAndConsolePods) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("pods.txt", consoleLines({"/pos", "/wobbin", "/pelorix", "/gopos 1000 -2000 3000",
                                      "/pos", "/voranpod1", "/voranpod2", "/voranpod3"}));
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "pods.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  const size_t arrival = log.find("GameMessage: Entering Shield Generator on the Black team.");
  ASSERT_NE(arrival, std::string::npos) << log;
  // Created above the origin; the first look finds it falling from there.
  const size_t first = log.find("GameMessage: Pos: 0,-");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_LT(arrival, first);
  const int fallen = std::stoi(log.substr(first + std::string("GameMessage: Pos: 0,-").size()));
  EXPECT_GT(fallen, 70000);
  EXPECT_LE(fallen, 80000);
  EXPECT_NE(log.find("GameMessage: Pos: 1000,-2000,3000"), std::string::npos) << log;
  size_t at = 0;
  int pods = 0;
  while ((at = log.find("GameMessage: TestVoranpod is playing on the Black team.", at)) !=
         std::string::npos) {
    ++pods;
    ++at;
  }
  EXPECT_EQ(pods, 3) << log;
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
  // The part sets and the jump table beside them loaded.
  EXPECT_EQ(log.find("Failed to load the pod part sets."), std::string::npos) << log;
  // Every pod went out through the list and let go of its handle.
  EXPECT_EQ(log.find("Pooled list"), std::string::npos) << log;
  EXPECT_EQ(log.find("isn't currently in our simulation"), std::string::npos) << log;
}

TEST(DirectPodsE2e, ABrokenPartFileStopsTheGameWithItsReason) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  // A loose part file without a frame stands in for the world's own.
  dir.write("HWFOOTR.DAT", "Frames: 0\r\n");
  dir.write("close.txt", "60 close\n");
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_NE(log.find("Failed to load pod part hwfootr.dat."), std::string::npos) << log;
  const std::string results = test_support::readText(dir / "gamesout.cfg");
  EXPECT_NE(results.find("Shutdown reason Failed to load the pod part sets."), std::string::npos)
      << results;
}

}  // namespace
