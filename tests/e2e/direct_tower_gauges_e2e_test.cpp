// The status panel's team gauges in a real run: a mission sets towers down
// round the player's pod, and once they switch on each lights its own
// team's gauge, as much as its field reaches the pod.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

namespace tower_gauges_e2e {
namespace {

namespace fs = std::filesystem;

struct Tower {
  int x, z, team;
};

// A mission that asks for the player's pod and sets down the towers; a
// tower switches on a second after it lands (about pass 40).
std::string towerMission(const std::vector<Tower>& towers) {
  std::string source =
      ".memory 512\n.player player\n"
      "PUSHSTR \"tower_time 1\"\nCONFIG\n"
      "PUSHSTR \"create_voranpod\"\nCONFIG\n";
  for (const Tower& t : towers)
    source += "PUSH " + std::to_string(t.x) + "\nPUSH 0\nPUSH " + std::to_string(t.z) +
              "\nPUSH 0\nPUSH " + std::to_string(t.team) + "\nPUSH 20\nCREATE\nDROP\n";
  return source + "HALT\nplayer: .word -1\n";
}

// The last frame of the mission, played in the sample world.
test_support::RgbImage lastFrame(const std::vector<Tower>& towers) {
  test_support::TempDir dir;
  if (!sample_world::build(dir.str())) return {};
  dir.write("keys.txt", "80 close\n");
  EXPECT_TRUE(slb_writer::writeLibrary(
      (dir / "TEST.SLB").string(), {{"TEST.VRX", vrxasm::assembleOrThrow(towerMission(towers))}}));
  fs::create_directories(dir / "capture");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer", "script", "TEST"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
       "VORANTIS_CAPTURE=" + (dir / "capture").string(), "VORANTIS_CAPTURE_EVERY=10"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
  if (frames.empty()) return {};
  return test_support::readPngRgb(*std::max_element(frames.begin(), frames.end()));
}

// The lit segments of a team's gauge: the sample status picture's rows of
// sixteen 6 x 7 segments, one pixel apart, at (6, 5 + 10 * team) in the
// 256 x 64 panel at the bottom centre. A lit segment shows its ramp's
// brightest shade, an unlit one its dimmest.
int litSegments(const test_support::RgbImage& image, int team) {
  const int left = image.width / 2 - 128, top = image.height - 65;
  int n = 0;
  for (int k = 0; k < 16; ++k) {
    const uint8_t* p = image.at(left + 6 + 7 * k + 3, top + 5 + 10 * team + 3);
    n += std::max({p[0], p[1], p[2]}) >= 200;
  }
  return n;
}

TEST(DirectTowerGaugesE2e, TowersNearbyLightTheirTeamsGauges) {
  // Black's tower a short walk ahead and to the right fills its gauge;
  // Green's, 5000 away behind, about half fills its own; neither lights
  // another team's. Without towers every gauge shows only its first
  // segment.
  std::future<test_support::RgbImage> runs[2] = {
      std::async(std::launch::async, [] { return lastFrame({}); }),
      std::async(std::launch::async, [] {
        return lastFrame({{1400, 2400, 0}, {-3000, -4000, 2}});
      })};
  const test_support::RgbImage none = runs[0].get(), towers = runs[1].get();
  ASSERT_GE(towers.width, 640);
  ASSERT_EQ(towers.width, none.width);
  ASSERT_EQ(towers.height, none.height);
  for (int team = 0; team < 4; ++team)
    EXPECT_EQ(litSegments(none, team), 1) << "team " << team << " without towers";
  EXPECT_EQ(litSegments(towers, 0), 16);
  EXPECT_EQ(litSegments(towers, 1), 1);
  EXPECT_GE(litSegments(towers, 2), 6);
  EXPECT_LE(litSegments(towers, 2), 10);
  EXPECT_EQ(litSegments(towers, 3), 1);
}

}  // namespace
}  // namespace tower_gauges_e2e
