/*
 * Tests Drive on a driven non-pod object using the mark III values: stepwise speed changes,
 * clamping of edited values, turning without overshoot, and the speed limits chosen by energy,
 * class and status. The fixture saves gValues and resets the sim state before each test, and
 * restores both afterwards, because the tests write gValues.
 */
#include "client/sim/ground/drive.h"

#include <gtest/gtest.h>

#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "tests/client/sim/ground/mark_three_values.h"

namespace {

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = gValues;
    resetSimState();
    setMarkThreeDriveValues();
    object.type = E_HTANK2;  // a driven non-pod: the mark III values
    object.groundState = 1;
  }
  void TearDown() override {
    gValues = saved;
    resetSimState();
  }
  GameValues saved;
  PhysicalObject object;
};

TEST_F(DriveTest, ReachesTheWantedSpeedInMassFactorSteps) {
  Drive d(&object, false);
  d.SetSpeed(50);
  // One UpdateSpeed call runs several steps toward the wanted speed, as the traced values show.
  d.UpdateSpeed();
  EXPECT_EQ(object.speed, 50);  // 20, 40, 50
  d.SetSpeed(-500);
  d.UpdateSpeed();
  EXPECT_EQ(object.speed, -40);  // braking 30 a step runs through zero: 20, -10, -40
  object.groundState = 0;  // no ground: no change
  d.SetSpeed(0);
  d.UpdateSpeed();
  EXPECT_EQ(object.speed, -40);
}

TEST_F(DriveTest, EditedValuesAreKeptInRange) {
  // Edited values are clamped when the Drive is built: the mass factor to 256 and the turn rate to
  // 0.
  gValues.MassFactor_MKIII = 0x7FFFFFFF;
  gValues.MaxTurnRate_MKIII = -5;
  Drive d(&object, false);
  EXPECT_EQ(d.massFactor, 256);
  EXPECT_EQ(d.maxTurnRate, 0);
  d.SetSpeed(50);
  d.Update();  // finishes: the loop is bounded
  EXPECT_EQ(object.speed, 50);
  object.isPlayer = 1;
  // A huge speed level combined with a huge maximum gives 0x7FFFFFFF, the int32 maximum, rather
  // than a wrapped value.
  gSpeedLevel = 0x7FFFFFFF;
  gValues.MaxSpeed_MKIII = 0x40000000;
  Drive fast(&object, false);
  EXPECT_EQ(fast.MaxSpeed(), 0x7FFFFFFF);
}

TEST_F(DriveTest, TurnsTowardTheWantedHeadingWithoutOvershoot) {
  Drive d(&object, false);
  d.SetHeading(100);
  for (int i = 0; i < 40 && object.heading != 100; ++i) d.UpdateHeading();
  EXPECT_EQ(object.heading, 100);
  d.SetHeading(4000);  // the short way round, once the turn has run down
  int ticks = 0;
  for (; ticks < 60 && object.heading != 4000; ++ticks) {
    d.UpdateHeading();
    // The turn goes down through 0; it never swings out past 200 or round through 2048.
    EXPECT_TRUE(object.heading <= 200 || object.heading >= 4000) << object.heading;
  }
  EXPECT_EQ(object.heading, 4000);
  int32_t s = 0, h = 0;
  d.Predict(0, 0, &s, &h);
  EXPECT_EQ(s, 0);
  EXPECT_NE(h, 0);
}

TEST_F(DriveTest, LowEnergyScalesTheLimitsAndClassesChoose) {
  Drive low(&object, true);
  EXPECT_EQ(low.MaxSpeed(), 100);
  EXPECT_EQ(low.MaxReverseSpeed(), 50);
  gValues.MaxSpeed_HTANK = 77;
  object.type = E_HTANK;
  Drive heavy(&object, false);
  EXPECT_EQ(heavy.MaxSpeed(), 77);
  // With the hover-jet status, the heavy limit of 77 becomes 38.
  object.status = kStatusHoverJet;
  EXPECT_EQ(heavy.MaxSpeed(), 38);
}

}  // namespace
