// "/aipoint" typed in a skirmish whose city has its navigation graph: the
// graph is kept and no node file is written beside the game, so the next
// skirmish there places its forces on the city's nodes as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/console_input.h"
#include "tests/e2e/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

using e2e::console;

std::set<std::string> nodeFiles(const test_support::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".AI") names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(DirectAiPointE2e, AiPointKeepsTheGraphACityHas) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  const std::set<std::string> before = nodeFiles(dir);
  const std::string input = console(10, "/wobbin") + console(40, "/aipoint") + "100 close\n";
  dir.write("keys.txt", input);
  const auto first = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer", "skirmish"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "keys.txt").string(), e2e::kFixedClock});
  EXPECT_EQ(first.exitCode, 0) << first.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_NE(log.find(".AI is the city's graph of "), std::string::npos) << log;
  EXPECT_EQ(log.find("Created 0 raw points."), std::string::npos) << log;
  EXPECT_EQ(nodeFiles(dir), before);

  // The next skirmish in the same folder.
  std::filesystem::remove(dir / "bug.lst");
  dir.write("keys.txt", "60 close\n");
  const auto second = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer", "skirmish"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "keys.txt").string(), e2e::kFixedClock});
  EXPECT_EQ(second.exitCode, 0) << second.stderrText;
  const std::string next = test_support::readText(dir / "bug.lst");
  EXPECT_EQ(next.find("No circle database"), std::string::npos) << next;
  EXPECT_EQ(next.find("Shutdown reason"), std::string::npos) << next;
}

}  // namespace
