/*
 * Checks the tower list: the range rule Rules::TowerRange, towers registered by
 * World::CreateEntity, the record capacity, team influence, module application, shield
 * regeneration and the proximity queries that also count pending drops. The fixture sets
 * tower_range and tower_power to 1000 and installs a test clock. runTicks advances that clock one
 * tick at a time and delivers due timed messages, which is how a new tower's activation arrives.
 * word packs a tower's state into bits 30 and 31 and its team into the low bits, as tower records
 * and creation calls expect.
 */
#include <gtest/gtest.h>

#include "client/core/client_services.h"
#include "client/core/timed_messages.h"
#include "client/sim/drop_requests.h"
#include "client/sim/tower_list.h"
#include "world_fixture.h"

namespace {

class TowerListTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TimedMessages::Init();
    setClientServices(&clock);
    gValues.tower_range = 1000;
    gValues.tower_power = 1000;
  }
  void TearDown() override {
    TimedMessages::Shutdown();
    setClientServices(nullptr);
    WorldTest::TearDown();
  }
  static uint32_t word(int32_t state, int32_t team) {
    return (static_cast<uint32_t>(state) << 30) | static_cast<uint32_t>(team);
  }
  void runTicks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ++clock.ticks;
      TimedMessages::DeliverDue();
    }
  }
  TestClock clock;
  static void activateAll() {
    // Walks the pooled record list from its head and sets every record active, bypassing the timed
    // activation.
    for (TowerRecord* r = TowerList::Records()->head(); r; r = PooledList<TowerRecord>::after(r)) {
      r->active = 1;
    }
  }
};

TEST_F(TowerListTest, RangeFollowsTheStateAndTheTeams) {
  struct Case {
    int32_t distance, state, towerTeam, team;
    uint32_t flags;
    int32_t expected;
  };
  // The expected values relate: a mega tower gives twice a normal one at the centre (2000000
  // against 1000000), a shield two thirds of it (666666), and another team's tower with the tap
  // flag a quarter (250000).
  const Case cases[] = {
      {50000, kTowerNormal, 1, 1, 0, 5},        // 112000^2 / 50000^2
      {120000, kTowerNormal, 1, 1, 0, 0},       // beyond the range
      {0, kTowerNormal, 1, 1, 0, 1000000},      // at the centre
      {0, kTowerMega, 1, 1, 0, 2000000},
      {0, kTowerLeech, 1, 1, 0, 0},             // a leech gives its own team nothing
      {0, kTowerShield, 1, 1, 0, 666666},
      {50000, kTowerLeech, 1, 2, 0, -2},        // and drains the others
      {50000, kTowerNormal, 1, 2, 0, 0},
      {0, kTowerNormal, 1, 2, kFlagTowerTap, 250000},
  };
  for (const Case& c : cases) {
    // The cases use a tower at distance 0 from the origin; the failure message names the distance,
    // state and team of the failing case.
    EXPECT_EQ(Rules::TowerRange(c.distance, 0, c.state, c.towerTeam, 0, 0, c.team, c.flags),
              c.expected)
        << c.distance << " " << c.state << " " << c.team;
  }
}

TEST_F(TowerListTest, RangeFollowsChangedGameValues) {
  EXPECT_EQ(Rules::TowerRange(50000, 0, kTowerNormal, 1, 0, 0, 1, 0), 5);
  gValues.tower_power = 2000;  // the server sent a new value
  // Doubling tower_power quadruples the result at 50000, from 5 to 20.
  EXPECT_EQ(Rules::TowerRange(50000, 0, kTowerNormal, 1, 0, 0, 1, 0), 20);
  gValues.tower_range = 100;
  // With tower_range cut to 100, the same distance lies out of range.
  EXPECT_EQ(Rules::TowerRange(50000, 0, kTowerNormal, 1, 0, 0, 1, 0), 0);
}

TEST_F(TowerListTest, ANewTowerGivesNothingUntilItsTimeHasRun) {
  gValues.tower_time = 2;
  // A state of 0 in the word gives a normal tower of team 1; creation also adds its record to the
  // list.
  const int32_t id = World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, word(0, 1), 1);
  ASSERT_NE(id, -1);
  ASSERT_EQ(TowerList::Count(), 1);
  EXPECT_EQ(TowerList::CountForTeam(1), 1);
  // With tower_time 2 the activation comes after 240 ticks, so one tick short of that the tower
  // still gives no power.
  runTicks(2 * 120 - 1);
  EXPECT_EQ(TowerList::Power(50000, 0, 1, 0, false), 0);
  runTicks(1);
  EXPECT_EQ(TowerList::Power(50000, 0, 1, 0, false), 5);
  // Activation marks team 1's towers as changed.
  EXPECT_TRUE(TowerList::Changed(1));
  auto* tower = static_cast<TowerUnit*>(object(id));
  EXPECT_EQ(tower->active, 1) << "the record told its tower";
  // Passing true adds the team's base_power to the towers' sum.
  EXPECT_EQ(TowerList::Power(50000, 0, 1, 0, true), 5 + gValues.base_power);
}

TEST_F(TowerListTest, The129thTowerIsNotRegistered) {
  // The list is filled to kTowerRecordCapacity with ids 1000 upward.
  for (int32_t i = 0; i < kTowerRecordCapacity; ++i) TowerList::Add(1000 + i, i * 10, 0, word(0, 1));
  EXPECT_EQ(TowerList::Count(), kTowerRecordCapacity);
  // An Add past the capacity is dropped, leaving the count unchanged and the id unknown.
  TowerList::Add(2000, 0, 0, word(0, 1));
  EXPECT_EQ(TowerList::Count(), kTowerRecordCapacity);
  EXPECT_EQ(TowerList::Find(2000), nullptr);
  TowerList::Remove(1000);
  // Only the first Remove takes a record away, so the count drops by one.
  TowerList::Remove(1000);  // logged, nothing else
  EXPECT_EQ(TowerList::Count(), kTowerRecordCapacity - 1);
}

TEST_F(TowerListTest, InfluenceIsCappedPerTeamAndScaled) {
  TowerList::Add(1, 0, 0, word(kTowerMega, 1));
  TowerList::Add(2, 0, 0, word(kTowerNormal, 1));
  TowerList::Add(3, 50000, 0, word(kTowerNormal, 2));
  TowerList::Add(4, 90000, 0, word(kTowerNormal, 3));  // not active
  activateAll();
  // Tower 4 is made inactive again after activateAll, so team 3 gets nothing.
  TowerList::Find(4)->active = 0;
  int32_t out[4];
  // out is indexed by team, so entries 1 to 3 are read.
  TowerList::Influence(0, 0, out);
  EXPECT_EQ(out[1], 100) << "capped at 1000 before scaling";
  EXPECT_EQ(out[2], 0) << "5 / 10";
  EXPECT_EQ(out[3], 0);
  // 3000 from team 2's tower its sum reaches the cap, and scaled down by 10 gives 100.
  TowerList::Influence(50000 + 3000, 0, out);
  EXPECT_EQ(out[2], 100);

  // In a network game the bases are permanent mega sources.
  clock.multiplayer = true;
  gValues.RED_BASE_X = 200000;
  gValues.RED_BASE_Z = 200000;
  TowerList::Influence(200000 + 50000, 200000, out);
  // The red base 50000 away counts for team 1 as a mega source: twice the normal 5 makes 10, and
  // 10 divided by 10 leaves 1.
  EXPECT_EQ(out[1], 1) << "2 x 5, divided by 10";
}

TEST_F(TowerListTest, ApplyChangesActiveTowersOfTheTeamInRange) {
  gValues.megaize_radius = 100;  // 2800 units
  gValues.tower_health = 100;
  const int32_t near = World::CreateEntity(E_TOWER, 0, -1, 1000, 0, 0, 0, 0, 0, -1, word(0, 1), 1);
  const int32_t far = World::CreateEntity(E_TOWER, 0, -1, 5000, 0, 0, 0, 0, 0, -1, word(0, 1), 1);
  const int32_t enemy = World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, word(0, 2), 2);
  // Apply changes only active towers, so before activateAll it reports 0 changed.
  EXPECT_EQ(TowerList::Apply(1, 0, 0, 1), 0) << "nothing is active yet";
  activateAll();
  // Module 1 applied at the origin for team 1 turns one tower mega: the one 1000 away lies within
  // the 2800 units, the one 5000 away does not, and team 2's is skipped.
  EXPECT_EQ(TowerList::Apply(1, 0, 0, 1), 1);
  EXPECT_EQ(TowerList::Find(near)->state, kTowerMega);
  EXPECT_EQ(TowerList::Find(far)->state, kTowerNormal);
  EXPECT_EQ(TowerList::Find(enemy)->state, kTowerNormal);
  // The mega tower's unit doubles its maximum hull over tower_health.
  EXPECT_EQ(static_cast<TowerUnit*>(object(near))->maxHull, 2 * gValues.tower_health);
  EXPECT_EQ(TowerList::Apply(1, 0, 0, 1), 0) << "mega takes only normal towers";
  EXPECT_EQ(TowerList::Apply(4, 0, 0, 1), 0) << "no such module";
}

TEST_F(TowerListTest, ShieldTowersRegainTheirShield) {
  gValues.tower_shield = 100;
  gValues.tower_regen = 30;
  TowerList::Add(1, 0, 0, word(kTowerShield, 1));
  TowerList::Add(2, 0, 0, word(kTowerNormal, 1));
  TowerList::Find(1)->shield = 50;
  TowerList::Find(2)->shield = 50;
  // A shield tower regains tower_regen per call up to tower_shield: 50 goes to 80, then is held at
  // 100. A normal tower keeps its 50.
  TowerList::RegenAll();
  EXPECT_EQ(TowerList::Find(1)->shield, 80);
  TowerList::RegenAll();
  EXPECT_EQ(TowerList::Find(1)->shield, 100);
  EXPECT_EQ(TowerList::Find(2)->shield, 50);
}

TEST_F(TowerListTest, NearCountsPendingTowerDropsToo) {
  TowerList::Add(1, 0, 0, word(0, 1));
  // The query for team 1 with radius 1000 counts a tower exactly 1000 away, so the edge is
  // inclusive.
  EXPECT_TRUE(TowerList::AnyNear(1, {1000, 0, 0}, 1000));
  EXPECT_FALSE(TowerList::AnyNear(2, {1000, 0, 0}, 1000));
  // AnyWithin takes the radius squared as a float and has no team.
  EXPECT_TRUE(TowerList::AnyWithin(999, 0, 1000.0f * 1000.0f));
  DropRequests::Init();
  PhysicalObject raven;
  RavenRecord* r = DropRequests::CreateDropRequest(1, 5, &raven);
  // The drop request's first slot carrying a tower at x 20000 counts as a tower of the request's
  // team.
  r->slots[0].type = E_TOWER;
  r->slots[0].x = 20000;
  // 500 from the pending drop, only it is near; from x 500 a radius of 30000 reaches both the
  // placed tower and the drop.
  EXPECT_EQ(TowerList::CountNear(1, {20500, 0, 0}, 1000), 1);
  EXPECT_EQ(TowerList::CountNear(1, {500, 0, 0}, 30000), 2);
  DropRequests::Shutdown();
}

}  // namespace
