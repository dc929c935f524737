#include "client/sim/ground/net_motion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/render/sin_cos_tables.h"
#include "client/sim/physical_object.h"

namespace {

class NetMotionTest : public ::testing::Test {
 protected:
  void SetUp() override { SinCosTables::Build(); }
  // A packet at the point, stamped `lag` ticks ahead of the local stamp.
  void send(WorldPoint at, int32_t speed, int32_t lag) {
    NetMotionPacket p;
    p.position = at;
    p.speed = speed;
    p.heading = 0;
    p.stamp = state.localStamp + static_cast<uint32_t>(lag);
    NetMotion::Unpack(state, pod, p, 1);
    NetMotion::ApplyPacket(pod, state);
  }
  PhysicalObject pod;
  NetMotionState state;
};

TEST_F(NetMotionTest, FarPacketsSnapNearOnesAreFollowed) {
  // The packet's own tick already plays the first entry of the new path.
  send({0, 0, 10001}, 100, 0);
  EXPECT_NEAR(pod.position.z, 10001, 150);
  pod.position = WorldPoint{0, 0, 0};
  send({0, 0, 9999}, 100, 0);
  EXPECT_LT(pod.position.z, 1000) << "approached along a path";
  EXPECT_EQ(state.pathMode, 0);
  EXPECT_EQ(state.pathLength, 25);
}

TEST_F(NetMotionTest, StandingPodSnapsVertically) {
  send({3, -500, 4}, 0, 0);
  EXPECT_EQ(pod.position.y, -500);
  EXPECT_EQ(pod.position.x, 3);
}

TEST_F(NetMotionTest, LagIsClampedAndTablesStayBounded) {
  send({0, 0, 500}, 100, 40);
  EXPECT_EQ(state.lastLag, 12);
  for (int32_t lag : {12, -12, -40, static_cast<int32_t>(0x80000000u)}) {
    state = NetMotionState{};
    pod.position = WorldPoint{0, 0, 0};
    send({0, 0, 500}, 100, lag);
    EXPECT_LE(state.pathLength, NetMotionState::kTable) << lag;
    for (int i = 0; i < 40; ++i) NetMotion::ApplyPacket(pod, state);
  }
}

// However late a packet comes, the pod goes on from where it is shown: a slow
// pod keeps its own place while the plan leads it on, and the plan runs from
// there to where the packet's state leads within the horizon the lag leaves.
TEST_F(NetMotionTest, LatePacketsArePlannedFromWhereThePodIsShown) {
  for (int32_t lag : {10, 11, 12, 13, 40}) {
    state = NetMotionState{};
    pod.position = WorldPoint{0, 0, 0};
    pod.heading = 0;
    pod.speed = 0;
    send({0, 0, 500}, 100, lag);
    ASSERT_EQ(state.pathMode, 1) << lag;
    EXPECT_EQ(pod.position.z, 0) << lag;
    const int32_t used = std::min(lag, 12);
    ASSERT_EQ(state.pathLength, 25 - used) << lag;
    EXPECT_NEAR(state.path[state.pathLength - 1].z, 500 + 100 * (25 - used), 1) << lag;
    double last = 0;
    for (int32_t i = 0; i < state.pathLength; ++i) {
      EXPECT_GT(state.path[i].z, last) << lag << " entry " << i;
      last = state.path[i].z;
    }
  }
}

}  // namespace
