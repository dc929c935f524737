// meshview over meshes of its own: a cube whose file names no textures
// draws, untextured where its material counts past the textures loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"

namespace meshview_e2e {
namespace {

namespace fs = std::filesystem;
namespace aw = asset_writers;

// The share of the frame's pixels that are not black.
double litShare(const test_support::RgbImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) lit += (image.rgb(x, y) & 0xFFFFFF) != 0;
  return double(lit) / double(std::max(1, image.width * image.height));
}

TEST(MeshviewE2e, ACubeWithoutTextureNamesDraws) {
  struct Row {
    const char* distance;  // "" lets meshview place it
    double share;          // the least share of the frame it covers
  };
  for (const Row& row : {Row{"", 0.05}, Row{"1500", 0.05}, Row{"20000", 0.0002}}) {
    const char* distance = row.distance;
    SCOPED_TRACE(distance);
    test_support::TempDir dir;
    aw::Mesh3db cube = aw::boxMesh(-200, -200, -200, 200, 200, 200, 300, {});
    const std::vector<uint8_t> bytes = aw::write3db(cube);
    dir.write("CUBE.3DB", std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> args = {"CUBE", "8"};
    if (*distance) args.push_back(distance);
    const auto run = test_support::runProgram(test_support::binDir() / "meshview", args, dir.path(),
                                              {"VORANTIS_CAPTURE=" + (dir / "capture").string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
    ASSERT_FALSE(frames.empty());
    std::sort(frames.begin(), frames.end());
    const test_support::RgbImage frame = test_support::readPngRgb(frames.back());
    ASSERT_GT(frame.width, 0);
    // Near, the cube fills much of the window; far, a few hundred pixels.
    EXPECT_GT(litShare(frame), row.share);
    // Its middle shows.
    EXPECT_NE(frame.rgb(frame.width / 2, frame.height / 2) & 0xFFFFFF, 0u);
  }
}

}  // namespace
}  // namespace meshview_e2e
