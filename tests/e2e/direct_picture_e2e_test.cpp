// The client's picture over a run of the sample world: what the 3D view
// shows between the HUD panels, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// The middle of the view, clear of the panels, the ladders and the
// reticule (which sits at 288..352 x 208..272).
constexpr int kX0 = 140, kX1 = 280, kY0 = 150, kY1 = 340;

struct ViewStats {
  double mean = 0;     // mean of r + g + b
  double white = 0;    // share of pixels with every channel 240 or more
};

ViewStats viewStats(const test_support::RgbImage& image) {
  ViewStats s;
  int n = 0;
  for (int y = kY0; y < kY1; ++y)
    for (int x = kX0; x < kX1; ++x, ++n) {
      const uint8_t* p = image.at(x, y);
      s.mean += p[0] + p[1] + p[2];
      s.white += p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
    }
  s.mean /= n;
  s.white /= n;
  return s;
}

TEST(DirectPictureE2e, ThePlainSampleWorldsViewNeitherFillsWithAnEffectNorBurnsToWhite) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("close.txt", "60 close\n");
  fs::create_directories(dir / "capture");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "close.txt").string(),
       "VORANTIS_CAPTURE=" + (dir / "capture").string(), "VORANTIS_CAPTURE_EVERY=4"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
  std::sort(frames.begin(), frames.end());
  // The first frames are the black screen and the loading picture.
  ASSERT_GE(frames.size(), 6u);
  std::vector<ViewStats> seen;
  for (size_t i = 2; i < frames.size(); ++i) {
    const test_support::RgbImage image = test_support::readPngRgb(frames[i]);
    ASSERT_EQ(image.width, 640) << frames[i];
    seen.push_back(viewStats(image));
  }
  // Nothing in this world stands near the pod's eye, so the view shows the
  // cleared screen every frame: sprites drawn over it do not pile up from
  // one frame to the next.
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_LT(seen[i].white, 0.02) << frames[i + 2];
    EXPECT_NEAR(seen[i].mean, seen.front().mean, 24.0) << frames[i + 2];
  }
}

}  // namespace
