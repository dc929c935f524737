/*
 * Checks the static statistics table: names by id, with gaps and out-of-range ids, the 60-slot
 * sample history, the bucket ids that only add to a total, ignored ids and the fixed-width header.
 * The table is process-wide state, so each test starts from a reset.
 */
#include "client/render/stat_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class StatTableTest : public ::testing::Test {
 protected:
  // The table outlives each test, so without this reset counts from one test would leak into the
  // next.
  void SetUp() override { StatTable::Reset(); }
};

TEST_F(StatTableTest, NamesByIdWithTheGapsAndTheEnds) {
  const struct {
    int32_t id;
    const char* name;
  } cases[] = {{0, "Framerate"},   {1, "CYC:Physics"},    {13, "RAY:Glow"},
               {14, "Unknown statistic type"}, {15, "CYC:Huds"}, {17, "CYC:Physics"},
               {59, "Base Defenses"}, {70, "Normal polys"}, {71, "Unknown statistic type"},
               {-1, "Unknown statistic type"}};
  // Streaming the id makes a failing row say which case broke.
  for (const auto& c : cases) EXPECT_STREQ(StatTable::Name(c.id), c.name) << c.id;
}

TEST_F(StatTableTest, SixtyOneAddsKeepSixtySamplesAndCountAll) {
  // Values 1..61 overflow a 60-entry history: the first 60 fill samples[0..59] and the 61st only
  // grows count and total.
  for (uint32_t i = 1; i <= 61; ++i) StatTable::Add(5, i);
  const StatRecord& r = StatTable::Record(5);
  EXPECT_EQ(r.count, 61);
  // 1 + 2 + ... + 61 = 61 * 62 / 2 = 1891.
  EXPECT_EQ(r.total, 61u * 62u / 2u);
  EXPECT_EQ(r.samples[0], 1u);
  EXPECT_EQ(r.samples[59], 60u);
}

TEST_F(StatTableTest, BucketPolygonCountsOnlyGrowTheTotal) {
  // Add returns the running total, 7 then 7 + 5 = 12. The count stays 0 and slot 0 holds the
  // latest value, 5, not the first.
  EXPECT_EQ(StatTable::Add(68, 7), 7u);
  EXPECT_EQ(StatTable::Add(68, 5), 12u);
  EXPECT_EQ(StatTable::Record(68).count, 0);
  EXPECT_EQ(StatTable::Record(68).samples[0], 5u);
}

TEST_F(StatTableTest, UnknownIdsAreIgnored) {
  // Ids outside 0..70 return 0 and change nothing, including the most negative int.
  EXPECT_EQ(StatTable::Add(71, 9), 0u);
  EXPECT_EQ(StatTable::Add(-3, 9), 0u);
  EXPECT_EQ(StatTable::Add(INT32_MIN, 9), 0u);
}

TEST_F(StatTableTest, HeaderResetsAndCutsNamesToTenColumns) {
  StatTable::Add(59, 4);
  char buffer[2048] = {};
  // fmemopen lets the header be written into a stack buffer and read back as a string.
  std::FILE* out = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(out, nullptr);
  StatTable::WriteHeader(out);
  std::fclose(out);
  const std::string header = buffer;
  EXPECT_EQ(header.substr(0, 11), " Framerate ");
  EXPECT_NE(header.find("Base Defen "), std::string::npos);
  EXPECT_EQ(header.find("Base Defenses"), std::string::npos);
  EXPECT_EQ(header.back(), '\n');
  // One 11-character field (name cut to 10, then a space) for each of the 71 ids 0..70, plus a
  // final newline: 71 * 11 + 1 = 782.
  EXPECT_EQ(header.size(), 71u * 11u + 1u);
  // Writing the header also clears the records, so the value added to id 59 above is gone.
  EXPECT_EQ(StatTable::Record(59).count, 0);
  EXPECT_EQ(StatTable::Record(59).total, 0u);
}

}  // namespace
