/*
 * Checks the campaign text helpers: SplitString cutting a line into key and value, TokenList
 * splitting text on delimiters, and the angle helpers, including what each returns for empty, null
 * or non-finite input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/screens/campaign/text_utils.h"

namespace {

TEST(SplitString, KeyAndValueOverEachSeparator) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  } cases[] = {
      {"MAP_NAME 03", "MAP_NAME", "03"},   {"MAP_NAME=03", "MAP_NAME", "03"},
      {"MAP_NAME = 03", "MAP_NAME", "03"}, {"KEY\r\n", "KEY", ""},
      {"NOSEPARATOR", "NOSEPARATOR", ""},  {"KEY = ", "KEY = ", ""},
      {"A=b c=d\nnext", "A", "b c=d"},     {"", "", ""},
  };
  // Only the first separator splits: "A=b c=d\nnext" keeps "b c=d" as the value and drops what
  // follows the line break. When nothing follows a blank separator, as in "KEY = ", the whole line
  // stays the key.
  for (const Case& c : cases) {
    const auto [key, value] = SplitString(c.line);
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

TEST(TokenList, RunsOfDelimitersMakeNoEmptyTokens) {
  TokenList list(",,a,,b", ",");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_STREQ(list.Get(0), "a");
  EXPECT_STREQ(list.Get(1), "b");
  EXPECT_EQ(list.Get(2), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);

  // An empty delimiter set splits at tabs and line breaks but not at blanks, so "three four" stays
  // one token.
  TokenList defaults("one\ttwo\r\nthree four", "");
  EXPECT_EQ(defaults.Count(), 3);
  EXPECT_STREQ(defaults.Get(2), "three four");
  EXPECT_EQ(TokenList(nullptr, ",").Count(), 0);
  EXPECT_EQ(TokenList("a", nullptr).Count(), 0);
}

TEST(Angles, ScreenAnglesAndNormalising) {
  const double pi = kMapPi;
  // Screen y grows downwards, so a vector pointing down, from (0,0) to (0,10), gives 3π/2, and one
  // pointing up gives π/2.
  EXPECT_NEAR(VectorAngle(0, 0, 0, 10), 3 * pi / 2, 1e-9);
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0, 10, 0), 0);
  EXPECT_NEAR(VectorAngle(0, 0, 0, -10), pi / 2, 1e-9);
  EXPECT_NEAR(VectorAngle(5, 5, 0, 5), pi, 1e-9);
  EXPECT_NEAR(NormalizeAngle(-0.5), 2 * pi - 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(NormalizeAngle(2 * pi), 0);
  EXPECT_NEAR(NormalizeAngle(1e6), std::fmod(1e6, 2 * pi), 1e-6);
  // Infinity and NaN normalise to 0 rather than passing NaN on.
  EXPECT_EQ(NormalizeAngle(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(NormalizeAngle(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_NEAR(DegreesToRadians(180), pi, 1e-12);
  EXPECT_NEAR(RadiansToDegrees(pi / 2), 90, 1e-9);
}

}  // namespace
