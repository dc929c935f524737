/*
 * Tests raven drop requests in a world fixture with flat ground and a tower spacing of 400. The
 * tests cover tower spacing, which raven gets a request, the slot limit, the order requests are
 * visited and what acknowledgement accepts, and removal of a raven's markers along with it. SetUp
 * brings up timed messages and the ground before DropRequests, and TearDown takes them down in
 * reverse.
 */
#include <gtest/gtest.h>

#include "client/core/timed_messages.h"
#include "client/sim/aircraft_ground.h"
#include "client/sim/drop_requests.h"
#include "world_fixture.h"

namespace {

class DropRequestsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TimedMessages::Init();
    AircraftGround flat;
    // Both ground queries answer 0, so every point is level ground at height 0.
    flat.heightAt = [](int32_t, int32_t) { return 0; };
    flat.minOverRect = [](int32_t, int32_t, int32_t, int32_t) { return 0; };
    setAircraftGround(flat);
    DropRequests::Init();
    gValues.tower_spacing = 400;
  }
  void TearDown() override {
    DropRequests::Shutdown();
    setAircraftGround(AircraftGround{});
    TimedMessages::Shutdown();
    WorldTest::TearDown();
  }
  // Creates a team's raven at (x, 0, 0) and returns it as an AircraftUnit, whose drops record the
  // tests drive.
  AircraftUnit* raven(int32_t x, int32_t team = 1) {
    const int32_t id = World::CreateEntity(E_RAVEN, 0, -1, x, 0, 0, 0, 0, 0, -1, 0, team);
    return static_cast<AircraftUnit*>(static_cast<Unit*>(object(id)));
  }
};

// The first tower is queued at 100000. Another at 3 × 400 = 1200 from it is refused, while one at
// 5 × 400 = 2000 is accepted. Type 40 at the same point is accepted. The pending count of 3 shows
// every accepted check also queued a request, and the refused ones queued nothing.
TEST_F(DropRequestsTest, SpacingOfTowerRequests) {
  AircraftUnit* r = raven(0);
  ASSERT_NE(r->drops, nullptr);
  ASSERT_TRUE(DropRequests::CheckDropPoint(E_TOWER, 1, -1, {100000, 0, 0}));
  EXPECT_FALSE(DropRequests::CheckDropPoint(E_TOWER, 1, -1, {100000 + 3 * 400, 0, 0}))
      << "three spacings from a pending tower";
  EXPECT_TRUE(DropRequests::CheckDropPoint(E_TOWER, 1, -1, {100000 + 5 * 400, 0, 0}));
  EXPECT_TRUE(DropRequests::CheckDropPoint(40, 1, -1, {100000, 0, 0})) << "modules may share";
  EXPECT_TRUE(DropRequests::CheckDropPoint(E_TOWER, 2, -1, {100000, 0, 0}) == false)
      << "team 2 has no raven";
  EXPECT_EQ(r->drops->pending, 3);
}

// The ravens stand at 10000 and 25000, so the nearer one wins while idle. Giving it a current
// request passes the choice to the other, and a team with no raven gets null.
TEST_F(DropRequestsTest, TheNearestFreeRavenWinsUnlessBusy) {
  AircraftUnit* nearRaven = raven(10000);
  AircraftUnit* farRaven = raven(25000);
  EXPECT_EQ(DropRequests::FindRaven(1, {0, 0, 0}), nearRaven->drops);
  nearRaven->drops->current = 0;  // already flying to a request: 30000
  EXPECT_EQ(DropRequests::FindRaven(1, {0, 0, 0}), farRaven->drops);
  EXPECT_EQ(DropRequests::FindRaven(3, {0, 0, 0}), nullptr);
}

// Fills every slot with type 40 at distinct points. The next request is refused and leaves pending
// unchanged.
TEST_F(DropRequestsTest, The101stRequestIsRefused) {
  AircraftUnit* r = raven(0);
  for (int32_t i = 0; i < kDropSlots; ++i) {
    ASSERT_TRUE(DropRequests::AddRequest(r->drops, 40, -1, {i * 1000, 0, 0})) << i;
  }
  EXPECT_FALSE(DropRequests::AddRequest(r->drops, 40, -1, {0, 0, 0}));
  EXPECT_EQ(r->drops->pending, kDropSlots);
}

// The first request becomes current at once and sets the raven's target and hasGoal. Acknowledging
// a slot that is not current, or an index out of range either way, changes nothing. Acknowledging
// the current slot with the raven on the spot delivers a module, and the next current slot is the
// one nearest the raven.
TEST_F(DropRequestsTest, VisitsNearestFirstAndIgnoresOtherAcknowledgements) {
  AircraftUnit* r = raven(0);
  RavenRecord* rec = r->drops;
  DropRequests::AddRequest(rec, 40, -1, {50000, 0, 0});
  EXPECT_EQ(rec->current, 0) << "the first request is picked at once";
  DropRequests::AddRequest(rec, 41, -1, {90000, 0, 0});
  DropRequests::AddRequest(rec, 42, -1, {60000, 0, 0});
  EXPECT_EQ(r->target.x, 50000) << "the raven was sent there";
  EXPECT_EQ(r->hasGoal, 1);

  DropRequests::Acknowledge(rec, 0, 2, 0);  // not the current one
  EXPECT_EQ(rec->pending, 3);
  DropRequests::Acknowledge(rec, 0, 500, 0);  // out of range
  DropRequests::Acknowledge(rec, 0, -7, 0);
  EXPECT_EQ(rec->pending, 3);

  r->position = {50000, 0, 0};
  const int32_t modules = World::Modules()->count();
  DropRequests::Acknowledge(rec, 0, 0, 0);
  EXPECT_EQ(rec->pending, 2);
  EXPECT_EQ(World::Modules()->count(), modules + 1) << "delivered on the ground";
  EXPECT_EQ(rec->current, 2) << "60000 is nearer than 90000";
  r->position = {60000, 0, 0};
  DropRequests::Acknowledge(rec, 0, 2, 0);
  EXPECT_EQ(rec->current, 1);
  // IntDistanceXZ is a 3-4-5 triangle here (30000, 40000 gives 50000); a 4e9 span saturates at
  // INT_MAX.
  EXPECT_EQ(IntDistanceXZ({0, 0, 0}, {30000, 0, 40000}), 50000);
  EXPECT_EQ(IntDistanceXZ({-2000000000, 0, 0}, {2000000000, 0, 0}), 2147483647) << "saturates";
}

// The player team matches the raven's team, so markers are made for its requests, at least two
// effects each. Destroying the raven removes its record after one update, and its markers are gone
// after three more.
TEST_F(DropRequestsTest, MarkersGoWithTheirRaven) {
  gPlayerTeam = 1;
  AircraftUnit* r = raven(0);
  DropRequests::AddRequest(r->drops, 40, -1, {50000, 0, 0});
  DropRequests::AddRequest(r->drops, 41, -1, {90000, 0, 0});
  const int32_t effects = World::Effects()->count();
  EXPECT_GE(effects, 4) << "a marker pair for each request";
  Effect* marker = r->drops->slots[1].marker.First();
  ASSERT_NE(marker, nullptr);
  IdRegistry::SendToId(r->id, MSG_DESTROY, -2);
  World::UpdateAll();
  EXPECT_EQ(DropRequests::Records()->count(), 0);
  for (int i = 0; i < 3; ++i) World::UpdateAll();
  EXPECT_EQ(World::Effects()->count(), 0) << "no marker is left behind";
}

}  // namespace
