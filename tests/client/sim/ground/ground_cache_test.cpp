/*
 * Checks the cache file that GroundHash::LoadCentroids keeps beside a city. The tests cover its
 * layout, and show that a second load reads back the same tables and leaves the file unchanged.
 * They also show that any spoiled file is replaced whole by a fresh build, and that an unwritable
 * file still leaves the tables in memory. Each test runs with a temporary directory made current,
 * because the file is written there by name. HeightAt(36000, 0) == -2048 on the sample ground is
 * the check, after each load, that the tables in memory are right.
 */
#include "client/sim/ground/ground_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "client/sim/ground/height_grid.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

class GroundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old = platform::currentDirectory().value_or(".");
    ASSERT_TRUE(platform::setCurrentDirectory(dir.str()));
    mesh = MakeSampleGround(1);
    // Free the hash and the height grid so that tables from an earlier test are not mistaken for
    // this test's.
    GroundHash::Free();
    HeightGrid::Free();
  }
  void TearDown() override {
    SLAPI::Shutdown();
    GroundHash::Free();
    platform::setCurrentDirectory(old);
  }
  // A fresh run: the manager logs the directory as it is now.
  void load() {
    SLAPI::Shutdown();
    ASSERT_TRUE(SLAPI::Init(4, 2));
    SLAPI::LogCurrentDirectory();  // refused while the directory is empty
    GroundHash::LoadCentroids("city1", mesh.view());
  }
  std::vector<uint8_t> file() { return platform::readWholeFile((dir / "city1.CT3").string()).value(); }
  void overwrite(const std::vector<uint8_t>& b) {
    ASSERT_TRUE(platform::writeFileAtomic((dir / "city1.CT3").string(), std::span<const uint8_t>(b)));
  }
  // Writes v little-endian, the same byte order as the polygon count at the start of the file.
  static void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  test_support::TempDir dir;
  std::string old;
  GroundMesh mesh;
};

TEST_F(GroundCacheTest, BuiltFileIsLaidOutAndReadsBack) {
  load();
  const std::vector<uint8_t> bytes = file();
  const size_t n = mesh.polygons.size();
  const size_t m = GroundHash::IndexList().size();
  // A fixed part, then 12 bytes for each polygon record and 4 bytes for each index entry.
  EXPECT_EQ(bytes.size(), GroundCache::kFixedBytes + 12 * n + 4 * m);
  // Only the low byte of the count is compared, which holds while the sample ground has fewer than
  // 256 polygons.
  EXPECT_EQ(bytes[0], n);
  const auto records = GroundHash::Records();
  const auto starts = GroundHash::CellStarts();
  const auto counts = GroundHash::CellCounts();
  const auto index = GroundHash::IndexList();
  // Every ground polygon is in some cell.
  for (size_t p = 0; p < n; ++p) {
    // Kind 0 is no ground and need not be listed in any cell.
    if (records[p].kind == 0) continue;
    EXPECT_NE(std::find(index.begin(), index.end(), p), index.end()) << p;
  }
  GroundHash::Free();
  load();
  EXPECT_EQ(GroundHash::Records(), records);
  EXPECT_EQ(GroundHash::CellStarts(), starts);
  EXPECT_EQ(GroundHash::CellCounts(), counts);
  EXPECT_EQ(GroundHash::IndexList(), index);
  EXPECT_EQ(file(), bytes);
  EXPECT_EQ(GroundHash::HeightAt(36000, 0), -2048);
}

TEST_F(GroundCacheTest, BadFilesAreRebuiltWhole) {
  load();
  const std::vector<uint8_t> good = file();
  const size_t n = mesh.polygons.size();
  // Cell starts follow the 4-byte count and the records; the index count is the 4 bytes just
  // before the index list.
  const size_t startsAt = 4 + 12 * n;
  const size_t indexAt = GroundCache::kFixedBytes + 12 * n;
  // Cell 8256 is 64 * 128 + 64, the cell holding (0, 0). A stale record keeps the count but
  // changes the bytes of one record.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"longer", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"other mesh", [](std::vector<uint8_t>& b) { put32(b, 0, 7); }},
      {"huge index count", [&](std::vector<uint8_t>& b) { put32(b, indexAt - 4, 0x7FFFFFFF); }},
      {"negative count", [&](std::vector<uint8_t>& b) { put32(b, indexAt - 4, 0xFFFFFFFF); }},
      {"start past the list", [&](std::vector<uint8_t>& b) { put32(b, startsAt + 4 * 8256, 0x7FFFFFF0); }},
      {"index past the mesh", [&](std::vector<uint8_t>& b) { put32(b, indexAt, 100000); }},
      {"stale record", [](std::vector<uint8_t>& b) { put32(b, 4, 12345); }},
  };
  // Each spoiled file must come back as exactly the good bytes, with heights still right.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    overwrite(bad);
    load();
    EXPECT_EQ(file(), good) << c.what;
    EXPECT_EQ(GroundHash::HeightAt(36000, 0), -2048) << c.what;
  }
}

TEST_F(GroundCacheTest, UnwritableFileKeepsTheDataInMemory) {
  // A directory in the file's place cannot be replaced by the file.
  std::filesystem::create_directory(dir / "city1.CT3");
  load();
  // The load did not fail: the directory stays in place and heights still come from memory.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "city1.CT3"));
  EXPECT_EQ(GroundHash::HeightAt(36000, 0), -2048);
}

}  // namespace
