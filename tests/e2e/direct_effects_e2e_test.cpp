// What the world shows over the sample city, in captured frames: the city's
// glows stand where the camera projects them and a near glow throws its
// flare's ghosts toward the screen centre; with the `glow` setting off
// neither is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/glo_writer/glo_writer.h"

namespace {

namespace fs = std::filesystem;

// The pod stands at the origin looking north (+z) from 640 units up; the
// view is 640 x 480 with the pipe's projection factor 1.8.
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

// The last frame of a run of the city with the given GAME.CFG.
test_support::RgbImage lastFrame(const test_support::TempDir& dir, const std::string& config,
                                 const std::string& name) {
  dir.write("GAME.CFG", config);
  const fs::path frames = dir / name;
  fs::create_directories(frames);
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "close.txt").string(), "VORANTIS_CAPTURE=" + frames.string(),
       "VORANTIS_CAPTURE_EVERY=50"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<fs::path> all;
  for (const auto& entry : fs::directory_iterator(frames)) all.push_back(entry.path());
  std::sort(all.begin(), all.end());
  if (all.empty()) return {};
  return test_support::readPngRgb(all.back());
}

TEST(DirectEffectsE2e, GlowsAndTheirFlareStandWhereTheCameraProjectsThem) {
  test_support::TempDir dir;
  ASSERT_TRUE(e2e::buildCityWorld(dir));
  // The compiled city's two bulbs stay; a bright one with ghost flares is
  // added up and to the right, near enough for its flare.
  const std::string compiled = test_support::readText(dir / "city7.glo");
  ASSERT_NE(compiled.find("GLOWBULB01"), std::string::npos);
  glo_writer::Bulb near;
  near.x = 1000;
  near.y = -1140;
  near.z = 2500;
  near.red = near.green = near.blue = 255.0f;
  near.scale = 8.0f;
  near.flare = 1;
  dir.write("city7.glo", compiled + glo_writer::Text({near}));
  dir.write("close.txt", "250 close\n");

  const test_support::RgbImage on = lastFrame(dir, "logfile 1\r\n", "on");
  const test_support::RgbImage off = lastFrame(dir, "logfile 1\r\nglow 0\r\n", "off");
  ASSERT_EQ(on.width, 640);
  ASSERT_EQ(off.width, 640);

  // GLOWBULB01 and 02 of the scene, placed at the city's load scale.
  for (const Screen bulb : {project(-6000, -2600, 16000), project(6000, -2600, 16000)}) {
    EXPECT_GT(brightest(on, bulb), brightest(off, bulb) + 60) << bulb.x << "," << bulb.y;
  }
  // The near glow itself, and its ghosts half and three quarters of the way
  // to the screen centre.
  const Screen glow = project(float(near.x), float(near.y), float(near.z));
  const Screen half{glow.x + (320 - glow.x) * 0.5f, glow.y + (240 - glow.y) * 0.5f};
  const Screen most{glow.x + (320 - glow.x) * 0.75f, glow.y + (240 - glow.y) * 0.75f};
  EXPECT_GT(brightest(on, glow), brightest(off, glow) + 60);
  EXPECT_GT(brightest(on, half), brightest(off, half) + 30) << half.x << "," << half.y;
  EXPECT_GT(brightest(on, most), brightest(off, most) + 30) << most.x << "," << most.y;
  // Away from them the two pictures agree.
  const Screen plain{200, 330};
  EXPECT_NEAR(brightest(on, plain), brightest(off, plain), 24);
}

}  // namespace
