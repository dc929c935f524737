/*
 * Covers three things: reading paths from text, walking a point along a path, and a rail car that
 * gets its path through an installed loader. Path::Parse reads a single block of the form `path
 * NAME = // count` followed by that many parenthesised triples, and it returns an empty path when
 * anything in the block is off. The walker tests rebuild the sine/cosine tables first. Each rail
 * test starts SLAPI with a log directory holding rail.pth, then clears the loader at the end so
 * the next test starts with none.
 */
#include "client/ai/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/ai/unit_ai_entry.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/rail_follower.h"
#include "client/util/slapi.h"
#include "tests/support/temp_dir.h"
#include "tools/navtool/nav_writer.h"

namespace {

// Lays the points out as x, y, z in order, so two whole paths compare as one vector; an empty path
// gives an empty vector.
std::vector<int32_t> Flat(const Path& p) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < p.Count(); ++i) {
    out.insert(out.end(), {p.Point(i).x, p.Point(i).y, p.Point(i).z});
  }
  return out;
}

// Every malformed case expects an empty path, never the points read before the fault: "five
// announced, four given" yields nothing rather than four points, and a second block is never read.
TEST(PathTest, ParseTable) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {"one block", "path PATH_RAIL = // 2\n    (1,2,3)\n    (-4,5,-6)\n", {1, 2, 3, -4, 5, -6}},
      {"spaces anywhere the reader skips them", "\n  path   PATH_A =   //2 (1, 2, 3)\n( 7,8,9)", {1, 2, 3, 7, 8, 9}},
      {"only the first block", "path PATH_A = // 1\n (1,1,1)\npath PATH_B = // 1\n (2,2,2)\n", {1, 1, 1}},
      {"zero points", "path PATH_A = // 0\n", {}},
      {"five announced, four given", "path PATH_A = // 5\n(1,1,1)(2,2,2)(3,3,3)(4,4,4)\n", {}},
      {"a huge count over two points", "path PATH_A = // 2000000000\n(1,1,1)(2,2,2)\n", {}},
      {"negative count", "path PATH_A = // -1\n", {}},
      {"the editor's point line first", "point POINT_A = (1,1,1)\npath PATH_A = // 1\n(1,1,1)\n", {}},
      {"no name", "path PATH_ = // 1\n(1,1,1)\n", {}},
      {"coordinate out of range", "path PATH_A = // 1\n(2147483648,1,1)\n", {}},
      {"space before a comma", "path PATH_A = // 1\n(1 ,1,1)\n", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Flat(Path::Parse(c.text)), c.expected);
  }
}

TEST(PathTest, TheWritersTextReadsBack) {
  // Boundary values such as 2147483647 and negative coordinates must survive the writer's text and
  // come back unchanged through Parse.
  const std::vector<WorldPoint> points{{2048, 0, 2048}, {-12288, 16, 2048}, {0, -1, 2147483647}};
  EXPECT_EQ(Flat(Path::Parse(nav_writer::PathText("RAIL", points))),
            (std::vector<int32_t>{2048, 0, 2048, -12288, 16, 2048, 0, -1, 2147483647}));
}

class PathWalkerTest : public ::testing::Test {
 protected:
  // Builds the sine/cosine tables before each walker test, since these tests rely on them being in
  // place.
  void SetUp() override { SinCosTables::Build(); }
};

TEST_F(PathWalkerTest, WalksToTheEndAndBack) {
  Path path(3);
  path.SetPoint(0, 0, 50, 0);
  path.SetPoint(1, 0, 99, 1000);
  path.SetPoint(2, 0, 99, 2000);
  PathWalker w(path);
  WorldPoint p{};
  bool forward = false;
  // A step of 31 leaves the point on point 0 and reports forward; a step of 1600 from z = 0 then
  // lands at z = 1600, past point 1 at 1000, so the walker targets point 2.
  EXPECT_EQ(w.Advance(31, &p, &forward), 0);  // below 32 nothing moves
  EXPECT_EQ(p.z, 0);
  EXPECT_TRUE(forward);
  EXPECT_EQ(w.Advance(1600, &p, &forward), 0);
  EXPECT_EQ(p.z, 1600);
  // The y of point 0 is kept although points 1 and 2 are at 99.
  EXPECT_EQ(p.y, 50);  // the height never changes
  EXPECT_EQ(w.Index(), 2);
  // Past the last point it turns back toward the second to last, and
  // reports the heading opposite to its motion.
  EXPECT_EQ(w.Advance(800, &p, &forward), 0);
  EXPECT_FALSE(forward);
  EXPECT_EQ(w.Index(), 1);
  EXPECT_LT(p.z, 2000);
  // Back at point 0 it turns toward point 1.
  w.Advance(1600, &p, &forward);
  // These two steps carry the walker back past point 0, where it turns and targets point 1 again
  // with forward set.
  w.Advance(640, &p, &forward);
  EXPECT_TRUE(forward);
  EXPECT_EQ(w.Index(), 1);
}

TEST_F(PathWalkerTest, ShortPathsTargetTheLastPointAndEmptyOnesStay) {
  Path two(2);
  two.SetPoint(0, 0, 0, 0);
  two.SetPoint(1, 1000, 0, 0);
  PathWalker w(two);
  EXPECT_EQ(w.Target().x, 1000);
  WorldPoint p{};
  // A null forward pointer is accepted; a 320 step from the origin toward x = 1000 puts the point
  // at x = 320.
  EXPECT_EQ(w.Advance(320, &p, nullptr), 1024);
  EXPECT_EQ(p.x, 320);

  Path none;
  PathWalker still(none);
  // An empty path writes the origin over the point given in, so the (1,1,1) it held is replaced.
  p = {1, 1, 1};
  still.Advance(3200, &p, nullptr);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.z, 0);
}

}  // namespace

// Without a loader the follower finds no path even though rail.pth sits in the log directory;
// after Install it finds one. The second SLAPI session logs a directory without rail.pth, and the
// loader stays installed, so the car ends up with no path.
TEST(PathTest, RailCarsReadTheirPathThroughTheInstalledLoader) {
  test_support::TempDir dir;
  const std::vector<WorldPoint> points{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 4000}};
  dir.write("rail.pth", nav_writer::PathText("RAIL", points));
  test_support::TempDir empty;
  empty.write("other.pth", "");
  ASSERT_TRUE(SLAPI::Init(2, 2));
  setRailPathLoader(nullptr);
  ASSERT_GE(SLAPI::LogDirectory(dir.str()), 0);
  EXPECT_FALSE(RailFollower().HasPath()) << "no loader: no path";
  UnitAiEntry::Install();
  EXPECT_TRUE(RailFollower().HasPath());
  SLAPI::Shutdown();
  ASSERT_TRUE(SLAPI::Init(2, 2));
  ASSERT_GE(SLAPI::LogDirectory(empty.str()), 0);
  EXPECT_FALSE(RailFollower().HasPath()) << "a missing file leaves the car without a path";
  SLAPI::Shutdown();
  setRailPathLoader(nullptr);
}

TEST(PathTest, TheRailCarRunsBackFromAnOpenLinesEnd) {
  SinCosTables::Build();
  test_support::TempDir dir;
  const std::vector<WorldPoint> line{{0, 0, 0}, {6000, 0, 0}, {12000, 0, 0}};
  dir.write("rail.pth", nav_writer::PathText("RAIL", line));
  ASSERT_TRUE(SLAPI::Init(2, 2));
  ASSERT_GE(SLAPI::LogDirectory(dir.str()), 0);
  UnitAiEntry::Install();
  RailFollower rail;
  ASSERT_TRUE(rail.HasPath());
  // The car as the world moves it: onto the walker's point, 400 a tick.
  WorldPoint car{0, 0, 0};
  int32_t heading = 1024;
  int32_t farthest = 0, turnBacks = 0, turnedAt = 0, lastX = 0;
  // Each tick feeds the car's returned position back in, as the world would. 45 ticks at 400 is
  // 18000 units, enough to reach x = 12000 and come back past 8000. Exactly one turn-back is
  // expected near the end, and the final heading equals the starting 1024.
  for (int tick = 0; tick < 45; ++tick) {
    bool turned = false;
    heading = rail.Steer(heading, car, 400, &car, &turned);
    farthest = std::max(farthest, car.x);
    if (turned) {
      ++turnBacks;
      turnedAt = car.x;
    }
    lastX = car.x;
  }
  EXPECT_GT(farthest, 11000) << "it runs to the line's end";
  EXPECT_LE(farthest, 13000) << "and not on past it";
  EXPECT_EQ(turnBacks, 1);
  EXPECT_GT(turnedAt, 11000);
  EXPECT_LT(lastX, farthest - 4000) << "then back along the line";
  EXPECT_EQ(heading, 1024) << "it backs along the line, facing the way it came";
  SLAPI::Shutdown();
  setRailPathLoader(nullptr);
}
