/*
 * Checks World over the WorldTest fixture. It covers which types, subtypes and teams the factory
 * accepts and which pooled list each joins, pool limits, the volleys, lifetimes and sizes of
 * shots, smoke and effects, and what one UpdateAll does and in what order. It also covers the bulk
 * commands, dropship delivery, tank counts, shutdown, the unit grid reached through installed
 * entry points, and the drawing pass. Tests that install global services remove them again before
 * ending. WorldDrawTest records each DrawAll pass as call, asset name and colour.
 */
#include "client/sim/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/seams/sim_seam.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/aircraft_ground.h"
#include "client/sim/ground/delivery_request.h"
#include "client/sim/ground/ray_queue.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pool_sizes.h"
#include "client/sim/render_assets.h"
#include "client/sim/unit.h"
#include "world_fixture.h"

namespace {

// Sums the counts of all twelve pooled lists, so a refused creation leaves the sum unchanged and a
// made one raises it by exactly one, whichever list it joins.
int32_t liveCount() {
  return World::Projectiles()->count() + World::DebrisList()->count() + World::Effects()->count() +
         World::SmokeEmitters()->count() + World::Vehicles()->count() + World::Defences()->count() +
         World::Towers()->count() + World::Aircraft()->count() + World::Mines()->count() +
         World::Outposts()->count() + World::Modules()->count() + World::Raindrops()->count();
}

// Module subtypes 36 and 106 are made while 35 and 107 are not. Tanks of teams 5, 11 and -1 are
// refused while team 10 is made. The other refusals are types the factory does not make.
TEST_F(WorldTest, FactoryTakesOnlyWhatItMakes) {
  struct Case {
    int32_t type, subtype, team;
    bool made;
  } cases[] = {
      {0, 0, 1, false},          {E_VORANPOD, 0, 1, false}, {4, 0, 1, false},
      {E_BULLET, 109, 1, false}, {233, 0, 1, false},        {-1, 0, 1, false},
      {100000, 0, 1, false},     {E_MODULE, 35, 1, false},  {E_MODULE, 107, 1, false},
      {E_HTANK, 0, 5, false},    {E_HTANK, 0, 11, false},   {E_HTANK, 0, -1, false},
      {E_MODULE, 36, 1, true},   {E_MODULE, 106, 0, true},  {E_HTANK, 0, 10, true},
      {E_TOWER, 0, 4, true},     {E_UFO, 0, 7, true},       {E_FRAILCAR, 0, 3, true},
  };
  for (const Case& c : cases) {
    const int32_t before = liveCount();
    // Each made entity takes one message handle; a refused one takes none.
    const int32_t handles = MessageSystem::inUseCount();
    const int32_t id = World::CreateEntity(c.type, c.subtype, -1, 0, 0, 0, 0, 0, 0, -1, 0, c.team);
    EXPECT_EQ(id != -1, c.made) << c.type << "/" << c.subtype << " team " << c.team;
    EXPECT_EQ(liveCount(), before + (c.made ? 1 : 0)) << c.type;
    // A tower's energy record has a receiver of its own.
    const int32_t extra = c.type == E_TOWER ? 1 : 0;
    EXPECT_EQ(MessageSystem::inUseCount(), handles + (c.made ? 1 + extra : 0)) << c.type;
  }
  // A scattered pod module comes with id -3 and gets a new id like -1; an id
  // below that is no id the factory knows.
  const int32_t scattered = World::CreateEntity(E_MODULE, 43, -3, 0, 0, 0, 0, 0, 0, -1, 0, 1);
  EXPECT_GE(scattered, IdRegistry::kFirstAutoId);
  EXPECT_NE(IdRegistry::Find(scattered), nullptr);
  EXPECT_EQ(World::CreateEntity(E_HTANK, 0, -4, 0, 0, 0, 0, 0, 0, -1, 0, 1), -1);
}

// Each type raises only its own list's count, and the jammer also makes JammerPresent true.
TEST_F(WorldTest, EachTypeLandsInItsKindsList) {
  struct Case {
    int32_t type;
    std::function<int32_t()> count;
  } cases[] = {
      {E_RAVEN, [] { return World::Aircraft()->count(); }},
      {E_TRANSPORT, [] { return World::Vehicles()->count(); }},
      {E_MINE2, [] { return World::Mines()->count(); }},
      {E_AIRD, [] { return World::Defences()->count(); }},
      {E_JAMMER, [] { return World::Outposts()->count(); }},
      {E_TOWER, [] { return World::Towers()->count(); }},
  };
  for (const Case& c : cases) {
    const int32_t before = c.count();
    ASSERT_NE(make(c.type), -1) << c.type;
    EXPECT_EQ(c.count(), before + 1) << c.type;
  }
  EXPECT_TRUE(World::JammerPresent());
}

TEST_F(WorldTest, TheSixtyFirstVehicleIsRefused) {
  // Fills the vehicle pool up to kVehicleUnitCapacity; the next tank is refused and the count
  // stays at capacity.
  for (int i = 0; i < kVehicleUnitCapacity; ++i) ASSERT_NE(make(E_HTANK), -1) << i;
  EXPECT_EQ(make(E_HTANK), -1);
  EXPECT_EQ(World::Vehicles()->count(), kVehicleUnitCapacity);
  EXPECT_NE(make(E_BASED), -1) << "other kinds have pools of their own";
}

TEST_F(WorldTest, AVolleyOfNineMarksOnlyItsFirstShot) {
  // Kind 109 with these flags gives nine shots. Only the first, which is at the head of the list,
  // carries 0x100000, and every shot keeps the 0x8 bit of the flags.
  Projectile* first = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 1000, 100, 50, -1, 109,
                                            0x4000 | 0x2000 | 0x8, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(World::Projectiles()->count(), 9);
  EXPECT_EQ(World::Projectiles()->head(), first);
  std::vector<std::pair<int32_t, int32_t>> angles;
  int marked = 0;
  for (Projectile* p = World::Projectiles()->head(); p; p = PooledList<Projectile>::after(p)) {
    marked += (p->status & 0x100000) != 0;
    EXPECT_EQ(p->status & 0x8, 0x8u);
    // These are offsets from the asked heading 1000 and pitch 100. Three shots are raised by 18,
    // at headings 0 and ±100, then six level shots follow at ±18, ±118 and ±82, in the order
    // expected below.
    angles.push_back({p->heading - 1000, p->pitch - 100});
  }
  EXPECT_EQ(marked, 1);
  EXPECT_NE(first->status & 0x100000, 0u);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0, 18}, {-100, 18}, {100, 18}, {-18, 0}, {-118, 0}, {82, 0}, {18, 0}, {-82, 0}, {118, 0}};
  EXPECT_EQ(angles, expected);
}

// A shot that ends before its launch ray does takes the ray with it: no
// answer is left to go to the handle it gave up.
TEST_F(WorldTest, AShotThatEndsTakesItsPendingLaunchRayWithIt) {
  RayQueue::Init();
  Projectile* ending = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 109, 0, 1);
  Projectile* flying = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 1024, 0, 50, -1, 109, 0, 1);
  ASSERT_NE(ending, nullptr);
  ASSERT_NE(flying, nullptr);
  // Both shots queue a launch ray, so the first kind counts 2 before the cancel.
  ASSERT_EQ(ending->rayState, kRayWaiting);
  int32_t counts[RayQueue::kKinds];
  RayQueue::Counts(counts);
  ASSERT_EQ(counts[0], 2);
  const int32_t gone = ending->handle;
  // After the cancel, one UpdateAll removes the shot, its handle and its queued ray, while the
  // other shot's ray stays.
  ending->Cancel();
  World::UpdateAll();
  ASSERT_EQ(MessageSystem::objectOf(gone), nullptr);
  RayQueue::Counts(counts);
  EXPECT_EQ(counts[0], 1) << "the flying shot's ray stays";
  RayQueue::Shutdown();
}

TEST_F(WorldTest, ANetworkShotKeepsItsWholeValueWordAsItsTeam) {
  // Copies of other players' shots pass the value word twice: as the flags
  // and as the team. The team part is its low two bits.
  const uint32_t word = 0x40100002u;
  // The given id 900 is kept rather than replaced, the team keeps the whole word, and every bit of
  // the word is set in the status.
  Projectile* shot = World::FireProjectile(E_BULLET, 900, 0, 0, 0, 0, 0, 50, 5, 109, word,
                                           static_cast<int32_t>(word));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->id, 900);
  EXPECT_EQ(shot->team, static_cast<int32_t>(word));
  EXPECT_EQ(shot->status & word, word);
  EXPECT_EQ(World::Projectiles()->count(), 1);
}

TEST_F(WorldTest, VolleyRules) {
  // Other kinds fire one shot whatever the flags; flares always leave at 796.
  ASSERT_NE(World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 119, 0x6000, 1), nullptr);
  EXPECT_EQ(World::Projectiles()->count(), 1);
  // The flare from DropBulletAt leaves at pitch 796 and starts at y -1600 over a point at height
  // 0.
  Projectile* flare = World::DropBulletAt(WorldPoint{0, 0, 0});
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(flare->pitch, 796);
  EXPECT_EQ(flare->position.y, -1600);
  // Kinds outside the projectile range are refused without using the pool.
  EXPECT_EQ(World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 107, 0, 1), nullptr);
  EXPECT_EQ(World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 169, 0, 1), nullptr);
  EXPECT_EQ(World::Projectiles()->count(), 2);
  // A nearly full pool fires what it can; the first shot made is marked.
  while (World::Projectiles()->count() < kProjectileCapacity - 4) {
    ASSERT_NE(World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 119, 0, 1), nullptr);
  }
  // The pool is four short of capacity. The volley takes what room is left, comes back with its
  // first shot marked and fills the pool, so the next request fails.
  Projectile* part = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 109, 0x6000, 1);
  ASSERT_NE(part, nullptr);
  EXPECT_NE(part->status & 0x100000, 0u);
  EXPECT_EQ(World::Projectiles()->count(), kProjectileCapacity);
  EXPECT_EQ(World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 109, 0, 1), nullptr);
}

TEST_F(WorldTest, AFullSmokePoolReusesTheOldestThatIsNotABlackRing) {
  // Fills the pool with white rings; all of them are then given age 3.
  for (int i = 0; i < kSmokeEmitterCapacity; ++i) {
    ASSERT_NE(World::SpawnSmoke(E_WHITESMOKERING, 0, 0, 0, 0), nullptr);
  }
  std::vector<SmokeEmitter*> all;
  for (SmokeEmitter* e = World::SmokeEmitters()->head(); e; e = PooledList<SmokeEmitter>::after(e))
    all.push_back(e);
  for (SmokeEmitter* e : all) e->age = 3;
  // Nothing older than 4 ticks: nothing is spawned.
  EXPECT_EQ(World::SpawnSmoke(E_SMOKE, 0, 0, 0, 0), nullptr);
  // The oldest emitter, age 50, is a black ring and is passed over, so the age-40 one is reused.
  // Its type and lifetime change, its age restarts at 0, and the count stays at capacity.
  all[10]->age = 50;
  all[10]->type = E_BLACKSMOKERING;
  all[20]->age = 40;
  all[30]->age = 30;
  SmokeEmitter* reused = World::SpawnSmoke(E_BLACKSMOKERING1, 7, 8, 9, 0);
  EXPECT_EQ(reused, all[20]);
  EXPECT_EQ(reused->type, E_BLACKSMOKERING1);
  EXPECT_EQ(reused->age, 0);
  EXPECT_EQ(reused->lifetime, 450);
  EXPECT_EQ(World::SmokeEmitters()->count(), kSmokeEmitterCapacity);
  // The age-30 emitter goes next; after that only age 3 and the black ring are left, so nothing is
  // spawned.
  EXPECT_EQ(World::SpawnSmoke(E_SMOKE, 0, 0, 0, 0), all[30]);
  EXPECT_EQ(World::SpawnSmoke(E_SMOKE, 0, 0, 0, 0), nullptr);
}

// A seconds value of 0 takes the type's default. For E_SMOKE, 4 seconds give 120, which is 30 per
// second, and the largest seconds value gives the largest lifetime instead of wrapping.
TEST_F(WorldTest, SmokeLifetimes) {
  struct Case {
    int32_t type, seconds, lifetime;
  } cases[] = {{E_EXHAUST1, 0, 90},
               {E_EXHAUST3, 0, 10},
               {E_BLACKSMOKERING, 0, 0x7FFFFFFF},
               {E_BLACKSMOKERING1, 0, 450},
               {E_WHITESMOKERING, 0, 60},
               {E_SMOKE, 0, 300},
               {E_SMOKE, 4, 120},
               {E_SMOKE, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SmokeEmitter* e = World::SpawnSmoke(c.type, 0, 0, 0, c.seconds);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lifetime, c.lifetime) << c.type << " " << c.seconds;
    // E_EXHAUST3 has a fixed size. The others get a size within a half-open range: 20000 to 60000
    // for E_EXHAUST1 and 40000 to 80000 for the rest.
    if (c.type == E_EXHAUST3) {
      EXPECT_EQ(e->size, 5000.0f);
    } else if (c.type == E_EXHAUST1) {
      EXPECT_GE(e->size, 20000.0f);
      EXPECT_LT(e->size, 60000.0f);
    } else {
      EXPECT_GE(e->size, 40000.0f);
      EXPECT_LT(e->size, 80000.0f);
    }
  }
}

TEST_F(WorldTest, TickOrderAndUnitsDestroyingNeighbours) {
  // Four tanks: a and c are destroyed during the tick, while b and d survive it.
  const int32_t a = make(E_HTANK);
  const int32_t b = make(E_HTANK);
  const int32_t c = make(E_HTANK);
  const int32_t d = make(E_HTANK);
  const int32_t units[] = {make(E_TOWER), make(E_RAVEN),  make(E_MINE1),
                           make(E_OUTPOST), make(E_BASED), make(E_MODULE, 40)};
  // The shot ends in this step and tells its shooter, who destroys two
  // vehicles quietly before their turn.
  struct Shooter {
    int32_t victims[2];
  } shooter{{a, c}};
  // Only MSG_BMISS is acted on; other kinds return 0 and change nothing.
  MessageSystem::setHandler(MSG_SCRIPT, [](void* o, int32_t kind, const MsgArgs&) -> MsgWord {
    if (kind != MSG_BMISS) return 0;
    for (int32_t id : static_cast<Shooter*>(o)->victims) IdRegistry::SendToId(id, MSG_DESTROY, -2);
    return 1;
  });
  const int32_t shooterHandle = MessageSystem::Register(MSG_SCRIPT, &shooter);
  Projectile* shot = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 119, 0, 1);
  ASSERT_NE(shot, nullptr);
  // The shot reports to the shooter's handle and, with a lifetime of 1, ends in the next step.
  shot->ReportTo(shooterHandle);
  shot->lifetime = 1;
  Debris* debris = World::SpawnDebris(E_CHUNK1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
  Effect* effect = World::SpawnEffect(E_FLASH, 0, 0, 0, 0, 0);
  SmokeEmitter* smoke = World::SpawnSmoke(E_SMOKE, 0, 0, 0, 0);
  ASSERT_TRUE(debris && effect && smoke);
  ASSERT_NE(World::Raindrops(), nullptr);
  // The shot ends before the vehicles' turn, so a and c are removed without stepping while every
  // other unit ages by one; debris, effect and smoke age by one too.
  World::UpdateAll();
  EXPECT_EQ(World::Projectiles()->count(), 0);
  EXPECT_EQ(debris->age, 1);
  EXPECT_EQ(effect->age, 1);
  EXPECT_EQ(smoke->age, 1);
  // Released while the local shooter still exists, so no later message can reach it.
  MessageSystem::Release(shooterHandle);
  // Every unit took its step; the two dead vehicles went in this one.
  for (int32_t id : units) EXPECT_EQ(object(id)->age, 1) << id;
  EXPECT_EQ(object(a), nullptr);
  EXPECT_EQ(object(c), nullptr);
  EXPECT_EQ(object(b)->age, 1);
  EXPECT_EQ(object(d)->age, 1);
  EXPECT_EQ(World::Vehicles()->count(), 2);
}

TEST_F(WorldTest, ModulesReleasedTogetherAppearEightTicksApart) {
  // Modules made within one step are staggered by 8 ticks each, giving ages 0, -8 and -16; after
  // three of them gModuleStagger stands at 24.
  const int32_t ids[3] = {make(E_MODULE, 40), make(E_MODULE, 41), make(E_MODULE, 42)};
  EXPECT_EQ(object(ids[0])->age, 0);
  EXPECT_EQ(object(ids[1])->age, -8);
  EXPECT_EQ(object(ids[2])->age, -16);
  EXPECT_EQ(gModuleStagger, 24);
  // An id of -2 gives a module without the stagger, so its age is 0.
  const int32_t placed = World::CreateEntity(E_MODULE, 43, -2, 0, 0, 0, 0, 0, 0, -1, 0, 1);
  EXPECT_EQ(object(placed)->age, 0);
  // One UpdateAll takes the stagger from 24 down to 23.
  World::UpdateAll();
  EXPECT_EQ(gModuleStagger, 23);
}

TEST_F(WorldTest, NoMarkerNear) {
  World::SpawnEffect(E_MARKER1 + 1, 0, 0, 0, 0, 0);
  World::SpawnEffect(E_MARKER4, 100000, 0, 0, 0, 0);  // not a marker of the rule
  // Near means closer than 800: the marker at the origin is near a point 799 away but not one 800
  // away, and (0, 500, 500), 707 away, counts as near.
  EXPECT_FALSE(World::NoMarkerNear(799, 0, 0));
  EXPECT_TRUE(World::NoMarkerNear(800, 0, 0));
  EXPECT_FALSE(World::NoMarkerNear(0, 500, 500));  // 707 away
  // The E_MARKER4 stands at 100000, yet no marker is found near there, so that type is left out of
  // the rule.
  EXPECT_TRUE(World::NoMarkerNear(100000, 0, 0));
  // Opposite corners of the coordinate range: no wrap into "near".
  EXPECT_TRUE(World::NoMarkerNear(INT32_MIN, INT32_MIN, INT32_MIN));
  World::SpawnEffect(E_MARKER1, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0);
  EXPECT_TRUE(World::NoMarkerNear(INT32_MIN, INT32_MIN, INT32_MIN));
}

TEST_F(WorldTest, EffectsTakeTheirLifetimesAndTheSunIsRemembered) {
  // E_FLASH lasts 24 and keeps the last argument as its value, E_INFO keeps it as its link, and
  // type 5 lasts 16.
  Effect* flash = World::SpawnEffect(E_FLASH, 0, 0, 0, 0, 7);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->lifetime, 24);
  EXPECT_EQ(flash->value, 7);
  Effect* info = World::SpawnEffect(E_INFO, 0, 0, 0, 0, 9);
  EXPECT_EQ(info->link, 9);
  EXPECT_EQ(World::SpawnEffect(E_REDFLASH, 0, 0, 0, 0, 0)->size, 100000.0f);
  EXPECT_EQ(World::SpawnEffect(E_SMALLSHOCKWAVE, 0, 0, 0, 0, 0)->variant, 3);
  EXPECT_EQ(World::SpawnEffect(5, 0, 0, 0, 0, 0)->lifetime, 16);
  // SpawnEffect records the sun in gCurrentSun, and 20 steps leave it there.
  Effect* sun = World::SpawnEffect(E_SUN, 0, 0, 0, 0, 0);
  EXPECT_EQ(gCurrentSun, sun);
  for (int i = 0; i < 20; ++i) World::UpdateAll();
  EXPECT_EQ(gCurrentSun, sun);
  EXPECT_EQ(World::Effects()->count(), 3);  // the sun, the info and the forever-lasting
}

TEST_F(WorldTest, BulkOperations) {
  // DetonateBombs acts only on bombs of the given team. One of three modules goes, while the
  // team-1 bomb and the other team-2 module stay.
  const int32_t bomb = make(E_MODULE, M_BOMB, 2);
  make(E_MODULE, M_BOMB, 1);
  make(E_MODULE, 40, 2);
  EXPECT_EQ(World::DetonateBombs(777, 2), 1);
  EXPECT_EQ(object(bomb)->alive, 0);
  const int32_t mine = make(E_MINE1, 0, 1, 100);
  // SweepMines at the origin takes the mine at x 100 but leaves the one at x 16816.
  const int32_t farMine = make(E_MINE1, 0, 1, 600 * 28 + 16);
  World::SweepMines(0, 0, 0);
  EXPECT_EQ(object(mine)->alive, 0);
  EXPECT_EQ(object(farMine)->alive, 1);
  // The first three numbers are the lower corner and the last three the upper; the tower at the
  // origin lies inside the box and is destroyed.
  const int32_t box[6] = {-10, -1000, -10, 10, 1000, 10};
  const int32_t tower = make(E_TOWER, 0, 1, 0);
  const int32_t outpost = make(E_OUTPOST, 0, 1, 0);
  World::DestroyStaticsInBox(box);
  EXPECT_EQ(object(tower)->alive, 0);
  EXPECT_EQ(object(outpost)->alive, 1) << "outposts are not statics of the box rule";
  // The answer depends on gCityNumber. With city 6, E_SPIRE2 is allowed and E_SHIELDBARRIER is
  // not, and AttachToXMesh refuses the barrier with -1.
  EXPECT_FALSE(World::TypeAllowedInCity(E_HANDOFGOD));
  gCityNumber = 6;
  EXPECT_TRUE(World::TypeAllowedInCity(E_SPIRE2));
  EXPECT_FALSE(World::TypeAllowedInCity(E_SHIELDBARRIER));
  EXPECT_EQ(World::AttachToXMesh(E_MODULE, E_SHIELDBARRIER, 1, 5, 0), -1);
}

// The world plays the game's city: a barrier may stand in city 11 only
// when the game says it plays city 11.
TEST_F(WorldTest, TheWorldTakesTheCityTheGamePlays) {
  TestClock game;
  setClientServices(&game);
  // World::Init reads the city from the installed services each time it runs, so running it again
  // for city 7 changes the answer.
  for (const int32_t city : {11, 7}) {
    game.city = city;
    World::Init();
    EXPECT_EQ(World::TypeAllowedInCity(E_SHIELDBARRIER), city == 11) << city;
  }
  setClientServices(nullptr);
}

TEST_F(WorldTest, VehiclesOfACornerTeamArriveByDropship) {
  SetTeamCornerFlag(2, true);
  SetTeamCornerFlag(3, true);
  struct Lower {
    // Lowers the flags in its destructor, so they go back down even when an ASSERT ends the test
    // early.
    ~Lower() {
      SetTeamCornerFlag(2, false);
      SetTeamCornerFlag(3, false);
    }
  } lower;
  const int32_t tank = make(E_HTANK, 0, 2);
  ASSERT_NE(tank, -1);
  ASSERT_EQ(World::Aircraft()->count(), 1);
  AircraftUnit* ship = World::Aircraft()->head();
  EXPECT_EQ(ship->type, E_DROPSHIP);
  EXPECT_EQ(ship->team, 2);
  // The ship starts at x 100000, and its first cargo slot holds the tank.
  EXPECT_EQ(ship->position.x, 100000);
  EXPECT_EQ(ship->position.y, aircraftGroundHeight(100000, ship->position.z) - 1000)
      << "a dropship starts 1000 above the ground";
  EXPECT_EQ(ship->cargo[0].id, tank);
  EXPECT_EQ(ship->pending, 0) << "no other dropship was busy";
  EXPECT_TRUE(World::DropshipBusy());
  // The next tank of the team rides on the same ship.
  const int32_t second = make(E_HTANK, 0, 2);
  EXPECT_EQ(World::Aircraft()->count(), 1);
  EXPECT_EQ(ship->cargo[1].id, second);
  // A ship made while another is busy waits as a request.
  make(E_HTANK, 0, 3);
  // The team-3 tank brings a second ship, last in the list; TakeDropshipRequest hands it out once
  // and then gives nullptr.
  ASSERT_EQ(World::Aircraft()->count(), 2);
  AircraftUnit* waiting = World::Aircraft()->tail();
  EXPECT_EQ(waiting->pending, 1);
  EXPECT_EQ(World::TakeDropshipRequest(), waiting);
  EXPECT_EQ(World::TakeDropshipRequest(), nullptr);
}

TEST_F(WorldTest, TankCountRemovesTheSurplusQuietly) {
  const int32_t hitsBefore = ObjectFx::HitsPlayed();
  gPlayerTeam = 1;
  const int32_t ids[3] = {make(E_HTANK, 0, 1), make(E_HTANK, 0, 8), make(E_HTANK, 0, 1)};
  const int32_t enemy = make(E_HTANK, 0, 2);
  // One tank is kept and the surplus is destroyed quietly: the other two tanks go, while the
  // team-2 enemy stays.
  World::SetTankCount(1);
  EXPECT_EQ(object(ids[0])->alive, 1);
  EXPECT_EQ(object(ids[1])->alive, 0);
  EXPECT_EQ(object(ids[2])->alive, 0);
  EXPECT_EQ(object(enemy)->alive, 1);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 0) << "a destroy with -2 has no effects";
  // Each missing tank is one delivery request, which starts by finding the
  // player's pod.
  struct CountingDelivery : DeliveryServices {
    PhysicalObject* FindPod(int32_t) override {
      ++requests;
      return nullptr;
    }
    int requests = 0;
  } delivery;
  setDeliveryServices(&delivery);
  World::SetTankCount(3);
  // The dead tanks are not yet removed, so the count looks met. After UpdateAll, three wanted
  // minus the one left gives two requests.
  EXPECT_EQ(delivery.requests, 0) << "dead tanks still count until gone";
  World::UpdateAll();
  World::SetTankCount(3);
  EXPECT_EQ(delivery.requests, 2);
  setDeliveryServices(nullptr);
}

TEST_F(WorldTest, ShutdownReleasesEveryHandleAndId) {
  make(E_HTANK);
  make(E_MODULE, 50);
  World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 109, 0x6000, 1);
  EXPECT_GT(MessageSystem::inUseCount(), 0);
  // Shutdown frees every handle and id and drops the lists; the factory then refuses to make a
  // tank.
  World::Shutdown();
  EXPECT_EQ(MessageSystem::inUseCount(), 0);
  EXPECT_EQ(IdRegistry::count(), 0);
  EXPECT_EQ(World::Vehicles(), nullptr);
  EXPECT_EQ(make(E_HTANK), -1);
}

// The frame reaches the unit grid only through the entry points the program
// installs; without them every insert would be refused.
TEST_F(WorldTest, InstalledEntryPointsRunTheUnitGrid) {
  InstallWorld(&World::Exports());
  ObjectGridLink::Init();
  const int32_t a = make(E_HTANK, 0, 1, 0);
  const int32_t b = make(E_TOWER, 0, 1, 0x30000);
  PhysicalObject* oa = object(a);
  PhysicalObject* ob = object(b);
  ASSERT_NE(oa->gridEntry, nullptr) << "units file themselves as they spawn";
  ASSERT_NE(ob->gridEntry, nullptr);
  EXPECT_EQ(ob->gridEntry->cell, GridCellOf(0x30000, 0)) << "beyond the edge: the border cell";
  EXPECT_EQ(ob->gridEntry->ownerId, b);
  ObjectGridLink::DebugStep();

  // The world goes first at the end of a mission and takes its entries out.
  const int32_t cell = oa->gridEntry->cell;
  // The world shuts down before the grid is freed, which leaves the tank's cell list empty; after
  // Free the grid takes no insert.
  World::Shutdown();
  EXPECT_EQ(UnitGrid().listOf(cell)->count(), 0);
  ObjectGridLink::Free();
  PhysicalObject stray;
  EXPECT_EQ(UnitGrid().Insert(&stray), nullptr);
  InstallWorld(nullptr);
}

// With the grid's debug step on, each cylinder whose check flag is set and
// whose owner is shown is drawn through the render pipe as a box: six faces
// of line quads. A unit is shown from its first step; a cylinder taken out
// of the way (an observer's) is not drawn.
TEST_F(WorldTest, TheGridsDebugStepDrawsEachCheckedCylinderAsABox) {
  // The world exports and grid go in first, then the recording renderer, the tables, the pipe and
  // the assets; all of them are taken down at the end before the world and the grid.
  InstallWorld(&World::Exports());
  ObjectGridLink::Init();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  SinCosTables::Build();
  RenderPipe::SetProgramMode(0);
  RenderPipe::Init();
  InstallRenderAssets(true);
  // Ahead of the camera, which sits at the origin looking along +z.
  const int32_t tank = World::CreateEntity(E_HTANK, 0, -1, 0, 0, 6000, 0, 0, 0, -1, 0, 1);
  GridEntry* entry = object(tank)->gridEntry;
  ASSERT_NE(entry, nullptr);
  ASSERT_GT(entry->radius, 0);
  // Draws one frame and counts the calls whose name starts with DrawLineStrip. The renderer's
  // calls are cleared after BeginFrame, so only DebugStep and EndFrame contribute.
  const auto linesDrawn = [&] {
    RenderPipe::SetCameraPos(0, 0, 0);
    RenderPipe::BeginFrame();
    renderer.calls.clear();
    ObjectGridLink::DebugStep();
    RenderPipe::EndFrame(false, 0);
    int lines = 0;
    for (const std::string& c : renderer.calls) lines += c.rfind("DrawLineStrip", 0) == 0;
    return lines;
  };
  EXPECT_EQ(linesDrawn(), 0) << "not shown before its first step";
  World::UpdateAll();
  ASSERT_TRUE(static_cast<Unit*>(object(tank))->Visible());
  object(tank)->position = {0, 0, 6000};  // with no ground it was thrown to a rescue point
  // Six line strips, one for each face of the box.
  EXPECT_EQ(linesDrawn(), 6);
  // An inactive entry, or one with its check flag cleared, draws nothing.
  entry->active = 0;
  EXPECT_EQ(linesDrawn(), 0);
  entry->active = 1;
  entry->check = 0;
  EXPECT_EQ(linesDrawn(), 0);
  InstallRenderAssets(false);
  RenderPipe::Shutdown();
  SetRendererForTest(nullptr);
  World::Shutdown();
  ObjectGridLink::Free();
  InstallWorld(nullptr);
}

TEST_F(WorldTest, DrawAllWalksEveryList) {
  make(E_HTANK);
  World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 109, 0, 1);
  World::SpawnSmoke(E_EXHAUST1, 0, 0, 0, 0);
  Transform camera;
  // DrawAll walks every list and keeps the view index it was given.
  World::DrawAll(camera, 3);
  EXPECT_EQ(World::CurrentView(), 3);
}

// The drawing pass as the placeholder renderer saw it: call, asset name, colour.
class WorldDrawTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The log is installed after the base setup and removed before the base teardown.
    setDrawRecordLog(&log);
  }
  void TearDown() override {
    setDrawRecordLog(nullptr);
    WorldTest::TearDown();
  }
  struct Seen {
    std::string call, name;
    uint32_t colour;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> draw() {
    log.clear();
    Transform camera;
    World::DrawAll(camera, 0);
    std::vector<Seen> seen;
    for (const DrawRecord& d : log) {
      const std::string call = d.call;
      // The call's prefix tells the asset's type: Object3D, Hierarchy, and otherwise a sprite.
      const char* name =
          call.rfind("Object3D", 0) == 0    ? static_cast<const Object3D*>(d.asset)->Name()
          : call.rfind("Hierarchy", 0) == 0 ? HierarchyName(static_cast<const Hierarchy*>(d.asset))
                                            : static_cast<const Sprite*>(d.asset)->Name();
      seen.push_back({call, name, d.colour});
    }
    return seen;
  }
  std::vector<DrawRecord> log;
};

TEST_F(WorldDrawTest, TowersByStateAndTeam) {
  // The state sits in the top two bits of the value word. Each tower is drawn as two tinted parts,
  // tower and spin, with one tint per value, and state 1 uses the mtower and mspin models; a plain
  // shock model is logged last.
  const uint32_t kState1 = 1u << 30, kState2 = 2u << 30, kState3 = 3u << 30;
  for (uint32_t value : {2u, kState1 | 1u, kState2 | 3u, kState3}) {
    World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, value, 1);
  }
  const std::string tinted = "Object3D::DrawTinted";
  const std::vector<Seen> want = {
      {tinted, "tower", 0xFF40FF40}, {tinted, "spin", 0xFF40FF40},  {tinted, "mtower", 0xFFFF4040},
      {tinted, "mspin", 0xFFFF4040}, {tinted, "tower", 0xC0707070}, {tinted, "spin", 0xC0707070},
      {tinted, "tower", 0xFFFF40FF}, {tinted, "spin", 0xFFFF40FF},  {"Object3D::Draw", "shock", 0},
  };
  EXPECT_EQ(draw(), want);
}

TEST_F(WorldDrawTest, BombsByTeamAndOtherModulesPlain) {
  // Ages are set to 0 to undo the stagger that modules made together receive. The bomb tint
  // follows the team, while module 50 draws mod02 untinted.
  for (int32_t team : {7, 2, 4}) object(make(E_MODULE, M_BOMB, team))->age = 0;
  object(make(E_MODULE, 50, 1))->age = 0;
  const std::vector<Seen> want = {{"Object3D::DrawTinted", "bomb", 0xC1FF40FF},
                                  {"Object3D::DrawTinted", "bomb", 0xC140FF40},
                                  {"Object3D::DrawTinted", "bomb", 0xC1FFFFFF},
                                  {"Object3D::Draw", "mod02", 0}};
  EXPECT_EQ(draw(), want);
}

TEST_F(WorldDrawTest, DropshipHoldShowsOnlyWhileLoadedAndTurretsFollowTheirAim) {
  auto* ship = static_cast<AircraftUnit*>(object(make(E_DROPSHIP)));
  PhysicalObject* defence = object(make(E_BASED));
  defence->turretHeading = 100;
  defence->turretPitch = 30;
  draw();
  ASSERT_EQ(log.size(), 2u);
  // The empty ship's member mask leaves out member 1, the hold; once it carries cargo, every
  // member is shown.
  EXPECT_EQ(log[0].members, ~(1u << 1)) << "empty: no hold";
  const HierarchyMember& turret = defence->hierarchy->Member(1);
  const HierarchyMember& gun = defence->hierarchy->Member(3);
  // The turret heading is 2048 plus the defence's 100, and the gun's pitch is the turret pitch
  // negated, -30.
  EXPECT_EQ(std::vector<int32_t>({turret.heading, turret.pitch, turret.roll}),
            (std::vector<int32_t>{2148, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>({gun.heading, gun.pitch, gun.roll}),
            (std::vector<int32_t>{2148, -30, 0}));
  ASSERT_TRUE(ship->TakeCargo(defence));
  draw();
  EXPECT_EQ(log[0].members, kAllHierarchyMembers);
}

TEST_F(WorldDrawTest, SmokeAndPlasmaSprites) {
  SmokeEmitter* flame = World::SpawnSmoke(E_EXHAUST3, 0, 0, 0, 0);
  ASSERT_NE(flame, nullptr);
  flame->alpha = 100;
  flame->frame = 5;
  flame->flip = 2;
  Projectile* plasma = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 130, 0, 1);
  ASSERT_NE(plasma, nullptr);
  plasma->sizeWord = 3;
  draw();
  ASSERT_EQ(log.size(), 2u);
  // The plasma shot is logged first, at 8 * 70000 times its sizeWord of 3.
  EXPECT_FLOAT_EQ(log[0].size, 8.0f * 70000.0f * 3);
  // c = 2a, the alpha's own value for green; the second colour has no alpha.
  EXPECT_EQ(log[1].colour, 0xFFC86400u);
  EXPECT_EQ(log[1].secondColour, 0x00C86400u);
  // The flame's flip of 2 becomes the sprite orientation.
  EXPECT_EQ(log[1].orientation, 2);
  plasma->sizeWord = 0;
  draw();
  ASSERT_EQ(log.size(), 1u) << "a plasma shot of size 0 is not drawn";
  EXPECT_EQ(log[0].secondColour, 0x00C86400u) << "only the flame is left";
}

TEST_F(WorldDrawTest, EffectsSizedInTheWorldShrinkWithDistanceMarkersKeepTheirScreenSize) {
  // A fire is 200000 units across: drawn at a screen size, it would cover
  // the whole view from anywhere near it.
  const struct {
    int32_t type;
    int32_t kind;
  } cases[] = {{E_FIRE, 0},    {E_BURST, 0},    {E_FLASH, 0}, {E_MARKER2, 3},
               {E_WAYPOINT, 3}, {E_INFO, 3}, {E_SUN, 4}};
  // World-sized effects log kind 0, markers, waypoints and info kind 3, and the sun kind 4, each
  // passing its own size. Each effect is hidden after its check so that the next pass logs only
  // the new one.
  for (const auto& c : cases) {
    Effect* e = World::SpawnEffect(c.type, 0, 0, 0, 0, 0);
    ASSERT_NE(e, nullptr) << c.type;
    draw();
    ASSERT_EQ(log.size(), 1u) << c.type;
    EXPECT_EQ(log[0].kind, c.kind) << c.type;
    EXPECT_EQ(log[0].size, e->size) << c.type;
    e->hidden = 1;
  }
  World::SpawnSmoke(E_BLACKSMOKE, 0, 0, 0, 0);
  Projectile* plasma = World::FireProjectile(E_BULLET, -1, 0, 0, 0, 0, 0, 50, -1, 130, 0, 1);
  ASSERT_NE(plasma, nullptr);
  // Plasma and smoke both log kind 0, with plasma first.
  draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, 0) << "plasma";
  EXPECT_EQ(log[1].kind, 0) << "smoke";
}

TEST(PlaceholderSprite, SelectFramePlayModes) {
  // A sprite of 4 frames played once accepts frame 3 and refuses 4.
  Sprite* once = CreateSprite("once", 64, 64, 32, 32, 0, 4, false, 0xFFFFFFFF);
  EXPECT_TRUE(once->SelectFrame(3, 0, 0));
  EXPECT_FALSE(once->SelectFrame(4, 0, 0));
  EXPECT_EQ(once->currentFrame, 3) << "a refused frame leaves the last one";
  Sprite* swing = CreateSprite("swing", 64, 64, 32, 32, 0, 5, false, 0xFFFFFFFF);
  std::vector<int32_t> frames;
  for (int32_t f = 0; f < 7; ++f) {
    // With a middle argument of 2, asking for frames 0 to 6 of the five-frame sprite gives 0, 1,
    // 2, 1, 0, then 0, 1; the last argument, 1, becomes the orientation.
    swing->SelectFrame(f, 2, 1);
    frames.push_back(swing->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 1, 0, 0, 1}));
  EXPECT_EQ(swing->orientation, 1);
}

}  // namespace
