// The windowed programs on a real X display (a private Xvfb): what their
// windows show, read back from the X server, must be the frames they
// captured, wherever the window sits; full screen shows the frame scaled;
// and a SIGTERM or SIGINT closes them cleanly and quickly.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;
using test_support::Child;
using test_support::RgbImage;
using test_support::XServer;

// Generous: a loaded two-core machine runs these under the sanitizers.
constexpr int kStartMs = 60000;
constexpr int kShowMs = 30000;
// A quit that waits for an answer never ends: a ceiling this long still
// tells it from one that a loaded machine only makes slow.
constexpr int kQuitMs = 20000;

// For the tests that time a program's quit: the leak checker's scan at the
// end of a sanitizer build takes a good part of a second by itself (the
// other runs here and the headless tests keep checking for leaks).
std::vector<std::string> noLeakScan() {
  const char* old = std::getenv("ASAN_OPTIONS");
  return {std::string("ASAN_OPTIONS=") + (old && *old ? std::string(old) + ":" : "") +
          "detect_leaks=0"};
}

struct Program {
  const char* name;
  std::vector<std::string> args;
  const char* title;
  bool sampleWorld;
  int width, height;  // of the frame and of the window's inside
};

// The sample world's GAME.CFG chooses mode 2.
const Program kDirect{"direct", {"notimer"}, "Vorantis 2", true, 640, 480};
const Program kZvgDemo{"zvgdemo", {"--run-ms", "0"}, "zvgdemo", false, 640, 480};
const Program kD3dDemo{"d3ddemo", {"--frames", "0"}, "d3ddemo", false, 640, 480};
const Program kFrontEnd{"frontend", {"/W"}, "Vorantis II", true, 800, 600};
const Program kD3dDemoWindowed{"d3ddemo", {"--frames", "0", "--window"}, "d3ddemo", false, 640,
                               480};

// One program running on its own X server.
struct OnDisplay {
  XServer x;
  test_support::TempDir dir;
  fs::path capture = dir / "capture";
  std::optional<Child> child;
  unsigned long window = 0;

  OnDisplay(const Program& p, int screenWidth, int screenHeight,
            const std::vector<std::string>& extraEnv = {})
      : x(screenWidth, screenHeight) {
    if (!x.ok()) return;
    fs::create_directories(capture);
    if (p.sampleWorld && !sample_world::build(dir.str())) return;
    std::vector<std::string> env{"DISPLAY=" + x.name(), "VORANTIS_HEADLESS=0",
                                 "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "ALSOFT_DRIVERS=null", "VORANTIS_CAPTURE=" + capture.string()};
    // The session bus library that SDL brings in on a real display keeps a
    // buffer to the end; under the leak checker that would be an exit code.
    const fs::path suppressions = dir.write("lsan.supp", "leak:libdbus-1.so\n");
    env.push_back("LSAN_OPTIONS=suppressions=" + suppressions.string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    child.emplace(test_support::binDir() / p.name, p.args, dir.path(), env);
  }

  // Waits for the program's window; false (with a reason) if it never came.
  testing::AssertionResult waitForWindow(const char* title) {
    if (!child || !child->started()) return testing::AssertionFailure() << "not started";
    test_support::pollUntil(
        [&] { return (window = x.findWindow(title)) != 0 || !child->running(); }, kStartMs);
    if (window) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no window \"" << title << "\"\n" << child->stderrText();
  }

  // The window there and frames shown in it: the program is under way.
  testing::AssertionResult waitUntilRunning(const char* title) {
    if (auto shown = waitForWindow(title); !shown) return shown;
    if (test_support::pollUntil([&] { return !newestFrames(1).empty(); }, kShowMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no frame shown\n" << child->stderrText();
  }

  // The newest captured frames, newest first.
  std::vector<fs::path> newestFrames(size_t n) const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(capture)) files.push_back(e.path());
    std::sort(files.rbegin(), files.rend());
    if (files.size() > n) files.resize(n);
    return files;
  }

  // Polls until the window shows one of the newest captured frames, passed
  // through `expected` (the frames keep coming: the window may be a frame
  // behind the newest file, or ahead of it).
  template <typename F>
  testing::AssertionResult showsCapturedFrame(unsigned long drawable, F expected) {
    std::string why = "nothing captured";
    const bool ok = test_support::pollUntil(
        [&] {
          const RgbImage shown = drawable ? x.grab(drawable) : x.grabScreen();
          bool first = true;
          for (const fs::path& f : newestFrames(4)) {
            const RgbImage frame = test_support::readPngRgb(f);
            if (frame.width == 0) continue;  // still being written
            const RgbImage want = expected(frame);
            if (shown.width == want.width && shown.height == want.height &&
                shown.bytes == want.bytes)
              return true;
            if (!first) continue;
            first = false;
            why = "the window, " + std::to_string(shown.width) + "x" +
                  std::to_string(shown.height) + ", differs from " + f.filename().string() + " (" +
                  std::to_string(want.width) + "x" + std::to_string(want.height) + ")";
            if (shown.width == want.width && shown.height == want.height) {
              size_t differ = 0;
              for (size_t i = 0; i < shown.bytes.size(); i += 3)
                differ += !std::equal(&shown.bytes[i], &shown.bytes[i] + 3, &want.bytes[i]);
              why += " in " + std::to_string(differ) + " pixels";
            }
          }
          return false;
        },
        kShowMs);
    if (ok) return testing::AssertionSuccess();
    if (!child->running()) why += "; the program ended:\n" + child->stderrText();
    return testing::AssertionFailure() << why;
  }
};

RgbImage same(const RgbImage& frame) {
  return frame;
}

// The frame as full screen shows it: the largest whole scale that fits,
// centred on black.
RgbImage scaledOnScreen(const RgbImage& frame, int screenWidth, int screenHeight) {
  const int scale = std::max(1, std::min(screenWidth / frame.width, screenHeight / frame.height));
  const int left = (screenWidth - frame.width * scale) / 2;
  const int top = (screenHeight - frame.height * scale) / 2;
  RgbImage out;
  out.width = screenWidth;
  out.height = screenHeight;
  out.bytes.assign(size_t(screenWidth) * size_t(screenHeight) * 3, 0);
  for (int y = 0; y < frame.height * scale; ++y)
    for (int x = 0; x < frame.width * scale; ++x)
      std::copy_n(frame.at(x / scale, y / scale), 3,
                  &out.bytes[(size_t(y + top) * size_t(screenWidth) + size_t(x + left)) * 3]);
  return out;
}

#define REQUIRE_X(run) \
  if (!(run).x.ok()) GTEST_SKIP() << "no X display for this test: " << (run).x.error()

void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name;
}

// The graphics library's windowed DC (zvgdemo, the front end) and
// DirectDraw's primary surface, which is the whole desktop, behind a window
// (d3ddemo).
class WindowedProgram : public testing::TestWithParam<Program> {};

TEST_P(WindowedProgram, WindowShowsExactlyThePresentedFrameWhereverItSits) {
  const Program& p = GetParam();
  OnDisplay run(p, 1280, 1024);
  REQUIRE_X(run);
  ASSERT_TRUE(run.waitForWindow(p.title));
  const XServer::Geometry g = run.x.geometry(run.window);
  EXPECT_EQ(g.width, p.width);
  EXPECT_EQ(g.height, p.height);
  EXPECT_TRUE(run.showsCapturedFrame(run.window, same)) << "where it opened";
  // The second place keeps the whole window on the screen: the server has
  // no pixels for a part off it.
  for (auto [x, y] : {std::pair{192, 174}, std::pair{std::min(517, 1280 - p.width),
                                                      std::min(331, 1024 - p.height)}}) {
    ASSERT_TRUE(run.x.moveWindow(run.window, x, y, kShowMs));
    EXPECT_TRUE(run.showsCapturedFrame(run.window, same)) << "at " << x << "," << y;
  }
  run.child->signal(SIGTERM);
  EXPECT_EQ(run.child->waitExit(kShowMs), 0) << run.child->stderrText();
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowedProgram, testing::Values(kZvgDemo, kD3dDemoWindowed, kFrontEnd),
                         [](const auto& info) { return std::string(info.param.name); });

// The Direct3D framework's flip (the client) and a plain DirectDraw flipping
// chain (the demo): the desktop shows the mode's frame scaled.
class FullScreenProgram : public testing::TestWithParam<Program> {};

TEST_P(FullScreenProgram, ShowsTheFrameScaledWithItsAspectOnBlack) {
  const Program& p = GetParam();
  for (const auto& size : {std::pair{1280, 1024}, std::pair{1024, 768}}) {
    const int w = size.first, h = size.second;
    OnDisplay run(p, w, h);
    REQUIRE_X(run);
    ASSERT_TRUE(run.waitForWindow(p.title));
    EXPECT_TRUE(run.showsCapturedFrame(0,
                                       [&](const RgbImage& f) {
                                         return f.width == p.width && f.height == p.height
                                                    ? scaledOnScreen(f, w, h)
                                                    : RgbImage{};
                                       }))
        << w << "x" << h;
    const XServer::Geometry g = run.x.geometry(run.window);
    EXPECT_EQ(g, (XServer::Geometry{0, 0, w, h}));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FullScreenProgram, testing::Values(kDirect, kD3dDemo),
                         [](const auto& info) { return std::string(info.param.name); });

class AnyProgram : public testing::TestWithParam<Program> {};

TEST_P(AnyProgram, SystemQuitSignalsCloseItThroughItsNormalPath) {
  const Program& p = GetParam();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    OnDisplay run(p, 1024, 768, noLeakScan());
    REQUIRE_X(run);
    ASSERT_TRUE(run.waitUntilRunning(p.title));
    run.child->signal(sig);
    EXPECT_EQ(run.child->waitExit(kQuitMs), 0) << "signal " << sig << "\n"
                                               << run.child->stderrText();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, AnyProgram, testing::Values(kDirect, kZvgDemo, kD3dDemo, kFrontEnd),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the close button asks first, a quit from the system does not:
// nobody may be there to answer. And if it comes while the question is up,
// the box goes and the program closes.
struct Asking {
  Program program;
  const char* boxTitle;
  const char* question;
};

void PrintTo(const Asking& a, std::ostream* os) {
  *os << a.program.name;
}

class AskingProgram : public testing::TestWithParam<Asking> {};

TEST_P(AskingProgram, SystemQuitNeverWaitsForAnAnswer) {
  const Asking& a = GetParam();
  const Program& p = a.program;
  for (bool questionUp : {false, true}) {
    OnDisplay run(p, 1024, 768, noLeakScan());
    REQUIRE_X(run);
    ASSERT_TRUE(run.waitUntilRunning(p.title));
    if (questionUp) {
      run.x.requestClose(run.window);
      unsigned long box = 0;
      test_support::pollUntil(
          [&] {
            box = run.x.findWindow(a.boxTitle);
            return box || run.child->stderrText().find(a.question) != std::string::npos;
          },
          kShowMs);
      if (!box) GTEST_SKIP() << "this display shows no message boxes:\n" << run.child->stderrText();
    }
    run.child->signal(SIGTERM);
    EXPECT_EQ(run.child->waitExit(kQuitMs), 0) << run.child->stderrText();
    if (!questionUp) {
      EXPECT_EQ(run.child->stderrText().find(a.question), std::string::npos)
          << run.child->stderrText();
    }
  }
}

Program withArg(Program p, const char* arg) {
  p.args.push_back(arg);
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, AskingProgram,
    testing::Values(Asking{withArg(kZvgDemo, "--ask-close"), "Close zvgdemo", "Close the demo?"},
                    Asking{kFrontEnd, "Confirm Exit", "Are you sure you want to quit?"}),
    [](const auto& info) { return std::string(info.param.program.name); });

}  // namespace
