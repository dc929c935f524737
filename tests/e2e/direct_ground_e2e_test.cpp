// The city's ground cache in real runs: the first run builds it from the
// city's mesh and writes it beside the city's data; later runs read it; a
// damaged one is replaced. A data set without the city's mesh gets flat
// ground and leaves the cache alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

struct GroundRun {
  int exitCode;
  std::string log;
};

GroundRun runDirect(const test_support::TempDir& dir) {
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  return {run.exitCode, test_support::readText(dir / "bug.lst")};
}

// The sample world, with the city's mesh when asked, run briefly with its
// log on.
bool buildWorld(const test_support::TempDir& dir, bool withCity = false) {
  if (!(withCity ? e2e::buildCityWorld(dir) : sample_world::build(dir.str()))) return false;
  dir.write("close.txt", "5 key A\n20 close\n");
  dir.write("GAME.CFG", "logfile 1\r\n");
  return true;
}

fs::path cacheFile(const test_support::TempDir& dir) {
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("city", 0) == 0 && e.path().extension() == ".CT3") return e.path();
  }
  return {};
}

std::vector<char> bytesOf(const fs::path& p) {
  const std::string text = test_support::readText(p);
  return {text.begin(), text.end()};
}

uint32_t le32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

TEST(DirectGroundE2e, FirstRunWritesTheCacheAndLaterRunsReadIt) {
  test_support::TempDir dir;
  ASSERT_TRUE(buildWorld(dir, true));

  GroundRun first = runDirect(dir);
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_NE(first.log.find("Building centroids."), std::string::npos) << first.log;
  const fs::path cache = cacheFile(dir);
  ASSERT_FALSE(cache.empty());
  const std::vector<char> good = bytesOf(cache);
  // N records, the two cell tables, M indices; the cells cover every index.
  ASSERT_GE(good.size(), 98312u);
  const uint32_t n = le32(good, 0);
  ASSERT_GE(good.size(), 98312u + 12 * n);
  const uint32_t m = le32(good, 98308 + 12 * n);
  EXPECT_EQ(good.size(), 98312u + 12 * n + 4 * m);
  uint64_t total = 0;
  for (size_t c = 0; c < 16384; ++c) {
    total += static_cast<uint16_t>(static_cast<uint8_t>(good[65540 + 12 * n + 2 * c]) |
                                   static_cast<uint8_t>(good[65541 + 12 * n + 2 * c]) << 8);
  }
  EXPECT_EQ(total, m);
  const auto written = fs::last_write_time(cache);

  GroundRun second = runDirect(dir);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.log.find("Building centroids."), std::string::npos) << second.log;
  EXPECT_EQ(bytesOf(cache), good);
  EXPECT_EQ(fs::last_write_time(cache), written);

  fs::resize_file(cache, good.size() - 5);
  GroundRun third = runDirect(dir);
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_NE(third.log.find("Building centroids."), std::string::npos) << third.log;
  EXPECT_EQ(bytesOf(cache), good);
}

// The city's set-up reads the sample city's node file from its library.
TEST(DirectGroundE2e, TheCityNodeFileLoads) {
  test_support::TempDir dir;
  ASSERT_TRUE(buildWorld(dir));

  GroundRun run = runDirect(dir);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.log.find("CITY7.AI: 64 nodes, 224 links."), std::string::npos) << run.log;
}

// Without the city's mesh the ground is flat and made in memory: a cache
// file beside the data, whatever it holds, is neither read nor replaced.
TEST(DirectGroundE2e, ACityWithoutItsMeshLeavesTheCacheAlone) {
  test_support::TempDir dir;
  ASSERT_TRUE(buildWorld(dir));
  dir.write("city7.CT3", "not ours");
  GroundRun run = runDirect(dir);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.log.find("No mesh for city 7"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Building centroids."), std::string::npos) << run.log;
  EXPECT_EQ(test_support::readText(dir / "city7.CT3"), "not ours");
}

}  // namespace
