// The radio menu's squad orders reach the squad's pods.
#include <gtest/gtest.h>

#include "client/ai/ai_motion.h"
#include "client/ai/formation.h"
#include "client/ai/imotion.h"
#include "client/core/timed_messages.h"
#include "client/hud/command_menu.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/sim_state.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

// Extends the AI world fixture with the sin/cos tables and a motion reset, so followers built in
// one test carry no state into the next.
class SquadOrderTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    SinCosTables::Build();
    // The motion reset runs on both set-up and teardown, so no follower state from an earlier test
    // leaks in or out.
    IMotion::resetForTests();
  }
  void TearDown() override {
    // The cores are dropped before the motion reset and the timed-message shutdown, and all of
    // these run ahead of the base teardown.
    cores_.clear();
    IMotion::resetForTests();
    TimedMessages::Shutdown();
    AiWorldTest::TearDown();
  }
};

TEST_F(SquadOrderTest, SingleFileOrderLinesUpTheSquadsPods) {
  // The player's pod, and a pod of its team leading two more.
  gPlayerPod = Make(99, E_VORANPOD, 0, {0, 0, -20000});
  PhysicalObject* leader = Make(1, E_VORANPOD, 0, {0, 0, 0});
  AICORE* leaderCore = Core(leader);
  std::vector<AICORE*> squad;
  for (int32_t i = 0; i < 2; ++i) {
    // The two squad pods stand 500 apart and 4000 behind the leader, and each is told to follow
    // it.
    squad.push_back(Core(Make(10 + i, E_VORANPOD, 0, {i * 500, 0, -4000})));
    squad.back()->behave()->SetBehavior(BT_FOLLOW, leader->id);
  }
  const auto step = [&] {
    leaderCore->motion()->Update(1);
    for (AICORE* c : squad) c->motion()->Update(1);
  };
  // One step of the leader and then its followers is needed before the followers hold slots to
  // check.
  step();
  // The V is mirrored: one slot sits at 1760 and the other at 4096 - 1760.
  EXPECT_EQ(squad[0]->motion()->follower()->slotAngle(), 4096 - 1760);
  EXPECT_EQ(squad[1]->motion()->follower()->slotAngle(), 1760);

  // "Single File." on the radio menu.
  CommandMenu menu;
  menu.Choose(0, 1067, 0);
  // The new formation is only seen in the slots after the next step.
  step();
  // In single file both pods share angle 2048 and are spaced apart by distance, 800 and 1700, so
  // the second stands 900 further back.
  EXPECT_EQ(squad[0]->motion()->follower()->slotAngle(), 2048);
  EXPECT_EQ(squad[0]->motion()->follower()->slotDistance(), 800);
  EXPECT_EQ(squad[1]->motion()->follower()->slotAngle(), 2048);
  EXPECT_EQ(squad[1]->motion()->follower()->slotDistance(), 1700);

  // And back to a V.
  menu.Choose(0, 1067, 0);
  // The same menu choice made a second time puts the pods back into the V's slot angle.
  step();
  EXPECT_EQ(squad[1]->motion()->follower()->slotAngle(), 1760);
}

}  // namespace
