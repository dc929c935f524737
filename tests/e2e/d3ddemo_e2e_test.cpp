// The Direct3D demo run headless: it must show its scene in captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(D3dDemoE2e, WritesFramesThatShowTheScene) {
  test_support::TempDir dir;
  const fs::path frames = dir / "frames";
  fs::create_directory(frames);
  // The demo takes no arguments and writes its frames into the folder named by the capture
  // variable. It must exit with 0 before any frame is looked at.
  const auto run = test_support::runProgram(test_support::binDir() / "d3ddemo", {}, dir.path(),
                                            {"VORANTIS_CAPTURE=" + frames.string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(frames)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // At least three frames are needed so the final distinct-frame check compares more than a single
  // pair.
  ASSERT_GE(files.size(), 3u);
  std::set<std::vector<uint8_t>> distinct;
  for (const fs::path& f : files) {
    EXPECT_EQ(f.extension(), ".png");
    EXPECT_EQ(f.filename().string().rfind("d3ddemo-", 0), 0u) << f;
    const test_support::RgbImage image = test_support::readPngRgb(f);
    ASSERT_EQ(image.width, 640) << f;
    ASSERT_EQ(image.height, 480) << f;
    // Sky in the fog colour above, the floor's two tiles below, and much
    // more in between.
    EXPECT_EQ(image.rgb(320, 10), 0x7392B5u) << f;
    std::set<uint32_t> colours;
    // Sampling every second pixel in both directions reads 320 x 240 = 76800 pixels, and these
    // must hold more than 200 distinct colours.
    for (int y = 0; y < image.height; y += 2)
      for (int x = 0; x < image.width; x += 2) colours.insert(image.rgb(x, y));
    EXPECT_GT(colours.size(), 200u) << f;
    std::set<uint32_t> floor;
    // Row 470 is sampled every 8 pixels, giving 80 samples. At least two colours, none equal to
    // the sky colour, means the floor and not fog fills the bottom.
    for (int x = 0; x < 640; x += 8) floor.insert(image.rgb(x, 470));
    EXPECT_GE(floor.size(), 2u) << f;
    EXPECT_EQ(floor.count(0x7392B5u), 0u) << f;
    // The raw bytes go into a set, so any repeated frame collapses into one entry and the final
    // count drops below the file count.
    distinct.insert(image.bytes);
  }
  EXPECT_EQ(distinct.size(), files.size()) << "the cubes turn from frame to frame";
}

}  // namespace
