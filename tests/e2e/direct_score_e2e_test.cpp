// The multi-player panels in a real run against the test server: the score
// panel with its clock, bounty and standing values, and the power panel's
// roster once the server has set "map_display" to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/e2e/served_client.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ScoreRun {
  test_support::RunResult client, server;
  std::string clientLog;
  std::vector<fs::path> frames;
  test_support::TempDir dir;
};

// Serves the script to one captured run of `direct` in the sample world.
void play(const std::string& script, int portOffset, ScoreRun* run) {
  test_support::TempDir& dir = run->dir;
  if (!e2e::buildCityWorld(dir)) return;
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("server.txt", script);
  fs::create_directories(dir / "capture");
  const e2e::ServedRun served =
      e2e::serveDirect(dir, portOffset + 7, {"VORANTIS_CAPTURE=" + (dir / "capture").string()});
  run->client = served.client;
  run->server = served.server;
  run->clientLog = test_support::readText(dir / "bug.lst");
  for (const auto& entry : fs::directory_iterator(dir / "capture"))
    run->frames.push_back(entry.path());
  std::sort(run->frames.begin(), run->frames.end());
}

// Pixels of the rectangle that differ between two frames.
int differing(const test_support::RgbImage& a, const test_support::RgbImage& b, int x0, int y0,
              int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

// Pixels of the rectangle where a red text lies over the city: red at its
// brightest, green well below it.
int redText(const test_support::RgbImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = image.rgb(x, y);
      n += ((c >> 16) & 255) == 255 && ((c >> 8) & 255) < 215;
    }
  return n;
}

const char* const kGame =
    // Long enough for a slow client while the script waits for it.
    "config play_timeout 120\n"
    "assign 1 100 199\n"
    "newbot 1 0 alpha 2\n"
    "newbot 2 1 bravo 2\n"
    "drop 1 0 0 0\n"
    "drop 2 6000 0 6000\n"
    "score 1234 5 6 4321\n"
    "counter 1 250\n"
    "pair 1 3 1\n"
    "pair 2 1 3\n"
    "timeleft 75\n"
    "territory 0 1 10 2 40 15\n"
    "config map_display 0\n"
    // A client slowed by a busy machine may still be loading its city: the
    // score line comes once its pod plays and sends its state.
    "await robot\n"
    "scoreline 100 15 Tower kill\n"
    "wait 4000\n"
    "config play_timeout 2\n"
    "silent\n";

TEST(DirectScoreE2e, ScoreAndPowerPanelsFollowTheServersPackets) {
  ScoreRun run;
  play(kGame, 0, &run);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  EXPECT_NE(run.clientLog.find("Score received: 100 * 1.500000 = 150"), std::string::npos)
      << run.clientLog;
  ASSERT_GT(run.frames.size(), 4u);
  const test_support::RgbImage last = test_support::readPngRgb(run.frames.back());
  const test_support::RgbImage early =
      test_support::readPngRgb(run.frames[run.frames.size() / 3]);
  ASSERT_GE(last.width, 640);
  ASSERT_EQ(early.width, last.width);
  // The score panel, 256 pixels above the bottom at the right, goes from
  // the standing values to the server's score line (and its clock counts).
  const int top = last.height - 256;
  EXPECT_GT(differing(early, last, 512, top, 640, top + 128), 200);
  // The roster at the bottom left: the red team's "bravo" in its quadrant.
  const int power = last.height - 128;
  EXPECT_GT(redText(last, 0, power, 64, power + 20), 15);
}

}  // namespace
