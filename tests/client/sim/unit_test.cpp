/*
 * Checks units in the world: when modules appear and whom they ignore, quiet and loud destruction,
 * halt reports, grid-entry contact, per-kind behaviour (defences, turrets, towers, elevators, city
 * objects, aircraft, dropships, engine sound), city-building binding, the hand's strikes, the
 * scoring of a set-off charge, ground tilt and more. UnitTest adds timed messages, reset city
 * chains and a test clock to the world fixture, and step() runs one frame in order: tick, timed
 * messages, world update. AircraftTest installs flat ground at height 0, and HandTest installs an
 * awareness whose area alert lends gInRange's objects. Global values such as gCityNumber and
 * gValues are restored by the tests that change them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/core/city_link.h"
#include "client/core/client_services.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/timed_messages.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/aircraft_ground.h"
#include "client/sim/awareness_link.h"
#include "client/sim/city_buildings.h"
#include "client/sim/city_buildings_entry.h"
#include "client/sim/city_world_entry.h"
#include "client/sim/effect.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/handg.h"
#include "client/sim/perf_stats.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/projectile.h"
#include "client/sim/tower_list.h"
#include "client/sim/unit.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"
#include "world_fixture.h"

// The platform meshes' header shares polygon flag names with the model
// header this test loads the car with.
namespace PlatformMeshes {
// Declared alone so that the elevator ride test can call it at its end.
void Clear();
}  // namespace PlatformMeshes

namespace {

class UnitTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TimedMessages::Init();
    ResetCityChains();
    setClientServices(&clock);
  }
  void TearDown() override {
    TimedMessages::Shutdown();
    setClientServices(nullptr);
    WorldTest::TearDown();
  }
  // One step as the frame makes it: the clock, the timed messages, the world.
  void step() {
    ++clock.ticks;
    TimedMessages::DeliverDue();
    World::UpdateAll();
  }
  TestClock clock;
  template <class T>
  T* unit(int32_t id) {
    // object gives a PhysicalObject pointer, so the cast goes through Unit first; a missing id
    // stays a null pointer through both casts.
    return static_cast<T*>(static_cast<Unit*>(object(id)));
  }
};

TEST_F(UnitTest, ModulesReleasedTogetherAppearEightTicksApart) {
  int32_t ids[12];
  // Twelve modules of subtype 40 are made together, all waiting for release.
  for (int32_t& id : ids) id = make(E_MODULE, 40);
  // The -2 in the third argument creates a placed module, which shows at once instead of waiting
  // its turn.
  const int32_t placed = World::CreateEntity(E_MODULE, 40, -2, 0, 0, 0, 0, 0, 0, -1, 0, 1);
  int32_t seen[12];
  for (int32_t& s : seen) s = -1;
  for (int32_t tick = 1; tick <= 100; ++tick) {
    World::UpdateAll();
    if (tick == 1) {
      EXPECT_TRUE(unit<Unit>(placed)->Visible()) << "a placed module at once";
    }
    for (int i = 0; i < 12; ++i) {
      if (seen[i] < 0 && unit<Unit>(ids[i])->Visible()) seen[i] = tick;
    }
  }
  // Each released module appears 8 ticks after the one before it, so the eleven gaps span 88
  // ticks.
  for (int i = 1; i < 12; ++i) EXPECT_EQ(seen[i] - seen[i - 1], 8) << i;
  EXPECT_EQ(seen[11] - seen[0], 88);
}

TEST_F(UnitTest, AModuleIgnoresItsOwnerForSixteenTicks) {
  const int32_t owner = make(E_HTANK);
  const int32_t id = World::CreateEntity(E_MODULE, 40, -2, 0, 0, 0, 0, 0, 0, owner, 0, 1);
  Unit* m = unit<Unit>(id);
  World::UpdateAll();
  // 163 and 131 differ only in the bit 32. A placed module has it from the start, while a thrown
  // one lacks it until age 16.
  EXPECT_EQ(m->motionFlags, 163u) << "placed modules keep their flags";
  // A speed of 10 and a -1 placement make a thrown module with an owner.
  const int32_t thrown = World::CreateEntity(E_MODULE, 40, -1, 0, 0, 0, 0, 0, 10, owner, 0, 1);
  Unit* t = unit<Unit>(thrown);
  while (t->age < 1) World::UpdateAll();
  EXPECT_EQ(t->motionFlags, 131u);
  while (t->age < 16) World::UpdateAll();
  EXPECT_EQ(t->motionFlags, 163u);
}

TEST_F(UnitTest, DestroyWithMinusTwoRemovesQuietly) {
  const int32_t hitsBefore = ObjectFx::HitsPlayed();
  const int32_t a = make(E_MINE1);
  const int32_t b = make(E_MINE1);
  // A destroy argument of -2 removes the mine with no hit effect, while 7 plays exactly one.
  IdRegistry::SendToId(a, MSG_DESTROY, -2);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 0);
  IdRegistry::SendToId(b, MSG_DESTROY, 7);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 1);
  World::UpdateAll();
  // Both mines are gone from the registry only after the next world update.
  EXPECT_EQ(object(a), nullptr);
  EXPECT_EQ(object(b), nullptr);
}

// A destroyed unit is already marked dead when its destruction effect runs;
// its shockwave and flash fragments show all the same.
TEST_F(UnitTest, DestroyedUnitsBurst) {
  // Counts matching types in both the effect list and the debris list, since a burst's parts may
  // go to either.
  const auto count = [](int32_t type) {
    int32_t n = 0;
    for (Effect* e = World::Effects()->head(); e; e = PooledList<Effect>::after(e)) n += e->type == type;
    for (Debris* d = World::DebrisList()->head(); d; d = PooledList<Debris>::after(d))
      n += d->type == type;
    return n;
  };
  struct Case {
    int32_t type, subtype, shockwave, fragments;
  };
  // A bomb module bursts with the large shockwave and 12 flash fragments; the tank and the mine
  // give the small shockwave and 4.
  for (const Case c : {Case{E_HTANK, 0, E_SMALLSHOCKWAVE, 4}, Case{E_MINE1, 0, E_SMALLSHOCKWAVE, 4},
                       Case{E_MODULE, M_BOMB, E_SHOCKWAVE, 12}}) {
    const int32_t shocks = count(c.shockwave), fragments = count(E_FLASHFRAG);
    IdRegistry::SendToId(make(c.type, c.subtype), MSG_DESTROY, 7);
    EXPECT_EQ(count(c.shockwave) - shocks, 1) << c.type;
    EXPECT_EQ(count(E_FLASHFRAG) - fragments, c.fragments) << c.type;
  }
}

TEST_F(UnitTest, OnlyUnitsLaunchedMovingReportWhereTheyStop) {
  clock.multiplayer = true;
  const int32_t standing = make(E_MINE1);
  // The 30 in the ninth argument launches this mine moving. The standing one is made at rest, so
  // only the moving one announces itself on halting in a network game.
  const int32_t thrown = World::CreateEntity(E_MINE1, 0, -1, 0, 0, 0, 0, 0, 30, -1, 0, 1);
  recorder.calls.clear();
  object(standing)->OnHalt();
  EXPECT_EQ(recorder.count("Net::AnnounceUpdate"), 0);
  object(thrown)->OnHalt();
  EXPECT_EQ(recorder.count("Net::AnnounceUpdate"), 1);
}

TEST_F(UnitTest, GridEntryCollideTable) {
  PhysicalObject owner;
  owner.position = {0, 0, 0};
  GridEntry e;
  e.object = &owner;
  // The entry is 1000 in radius and reaches 500 above its owner; a negative y is upward, which is
  // why y -600 lies above the top.
  e.radius = 1000;
  e.top = 500;
  e.bottom = 0;
  struct Case {
    int32_t x, y;
    bool repeat;
    int32_t reaction;
    bool hit;
    int32_t collided;
    bool marked;
  };
  // A hit sets collided and marks the entry as the collider. Within half a radius more, 1400 here,
  // the mover is only marked; at 1500 it is not marked. With repeat set the hit radius drops to an
  // eighth, 125, so 150 is only near while 100 hits.
  const Case cases[] = {
      {900, -100, false, 0, true, 1, true},    // inside
      {1400, -100, false, 0, false, 0, true},  // near: within half a radius more
      {1500, -100, false, 0, false, 0, false}, // half a radius out
      {900, -600, false, 0, false, 0, false},  // above the top
      {150, -100, true, 0, false, 0, true},    // repeat: an eighth of the radius, then near
      {100, -100, true, 0, true, 1, true},
  };
  for (const Case& c : cases) {
    PhysicalObject mover;
    mover.position = {c.x, c.y, 0};
    e.reaction = c.reaction;
    EXPECT_EQ(e.Collide(mover, c.repeat), c.hit) << c.x << " " << c.y;
    EXPECT_EQ(mover.collided, c.collided) << c.x;
    EXPECT_EQ(mover.collider == &e, c.marked) << c.x;
  }
  // A reaction reaches movers that accept it within 1.5 radii, overlap or not.
  static int reactions = 0;
  // The installed hook is saved and put back after the reaction checks.
  const ContactReaction installed = contactReaction();
  setContactReaction([](PhysicalObject&, int32_t, PhysicalObject*, bool, int32_t, int32_t) {
    ++reactions;
  });
  // Setting a reaction widens the entry by 100 each way: the top becomes 600 and the bottom -100.
  e.SetReaction(3);
  EXPECT_EQ(e.top, 600);
  EXPECT_EQ(e.bottom, -100);
  e.SetReaction(4);
  EXPECT_EQ(e.reaction, 3) << "only the first reaction";
  PhysicalObject mover;
  mover.motionFlags = kMotionAcceptsReaction;
  // 1400 across lies within 1.5 radii, so the reaction fires although the mover, 5000 up, does not
  // overlap and no hit is reported.
  mover.position = {1400, -5000, 0};
  EXPECT_FALSE(e.Collide(mover, false));
  EXPECT_EQ(reactions, 1);
  // 1600 across lies beyond 1.5 radii, so no further reaction fires.
  mover.position = {1600, 0, 0};
  e.Collide(mover, false);
  EXPECT_EQ(reactions, 1);
  setContactReaction(installed);
  // Standing on it.
  mover.position = {1090, -100, 0};
  // At 1090 across the mover stands on the entry and its collision top becomes -600, the widened
  // top above the owner; at 1110 it does not.
  EXPECT_TRUE(e.StandOn(mover));
  EXPECT_EQ(mover.collisionTop, -600);
  mover.position = {1110, -100, 0};
  EXPECT_FALSE(e.StandOn(mover));
}

// Kinds

TEST_F(UnitTest, DefenceMuzzlesCycle) {
  struct Case {
    int32_t type;
    int32_t expected[9];
  };
  // An air defence steps through muzzles 1 to 8 and wraps, a dual defence alternates 1 and 2, and
  // a base defence always uses 1.
  const Case cases[] = {{E_AIRD, {2, 3, 4, 5, 6, 7, 8, 1, 2}},
                        {E_DUALD, {2, 1, 2, 1, 2, 1, 2, 1, 2}},
                        {E_BASED, {1, 1, 1, 1, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    DefenceUnit* d = unit<DefenceUnit>(make(c.type));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->muzzle, 1);
    for (int32_t shot = 0; shot < 9; ++shot) {
      // Each shot advances the muzzle before the new value is compared, so the first expected
      // value is the muzzle after one shot.
      d->AdvanceMuzzle();
      EXPECT_EQ(d->muzzle, c.expected[shot]) << c.type << " shot " << shot;
    }
  }
}

// Defences and vehicles give their shots the flag that doubles their
// lifetimes; modules and mines fire nothing.
TEST_F(UnitTest, DefencesAndVehiclesKeepTheLongShotFlagWord) {
  for (const int32_t type : {E_MONOD, E_HTANK, E_MINE1}) {
    const PhysicalObject* u = object(make(type));
    ASSERT_NE(u, nullptr);
    // Mines carry no module flags; the defence and the tank carry exactly kModuleFlagLongShots.
    EXPECT_EQ(u->moduleFlags, type == E_MINE1 ? 0u : kModuleFlagLongShots) << type;
  }
}

TEST_F(UnitTest, TurretPitchStaysInTheGunsRange) {
  // The allowed pitch runs from 3986 up through the wrap to 796. 2000 is nearer 796 and 3000
  // nearer 3986, so each is clamped to its nearer limit; -100 wraps to 3996, which lies inside.
  EXPECT_EQ(VehicleUnit::ClampTurretPitch(2000), 796);
  EXPECT_EQ(VehicleUnit::ClampTurretPitch(3000), 3986);
  EXPECT_EQ(VehicleUnit::ClampTurretPitch(500), 500);
  EXPECT_EQ(VehicleUnit::ClampTurretPitch(-100), 3996);
}

TEST_F(UnitTest, TowerStateChanges) {
  gValues.tower_health = 100;
  // The last but one argument, 1, is the tower's status word: a normal tower of team 1.
  TowerUnit* t = unit<TowerUnit>(World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, 1, 1));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->State(), kTowerNormal);
  // The MSG_CHANGE argument selects the change: 1 turns the tower mega, doubling the maximum hull
  // over tower_health (100 to 200) and setting the beam offset.
  IdRegistry::SendToId(t->id, MSG_CHANGE, 1);
  EXPECT_EQ(t->State(), kTowerMega);
  EXPECT_EQ(t->maxHull, 200);
  EXPECT_EQ(t->beamOffset, -2020);
  IdRegistry::SendToId(t->id, MSG_CHANGE, 2);
  EXPECT_EQ(t->maxHull, 400) << "four times in the mega state";
  // 0 turns it into a leech with glow step 10, and 2 then gives only twice tower_health, where in
  // the mega state it gave four times.
  IdRegistry::SendToId(t->id, MSG_CHANGE, 0);
  EXPECT_EQ(t->State(), kTowerLeech);
  EXPECT_EQ(t->glowStep, 10);
  IdRegistry::SendToId(t->id, MSG_CHANGE, 2);
  EXPECT_EQ(t->maxHull, 200);
  t->damage = 50;
  // 3 repairs the tower, clearing its damage.
  IdRegistry::SendToId(t->id, MSG_CHANGE, 3);
  EXPECT_EQ(t->damage, 0);
  // 5 makes it a shield tower; both the unit and its list record take the new state.
  IdRegistry::SendToId(t->id, MSG_CHANGE, 5);
  EXPECT_EQ(t->State(), kTowerShield);
  EXPECT_EQ(t->towerStatus & 3u, 1u) << "the team bits stay";
  EXPECT_EQ(TowerList::Find(t->id)->state, kTowerShield);
  // A damage message sets the tower flashing, and MSG_CHANGE_ACTIVE sets it active.
  IdRegistry::SendToId(t->id, MSG_DAMAGE, 1, 0, 1);
  EXPECT_EQ(t->flashing, 1);
  IdRegistry::SendToId(t->id, MSG_CHANGE_ACTIVE);
  EXPECT_EQ(t->active, 1);
  // The network's update brings the state word with it.
  IdRegistry::SendToId(t->id, MSG_UPDATE, 0, 0, 0, 0, 0, 0, (uint32_t{kTowerMega} << 30) | 1u);
  EXPECT_EQ(t->State(), kTowerMega);
  EXPECT_EQ(TowerList::Find(t->id)->state, kTowerMega);
}

TEST_F(UnitTest, ElevatorsMoveBetweenTheirStops) {
  // The elevator is created at y 3000 and, with a 0 in the last but one argument, its other stop
  // lies at 0.
  const int32_t id = World::CreateEntity(E_ELEVATOR, 0, -1, 0, 3000, 0, 0, 0, 0, -1, 0, 1);
  OutpostUnit* e = unit<OutpostUnit>(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->topStop, 0);
  EXPECT_EQ(e->bottomStop, 3000);
  // The speed comes from the stops: 10 for stops 3000 apart, so a run takes 300 ticks.
  EXPECT_EQ(e->elevatorSpeed, 10);
  World::UpdateAll();  // the first wait is over
  World::UpdateAll();
  // The first update ends the opening wait, and the second moves the car 10 up, from 3000 to 2990.
  EXPECT_EQ(e->position.y, 2990);
  for (int i = 0; i < 299; ++i) World::UpdateAll();
  EXPECT_EQ(e->position.y, 0);
  // Reaching the top stop leaves it in state 2, waiting.
  EXPECT_EQ(e->elevatorState, 2);
  for (int i = 0; i < 300; ++i) World::UpdateAll();
  EXPECT_EQ(e->position.y, 0) << "it waits 300 ticks at the stop";
  World::UpdateAll();
  World::UpdateAll();
  EXPECT_EQ(e->position.y, 10);

  // Stops 100 apart still arrive.
  OutpostUnit* slow =
      unit<OutpostUnit>(World::CreateEntity(E_ELEVATOR, 0, -1, 0, 100, 0, 0, 0, 0, -1, 0, 1));
  // Stops 100 apart get speed 1 instead of 0, so the car still moves.
  EXPECT_EQ(slow->elevatorSpeed, 1);
}

// A vehicle parked on an elevator's car stands on the car's top and rides
// it up to the top stop.
TEST_F(UnitTest, AFollowerOnAnElevatorRidesIt) {
  test_support::TempDir dir;
  // The box is 2000 wide and 200 tall, with its top face at 0 relative to its position.
  const std::vector<uint8_t> box = asset_writers::write3db(
      asset_writers::boxMesh(-1000, -200, -1000, 1000, 0, 1000, 0, {"LIFT"}));
  dir.write("LIFT.3DB", std::string(box.begin(), box.end()));
  slb_writer::ScopedResources resources(dir.str());
  Object3D car;
  car.LoadMesh("lift", 1, false);
  ASSERT_NE(car.GetLodMesh(0), nullptr);

  // The grid is set up before the elevator is created, so the elevator gets a grid entry.
  UnitGrid().Init();
  // Stops at 0 and -3000; the car's top is 200 above its position.
  OutpostUnit* lift =
      unit<OutpostUnit>(World::CreateEntity(E_ELEVATOR, 0, -1, 0, 0, 0, 0, 0, 0, -1, -3000, 1));
  ASSERT_NE(lift, nullptr);
  // The car model is assigned by hand, and the extents copied from it, before the grid entry is
  // set up.
  lift->model = &car;
  lift->extents = car.Extents();
  ASSERT_NE(lift->gridEntry, nullptr);
  lift->gridEntry->Init();
  // Reaction 1 lets movers that accept reactions ride the car.
  lift->gridEntry->SetReaction(1);
  EXPECT_EQ(lift->CollisionModel(), &car);
  EXPECT_EQ(unit<Unit>(make(E_MINE1))->CollisionModel(), nullptr)
      << "mines have no model to stand on";

  VehicleUnit* rider =
      unit<VehicleUnit>(World::CreateEntity(E_HTANK, 0, -1, 300, -200, 300, 0, 0, 0, -1, 0, 1));
  ASSERT_NE(rider, nullptr);
  int32_t highest = 0;
  for (int32_t tick = 0; tick < 320; ++tick) {
    step();
    highest = std::min(highest, rider->position.y);
    if (tick > 10) {
      // After the first ten ticks of settling, the rider must stay within 40 of the car's top and
      // keep the lift as its platform.
      ASSERT_NEAR(rider->position.y, lift->position.y - 200, 40) << tick;
      EXPECT_EQ(rider->platform, lift) << tick;
    }
  }
  EXPECT_EQ(lift->position.y, -3000);
  // The lift ends at its -3000 stop, and the rider's highest point is that stop minus the car's
  // 200.
  EXPECT_EQ(highest, -3200);
  // The car is a local Object3D, so the lift's pointer to it is cleared before it goes out of
  // scope.
  lift->model = nullptr;
  PlatformMeshes::Clear();
}

// The city load's objects: a platform between two points rides between
// their heights, smoke rings are emitters, fires effects, and the static
// car takes its hull and team.
TEST_F(UnitTest, TheCityLoadsObjectsGoToTheWorld) {
  const CityWorldExports& city = CityWorldEntry::Exports();
  // The platform is created as an ordinary elevator with the triplat subtype and the given
  // heading; its stops are -2000 and 0.
  OutpostUnit* platform = unit<OutpostUnit>(city.createElevator(E_ELEVATOR_TRIPLAT, 1024, 100, 0,
                                                                 200, -2000, 1));
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->type, E_ELEVATOR);
  EXPECT_EQ(platform->subtype, E_ELEVATOR_TRIPLAT);
  EXPECT_EQ(platform->heading, 1024);
  EXPECT_EQ(platform->topStop, -2000);
  EXPECT_EQ(platform->bottomStop, 0);
  const int32_t smoke = World::SmokeEmitters()->count();
  const int32_t effects = World::Effects()->count();
  // A black smoke ring becomes a smoke emitter, while a fire becomes an effect.
  city.createEffect(E_BLACKSMOKERING, 0, 800, 0);
  city.createEffect(E_FIRE, 0, 0, 0);
  EXPECT_EQ(World::SmokeEmitters()->count(), smoke + 1);
  EXPECT_EQ(World::Effects()->count(), effects + 1);
  const int32_t outposts = World::Outposts()->count();
  // The static car is added to the outpost list.
  city.createStatic(E_FRAILCAR, 20000, 0, 3);
  ASSERT_EQ(World::Outposts()->count(), outposts + 1);
}

TEST_F(UnitTest, TheCity16ChainFallsOnce) {
  const int32_t hitsBefore = ObjectFx::HitsPlayed();
  // The chain depends on the global city number, which is reset at the end so other tests do not
  // see city 16.
  gCityNumber = 16;
  int32_t ids[6];
  for (int32_t i = 0; i < 6; ++i) {
    // Ids 258 to 263 are requested and must be granted as given.
    ids[i] = World::CreateEntity(E_OUTPOST, 0, 258 + i, 0, 0, 0, 0, 0, 0, -1, 0, 1);
    ASSERT_EQ(ids[i], 258 + i);
  }
  // Destroying only 259 is enough: within 60 steps all six have fallen or been removed.
  IdRegistry::SendToId(259, MSG_DESTROY, 1);
  for (int i = 0; i < 60; ++i) step();
  int fallen = 0;
  for (int32_t id : ids) fallen += unit<Unit>(id) == nullptr || object(id)->alive == 0;
  EXPECT_EQ(fallen, 6);
  // Each link plays exactly one hit effect, so no link falls twice.
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 6) << "each falls once";
  gCityNumber = 0;
}

// Aircraft over flat ground at height 0.
class AircraftTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    SinCosTables::Build();
    AircraftGround flat;
    // Flat ground at height 0 for height queries and rectangle minimum queries; TearDown installs
    // an empty ground again.
    flat.heightAt = [](int32_t, int32_t) { return 0; };
    flat.minOverRect = [](int32_t, int32_t, int32_t, int32_t) { return 0; };
    setAircraftGround(flat);
  }
  void TearDown() override {
    setAircraftGround(AircraftGround{});
    UnitTest::TearDown();
  }
  AircraftUnit* craft(int32_t type = E_FIGHTER) {
    return unit<AircraftUnit>(make(type));
  }
};

TEST_F(AircraftTest, BrakingStopsAtASmallSpeed) {
  AircraftUnit* a = craft();
  a->route = 1;
  a->previousRoute = 1;
  a->target = {100000, 0, 0};
  a->vx = 0.0f;
  // vz is set so that its square is 0.25; a speed of 0.5 still brakes with negative thrust.
  a->vz = std::sqrt(0.25f);
  a->Steer();
  EXPECT_EQ(a->route, 1) << "0.25 still brakes";
  EXPECT_LT(a->thrust, 0.0);
  // At a squared speed of 0.24 braking ends: the route moves on and the thrust drops to 0.
  a->vz = std::sqrt(0.24f);
  a->Steer();
  EXPECT_NE(a->route, 1) << "0.24 takes the next step";
  EXPECT_EQ(a->thrust, 0.0);
}

// An empty dropship that arrives wanders off to a point anywhere within
// 200000 of the origin on both axes.
TEST_F(AircraftTest, AnEmptyDropshipWandersOverTheWholeRange) {
  AircraftUnit* ship = craft(E_DROPSHIP);
  int32_t lo[2] = {0, 0};
  int32_t hi[2] = {0, 0};
  // Two hundred arrivals must all land within 200000 on both axes, and some must pass 150000 each
  // way, so the whole range is used.
  for (int i = 0; i < 200; ++i) {
    ship->Arrive();
    const int32_t xz[2] = {ship->target.x, ship->target.z};
    for (int k = 0; k < 2; ++k) {
      ASSERT_GE(xz[k], -200000);
      ASSERT_LE(xz[k], 200000);
      lo[k] = std::min(lo[k], xz[k]);
      hi[k] = std::max(hi[k], xz[k]);
    }
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_LT(lo[k], -150000) << k;
    EXPECT_GT(hi[k], 150000) << k;
  }
}

TEST_F(AircraftTest, PlanNearAndFar) {
  AircraftUnit* a = craft();
  a->heading = 0;
  // The craft faces heading 0 with no forward speed before each plan.
  a->forward = 0.0;
  // At 19999 across the craft takes route 7; at 20000 it takes route 8 or 3.
  a->Plan({19999, a->position.y, 0});  // a quarter turn away
  EXPECT_EQ(a->route, 7);
  a->Plan({20000, a->position.y, 0});
  EXPECT_TRUE(a->route == 8 || a->route == 3) << a->route;
  a->Plan({0, a->position.y, 30000});  // straight ahead
  EXPECT_EQ(a->route, 3);
}

TEST_F(AircraftTest, HoverSwingsEightAboveAndBelow) {
  // The idle time is made huge so the craft keeps hovering for all 4200 steers.
  gValues.guppy_idle_time = 1000000;
  AircraftUnit* a = craft();
  World::UpdateAll();
  const int32_t base = a->target.y;
  int32_t lo = base;
  int32_t hi = base;
  for (int i = 0; i < 4200; ++i) {
    a->Steer();
    lo = std::min(lo, a->wantedY);
    hi = std::max(hi, a->wantedY);
  }
  EXPECT_EQ(a->route, 0);
  // The wanted height swings exactly 8 above and 8 below the hover height.
  EXPECT_EQ(hi - base, 8);
  EXPECT_EQ(base - lo, 8);
}

TEST_F(AircraftTest, FullThrustSettlesAtTheTopSpeed) {
  gValues.guppy_v = 100;
  gValues.guppy_accel = 6;
  AircraftUnit* a = craft();
  a->hold = 0;
  a->climb = 0;
  a->thrustHeading = 0;
  // drag is set to 100 times 100 over 6; after 2000 steps at thrust 6 the speed settles within 0.5
  // of 100.
  a->drag = 100.0 * 100.0 / 6.0;
  for (int i = 0; i < 2000; ++i) {
    a->thrust = 6.0;
    a->FlightModel();
  }
  EXPECT_NEAR(a->vz, 100.0f, 0.5f);
}

TEST_F(AircraftTest, ZeroDivisorsCountAsOne) {
  gValues.guppy_turn_rate = 0;
  gValues.guppy_stall = -5;
  gValues.guppy_accel = 0;
  // A zero turn rate, a negative stall and a zero acceleration each read as 1, and the craft
  // survives 50 updates with them.
  EXPECT_EQ(AircraftUnit::TurnRate(), 1);
  EXPECT_EQ(AircraftUnit::Stall(), 1);
  EXPECT_EQ(AircraftUnit::Accel(), 1);
  AircraftUnit* a = craft();
  for (int i = 0; i < 50; ++i) World::UpdateAll();
  EXPECT_NE(object(a->id), nullptr);
}

TEST_F(AircraftTest, ACarriedVehicleWhoseCarrierDiesIsLetGo) {
  AircraftUnit* ship = craft(E_DROPSHIP);
  const int32_t shipId = ship->id;
  const int32_t tankId = make(E_HTANK);
  // Script event 54 with a tank's id takes the tank aboard: it records the carrier, sets the
  // on-dropship status and fills the first cargo slot.
  IdRegistry::SendToId(shipId, MSG_SCRIPTEVENT, 54, tankId);
  auto* tank = unit<VehicleUnit>(tankId);
  EXPECT_EQ(tank->carrierId, shipId);
  EXPECT_NE(tank->status & kStatusOnDropship, 0u);
  EXPECT_EQ(ship->cargo[0].id, tankId);
  World::UpdateAll();
  // After an update the carried tank follows the ship's x.
  EXPECT_EQ(tank->position.x, ship->position.x);
  // The ship is removed quietly. Two updates later it is gone and the tank is free of it.
  IdRegistry::SendToId(shipId, MSG_DESTROY, -2);
  World::UpdateAll();
  World::UpdateAll();
  EXPECT_EQ(object(shipId), nullptr);
  EXPECT_EQ(tank->carrierId, -1);
  EXPECT_EQ(tank->status & kStatusOnDropship, 0u);
}

// Cargo is flown to where it stood when it came aboard, and the ship hovers
// there until the cargo is let go.
TEST_F(AircraftTest, ADropshipFliesItsCargoHomeAndSetsItDownThere) {
  AircraftUnit* ship = craft(E_DROPSHIP);
  const int32_t shipId = ship->id;
  // The tank stands at x 60000, the place the ship must fly it back to.
  const int32_t tankId = make(E_HTANK, 0, 1, 60000);
  auto* tank = unit<VehicleUnit>(tankId);
  IdRegistry::SendToId(shipId, MSG_SCRIPTEVENT, 54, tankId);
  ASSERT_EQ(tank->carrierId, shipId);
  auto flatDistance = [](const WorldPoint& a, int32_t x, int32_t z) {
    return std::hypot(double(a.x) - x, double(a.z) - z);
  };
  int ticks = 0;
  // Steps until the ship is within 400 of the tank's place on the ground plane, giving up after
  // 20000 steps.
  while (ticks < 20000 && flatDistance(ship->position, 60000, 0) > 400) {
    step();
    ++ticks;
  }
  ASSERT_LE(flatDistance(ship->position, 60000, 0), 400)
      << "the ship never reached the tank's place";
  for (int i = 0; i < 300; ++i) step();
  EXPECT_LE(flatDistance(ship->position, 60000, 0), 400) << "a ship with cargo aboard waits there";
  EXPECT_NE(tank->status & kStatusOnDropship, 0u) << "nothing lets the cargo go before it is told";
  // Script event 55 to the ship lets its cargo go; within 130 steps the tank is released and the
  // cargo slot reads -1.
  IdRegistry::SendToId(shipId, MSG_SCRIPTEVENT, 55, shipId);
  for (int i = 0; i < 130; ++i) step();
  EXPECT_EQ(tank->status & kStatusOnDropship, 0u);
  EXPECT_EQ(tank->carrierId, -1);
  EXPECT_EQ(ship->cargo[0].id, -1);
  EXPECT_LE(flatDistance(ship->position, 60000, 0), 400) << "it was let go over its place";
}

// The engine's channel as the sound services see it.
class EngineSounds : public PodServices {
 public:
  // Records each sound played and hands out channels from 1 upward, so a channel of 0 means no
  // sound.
  int32_t Sfx3DPlay(int32_t sound, const WorldPoint&) override {
    played.push_back(sound);
    return next++;
  }
  // Always reports the channel as still playing.
  bool SfxUpdate(int32_t, const WorldPoint&) override { return true; }
  void SfxStop(int32_t channel) override { stopped.push_back(channel); }
  std::vector<int32_t> played, stopped;
  int32_t next = 1;
};

TEST_F(AircraftTest, ADeadVehiclesEngineFallsSilentOnTheGroundAndWhenCarried) {
  EngineSounds sounds;
  setPodServices(&sounds);
  const int32_t groundId = make(E_HTANK);
  auto* ground = unit<VehicleUnit>(groundId);
  for (int i = 0; i < 3; ++i) step();
  ASSERT_NE(ground->engine.channel, 0);
  // Three steps start the engine, and exactly sound 71 has played.
  EXPECT_EQ(sounds.played, std::vector<int32_t>{71});
  // A -1 destroy leaves a wreck instead of removing the vehicle quietly.
  IdRegistry::SendToId(groundId, MSG_DESTROY, -1);
  step();
  EXPECT_EQ(ground->engine.channel, 0) << "the wreck is silent at once";
  // The wreck stays where it fell, out of the registers and the grid.
  EXPECT_EQ(IdRegistry::Find(groundId), nullptr);
  EXPECT_EQ(ground->handle, 0);
  EXPECT_EQ(ground->gridEntry, nullptr);
  EXPECT_EQ(ground->aiCore, nullptr);
  // The wreck remains in the vehicle list, so its one count is the wreck.
  EXPECT_EQ(World::Vehicles()->count(), 1);
  for (int i = 0; i < 100; ++i) step();
  // A hundred more steps play no further sound, so the wreck's engine never restarts.
  EXPECT_EQ(sounds.played.size(), 1u) << "and stays so";

  AircraftUnit* ship = craft(E_DROPSHIP);
  const int32_t carriedId = make(E_HTANK);
  auto* carried = unit<VehicleUnit>(carriedId);
  for (int i = 0; i < 3; ++i) step();
  ASSERT_NE(carried->engine.channel, 0);
  IdRegistry::SendToId(ship->id, MSG_SCRIPTEVENT, 54, carriedId);
  step();
  ASSERT_EQ(carried->carrierId, ship->id);
  // The carried tank is destroyed while its carrier still holds it; its engine is silenced all the
  // same.
  IdRegistry::SendToId(carriedId, MSG_DESTROY, -1);
  step();
  EXPECT_EQ(carried->engine.channel, 0) << "destroyed on its carrier";
  setPodServices(nullptr);
}

TEST_F(UnitTest, AScriptBindsACityBuildingAsItsSpecial) {
  // Building 5 of city 11, the one whose script owns its buildings.
  std::vector<CityPolygon> polygons(1);
  // The polygon's single face spans 800 by 800 and rises 900.
  polygons[0].material = 1005;
  polygons[0].flags = 0x100;
  const float corners[4][3] = {{0, -900, 0}, {800, -900, 0}, {800, 0, 800}, {0, 0, 800}};
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 3; ++k) polygons[0].vertices[v][k] = corners[v][k];
  gCityNumber = 11;
  UnitGrid().Init();
  // The grid is set up first so the bound building can get a grid entry.
  TheCityBuildings().Init(polygons, 11, &CityBuildingWorldServices());
  const int32_t id = TheCityBuildings().ObjectId(5);
  ASSERT_NE(id, -1);
  // The fourth argument picks the building: 6 does not exist, and a hand of god cannot bind in
  // this city.
  EXPECT_EQ(World::AttachToXMesh(0, E_SHIELDBARRIER, 0, 6, 9000), 0) << "no such building";
  EXPECT_EQ(World::AttachToXMesh(0, E_HANDOFGOD, 0, 5, 9000), -1) << "not in this city";
  EXPECT_EQ(World::AttachToXMesh(0, E_SHIELDBARRIER, 0, 5, 9000), id);
  auto* barrier = unit<OutpostUnit>(id);
  EXPECT_EQ(barrier->type, E_SHIELDBARRIER);
  // The bound barrier's maximum hull comes from the last argument, 9000, and its damage starts at
  // 0.
  EXPECT_EQ(barrier->maxHull, 9000);
  EXPECT_EQ(barrier->damage, 0);
  EXPECT_NE(barrier->searchFlags & S_XMESH, 0u);
  EXPECT_NE(barrier->searchFlags & S_STATICO, 0u);
  ASSERT_NE(barrier->gridEntry, nullptr);
  // The building's grid entry has radius 1200 and top 6000, with no reaction.
  EXPECT_EQ(barrier->gridEntry->radius, 1200);
  EXPECT_EQ(barrier->gridEntry->top, 6000);
  EXPECT_EQ(barrier->gridEntry->reaction, 0);
  EXPECT_EQ(TheCityBuildings().EffectState(), 1) << "the shield effect is on";
  EXPECT_NE(polygons[0].flags & kPolyEffectCovered, 0u);
  EXPECT_EQ(World::AttachToXMesh(0, E_SHIELDBARRIER, 0, 5, 9000), 0) << "bound once";
  // Its destruction still takes the building down.
  IdRegistry::SendToId(id, MSG_DESTROY, -1);
  EXPECT_EQ(TheCityBuildings().ObjectId(5), -1);
  EXPECT_TRUE(TheCityBuildings().PolygonHidden(0));
  // The buildings are reset, and the world and grid are restarted, so no building-bound object
  // remains for later tests.
  TheCityBuildings().Init({}, 0, nullptr);
  World::Shutdown();
  UnitGrid().Shutdown();
  World::Init();
  gCityNumber = 0;
}

TEST_F(UnitTest, CityElevensFirstFrameMarksItsBuildingsAndKeepsThemStanding) {
  std::vector<CityPolygon> polygons(2);
  for (int i = 0; i < 2; ++i) {
    polygons[i].material = 1003 + i;
    polygons[i].flags = 0x100;
    for (int v = 0; v < 4; ++v) {
      // Polygons 0 and 1 lie 1000 apart on x, each 500 wide and up to 600 tall.
      polygons[i].vertices[v][0] = float(1000 * i + (v & 1) * 500);
      polygons[i].vertices[v][1] = float(-(v & 2) * 300);
      polygons[i].vertices[v][2] = 0;
    }
  }
  gCityNumber = 11;
  TheCityBuildings().Init(polygons, 11, &CityBuildingWorldServices());
  // The buildings' entry is installed so that CityBuildingsLink reaches them, and recorder is
  // cleared so only calls from MarkDestroyed are counted.
  InstallCityBuildings(&CityBuildingsEntry::Exports());
  recorder.calls.clear();
  CityBuildingsLink::MarkDestroyed();
  for (int32_t b : {3, 4}) {
    EXPECT_EQ(TheCityBuildings().At(b).hull, 0) << b;
    const int32_t id = TheCityBuildings().ObjectId(b);
    ASSERT_NE(id, -1) << "still known " << b;
    ASSERT_NE(object(id), nullptr);
    EXPECT_EQ(object(id)->alive, 1);
    // The marked buildings keep live objects whose hull is raised to the largest int32_t value,
    // while their building hull reads 0.
    EXPECT_EQ(object(id)->maxHull, 0x7FFFFFFF);
  }
  // An unknown building number reads a hull of 0.
  EXPECT_EQ(TheCityBuildings().At(7).hull, 0) << "no building there";
  for (const CityPolygon& p : polygons) EXPECT_EQ(p.flags & kPolyHidden, 0u) << "nothing hidden";
  EXPECT_EQ(recorder.count("Glows::RemoveNear"), 0) << "no destruction ran";
  InstallCityBuildings(nullptr);
  TheCityBuildings().Init({}, 0, nullptr);
  gCityNumber = 0;
}

}  // namespace

namespace {

// Answers an area alert with the objects it was given, as the awareness
// does: each lent to the sender for the length of its MSG_INRANGE.
std::vector<PhysicalObject*> gInRange;
// Ignores the point, radius and flags, and sends MSG_INRANGE for every object in gInRange to the
// handle that raised the alert.
void alertWithGiven(int32_t handle, const WorldPoint&, int32_t, uint32_t, int32_t) {
  for (PhysicalObject* o : gInRange) {
    MessageSystem::Send(handle, MSG_INRANGE, reinterpret_cast<MsgWord>(o));
  }
}

class HandTest : public UnitTest {
 protected:
  void SetUp() override {
    // Every awareness call but the area alert is left null in calls.
    UnitTest::SetUp();
    calls.areaAlert = &alertWithGiven;
    InstallAwareness(&calls);
  }
  void TearDown() override {
    InstallAwareness(nullptr);
    // gInRange is global, so it is cleared after each test.
    gInRange.clear();
    UnitTest::TearDown();
  }
  AwarenessExports calls{};
};

TEST_F(HandTest, StrikesTheNearestOutsiderAndForgetsItWhenGone) {
  // make takes the type, subtype, team and x here. The tank at 300 on team 1 is the nearest that
  // is struck.
  const int32_t near = make(E_HTANK, 0, 1, 300);
  const int32_t spared = make(E_HTANK, 0, 2, 10);
  const int32_t far = make(E_HTANK, 0, 3, 500);
  const int32_t riding = make(E_HTANK, 0, 1, 20);
  // A unit riding a dropship is skipped although it lies closer.
  object(riding)->status |= kStatusOnDropship;
  for (int32_t id : {near, spared, far, riding}) gInRange.push_back(object(id));
  Handg hand;
  // With strike points set the hand can strike; its interval starts at kStartInterval.
  hand.SetPoints({{0, -9000, 0}, {5000, -9000, 0}, {0, -9000, 5000}, {0, 0, 0}});
  EXPECT_EQ(hand.Interval(), Handg::kStartInterval);
  const int32_t damageBefore = object(near)->damage;
  // The first hold, then the interval of three live parts: 240 ticks.
  int32_t ticks = 0;
  while (hand.Target() < 0 && ticks < 1000) {
    hand.Update();
    ++ticks;
  }
  // The strike comes after kHold plus 240 ticks, and the struck tank loses exactly hand_damage.
  EXPECT_EQ(ticks, Handg::kHold + 240);
  EXPECT_EQ(hand.Target(), near);
  EXPECT_EQ(object(near)->damage - damageBefore, gValues.hand_damage);
  EXPECT_TRUE(hand.Holding());
  // The struck object is kept by id: once it is gone the hand forgets it.
  MessageSystem::BroadcastAll(MSG_OBJECTGONE, near);
  EXPECT_EQ(hand.Target(), -1);
  // A fallen spire slows the strikes.
  hand.PartOff(2);
  hand.PartOff(7);
  hand.Update();
  EXPECT_EQ(hand.LiveParts(), 2);
  EXPECT_EQ(hand.Interval(), 360);
}

TEST_F(HandTest, NoStrikePointNoStrikes) {
  gInRange.push_back(object(make(E_HTANK, 0, 1, 0)));
  Handg hand;
  // Without SetPoints the hand never takes a target, even with a tank reported in range for 2000
  // updates.
  for (int i = 0; i < 2000; ++i) hand.Update();
  EXPECT_EQ(hand.Target(), -1);
}

// A charge that a shot sets off blasts on its own account: what the blast
// reaches is its owner's damage, never a hit of the shot that set it off.
TEST_F(HandTest, AChargeSetOffByAShotScoresNoHitForTheShot) {
  constexpr int32_t kOwner = 90001;
  struct Counting : TestClock {
    // Forwards each damage report from the client services to PerfStats, so the blast's damage is
    // counted.
    void PerfStatsCountDamage(int32_t victim, int32_t attacker, int32_t kind,
                              int32_t amount) override {
      PerfStats::CountDamage(victim, attacker, kind, amount);
    }
  } counting;
  // A single-player roster where the owner is a Voran pod of team 0 and every other id is a tank
  // of team 1.
  struct Roster : PerfWorld {
    bool Multiplayer() override { return false; }
    int32_t PlayerId() override { return kOwner; }
    int32_t PlayerTeam() override { return 0; }
    bool Object(int32_t id, int32_t* type, int32_t* team) override {
      *type = id == kOwner ? E_VORANPOD : E_HTANK;
      *team = id == kOwner ? 0 : 1;
      return true;
    }
  } roster;
  setClientServices(&counting);
  PerfStats::Reset();
  PerfStats::SetWorld(&roster);
  // gValues is saved before the blast values change and restored before the expectations, so a
  // failing check leaves no changed globals behind.
  const GameValues saved = gValues;
  gValues.blast_radius = 1000;
  gValues.bomb_damage = 1000;
  const int32_t victim = make(E_HTANK, 0, 1, 300);
  // A placed bomb module owned by kOwner, with 0 as its team.
  const int32_t charge =
      World::CreateEntity(E_MODULE, M_BOMB, -2, 0, 0, 0, 0, 0, 0, kOwner, 0, 0);
  gInRange.push_back(object(victim));
  // A shot is counted and scoped around the destroy, so the blast runs while the shot is current.
  PerfStats::CountShot(kOwner, 0);
  {
    const PerfStats::ShotScope shot(PerfStats::NewShot());
    IdRegistry::SendToId(charge, MSG_DESTROY, kOwner);
  }
  // The counters are read before the stats and services are reset.
  const PerfStats::Counters counted = PerfStats::Current();
  gValues = saved;
  PerfStats::SetWorld(nullptr);
  PerfStats::Reset();
  setClientServices(&clock);
  EXPECT_GT(counted.player.damageInflicted, 100) << "the blast reached the tank";
  // The blast's damage is credited to the player, yet the shot scores no hit.
  EXPECT_EQ(counted.player.hits, 0);
}

TEST(PointListStep, WrapsBothWays) {
  const std::vector<WorldPoint> points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  int32_t index = 0;
  // Stepping -1 from index 0 wraps to the last point, x 3.
  EXPECT_EQ(PointListStep(points, &index, -1).x, 3);
  // Stepping 4 from index 2 wraps to index 0, x 1.
  EXPECT_EQ(PointListStep(points, &index, 4).x, 1);
  EXPECT_EQ(index, 0);
  // An empty list gives a point with x 0.
  EXPECT_EQ(PointListStep({}, &index, 1).x, 0);
}

TEST_F(UnitTest, AQuakeBringsACityBuildingDownAfterTheOthers) {
  // Two static buildings, 9000 apart and each of size 4000.
  OutpostUnit* hit = World::CreateStaticObject(E_XMESH, 0, {0, 0, 0}, 4000, 7, 6);
  OutpostUnit* other = World::CreateStaticObject(E_XMESH, 0, {9000, 0, 0}, 4000, 8, 6);
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(other, nullptr);
  const int32_t hitId = hit->id;
  // The stagger already holds 16 ticks of buildings falling.
  gBuildingStagger = 16;
  // Damage of kind 58 only damages; kind 59 adds 8 to the stagger, making 24, and shifts the
  // building's x by less than 2000 either way.
  IdRegistry::SendToId(other->id, MSG_DAMAGE, 1, 58, 10);  // another kind: only damage
  IdRegistry::SendToId(hitId, MSG_DAMAGE, 1, 59, 10);
  EXPECT_EQ(gBuildingStagger, 24);
  const int32_t dx = hit->position.x;
  EXPECT_GE(dx, -2000);
  EXPECT_LT(dx, 2000);
  for (int i = 0; i < 12; ++i) step();
  EXPECT_TRUE(object(hitId) && object(hitId)->alive) << "it waits for those already falling";
  // The building falls only after the 16 ticks already queued ahead of it; the other building
  // still stands.
  for (int i = 0; i < 16; ++i) step();
  EXPECT_TRUE(!object(hitId) || !object(hitId)->alive);
  EXPECT_TRUE(other->alive);
}

TEST(VehicleTilt, FlatLevelAndSlopes) {
  SinCosTables::Build();
  // A tank probe updated once has four sample points.
  GroundProbe probe(E_HTANK, false);
  probe.Update(10, 0);
  ASSERT_EQ(probe.probeCount, 4);
  VehicleUnit tank;
  tank.heading = 0;
  auto tilt = [&](float fl, float fr, float bl, float br) {
    // Probe 0 front left, 1 front right, 2 back left, 3 back right.
    probe.samples[0] = fl;
    probe.samples[1] = fr;
    probe.samples[2] = bl;
    probe.samples[3] = br;
    // Both wanted angles start at 12345, so a call that sets nothing is visible.
    tank.wantedPitch = tank.wantedRoll = 12345;
    return tank.GroundTilt(probe);
  };
  ASSERT_TRUE(tilt(-500, -500, -500, -500));
  EXPECT_EQ(tank.wantedPitch, 0);
  EXPECT_EQ(tank.wantedRoll, 0);
  // Ground rising ahead (smaller y in front) lifts the nose.
  ASSERT_TRUE(tilt(-300, -300, 0, 0));
  EXPECT_GT(tank.wantedPitch, 0);
  // The raised nose stays under a quarter turn, 1024.
  EXPECT_LT(tank.wantedPitch, 1024);
  EXPECT_EQ(tank.wantedRoll, 0);
  // A side slope rolls the body and leaves the pitch level.
  ASSERT_TRUE(tilt(0, -300, 0, -300));
  EXPECT_EQ(tank.wantedPitch, 0);
  EXPECT_NE(tank.wantedRoll, 0);
  // A probe over nothing leaves the wanted angles alone.
  EXPECT_FALSE(tilt(0, 0, GroundProbe::kNothing, 0));
  // A probe over nothing makes GroundTilt return false and leaves the wanted pitch at 12345.
  EXPECT_EQ(tank.wantedPitch, 12345);
}

}  // namespace

namespace {

TEST_F(UnitTest, TowersLightUpUntilTheyLeech) {
  // The light pool exists only inside this test, so it is freed at its end.
  DynamicLight::InitPool();
  TowerUnit* t = unit<TowerUnit>(World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, 1, 1));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->light, nullptr);
  // A team 1 tower's light has a red of 256.
  EXPECT_EQ(t->light->red, 256) << "team 1's red";
  // Turning the tower into a leech releases its light.
  IdRegistry::SendToId(t->id, MSG_CHANGE, 0);
  EXPECT_EQ(t->light, nullptr);
  DynamicLight::FreePool();
}

TEST_F(AircraftTest, SaucersSpinTheirModel) {
  AircraftUnit* ufo = craft(E_UFO);
  ASSERT_NE(ufo, nullptr);
  for (int i = 0; i < 41; ++i) World::UpdateAll();
  // The spin advances kUfoSpin each update and wraps at 4096, so after 41 updates it reads 41
  // times kUfoSpin masked to 12 bits.
  EXPECT_EQ(ufo->spin, (41 * AircraftUnit::kUfoSpin) & 4095);
  AircraftUnit* fighter = craft(E_FIGHTER);
  World::UpdateAll();
  // A fighter never spins.
  EXPECT_EQ(fighter->spin, 0);
}

}  // namespace
