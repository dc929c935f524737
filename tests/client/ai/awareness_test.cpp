/*
 * Tests the Awareness pool an owner keeps of the objects it has noticed: which notices it takes,
 * which entry a full pool gives up, how entries and focus expire, how it chooses, sorts and cycles
 * targets, and who it reports as targeting an id. AwarenessTest makes an owner at the origin plus
 * objects registered only with the message system, and it moves the game clock with AddGameTicks.
 * BlastTest brings up the pods, the world and the awareness calls, creates entities through World,
 * and compares the damage they take with what Rules::AreaDamage gives for the blast centre.
 */
#include "client/ai/awareness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_memory.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_poses.h"
#include "client/sim/pods/robot.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tests/client/core/fake_services.h"
#include "tools/asset_writers/sample_pod_parts.h"

namespace {

class AwarenessTest : public ::testing::Test {
 protected:
  // The owner is id 1 on team 0 at the origin; objects made here are registered for messages but
  // not in the id registry.
  void SetUp() override {
    MessageSystem::Init();
    IdRegistry::Init();
    resetSimState();
    owner_ = Make(1, E_VORANPOD, 0, {0, 0, 0});
  }
  void TearDown() override {
    objects_.clear();
    resetSimState();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  PhysicalObject* Make(int32_t id, int32_t type, int32_t team, WorldPoint at) {
    auto object = std::make_unique<PhysicalObject>();
    object->id = id;
    object->type = type;
    object->team = team;
    object->position = at;
    object->searchFlags = SearchFlags::For(type, team);
    object->handle = MessageSystem::Register(MSG_ENTITY, object.get());
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }
  // The pool holds up to entries objects; the owner's handle is the null handle and the mask is
  // all ones.
  std::unique_ptr<Awareness> Aware(int32_t entries = 8) {
    return std::make_unique<Awareness>(MessageSystem::kNullHandle, 0xFFFFFFFF, entries, owner_, 30,
                                       20000);
  }
  // The distance square the tests pass to Notice: x and z are shifted right by 4 and y is ignored.
  // An object at x 1600 gives 100 * 100 = 10000.
  static int64_t Square(const PhysicalObject* o) {
    const int64_t x = o->position.x >> 4, z = o->position.z >> 4;
    return x * x + z * z;
  }

  PhysicalObject* owner_ = nullptr;
  std::vector<std::unique_ptr<PhysicalObject>> objects_;
};

// With status 0x20, range and refresh notices are refused, and only a visual notice lists the
// object.
TEST_F(AwarenessTest, HiddenObjectsAreListedOnlyWhenSeenOrObserved) {
  auto aware = Aware();
  PhysicalObject* enemy = Make(10, E_VORANPOD, 1, {1600, 0, 0});
  enemy->status = 0x20;
  EXPECT_FALSE(aware->Notice(kAwareRange, enemy, 100, P_ENEMY_VORANPOD));
  EXPECT_FALSE(aware->Notice(kAwareRefresh, enemy, 100, P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->EntryCount(), 0);
  EXPECT_TRUE(aware->Notice(kAwareVisual, enemy, 100, P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->FindEntry(10)->state, kAwareVisual);
  // A refresh keeps what was seen; a range notice downgrades it.
  enemy->status = 0;
  EXPECT_TRUE(aware->Notice(kAwareRefresh, enemy, 100, P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->FindEntry(10)->state, kAwareVisual);
  EXPECT_TRUE(aware->Notice(kAwareRange, enemy, 100, P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->FindEntry(10)->state, kAwareRange);

  PhysicalObject* other = Make(11, E_VORANPOD, 1, {3200, 0, 0});
  other->status = 0x80;
  // As an observer, a range notice lists an object with status 0x80; MSG_AWARESTATE then answers 1
  // for the listed id and 0 for an id not in the pool.
  gPlayerIsObserver = true;
  EXPECT_TRUE(aware->Notice(kAwareRange, other, 100, P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->OnMessage(MSG_AWARESTATE, {11}), 1);
  EXPECT_EQ(aware->OnMessage(MSG_AWARESTATE, {12}), 0);
}

// A pool of two: far has square 1000 * 1000 and near 100 * 100, so third's notice replaces far.
// Once near is current and third is the shared best, no entry may be replaced, so fourth's notice
// is refused.
TEST_F(AwarenessTest, AFullPoolReplacesTheFarthestButNeverTheCurrentOrSharedBest) {
  auto aware = Aware(2);
  PhysicalObject* far = Make(10, E_VORANPOD, 1, {16000, 0, 0});
  PhysicalObject* near = Make(11, E_VORANPOD, 1, {1600, 0, 0});
  PhysicalObject* third = Make(12, E_VORANPOD, 1, {3200, 0, 0});
  PhysicalObject* fourth = Make(13, E_VORANPOD, 1, {4800, 0, 0});
  ASSERT_TRUE(aware->Notice(kAwareVisual, far, Square(far), P_ENEMY_VORANPOD));
  ASSERT_TRUE(aware->Notice(kAwareVisual, near, Square(near), P_ENEMY_VORANPOD));
  EXPECT_TRUE(aware->Notice(kAwareVisual, third, Square(third), P_ENEMY_VORANPOD));
  EXPECT_EQ(aware->FindEntry(10), nullptr);  // the farthest went
  ASSERT_NE(aware->FindEntry(12), nullptr);

  aware->SetCurrent(11);
  EXPECT_EQ(aware->CurrentTarget(), 11);
  aware->SetSharedBest(12);
  EXPECT_FALSE(aware->Notice(kAwareVisual, fourth, Square(fourth), P_ENEMY_VORANPOD));
  EXPECT_NE(aware->FindEntry(11), nullptr);
  EXPECT_NE(aware->FindEntry(12), nullptr);
  EXPECT_EQ(aware->FindEntry(13), nullptr);
}

TEST_F(AwarenessTest, EntriesExpireAfter360TicksAndGoneObjectsDrop) {
  auto aware = Aware();
  PhysicalObject* a = Make(10, E_VORANPOD, 1, {1600, 0, 0});
  PhysicalObject* b = Make(11, E_VORANPOD, 1, {3200, 0, 0});
  // a is noticed one tick before b, so after 360 more ticks a is 361 old and b is 360. Only an age
  // above 360 expires, and dropping a also clears the current target.
  aware->Notice(kAwareVisual, a, Square(a), P_ENEMY_VORANPOD);
  AddGameTicks(1);
  aware->Notice(kAwareVisual, b, Square(b), P_ENEMY_VORANPOD);
  aware->SetCurrent(10);
  AddGameTicks(360);  // a at 361, b at 360
  aware->Expire();
  EXPECT_EQ(aware->FindEntry(10), nullptr);
  EXPECT_NE(aware->FindEntry(11), nullptr);
  EXPECT_EQ(aware->CurrentTarget(), -1);

  // An object whose handle has gone is dropped on use, never dereferenced.
  const AwareEntry* best = aware->Best(0xFFFFFFFF, nullptr, 28000);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->id, 11);
  // Once b's handle is released, Best drops the entry instead of returning it, which leaves the
  // pool empty.
  MessageSystem::Release(b->handle);
  EXPECT_EQ(aware->Best(0xFFFFFFFF, nullptr, 28000), nullptr);
  EXPECT_EQ(aware->EntryCount(), 0);
}

TEST_F(AwarenessTest, SetFocusTable) {
  struct Case {
    const char* name;
    int32_t firstDuration, secondDuration;
    int32_t expectedFocus;
  };
  // Each row sets focus 10 and then 20: a second focus with a positive or negative duration leaves
  // the first in place, while one with duration 0 replaces it.
  const std::vector<Case> cases = {
      {"a timed focus does not displace one", 0, 100, 10},
      {"duration 0 replaces any focus", 100, 0, 20},
      {"a negative duration does not displace", 100, -1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto aware = Aware();
    aware->SetFocus(10, c.firstDuration);
    aware->SetFocus(20, c.secondDuration);
    EXPECT_EQ(aware->Focus(), c.expectedFocus);
  }
  // A timed focus ends at its expiry, at the next notice.
  auto aware = Aware();
  // A 5-tick focus is past its end after 6 ticks, and the next notice, here of the owner itself,
  // clears it to -1.
  aware->SetFocus(10, 5);
  AddGameTicks(6);
  aware->Notice(kAwareVisual, owner_, 0, P_FIXATION);
  EXPECT_EQ(aware->Focus(), -1);
}

// Best considers only visual entries in the mask. With all bits set, the tank at 1600 wins even
// though the range-only entry at 800 is nearer; with S_VORANPOD, the pod at 3200 wins.
TEST_F(AwarenessTest, BestTakesTheNearestVisualEntryOfTheMaskWithinAQuarterRangeSquare) {
  auto aware = Aware();
  PhysicalObject* pod = Make(10, E_VORANPOD, 1, {3200, 0, 0});
  PhysicalObject* tank = Make(11, E_HTANK, 1, {1600, 0, 0});
  PhysicalObject* seenByRange = Make(12, E_VORANPOD, 1, {800, 0, 0});
  aware->Notice(kAwareVisual, pod, Square(pod), P_ENEMY_VORANPOD);
  aware->Notice(kAwareVisual, tank, Square(tank), P_ENEMY_HTANK);
  aware->Notice(kAwareRange, seenByRange, Square(seenByRange), P_ENEMY_VORANPOD);
  EXPECT_EQ(aware->Best(0xFFFFFFFF, nullptr, 28000)->id, 11);
  EXPECT_EQ(aware->Best(S_VORANPOD, nullptr, 28000)->id, 10);
  // pod: (3200 >> 4)^2 = 40000 = (800 / 4)^2, not below it.
  EXPECT_EQ(aware->Best(S_VORANPOD, nullptr, 800), nullptr);
  // 804 / 4 = 201, and 201 * 201 = 40401, which exceeds the pod's 40000.
  EXPECT_EQ(aware->Best(S_VORANPOD, nullptr, 804)->id, 10);
  // An id held in the memory is passed over, so the tank gives way to the pod.
  TimedMemory memory;
  memory.Set(11, 100);
  EXPECT_EQ(aware->Best(0xFFFFFFFF, &memory, 28000)->id, 10);
}

// Rescan sorts nearest first and returns the first id, and ties keep notice order, so 11 comes
// before 10. Mode 0 lists all four, mode 1 only 11 and 10, and mode 2 only the team-0 tank 12.
TEST_F(AwarenessTest, RescanSortsStablyByModeAndCycleWraps) {
  auto aware = Aware();
  // Ids 10 and 11 at the same distance, in list order 11 first.
  PhysicalObject* a = Make(11, E_VORANPOD, 1, {0, 0, 3200});
  PhysicalObject* b = Make(10, E_VORANPOD, 1, {3200, 0, 0});
  PhysicalObject* c = Make(12, E_HTANK, 0, {1600, 0, 0});
  PhysicalObject* d = Make(13, E_TOWER, 1, {800, 0, 0});
  for (PhysicalObject* o : {a, b, c, d}) aware->Notice(kAwareVisual, o, Square(o), P_ENEMY_VORANPOD);
  EXPECT_EQ(aware->Rescan(0), 13);
  EXPECT_EQ(aware->SortedIds(), (std::vector<int32_t>{13, 12, 11, 10}));
  EXPECT_EQ(aware->Rescan(1), 11);
  EXPECT_EQ(aware->SortedIds(), (std::vector<int32_t>{11, 10}));
  EXPECT_EQ(aware->Rescan(2), 12);
  EXPECT_EQ(aware->SortedIds(), (std::vector<int32_t>{12}));

  aware->Rescan(0);
  EXPECT_EQ(aware->Cycle(-1), 10);  // from the first back to the last
  // Cycle moves from the current place: from 10, a step forward wraps to 13, and MSG_TARGETNEXT
  // with 1 then moves on to 12.
  EXPECT_EQ(aware->Cycle(1), 13);
  EXPECT_EQ(aware->OnMessage(MSG_TARGETNEXT, {1}), 12);
}

// WhoTargets answers the owner's id 1 only once the owner has selected 10 as its target. Passing 1
// as the second argument or 0 as the third gives -1, and so does asking after the pool is
// destroyed.
TEST_F(AwarenessTest, WhoTargetsNamesTheOwnerWhoseCurrentTargetItIs) {
  auto aware = Aware();
  PhysicalObject* target = Make(10, E_VORANPOD, 1, {1600, 0, 0});
  aware->Notice(kAwareVisual, target, Square(target), P_ENEMY_VORANPOD);
  EXPECT_EQ(Awareness::WhoTargets(10, -1, -1), -1);
  EXPECT_EQ(aware->OnMessage(MSG_TARGETSELECT, {10}), 10);
  EXPECT_EQ(Awareness::WhoTargets(10, -1, -1), 1);
  EXPECT_EQ(Awareness::WhoTargets(10, 1, -1), -1);
  EXPECT_EQ(Awareness::WhoTargets(10, -1, 0), -1);
  aware.reset();
  EXPECT_EQ(Awareness::WhoTargets(10, -1, -1), -1);
}

// The probe counts calls named Awareness::AreaAlert. With nothing installed, the first alert is
// counted; after InstallCalls, the second alert is not.
TEST_F(AwarenessTest, AreaAlertsReachTheAwarenessBeforeAnyExists) {
  struct Seen : ObjectCallProbe {
    int alerts = 0;
    bool Call(const char* name, void*, bool result) override {
      if (std::string(name) == "Awareness::AreaAlert") ++alerts;
      return result;
    }
  } seen;
  setObjectCallProbe(&seen);
  InstallAwareness(nullptr);
  AwarenessLink::AreaAlert(MessageSystem::kNullHandle, WorldPoint{0, 0, 0}, 1000, 0, -1);
  EXPECT_EQ(seen.alerts, 1);
  Awareness::InstallCalls();
  AwarenessLink::AreaAlert(MessageSystem::kNullHandle, WorldPoint{0, 0, 0}, 1000, 0, -1);
  EXPECT_EQ(seen.alerts, 1);
  InstallAwareness(nullptr);
  setObjectCallProbe(nullptr);
}

// Enemy flags for several teams; SearchFlagNames puts a comma after every name, including the
// last, and an unknown priority class reads UNKNOWN?.
TEST(SearchFlagsTest, EnemyTeamsAndNames) {
  EXPECT_EQ(EnemySearchFlags(0), 0xEEu);
  EXPECT_EQ(EnemySearchFlags(8), 0xDDu);
  EXPECT_EQ(EnemySearchFlags(9), 0xBBu);
  EXPECT_EQ(EnemySearchFlags(3), 0x77u);
  EXPECT_EQ(EnemySearchFlags(4), 0xFFu);
  EXPECT_EQ(SearchFlagNames(0x1 | 0x100 | 0x10000), "S_TEAM1,S_VORANPOD,S_STATICO,");
  EXPECT_STREQ(PriorityClassName(3), "UNKNOWN?");
  EXPECT_STREQ(PriorityClassName(19), "P_MODULE");
}

// Blasts: an object that goes off hurts what stands around it, through the
// awareness's area alert, the way the running game wires it.

class BlastTest : public ::testing::Test {
 protected:
  // The random seed is fixed so the damage is the same on every run. The pod part loaders are set
  // before InitPods, and the awareness calls are installed after the world exists.
  void SetUp() override {
    ResetGameValues();
    resetSimState();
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
  // Undoes SetUp in reverse order, removing the awareness calls first.
  void TearDown() override {
    InstallAwareness(nullptr);
    World::Shutdown();
    ShutdownPods();
    PodPartSets::SetLoaders(nullptr, nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Returns the object registered for the id, or null when the id is unknown.
  static PhysicalObject* object(int32_t id) {
    const IdEntry* e = IdRegistry::Find(id);
    return e ? static_cast<PhysicalObject*>(MessageSystem::objectOf(e->handle)) : nullptr;
  }
  // Hull plus shield, summed over sides 0 to 3.
  static int32_t armour(Robot& pod) {
    int32_t sum = 0;
    for (int32_t s = 0; s < 4; ++s) sum += pod.Hull(s) + pod.Shield(s);
    return sum;
  }

  FakeServices client;
};

TEST_F(BlastTest, AMineHurtsThePodTheTankAndTheBuildingBesideIt) {
  // The mine is team 2 at the origin. The tank (team 1) stands 2000 along x, the building 3000
  // along z, and the pod (team 1) 2000 along negative x.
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
  // The expected damage comes from the same rule the blast uses. The tank takes it in full, while
  // the pod's armour loss is scaled by its damageFactor over 256.
  const int32_t atTank =
      Rules::AreaDamage(centre, object(tank)->position, E_MINE1, gValues, 0, nullptr);
  const int32_t atPod = Rules::AreaDamage(centre, pod->position, E_MINE1, gValues, 0, nullptr);
  ASSERT_GT(atTank, 0);
  ASSERT_GT(atPod, 0);
  EXPECT_EQ(object(tank)->damage, atTank);
  ASSERT_NE(pod->damageFactor, 0) << "the pod took a hit";
  EXPECT_EQ(before - armour(*pod), pod->damageFactor * atPod / 256);
  // The building takes exactly 1000.
  EXPECT_EQ(building->damage, 1000);

  // Told again before it is removed, the mine blasts no second time.
  IdRegistry::SendToId(mine, MSG_DESTROY, mine);
  // The tank's damage is unchanged after the second MSG_DESTROY.
  EXPECT_EQ(object(tank)->damage, atTank);
}

// A charge blasts only when it is set off; another module breaks quietly.
TEST_F(BlastTest, DetonatedChargesBlastAndOtherModulesDoNot) {
  gValues.bomb_damage = 6000;
  struct Case {
    int32_t module;
    bool blasts;
  };
  for (const Case c : {Case{M_BOMB, true}, Case{M_PULSE, false}}) {
    // Each row places a team-1 module at the origin and a team-2 tank 1000 along x.
    const int32_t charge = World::CreateEntity(E_MODULE, c.module, -2, 0, 0, 0, 0, 0, 0, -1, 0, 1);
    const int32_t tank = World::CreateEntity(E_HTANK, 0, -1, 1000, 0, 0, 0, 0, 0, -1, 0, 2);
    ASSERT_TRUE(object(charge) && object(tank));
    // The bomb is set off through DetonateBombs, which reports one charge; the pulse module is
    // only destroyed by message.
    if (c.module == M_BOMB) {
      EXPECT_EQ(World::DetonateBombs(-1, 1), 1);
    } else {
      IdRegistry::SendToId(charge, MSG_DESTROY, -1);
    }
    EXPECT_EQ(object(tank)->damage > 0, c.blasts) << c.module;
    // The world is rebuilt between rows, so the second row starts without either of the first
    // row's entities.
    World::Shutdown();
    World::Init();
  }
}

}  // namespace
