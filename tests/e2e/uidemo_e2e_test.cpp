// uidemo run headless in the sample world: its widgets as a player sees
// them and the memos they send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

struct DemoRun {
  test_support::RunResult run;
  std::vector<std::string> lines;
  std::vector<fs::path> frames;
};

class UiDemoE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_world::build(dir.str()));
    const auto rgb = gfxfix::testPictureRGB(640, 480);
    const auto jpeg = gfxfix::jpegFile(640, 480, 3, rgb, 85);
    dir.write("SCREEN.JPG", std::string(jpeg.begin(), jpeg.end()));
  }

  // Capturing every frame slows the passes down; timed runs go without.
  DemoRun run(const std::string& input, bool capture = true) {
    const fs::path frames = dir / "frames";
    fs::remove_all(frames);
    fs::create_directory(frames);
    dir.write("input.txt", input);
    DemoRun r;
    const std::string command =
        "exec '" + (test_support::binDir() / "uidemo").string() + "' /W /Q > memos.txt";
    std::vector<std::string> env{"VORANTIS_INPUT=" + (dir / "input.txt").string()};
    if (capture) env.push_back("VORANTIS_CAPTURE=" + frames.string());
    r.run = test_support::runProgram("/bin/sh", {"-c", command}, dir.path(), env);
    std::string text = test_support::readText(dir / "memos.txt");
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      r.lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    for (const auto& e : fs::directory_iterator(frames)) r.frames.push_back(e.path());
    std::sort(r.frames.begin(), r.frames.end());
    return r;
  }

  // The last frame presented at or before the pass.
  static test_support::RgbImage frameAt(const DemoRun& r, int pass) {
    fs::path best;
    for (const fs::path& f : r.frames) {
      const std::string name = f.stem().string();
      if (std::stoi(name.substr(name.find('-') + 1)) <= pass) best = f;
    }
    EXPECT_FALSE(best.empty()) << "no frame by pass " << pass;
    return best.empty() ? test_support::RgbImage{} : test_support::readPngRgb(best);
  }

  static int count(const DemoRun& r, const std::string& line) {
    return int(std::count(r.lines.begin(), r.lines.end(), line));
  }

  test_support::TempDir dir;
};

bool sameArea(const test_support::RgbImage& a, const test_support::RgbImage& b, int l, int t, int r,
              int bottom) {
  for (int y = t; y < bottom; y++)
    for (int x = l; x < r; x++)
      if (a.rgb(x, y) != b.rgb(x, y)) return false;
  return true;
}

int coloursIn(const test_support::RgbImage& image, int l, int t, int r, int b) {
  std::vector<uint32_t> seen;
  for (int y = t; y < b; y++)
    for (int x = l; x < r; x++)
      if (std::find(seen.begin(), seen.end(), image.rgb(x, y)) == seen.end())
        seen.push_back(image.rgb(x, y));
  return int(seen.size());
}

// Well after start-up, which under a sanitizer on a loaded machine can hold
// the first passes back long enough to bunch timed events together, and
// seconds apart, so that a stalled pass cannot bunch two of them either.
TEST_F(UiDemoE2e, ClicksDoubleClicksAndRepeats) {
  const auto r =
      run("@4000 click left 100 515\n@4000 click left 100 515\n"
          "@8000 click left 100 515\n@12000 click left 100 515\n"
          "@14000 down left 240 515\n@17000 up left 240 515\n@20000 close\n",
          false);
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(count(r, "ClickMemo push 1"), 4);
  EXPECT_EQ(count(r, "DblClickMemo push 1"), 1) << "at once only, not a second apart";
  EXPECT_GE(count(r, "ClickMemo repeat 1"), 4) << "three repeats and the release";
}

TEST_F(UiDemoE2e, ScreenHelpTagAndMessageBox) {
  const auto r = run(
      "10 move 10 10\n20 move 380 515\n40 move 10 10\n"
      "60 click left 520 515\n60 move 10 10\n80 click left 360 360\n81 move 10 10\n100 close\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  const auto before = frameAt(r, 19);
  ASSERT_EQ(before.width, 800);
  // The picture, the labelled buttons and the label's text.
  EXPECT_NE(before.rgb(320, 240), before.rgb(20, 560));
  EXPECT_GE(coloursIn(before, 42, 502, 158, 528), 2) << "Push has a label";
  EXPECT_GE(coloursIn(before, 662, 22, 788, 60), 2) << "the label's text";

  const auto hover = frameAt(r, 35);
  EXPECT_FALSE(sameArea(before, hover, 320, 535, 440, 560)) << "the tag under Help";
  const auto left = frameAt(r, 55);
  EXPECT_TRUE(sameArea(before, left, 300, 535, 460, 560)) << "gone when the pointer leaves";

  const auto box = frameAt(r, 75);
  EXPECT_FALSE(sameArea(before, box, 35, 140, 425, 390)) << "the dialog at (35, 140)";
  EXPECT_TRUE(sameArea(before, box, 0, 0, 800, 139));
  const auto after = frameAt(r, 95);
  EXPECT_TRUE(sameArea(before, after, 30, 130, 430, 400)) << "the screen as it was";
}

// Typing as a keyboard does it: each key's press, its character, its release.
std::string typed(int pass, const std::string& text) {
  std::string out;
  for (char c : text) {
    const std::string key(1, char(std::toupper(static_cast<unsigned char>(c))));
    out += std::to_string(pass) + " keydown " + key + "\n" + std::to_string(pass) + " text " + c +
           "\n" + std::to_string(pass) + " keyup " + key + "\n";
  }
  return out;
}

// The drop list opens under "combo" with 14-pixel rows (helv11 and one
// pixel) in natural order; the field takes typing up to 16 characters.
// Areas compared between frames keep clear of the pointer.
TEST_F(UiDemoE2e, ComboListTextTabsAndBars) {
  const auto r =
      run("10 click left 140 50\n20 click left 60 68\n30 click left 140 50\n"
          "40 click left 60 96\n50 click left 100 230\n" +
          typed(52, "hello") + "54 key BACK\n" + typed(56, "p") + "58 key RETURN\n" +
          typed(60, "abcdefghijklmnopqrst") + "62 key RETURN\n" +
          "70 click left 110 269\n80 click left 452 182\n90 click left 333 427\n"
          "100 close\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  const auto before = frameAt(r, 9);
  const auto open = frameAt(r, 19);
  EXPECT_FALSE(sameArea(before, open, 40, 90, 84, 140)) << "the list below the box";
  EXPECT_TRUE(sameArea(before, open, 40, 0, 800, 39));
  const auto closed = frameAt(r, 29);
  EXPECT_TRUE(sameArea(before, closed, 40, 90, 84, 140)) << "gone after the choice";

  const std::vector<std::string> want = {
      "ComboSelectMemo combo 10 x",  // the first key added
      "ComboSelectMemo combo -5",      "ClickMemo combo 1",
      "ComboSelectMemo combo 007",     "ClickMemo combo 1",
      "TextChangedMemo input hellp 0", "TextChangedMemo input hellpabcdefghijk 0",
      "TabSelectMemo tabs 1 Two",      "ScrollMemo list",
      "ScrollMemo scroll 1",
  };
  std::vector<std::string> got;
  for (const std::string& line : r.lines) {
    if (line.rfind("Mouse", 0) != 0 && line.rfind("mode ", 0) != 0) got.push_back(line);
  }
  EXPECT_EQ(got, want);
}

}  // namespace
