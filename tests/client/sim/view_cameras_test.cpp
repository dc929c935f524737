/*
 * Checks the camera helpers: HeadingPitchTo against fixed cases and against HeadingTo on random
 * points, LookAtCamera's view from an anchor to a target, and OrbitCamera placing itself through
 * its object's ground probe. The orbit checks build on each other. Position, speed, type and the
 * observing flag change step by step, and each expectation reads the camera position left by the
 * Update before it.
 */
#include "client/sim/view_cameras.h"

#include <gtest/gtest.h>

#include <climits>

#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/physical_object.h"
#include "client/sim/target_tracker.h"
#include "client/util/random.h"

namespace {

// Heading rises by 1024 per quarter turn: +z is 0, +x 1024, -z 2048, -x 3072. A point that differs
// only in y gives distance 0, so the returned distance ignores height.
TEST(ViewCamerasTest, HeadingPitchToTable) {
  const struct {
    WorldPoint a, b;
    int32_t heading, distance;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 100}, 0, 100},
      {{0, 0, 0}, {100, 0, 0}, 1024, 100},
      {{0, 0, 0}, {0, 0, -100}, 2048, 100},
      {{0, 0, 0}, {-100, 0, 0}, 3072, 100},
      {{0, 0, 0}, {0, 500, 0}, 0, 0},
      // Opposite corners of the world: the distance saturates.
      {{INT_MIN, 0, INT_MIN}, {INT_MAX, 0, INT_MAX}, HeadingTo({INT_MIN, 0, INT_MIN}, {INT_MAX, 0, INT_MAX}), INT_MAX},
  };
  for (const auto& c : cases) {
    int32_t heading = -1, pitch = -1;
    EXPECT_EQ(HeadingPitchTo(c.a, c.b, &heading, &pitch, 0, nullptr), c.distance);
    EXPECT_EQ(heading, c.heading);
  }
  // Pitch: looking up at a point 100 above (y up is negative) and 100 away.
  int32_t pitch = 0;
  const int32_t bias = 10;
  // The point is as high as it is far, which is a pitch of 512; the 10 behind the last pointer is
  // added on top, giving 522.
  HeadingPitchTo({0, 0, 0}, {0, -100, 100}, nullptr, &pitch, 0, &bias);
  EXPECT_EQ(pitch, 512 + 10);
  // A fifth argument of 100 turns the level point into a pitch of -512, which the 0..4095 range
  // holds as 3584.
  HeadingPitchTo({0, 0, 0}, {0, 0, 100}, nullptr, &pitch, 100, nullptr);
  EXPECT_EQ(pitch, (4096 - 512) & 4095);

  // The fixed seed keeps the 2000 random pairs the same on every run, so both heading helpers meet
  // the same large coordinates each time.
  randomSeed(181);
  for (int i = 0; i < 2000; ++i) {
    const WorldPoint a{randomNext() * 9000 - 150000000, 0, randomNext() * 7000 - 110000000};
    const WorldPoint b{randomNext() * 9000 - 150000000, 0, randomNext() * 7000 - 110000000};
    int32_t heading = 0;
    HeadingPitchTo(a, b, &heading, nullptr, 0, nullptr);
    EXPECT_EQ(heading, HeadingTo(a, b));
  }
}

TEST(ViewCamerasTest, LookAtFromTheAnchorTowardTheTarget) {
  LookAtCamera look;
  LookAtCamera::View view{};
  EXPECT_FALSE(look.GetView(&view));
  const WorldPoint anchor{100, -50, 100}, target{100, -50, 1100};
  look.SetTargets(&anchor, &target);
  ASSERT_TRUE(look.GetView(&view));
  EXPECT_EQ(view.eye.y, -650);
  EXPECT_EQ(view.anchorY, -50);
  EXPECT_EQ(view.heading, 0);
  EXPECT_EQ(view.pitch, 0);  // offset -600 - height cancels the height
}

TEST(ViewCamerasTest, OrbitCameraStandsWhereTheProbeTouches) {
  SinCosTables::Build();
  PhysicalObject object;
  object.position = {1000, 0, 2000};
  OrbitCamera orbit;
  LookAtCamera look;
  EXPECT_FALSE(orbit.Update(true, false));  // not attached
  // Attach starts the camera on the object and points the look camera from the camera's own
  // position at the object's.
  orbit.Attach(7, &object, &look);
  EXPECT_EQ(orbit.position.x, 1000);
  EXPECT_EQ(look.anchor, &orbit.position);
  EXPECT_EQ(look.target, &object.position);
  EXPECT_FALSE(orbit.Update(true, false));  // no probe

  GroundProbe probe(0, false);
  probe.Update(0, 0);  // a probe has followed its object before a camera swings it
  object.probe = &probe;
  probe.samples[0] = -300.0f;
  ASSERT_TRUE(orbit.Update(true, false));
  EXPECT_EQ(probe.turn, 2048);
  EXPECT_EQ(probe.forwardLength, 2000.0f);
  // The probe's sample sets the camera height; x and z are the object's position plus the rounded
  // first probe offset.
  EXPECT_EQ(orbit.position.y, -300);
  EXPECT_EQ(orbit.position.x, 1000 + roundToInt32(probe.probes[0][0]));
  EXPECT_EQ(orbit.position.z, 2000 + roundToInt32(probe.probes[0][1]));

  // No contact: a standing pod keeps the camera, and so does any object
  // that is not a pod, moving or not; a moving pod drags it, and so does
  // observing.
  const WorldPoint before = orbit.position;
  object.position.x += 500;
  ASSERT_TRUE(orbit.Update(true, false));
  EXPECT_EQ(orbit.position.x, before.x);
  object.speed = 40;
  ASSERT_TRUE(orbit.Update(true, false));
  EXPECT_EQ(orbit.position.x, before.x);
  // A moving pod makes the camera follow at the probe offset, but without contact its height stays
  // where it was.
  object.type = E_VORANPOD;
  ASSERT_TRUE(orbit.Update(true, false));
  EXPECT_EQ(orbit.position.x, object.position.x + probe.ProbeOffset(0).x);
  EXPECT_EQ(orbit.position.y, before.y);
  object.speed = 0;
  object.position.x += 500;
  ASSERT_TRUE(orbit.Update(true, false));
  EXPECT_NE(orbit.position.x, object.position.x + probe.ProbeOffset(0).x);
  ASSERT_TRUE(orbit.Update(true, true));
  EXPECT_EQ(orbit.position.x, object.position.x + probe.ProbeOffset(0).x);

  // Update with false fails and puts the probe's turn back to 0.
  EXPECT_FALSE(orbit.Update(false, false));
  EXPECT_EQ(probe.turn, 0);
  // The probe is destroyed before the object, so the object must not keep pointing at it.
  object.probe = nullptr;
}

}  // namespace
