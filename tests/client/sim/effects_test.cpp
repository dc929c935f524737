/*
 * Exercises the client simulation's short-lived pieces (projectiles, debris, effects, screen
 * shake, particles, weather, sky bodies and pulses) by driving World::UpdateAll one tick at a time
 * and checking the state left behind. EffectsTest builds on WorldTest. It installs a test clock
 * that keeps HUD lines, the screen-shake exports, and a script-message handler that collects hit
 * and miss reports, and it removes them in reverse order. ParticlesTest adds the particle pool and
 * WeatherTest adds a recording weather renderer. Projectiles, effects and mines stay in World's
 * shared lists across ticks, so tests that loop over cases call World::Shutdown and then
 * World::Init between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/core/console.h"
#include "client/core/seams/sim_seam.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/city_buildings.h"
#include "client/sim/glows.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/object_fx.h"
#include "client/sim/particle_system.h"
#include "client/sim/pulse_record.h"
#include "client/sim/weather.h"
#include "tools/sample_ground/sample_ground.h"
#include "world_fixture.h"

namespace {

// A clock the tests advance, with the message window's lines.
struct Services : TestClock {
  // Keeps each HUD line so a test can read the latest one, as the night-sky test does with
  // lines.back().
  void MessageHudAddLine(const char* text, int32_t) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// Filled by reportHandler through the object pointer registered for MSG_SCRIPT.
struct Reports {
  std::vector<std::pair<int32_t, MsgArgs>> messages;
  int32_t damage = 0;
};

// Keeps only hit and miss reports, with their arguments, in the Reports object registered as o;
// returning 1 answers every script message.
MsgWord reportHandler(void* o, int32_t kind, const MsgArgs& a) {
  if (kind == MSG_BHIT || kind == MSG_BMISS) static_cast<Reports*>(o)->messages.emplace_back(kind, a);
  return 1;
}

class EffectsTest : public WorldTest {
 protected:
  // The sin/cos tables must exist before any heading is turned into a direction. The shake is
  // reset before it is installed so no test starts with one running, and the handler is set before
  // Register so the registered Reports receives messages.
  void SetUp() override {
    WorldTest::SetUp();
    SinCosTables::Build();
    setClientServices(&services);
    ScreenShake::Reset();
    InstallScreenEffect(&ScreenShake::Exports());
    MessageSystem::setHandler(MSG_SCRIPT, reportHandler);
    reportHandle = MessageSystem::Register(MSG_SCRIPT, &reports);
  }
  // Undoes SetUp in reverse order, so the globals that point into this fixture are cleared before
  // the world fixture is torn down.
  void TearDown() override {
    MessageSystem::Release(reportHandle);
    InstallScreenEffect(nullptr);
    ScreenShake::Reset();
    setClientServices(nullptr);
    WorldTest::TearDown();
  }

  // Fires from the given point with heading and pitch 0; owner and status pass through unchanged,
  // which lets the rocket tests carry a target id in the status word.
  static Projectile* fire(int32_t kind, int32_t owner = -1, uint32_t status = 0,
                          WorldPoint at = {0, 0, 0}, int32_t speed = 50) {
    return World::FireProjectile(E_BULLET, -1, at.x, at.y, at.z, 0, 0, speed, owner, kind, status,
                                 1);
  }
  // Walks the pooled effect list from its head and counts the entries of one type.
  static int32_t countEffects(int32_t type) {
    int32_t n = 0;
    for (Effect* e = World::Effects()->head(); e; e = PooledList<Effect>::after(e)) {
      n += e->type == type;
    }
    return n;
  }
  // The bomblets in flight: heading and speed of each.
  static std::vector<std::pair<int32_t, int32_t>> bomblets() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (Projectile* p = World::Projectiles()->head(); p; p = PooledList<Projectile>::after(p)) {
      if (p->subtype == E_BOMBLET) out.emplace_back(p->heading, p->speed);
    }
    return out;
  }

  Services services;
  Reports reports;
  int32_t reportHandle = 0;
};

// ------------------------------------------------------------------- shots

TEST_F(EffectsTest, ClusterBurstsTheSameBombletsFromTheSamePositionOnlyLateInItsLife) {
  // Each run collects the bomblets of one shell; if the two runs match, bursting from the same
  // position is repeatable.
  std::vector<std::pair<int32_t, int32_t>> runs[2];
  for (auto& run : runs) {
    Projectile* shell = fire(E_CLUSTER, -1, 0, {1234, -5678, 91011});
    ASSERT_NE(shell, nullptr);
    // With zero velocity the shell stays at its firing point, so both runs burst from the same
    // place.
    shell->velocity[0] = shell->velocity[1] = shell->velocity[2] = 0;
    // Five ticks short of its full life, the shell is late enough in its life to burst.
    shell->lifetime = shell->fullLife - 5;
    while (World::Projectiles()->count() && bomblets().empty()) World::UpdateAll();
    run = bomblets();
    // The world is reset so the second run starts from the same state as the first.
    World::Shutdown();
    World::Init();
  }
  ASSERT_EQ(runs[0].size(), static_cast<size_t>(gValues.bomblet_count));
  EXPECT_EQ(runs[0], runs[1]);
  for (const auto& [h, v] : runs[0]) {
    // Headings lie in the 4096-step turn, and speeds run from 4 up to bomblet_v + 3.
    EXPECT_TRUE(h >= 0 && h < 4096);
    EXPECT_TRUE(v >= 4 && v < gValues.bomblet_v + 4);
  }

  Projectile* early = fire(E_CLUSTER);
  // A lifetime of 3 ends the shell long before the late-life burst point.
  early->lifetime = 3;
  for (int i = 0; i < 4; ++i) World::UpdateAll();
  EXPECT_TRUE(bomblets().empty()) << "a shell that ends early makes none";

  // A bomblet speed modulus below 1 counts as 1.
  gValues.bomblet_v = 0;
  Projectile* odd = fire(E_CLUSTER);
  odd->lifetime = odd->fullLife - 1;
  while (World::Projectiles()->count() && bomblets().empty()) World::UpdateAll();
  EXPECT_FALSE(bomblets().empty());
}

// Shells leave with their upward push and fall under gravity: one fired at
// 45 degrees over the plaza comes down where its arc says.
TEST_F(EffectsTest, AMortarComesDownWhereItsArcSays) {
  // The sample ground gives the ground hash a plaza at y = 0 for the shell to land on.
  GroundMesh ground = MakeSampleGround(1);
  GroundHash::BuildFromMesh(ground.view());
  const WorldPoint from{0, -200, -16000};
  constexpr int32_t kPitch = 512;
  constexpr int32_t kSpeed = 400;
  Projectile* shell = World::FireProjectile(E_BULLET, -1, from.x, from.y, from.z, 0, kPitch, kSpeed,
                                            -1, E_MORTAR, 0, 1);
  ASSERT_NE(shell, nullptr);
  // The shell gets at most 300 ticks and stops moving when it lands.
  for (int i = 0; i < 300 && shell->moving; ++i) World::UpdateAll();
  ASSERT_FALSE(shell->moving) << "it lands";
  // y(t) = y0 + v t + g t^2 / 2 reaches the plaza (y = 0) at t.
  const double g = gValues.gravity;
  const double h = kSpeed * std::cos(3.14159265358979 / 4);
  const double v = -kSpeed * std::sin(3.14159265358979 / 4) - 320;
  const double t = (-v + std::sqrt(v * v - 2 * g * from.y)) / g;
  // Landing is found once per tick, so the forward error may reach three ticks of horizontal
  // travel.
  EXPECT_NEAR(shell->position.z, from.z + h * t, 3 * h);
  EXPECT_NEAR(shell->position.y, 0, 100);
  // Heading 0 moves the shell only along z, so x stays exactly 0.
  EXPECT_EQ(shell->position.x, 0);
  // The ground hash is global, and freeing it leaves later tests with a world without ground.
  GroundHash::Free();
}

// Cluster and mine mortars burst at the top of their arc, where they stop;
// one whose life ends while it still rises makes nothing. The shells here
// are an enemy's (team 1): its mines are its own, not the player's.
TEST_F(EffectsTest, MortarsBurstOnlyWhileFallingAndMineMortarsLayMinesAtSpeed40) {
  // With the player on team 0, the mines checked below as team 1 belong to the other side.
  gPlayerTeam = 0;
  struct Case {
    int32_t kind;
    bool endsRising;
    int32_t bomblets;
    int32_t mines;
  };
  const Case cases[] = {{E_CMORTAR, false, gValues.cmortar_count, 0},
                        {E_CMORTAR, true, 0, 0},
                        {E_MMORTAR, false, 0, gValues.mmortar_count},
                        {E_MMORTAR, true, 0, 0}};
  auto shells = [](int32_t kind) {
    int32_t n = 0;
    for (Projectile* p = World::Projectiles()->head(); p; p = PooledList<Projectile>::after(p)) {
      n += p->subtype == kind;
    }
    return n;
  };
  for (const Case& c : cases) {
    Projectile* shell = fire(c.kind);
    ASSERT_NE(shell, nullptr);
    // A lifetime three ticks past the current age ends the shell while it still climbs.
    if (c.endsRising) shell->lifetime = shell->age + 3;
    int32_t topY = shell->position.y;
    for (int i = 0; i < 1000 && shells(c.kind) > 0; ++i) {
      // y shrinks as the shell climbs, so the smallest value seen is the top of its arc.
      topY = std::min(topY, shell->position.y);
      World::UpdateAll();
    }
    // Every shell of this kind must be gone within the 1000 ticks.
    ASSERT_EQ(shells(c.kind), 0);
    if (!c.endsRising) EXPECT_LT(topY, -3000) << "it climbs before it stops";
    EXPECT_EQ(static_cast<int32_t>(bomblets().size()), c.bomblets) << c.kind << " " << c.endsRising;
    EXPECT_EQ(World::Mines()->count(), c.mines) << c.kind << " " << c.endsRising;
    for (MineUnit* m = World::Mines()->head(); m; m = PooledList<MineUnit>::after(m)) {
      EXPECT_EQ(m->speed, 40);
      EXPECT_EQ(m->team, 1);
    }
    // Bomblets and mines stay in the world lists, so each case starts from a fresh world.
    World::Shutdown();
    World::Init();
  }
}

// A tracking rocket turns toward the target its shooter named from its
// fifth tick on.
TEST_F(EffectsTest, ATrackingRocketHomesOnItsTarget) {
  const int32_t tank = make(E_HTANK, 0, 2, 5000);
  ASSERT_NE(object(tank), nullptr);
  // This world has no ground: the tank holds still instead of falling.
  object(tank)->moving = 0;
  // The status word carries the tank's id as the target; the rocket leaves z = -5000 at speed 20
  // with heading 0.
  Projectile* rocket = fire(E_TROCKET, -1, static_cast<uint32_t>(tank), {0, 0, -5000}, 20);
  ASSERT_NE(rocket, nullptr);
  EXPECT_EQ(rocket->heading, 0);
  for (int i = 0; i < 30; ++i) World::UpdateAll();
  // This is the bearing from the rocket to x = 5000, z = 0, scaled to heading steps and masked
  // into 0..4095.
  const double bearing = std::atan2(5000.0 - rocket->position.x, 0.0 - rocket->position.z);
  const int32_t toTarget = static_cast<int32_t>(std::lround(bearing * 651.8984)) & 4095;
  // After 30 ticks the heading must be within 60 steps of that bearing.
  EXPECT_LT(std::abs(AngleDelta(rocket->heading, toTarget)), 60);
  EXPECT_GT(rocket->position.x, 0) << "it flew toward the target";
}

// A pod's shots carry the pod's own word: its tracking rocket homes on the
// target the pod's core names (none: it flies straight), never on whatever
// object the word's bits happen to number.
TEST_F(EffectsTest, APodsTrackingRocketHomesOnItsCoresTarget) {
  const int32_t tank = make(E_HTANK, 0, 2, 5000);
  const int32_t decoy = make(E_HTANK, 0, 2, -5000);
  ASSERT_TRUE(object(tank) && object(decoy));
  object(tank)->moving = 0;
  object(decoy)->moving = 0;
  // These are static because the lambdas below are passed as plain function pointers and cannot
  // capture; the loop changes named between runs.
  static int32_t named = -1;
  static int coreStandIn = 0;
  // The original unit calls are kept so they can be put back at the end.
  const AICoreLink::UnitCalls saved = AICoreLink::unitCalls();
  AICoreLink::UnitCalls calls = saved;
  calls.currentTarget = [](const AICORE*) { return named; };
  AICoreLink::RegisterUnitCalls(calls);
  // Every MSG_GETAICORE sent to a skirmish object is answered with the address of coreStandIn, so
  // the pod has a core for currentTarget to be asked about.
  MessageSystem::setHandler(MSG_SKIRMISH, [](void*, int32_t kind, const MsgArgs&) -> MsgWord {
    return kind == MSG_GETAICORE ? reinterpret_cast<MsgWord>(&coreStandIn) : 0;
  });
  int podStandIn = 0;
  const int32_t handle = MessageSystem::Register(MSG_SKIRMISH, &podStandIn);
  // Registers the id pod for the skirmish handle with the pod's type, so a shot owned by pod is
  // treated as a pod's shot.
  const int32_t pod = IdRegistry::Add(0, handle, E_VORANPOD);
  for (const int32_t target : {tank, -1}) {
    named = target;
    // The status word names the decoy at x = -5000, so a rocket that ends up at positive x
    // followed the core's target and not the word.
    Projectile* rocket = fire(E_TROCKET, pod, static_cast<uint32_t>(decoy), {0, 0, -5000}, 20);
    ASSERT_NE(rocket, nullptr);
    for (int i = 0; i < 30; ++i) World::UpdateAll();
    if (target == tank) {
      EXPECT_GT(rocket->position.x, 0) << "it turned toward the named target";
    } else {
      EXPECT_EQ(rocket->position.x, 0) << "without a target it flies straight";
    }
    // Cancel followed by one update removes the rocket before the next run.
    rocket->Cancel();
    World::UpdateAll();
  }
  // Teardown runs in the reverse order of setup.
  IdRegistry::Remove(pod);
  MessageSystem::Release(handle);
  AICoreLink::RegisterUnitCalls(saved);
}

TEST_F(EffectsTest, LaunchRayHitSetsTheLifetimeBySpeed) {
  // At speed 300, a ray hit 3000 away gives 3000 / 300 = 10 ticks of life.
  Projectile* shot = fire(E_B1FLASH, -1, 0, {0, 0, 0}, 300);
  ASSERT_NE(shot, nullptr);
  MessageSystem::Send(shot->handle, MSG_RAYHIT, 0, 0, 3000, 0, 0);
  EXPECT_EQ(shot->rayState, kRayHit);
  EXPECT_EQ(shot->lifetime, 10);
  // A shot that does not move keeps its full life.
  Projectile* still = fire(E_B1FLASH, -1, 0, {0, 0, 0}, 0);
  const int32_t life = still->lifetime;
  // With speed 0 no life is derived from the distance.
  MessageSystem::Send(still->handle, MSG_RAYHIT, 0, 0, 3000, 0, 0);
  EXPECT_EQ(still->lifetime, life);
}

TEST_F(EffectsTest, HitsReportAndDamageUnlessExplosiveOrACopy) {
  // The world exports and the object grid let the shot find the tank it flies into.
  InstallWorld(&World::Exports());
  ObjectGridLink::Init();
  struct Case {
    uint32_t status;
    bool damaged;
    bool reported;
  };
  // Every case still reports a hit; only the plain shot deals damage.
  const Case cases[] = {{0, true, true}, {kShotExplosive, false, true}, {kShotNetworkCopy, false, true}};
  for (const Case& c : cases) {
    const int32_t tank = make(E_HTANK, 0, 1, 0);
    ASSERT_NE(object(tank), nullptr);
    const int32_t before = object(tank)->damage;
    // Owned by 77 and fired from y = -300 at speed 1, the shot reaches the tank within the single
    // update below.
    Projectile* shot = fire(E_B1FLASH, 77, c.status, {0, -300, 0}, 1);
    ASSERT_NE(shot, nullptr);
    shot->ReportTo(reportHandle);
    reports.messages.clear();
    World::UpdateAll();
    EXPECT_EQ(World::Projectiles()->count(), 0);
    ASSERT_EQ(reports.messages.size(), c.reported ? 1u : 0u) << c.status;
    EXPECT_EQ(reports.messages[0].first, MSG_BHIT);
    EXPECT_EQ(reports.messages[0].second[1], tank);
    const PhysicalObject* hit = object(tank);
    // Damage shows as a higher damage count, or as the tank being dead or gone.
    EXPECT_EQ(!hit || !hit->alive || hit->damage > before, c.damaged) << c.status;
    // The tank is destroyed and one update clears it, so each case starts with a new tank.
    if (hit) IdRegistry::SendToId(tank, MSG_DESTROY, -2);
    World::UpdateAll();
  }
  // World shutdown comes before the grid is freed and the exports removed, the reverse of setup.
  World::Shutdown();
  ObjectGridLink::Free();
  InstallWorld(nullptr);
}

TEST_F(EffectsTest, NetworkCopiesMakeNoEffects) {
  // Although the copy is also announced, it gets no visual entry and lays no trail.
  Projectile* copy = fire(E_B1FLASH, -1, kShotNetworkCopy | kShotAnnounce);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->visEntry, nullptr);
  EXPECT_EQ(World::Effects()->count(), 0) << "no trail";
  const int32_t age = copy->age;
  World::UpdateAll();
  // Each tick advances a shot's age by 16.
  EXPECT_EQ(copy->age, age + 16) << "16 sub-steps a tick";
  EXPECT_EQ(World::Effects()->count(), 0);
  Projectile* real = fire(E_B1FLASH);
  ASSERT_NE(real, nullptr);
  // A local shot lays two trail effects of its own type as soon as it is fired.
  EXPECT_EQ(countEffects(E_B1FLASH), 2) << "two trail points";
}

TEST_F(EffectsTest, FlareFadesAndDiesAtAge213) {
  Glows::Init();
  Projectile* flare = fire(E_FLARE);
  ASSERT_NE(flare, nullptr);
  ASSERT_NE(flare->glow, nullptr);
  // Setting a long lifetime by hand does not keep the flare alive past its age limit.
  flare->lifetime = 1000;
  int32_t lastAge = 0;
  while (World::Projectiles()->count()) {
    lastAge = flare->age;
    World::UpdateAll();
  }
  // lastAge is read before the final update, so the flare dies on reaching age 213.
  EXPECT_EQ(lastAge + 1, 213);
  EXPECT_EQ(Glows::List()->count(), 0) << "its glow went with it";
  Glows::Shutdown();
}

TEST_F(EffectsTest, DebrisWithANegativeStartAgeWaitsUnseen) {
  Debris* d = World::SpawnDebris(E_CHUNK1, 0, 0, 0, 0, 0, nullptr, 1, -30, 0);
  ASSERT_NE(d, nullptr);
  const WorldPoint at = d->position;
  // After 29 ticks the debris is still below age zero and has not moved.
  for (int i = 0; i < 29; ++i) World::UpdateAll();
  EXPECT_LT(d->age, 0);
  EXPECT_EQ(d->position.x, at.x);
  EXPECT_EQ(d->position.y, at.y);
  World::UpdateAll();
  EXPECT_EQ(d->age, 0) << "seen from the 30th tick";
}

TEST_F(EffectsTest, ShockWaveStartsOneShake) {
  PhysicalObject player;
  // The player stands 10000 away from where the wave spawns.
  player.position = {10000, 0, 0};
  gPlayerPod = &player;
  Effect* wave = World::SpawnEffect(E_SHOCKWAVE, 0, 0, 0, 0, 0);
  ASSERT_NE(wave, nullptr);
  // shockCheck is set at spawn and cleared once the shake starts, so a wave shakes the screen only
  // once.
  EXPECT_EQ(wave->shockCheck, 1);
  World::UpdateAll();
  EXPECT_TRUE(ScreenShake::Running());
  EXPECT_EQ(wave->shockCheck, 0) << "the check stops";
  gPlayerPod = nullptr;
}

TEST_F(EffectsTest, RaindropsFallByWeatherState) {
  // States 0 and 1 fall 1000 per update, and state 2 falls 250.
  for (const auto& [state, step] : {std::pair{1, 1000}, {2, 250}, {0, 1000}}) {
    gWeatherState = state;
    Raindrop drop;
    drop.Spawn(0, -100000, 0);
    // The ground at 0 lies far below the drop at -100000, so Update keeps it falling and returns
    // true.
    drop.groundHeight = 0;
    const int32_t y = drop.position.y;
    EXPECT_TRUE(drop.Update());
    EXPECT_EQ(drop.position.y - y, step) << state;
    drop.Destroy();
  }
  // gWeatherState is global, so it is put back for later tests.
  gWeatherState = 0;
}

// ----------------------------------------------------------- object effects

TEST_F(EffectsTest, BurstMakesAtMost16FragmentsAndPuffsOnlyForOtherShooters) {
  const int32_t tank = make(E_HTANK);
  ObjectFx fx;
  fx.OnSpawn(object(tank));
  // Twenty fragments are asked for and 16 are made.
  fx.Burst(20, 0, 0, false);
  EXPECT_EQ(World::DebrisList()->count(), 16);

  // Shots owned by the local player id 5 get no muzzle puff, and shots of any other owner get one.
  gPlayerId = 5;
  fire(E_GAUSS, 5);
  EXPECT_EQ(countEffects(E_REDPUF), 0) << "no muzzle puff for the local shooter";
  fire(E_GAUSS, 6);
  EXPECT_EQ(countEffects(E_REDPUF), 1);
  gPlayerId = -1;
}

TEST_F(EffectsTest, ScreenShakeRunsOnceWithinItsAmplitudes) {
  ShakeOffsets o;
  // A 20-tick shake with amplitudes 10 and 4 keeps positions in [-5, 5) and angles in [-2, 2),
  // half of each amplitude on either side. The second Start is made while the first shake still
  // runs.
  ScreenEffectLink::Start(20, 10, 4);
  ScreenEffectLink::Start(500, 1000, 1000);
  for (int i = 0; i < 20; ++i) {
    // The shake reads its clock from services.ticks.
    services.ticks = static_cast<uint32_t>(i);
    ASSERT_TRUE(ScreenEffectLink::GetShake(&o));
    for (int32_t v : {o.x, o.y, o.z}) EXPECT_TRUE(v >= -5 && v < 5) << v;
    for (int32_t v : {o.pitch, o.heading}) EXPECT_TRUE(v >= -2 && v < 2) << v;
  }
  services.ticks = 20;
  EXPECT_FALSE(ScreenEffectLink::GetShake(&o)) << "the second start changed nothing";
  // A shake with zero amplitudes still runs, but its offsets stay 0.
  ScreenEffectLink::Start(5, 0, 0);
  ASSERT_TRUE(ScreenEffectLink::GetShake(&o));
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.heading, 0);
}

TEST_F(EffectsTest, ModuleBagDealsEveryTypeOnceARound) {
  // Bag 0 holds 12 module types, none of them 0. Draw deals each type once before the bag refills.
  ModuleBag bag(0);
  ASSERT_EQ(bag.Count(), 12);
  std::set<int32_t> seen;
  for (int i = 0; i < 12; ++i) seen.insert(bag.Draw());
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen.count(0), 0u);
  EXPECT_NE(bag.Draw(), 0) << "refilled";
  // Bag 2 holds 32 types and bag 5 holds none, so drawing from it gives 0.
  EXPECT_EQ(ModuleBag(2).Count(), 32);
  ModuleBag empty(5);
  EXPECT_EQ(empty.Draw(), 0);
}

TEST_F(EffectsTest, AttackerMemoryPrefersARecentHit) {
  // big and small are on team 2, and friendly is on team 1.
  const int32_t big = make(E_HTANK, 0, 2);
  const int32_t small = make(E_HTANK, 0, 2);
  const int32_t friendly = make(E_HTANK, 0, 1);
  AttackerMemory m;
  m.Clear();
  // An empty memory answers -1.
  EXPECT_EQ(m.Top(false, 1), -1);
  services.ticks = 0;
  // The hits come 2400 and 1200 ticks before the query; the recent small hit wins over the much
  // larger but older one.
  m.Add(big, 5000);
  services.ticks = 1200;
  m.Add(small, 10);
  services.ticks = 2400;
  EXPECT_EQ(m.Top(false, 1), small) << "10 s ago beats 20 s ago";
  m.Add(friendly, 20);
  EXPECT_EQ(m.Top(false, 1), friendly);
  // With filtering on, entries of team 1 are dropped.
  EXPECT_EQ(m.Top(true, 1), small) << "the own team is filtered out";
  // Once small is destroyed and one update runs, only the older hit from big remains.
  IdRegistry::SendToId(small, MSG_DESTROY, -2);
  World::UpdateAll();
  EXPECT_EQ(m.Top(true, 1), big) << "only an older hit left";
}

// ------------------------------------------------------ particles, weather

class ParticlesTest : public EffectsTest {
 protected:
  // The particle pool is created after the base fixture and shut down before it.
  void SetUp() override {
    EffectsTest::SetUp();
    ParticleSystem::InitPool();
  }
  void TearDown() override {
    ParticleSystem::Shutdown();
    EffectsTest::TearDown();
  }
  // Builds a right triangle whose legs of the given size run along x and z from the origin.
  static Triangle triangle(float size) {
    Triangle t;
    t.v[1].x = size;
    t.v[2].z = size;
    return t;
  }
};

TEST_F(ParticlesTest, ParticlesLive30To40TicksAndFallWith5PerTickSquared) {
  ASSERT_TRUE(ParticleSystem::Spawn(triangle(10), 0));
  Particle* p = ParticleSystem::List()->head();
  EXPECT_GE(p->life, 30);
  EXPECT_LE(p->life, 40);
  const int32_t life = p->life;
  // Each Tick adds 5 to velocity[1].
  const float vy = p->velocity[1];
  ParticleSystem::Tick();
  EXPECT_FLOAT_EQ(p->velocity[1] - vy, 5.0f);
  // After life ticks in all the particle still exists, and the next tick removes it.
  for (int i = 1; i < life; ++i) ParticleSystem::Tick();
  EXPECT_EQ(ParticleSystem::Count(), 1);
  ParticleSystem::Tick();
  EXPECT_EQ(ParticleSystem::Count(), 0);
}

TEST_F(ParticlesTest, PoolOf100RefusesThe101st) {
  // Every slot fills, and the next Spawn fails rather than reusing one.
  for (int i = 0; i < kParticleCapacity; ++i) ASSERT_TRUE(ParticleSystem::Spawn(triangle(1), 0));
  EXPECT_FALSE(ParticleSystem::Spawn(triangle(1), 0));
}

TEST_F(ParticlesTest, ShatterCutsPiecesBelow2000AndStopsWhenThePoolIsOut) {
  ShatterPolygon small;
  // Legs of 1400 are below the 2000 split length, so the polygon becomes a single piece.
  small.corners[1][0] = 1400;
  small.corners[2][2] = 1400;
  EXPECT_TRUE(ParticleSystem::Shatter(nullptr, small));
  EXPECT_EQ(ParticleSystem::Count(), 1);

  ShatterPolygon exact;
  exact.corners[1][0] = 2000;
  exact.corners[2][2] = 10;
  exact.corners[2][0] = 1000;
  EXPECT_TRUE(ParticleSystem::Shatter(nullptr, exact));
  EXPECT_GT(ParticleSystem::Count(), 2) << "an edge of exactly 2000 is split";

  ParticleSystem::Shutdown();
  ParticleSystem::InitPool();
  // With one slot left, the four-corner polygon needs more pieces than fit: Shatter fails, yet it
  // fills the last slot.
  for (int i = 0; i < kParticleCapacity - 1; ++i) ParticleSystem::Spawn(triangle(1), 0);
  ShatterPolygon quad;
  quad.flags = 0x100;
  quad.corners[1][0] = 100;
  quad.corners[2][0] = 100;
  quad.corners[2][2] = 100;
  quad.corners[3][2] = 100;
  EXPECT_FALSE(ParticleSystem::Shatter(nullptr, quad));
  EXPECT_EQ(ParticleSystem::Count(), kParticleCapacity);

  // A city polygon goes the same way; one that is not finite makes nothing.
  ParticleSystem::Shutdown();
  ParticleSystem::InitPool();
  CityPolygon bad;
  bad.flags = 0x80;
  // A NaN vertex makes Shatter produce nothing.
  bad.vertices[1][0] = std::numeric_limits<float>::quiet_NaN();
  ParticleSystem::Shatter(nullptr, bad);
  EXPECT_EQ(ParticleSystem::Count(), 0);
}

// Records the calls the weather code makes; ConfiguredEnvMapMode answers 1, the mode expected once
// the sky clears.
struct WeatherLog : WeatherRenderer {
  void Relight(uint32_t rgb) override { relights.push_back(rgb); }
  void SetLightColour(int32_t r, int32_t g, int32_t b) override { light = {r, g, b}; }
  void SetFog(int32_t, int32_t, int32_t, float) override {}
  void SetAmbient(int32_t) override {}
  void SetEnvMapMode(int32_t mode) override { envMap = mode; }
  int32_t ConfiguredEnvMapMode() override { return 1; }
  std::vector<uint32_t> relights;
  std::vector<int32_t> light;
  int32_t envMap = -1;
};

class WeatherTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The weather, the global mode and the global state are shared, so all three are reset around
    // each test.
    Weather::Reset();
    Weather::setRenderer(&log);
  }
  void TearDown() override {
    Weather::setRenderer(nullptr);
    Weather::Reset();
    gValues.weathermode = 0;
    gWeatherState = 0;
    EffectsTest::TearDown();
  }
  WeatherLog log;
};

TEST_F(WeatherTest, ClearValueClearsInEveryModeButMinusOne) {
  // Apply(5000) clears the sky in every mode except -1: one relight to white, state 0 and the
  // configured env map 1. Mode -1 relights nothing and leaves state 1.
  for (int32_t mode : {0, 1, 2, 3, -1}) {
    gValues.weathermode = mode;
    gWeatherState = 1;
    log.relights.clear();
    Weather::Apply(5000);
    if (mode == -1) {
      EXPECT_TRUE(log.relights.empty());
      EXPECT_EQ(gWeatherState, 1);
    } else {
      EXPECT_EQ(log.relights, std::vector<uint32_t>{0xFFFFFF}) << mode;
      EXPECT_EQ(gWeatherState, 0) << mode;
      EXPECT_EQ(log.envMap, 1);
    }
  }
  // A small value gives state 1 and relight text "DDDDDD" in mode 0, and state 2 in mode 2.
  gValues.weathermode = 0;
  Weather::Apply(10);
  EXPECT_STREQ(Weather::RelightText(), "DDDDDD");
  EXPECT_EQ(gWeatherState, 1);
  gValues.weathermode = 2;
  Weather::Apply(10);
  EXPECT_EQ(gWeatherState, 2);
}

TEST_F(WeatherTest, ASinglePlayerMissionStartsTheWeatherItsScriptSet) {
  for (int32_t mode : {1, 0}) {
    Weather::Reset();
    log = WeatherLog{};
    gWeatherState = 0;
    gValues.weathermode = 0;
    // StartMission alone changes nothing; the first Tick applies the mission's weathermode.
    Weather::StartMission();
    EXPECT_TRUE(log.relights.empty()) << "nothing before the first frame";
    gValues.weathermode = mode;  // the mission script's values
    Weather::Tick();
    if (mode == 1) {
      EXPECT_EQ(gWeatherState, 1);
      EXPECT_EQ(log.envMap, 3) << "the storm's environment map";
    } else {
      EXPECT_EQ(gWeatherState, 0) << "no weather asked: clear";
      EXPECT_EQ(log.envMap, 1) << "the configured environment map";
    }
    // A second Tick relights again only in a storm, so mode 1 ends with two relights and mode 0
    // with one.
    Weather::Tick();
    EXPECT_EQ(log.relights.size(), mode == 1 ? 2u : 1u) << "once";
  }
}

TEST_F(WeatherTest, StormFlashEndsTenTicksLaterDimmed) {
  gValues.weathermode = 1;
  // A fixed seed makes the flash timing repeatable.
  randomSeed(7);
  Weather::Apply(10);
  ASSERT_TRUE(Weather::FlashOn()) << "a storm starts with a flash";
  EXPECT_STREQ(Weather::RelightText(), "FFFFFF");
  EXPECT_EQ(log.light, (std::vector<int32_t>{255, 255, 255}));
  EXPECT_EQ(log.envMap, 3);
  // The flash stays on through ticks 0 to 9, with Flash called each tick.
  for (uint32_t t = 0; t < 10; ++t) {
    services.ticks = t;
    Weather::Tick();
    Weather::Flash();
    EXPECT_TRUE(Weather::FlashOn()) << t;
  }
  // At tick 10 the flash ends and the storm's dimmer light remains.
  services.ticks = 10;
  Weather::Tick();
  EXPECT_FALSE(Weather::FlashOn());
  EXPECT_STREQ(Weather::RelightText(), "666666");
  EXPECT_EQ(log.light, (std::vector<int32_t>{30, 28, 40}));

  // Later checks start new flashes now and then, ten ticks apart at most.
  int32_t flashes = 0;
  // There are 120 checks, ten ticks apart, over 1200 ticks; some start a flash, but fewer than 60
  // do.
  for (uint32_t t = 20; t < 20 + 1200; t += 10) {
    services.ticks = t;
    const bool before = Weather::FlashOn();
    Weather::Tick();
    flashes += !before && Weather::FlashOn();
  }
  EXPECT_GT(flashes, 0);
  EXPECT_LT(flashes, 60);
}

TEST_F(WeatherTest, NightSkyBodiesFollowTheClock) {
  // Mission start and clock are both at 0.
  Weather::SetMissionStart(0);
  services.ticks = 0;
  Weather::SetNightSky(0, 0);
  // SetNightSky writes "moon" to the message HUD.
  EXPECT_EQ(services.lines.back(), "moon");
  Effect* moon = Weather::Moon();
  Effect* deimos = Weather::Deimos();
  ASSERT_TRUE(moon && deimos);
  EXPECT_EQ(moon->hidden, 0);
  // At time 0 the bodies sit 200000 out, at table angles 832 and 440.
  EXPECT_EQ(moon->position.x, static_cast<int32_t>(-200000 * TableSin(832)));
  EXPECT_EQ(moon->position.y, static_cast<int32_t>(200000 * TableCos(832)));
  EXPECT_EQ(deimos->position.x, static_cast<int32_t>(200000 * TableCos(440)));
  EXPECT_EQ(deimos->position.y, static_cast<int32_t>(-200000 * TableSin(440)));
  // Noon: both down. The clock runs 48 times real time.
  services.ticks = 43200 * 120 / 48;
  Weather::SetNightSky(0, 0);
  EXPECT_EQ(Weather::Moon(), moon) << "the same bodies";
  EXPECT_EQ(moon->hidden, 1);
  EXPECT_EQ(deimos->hidden, 1);
  World::UpdateAll();
  EXPECT_EQ(Weather::Moon(), moon) << "they outlive an effect's usual life";
}

TEST(PulseRecord, LongAndShortPulsesEndByThemselves) {
  PulseRecord pulse;
  EXPECT_FALSE(pulse.Running());
  pulse.Start(false);
  int32_t point[3] = {0, 0, 0};
  int ticks = 0;
  while (pulse.Step(point)) ++ticks;
  EXPECT_EQ(ticks, 25);
  EXPECT_FALSE(pulse.Running());
  EXPECT_EQ(pulse.level, 1.0f) << "a short pulse does not swell";
  pulse.Start(true);
  const int32_t drift = pulse.drift[0];
  pulse.Step(nullptr);
  pulse.Step(nullptr);
  // Two steps of a long pulse add 0.01 and then 0.05 to the level.
  EXPECT_FLOAT_EQ(pulse.level, 1.0f + 0.01f + 0.05f);
  pulse.Start(true);  // restarted while running: the same drift
  EXPECT_EQ(pulse.drift[0], drift);
  EXPECT_GE(drift, -40);
  EXPECT_LE(drift, 40);
  // Bright while much remains, by kind.
  pulse.remaining = 100;
  EXPECT_EQ(pulse.Colour(0), 0xFFFF0000u);
  EXPECT_EQ(pulse.Colour(1), 0xFFFFFF00u);
  EXPECT_EQ(pulse.Colour(3), 0xFF00FF1Fu);
  // With little remaining, the colours dim.
  pulse.remaining = 2;
  EXPECT_EQ(pulse.Colour(2), 0xFF002000u);
  EXPECT_EQ(pulse.Colour(9), 0xFF202020u);
}

TEST_F(EffectsTest, ALaunchRayThatHitACityBuildingReportsTheBuilding) {
  // Building 5: a box 1000 on a side straddling the line north of the origin.
  std::vector<CityPolygon> polygons(1);
  // Material 1005 names building 5.
  polygons[0].material = 1005;
  polygons[0].flags = 0x100;
  const float corners[4][3] = {
      {-500, -1000, 2000}, {500, -1000, 2000}, {500, 0, 3000}, {-500, 0, 3000}};
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 3; ++k) polygons[0].vertices[v][k] = corners[v][k];
  TheCityBuildings().Init(polygons, 7, &CityBuildingWorldServices());
  ASSERT_NE(TheCityBuildings().ObjectId(5), -1);
  struct Case {
    int32_t distance;
    int32_t report;
  };
  // At 2500 along the ray the shot meets the building, which spans z 2000 to 3000; at 1500 it
  // falls short and is reported as a miss.
  for (const Case c : {Case{2500, MSG_BHIT}, Case{1500, MSG_BMISS}}) {
    Projectile* shot = fire(E_B1FLASH, -1, 0, {0, -500, 0}, 300);
    ASSERT_NE(shot, nullptr);
    shot->ReportTo(reportHandle);
    MessageSystem::Send(shot->handle, MSG_RAYHIT, 0, 0, c.distance, 0, 0);
    reports.messages.clear();
    // The shot gets at most 40 ticks.
    for (int i = 0; i < 40 && World::Projectiles()->count() > 0; ++i) World::UpdateAll();
    ASSERT_EQ(reports.messages.size(), 1u) << c.distance;
    EXPECT_EQ(reports.messages[0].first, c.report) << c.distance;
    if (c.report == MSG_BHIT) {
      // args[1] carries the building index, not an object id.
      EXPECT_EQ(reports.messages[0].second[1], 5) << "the building's index";
      EXPECT_EQ(reports.messages[0].second[2], 1000);
    }
  }
  // TheCityBuildings is shared, so it is emptied for later tests.
  TheCityBuildings().Init({}, 0, nullptr);
}

}  // namespace
