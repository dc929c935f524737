// The cockpit panels in a real run of the sample world: the status gauges
// at the bottom centre, the reticule, the module list at the top right and
// the radar at the bottom left, all gone after the console's "tazo"; the
// debug panel after "wobbin" and "dbghud".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

test_support::RgbImage lastFrame(const std::string& input) {
  test_support::TempDir dir;
  if (!e2e::buildCityWorld(dir)) return {};
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("keys.txt", input);
  fs::create_directories(dir / "capture");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer"}, dir.path(),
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

}  // namespace
