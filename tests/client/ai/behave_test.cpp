/*
 * Checks how Behave's behaviour switches, gunnery trait, tower mode, replan serial and Replan
 * affect the rest of the AI. FakeWorld is installed through setBehaveWorld and stands in for the
 * world. It answers tower counts, readiness and the stat word from plain fields, and records each
 * request as a string. Each test sets those fields, drives Behave and counts the recorded calls.
 * The fixture saves and resets gValues, seeds the random source so runs repeat, and undoes the
 * hook and the timers in TearDown.
 */
#include "client/ai/behave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ai/ai_motion.h"
#include "client/ai/awareness.h"
#include "client/ai/fire_control.h"
#include "client/core/timed_messages.h"
#include "client/sim/pods/robot.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

// The re-plan's world: a tower census by radius and a log of requests.
struct FakeWorld : BehaveWorld {
  // Returns the field as set: the replan test raises it to 601 to get a pickup, while the default
  // 0 yields none.
  int32_t TicksSinceDropRequest(int32_t) override { return sinceDrop; }
  void PickUpModule(Robot&) override { calls.push_back("pickup"); }
  void AttackOrder(Robot&) override { calls.push_back("attack"); }
  // Buckets by radius: 40000 and up answers far, 10000 to 39999 answers mid, anything smaller
  // answers near; so a query at radius 1000 reads near and one at 10000 reads mid.
  int32_t TowersWithin(int32_t, const WorldPoint&, int32_t radius) override {
    return radius >= 40000 ? far : radius >= 10000 ? mid : near;
  }
  void RequestItem(Robot&, int32_t item) override { calls.push_back("item " + std::to_string(item)); }
  int32_t Readiness(const Robot&) override { return readiness; }
  int32_t StatWord(const Robot&) override { return stat; }
  // Counts exact matches only, so "item 20" never counts "item 2".
  int Count(const std::string& c) const {
    int n = 0;
    for (const auto& s : calls) n += s == c;
    return n;
  }
  // Readiness 11 and stat 1000 are the replan table's passing values; readiness 10 is the table's
  // "not ready" case.
  int32_t sinceDrop = 0, far = 0, mid = 0, near = 0, readiness = 11, stat = 1000;
  std::vector<std::string> calls;
};

class BehaveTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    // Saved before ResetGameValues so TearDown can put back the values the next suite expects.
    saved_ = gValues;  // the other suites run on the values as they find them
    ResetGameValues();
    randomSeed(7);
    setBehaveWorld(&world_);
  }
  void TearDown() override {
    // The world is detached before the timers shut down, and gValues is restored last, after every
    // Behave hook is cleared.
    setBehaveWorld(nullptr);
    TimedMessages::Shutdown();
    gValues = saved_;
    AiWorldTest::TearDown();
  }
  FakeWorld world_;
  GameValues saved_;
};

TEST_F(BehaveTest, EachBehaviourHasItsSideEffects) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 0, {0, 0, 0});
  PhysicalObject* enemy = Make(2, E_VORANPOD, 1, {0, 0, 9000});
  PhysicalObject* friendly = Make(3, E_HTANK, 0, {0, 0, -9000});
  AICORE* core = Core(pod);
  Core(enemy);
  Behave& b = *core->behave();
  AIMotion& m = *core->motion();
  EXPECT_EQ(b.BehaviorType(), BT_PATROL);

  b.SetBehavior(BT_ATTACK, enemy->id);
  EXPECT_EQ(b.BehaviorType(), BT_ATTACK);
  EXPECT_EQ(b.AttackTarget(), enemy->id);
  EXPECT_EQ(core->awareness()->Focus(), enemy->id);
  EXPECT_EQ(m.Mode(), M_FORMATION);  // the enemy pod's core made a group
  EXPECT_EQ(b.TowerMode(), kTowerNormal);

  // An id that names nothing: no attack; a follow target is still kept.
  b.SetBehavior(BT_ATTACK, 999);
  EXPECT_EQ(b.AttackTarget(), enemy->id);
  b.SetBehavior(BT_FOLLOW, 999);
  EXPECT_EQ(b.BehaviorType(), BT_FOLLOW);
  EXPECT_EQ(b.FollowTarget(), 999);

  // A unit without a core gives no group: the motion goes to it.
  b.SetBehavior(BT_DEFEND, friendly->id);
  EXPECT_EQ(b.DefendTarget(), friendly->id);
  EXPECT_EQ(m.Mode(), M_GOPOSITION);
  EXPECT_EQ(m.goal().z, -9000);
  EXPECT_EQ(core->awareness()->Focus(), -1);

  b.SetBehavior(BT_SENTRY, -1);
  EXPECT_EQ(m.Mode(), M_IDLE);
  EXPECT_EQ(b.TowerMode(), kTowerSentry);
  b.SetBehavior(BT_STAND, -1);
  EXPECT_FALSE(b.MayFire());
  b.SetBehavior(BT_DEFAULT, -1);
  b.SetBehavior(42, -1);
  EXPECT_EQ(b.BehaviorType(), BT_STAND);
  EXPECT_STREQ(BehaviorName(42), "UNKNOWN Behaviour");
  EXPECT_STREQ(PersonalityName(17), "UNKNOWN Personality");
}

TEST_F(BehaveTest, GunneryGivesJitterLeadingAndRate) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 0, {0, 0, 0});
  AICORE* core = Core(pod);
  Behave& b = *core->behave();
  const FireControl& fc = *core->primary();
  // In this table, gunnery 90 and above turns jitter off and leading on at rate 4. Lower gunnery
  // jitters without leading and fires slower: 60 gives 6, 50 gives 8, and -10000 gives 1683.
  struct Case {
    int32_t gunnery;
    bool jitter, lead;
    int32_t rate;
  } cases[] = {{90, false, true, 4}, {60, true, false, 6}, {100, false, true, 4},
               {50, true, false, 8}, {-10000, true, false, 1683}, {10000, false, true, 4}};
  for (const Case& c : cases) {
    b.SetTrait(PT_GUNNERY, c.gunnery);
    b.ApplyGunnery();
    EXPECT_EQ(fc.Jitter() != nullptr, c.jitter) << c.gunnery;
    EXPECT_EQ(fc.Leads(), c.lead) << c.gunnery;
    EXPECT_EQ(fc.Rate(), c.rate) << c.gunnery;
    if (!c.jitter) continue;
    // Each jitter entry must lie within ±(100 - gunnery) / 4; gunnery 60 gives ±10, and 50 gives
    // ±12 after integer division.
    const int64_t bound = (100 - int64_t{c.gunnery}) / 4;
    for (int32_t i = 0; i < kJitterEntries; ++i) {
      EXPECT_LE(fc.Jitter()[i], bound);
      EXPECT_GE(fc.Jitter()[i], -bound);
    }
  }
  // Trait indices 18 and -1 fall outside the table; neither call may fault, and Trait(18) reads 0.
  b.SetTrait(18, 5);
  b.SetTrait(-1, 5);
  EXPECT_EQ(b.Trait(18), 0);
}

TEST_F(BehaveTest, TowerModeFollowsFortifyUnlessItIsZero) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 0, {0, 0, 0});
  Behave& b = *Core(pod)->behave();
  b.SetTrait(PT_TFORTIFY, 0);
  for (int32_t t : {BT_SENTRY, BT_PATROL, BT_SENTRY}) {
    b.SetBehavior(t, -1);
    EXPECT_EQ(b.TowerMode(), kTowerNormal);
  }
  // Setting fortify to 1 changes the tower mode at once, without a new SetBehavior call.
  b.SetTrait(PT_TFORTIFY, 1);
  EXPECT_EQ(b.TowerMode(), 1);
  b.SetTowerMode(kTowerNormal);
  // kTowerRestore brings back the fortify value after the explicit normal override.
  b.SetTowerMode(kTowerRestore);
  EXPECT_EQ(b.TowerMode(), 1);
}

TEST_F(BehaveTest, ThePlayersPodNeverReplansAndATimerIsCancelledWithItsBehave) {
  PhysicalObject* player = Make(1, E_VORANPOD, 0, {0, 0, 0});
  gPlayerPod = player;
  // The player's pod gets serial 0, meaning it has no replan, while any other pod gets a nonzero
  // serial.
  EXPECT_EQ(Core(player)->behave()->ReplanSerial(), 0);
  PhysicalObject* other = Make(2, E_VORANPOD, 0, {0, 0, 0});
  Behave& b = *Core(other)->behave();
  EXPECT_NE(b.ReplanSerial(), 0);
  const int32_t before = TimedMessages::pendingCount();
  // A new interval reschedules rather than adds, so the pending count stays the same.
  b.SetInterval(200);
  EXPECT_EQ(TimedMessages::pendingCount(), before);
  // Destroying the last core made, the other pod's, cancels its timer, so one message fewer is
  // pending.
  cores_.pop_back();
  EXPECT_EQ(TimedMessages::pendingCount(), before - 1);
}

// A bare Robot with no AICORE, so Behave can be built from parts the test controls.
struct PodUnit {
  PodUnit(int32_t id, int32_t team) {
    pod.id = id;
    pod.type = E_VORANPOD;
    pod.team = team;
  }
  Robot pod;
};

TEST_F(BehaveTest, ReplanPicksUpAttacksAndRequestsTowersByTheTable) {
  PodUnit unit(5, 1);
  // The handle and id registration let Behave and the world address the pod by its id 5.
  unit.pod.handle = MessageSystem::Register(MSG_ENTITY, &unit.pod);
  IdRegistry::Add(5, unit.pod.handle, E_VORANPOD);
  AIMotion motion(&unit.pod);
  Behave b(&unit.pod, nullptr, nullptr, nullptr, &motion, &unit.pod, 120);
  struct Case {
    int32_t towerMode;
    int32_t far, mid, near, stat, readiness;
    bool requests;
  } cases[] = {
      {kTowerSentry, 3, 0, 0, 1000, 11, true},   // fewer than 4 near, none within 1000
      {kTowerSentry, 4, 0, 0, 1000, 11, false},  // four already
      {kTowerSentry, 3, 1, 1, 1000, 11, false},  // one within 1000
      {kTowerSentry, 3, 0, 0, 1000, 10, false},  // not ready
      {kTowerNormal, 9, 0, 0, 199, 11, true},    // power margin 99
      {kTowerNormal, 9, 0, 0, 200, 11, false},   // margin 100
      {kTowerNormal, 9, 1, 0, 150, 11, false},   // a tower within 10000
  };
  for (const Case& c : cases) {
    // Calls are cleared and every world field is set again, so each row's counts stand alone.
    world_.calls.clear();
    b.SetTowerMode(c.towerMode);
    world_.far = c.far, world_.mid = c.mid, world_.near = c.near;
    world_.stat = c.stat, world_.readiness = c.readiness;
    b.Replan();
    // The world logs a tower request as "item 20"; each row expects exactly one such request or
    // none.
    EXPECT_EQ(world_.Count("item 20"), c.requests ? 1 : 0) << c.towerMode << " " << c.far;
    EXPECT_EQ(world_.Count("attack"), 1);  // idle, not a sentry
    EXPECT_EQ(world_.Count("pickup"), 0);
  }
  // 601 ticks since the last drop request is enough for Replan to ask for a pickup.
  world_.sinceDrop = 601;
  world_.calls.clear();
  b.Replan();
  EXPECT_EQ(world_.Count("pickup"), 1);

  // The player's team asks for towers only with the squad's toggle or "peon".
  gPlayerTeam = 1;
  gSquadRequestsTowers = false;  // "Will not request towers."
  // Calls are cleared once here, so the counts after the three Replans accumulate: 0, then 1 with
  // the squad toggle, then 2 with peon.
  world_.calls.clear();
  b.SetTowerMode(kTowerSentry);
  world_.far = 0, world_.near = 0, world_.readiness = 11;
  b.Replan();
  EXPECT_EQ(world_.Count("item 20"), 0);
  gSquadRequestsTowers = true;
  b.Replan();
  EXPECT_EQ(world_.Count("item 20"), 1);
  gSquadRequestsTowers = false;
  gValues.peon = 1;
  b.Replan();
  EXPECT_EQ(world_.Count("item 20"), 2);
  // The handle registered for the stack Robot is released before the Robot goes out of scope.
  MessageSystem::Release(unit.pod.handle);
}

TEST_F(BehaveTest, TheDefendedTargetGoingReturnsToPatrolWithAnAttackOrder) {
  PodUnit unit(5, 1);
  unit.pod.handle = MessageSystem::Register(MSG_ENTITY, &unit.pod);
  IdRegistry::Add(5, unit.pod.handle, E_VORANPOD);
  PhysicalObject* ward = Make(6, E_HTANK, 1, {0, 0, 4000});
  AIMotion motion(&unit.pod);
  Behave b(&unit.pod, nullptr, nullptr, nullptr, &motion, &unit.pod, 120);
  b.SetBehavior(BT_DEFEND, ward->id);
  ASSERT_EQ(b.DefendTarget(), ward->id);
  // The gone message carries the ward's id in the first word and its object pointer in the second.
  MsgArgs args{};
  args[0] = ward->id;
  args[1] = reinterpret_cast<MsgWord>(ward);
  b.OnMessage(MSG_OBJECTGONE, args);
  EXPECT_EQ(b.BehaviorType(), BT_PATROL);
  // Losing the ward both returns the pod to patrol and issues exactly one attack order.
  EXPECT_EQ(world_.Count("attack"), 1);
  MessageSystem::Release(unit.pod.handle);
}

}  // namespace
