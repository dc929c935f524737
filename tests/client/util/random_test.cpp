/*
 * Tests that randomSeed and randomNext repeat a fixed sequence from seed 1 and stay between 0 and
 * kRandomMax.
 */
#include "client/util/random.h"

#include <gtest/gtest.h>

TEST(Random, ReproducesTheRuntimeSequence) {
  randomSeed(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t value : expected) EXPECT_EQ(randomNext(), value);

  randomSeed(1);
  EXPECT_EQ(randomNext(), 41);  // reseeding restarts the sequence
}

TEST(Random, StaysInFifteenBits) {
  randomSeed(0xDEADBEEF);
  for (int i = 0; i < 100000; ++i) {
    int32_t value = randomNext();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kRandomMax);
  }
}
