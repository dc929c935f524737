// The front end run headless in the sample world: its window, its pointer,
// its ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// One front end run: its exit code and output, and the paths of the frames it captured, sorted by
// name.
struct FrontEndRun {
  test_support::RunResult run;
  std::vector<fs::path> frames;
};

// Runs the front end in the world folder, feeding it the given input script and capturing its
// frames into "frames".
FrontEndRun runFrontEnd(const test_support::TempDir& dir, const std::vector<std::string>& args,
                        const std::string& input) {
  const fs::path frames = dir / "frames";
  // Emptied first because a test may run the front end twice in the same folder, and frames left
  // from the earlier run would pass as this run's.
  fs::remove_all(frames);
  fs::create_directory(frames);
  dir.write("input.txt", input);
  FrontEndRun r;
  r.run = test_support::runProgram(
      test_support::binDir() / "frontend", args, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "input.txt").string(), "VORANTIS_CAPTURE=" + frames.string()});
  for (const auto& e : fs::directory_iterator(frames)) r.frames.push_back(e.path());
  // Sorted so that frames.back() is the frame the tests take as the last.
  std::sort(r.frames.begin(), r.frames.end());
  return r;
}

// True when any pixel of the size x size square with its top left at (left, top) is not black.
bool anyLit(const test_support::RgbImage& image, int left, int top, int size) {
  for (int y = top; y < top + size; y++)
    for (int x = left; x < left + size; x++)
      if (image.rgb(x, y) != 0) return true;
  return false;
}

// True when the two images agree on every pixel of the size x size square at (left, top).
bool sameArea(const test_support::RgbImage& a, const test_support::RgbImage& b, int left, int top,
              int size) {
  for (int y = top; y < top + size; y++)
    for (int x = left; x < left + size; x++)
      if (a.rgb(x, y) != b.rgb(x, y)) return false;
  return true;
}

class FrontEndE2e : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder holding the sample world.
  void SetUp() override { ASSERT_TRUE(sample_world::build(dir.str())); }
  test_support::TempDir dir;
};

TEST_F(FrontEndE2e, PointerFollowsTheMouseAndCloseAsksFirst) {
  const auto r = runFrontEnd(dir, {"/W", "/NI"}, "5 move 100 100\n10 move 300 200\n20 close\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  // Closing the window asks before quitting, and the question shows up on standard error.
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
  // The same screen with the pointer parked elsewhere.
  const auto other = runFrontEnd(dir, {"/W", "/NI"}, "5 move 600 100\n20 close\n");
  ASSERT_FALSE(other.frames.empty());
  const auto parked = test_support::readPngRgb(other.frames.back());
  // Only the pointer's place differs between the two runs. The 12-pixel square at (300, 200) must
  // differ, while the squares round (100, 100), where the pointer stood first, and at the top left
  // corner must match, so the pointer leaves no trace behind.
  EXPECT_FALSE(sameArea(last, parked, 300, 200, 12)) << "the pointer where the mouse is";
  EXPECT_TRUE(sameArea(last, parked, 92, 92, 24)) << "nothing left where it was";
  EXPECT_TRUE(sameArea(last, parked, 0, 0, 16)) << "nothing left where it started";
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
  // Full screen must not report anything about DirectDraw on standard error.
  EXPECT_EQ(r.run.stderrText.find("DirectDraw"), std::string::npos) << r.run.stderrText;
  ASSERT_FALSE(r.frames.empty());
  const auto last = test_support::readPngRgb(r.frames.back());
  ASSERT_EQ(last.width, 800);
  ASSERT_EQ(last.height, 600);
  const auto other = runFrontEnd(dir, {"/Q", "/NI"}, "5 move 700 60\n30 key ESCAPE\n");
  ASSERT_FALSE(other.frames.empty());
  const auto parked = test_support::readPngRgb(other.frames.back());
  EXPECT_FALSE(sameArea(last, parked, 500, 400, 12)) << "the pointer where the mouse is";
  // The 24-pixel square at (292, 192) surrounds (300, 200), where the pointer stood before its
  // second move.
  EXPECT_TRUE(sameArea(last, parked, 292, 192, 24)) << "nothing left where it was";
}

TEST_F(FrontEndE2e, UnknownOptionExitsOneWithoutAFrame) {
  // Neither an unknown option nor a stray word opens a window: both end with exit code 1, and the
  // first run captures no frame.
  const auto r = runFrontEnd(dir, {"/BOGUS"}, "");
  EXPECT_EQ(r.run.exitCode, 1);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(runFrontEnd(dir, {"/W", "stray"}, "").run.exitCode, 1);
}

// The main menu in the sample world, set up as after the first run.
class MainMenuE2e : public FrontEndE2e {
 protected:
  void SetUp() override {
    FrontEndE2e::SetUp();
    // Written after the sample world is built, so the menu starts with these settings.
    dir.write("game.cfg", "Direct3D 1\r\nFullScreen 1\r\n");
  }
};

// "Exit" on the main screen, then any key on the final picture.
constexpr const char* kQuitThenKey = "20 click left 100 450\n60 key SPACE\n";

TEST_F(MainMenuE2e, QuitShowsTheFinalScreenAndAKeyEnds) {
  const auto r = runFrontEnd(dir, {"/W", "/NI"}, kQuitThenKey);
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  ASSERT_GE(r.frames.size(), 2u);
  // The version label of "version.dat" sits at the bottom right of the
  // main screen; the final picture has none.
  const auto main = test_support::readPngRgb(r.frames[r.frames.size() / 4]);
  // The frame a quarter of the way through is taken as the main screen, and the 10-pixel square at
  // (775, 582) must hold at least one lit pixel there.
  EXPECT_TRUE(anyLit(main, 775, 582, 10));
}

TEST_F(MainMenuE2e, WithoutVideosTheIntroEndsOnTheMainScreen) {
  for (const char* video : {"norvellstudios.smk", "ostralogo.smk", "intro.smk"}) {
    // With none of the three videos present, the intro still reaches the main screen, where the
    // Exit click and the key end the run with 0.
    fs::remove(dir / video);
  }
  const auto r = runFrontEnd(dir, {"/W"}, kQuitThenKey);
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
}

TEST_F(MainMenuE2e, OnlinePlayLeavesTheMarkerAndQuits) {
  // The click at (90, 150) must end the run with 0 and leave "mp.go" holding exactly "yes\r\n".
  const auto r = runFrontEnd(dir, {"/W", "/NI"}, "20 click left 90 150\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  std::ifstream in(dir / "mp.go", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "yes\r\n");
}

TEST_F(MainMenuE2e, MissingLibrariesEndOrSilenceTheFrontEnd) {
  fs::remove(dir / "overmusic.slb");
  // Without the music library the front end still runs and quits with 0. With "over.slb" gone as
  // well, it ends with code 3 and names the library it could not log.
  const auto quiet = runFrontEnd(dir, {"/W", "/NI"}, kQuitThenKey);
  EXPECT_EQ(quiet.run.exitCode, 0) << quiet.run.stderrText;
  fs::remove(dir / "over.slb");
  const auto r = runFrontEnd(dir, {"/W", "/NI"}, kQuitThenKey);
  EXPECT_EQ(r.run.exitCode, 3);
  EXPECT_NE(r.run.stderrText.find("Unable to log 'OVER.SLB' library."), std::string::npos)
      << r.run.stderrText;
}

}  // namespace
