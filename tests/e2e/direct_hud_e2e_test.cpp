// The message window in a real run: the "Commands" menu over "menu.pcx" at
// the top left, and a typed chat line in its ring in a later frame.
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

// Runs the sample world with the input and returns its last captured frame.
test_support::RgbImage lastFrame(const std::string& input, std::string* log,
                                 const std::string& config = "") {
  test_support::TempDir dir;
  if (!e2e::buildCityWorld(dir)) return {};
  dir.write("GAME.CFG", "logfile 1\r\n" + config);
  dir.write("keys.txt", input);
  fs::create_directories(dir / "capture");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
       "VORANTIS_CAPTURE=" + (dir / "capture").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  *log = test_support::readText(dir / "bug.lst");
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
  if (frames.empty()) return {};
  std::sort(frames.begin(), frames.end());
  return test_support::readPngRgb(frames.back());
}

double meanBlue(const test_support::RgbImage& image, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += image.rgb(x, y) & 255;
  return sum / double((x1 - x0) * (y1 - y0));
}

int differing(const test_support::RgbImage& a, const test_support::RgbImage& b, int x0, int y0,
              int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

TEST(DirectHudE2e, TheMessageWindowShowsTheMenuAndATypedChatLine) {
  std::string quietLog, chatLog;
  const test_support::RgbImage quiet = lastFrame("60 close\n", &quietLog);
  const test_support::RgbImage chat =
      lastFrame("5 text '\n6 text hello there\n8 key RETURN\n60 close\n", &chatLog);
  ASSERT_GT(quiet.width, 256);
  ASSERT_EQ(quiet.width, chat.width);
  EXPECT_NE(chatLog.find("GameMessage: player: hello there"), std::string::npos) << chatLog;
  // The menu's rows of "menu.pcx" (steel blues) lighten the sky at the top
  // left, where the HUD adds to the scene on the default chipset; the same
  // rows at the right keep the sky.
  EXPECT_GT(meanBlue(quiet, 0, 12, 128, 140), meanBlue(quiet, 450, 12, 578, 140) + 30);
  // The chat line changes the window.
  EXPECT_GT(differing(quiet, chat, 0, 0, 256, 256), 20);
}

// The chipsets that copy the HUD into the back buffer after the scene show
// the same window, keyed over the sky: its rows replace the sky (darker
// there, as the copy does not add to it) at the top left, while the top
// middle, between the window and the module bays, keeps the sky.
TEST(DirectHudE2e, TwoDimensionalHudChipsetsShowTheWindow) {
  for (const char* chipset : {"9", "10", "12"}) {
    std::string log;
    const test_support::RgbImage frame =
        lastFrame("60 close\n", &log, std::string("chipset ") + chipset + "\r\n");
    ASSERT_GT(frame.width, 256) << chipset;
    EXPECT_LT(meanBlue(frame, 0, 12, 128, 140) + 30, meanBlue(frame, 300, 12, 428, 140))
        << chipset;
  }
}

}  // namespace
