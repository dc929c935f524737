/*
 * Exercises Steering::MoveToward, PathFollower and the AIMotion mode machine on units made by the
 * AiWorldTest fixture, checking the speed, direction and heading they leave on each
 * PhysicalObject. Each test starts with the sine and cosine tables built and IMotion's shared
 * state reset, and that state is reset again afterwards so nothing carries into the next test.
 * Unit() gives a unit at the origin with a speed limit of 200, and Line() turns a list of points
 * into a Path. The PathFollower tests call Update() in loops, then read back stuck counts, the
 * waypoint index, the reach and the messages the owner received.
 */
#include "client/ai/steering.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/ai/ai_motion.h"
#include "client/ai/imotion.h"
#include "client/ai/path.h"
#include "client/render/sin_cos_tables.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

class SteeringTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    SinCosTables::Build();
    IMotion::resetForTests();
  }
  void TearDown() override {
    // Reset here as well as in SetUp, so motion state left by this test never reaches the next
    // one.
    IMotion::resetForTests();
    AiWorldTest::TearDown();
  }
  // A unit at the origin facing +z that may drive at 200.
  PhysicalObject* Unit(int32_t id = 1, int32_t type = E_HTANK) {
    PhysicalObject* u = Make(id, type, 0, {0, 0, 0});
    // 200 is the full speed that the far cases in the speed table expect.
    u->speedLimit = 200;
    return u;
  }
  static Path Line(std::vector<WorldPoint> points) {
    // The Path is sized to the point count up front, so every SetPoint index i falls inside it.
    Path p(static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
      p.SetPoint(static_cast<int32_t>(i), points[i].x, points[i].y, points[i].z);
    return p;
  }
};

TEST_F(SteeringTest, APointCloseBehindIsApproachedBackwardsAFarOneAfterTurning) {
  PhysicalObject* u = Unit();
  Steering s;
  // A point 250 straight behind, with no final heading, is approached in reverse: direction -1 and
  // a negative speed instead of a turn.
  EXPECT_FALSE(s.MoveToward(u, {0, 0, -250}, kNoHeading, nullptr, 100, true, false));
  EXPECT_EQ(s.direction, -1);
  EXPECT_EQ(s.turned, 1);  // already facing away from it
  EXPECT_LT(u->speed, 0);

  PhysicalObject* v = Unit(2);
  Steering t;
  int32_t d = 0;
  // At 300 behind the unit turns instead, with direction 1, speed 0 and a changed heading, and d
  // receives the straight distance of 300.
  EXPECT_FALSE(t.MoveToward(v, {0, 0, -300}, kNoHeading, &d, 100, true, false));
  EXPECT_EQ(d, 300);
  EXPECT_EQ(t.direction, 1);
  EXPECT_EQ(t.turned, 0);
  EXPECT_EQ(v->speed, 0);  // precise: no creeping while far off the heading
  EXPECT_NE(v->heading, 0);
}

TEST_F(SteeringTest, ArrivalStopsUnlessALooseStepHasAFinalHeading) {
  PhysicalObject* u = Unit();
  u->speed = 150;
  Steering s;
  // With a final heading and the first flag false, reaching a point 300 ahead within a reach of
  // 400 keeps the speed at 150; the next call sets that flag and the unit stops.
  EXPECT_TRUE(s.MoveToward(u, {0, 0, 300}, 1024, nullptr, 400, false, false));
  EXPECT_EQ(u->speed, 150);
  EXPECT_TRUE(s.MoveToward(u, {0, 0, 300}, 1024, nullptr, 400, true, false));
  EXPECT_EQ(u->speed, 0);
  u->speed = 150;
  // Without a final heading, arrival stops the unit even with the first flag false.
  EXPECT_TRUE(s.MoveToward(u, {0, 0, 300}, kNoHeading, nullptr, 400, false, false));
  EXPECT_EQ(u->speed, 0);
  // Within reach but 401 or more below: not there, and counted as stuck.
  EXPECT_FALSE(s.MoveToward(u, {0, 401, 300}, kNoHeading, nullptr, 400, false, true));
  EXPECT_FALSE(s.MoveToward(u, {0, 401, 300}, kNoHeading, nullptr, 400, false, true));
  // Two such calls with the last flag set leave stuck at 1.
  EXPECT_EQ(s.stuck, 1);
}

TEST_F(SteeringTest, SpeedsFacingThePoint) {
  struct Case {
    int32_t z, reach, finalHeading, speed;
  } cases[] = {
      {5000, 400, kNoHeading, 200},  // far: full speed
      {700, 400, kNoHeading, 30},    // within twice the reach: creep
      {1500, 400, 400, 75},          // final heading 400 off within 4 x reach: d / 20
      {700, 400, 600, 10},           // 512 off and within 2 x reach
      {1500, 400, 200, 200},         // final heading close: full speed
      {5000, 400, 1024, 200},        // farther than 4 x reach
  };
  // Ids start at 100, so no case reuses the default id 1 that Unit() hands out.
  int32_t id = 100;
  for (const Case& c : cases) {
    PhysicalObject* u = Unit(id++);
    Steering s;
    // Each case gets a fresh unit and Steering, so the speed depends only on distance, reach and
    // final heading; for example, 1500 away with a final heading of 400 gives 1500 / 20 = 75.
    s.MoveToward(u, {0, 0, c.z}, c.finalHeading, nullptr, c.reach, false, false);
    EXPECT_EQ(u->speed, c.speed) << c.z << " " << c.finalHeading;
  }
}

TEST_F(SteeringTest, SixteenBlockedStepsAreNotStuckTheSeventeenthIsAndARouteIsSearched) {
  PhysicalObject* u = Unit();
  IMotion executor(u);
  PathFollower f(0, u, false);
  f.SetPath(Line({{0, 0, 20000}, {0, 0, 40000}}), nullptr, 0, nullptr);
  // Sixteen updates with collided = 1 still leave stuck at 0 and request no route search; the
  // seventeenth sets both.
  for (int i = 0; i < 16; ++i) {
    u->collided = 1;
    f.Update(&executor);
  }
  EXPECT_EQ(f.stuck, 0);
  EXPECT_FALSE(f.RouteSearch());
  u->collided = 1;
  f.Update(&executor);
  EXPECT_EQ(f.stuck, 1);
  EXPECT_TRUE(f.RouteSearch());
  f.Update(&executor);
  // Once a route has been searched, the next update leaves the executor's queue at position 0.
  EXPECT_EQ(executor.QueuePosition(), 0);
  // A head-on block counts 16 at once.
  PathFollower g(0, u, false);
  g.SetPath(Line({{0, 0, 20000}}), nullptr, 0, nullptr);
  // A collided value of 2 counts 16 in a single update, so one further blocked update brings the
  // count to 17 and sets stuck.
  u->collided = 2;
  g.Update();
  u->collided = 1;
  g.Update();
  EXPECT_EQ(g.stuck, 1);
}

TEST_F(SteeringTest, WaypointsAnnounceReachedAndCompleteAndOwnHeadingsNarrowTheReach) {
  PhysicalObject* u = Unit();
  PhysicalObject* owner = Make(50, E_MARKER, 0, {0, 0, 0});
  const int32_t headings[] = {kNoHeading, 1024, kNoHeading};
  PathFollower f(owner->handle, u, true);
  f.SetPath(Line({{0, 0, 100}, {0, 0, 2000}, {0, 0, 4000}}), headings, 0, nullptr);
  // Before the first step, the reach is 200 and the final heading is 0.
  EXPECT_EQ(f.Reach(), 200);
  EXPECT_EQ(f.FinalHeading(), 0);
  f.Update();  // within 200 of the first
  EXPECT_EQ(SentTo(owner, MSG_REACHED, 0), 1);
  EXPECT_EQ(f.Index(), 1);
  // Point 1 carries its own heading of 1024, so the reach narrows to 40 while the unit turns on
  // the spot; once it faces 1024 the reach goes back to 200.
  EXPECT_EQ(f.Reach(), 40);
  EXPECT_EQ(f.FinalHeading(), kNoHeading);
  EXPECT_TRUE(f.TurningOnSpot());
  for (int i = 0; i < 40 && f.TurningOnSpot(); ++i) f.Update();
  EXPECT_EQ(u->heading, 1024);
  EXPECT_EQ(f.Reach(), 200);
  // Calling StopGoal twice sends MSG_COMPLETE with -1 only once and leaves no current point.
  f.StopGoal();
  f.StopGoal();
  EXPECT_EQ(SentTo(owner, MSG_COMPLETE, -1), 1);
  EXPECT_EQ(f.Current(), nullptr);
  f.Update();  // nothing left to steer to

  // An empty path ends at once and is never indexed.
  PathFollower empty(owner->handle, u, false);
  empty.SetPath(Path(), nullptr, 0, nullptr);
  // This is the second MSG_COMPLETE the owner has received, the first having come from the path
  // above.
  EXPECT_EQ(SentTo(owner, MSG_COMPLETE, -1), 2);
  EXPECT_EQ(empty.Current(), nullptr);
  empty.Update();
  empty.Nearest();
  EXPECT_EQ(empty.Current(), nullptr);
}

TEST_F(SteeringTest, APassiveDropshipHearsEachWaypointAndIsNeverSteered) {
  PhysicalObject* ship = Make(7, E_DROPSHIP, 0, {0, 0, 0});
  AIMotion m(ship);
  EXPECT_TRUE(m.passive());
  const Path path = Line({{0, 0, 5000}, {5000, 0, 5000}, {5000, 0, 0}});
  MsgArgs args{};
  // The Path's address travels in the first message word.
  args[0] = reinterpret_cast<MsgWord>(&path);
  m.OnMessage(MSG_SETPATH, args);
  EXPECT_EQ(m.Mode(), M_PATHFOLLOW);
  // Setting the path at once sends MSG_NEXTDEST with 0 to the ship itself.
  EXPECT_EQ(SentTo(ship, MSG_NEXTDEST, 0), 1);
  // A passive mover reports M_IDLE on every update and never changes speed or heading.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(m.Update(1), M_IDLE);
  EXPECT_EQ(ship->speed, 0);
  EXPECT_EQ(ship->heading, 0);
  m.StopGoal();
  // Each StopGoal sends another MSG_NEXTDEST with 5000 to the ship.
  EXPECT_EQ(SentTo(ship, MSG_NEXTDEST, 5000), 1);
  m.StopGoal();
  EXPECT_EQ(SentTo(ship, MSG_NEXTDEST, 5000), 2);
}

TEST_F(SteeringTest, UpdateReturnsTheModeThatRan) {
  PhysicalObject* u = Unit();
  AIMotion m(u);
  EXPECT_EQ(m.Update(1), M_IDLE);
  const int32_t goal[3] = {0, 0, 5000};
  m.SetMode(M_GOPOSITION, goal);
  EXPECT_EQ(m.Update(1), M_GOPOSITION);
  u->jump = 1;
  EXPECT_EQ(m.Update(1), M_JUMPING);
  u->jump = 0;
  m.OnMessage(MSG_SETPATH, MsgArgs{});  // no path: ends at once
  EXPECT_EQ(m.Mode(), M_PATHFOLLOW);
  EXPECT_EQ(m.Update(1), M_PATHFOLLOW);
  EXPECT_FALSE(m.HasPath());
  m.SetMode(M_FORMATION, nullptr);
  EXPECT_EQ(m.Update(1), M_FORMATION);
  // Formation mode leaves this unit's speed at 0.
  EXPECT_EQ(u->speed, 0);
  EXPECT_STREQ(MotionChatText(M_IDLE), "Stopped");
  EXPECT_STREQ(MotionModeName(M_JUMPING), "M_JUMPING");
}

TEST_F(SteeringTest, GoPositionSteersStraightAndArrives) {
  PhysicalObject* u = Unit();
  AIMotion m(u);
  const int32_t goal[3] = {3000, 0, 3000};
  m.SetMode(M_GOPOSITION, goal);
  // The loop is capped at 400 updates, so a unit that never arrives fails the mode check instead
  // of looping forever.
  for (int i = 0; i < 400 && m.Mode() == M_GOPOSITION; ++i) {
    m.Update(1);
    // Update only sets speed and heading; StepAlongHeading moves the position, so the distance to
    // the goal actually shrinks.
    u->StepAlongHeading();
  }
  EXPECT_EQ(m.Mode(), M_IDLE);
  EXPECT_LT(IntDistance(u->position, {3000, 0, 3000}), 100);
}

}  // namespace
