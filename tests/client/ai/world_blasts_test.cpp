// Blasts: an object that goes off hurts what stands around it, through the
// awareness's area alert, the way the running game wires it.
#include <gtest/gtest.h>

#include "client/ai/awareness.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_poses.h"
#include "client/sim/pods/robot.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tests/client/core/fake_services.h"
#include "tools/asset_writers/sample_pod_parts.h"

namespace {

class BlastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameValues();
    resetSimState();
    // Seeds the random generator the same way on every run, so damage figures repeat.
    randomSeed(1);
    gGame.skirmish = 0;
    gGame.city = 7;
    MessageSystem::Init();
    IdRegistry::Init();
    PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
    InitPods();
    World::Init();
    Awareness::InstallCalls();
  }
  // Unwinds SetUp in roughly reverse order, removing the awareness link before the world it
  // watches.
  void TearDown() override {
    InstallAwareness(nullptr);
    World::Shutdown();
    ShutdownPods();
    PodPartSets::SetLoaders(nullptr, nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Looks the id up in the registry and returns the object behind its message handle, or nullptr
  // if the id is unknown.
  static PhysicalObject* object(int32_t id) {
    const IdEntry* e = IdRegistry::Find(id);
    return e ? static_cast<PhysicalObject*>(MessageSystem::objectOf(e->handle)) : nullptr;
  }
  // Sums hull and shield over sides 0 to 3, so any armour lost on any side shows up in one number.
  static int32_t armour(Robot& pod) {
    int32_t sum = 0;
    for (int32_t s = 0; s < 4; ++s) sum += pod.Hull(s) + pod.Shield(s);
    return sum;
  }

  FakeServices client;
};

TEST_F(BlastTest, AMineHurtsThePodTheTankAndTheBuildingBesideIt) {
  const int32_t mine = World::CreateEntity(E_MINE1, 0, -1, 0, 0, 0, 0, 0, 0, -1, 0, 2);
  const int32_t tank = World::CreateEntity(E_HTANK, 0, -1, 2000, 0, 0, 0, 0, 0, -1, 0, 1);
  const OutpostUnit* building =
      World::CreateStaticObject(E_XMESH, 0, WorldPoint{0, 0, 3000}, 1000000, 0, 1);
  Robot* pod = FindPod(CreatePodNewId(WorldPoint{-2000, 0, 0}, "Bot", 1, E_POD_MK2));
  ASSERT_TRUE(object(mine) && object(tank) && building && pod);
  const int32_t before = armour(*pod);

  // Set off as a scan sets off an armed enemy mine.
  IdRegistry::SendToId(mine, MSG_DESTROY, mine);

  // The blast is centred 400 above where the mine lay.
  const WorldPoint centre{0, -400, 0};
  const int32_t atTank =
      Rules::AreaDamage(centre, object(tank)->position, E_MINE1, gValues, 0, nullptr);
  const int32_t atPod = Rules::AreaDamage(centre, pod->position, E_MINE1, gValues, 0, nullptr);
  ASSERT_GT(atTank, 0);
  ASSERT_GT(atPod, 0);
  EXPECT_EQ(object(tank)->damage, atTank);
  ASSERT_NE(pod->damageFactor, 0) << "the pod took a hit";
  // The pod's armour loss is the area damage scaled by damageFactor in 256ths; a factor of 128 and
  // 40 damage would take 20.
  EXPECT_EQ(before - armour(*pod), pod->damageFactor * atPod / 256);
  // The building takes a flat 1000 from the blast.
  EXPECT_EQ(building->damage, 1000);
}

// A charge blasts only when it is set off; another module breaks quietly.
TEST_F(BlastTest, DetonatedChargesBlastAndOtherModulesDoNot) {
  // Bomb damage is set high so that a blast 1000 away leaves the tank with damage above zero.
  gValues.bomb_damage = 6000;
  struct Case {
    int32_t module;
    bool blasts;
  };
  for (const Case c : {Case{M_BOMB, true}, Case{M_PULSE, false}}) {
    const int32_t charge = World::CreateEntity(E_MODULE, c.module, -2, 0, 0, 0, 0, 0, 0, -1, 0, 1);
    const int32_t tank = World::CreateEntity(E_HTANK, 0, -1, 1000, 0, 0, 0, 0, 0, -1, 0, 2);
    ASSERT_TRUE(object(charge) && object(tank));
    if (c.module == M_BOMB) {
      // DetonateBombs reports that one charge went off.
      EXPECT_EQ(World::DetonateBombs(-1, 1), 1);
    } else {
      IdRegistry::SendToId(charge, MSG_DESTROY, -1);
    }
    EXPECT_EQ(object(tank)->damage > 0, c.blasts) << c.module;
    // The world is restarted between cases, so the second case's tank starts undamaged and has no
    // leftovers around it.
    World::Shutdown();
    World::Init();
  }
}

}  // namespace
