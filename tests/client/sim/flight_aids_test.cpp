/*
 * Unit tests for the flight helpers, lightning bolts, triangle subdivision and rail following.
 * Most cases fix a small input, call the helper once or in a short loop, and compare against exact
 * expected numbers. The lightning tests share one global line pool: each case clears it with
 * RayDisplay::Reset, seeds the random source and resets the bolt table before drawing, so that the
 * counted lines come only from that case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "client/core/type_codes.h"
#include "client/sim/flight_aids.h"
#include "client/sim/lightning_bolt.h"
#include "client/sim/rail_follower.h"
#include "client/sim/ray_display.h"
#include "client/util/call_probe.h"
#include "client/util/random.h"

namespace {

// Each row gives a type, the clearance passed to Init and the cruise value Init must produce; the
// E_HTANK row expects 0.
TEST(FlightAidsTest, CruiseByType) {
  struct Case {
    int32_t type, clearance, cruise;
  };
  const Case cases[] = {{E_RAVEN, 1, 8000},    {E_FIGHTER, 0, 14400}, {E_UFO, 1, 16000},
                        {E_AFREIGHT, 0, 28000}, {E_DROPSHIP, 2, 12000}, {E_HTANK, 5, 0}};
  for (const Case& c : cases) {
    FlightProfile p;
    p.Init(c.type, c.clearance);
    EXPECT_EQ(p.cruise, c.cruise) << c.type;
  }
}

TEST(FlightAidsTest, SmallTurnsRelaxTheBank) {
  Bank b;
  // Five turns of 100 build the bank to 50 and the left flap to 150, with the right flap left at
  // 0.
  for (int i = 0; i < 5; ++i) b.Turn(0, 100);
  EXPECT_EQ(b.bank, 50);
  EXPECT_EQ(b.leftFlap, 150);
  EXPECT_EQ(b.rightFlap, 0);
  // Once the bank is built, a turn of 10 lowers it by 10, and a turn of 0 lowers it by another 10.
  EXPECT_EQ(b.Turn(0, 10), 40) << "a turn of 10 relaxes";
  EXPECT_EQ(b.Turn(0, 0), 30);
  // A hundred turns the other way stop at the limits: a bank of -512 and a right flap of 512.
  for (int i = 0; i < 100; ++i) b.Turn(100, 0);
  EXPECT_EQ(b.bank, -512);
  EXPECT_EQ(b.rightFlap, 512);
  // After SetFlaps(-4), the left flap reads 20.
  b.SetFlaps(-4);
  EXPECT_EQ(b.leftFlap, 20);
  // StepToward moves by at most 30: 0 toward 29 lands on 29, 0 toward 31 stops at 30, and 100
  // toward 0 stops at 70.
  EXPECT_EQ(StepToward(0, 29), 29);
  EXPECT_EQ(StepToward(0, 31), 30);
  EXPECT_EQ(StepToward(100, 0), 70);
}

TEST(FlightAidsTest, HeldCorrectionHoldsThenRelaxes) {
  HeldCorrection h;
  // A request of 100 yields a correction of only 10.
  int32_t angle = h.Apply(0, 100);
  EXPECT_EQ(angle, 10);
  for (int i = 0; i < 10; ++i) angle = h.Apply(angle, 0);
  EXPECT_EQ(angle, 10) << "held for 10 calls";
  // The eleventh call with no request drops the angle to 0.
  angle = h.Apply(angle, 0);
  EXPECT_EQ(angle, 0);
  int32_t a = 3, b = -4;
  // OrderPair puts the smaller value first, swapping 3 and -4.
  OrderPair(a, b);
  EXPECT_EQ(a, -4);
  EXPECT_EQ(b, 3);
}

// Counts the lines the global ray pool shows, after each draw.
int32_t shownLines() {
  return RayDisplay::Pool().ShownCount();
}

TEST(LightningBoltTest, LongBoltsSplitShortOnesDoNot) {
  RayDisplay::Reset();
  // A fixed seed makes the split points repeatable across runs.
  randomSeed(7);
  LightningBolt::ResetTable();
  const float a[3] = {0, 0, 0};
  const float b[3] = {3000, 0, 0};
  LightningBolt::Draw(a, b, 10, 20);
  EXPECT_EQ(shownLines(), 1);
  RayDisplay::Reset();
  const float far[3] = {30000, 0, 0};
  LightningBolt::Draw(a, far, 10, 20);
  // A bolt ten times as long is split into at least 10 lines.
  EXPECT_GE(shownLines(), 10);
  RayDisplay::Reset();
  const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  LightningBolt::Draw(a, nan, 10, 20);
  const float huge[3] = {3e38f, 3e38f, 3e38f};
  LightningBolt::Draw(a, huge, 10, 20);
  // The NaN draw and the huge draw are not reset in between, so together they stay within
  // 2^kMaxDepth lines.
  EXPECT_LE(shownLines(), 1 << LightningBolt::kMaxDepth) << "ends at the depth limit";
  RayDisplay::Reset();
}

// Collects every finished piece, and returns the running count of pieces.
struct Pieces : Triangle::Visitor {
  int32_t Visit(const Triangle& t) override {
    pieces.push_back(t);
    return static_cast<int32_t>(pieces.size());
  }
  std::vector<Triangle> pieces;
};

// Builds a flat triangle whose texture coordinates are (0,0), (1,0) and (0,1), so the test can see
// how they are interpolated.
Triangle triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  Triangle t;
  t.v[0] = {ax, ay, 0, 0, 0};
  t.v[1] = {bx, by, 0, 1, 0};
  t.v[2] = {cx, cy, 0, 0, 1};
  return t;
}

TEST(TriangleTest, SubdivideSplitsTheLongestEdge) {
  const float limit = 2000.0f * 2000.0f;
  Pieces small;
  // A triangle whose edges are all well under 2000 passes through whole, as a single piece.
  EXPECT_EQ(Triangle::Subdivide(small, triangle(0, 0, 100, 0, 0, 100), limit), 1);
  // An edge of exactly 2000 is split.
  Pieces exact;
  EXPECT_EQ(Triangle::Subdivide(exact, triangle(0, 0, 2000, 0, 1000, 10), limit), 2);
  EXPECT_FLOAT_EQ(exact.pieces[0].v[1].x, 1000.0f);
  EXPECT_FLOAT_EQ(exact.pieces[0].v[1].u, 0.5f) << "texture coordinates are halved too";
  // Equal edges: the first one in order wins.
  Pieces tie;
  // The legs are 3000, under the 3500 limit, and the hypotenuse is about 4243, so only it is
  // split, at (1500,1500).
  Triangle::Subdivide(tie, triangle(0, 0, 3000, 0, 0, 3000), 3500.0f * 3500.0f);
  ASSERT_EQ(tie.pieces.size(), 2u);
  EXPECT_FLOAT_EQ(tie.pieces[0].v[2].x, 1500.0f) << "the hypotenuse is strictly longest";
  EXPECT_FLOAT_EQ(tie.pieces[0].v[2].y, 1500.0f);
  // Two equal longest edges: the earlier one in order is split.
  Pieces equal;
  // Edge a-b is 3000, while b-c and c-a are both about 4272. b-c comes first, so it is split at
  // (2250,2000), and then the half holding the long c-a edge is split again.
  Triangle::Subdivide(equal, triangle(0, 0, 3000, 0, 1500, 4000), 4200.0f * 4200.0f);
  ASSERT_EQ(equal.pieces.size(), 3u) << "the other long edge is split next";
  EXPECT_FLOAT_EQ(equal.pieces[0].v[2].x, 2250.0f);
  EXPECT_FLOAT_EQ(equal.pieces[0].v[2].y, 2000.0f);
  // NaN and infinities end at once.
  Pieces bad;
  Triangle t = triangle(0, 0, 100, 0, 0, 100);
  t.v[2].z = std::numeric_limits<float>::quiet_NaN();
  // A non-finite coordinate yields no pieces at all.
  EXPECT_EQ(Triangle::Subdivide(bad, t, limit), 0);
  EXPECT_TRUE(bad.pieces.empty());
  Pieces deep;
  // With a limit of 1, the 1e30 triangle would split almost without end, so only the depth limit
  // bounds the number of pieces.
  Triangle::Subdivide(deep, triangle(0, 0, 1e30f, 0, 0, 1e30f), 1.0f);
  EXPECT_LE(deep.pieces.size(), size_t{1} << Triangle::kMaxDepth);
}

TEST(RailFollowerTest, TheCarTurnsTowardItsWalkerAndNotesItsTurnBack) {
  RailFollower none;
  EXPECT_FALSE(none.HasPath());
  WorldPoint out;
  bool turned = true;
  // Without a walker, Steer returns the heading it was given and reports no turn back.
  EXPECT_EQ(none.Steer(100, {0, 0, 0}, 400, &out, &turned), 100);
  EXPECT_FALSE(turned);
  // A walker straight ahead (north), then one to the east that has turned
  // back.
  struct Scripted : RailWalker {
    // The first step is north and forward and returns 0. The second is east, not forward, and
    // returns 1024.
    int32_t Advance(int32_t, WorldPoint* at, bool* forward) override {
      *at = steps++ == 0 ? WorldPoint{0, 0, 10000} : WorldPoint{10000, 0, 0};
      *forward = steps == 1;
      return steps == 1 ? 0 : 1024;
    }
    int steps = 0;
  };
  RailFollower rail;
  rail.SetWalker(std::make_unique<Scripted>());
  EXPECT_EQ(rail.Steer(0, {0, 0, 0}, 400, &out, &turned), 0);
  EXPECT_EQ(out.z, 10000);
  EXPECT_FALSE(turned);
  // The walker now lies to the east, but the heading changes by only 60 in one call, and the
  // backward step sets turned.
  EXPECT_EQ(rail.Steer(0, {0, 0, 0}, 400, &out, &turned), 60) << "turns by at most 60";
  EXPECT_TRUE(turned);
}

}  // namespace
