#include "client/ai/pod_ai.h"

#include <gtest/gtest.h>

#include "client/ai/ai_core.h"
#include "client/ai/path.h"
#include "client/core/timed_messages.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

class PodAiTest : public AiWorldTest {
 protected:
  void TearDown() override {
    PodAi::Uninstall();
    TimedMessages::Shutdown();
    AiWorldTest::TearDown();
  }
  // A pod registered as the pod list registers it.
  void Register(Robot& pod, int32_t id, int32_t team) {
    pod.id = id;
    pod.type = E_VORANPOD;
    pod.team = team;
    pod.searchFlags = SearchFlags::For(E_VORANPOD, team);
    pod.handle = MessageSystem::Register(MSG_ENTITY, &pod);
    IdRegistry::Add(id, pod.handle, E_VORANPOD);
  }
};

TEST_F(PodAiTest, PodsOwnARealCoreOnceTheAiIsInstalled) {
  Robot pod;
  Register(pod, 5, 1);
  EXPECT_EQ(podServices().CreateAi(pod)->OnMessage(MSG_GETAICORE, MsgArgs{}), 0);

  PodAi::Install();
  std::unique_ptr<PodAiCore> ai = podServices().CreateAi(pod);
  auto* core = reinterpret_cast<AICORE*>(ai->OnMessage(MSG_GETAICORE, MsgArgs{}));
  ASSERT_NE(core, nullptr);
  ASSERT_NE(core->awareness(), nullptr);
  EXPECT_NE(core->awareness()->threat(), nullptr);
  EXPECT_NE(core->engage(), nullptr);

  const int32_t pilot[kPilotValueCount] = {70, 40, 3, 20, 5, 100, 900};
  ai->TakePilotValues(pilot);
  EXPECT_EQ(core->Trait(PT_BRAVERY), 70);
  EXPECT_EQ(core->Trait(PT_GUNNERY), 40);
  EXPECT_EQ(core->Trait(PT_EVADE), 20);

  PhysicalObject* enemy = Make(9, E_VORANPOD, 0, {0, 0, 5000});
  EXPECT_TRUE(ai->ReadyForAttackOrder());
  ai->Attack(enemy->id);
  EXPECT_EQ(core->BehaviorType(), BT_ATTACK);
  EXPECT_FALSE(ai->ReadyForAttackOrder());

  ai->SetDestination({0, 0, 3000});
  EXPECT_EQ(core->motion()->Mode(), M_GOPOSITION);
  EXPECT_EQ(core->motion()->goal().z, 3000);
  for (int i = 0; i < 5; ++i) {
    AddGameTicks(1);
    ai->Think();
  }
  EXPECT_FALSE(ai->FiredThisTick());
  ai->Release();
  EXPECT_FALSE(core->awareness()->Active());
  ai.reset();
  MessageSystem::Release(pod.handle);
}

// The generator's test pod steers with the AI's approach step once the AI
// is installed: going on while away, arrived within the radius.
TEST_F(PodAiTest, TheApproachStepSteersThePodToThePoint) {
  Robot pod;
  Register(pod, 6, 1);
  pod.position = {0, 0, 0};
  EXPECT_EQ(podServices().Approach(pod, {0, 0, 5000}, 60), -1) << "no AI: never there";

  PodAi::Install();
  EXPECT_EQ(podServices().Approach(pod, {0, 0, 5000}, 60), 0);
  pod.position = {0, 0, 4950};
  EXPECT_EQ(podServices().Approach(pod, {0, 0, 5000}, 60), 1);
  // A new approach after the arrival starts afresh.
  EXPECT_EQ(podServices().Approach(pod, {0, 0, 9000}, 60), 0);
  MessageSystem::Release(pod.handle);
}

// The player's path is the AI's: the adapter counts its waypoints, names
// them, and picking one makes it the one the pod heads for.
TEST_F(PodAiTest, PickingAWaypointOfThePathHeadsForIt) {
  PodAi::Install();
  Robot pod;
  Register(pod, 5, 1);
  std::unique_ptr<PodAiCore> ai = podServices().CreateAi(pod);
  EXPECT_EQ(ai->PathLength(), 0);
  EXPECT_EQ(ai->PathIndex(), -1);
  Path path(3);
  path.SetPoint(0, 0, 0, 1000);
  path.SetPoint(1, 0, 0, 2000);
  path.SetPoint(2, 500, 0, 3000);
  MsgArgs args{};
  args[0] = reinterpret_cast<MsgWord>(&path);
  ai->OnMessage(MSG_SETPATH, args);
  ASSERT_EQ(ai->PathLength(), 3);
  EXPECT_EQ(ai->PathIndex(), 0);
  EXPECT_EQ(ai->PathPoint(2).x, 500);
  EXPECT_EQ(ai->PathPoint(2).z, 3000);
  ai->TakeWaypoint(2);
  EXPECT_EQ(ai->PathIndex(), 2);
  ai->TakeWaypoint(7);  // off the path: nothing
  EXPECT_EQ(ai->PathIndex(), 2);
  ai.reset();
  MessageSystem::Release(pod.handle);
}

// The player's fire goes through the pod's AI, as every pod's does: every
// real shot of a charged weapon spends one charge, and the last puts the
// pod back on its bullet.
TEST_F(PodAiTest, EveryShotOfAChargedWeaponSpendsACharge) {
  PodAi::Install();
  Robot pod;
  Register(pod, 5, 1);
  gPlayerPod = &pod;
  pod.isPlayer = 1;
  pod.status |= S_FIRING;
  pod.power.energyMax = 1 << 24;
  pod.SetEnergy(1 << 24);
  pod.ai = podServices().CreateAi(pod);
  auto* core = reinterpret_cast<AICORE*>(pod.ai->OnMessage(MSG_GETAICORE, MsgArgs{}));
  ASSERT_NE(core, nullptr);
  constexpr int32_t kCharges = 3;
  ASSERT_EQ(PodUseItem(pod, M_MASSDRIVER, kCharges, -1, 0), 1);
  ActivateBayModule(pod, 0);
  ASSERT_EQ(pod.shotType, E_MASS);
  PhysicalObject* enemy = Make(9, E_VORANPOD, 0, {0, 0, 5000});
  See(core, &pod, enemy);
  MsgArgs pick{};  // the pilot picks the target
  pick[0] = enemy->id;
  ASSERT_EQ(pod.ai->OnMessage(MSG_TARGETSELECT, pick), enemy->id);
  for (int i = 0; i < 2000 && pod.bays[0].type != 0; ++i) {
    AddGameTicks(1);
    pod.position = {0, 0, 0};
    PodTick(&pod);
    if (pod.bays[0].type != 0) {
      ASSERT_EQ(pod.bays[0].count, kCharges - shots_.Real()) << "tick " << i;
    }
  }
  EXPECT_EQ(shots_.Real(), kCharges);
  EXPECT_EQ(pod.bays[0].type, 0) << "the last charge empties the bay";
  EXPECT_EQ(pod.shotType, E_BULLET);
  EXPECT_EQ(pod.selectedBay, -1);
  pod.ai.reset();
  MessageSystem::Release(pod.handle);
}

}  // namespace
