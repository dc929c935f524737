// The driver show program run headless on a windowed DC: each format's last
// frame equals its reference, the 8-bit-channel layouts agree exactly and
// the 16-bit ones keep exactly their top bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

struct ShowRun {
  test_support::RgbImage last, reference;
  size_t frames = 0;
};

ShowRun show(test_support::TempDir& dir, const std::string& format, const std::string& scene) {
  const auto capture = dir / ("frames-" + format + "-" + scene);
  std::filesystem::create_directories(capture);
  const auto ref = dir / ("ref-" + format + "-" + scene + ".png");
  auto r = test_support::runProgram(
      test_support::binDir() / "zvgshow",
      {"--scene", scene, "--format", format, "--frames", "3", "--reference", ref.string()},
      dir.path(), {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string()});
  EXPECT_EQ(r.exitCode, 0) << format << ": " << r.stderrText;
  ShowRun out;
  std::vector<std::filesystem::path> frames;
  for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  out.frames = frames.size();
  if (frames.empty()) return out;
  out.last = test_support::readPngRgb(frames.back());
  out.reference = test_support::readPngRgb(ref);
  return out;
}

TEST(ZvgShow, LastFramesEqualTheirReferencesAndAgreeAcrossLayouts) {
  test_support::TempDir dir;
  std::map<std::string, ShowRun> runs;
  for (const char* f : {"argb", "abgr", "rgba", "bgra", "rgb", "bgr", "565", "555", "8"}) {
    SCOPED_TRACE(f);
    ShowRun r = show(dir, f, "3d");
    ASSERT_EQ(r.frames, 3u);
    ASSERT_EQ(r.last.width, 640);
    ASSERT_EQ(r.last.height, 480);
    EXPECT_TRUE(r.last.bytes == r.reference.bytes);
    runs[f] = r;
  }
  const std::vector<uint8_t>& ref = runs["argb"].last.bytes;
  for (const char* f : {"abgr", "rgba", "bgra", "rgb", "bgr"})
    EXPECT_TRUE(runs[f].last.bytes == ref) << f;
  // 565 and 555 hold the top bits of each channel (green: six at 565).
  for (const char* f : {"565", "555"}) {
    const std::vector<uint8_t>& b = runs[f].last.bytes;
    ASSERT_EQ(b.size(), ref.size());
    size_t wrong = 0;
    for (size_t i = 0; i < b.size(); i++) {
      uint8_t mask = (std::string(f) == "565" && i % 3 == 1) ? 0xFC : 0xF8;
      wrong += (b[i] & mask) != (ref[i] & mask);
    }
    EXPECT_EQ(wrong, 0u) << f;
  }
  // Smoothly shaded: hundreds of colours.
  std::vector<uint32_t> colours;
  for (size_t i = 0; i + 2 < ref.size(); i += 3)
    colours.push_back(uint32_t(ref[i]) << 16 | uint32_t(ref[i + 1]) << 8 | ref[i + 2]);
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 500);
}

TEST(ZvgShow, TwoDimensionalSceneAndExitCodes) {
  test_support::TempDir dir;
  for (const char* f : {"8", "565"}) {
    ShowRun r = show(dir, f, "2d");
    EXPECT_TRUE(r.last.bytes == r.reference.bytes) << f;
  }
  auto run = [&](std::vector<std::string> args) {
    return test_support::runProgram(test_support::binDir() / "zvgshow", args, dir.path(),
                                    {"VORANTIS_HEADLESS=1"})
        .exitCode;
  };
  EXPECT_EQ(run({"--format", "444"}), 2);
  EXPECT_EQ(run({"--frames", "0"}), 2);
  EXPECT_EQ(run({"--scene"}), 2);
  EXPECT_EQ(run({"--driver", "NOSUCH.DRV", "--mode", "3"}), 3);
}

// The OpenGL drivers headless: OPENGL draws the rectangles and the picture
// with OpenGL, FSOGL16 the library's scene on the board with OpenGL
// rectangles over it; each last frame equals the library's own drawing.
TEST(ZvgShow, OpenGLDriversMatchTheirReferences) {
  test_support::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string adapter;
  };
  const Case cases[] = {{{"--driver", "OPENGL", "--mode", "79"}, "default"},
                        {{"--driver", "FSOGL16", "--mode", "49", "--pages", "2"}, "glboard"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto capture = dir / ("frames-" + c.args[1]);
    std::filesystem::create_directories(capture);
    const auto ref = dir / ("ref-" + c.args[1] + ".png");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--frames", "2", "--reference", ref.string()});
    auto r = test_support::runProgram(
        test_support::binDir() / "zvgshow", args, dir.path(),
        {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string(),
         "VORANTIS_ADAPTER=" + c.adapter});
    if (r.exitCode == 3 && r.stderrText.find("no driver") != std::string::npos &&
        r.stderrText.find("gl:") != std::string::npos) {
      GTEST_SKIP() << "no OpenGL here: " << r.stderrText;
    }
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    const auto last = test_support::readPngRgb(frames.back());
    const auto reference = test_support::readPngRgb(ref);
    EXPECT_EQ(last.width, 640);
    EXPECT_TRUE(last.bytes == reference.bytes);
  }
}

// The stubs carry OpenGL's names: none may be exported, or an OpenGL
// library opened at run time could bind its own calls to them.
TEST(ZvgShow, ProgramsExportNoOpenGLNames) {
  test_support::TempDir dir;
  for (const char* program : {"zvgshow", "frontend"}) {
    const auto path = test_support::binDir() / program;
    if (!std::filesystem::exists(path)) continue;
    const auto listing = dir / (std::string(program) + ".nm");
    auto r = test_support::runProgram(
        "/bin/sh", {"-c", "nm -D --defined-only " + path.string() + " > " + listing.string()},
        dir.path(), {});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::ifstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
      const std::string name = line.substr(line.find_last_of(' ') + 1);
      EXPECT_FALSE(name.rfind("gl", 0) == 0 && name.size() > 2 && std::isupper(name[2]) != 0)
          << program << ": " << name;
      EXPECT_NE(name.rfind("glu", 0) == 0 && name.size() > 3 && std::isupper(name[3]), true)
          << program << ": " << name;
    }
  }
}

// The accelerated drivers over a driver file from vbeaftool in the working
// directory: each last frame equals its reference; a damaged file ends the
// program, a 1.0 file leaves the drivers absent.
TEST(ZvgShow, AcceleratedDriversMatchTheirReferences) {
  test_support::TempDir dir;
  const auto tool = test_support::binDir() / "vbeaftool";
  ASSERT_EQ(test_support::runProgram(tool, {"write", "VBEAF.DRV"}, dir.path(), {}).exitCode, 0);
  const std::vector<std::vector<std::string>> cases = {
      {"--driver", "ACCEL32", "--mode", "79", "--pages", "2"},
      {"--driver", "ACCEL16", "--mode", "49", "--refresh", "75"},
      {"--driver", "ACCEL8", "--mode", "19"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[1]);
    const auto capture = dir / ("frames-" + c[1]);
    std::filesystem::create_directories(capture);
    const auto ref = dir / ("ref-" + c[1] + ".png");
    std::vector<std::string> args = c;
    args.insert(args.end(), {"--frames", "2", "--reference", ref.string()});
    auto r = test_support::runProgram(
        test_support::binDir() / "zvgshow", args, dir.path(),
        {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string(),
         "VORANTIS_DRIVE_ROOT=" + (dir / "none").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(test_support::readPngRgb(frames.back()).bytes ==
                test_support::readPngRgb(ref).bytes);
  }
  auto run = [&]() {
    return test_support::runProgram(
        test_support::binDir() / "zvgshow",
        {"--driver", "ACCEL32", "--mode", "79", "--pages", "2", "--frames", "1"}, dir.path(),
        {"VORANTIS_HEADLESS=1", "VORANTIS_DRIVE_ROOT=" + (dir / "none").string()});
  };
  ASSERT_EQ(test_support::runProgram(tool, {"write", "VBEAF.DRV", "--version", "1.0"}, dir.path(), {})
                .exitCode,
            0);
  EXPECT_EQ(run().exitCode, 3);
  {
    std::fstream f(dir / "VBEAF.DRV", std::ios::in | std::ios::out | std::ios::binary);
    f.put('X');
  }
  auto r = run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.stderrText.find("ACCEL.DRV driver file is corrupted!"), std::string::npos)
      << r.stderrText;
}

// The DirectDraw and full-screen DIB drivers, whose mode numbers the
// linear and accelerated drivers also offer: each is shown in its own modes,
// the 8-bit ones in the palette the program sets.
TEST(ZvgShow, DirectDrawAndDibDriversMatchTheirReferences) {
  test_support::TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"--driver", "DDRAW16", "--mode", "49", "--pages", "2"},
      {"--driver", "DDRAW16", "--mode", "50"},
      {"--driver", "DDRAW8", "--mode", "19"},
      {"--driver", "DDRAW32", "--mode", "79"},
      {"--driver", "FDIB32", "--mode", "79"},
      {"--driver", "FDIB8", "--mode", "19"}};
  for (const auto& c : cases) {
    const std::string name = c[1] + "-" + c[3];
    SCOPED_TRACE(name);
    const auto capture = dir / ("frames-" + name);
    std::filesystem::create_directories(capture);
    const auto ref = dir / ("ref-" + name + ".png");
    std::vector<std::string> args = c;
    args.insert(args.end(), {"--frames", "2", "--reference", ref.string()});
    auto r =
        test_support::runProgram(test_support::binDir() / "zvgshow", args, dir.path(),
                                 {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    const auto shown = test_support::readPngRgb(frames.back());
    const auto want = test_support::readPngRgb(ref);
    if (c[1] != "FDIB8") {
      EXPECT_TRUE(shown.bytes == want.bytes);
      continue;
    }
    // Through GDI each colour of the 8-bit back buffer lands on the nearest
    // one the screen's palette holds, and the desktop keeps its own static
    // entries there: close to the program's colours, not always equal.
    ASSERT_EQ(shown.bytes.size(), want.bytes.size());
    size_t far = 0;
    for (size_t i = 0; i < shown.bytes.size(); i++)
      far += std::abs(shown.bytes[i] - want.bytes[i]) > 24;
    EXPECT_EQ(far, 0u);
  }
}

// The linear drivers over the emulated VBE card, beside a driver file that
// would offer the accelerated drivers the same modes: each last frame, read
// from video memory at the display start, equals its reference.
TEST(ZvgShow, LinearDriversMatchTheirReferences) {
  test_support::TempDir dir;
  ASSERT_EQ(test_support::runProgram(test_support::binDir() / "vbeaftool", {"write", "VBEAF.DRV"},
                                     dir.path(), {})
                .exitCode,
            0);
  struct Case {
    std::vector<std::string> args;
    int height;
  };
  const Case cases[] = {{{"--driver", "LINEAR16", "--mode", "49", "--pages", "2"}, 480},
                        {{"--driver", "LINEAR8", "--mode", "19"}, 480},
                        {{"--driver", "LINEAR8", "--mode", "18", "--pages", "2"}, 400},
                        {{"--driver", "LINEAR24", "--mode", "64", "--refresh", "75"}, 480}};
  for (const Case& c : cases) {
    const std::string name = c.args[1] + "-" + c.args[3];
    SCOPED_TRACE(name);
    const auto capture = dir / ("frames-" + name);
    std::filesystem::create_directories(capture);
    const auto ref = dir / ("ref-" + name + ".png");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--frames", "2", "--reference", ref.string()});
    auto r = test_support::runProgram(
        test_support::binDir() / "zvgshow", args, dir.path(),
        {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string(),
         "VORANTIS_DRIVE_ROOT=" + (dir / "none").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    const auto last = test_support::readPngRgb(frames.back());
    EXPECT_EQ(last.height, c.height);
    EXPECT_TRUE(last.bytes == test_support::readPngRgb(ref).bytes);
  }
  // No VBE on the card: the drivers are absent.
  auto r = test_support::runProgram(test_support::binDir() / "zvgshow",
                                    {"--driver", "LINEAR8", "--mode", "19", "--frames", "1"},
                                    dir.path(), {"VORANTIS_HEADLESS=1", "VORANTIS_ADAPTER=vga"});
  EXPECT_EQ(r.exitCode, 3);
}

// The VGA drivers over the emulated adapter: each last frame, decoded from
// the adapter's planes, equals its reference at the mode's own size; without
// the full-screen helper library or on an older adapter they are absent.
TEST(ZvgShow, VgaDriversMatchTheirReferences) {
  test_support::TempDir dir;
  struct Case {
    std::string driver, mode, pages;
    int width, height;
  };
  const Case cases[] = {{"VGA4", "4", "1", 640, 480},
                        {"VGA4", "0", "2", 320, 200},
                        {"VGAX", "8", "3", 320, 240},
                        {"VGAX", "10", "1", 320, 480},
                        {"VGA8", "6", "1", 320, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver + " " + c.mode);
    const std::string name = c.driver + "-" + c.mode;
    const auto capture = dir / ("frames-" + name);
    std::filesystem::create_directories(capture);
    const auto ref = dir / ("ref-" + name + ".png");
    auto r = test_support::runProgram(
        test_support::binDir() / "zvgshow",
        {"--driver", c.driver, "--mode", c.mode, "--pages", c.pages, "--frames", "2",
         "--reference", ref.string()},
        dir.path(), {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    const auto last = test_support::readPngRgb(frames.back());
    EXPECT_EQ(last.width, c.width);
    EXPECT_EQ(last.height, c.height);
    EXPECT_TRUE(last.bytes == test_support::readPngRgb(ref).bytes);
  }
  for (const char* env : {"ZVG_NO_FULLDIRECT=1", "VORANTIS_ADAPTER=old"}) {
    auto r = test_support::runProgram(test_support::binDir() / "zvgshow",
                                      {"--driver", "VGAX", "--mode", "8", "--frames", "1"},
                                      dir.path(), {"VORANTIS_HEADLESS=1", env});
    EXPECT_EQ(r.exitCode, 3) << env;
  }
}

}  // namespace
