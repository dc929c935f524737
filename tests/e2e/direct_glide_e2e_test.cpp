// The client on the Glide path, headless, over the Glide stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;
using test_support::readText;
using test_support::runProgram;

struct GlideRun {
  test_support::RunResult run;
  std::string out;
  std::string log;
  std::vector<fs::path> frames;
};

// Runs `direct notimer glide [extra]` in the sample world until the window
// closes at pass 12, with VORANTIS_GLIDE=which when given.
GlideRun runGlide(test_support::TempDir& dir, const std::string& extra, const std::string& which) {
  EXPECT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("close.txt", "12 close\n");
  fs::create_directories(dir / "capture");
  const std::string command = "exec \"" + (test_support::binDir() / "direct").string() +
                              "\" notimer " + extra + " > out.txt";
  std::vector<std::string> env = {"VORANTIS_INPUT=" + (dir / "close.txt").string(),
                                  "VORANTIS_CAPTURE=" + (dir / "capture").string()};
  if (!which.empty()) env.push_back("VORANTIS_GLIDE=" + which);
  GlideRun r;
  r.run = runProgram("/bin/sh", {"-c", command}, dir.path(), env);
  r.out = readText(dir / "out.txt");
  if (fs::exists(dir / "bug.lst")) r.log = readText(dir / "bug.lst");
  for (const auto& entry : fs::directory_iterator(dir / "capture"))
    r.frames.push_back(entry.path());
  std::sort(r.frames.begin(), r.frames.end());
  return r;
}

// The last frame's pixels. The panels blitted see-through (the planner in
// the bottom-left corner, the status panel at the bottom and the reticule
// in the middle) blend with the scene differently on the two back ends, so
// they are left out of the comparison, as is the pod's info box above the
// reticule.
std::vector<uint8_t> lastFrame(const GlideRun& r, int* width = nullptr) {
  if (r.frames.empty()) return {};
  test_support::RgbImage image = test_support::readPngRgb(r.frames.back());
  if (width) *width = image.width;
  if (image.bytes.empty()) return {};
  const int w = image.width, h = image.height;
  auto blank = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
        for (size_t c = 0; c < 3; ++c) image.bytes[(size_t(y) * size_t(w) + size_t(x)) * 3 + c] = 0;
  };
  blank(0, std::min(351 * h / 480, h - 128), 128 * w / 640, h);
  blank(w / 2 - 128, h - 66, w / 2 + 129, h);
  blank(w / 2 - 34, h / 2 - 70, w / 2 + 34, h / 2 + 40);
  return image.bytes;
}

TEST(DirectGlideE2e, BothLibrariesAndGlide2AloneShowTheDirect3DPathsFrame) {
  test_support::TempDir d3dDir;
  const GlideRun d3d = runGlide(d3dDir, "", "");
  ASSERT_EQ(d3d.run.exitCode, 0) << d3d.run.stderrText;
  int d3dWidth = 0;
  const std::vector<uint8_t> expected = lastFrame(d3d, &d3dWidth);
  ASSERT_FALSE(expected.empty());

  for (const char* extra : {"glide", "glide window"}) {
    for (const char* which : {"", "2"}) {
      SCOPED_TRACE(std::string(extra) + " VORANTIS_GLIDE=" + which);
      test_support::TempDir dir;
      const GlideRun r = runGlide(dir, extra, which);
      EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
      EXPECT_EQ(r.out, "Exiting winMain()\n");
      EXPECT_NE(r.log.find("Glide resolution set to 640,400"), std::string::npos) << r.log;
      EXPECT_NE(r.log.find("Appload complete."), std::string::npos) << r.log;
      EXPECT_GE(r.frames.size(), 3u);
      int width = 0;
      const std::vector<uint8_t> got = lastFrame(r, &width);
      // The two back ends draw into different 16-bit formats (the city's fog
      // colour behind the HUD comes out one 5-bit step apart): a channel may
      // differ by that step, no more.
      const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end(),
                                    [](uint8_t a, uint8_t b) { return std::abs(a - b) <= 8; });
      EXPECT_TRUE(at.first == got.end() && at.second == expected.end())
          << "first difference at pixel " << (at.first - got.begin()) / 3 << " of width "
          << width << ", sizes " << got.size() << " and " << expected.size();
      EXPECT_EQ(width, d3dWidth);
    }
  }
}

TEST(DirectGlideE2e, WithoutALibraryTheGameNeverStarts) {
  test_support::TempDir dir;
  const GlideRun r = runGlide(dir, "glide", "none");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(r.out, "Exiting winMain()\n");
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(r.log.find("Appload complete."), std::string::npos) << r.log;
}

}  // namespace
