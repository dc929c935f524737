/*
 * Checks RayQueue, which traces requested rays over the sample ground a number of steps per Update
 * and answers through MessageSystem with MSG_RAYHIT or MSG_RAYMISS. The fixture registers a
 * MSG_ROBOT handler that stores every message in gReplies, and tests read outcomes from there.
 * Counts reports how many rays of each kind are queued.
 */
#include "client/sim/ground/ray_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/core/message_system.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

struct Reply {
  int32_t kind;
  MsgArgs args;
};
// Global because the handler is a plain function with no access to the fixture.
std::vector<Reply> gReplies;

MsgWord receive(void*, int32_t kind, const MsgArgs& args) {
  gReplies.push_back({kind, args});
  return 0;
}

class RayQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_ROBOT, receive);
    handle = MessageSystem::Register(MSG_ROBOT, this);
    gReplies.clear();
    mesh = MakeSampleGround(1);
    GroundHash::BuildFromMesh(mesh.view());
    RayQueue::Init();
  }
  void TearDown() override {
    RayQueue::Shutdown();
    GroundHash::Free();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // A long ray over the plaza: 60 steps, no hit.
  bool longRay(int32_t owner, int32_t kind, MsgWord tag = 0, RayRecord** out = nullptr) {
    return RayQueue::Request(owner, handle, {-15000, -500, 0}, {15000, -500, 0}, tag, 0, 0, kind, out);
  }
  // Counts fills one entry for each of the kinds 0, 1 and 2, so kind must be in that range.
  int32_t count(int32_t kind) {
    int32_t c[3];
    RayQueue::Counts(c);
    return c[kind];
  }
  int32_t handle = 0;
  GroundMesh mesh;
};

// Each Update steps 40 kind-0 rays, so 171 ticks give each of the 100 rays 57 steps and none
// finishes. Tick 172 gives rays 0 to 39 their 58th step and tick 173 rays 40 to 79, hence 80
// replies; tick 174 finishes rays 80 to 99.
TEST_F(RayQueueTest, FortyAStepWithTheCursorCarryingOn) {
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(longRay(1, 0, i));
  // The kind-0 queue holds at most 100 rays, and kind 3 is refused outright.
  EXPECT_FALSE(longRay(1, 0)) << "the 101st kind-0 ray";
  EXPECT_FALSE(longRay(1, 3)) << "no kind 3";
  EXPECT_EQ(count(0), 100);
  // 58 steps each; three ticks step 40 + 40 + 20, every ray once.
  for (int tick = 0; tick < 3 * 57; ++tick) RayQueue::Update();
  EXPECT_TRUE(gReplies.empty());
  RayQueue::Update();
  RayQueue::Update();
  EXPECT_EQ(gReplies.size(), 80u);
  RayQueue::Update();
  ASSERT_EQ(gReplies.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(gReplies[static_cast<size_t>(i)].kind, MSG_RAYMISS);
    EXPECT_EQ(gReplies[static_cast<size_t>(i)].args[0], i) << "replies in queue order";
  }
  EXPECT_EQ(count(0), 0);
}

// Both rays point straight down. The kind-1 reply carries the distance from the start, near 1000,
// the last tag 9 in args[3] and an args[4] other than -1. The kind-2 reply has 0 in args[2].
TEST_F(RayQueueTest, HitsCarryTheDistanceFromTheStart) {
  // Straight down into the plaza from 1000 above.
  ASSERT_TRUE(RayQueue::Request(1, handle, {100, -1000, 100}, {100, 1000, 100}, 7, 8, 9, 1, nullptr));
  ASSERT_TRUE(RayQueue::Request(1, handle, {100, -1000, 100}, {100, 1000, 100}, 7, 8, 9, 2, nullptr));
  RayQueue::Update();
  ASSERT_EQ(gReplies.size(), 2u);
  EXPECT_EQ(gReplies[0].kind, MSG_RAYHIT);
  EXPECT_NEAR(gReplies[0].args[2], 1000, 20);  // the integer distance's estimate
  EXPECT_EQ(gReplies[0].args[3], 9);
  EXPECT_NE(gReplies[0].args[4], -1);
  EXPECT_EQ(gReplies[1].args[2], 0);
}

// Broadcasting MSG_OBJECTGONE for owner 5 drops its kind-0 and kind-1 rays but keeps its kind-2
// ray, and owner 6 keeps all three. Only the broadcast itself is recorded, so purged rays send no
// reply.
TEST_F(RayQueueTest, GoneObjectLosesItsShotsButNotItsGlowRays) {
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(longRay(5, k));
    ASSERT_TRUE(longRay(6, k));
  }
  MessageSystem::BroadcastAll(MSG_OBJECTGONE, 5);
  EXPECT_EQ(count(0), 1);
  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(count(2), 2);
  for (const Reply& r : gReplies) EXPECT_EQ(r.kind, MSG_OBJECTGONE) << "purged without a reply";
}

// Kind-2 rays step ten per Update. Cancelling the record the cursor rests on must move the cursor
// to the next record, so ray 11 is stepped exactly once on the next tick and the count falls to
// 11.
TEST_F(RayQueueTest, RemovingTheCursorRecordMovesItOn) {
  std::vector<RayRecord*> r(12);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(longRay(1, 2, i, &r[static_cast<size_t>(i)]));
  RayQueue::Update();  // steps 0..9; the cursor rests on 10
  const int64_t before11 = r[11]->trace.stepsLeft;
  RayQueue::Cancel(r[10]);
  RayQueue::Update();  // carries on at 11, then the head
  EXPECT_EQ(r[11]->trace.stepsLeft, before11 - 1);
  EXPECT_EQ(count(2), 11);
}

}  // namespace
