/*
 * Steps a PhysicalObject through Move over the ground from MakeSampleGround(1). It checks falling,
 * a parked follower, climbing a ramp, stopping at a wall, bouncing back from one, and the rescue
 * after repeated wall sticking. SetUp installs the sine tables, the ground hash and the mark III
 * drive values before any object moves. The global gValues is saved first and restored in
 * TearDown, which also deletes the Drive that follower allocates.
 */
#include "client/sim/ground/motion.h"

#include <gtest/gtest.h>

#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "tests/client/sim/ground/mark_three_values.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    // Saved before setMarkThreeDriveValues overwrites it, so later tests see the values unchanged.
    saved = gValues;
    resetSimState();
    Motion::Reset();
    // The height grid is freed so that no grid built by another test lies under this ground.
    HeightGrid::Free();
    mesh = MakeSampleGround(1);
    GroundHash::BuildFromMesh(mesh.view());
    setMarkThreeDriveValues();
  }
  void TearDown() override {
    // Only follower sets drive; in the other tests it is null, and deleting it does nothing.
    delete object.drive;
    object.drive = nullptr;
    GroundHash::Free();
    gValues = saved;
  }
  // A driven ground follower with gravity standing at the point.
  void follower(int32_t x, int32_t z, int32_t heading) {
    object.type = 7;
    object.motionFlags = 0x100;
    object.gravity = gValues.gravity;
    object.terminalVelocity = gValues.terminal_velocity;
    object.position = WorldPoint{x, 0, z};
    object.saved = object.position;
    object.heading = heading;
    object.groundState = 1;
    object.moving = 1;
    object.drive = new Drive(&object, false);
    object.drive->SnapHeading(heading);
  }
  GameValues saved;
  GroundMesh mesh;
  PhysicalObject object;
};

// With gravity 2 the object falls from y = -100000. Its vertical velocity must stay at or below
// terminalVelocity 160 on each of 200 ticks and sit exactly at 160 at the end.
TEST_F(MotionTest, FallingUnderFlag10StopsAtTerminalSpeed) {
  object.motionFlags = 0x8 | 0x10;
  object.gravity = 2;
  object.terminalVelocity = 160;
  object.moving = 1;
  object.position = WorldPoint{0, -100000, 0};
  for (int i = 0; i < 200; ++i) {
    object.Move(-1);
    ASSERT_LE(object.velocity[1], 160);
  }
  EXPECT_EQ(object.velocity[1], 160);
}

// Without a set speed, the 3 left in velocity[0] must not move the follower over 20 ticks.
TEST_F(MotionTest, ParkedFollowerDoesNotCreep) {
  follower(1000, 1000, 0);
  object.velocity[0] = 3;  // left over from before it stopped
  for (int i = 0; i < 20; ++i) object.Move(-1);
  EXPECT_EQ(object.position.x, 1000);
  EXPECT_EQ(object.position.y, 0);
  EXPECT_EQ(object.position.z, 1000);
}

// At speed 200, 90 ticks must take the follower past x = 33000 but short of 40960. It must end at
// terrace height y = -2048 and still be on the ground, so the ramp carries it up instead of
// blocking it.
TEST_F(MotionTest, FollowerClimbsTheRampOntoTheTerrace) {
  follower(20000, 0, 1024);  // heading east
  object.drive->SetSpeed(200);
  for (int i = 0; i < 90; ++i) object.Move(-1);
  EXPECT_GT(object.position.x, 33000);
  EXPECT_LT(object.position.x, 40960);
  EXPECT_EQ(object.position.y, -2048);
  EXPECT_EQ(object.groundState, 1);
}

// The furthest z reached in 120 ticks must lie between 20000 and the wall at 20480, so the wall
// stops the follower close to it without letting it through, and y stays 0.
TEST_F(MotionTest, FollowerStopsAtTheWall) {
  follower(0, 12000, 0);  // heading north, toward the wall at z = 20480
  object.drive->SetSpeed(200);
  int32_t furthest = 0;
  for (int i = 0; i < 120; ++i) {
    object.Move(-1);
    furthest = std::max(furthest, object.position.z);
  }
  EXPECT_LT(furthest, 20480);
  EXPECT_GT(furthest, 20000);
  EXPECT_EQ(object.position.y, 0);
}

// The loop stops at the first tick on which bouncedBack is set. The speed that follows must be
// positive, even though the follower was driving at -200.
TEST_F(MotionTest, BackingIntoAWallSendsTheFollowerForward) {
  follower(0, 19000, 2048);  // facing south, the wall at z = 20480 behind
  object.drive->SetSpeed(-200);
  bool bounced = false;
  for (int i = 0; i < 200 && !bounced; ++i) {
    object.Move(-1);
    bounced = object.bouncedBack != 0;
  }
  ASSERT_TRUE(bounced);
  EXPECT_GT(object.speed, 0) << "the wall reverses a reversing follower too";
}

// Without a navigation graph (none installed here) the rescue goes far
// above the origin.
TEST_F(MotionTest, RescueWithoutNavigationGoesFarAbove) {
  // Thirty-one stuck counts trigger the rescue. The follower is lifted to y = -160000, rescueState
  // becomes 2, the stuck count is cleared, and the first entry of RescueRing records the same
  // height.
  follower(0, 0, 0);
  for (int i = 0; i < 31; ++i) object.CountWallStuck(true);
  EXPECT_EQ(object.position.y, -160000);
  EXPECT_EQ(object.rescueState, 2);
  EXPECT_EQ(object.wallStuckCount, 0);
  EXPECT_EQ(Motion::RescueRing()[0].y, -160000);
}

}  // namespace
