// The client program run headless, as the front end starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"
#include "tools/sample_world/test_picture.h"
#include "tools/slb/slb_writer.h"

namespace {

namespace fs = std::filesystem;
using test_support::readText;
using test_support::runProgram;

// Resolves the client program inside the build's binary directory; every test in this file starts
// that same program.
fs::path direct() {
  return test_support::binDir() / "direct";
}

// With nothing in the working directory, the client still exits with status 0 and writes its
// reason to gamesout.cfg. Only the source line number varies, so the text is checked as a fixed
// head, a fixed tail, and a middle that must be digits only.
TEST(DirectE2e, EmptyDirectoryReportsTheMissingSoundLibrary) {
  test_support::TempDir dir;
  const auto run = runProgram(direct(), {"notimer", "script", "m1"}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string text = readText(dir / "gamesout.cfg");
  const std::string head =
      "USERMSG=Missing SOUNDS.SLB\n"
      "SHUTDOWN=Shutdown reason Failed to log sounds.slb, in file GameClient\\game\\game at line ";
  const std::string tail = "\n\nSHUTDOWN=Command Line Passed: 'notimer script m1'\n";
  // This size check guarantees a non-empty middle; otherwise an empty line number would also pass
  // the digits-only test, since find_first_not_of on "" gives npos.
  ASSERT_GT(text.size(), head.size() + tail.size()) << text;
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string line = text.substr(head.size(), text.size() - head.size() - tail.size());
  EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
}

// An argument containing a space is echoed back wrapped in double quotes, while plain arguments
// stay bare, giving 'notimer cdrom "/no such/place"'.
TEST(DirectE2e, AnArgumentWithABlankReachesTheCommandLineQuoted) {
  test_support::TempDir dir;
  const auto run = runProgram(direct(), {"notimer", "cdrom", "/no such/place"}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string text = readText(dir / "gamesout.cfg");
  EXPECT_NE(text.find("SHUTDOWN=Command Line Passed: 'notimer cdrom \"/no such/place\"'\n"),
            std::string::npos)
      << text;
}

// Each input line is "<pass> <event> [argument]". The leading apostrophe does not show up in the
// expected message, and the H typed while SHIFT is held must arrive as a capital, giving
// "hiHello".
TEST(DirectE2e, TheChatLineKeepsCharactersTypedWithShift) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("chat.txt",
            "5 text '\n6 text hi\n7 keydown SHIFT\n8 text H\n9 keyup SHIFT\n10 text ello\n"
            "11 key RETURN\n30 close\n");
  const auto run = runProgram(direct(), {"notimer"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "chat.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = readText(dir / "bug.lst");
  EXPECT_NE(log.find("GameMessage: player: hiHello"), std::string::npos) << log;
}

// Both spellings of the results file are checked as absent after a clean run: the stale
// GamesOut.cfg written here is removed, and no new gamesout.cfg appears.
TEST(DirectE2e, SampleWorldRunsFramesUntilTheWindowCloses) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  // A stale results file from another run goes at start-up.
  dir.write("GamesOut.cfg", "USERMSG=old\n");
  dir.write("close.txt", "# close the window after some frames\n5 key A\n40 close\n");
  // The debug log shows how far the game came.
  dir.write("GAME.CFG", "logfile 1\r\n");
  const auto run = runProgram(direct(), {"notimer"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(fs::exists(dir / "VR.CFG"));
  EXPECT_FALSE(fs::exists(dir / "GamesOut.cfg"));
  EXPECT_FALSE(fs::exists(dir / "gamesout.cfg"));
  const std::string log = readText(dir / "bug.lst");
  EXPECT_NE(log.find("Ground start"), std::string::npos) << log;
  EXPECT_NE(log.find("Appload complete."), std::string::npos) << log;
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
  // Sound comes up first, input last, once the game's modules have started.
  const size_t audio = log.find("Available 3D audio providers");
  const size_t modules = log.find("Ground start");
  const size_t input = log.find("JOYSTICK: ");
  ASSERT_NE(audio, std::string::npos) << log;
  ASSERT_NE(input, std::string::npos) << log;
  EXPECT_LT(audio, modules);
  EXPECT_LT(modules, input);
  EXPECT_LT(input, log.find("Appload complete."));
}

// Capture files must all start with "direct-". At least three are expected: the loading screen
// plus running frames.
TEST(DirectE2e, FrameworkWindowRendersCapturedFramesThroughDirect3D) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("close.txt", "5 key A\n40 close\n");
  dir.write("GAME.CFG", "logfile 1\r\n");
  fs::create_directories(dir / "capture");
  const auto run = runProgram(direct(), {"notimer"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "close.txt").string(),
                               "VORANTIS_CAPTURE=" + (dir / "capture").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  // No framework error reached a message box.
  EXPECT_EQ(run.stderrText.find("Vorantis 2 message"), std::string::npos) << run.stderrText;
  const std::string log = readText(dir / "bug.lst");
  // The default mode is 1: 640x400.
  EXPECT_NE(log.find("Creating direct3d window 640,400"), std::string::npos) << log;
  EXPECT_NE(log.find("Appload complete."), std::string::npos) << log;
  int frames = 0;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) {
    // rfind with a start position of 0 only matches at the front, so this is a starts-with test.
    EXPECT_EQ(entry.path().filename().string().rfind("direct-", 0), 0u) << entry.path();
    ++frames;
  }
  // The loading screen's frame and running frames after it.
  EXPECT_GE(frames, 3);
}

// Where a colour shows in a frame: how often, and the middle of it.
struct Found {
  int count = 0;
  double x = 0, y = 0;
};
// Counts pixels whose three channels are each within 12 of the colour, and averages their x and y.
// When nothing matches, count stays 0 and the centre stays at 0,0.
Found find(const test_support::RgbImage& frame, const uint8_t* colour) {
  Found f;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = frame.at(x, y);
      // 16-bit frame buffers keep 5 or 6 bits of each component.
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(int(p[c]) - int(colour[c])) <= 12;
      if (!same) continue;
      ++f.count;
      f.x += x;
      f.y += y;
    }
  if (f.count) {
    f.x /= f.count;
    f.y /= f.count;
  }
  return f;
}

// The run closes at pass 8. Frames are sorted by file name, and the last one is examined.
TEST(DirectE2e, TheCapturedFrameShowsTheWorldAndNoTestSquare) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("close.txt", "8 close\n");
  fs::create_directories(dir / "capture");
  const auto run = runProgram(direct(), {"notimer"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "close.txt").string(),
                               "VORANTIS_CAPTURE=" + (dir / "capture").string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(dir / "capture")) frames.push_back(entry.path());
  ASSERT_FALSE(frames.empty());
  std::sort(frames.begin(), frames.end());
  const test_support::RgbImage frame = test_support::readPngRgb(frames.back());
  ASSERT_GT(frame.width, 0) << frames.back();

  // The old test square's four picture colours are gone from the frame:
  // the world is drawn through the render pipe instead.
  const sample_world::TestPicture picture = sample_world::testPicture();
  // A colour counts as a square colour when it covers at least 90% of a quarter of a square whose
  // side is half the frame's shorter edge. For 640x400 that is side 200, so 200*200/4*9/10 = 9000
  // pixels.
  const int side = std::min(frame.width, frame.height) / 2;
  int squareColours = 0;
  for (int i = 0; i < 4; ++i) {
    // Palette entries are three bytes each. The four picture colours are entries 1 to 4, so entry
    // 0 is skipped.
    const Found f = find(frame, &picture.palette[size_t(i + 1) * 3]);
    if (f.count >= side * side / 4 * 9 / 10) ++squareColours;
  }
  // The test passes as soon as any one of the four colours falls below the threshold.
  EXPECT_LT(squareColours, 4);
}

// The Glide resolution is logged, but start-up stops before "Appload complete." and no Direct3D
// window is created.
TEST(DirectE2e, GlidePathEndsWhenNoGlideLibraryOpens) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\nDirect3D 0\r\n");
  // The settings file's "Direct3D 0" chooses the Glide path as `glide` does.
  const auto run = runProgram(direct(), {"notimer"}, dir.path(), {"VORANTIS_GLIDE=none"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = readText(dir / "bug.lst");
  EXPECT_NE(log.find("Glide resolution set to 640,400"), std::string::npos) << log;
  EXPECT_EQ(log.find("Appload complete."), std::string::npos) << log;
  EXPECT_EQ(log.find("Creating direct3d window"), std::string::npos) << log;
}

// A sample world with one thing wrong, and the texts the start-up leaves.
struct BrokenWorld {
  const char* name;
  // When null, every library the sample world built stays in place.
  const char* remove;      // a library to delete, or null
  // An empty string rewrites GAME.SLB with readme.txt only, so values.cmp is missing. Any other
  // text is compressed and stored as values.cmp next to readme.txt.
  std::string gameValues;  // GAME.SLB's values.cmp text; "-" keeps the sample's
  std::string shortText;
  std::string detail;
};

class DirectBrokenWorld : public ::testing::TestWithParam<BrokenWorld> {};

TEST_P(DirectBrokenWorld, FailsWithItsTexts) {
  const BrokenWorld& row = GetParam();
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  if (row.remove) fs::remove(dir / row.remove);
  if (row.gameValues != "-") {
    // The rebuilt library always holds readme.txt with its single byte, whatever happens to
    // values.cmp.
    std::vector<slb_writer::Member> members{{"readme.txt", {'x'}}};
    if (!row.gameValues.empty()) {
      auto image = slb_writer::buildCompressed(
          std::vector<uint8_t>(row.gameValues.begin(), row.gameValues.end()), 1);
      ASSERT_TRUE(image);
      members.push_back({"values.cmp", *image});
    }
    ASSERT_TRUE(slb_writer::writeLibrary((dir / "GAME.SLB").string(), members));
  }
  const auto run = runProgram(direct(), {"notimer"}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string text = readText(dir / "gamesout.cfg");
  // This is a starts-with check, since the line number after "at line " varies. Because the detail
  // text is joined directly before ", in file", the noscript row's trailing newline ends up inside
  // the expected prefix.
  EXPECT_EQ(text.rfind("USERMSG=" + row.shortText + "\nSHUTDOWN=Shutdown reason " + row.detail +
                           ", in file GameClient\\game\\game at line ",
                       0),
            0u)
      << text;
  // Every broken world still ends its report with the command line the client was given.
  EXPECT_NE(text.find("\n\nSHUTDOWN=Command Line Passed: 'notimer'\n"), std::string::npos);
}

// The sample's values text must contain "gauss_rate 30". If it does not, find yields npos and
// std::string::replace throws std::out_of_range while the rows are being built.
std::string invalidValues() {
  std::string values = sample_world::defaultValuesText();
  const std::string rate = "gauss_rate 30";
  values.replace(values.find(rate), rate.size(), "gauss_rate -1");
  return values;
}

// Each row's name becomes the suffix of its test name, so names must be distinct and usable as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Rows, DirectBrokenWorld,
    ::testing::Values(
        BrokenWorld{"sounds", "SOUNDS.SLB", "-", "Missing SOUNDS.SLB", "Failed to log sounds.slb"},
        BrokenWorld{"game", "GAME.SLB", "-", "Missing GAME.SLB", "Failed to log game.slb"},
        BrokenWorld{"art", "ART.SLB", "-", "Missing ART.SLB", "Failed to log art.slb"},
        BrokenWorld{"lores", "LORES.SLB", "-", "Missing LORES.SLB", "Failed to load lores.slb"},
        BrokenWorld{"novalues", nullptr, "", "Missing config file.",
                    "Failed to locate values configuation file."},
        BrokenWorld{"badvalues", nullptr, invalidValues(), "Invalid config file.",
                    "Failed to load configuration file."},
        BrokenWorld{"noscript", "MISSIONS.SLB", "-", "Unable to locate script.\n",
                    "Unable to locate script.\n"}),
    [](const ::testing::TestParamInfo<BrokenWorld>& info) { return std::string(info.param.name); });

}  // namespace
