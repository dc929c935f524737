// What the world shows over the sample city, in captured frames: glows and
// their flares, a shielded block under a storm, and the pieces of a block
// brought down. Every run is `notimer` (eight ticks a frame), so the same
// pump pass of two runs shows the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/glo_writer/glo_writer.h"

namespace {

namespace fs = std::filesystem;

// The pod has landed by then and stands at the origin looking north (+z)
// from 640 units up; the view is 640 x 480 with the pipe's projection
// factor 1.8.
constexpr int kLanded = 400;

struct Screen {
  float x, y;
};
Screen project(float x, float y, float z) {
  const float eyeY = -640.0f;
  return {320.0f + x * 1.8f / z * 320.0f, 240.0f + (y - eyeY) * 1.8f / z * 240.0f};
}

// The brightest r + g + b within 4 pixels of the point.
int brightest(const test_support::RgbImage& image, Screen at) {
  int best = 0;
  for (int y = int(at.y) - 4; y <= int(at.y) + 4; ++y)
    for (int x = int(at.x) - 4; x <= int(at.x) + 4; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const uint8_t* p = image.at(x, y);
      best = std::max(best, p[0] + p[1] + p[2]);
    }
  return best;
}

// A glow bulb's gold within 4 pixels of the point.
bool goldNear(const test_support::RgbImage& image, Screen at) {
  for (int y = int(at.y) - 4; y <= int(at.y) + 4; ++y)
    for (int x = int(at.x) - 4; x <= int(at.x) + 4; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const uint8_t* p = image.at(x, y);
      if (p[0] >= 200 && p[0] >= p[2] + 60) return true;
    }
  return false;
}

// The mean r + g + b of the ring 12 to 16 pixels around the point.
int around(const test_support::RgbImage& image, Screen at) {
  int sum = 0, n = 0;
  for (int y = int(at.y) - 16; y <= int(at.y) + 16; ++y)
    for (int x = int(at.x) - 16; x <= int(at.x) + 16; ++x) {
      const int dx = x - int(at.x), dy = y - int(at.y);
      const int d2 = dx * dx + dy * dy;
      if (d2 < 144 || d2 > 256 || x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const uint8_t* p = image.at(x, y);
      sum += p[0] + p[1] + p[2];
      ++n;
    }
  return n ? sum / n : 0;
}

struct Mean {
  double r = 0, g = 0, b = 0;
  double sum() const { return r + g + b; }
};
Mean mean(const test_support::RgbImage& image, int x0, int y0, int x1, int y1) {
  Mean m;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const uint8_t* p = image.at(x, y);
      m.r += p[0];
      m.g += p[1];
      m.b += p[2];
    }
  m.r /= n;
  m.g /= n;
  m.b /= n;
  return m;
}

// A run of the client in the world with its own settings, frames captured
// every `every` passes into a folder of its own; the frames by pass.
struct ClientRun {
  std::string folder;
  std::vector<std::string> args{"notimer"};
  std::string config;
  int closeAt = kLanded;
  int every = 50;
};

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string passName(int pass) {
  char name[32];
  std::snprintf(name, sizeof name, "direct-%06d.png", pass);
  return name;
}

test_support::RunResult start(const fs::path& world, const ClientRun& run) {
  const fs::path dir = world / run.folder;
  fs::create_directories(dir / "frames");
  for (const auto& entry : fs::directory_iterator(world)) {
    if (entry.is_regular_file()) fs::create_symlink(entry.path(), dir / entry.path().filename());
  }
  // Each run writes its own logs, and its settings over the world's.
  fs::remove(dir / "GAME.CFG");
  writeText(dir / "GAME.CFG",
            test_support::readText(world / "GAME.CFG") + "logfile 1\r\n" + run.config);
  writeText(dir / "close.txt", std::to_string(run.closeAt) + " close\n");
  return test_support::runProgram(test_support::binDir() / "direct", run.args, dir,
                                  {"VORANTIS_INPUT=" + (dir / "close.txt").string(),
                                   "VORANTIS_CAPTURE=" + (dir / "frames").string(),
                                   "VORANTIS_CAPTURE_EVERY=" + std::to_string(run.every)});
}

test_support::RgbImage frame(const fs::path& world, const ClientRun& run, int pass) {
  const fs::path file = world / run.folder / "frames" / passName(pass);
  if (!fs::exists(file)) return {};
  return test_support::readPngRgb(file);
}

// Runs side by side (the machine has cores to spare while one waits).
void runAll(const fs::path& world, const std::vector<ClientRun>& runs) {
  std::vector<std::future<test_support::RunResult>> pending;
  for (const ClientRun& run : runs)
    pending.push_back(std::async(std::launch::async, [&world, &run] { return start(world, run); }));
  for (auto& p : pending) {
    const test_support::RunResult result = p.get();
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  }
}

// The near glow added to the city's file: bright, with ghost flares, high
// up and right of the view's centre, its sprite clear of the bulbs and of
// its ghosts.
glo_writer::Bulb nearBulb() {
  glo_writer::Bulb near;
  near.x = 600;
  near.y = -1800;
  near.z = 2500;
  near.red = near.green = near.blue = 255.0f;
  near.scale = 4.0f;
  near.flare = 1;
  return near;
}

const ClientRun kPlain{"plain", {"notimer"}, ""};
const ClientRun kNoGlow{"noglow", {"notimer"}, "glow 0\r\n"};
const ClientRun kBarrier{"barrier", {"notimer", "script", "barrier"}, ""};
// The block's charges go off a few seconds in; its pieces fall for a few
// dozen passes, so the frames are close together.
const ClientRun kDemolish{"demolish", {"notimer", "script", "demolish"}, "", kLanded, 10};

// One world and its runs for the whole suite: the runs take minutes each
// and go side by side.
class DirectEffectsE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new test_support::TempDir;
    test_support::TempDir& dir = *world_;
    ASSERT_TRUE(e2e::buildCityWorld(dir));
    const std::string compiled = test_support::readText(dir / "city7.glo");
    ASSERT_NE(compiled.find("GLOWBULB01"), std::string::npos);
    dir.write("city7.glo", compiled + glo_writer::Text({nearBulb()}));
    // City 11 has the sample city's streets, as the installed world has.
    for (const char* ext : {".3DB", ".ALT", ".PVZ", ".glo"})
      fs::copy_file(dir / (std::string("city7") + ext), dir / (std::string("city11") + ext));
    runAll(dir.path(), {kPlain, kNoGlow, kBarrier, kDemolish});
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  static test_support::RgbImage at(const ClientRun& run, int pass) {
    return world_ ? frame(world_->path(), run, pass) : test_support::RgbImage{};
  }
  static test_support::TempDir* world_;
};
test_support::TempDir* DirectEffectsE2e::world_ = nullptr;

TEST_F(DirectEffectsE2e, GlowsAndTheirFlareStandWhereTheCameraProjectsThem) {
  const test_support::RgbImage lit = at(kPlain, kLanded);
  const test_support::RgbImage dark = at(kNoGlow, kLanded);
  ASSERT_EQ(lit.width, 640);
  ASSERT_EQ(dark.width, 640);
  // GLOWBULB01 and 02 of the scene, placed at the city's load scale: gold
  // dots where the camera projects them; none with the glow setting off.
  for (const Screen bulb : {project(-6000, -2600, 16000), project(6000, -2600, 16000)}) {
    EXPECT_TRUE(goldNear(lit, bulb)) << bulb.x << "," << bulb.y;
    EXPECT_FALSE(goldNear(dark, bulb)) << bulb.x << "," << bulb.y;
  }
  // The near glow, bright and large, and its flare's ghosts half and three
  // quarters of the way to the screen centre, each brighter than the
  // picture around it.
  const glo_writer::Bulb near = nearBulb();
  const Screen glow = project(float(near.x), float(near.y), float(near.z));
  const Screen half{glow.x + (320 - glow.x) * 0.5f, glow.y + (240 - glow.y) * 0.5f};
  const Screen most{glow.x + (320 - glow.x) * 0.75f, glow.y + (240 - glow.y) * 0.75f};
  EXPECT_GE(brightest(lit, glow), 650);
  EXPECT_LT(brightest(dark, glow), 650);
  for (const Screen ghost : {half, most}) {
    EXPECT_GT(brightest(lit, ghost), around(lit, ghost) + 60) << ghost.x << "," << ghost.y;
    EXPECT_LT(brightest(dark, ghost), around(dark, ghost) + 60) << ghost.x << "," << ghost.y;
  }
}

// Building 329 spans x 8960..15616, z 33536..36608 and stands 8000 high:
// on screen about 474..588 x 145..248. Its inside, clear of its edges:
constexpr int kBlock[4] = {484, 156, 578, 240};

TEST_F(DirectEffectsE2e, TheBarrierMissionsBlockShowsItsShieldUnderAStorm) {
  const test_support::RgbImage plain = at(kPlain, kLanded);
  const test_support::RgbImage barrier = at(kBarrier, kLanded);
  ASSERT_EQ(plain.width, 640);
  ASSERT_EQ(barrier.width, 640);
  // The shield lays its blue over the block; the same block on a plain
  // day, and its unshielded twin left of the avenue (building 327, on
  // screen about 52..166), are not blue.
  const Mean shielded = mean(barrier, kBlock[0], kBlock[1], kBlock[2], kBlock[3]);
  const Mean bare = mean(plain, kBlock[0], kBlock[1], kBlock[2], kBlock[3]);
  const Mean twin = mean(barrier, 62, kBlock[1], 156, kBlock[3]);
  EXPECT_GT(shielded.b, shielded.r + 40) << shielded.r << " " << shielded.b;
  EXPECT_LT(bare.b, bare.r + 20) << bare.r << " " << bare.b;
  EXPECT_LT(twin.b, twin.r + 20) << twin.r << " " << twin.b;
  // The storm's light is dimmer than a clear day's: the sky above the
  // stone wall ahead, and the street.
  for (const auto& box :
       {std::array<int, 4>{200, 40, 440, 120}, std::array<int, 4>{200, 300, 440, 340}}) {
    EXPECT_LT(mean(barrier, box[0], box[1], box[2], box[3]).sum(),
              mean(plain, box[0], box[1], box[2], box[3]).sum() - 60)
        << box[1];
  }
}

// Pixels that differ by more than 60 in r + g + b.
bool differs(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
}
int changedIn(const test_support::RgbImage& a, const test_support::RgbImage& b, const int box[4]) {
  int n = 0;
  for (int y = box[1]; y < box[3]; ++y)
    for (int x = box[0]; x < box[2]; ++x) n += differs(a.at(x, y), b.at(x, y)) ? 1 : 0;
  return n;
}

TEST_F(DirectEffectsE2e, TheDemolishedBlockFallsToPiecesAndLeavesTheViewBehindIt) {
  const test_support::RgbImage standing = at(kPlain, kLanded);
  const test_support::RgbImage gone = at(kDemolish, kLanded);
  ASSERT_EQ(standing.width, 640);
  ASSERT_EQ(gone.width, 640);
  const int area = (kBlock[2] - kBlock[0]) * (kBlock[3] - kBlock[1]);
  // Once it is down, most of the block's box shows what stood behind it;
  // the rest of the view (the sky and the street) is the same.
  EXPECT_GT(changedIn(standing, gone, kBlock), area / 2);
  const std::array<int, 4> sky{300, 20, 500, 120}, street{300, 300, 440, 340};
  for (const auto& box : {sky, street})
    EXPECT_EQ(changedIn(standing, gone, box.data()), 0) << box[1];
  // Between, some frame shows its pieces: grey fragments of its concrete
  // in its box, where neither the standing block nor the view behind it
  // has those pixels. The blast's fire is not grey and does not count.
  // Only frames from a settled view count (the pod still falling sees
  // other blocks through the box).
  int most = 0, seenAt = -1;
  for (int pass = kDemolish.every; pass < kLanded; pass += kDemolish.every) {
    const test_support::RgbImage now = at(kDemolish, pass);
    if (now.width != 640 || changedIn(now, gone, sky.data()) != 0 ||
        changedIn(now, gone, street.data()) != 0)
      continue;
    int pieces = 0;
    for (int y = kBlock[1]; y < kBlock[3]; ++y)
      for (int x = kBlock[0]; x < kBlock[2]; ++x) {
        const uint8_t* p = now.at(x, y);
        const int sum = p[0] + p[1] + p[2];
        const bool grey =
            std::abs(p[0] - p[2]) < 25 && std::abs(p[0] - p[1]) < 25 && sum > 150 && sum < 600;
        if (grey && differs(p, standing.at(x, y)) && differs(p, gone.at(x, y))) ++pieces;
      }
    if (pieces > most) {
      most = pieces;
      seenAt = pass;
    }
  }
  EXPECT_GT(most, 500) << "most fragment pixels at pass " << seenAt;
}

}  // namespace
