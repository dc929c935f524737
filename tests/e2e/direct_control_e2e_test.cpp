// The player's pod under the keyboard in a real run: the Up arrow walks it,
// Left turns it, and the console's nuke destroys it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

struct Pos {
  int x = 0, y = 0, z = 0;
};

std::vector<Pos> positions(const std::string& log) {
  std::vector<Pos> out;
  const std::string mark = "GameMessage: Pos: ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    Pos p;
    if (std::sscanf(log.c_str() + at + mark.size(), "%d,%d,%d", &p.x, &p.y, &p.z) == 3)
      out.push_back(p);
  }
  return out;
}

// A console line typed at the pass.
using e2e::console;

TEST(DirectControlE2e, ArrowsWalkAndTurnThePodAndNukeDestroysIt) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  std::string input;
  // The first lines open the cheats that move and destroy the pod.
  input += console(10, "/wobbin");
  input += console(20, "/pelorix");
  input += console(30, "/gopos 0 -100 0");
  input += console(80, "/pos");
  input += "90 keydown UP\n190 keyup UP\n";
  input += console(200, "/pos");
  input += "210 keydown LEFT\n290 keyup LEFT\n";
  input += console(300, "/pos");
  input += console(310, "/nuke");
  input += "400 close\n";
  dir.write("keys.txt", input);
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  const std::vector<Pos> pos = positions(log);
  ASSERT_EQ(pos.size(), 3u) << log;
  // Heading 0 walks along +z.
  EXPECT_GT(pos[1].z - pos[0].z, 1000) << log;
  EXPECT_LT(std::abs(pos[1].x - pos[0].x), 200) << log;
  // Turning left while the throttle holds bends the walk off the z axis.
  EXPECT_GT(std::abs(pos[2].x - pos[1].x), 500) << log;
  const bool announced = log.find("destroyed") != std::string::npos ||
                         log.find("ejected!") != std::string::npos ||
                         log.find("killed himself.") != std::string::npos;
  EXPECT_TRUE(announced) << log;
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
}

}  // namespace
