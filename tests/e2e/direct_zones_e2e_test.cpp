// The city's visibility zones in a real run: a zone table whose rows clear
// the bits of the block straight ahead of the landed pod hides that block,
// and only it; the table `pvztool city` writes hides nothing. Rows hold a
// bit per polygon index of the city mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/render/obj3d/model.h"
#include "platform/os/file.h"
#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/pvztool/pvz_writer.h"

namespace zones_e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kLanded = 400;

// The client in the world with the city's zone table as given; the frame
// at the pass the pod has landed.
test_support::RgbImage landedFrame(const test_support::TempDir& dir, const std::string& folder) {
  const fs::path frames = dir / folder;
  fs::create_directories(frames);
  dir.write("close.txt", std::to_string(kLanded + 5) + " close\n");
  const auto run = test_support::runProgram(
      test_support::binDir() / "direct", {"notimer"}, dir.path(),
      {"VORANTIS_INPUT=" + (dir / "close.txt").string(), "VORANTIS_CAPTURE=" + frames.string(),
       "VORANTIS_CAPTURE_EVERY=" + std::to_string(kLanded / 2)});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  char name[32];
  std::snprintf(name, sizeof name, "direct-%06d.png", kLanded);
  if (!fs::exists(frames / name)) return {};
  return test_support::readPngRgb(frames / name);
}

// The faces of the wall ahead: every corner in front of the pod (which
// stands at the origin looking along +z), within 15000 along z and 3000 to
// either side, and the face standing above the ground.
std::vector<int32_t> blockAhead(const Model& city) {
  std::vector<int32_t> faces;
  for (size_t i = 0; i < city.faces.size(); ++i) {
    const ModelFace& f = city.faces[i];
    bool inside = true;
    float top = 0;
    for (int32_t k = 0; k < f.Corners(); ++k) {
      const ModelVec& v = city.vertices[size_t(f.vertex[k])];
      inside = inside && v.z > 1000 && v.z < 15000 && std::fabs(v.x) < 3000;
      top = std::min(top, v.y);
    }
    if (inside && top < -100) faces.push_back(int32_t(i));
  }
  return faces;
}

int differing(const test_support::RgbImage& a, const test_support::RgbImage& b, int x0, int y0,
              int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

TEST(DirectZonesE2e, AZoneRowThatClearsABlocksPolygonsHidesTheBlock) {
  test_support::TempDir dir;
  ASSERT_TRUE(e2e::buildCityWorld(dir));
  const auto bytes = platform::readWholeFile((dir / "city7.3DB").string());
  ASSERT_TRUE(bytes);
  Model city;
  ASSERT_TRUE(city.Parse3DB(*bytes)) << city.fault();
  const std::vector<int32_t> block = blockAhead(city);
  ASSERT_FALSE(block.empty());
  ASSERT_LT(block.size(), city.faces.size() / 4);
  // Its number is shared by faces elsewhere: the row would say nothing of
  // the wall by number.
  const uint32_t number = city.faces[size_t(block[0])].surface & 0xFFFFFF;
  EXPECT_GT(std::count_if(city.faces.begin(), city.faces.end(),
                          [&](const ModelFace& f) { return (f.surface & 0xFFFFFF) == number; }),
            std::ptrdiff_t(block.size()));

  const test_support::RgbImage all = landedFrame(dir, "all");

  const uint32_t bytesPerRow = uint32_t((city.faces.size() + 7) / 8);
  std::vector<pvz_writer::Zone> zones = pvz_writer::EmptyZones();
  for (pvz_writer::Zone& z : zones) {
    z.rows = 3;
    z.bits.assign(size_t{3} * bytesPerRow, 0xFF);
    for (uint32_t row = 0; row < 3; ++row)
      for (int32_t face : block)
        z.bits[row * bytesPerRow + uint32_t(face) / 8] &= uint8_t(~(1u << (face % 8)));
  }
  ASSERT_TRUE(platform::writeFileAtomic((dir / "city7.PVZ").string(),
                                        pvz_writer::Pvz(bytesPerRow, zones)));
  const test_support::RgbImage hidden = landedFrame(dir, "hidden");
  ASSERT_EQ(all.width, 640);
  ASSERT_EQ(hidden.width, 640);
  // The block's wall fills the middle of the view (clear of the reticule);
  // with its polygons out of the row what stands behind it shows there.
  EXPECT_GT(differing(all, hidden, 215, 175, 285, 215), 70 * 40 * 8 / 10);
  // The blocks to the left, not in the set, are the same.
  EXPECT_LT(differing(all, hidden, 60, 150, 170, 200), 55);
}

}  // namespace
}  // namespace zones_e2e
