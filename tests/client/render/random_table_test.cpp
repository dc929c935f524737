/*
 * Checks RandomTable's fills, which draw from the shared random generator. Fill maps each draw
 * into [lo, hi) and resets the cursor, while equal bounds fill a constant without spending a draw.
 * FillFloat scales draws into a float range, FillDisc places points by radius using the sin/cos
 * tables, and Next wraps at the table's end.
 */
#include "client/render/random_table.h"

#include <gtest/gtest.h>

#include "client/util/random.h"
#include "client/render/sin_cos_tables.h"

namespace {

TEST(RandomTableTest, FillDrawsInRangeAndEqualBoundsDrawNothing) {
  static RandomTable table;
  randomSeed(1);
  // A nonzero cursor shows that Fill sets it back to 0.
  table.cursor = 77;
  RandomTable::Fill(table, 10, 20);
  EXPECT_EQ(table.cursor, 0);
  EXPECT_EQ(table.values[0], 41 % 10 + 10);  // the runtime's first draw for seed 1 is 41
  // Each value is draw % (hi - lo) + lo.
  EXPECT_EQ(table.values[1], 18467 % 10 + 10);
  for (int32_t v : table.values) {
    EXPECT_GE(v, 10);
    EXPECT_LT(v, 20);
  }

  randomSeed(1);
  RandomTable::Fill(table, -7, -7);
  for (int32_t v : table.values) EXPECT_EQ(v, -7);
  EXPECT_EQ(randomNext(), 41);  // no draw was spent
}

TEST(RandomTableTest, FillFloatAndDisc) {
  static RandomFloatTable floats;
  randomSeed(1);
  RandomTable::FillFloat(floats, 40000.0f, 80000.0f);
  // A float is lo + (hi - lo) * draw / 32768.
  EXPECT_FLOAT_EQ(floats.values[0], 40000.0f + 40000.0f * 41.0f / 32768.0f);
  for (float v : floats.values) {
    EXPECT_GE(v, 40000.0f);
    EXPECT_LT(v, 80000.0f);
  }
  RandomTable::FillFloat(floats, 2.5f, 2.5f);
  EXPECT_EQ(floats.values[1023], 2.5f);

  // FillDisc reads the sin/cos tables, so they must be built first.
  SinCosTables::Build();
  static RandomDiscTable disc;
  RandomTable::FillDisc(disc, 100, 200);
  for (int i = 0; i < kRandomTableSize; ++i) {
    const double r2 = double(disc.x[i]) * disc.x[i] + double(disc.y[i]) * disc.y[i];
    EXPECT_LT(r2, 200.0 * 200.0);
    EXPECT_GT(r2, 98.0 * 98.0);  // truncation shortens each axis by under 1
  }
  RandomTable::FillDisc(disc, 50, 50);
  // With both radius bounds at 50, this point lies on the x axis at radius 50.
  EXPECT_EQ(disc.x[7], 50);
  EXPECT_EQ(disc.y[7], 0);
}

TEST(RandomTableTest, NextWrapsAtTableEnd) {
  static RandomTable table;
  RandomTable::Fill(table, 3, 3);
  table.values[1023] = 9;
  // At the last index, Next returns that value and moves the cursor to 0.
  table.cursor = 1023;
  EXPECT_EQ(table.Next(), 9);
  EXPECT_EQ(table.cursor, 0);
}

}  // namespace
