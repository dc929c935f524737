// The front end run headless in the sample world: its window, its pointer,
// its ways out.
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

struct FrontEndRun {
  test_support::RunResult run;
  std::vector<fs::path> frames;
};

FrontEndRun runFrontEnd(const test_support::TempDir& dir, const std::vector<std::string>& args,
                        const std::string& input) {
  const fs::path frames = dir / "frames";
  fs::remove_all(frames);
  fs::create_directory(frames);
  dir.write("input.txt", input);
  FrontEndRun r;
  r.run = test_support::runProgram(
      test_support::binDir() / "frontend", args, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "input.txt").string(), "VORANTIS_CAPTURE=" + frames.string()});
  for (const auto& e : fs::directory_iterator(frames)) r.frames.push_back(e.path());
  std::sort(r.frames.begin(), r.frames.end());
  return r;
}

bool anyLit(const test_support::RgbImage& image, int left, int top, int size) {
  for (int y = top; y < top + size; y++)
    for (int x = left; x < left + size; x++)
      if (image.rgb(x, y) != 0) return true;
  return false;
}

class FrontEndE2e : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sample_world::build(dir.str())); }
  test_support::TempDir dir;
};

TEST_F(FrontEndE2e, PointerFollowsTheMouseAndCloseAsksFirst) {
  const auto r = runFrontEnd(dir, {"/W", "/NI"}, "5 move 100 100\n10 move 300 200\n20 close\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_NE(r.run.stderrText.find("Confirm Exit: Are you sure you want to quit?"),
            std::string::npos)
      << r.run.stderrText;
  ASSERT_FALSE(r.frames.empty());
  for (const fs::path& f : r.frames) {
    EXPECT_EQ(f.filename().string().rfind("frontend-", 0), 0u) << f;
  }
  const auto last = test_support::readPngRgb(r.frames.back());
  ASSERT_EQ(last.width, 800);
  ASSERT_EQ(last.height, 600);
  EXPECT_TRUE(anyLit(last, 300, 200, 16)) << "the pointer where the mouse is";
  EXPECT_FALSE(anyLit(last, 100, 100, 16)) << "nothing left where it was";
  EXPECT_FALSE(anyLit(last, 0, 0, 16)) << "nothing left where it started";
}

TEST_F(FrontEndE2e, EscapeQuitsWithQ) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/W", "/Q", "/NI"}, {"/W/Q"}, {"/F/Q=/opt/vorantis/data", "/W"}}) {
    const auto r = runFrontEnd(dir, args, "5 key ESCAPE\n");
    EXPECT_EQ(r.run.exitCode, 0) << args[0] << r.run.stderrText;
    EXPECT_FALSE(r.frames.empty());
  }
  // Without "/Q" Escape does nothing; the close button ends the run.
  const auto r = runFrontEnd(dir, {"/W"}, "5 key ESCAPE\n30 close\n");
  EXPECT_EQ(r.run.exitCode, 0);
  EXPECT_NE(r.run.stderrText.find("Confirm Exit"), std::string::npos);
}

// Without "/W" the front end runs full screen on the DirectDraw driver.
TEST_F(FrontEndE2e, FullScreenShowsThePointerAndQuitsWithEscape) {
  const auto r = runFrontEnd(dir, {"/Q", "/NI"}, "5 move 300 200\n15 move 500 400\n30 key ESCAPE\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(r.run.stderrText.find("DirectDraw"), std::string::npos) << r.run.stderrText;
  ASSERT_FALSE(r.frames.empty());
  const auto last = test_support::readPngRgb(r.frames.back());
  ASSERT_EQ(last.width, 800);
  ASSERT_EQ(last.height, 600);
  EXPECT_TRUE(anyLit(last, 500, 400, 16)) << "the pointer where the mouse is";
  EXPECT_FALSE(anyLit(last, 300, 200, 16)) << "nothing left where it was";
}

TEST_F(FrontEndE2e, UnknownOptionExitsOneWithoutAFrame) {
  const auto r = runFrontEnd(dir, {"/BOGUS"}, "");
  EXPECT_EQ(r.run.exitCode, 1);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(runFrontEnd(dir, {"/W", "stray"}, "").run.exitCode, 1);
}

}  // namespace
