// The cockpit panels in a real run of the sample world: the status gauges
// at the bottom centre, the reticule, the module list at the top right and
// the radar at the bottom left, all gone after the console's "tazo"; the
// debug panel after "wobbin" and "dbghud"; the direction marker of a nav
// point a mission gives the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

namespace {

namespace fs = std::filesystem;

// The last frame of a run; with a mission, of that mission's.
test_support::RgbImage lastFrame(const std::string& input, const std::string& mission = "") {
  test_support::TempDir dir;
  if (!e2e::buildCityWorld(dir)) return {};
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("keys.txt", input);
  std::vector<std::string> args = {"notimer"};
  if (!mission.empty()) {
    EXPECT_TRUE(slb_writer::writeLibrary((dir / "TEST.SLB").string(),
                                         {{"TEST.VRX", vrxasm::assembleOrThrow(mission)}}));
    args = {"notimer", "script", "TEST"};
  }
  fs::create_directories(dir / "capture");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", args, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
       "VORANTIS_CAPTURE=" + (dir / "capture").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
  if (frames.empty()) return {};
  std::sort(frames.begin(), frames.end());
  return test_support::readPngRgb(frames.back());
}

int differing(const test_support::RgbImage& a, const test_support::RgbImage& b, int x0, int y0,
              int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

TEST(DirectCockpitE2e, ThePanelsShowAndTazoHidesThem) {
  const test_support::RgbImage shown = lastFrame("60 close\n");
  const test_support::RgbImage hidden = lastFrame("5 text '\n6 text /tazo\n8 key RETURN\n60 close\n");
  ASSERT_GE(shown.width, 640);
  ASSERT_EQ(shown.width, hidden.width);
  const int w = shown.width, h = shown.height;
  // Status at the bottom centre, modules at the top right, reticule in the
  // middle, radar at the bottom left.
  EXPECT_GT(differing(shown, hidden, w / 2 - 100, h - 60, w / 2 + 100, h), 500);
  EXPECT_GT(differing(shown, hidden, w - 128, 10, w, 120), 500);
  EXPECT_GT(differing(shown, hidden, w / 2 - 24, h / 2 - 24, w / 2 + 24, h / 2 + 24), 50);
  EXPECT_GT(differing(shown, hidden, 0, h - 128, 128, h), 500);
}

TEST(DirectCockpitE2e, DbghudAddsTheDebugPanel) {
  const test_support::RgbImage quiet =
      lastFrame("5 text '\n6 text /wobbin\n8 key RETURN\n60 close\n");
  const test_support::RgbImage debug = lastFrame(
      "5 text '\n6 text /wobbin\n8 key RETURN\n12 text '\n13 text /dbghud\n15 key RETURN\n60 close\n");
  ASSERT_GE(quiet.width, 640);
  ASSERT_EQ(quiet.width, debug.width);
  // The panel's text at (384, 150) on a 640 x 480 layout.
  const int x0 = quiet.width * 384 / 640, y0 = quiet.height * 150 / 480;
  EXPECT_GT(differing(quiet, debug, x0, y0, std::min(x0 + 200, quiet.width), y0 + 40), 100);
}

// A mission that asks for the player's pod and, with `route`, gives it a
// path of two nav points.
std::string navMission(bool route) {
  std::string source =
      ".memory 512\n.player player\n"
      "PUSHSTR \"create_voranpod\"\nCONFIG\n";
  if (route) {
    source +=
        "PUSH 2\nNEWPATH -1\n"
        "PUSH 8000\nPUSH 0\nPUSH 0\nPATHPOINT\n"
        "PUSH 8000\nPUSH 0\nPUSH 8000\nPATHPOINT\nDROP\nPUSH route\nSTORE\n"
        "PUSH player\nLOAD\nPUSH route\nLOAD\nSETPATH\nDROP\n";
  }
  return source + "HALT\nroute: .word -1\nplayer: .word -1\n";
}

// The yellow pixels in a box around a point.
int yellow(const test_support::RgbImage& image, int cx, int cy, int half) {
  int n = 0;
  for (int y = cy - half; y < cy + half; ++y)
    for (int x = cx - half; x < cx + half; ++x) {
      const uint8_t* p = image.at(x, y);
      n += p[0] > 180 && p[1] > 180 && p[2] < 140;
    }
  return n;
}

TEST(DirectCockpitE2e, ANavPointsDirectionMarkerShowsRoundTheCentre) {
  const test_support::RgbImage plain = lastFrame("200 close\n", navMission(false));
  const test_support::RgbImage marked = lastFrame("200 close\n", navMission(true));
  ASSERT_GE(marked.width, 640);
  ASSERT_EQ(marked.width, plain.width);
  // The pod turned to face the first point: the arrow stands 80 pixels
  // above the centre.
  const int cx = marked.width / 2, cy = marked.height / 2 - 88;
  EXPECT_GT(yellow(marked, cx, cy, 20), 10);
  EXPECT_EQ(yellow(plain, cx, cy, 20), 0);
}

}  // namespace
