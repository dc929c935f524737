/*
 * Drives the player's pod through ApplyPodControls with hand-built InputState records, then checks
 * its throttle, turn, turret, mouse, fire and stance state. SetUp saves eight input-setting
 * globals, then turns keyboard throttle on and turns mouse, notched turning and joystick off.
 * TearDown puts the eight back index by index, so each test starts in the same control mode
 * whatever an earlier test changed. player(0) is the controlled pod and starts each test with
 * groundState 1, the on-ground value. The last test also runs UpdatePods over a sample ground mesh
 * to time turning around a jump.
 */
#include "client/sim/pods/pod_control.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "client/core/app_connect.h"
#include "client/core/input.h"
#include "client/core/settings.h"
#include "client/sim/angle_math.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/pods/robot.h"
#include "tests/client/sim/pods/pods_fixture.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

class PodControlTest : public PodTest {
 protected:
  void SetUp() override {
    PodTest::SetUp();
    // The order of this list fixes the indices that TearDown restores, so adding a setting means
    // growing the array and adding the matching restore line.
    saved = {gMouseEnable,          gMouseControlMode,   gMouseSensitivityX, gMouseSensitivityY,
             gKeyboardThrottleMode, gNotchedHeadTurning, gJoyMode,           gAutoHeadTracking};
    gMouseEnable = 0;
    gKeyboardThrottleMode = 1;
    gNotchedHeadTurning = 0;
    gJoyMode = 0;
    // Clears the pacing kept between polls, so a test that checks clock-paced turning does not see
    // time carried over from an earlier test.
    ResetControlPacing();
    me = player(0);
    me->groundState = 1;
  }
  void TearDown() override {
    gMouseEnable = saved[0];
    gMouseControlMode = saved[1];
    gMouseSensitivityX = saved[2];
    gMouseSensitivityY = saved[3];
    gKeyboardThrottleMode = saved[4];
    gNotchedHeadTurning = saved[5];
    gJoyMode = saved[6];
    gAutoHeadTracking = saved[7];
    PodTest::TearDown();
  }
  // The record a poll gives for the held keys (the forward ramp's speed is
  // negative).
  static InputState keys(uint32_t keyBits, int32_t speed = 0) {
    InputState in;
    in.keyBits = keyBits;
    in.speed = speed;
    // Deriving the control flags from the same key bits makes the record match what a real poll
    // would hand over.
    in.controlFlags = ControlFlagsOfKeyBits(keyBits);
    return in;
  }
  void settle() {
    // 200 steps lets any turret move still running come to rest before a test reads the heading.
    for (int i = 0; i < 200; ++i) me->TurretStep();
  }

  std::array<int32_t, 8> saved{};
  Robot* me = nullptr;
};

TEST_F(PodControlTest, KeyboardThrottleRisesByFiveAndStays) {
  // Each poll with Forward held adds 5, capped at 256: 51 polls give 255 and the 52nd is clipped
  // from 260 to 256, which the remaining polls keep.
  for (int i = 1; i <= 60; ++i) {
    ApplyPodControls(-1, keys(kKeyForward, -100));
    ASSERT_EQ(me->keyboardThrottle, std::min(5 * i, 256)) << i;
  }
  EXPECT_EQ(me->speedInput, 256);
  ApplyPodControls(-1, keys(0));
  EXPECT_EQ(me->keyboardThrottle, 256) << "released, the throttle stays";
  ApplyPodControls(-1, keys(kKeyStop));
  EXPECT_EQ(me->keyboardThrottle, 0) << "keypad 5 stops";
  // With the throttle at 15, Back does not step it down to 10; it drops straight to 0. From 0, a
  // push of 10 is too small to move it, and a push of 100 takes one step to -5.
  me->keyboardThrottle = 15;
  ApplyPodControls(-1, keys(kKeyBack, 100));
  EXPECT_EQ(me->keyboardThrottle, 0) << "15 going back stops rather than reversing";
  ApplyPodControls(-1, keys(kKeyBack, 10));
  EXPECT_EQ(me->keyboardThrottle, 0) << "a small push does not leave 0";
  ApplyPodControls(-1, keys(kKeyBack, 100));
  EXPECT_EQ(me->keyboardThrottle, -5);
  // Reverse throttle scales the drive's maximum reverse speed by throttle/256 in integer
  // arithmetic, truncating toward zero.
  EXPECT_EQ(me->drive->wantedSpeed, me->drive->MaxReverseSpeed() * -5 / 256);
}

TEST_F(PodControlTest, TurnInputDrivesTheWantedTurn) {
  InputState in = keys(kKeyTurnLeft);
  in.turn = -128;
  ApplyPodControls(-1, in);
  EXPECT_EQ(me->turnInput, -128);
  // The turn input is a fraction of 256 of the drive's turn rate, so -128 asks for half the rate
  // to the left.
  EXPECT_EQ(me->drive->wantedTurn, me->drive->TurnRate() * -128 / 256);
}

TEST_F(PodControlTest, NotchedTurningStopsAtTheLastNotch) {
  gNotchedHeadTurning = 1;
  InputState right;
  right.controlFlags = 0x800;
  // Each press is followed by settle and an empty record that lets go of the key. After three
  // notches the heading is 796, which the next test shows is the right-hand turret limit.
  for (int press = 0; press < 3; ++press) {
    ApplyPodControls(-1, right);
    settle();
    ApplyPodControls(-1, InputState{});
  }
  EXPECT_EQ(me->turretHeading, 796);
}

TEST_F(PodControlTest, TurretStopsAtItsLimitWithItsRateCleared) {
  // Headings are out of 4096. Starting at 790 and turning right at 20, the turret passes 796 and
  // is held there, and its rate is cleared so it does not push on.
  me->turretHeading = 790;
  me->TurnTurret(20);
  for (int i = 0; i < 10; ++i) me->TurretStep();
  EXPECT_EQ(me->turretHeading, 796);
  EXPECT_EQ(me->turretAxis.rate, 0);
  // Left stays within the other limit.
  me->turretHeading = 4096 - 790;
  me->TurnTurret(-20);
  for (int i = 0; i < 10; ++i) me->TurretStep();
  // 3300 is 4096 - 796, so the left limit mirrors the right one around heading 0.
  EXPECT_EQ(me->turretHeading, 3300);
}

TEST_F(PodControlTest, AimedTurretEndsOnItsTarget) {
  me->AimTurret(400);
  for (int i = 0; i < 40; ++i) me->TurretStep();
  EXPECT_EQ(me->turretHeading, 400);
  // Reaching the aim point clears both the target mode and the rate.
  EXPECT_EQ(me->turretAxis.targetMode, 0);
  EXPECT_EQ(me->turretAxis.rate, 0);
  AppKeyDown('G');  // the zoom key
  me->AimTurret(0);
  me->TurretStep();
  // Aiming back from 400 to 0 with the zoom key down, one step may move the turret by no more than
  // 4.
  EXPECT_GE(me->turretHeading, 396) << "zoom view turns at most 4 a tick";
  AppKeyDown('g');
}

TEST_F(PodControlTest, MouseSensitivityIsCutToTen) {
  gMouseEnable = 1;
  gMouseControlMode = 0;
  // A sensitivity of 15 is clamped to 10, so one mouse count turns the turret by 10.
  gMouseSensitivityX = 15;
  InputState in;
  in.mouseX = 1;
  ApplyPodControls(-1, in);
  EXPECT_EQ(me->turretHeading, 10);
}

TEST_F(PodControlTest, ArcadeMouseTurnIsPacedByTheClock) {
  gMouseEnable = 1;
  gMouseControlMode = 2;
  gMouseSensitivityX = 2;
  gValues.oldarcade = 0;
  AddGameTicks(1000);
  InputState in;
  in.mouseX = 5;
  // With sensitivity 2, each poll of mouseX 5 is worth 10. The headings below are the amounts the
  // paced turn gives after 1000, then 8, then 6 ticks.
  ApplyPodControls(-1, in);  // long since the last turn: the boost of 16 ticks
  EXPECT_EQ(me->heading, 139);
  // A second poll in the same tick only adds to the pending turn; the heading moves on the next
  // poll in a later tick.
  ApplyPodControls(-1, in);  // same tick: gathered, the heading waits
  EXPECT_EQ(me->heading, 139);
  AddGameTicks(8);
  ApplyPodControls(-1, in);  // 10 + 10 gathered, boosted by 4 ticks
  EXPECT_EQ(me->heading, 139 + 52);
  in.mouseX = -5;
  AddGameTicks(6);
  ApplyPodControls(-1, in);
  EXPECT_EQ(me->heading, 139 + 52 - 26);
}

TEST_F(PodControlTest, FireJumpAndStand) {
  InputState in;
  // The fire flag sets S_FIRING only while it is present in the record; an empty record clears it.
  in.controlFlags = 0x1;
  ApplyPodControls(-1, in);
  EXPECT_TRUE(me->status & S_FIRING);
  ApplyPodControls(-1, InputState{});
  EXPECT_FALSE(me->status & S_FIRING);
  in.controlFlags = 0x8;
  ApplyPodControls(-1, in);
  EXPECT_TRUE(me->status & S_STANDING);
  EXPECT_EQ(me->actionBits, 8u);
  ApplyPodControls(-1, InputState{});
  EXPECT_FALSE(me->status & S_STANDING);
  // Leaving the stance sets pitchFollow to 1 as well as clearing S_STANDING.
  EXPECT_EQ(me->pitchFollow, 1) << "leaving the stance centres, the gun following the head";
}

TEST_F(PodControlTest, OtherIdsAndInactivePods) {
  // An id that is not the player's changes nothing, and neither does a pod with deathState -1.
  ApplyPodControls(12345, keys(kKeyForward, -100));
  me->deathState = -1;
  ApplyPodControls(-1, keys(kKeyForward, -100));
  EXPECT_EQ(me->keyboardThrottle, 0);
}

// Holding Left from take-off, the pod turns as freely once it has landed as a
// pod that never jumped: the jump is over when the pod touches the ground, not
// when the legs have played their in-air frames.
TEST_F(PodControlTest, AJumpedPodTurnsAsSoonAsItLands) {
  const GroundMesh ground = MakeSampleGround(1);
  GroundHash::BuildFromMesh(ground.view());
  // Fixed turn values make the standing and landed turns comparable.
  gValues.MaxTurnRate_MKII = 60;
  gValues.TurnAccel_MKII = 4;
  gValues.MassFactor_MKII = 3;
  me->drive->Init(false);
  me->position = me->saved = WorldPoint{1000, 0, 1000};
  InputState left = keys(kKeyTurnLeft);
  left.turn = -256;
  // Runs the given input for a number of ticks and returns the signed heading change, measured
  // with AngleDelta so wrapping at 4096 does not distort it.
  const auto hold = [&](const InputState& in, int ticks) {
    const int32_t from = me->heading;
    for (int i = 0; i < ticks; ++i) {
      ApplyPodControls(-1, in);
      UpdatePods();
    }
    return AngleDelta(from, me->heading);
  };
  // 30 idle ticks let the pod come down onto the sample ground before the first measurement.
  hold(InputState{}, 30);
  ASSERT_EQ(me->groundState, 1);
  const int32_t onFoot = hold(left, 60);
  ASSERT_GT(std::abs(onFoot), 500) << "the drive turns a standing pod";
  hold(InputState{}, 60);  // the turn runs down

  // Action 4 starts a jump, which shows as jump == 4.
  SendActionEvent(me->id, 4, 0, false);
  ASSERT_EQ(me->jump, 4);
  const int32_t groundY = me->position.y;
  int32_t highest = groundY;
  int airborne = 0;
  // Steps one tick at a time until groundState is back to 1, giving up after 600 ticks. Smaller y
  // is higher, so the minimum y is the peak of the hop.
  do {
    hold(left, 1);
    highest = std::min(highest, me->position.y);
  } while (me->groundState != 1 && ++airborne < 600);
  ASSERT_GE(airborne, 20) << "the hop is a real one, well off the ground";
  ASSERT_LT(highest, groundY - 500);
  // Landing within 84 ticks means the test measures turning while the legs are still playing their
  // landing frames.
  ASSERT_LT(airborne, 84) << "a plain hop lands before the legs reach their in-air frame";
  EXPECT_EQ(me->jump, 0) << "touching down ends the jump";
  EXPECT_TRUE(me->JumpUnderway()) << "the legs still play their landing";
  const int32_t landed = hold(left, 60);
  // The landed turn may differ from the on-foot turn by at most 24 heading units.
  EXPECT_NEAR(landed, onFoot, 4 * 6);
  GroundHash::Free();
}

}  // namespace
