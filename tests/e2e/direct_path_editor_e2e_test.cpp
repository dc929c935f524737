// The path editor in a real run: typed at the chat line in cheat mode, a
// path circled around the viewer is saved as a path file in the working
// directory and read back; a name that leaves the directory writes nothing.
// The ] key adds the pod's position to it, and x switches the external view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

using e2e::console;

TEST(DirectPathEditorE2e, CircledPathIsSavedAndReadBack) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  std::string input;
  // Lines far enough apart that each is read before the next is typed.
  const char* lines[] = {"/wobbin",          "/path alpha", "/pcircle alpha 2000", "/psave route1",
                         "/psave ../route1", "/preset",     "/pload route1",       "/plist"};
  int pass = 10;
  for (const char* line : lines) {
    input += console(pass, line);
    pass += 40;
    // After the circle, ] adds the pod's position as the 14th point (saved
    // with the rest); x switches the external view on and back off.
    if (std::string(line) == "/pcircle alpha 2000") {
      input += std::to_string(pass) + " text ]\n" + std::to_string(pass + 10) + " text x\n" +
               std::to_string(pass + 20) + " text x\n";
      pass += 40;
    }
  }
  input += std::to_string(pass + 40) + " close\n";
  dir.write("keys.txt", input);
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  ASSERT_TRUE(std::filesystem::exists(dir / "route1.PTH")) << log;
  const std::string text = test_support::readText(dir / "route1.PTH");
  EXPECT_EQ(text.find("path PATH_ALPHA = // 14\n"), text.find("path "));
  EXPECT_EQ(text.find("point POINT_", 1), std::string::npos);  // one block
  int points = 0;
  for (size_t at = text.find("\n    ("); at != std::string::npos; at = text.find("\n    (", at + 1)) ++points;
  EXPECT_EQ(points, 14) << text;
  EXPECT_NE(log.find("GameMessage: Point: 14 ("), std::string::npos) << log;
  const size_t external = log.find("GameMessage: External camera view.");
  EXPECT_NE(external, std::string::npos) << log;
  EXPECT_NE(log.find("GameMessage: Pilot view.", external), std::string::npos) << log;
  EXPECT_NE(log.find("GameMessage: Path file route1.PTH saved."), std::string::npos) << log;
  EXPECT_NE(log.find("GameMessage: Usage: psave <pathname>"), std::string::npos) << log;
  EXPECT_NE(log.find("GameMessage: Path file route1.PTH loaded."), std::string::npos) << log;
  EXPECT_NE(log.find("GameMessage: PATH1: ALPHA"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "route1.PTH"));
}

}  // namespace
