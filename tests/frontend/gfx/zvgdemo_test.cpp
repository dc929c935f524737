// The demonstration program run headless: it must show, frame by frame,
// what its back buffer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ZvgDemo, CapturedFramesShowTheBackBuffer) {
  test_support::TempDir dir;
  const auto capture = dir / "frames";
  std::filesystem::create_directories(capture);
  const auto back = dir / "back.png";
  // Counted passes, not time: a loaded machine shows as many frames.
  const auto script = dir.write("input.txt", "6 close\n");
  auto r = test_support::runProgram(
      test_support::binDir() / "zvgdemo", {"--run-ms", "0", "--back", back.string()}, dir.path(),
      {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string(),
       "VORANTIS_INPUT=" + script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<std::filesystem::path> frames;
  for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  ASSERT_GE(frames.size(), 3u);  // the whole frame, then passes of dirty rectangles
  EXPECT_EQ(frames.front().filename().string(), "zvgdemo-000001.png");
  const test_support::RgbImage shown = test_support::readPngRgb(frames.back());
  const test_support::RgbImage expected = test_support::readPngRgb(back);
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  ASSERT_EQ(expected.width, 640);
  EXPECT_TRUE(shown.bytes == expected.bytes);
  // The first frame already differs from the last where the box moved.
  EXPECT_FALSE(test_support::readPngRgb(frames.front()).bytes == shown.bytes);
}

// Full screen through the demo's own window: the frames still show the back
// buffer, and the close reaches the demo's window procedure at once (the
// whole run would take a dozen frames or more).
TEST(ZvgDemo, FullScreenThroughItsOwnWindowShowsTheBackBufferAndHearsTheClose) {
  test_support::TempDir dir;
  const auto capture = dir / "frames";
  std::filesystem::create_directories(capture);
  const auto back = dir / "back.png";
  const auto script = dir.write("input.txt", "3 close\n");
  auto r = test_support::runProgram(
      test_support::binDir() / "zvgdemo", {"--fullscreen", "--back", back.string()}, dir.path(),
      {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string(),
       "VORANTIS_INPUT=" + script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<std::filesystem::path> frames;
  for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  ASSERT_GE(frames.size(), 1u);
  EXPECT_LE(frames.size(), 4u);
  const test_support::RgbImage shown = test_support::readPngRgb(frames.back());
  const test_support::RgbImage expected = test_support::readPngRgb(back);
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  EXPECT_TRUE(shown.bytes == expected.bytes);
}

TEST(ZvgDemo, AClosedWindowEndsItAtOnce) {
  test_support::TempDir dir;
  const auto script = dir.write("input.txt", "2 close\n");
  auto r = test_support::runProgram(test_support::binDir() / "zvgdemo", {}, dir.path(),
                                    {"VORANTIS_HEADLESS=1", "VORANTIS_INPUT=" + script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  auto bad = test_support::runProgram(test_support::binDir() / "zvgdemo", {"--bogus"}, dir.path(),
                                      {"VORANTIS_HEADLESS=1"});
  EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
