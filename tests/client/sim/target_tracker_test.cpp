/*
 * Checks the target tracker's recompute interval, turn rate, optional pitch output and jitter, the
 * lead rule of AimLead::Update, and an EForce blast. TargetTracker::Start takes pointers to the
 * target, the own position, the heading out and an optional pitch out, then Update(holding) moves
 * them. The EForce fixture wires the message system, the id registry and an awareness table whose
 * alert answers with MSG_INRANGE for every added object, and logs each MSG_EDAMAGE its glow
 * handler receives. TearDown undoes these installs in reverse order.
 */
#include "client/sim/target_tracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/eforce.h"
#include "client/sim/physical_object.h"
#include "client/util/game_values.h"

namespace {

TEST(TargetTrackerTest, RecomputesAtItsInterval) {
  // Both a one-tick and a twenty-tick interval are run, so the tracked heading must change exactly
  // on the tick equal to the interval and not earlier.
  for (int32_t interval : {1, 20}) {
    WorldPoint own{0, 0, 0};
    WorldPoint target{0, 0, 10000};
    int32_t heading = 0;
    TargetTracker t;
    t.Init();
    EXPECT_EQ(t.turnRate, 20);
    // Start returns 10000, the distance to a target straight ahead on z, and the tracked heading
    // starts at 0.
    EXPECT_EQ(t.Start(&target, &own, &heading, nullptr, 0, interval, 0, 0, 0, nullptr, 0), 10000);
    EXPECT_EQ(t.heading, 0);
    target = {10000, 0, 0};  // a quarter turn away
    int32_t changedAt = -1;
    // The loop stops at the first tick the tracked heading reads 1024, so changedAt holds the tick
    // of the recompute, or -1 if it never came within 20 ticks.
    for (int32_t tick = 1; tick <= 20 && changedAt < 0; ++tick) {
      t.Update(true);
      if (t.heading == 1024) changedAt = tick;
    }
    EXPECT_EQ(changedAt, interval);
    // After the recompute the output heading is 1024 at once, with no turning at the rate, because
    // Update was called holding.
    EXPECT_EQ(heading, 1024);  // holding sets it at once
  }
}

TEST(TargetTrackerTest, TurnsAtItsRateAndLeavesAMissingPitchAlone) {
  WorldPoint own{0, 0, 0};
  // The target is 10000 along x and 10000 up (negative y), so the bearing is a quarter turn and
  // the pitch 45 degrees.
  WorldPoint target{10000, -10000, 0};
  int32_t heading = 0;
  TargetTracker t;
  t.Init();
  // The turn rate of 30 is passed here, and the pitch out is null.
  t.Start(&target, &own, &heading, nullptr, 30, 1, 0, 0, 0, nullptr, 0);
  // Not holding, the output heading moves only 30 units toward the wanted 1024, so the tracker has
  // not locked.
  t.Update(false);
  EXPECT_EQ(heading, 30);
  EXPECT_EQ(t.lock, 0);   // still turning
  EXPECT_EQ(t.pitch, 0);  // no pitch out: never computed
  int32_t pitch = 0;
  // With a pitch out given, Start computes the pitch: a rise of 10000 over a run of 10000 is 45
  // degrees, 512 on the 4096-unit circle.
  t.Start(&target, &own, &heading, &pitch, 0, 1, 0, 0, 0, nullptr, 0);
  EXPECT_EQ(t.pitch, 512);  // 45 degrees up
  // Holding copies the tracked pitch to the output.
  t.Update(true);
  EXPECT_EQ(pitch, 512);
}

TEST(TargetTrackerTest, JitterOnlyWhenNotHolding) {
  WorldPoint own{0, 0, 0};
  WorldPoint target{0, 0, 10000};
  JitterTable jitter;
  // Every one of the 1024 offsets is 5, so any draw from the table adds exactly 5.
  for (int32_t i = 0; i < 1024; ++i) jitter.offsets[i] = 5;
  int32_t heading = 0, pitch = 0;
  TargetTracker t;
  t.Init();
  // The target is straight ahead, so the tracked heading and pitch stay 0 and any change seen
  // below comes from the jitter.
  t.Start(&target, &own, &heading, &pitch, 100, 1, 0, 0, 0, &jitter, 0);
  // Holding draws nothing from the table: the heading stays 0 and the table index stays 0.
  t.Update(true);
  EXPECT_EQ(heading, 0);
  EXPECT_EQ(jitter.index, 0);
  // Not holding adds one offset to the heading and one to the pitch, which advances the index by
  // two.
  t.Update(false);
  EXPECT_EQ(heading, 5);
  EXPECT_EQ(pitch, 5);
  EXPECT_EQ(jitter.index, 2);
}

TEST(TargetTrackerTest, AimLeadConditions) {
  const WorldPoint own{0, 0, 0};
  WorldPoint aimed{0, 0, 0};
  FireRecord r;
  // The record aims from the origin with a muzzle speed of 500, writing its lead into aimed.
  r.Init(&own, 500, &aimed);
  const int32_t direction[3] = {10, 0, 0};
  const WorldPoint far{0, 0, 4000};       // 8 ticks of flight
  // A turn of 5 is too small, so aimed is left alone.
  AimLead::Update(r, far, direction, 5);  // too little turn
  EXPECT_EQ(aimed.x, 0);
  // A turn of 10 qualifies, but a lead is written only on the second qualifying call.
  AimLead::Update(r, far, direction, 10);  // first call of two
  EXPECT_EQ(aimed.x, 0);
  // The turn's sign does not matter: -10 completes the pair. With 4000 over 500 giving 8 ticks of
  // flight, the lead is 10 times 8, so aimed.x becomes 80 and aimed.z stays at the target's 4000.
  AimLead::Update(r, far, direction, -10);
  EXPECT_EQ(aimed.x, 80);
  EXPECT_EQ(aimed.z, 4000);
  // Under 4 ticks of flight there is no new lead.
  r.Init(&own, 500, &aimed);
  // At 1500 the flight is 3 ticks at a speed of 500, below the 4-tick minimum.
  const WorldPoint near{0, 0, 1500};
  AimLead::Update(r, near, direction, 10);
  AimLead::Update(r, near, direction, 10);
  EXPECT_EQ(aimed.x, 0);
  // A muzzle speed of 0 leads nothing.
  r.Init(&own, 0, &aimed);
  AimLead::Update(r, far, direction, 10);
  AimLead::Update(r, far, direction, 10);
  EXPECT_EQ(aimed.x, 0);
}

class EForceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameValues();
    MessageSystem::Init();
    IdRegistry::Init();
    MessageSystem::setHandler(MSG_GLOW, &receive);
    // Only the fifth entry, the area alert, does anything; the other awareness calls are no-ops
    // that report nothing.
    static const AwarenessExports calls{
        [](Awareness*) {},
        [](Awareness*, int32_t, const PhysicalObject*, int64_t, int32_t) { return false; },
        [](const Awareness*) { return -1; }, [](const Awareness*) { return -1; }, &alert};
    // The table is static because InstallAwareness keeps the pointer until TearDown clears it.
    InstallAwareness(&calls);
    damage.clear();
  }
  void TearDown() override {
    InstallAwareness(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // The alert checks that the force searches with its declared radius and flags, then lends each
  // object in inRange to the sender through MSG_INRANGE. Which of them take damage is left to the
  // force.
  static void alert(int32_t handle, const WorldPoint&, int32_t radius, uint32_t flags, int32_t) {
    EXPECT_EQ(radius, EForce::kAlertRadius);
    EXPECT_EQ(flags, EForce::kSearchFlags);
    for (PhysicalObject* o : inRange)
      MessageSystem::Send(handle, MSG_INRANGE, reinterpret_cast<MsgWord>(o), 0);
  }
  // Every added object is registered with MSG_GLOW, so its messages arrive here; a[2] of an
  // MSG_EDAMAGE is logged as the damage amount against the object's id.
  static MsgWord receive(void* object, int32_t kind, const MsgArgs& a) {
    if (kind == MSG_EDAMAGE) {
      damage.push_back({static_cast<PhysicalObject*>(object)->id, static_cast<int32_t>(a[2])});
    }
    return 0;
  }
  // Each added object gets a message handle and a registry id, and is then reported in range
  // whatever its distance.
  void add(PhysicalObject& o, int32_t type, WorldPoint at) {
    o.type = type;
    o.position = at;
    o.handle = MessageSystem::Register(MSG_GLOW, &o);
    o.id = IdRegistry::Add(0, o.handle, type);
    inRange.push_back(&o);
  }
  // The inline statics are shared by the static callbacks, so each test clears them before use.
  static inline std::vector<PhysicalObject*> inRange;
  static inline std::vector<std::pair<int32_t, int32_t>> damage;
};

TEST_F(EForceTest, DamagesEverythingInRange) {
  inRange.clear();
  PhysicalObject building, tank, farTank;
  add(building, E_XMESH, {50000, 0, 0});
  add(tank, E_HTANK, {0, 0, 0});
  add(farTank, E_HTANK, {20000, 0, 0});
  { EForce force(7, E_MORTAR, WorldPoint{0, 0, 0}, 0, WorldPoint{0, 0, 0}, 0); }
  // The force is built and destroyed inside the block above. The building 50000 away takes 1000,
  // the tank at the centre takes 5800, and the tank 20000 away takes nothing, in that order.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{building.id, 1000}, {tank.id, 5800}};
  EXPECT_EQ(damage, expected);
  // Only the three objects' handles remain, so the force released its own when it was destroyed.
  EXPECT_EQ(MessageSystem::inUseCount(), 3);  // the force is gone again
}

}  // namespace
