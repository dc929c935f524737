// The panels' view of the simulation: the server's counters of a pod, the
// credit factor of score lines, and the team bases as the planner's markers.
#include <gtest/gtest.h>

#include "client/ai/pod_ai.h"
#include "client/hud_link/panel_link.h"
#include "client/hud/debug_hud.h"
#include "client/hud/hud_world.h"
#include "client/hud/panel_world.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

// Installs the panel link over the pod fixture's simulation so panelWorld() answers from real
// robots. Teardown clears both the panel and HUD world pointers before the simulation goes away.
class PanelLinkTest : public PodTest {
 protected:
  void SetUp() override {
    PodTest::SetUp();
    PanelLink::Install();
  }
  void TearDown() override {
    setPanelWorld(nullptr);
    setHudWorld(nullptr);
    PodTest::TearDown();
  }
};

TEST_F(PanelLinkTest, TheServersCountersReachTheScoreAndPowerPanels) {
  Robot* me = player(0);
  Robot* other = pod(1, E_POD_MK2, "Bravo");
  ASSERT_TRUE(me && other);
  // Before any counters arrive the credit factor is 0.
  EXPECT_EQ(panelWorld().CreditFactor(), 0) << "a player without credits";
  const int32_t status[10] = {50, 60, 70, 80, 90, 91, 92, 93, 94, 95};
  OnRemotePodState(me->id, status);
  // The four values land in the player's credits, two rates and score. SetPodCounter sets a pod's
  // bounty, and SetPodCounterPair sets its two score counters.
  SetPlayerCounters(400, 5, 6, 1234);
  SetPodCounter(me->id, 250);
  SetPodCounterPair(other->id, 3, 1);
  PanelPod p;
  ASSERT_TRUE(panelWorld().Pod(-1, &p));
  EXPECT_EQ(p.credits, 400);
  EXPECT_EQ(p.rates[0], 5);
  EXPECT_EQ(p.rates[1], 6);
  EXPECT_EQ(p.score, 1234);
  EXPECT_EQ(p.bounty, 250);
  EXPECT_EQ(panelWorld().CreditFactor(), 400);
  ASSERT_TRUE(panelWorld().Pod(other->id, &p));
  EXPECT_EQ(p.scoreCounters[0], 3);
  EXPECT_EQ(p.scoreCounters[1], 1);
  // A negative counter keeps the old value; the status values stay whole.
  SetPlayerCounters(-1, -1, -1, 99);
  ASSERT_TRUE(panelWorld().Pod(-1, &p));
  EXPECT_EQ(p.credits, 400);
  EXPECT_EQ(p.score, 99);
  EXPECT_TRUE(std::equal(status, status + 10, me->remote.values));
}

TEST_F(PanelLinkTest, TeamBasesAreNewsOnceAndAgainWhenTheServerMovesThem) {
  int32_t xz[4][2] = {};
  int32_t range = 0;
  // The first query reports the bases indexed by team, with a range of 15000. Asking again with
  // nothing moved returns false until a base value changes, as green's x does here.
  ASSERT_TRUE(panelWorld().TeamPositions(xz, &range));
  EXPECT_EQ(range, 15000);
  // Team 1 is red, 0 black.
  EXPECT_EQ(xz[1][0], gValues.RED_BASE_X);
  EXPECT_EQ(xz[1][1], gValues.RED_BASE_Z);
  EXPECT_EQ(xz[0][0], gValues.BLACK_BASE_X);
  EXPECT_FALSE(panelWorld().TeamPositions(xz, &range));
  gValues.GREEN_BASE_X = 1234;
  ASSERT_TRUE(panelWorld().TeamPositions(xz, &range));
  EXPECT_EQ(xz[2][0], 1234);
}

// A stand-in for the panels' view: the unit shown is the given pod.
struct ViewingWorld : PanelWorld {
  PanelWorld* real = nullptr;
  int32_t view = -1;
  // Pod, player id and AI info come from the linked world; only the viewed pod and the empty
  // target are its own, so the debug panel describes that pod.
  bool Pod(int32_t id, PanelPod* out) override { return real->Pod(id, out); }
  int32_t PlayerId() override { return real->PlayerId(); }
  int32_t ViewPod() override { return view; }
  int32_t CurrentTarget() override { return -1; }
  bool AiInfo(int32_t id, PanelAiInfo* out) override { return real->AiInfo(id, out); }
};

TEST_F(PanelLinkTest, TheDebugPanelReadsEveryPartOfAPodsAi) {
  // The pod AI is installed before the pods are made and removed at the end, so the wingman
  // carries the AI that the panel reads.
  PodAi::Install();
  player(0);
  Robot* other = pod(0, E_POD_MK2, "Wingman");
  ASSERT_NE(other, nullptr);
  ViewingWorld world;
  world.real = &panelWorld();
  world.view = other->id;
  const std::vector<std::string> lines = DebugHud::Lines(world);
  // has matches only lines that start with the given text, since rfind from position 0 can match
  // nowhere else.
  auto has = [&](const std::string& start) {
    for (const std::string& l : lines)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("E_VORANPOD : Wingman (E_POD_MK2) tm:0"));
  EXPECT_TRUE(has("AI DECODE"));
  EXPECT_TRUE(has("stand:"));
  EXPECT_TRUE(has("Fire Control:"));
  EXPECT_TRUE(has("MOTION"));
  EXPECT_TRUE(has("IM: M_"));
  EXPECT_TRUE(has("IMS_"));
  EXPECT_FALSE(has("NO AI CORE Class"));
  PodAi::Uninstall();
}

}  // namespace
