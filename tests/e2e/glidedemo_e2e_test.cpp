// The Glide demo run headless: it must show its scene in captured frames,
// on either Glide version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(GlideDemoE2e, WritesFramesThatShowTheScene) {
  std::vector<uint8_t> lastOf[2];
  for (int version = 0; version < 2; ++version) {
    SCOPED_TRACE(version ? "glide2" : "glide3");
    test_support::TempDir dir;
    const fs::path frames = dir / "frames";
    fs::create_directory(frames);
    std::vector<std::string> args;
    if (version) args.push_back("--glide2");
    const auto run = test_support::runProgram(test_support::binDir() / "glidedemo", args,
                                              dir.path(), {"VORANTIS_CAPTURE=" + frames.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(frames)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 6u);
    std::set<std::vector<uint8_t>> distinct;
    for (const fs::path& f : files) {
      EXPECT_EQ(f.filename().string().rfind("glidedemo-", 0), 0u) << f;
      const test_support::RgbImage image = test_support::readPngRgb(f);
      ASSERT_EQ(image.width, 640) << f;
      ASSERT_EQ(image.height, 480) << f;
      // The fog colour clears the sky; the floor near the bottom shows its
      // two tiles, and the scene has many colours between.
      EXPECT_EQ(image.rgb(5, 5), 0x7392B5u) << f;
      std::set<uint32_t> bottom;
      for (int x = 0; x < 640; x += 4) bottom.insert(image.rgb(x, 470));
      EXPECT_GE(bottom.size(), 2u) << f;
      std::set<uint32_t> colours;
      for (int y = 0; y < image.height; y += 2)
        for (int x = 0; x < image.width; x += 2) colours.insert(image.rgb(x, y));
      EXPECT_GT(colours.size(), 200u) << f;
      distinct.insert(image.bytes);
      lastOf[version] = image.bytes;
    }
    // The panels turn: every frame differs.
    EXPECT_EQ(distinct.size(), files.size());
  }
  // Both versions draw the same picture.
  EXPECT_EQ(lastOf[0], lastOf[1]);
}

}  // namespace
