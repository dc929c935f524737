#include "client/ai/fire_control.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "client/core/seams/sim_seam.h"
#include "client/core/timed_memory.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/sim/unit.h"
#include "client/util/debug_log.h"
#include "tests/support/temp_dir.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

class FireControlTest : public AiWorldTest {
 protected:
  // A turret of team 1 at the origin facing +z and an enemy pod ahead.
  void SetUpTurret(int32_t type = E_MONOD, int32_t distance = 8000) {
    turret_ = Make(7, type, 1, {0, 0, 0});
    enemy_ = Make(20, E_VORANPOD, 0, {0, 0, distance});
    core_ = Core(turret_);
    fc_ = core_->primary();
    See(core_, turret_, enemy_);
  }
  // Runs until the phantom is out and reports a hit on the enemy.
  void ConfirmLine() {
    Step(core_);
    ASSERT_EQ(fc_->PhantomCount(), 1);
    FakeShots::Hit(*shots_.Last(), enemy_->id);
    ASSERT_FALSE(fc_->PhantomMode());
  }

  PhysicalObject* turret_ = nullptr;
  PhysicalObject* enemy_ = nullptr;
  AICORE* core_ = nullptr;
  FireControl* fc_ = nullptr;
};

// A unit has no statistics record; its weapon's refire interval and
// muzzle speed still come from the rules' values.
TEST_F(FireControlTest, TurretsFireAtTheRulesRateAndSpeed) {
  const GameValues saved = gValues;
  // Both weapons cost energy: their rates are halved, then counted in
  // steps of four ticks.
  gValues.mass_base = gValues.gauss_base = 50;
  gValues.mass_rate = 10;
  gValues.mass_v = 1234;
  gValues.gauss_rate = 30;
  gValues.gauss_v = 777;
  struct Case {
    int32_t type, interval, speed;
  };
  for (const Case c : {Case{E_MONOD, 20, 1234}, Case{E_DUALD, 60, 777}}) {
    SCOPED_TRACE(c.type);
    SetUpTurret(c.type);
    ConfirmLine();
    const int before = shots_.Real();
    Step(core_, 240);
    EXPECT_EQ(shots_.Real() - before, 240 / c.interval);
    EXPECT_EQ(shots_.Last()->speed, c.speed);
    core_->OnMessage(MSG_OBJECTGONE, MsgArgs{enemy_->id});
    Gone(turret_);
    Gone(enemy_);
  }
  gValues = saved;
}

TEST_F(FireControlTest, RealFireWaitsForAPhantomHit) {
  SetUpTurret();
  EXPECT_EQ(fc_->TargetId(), enemy_->id);
  EXPECT_EQ(core_->awareness()->CurrentTarget(), enemy_->id);
  Step(core_, 200);
  // One volley of one phantom, still outstanding: nothing real yet.
  EXPECT_EQ(shots_.Phantoms(), 1);
  EXPECT_EQ(shots_.Real(), 0);
  EXPECT_TRUE(fc_->IsIdle());
  EXPECT_EQ(shots_.Last()->kind, E_MASS);
  EXPECT_EQ(shots_.Last()->reportTo, fc_->handle());
  FakeShots::Hit(*shots_.Last(), enemy_->id);
  EXPECT_FALSE(fc_->PhantomMode());
  Step(core_, 200);
  EXPECT_GE(shots_.Real(), 4);
  EXPECT_EQ(shots_.Phantoms(), 1);
  EXPECT_EQ(shots_.counted, shots_.Real());
  EXPECT_FALSE(fc_->IsIdle());
}

// A unit's real shots carry its module flag word (a defence's doubles
// their lifetimes).
TEST_F(FireControlTest, AUnitsShotsCarryItsModuleFlagWord) {
  SetUpTurret();
  turret_->moduleFlags = kModuleFlagLongShots;
  ConfirmLine();
  Step(core_, 200);
  ASSERT_GE(shots_.Real(), 1);
  EXPECT_EQ(shots_.Last()->extra, kModuleFlagLongShots);
}

// The aim is at the target's middle, its height offset above its feet; a
// target whose velocity goes nowhere (standing on the ground with a fall
// it never makes) is not led.
TEST_F(FireControlTest, TheAimIsAtTheMiddleOfATargetThatDoesNotMove) {
  turret_ = Make(7, E_MONOD, 1, {0, 0, 0});
  enemy_ = Make(20, E_VORANPOD, 0, {0, 0, 8000});
  enemy_->heightOffset = -500;
  enemy_->groundState = 1;
  enemy_->velocity[1] = 800;
  core_ = Core(turret_);
  fc_ = core_->primary();
  See(core_, turret_, enemy_);
  ConfirmLine();
  Step(core_, 100);
  ASSERT_GE(shots_.Real(), 1);
  const double middle = std::atan2(500.0, 8000.0) * 4096 / (2 * M_PI);
  EXPECT_NEAR(shots_.Last()->pitch, middle, 2);
}

// A target crossing the line of fire is led by the shot's flight time: 8000
// away at 800 a tick, ten ticks of its 100 a tick sideways. Once it stops
// it is aimed at where it stands, not where it was going.
TEST_F(FireControlTest, ACrossingTargetIsLedByTheShotsFlightTimeUntilItStops) {
  const GameValues saved = gValues;
  gValues.mass_v = 800;
  turret_ = Make(7, E_MONOD, 1, {0, 0, 0});
  enemy_ = Make(20, E_VORANPOD, 0, {0, 0, 8000}, 0x8);
  enemy_->moving = 1;
  enemy_->velocity[0] = 100;
  core_ = Core(turret_);
  fc_ = core_->primary();
  See(core_, turret_, enemy_);
  ConfirmLine();
  const auto run = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      enemy_->Move(-1);
      Step(core_);
    }
  };
  run(20);
  const int32_t x = enemy_->position.x;
  EXPECT_EQ(fc_->AimedPoint().x, x + 1000);
  enemy_->velocity[0] = 0;
  run(20);
  EXPECT_EQ(fc_->AimedPoint().x, x);
  EXPECT_NEAR(fc_->AimHeading(), std::atan2(double(x), 8000.0) * 4096 / (2 * M_PI), 2);
  gValues = saved;
}

TEST_F(FireControlTest, AnUnansweredPhantomGivesUpAfter3600Ticks) {
  SetUpTurret();
  Step(core_);
  ASSERT_EQ(fc_->PhantomCount(), 1);
  Step(core_, FireControl::kGiveUpTicks - 1);
  EXPECT_EQ(fc_->TargetId(), enemy_->id);
  Step(core_);
  EXPECT_EQ(fc_->TargetId(), -1);
  EXPECT_EQ(fc_->PhantomCount(), 0);
  EXPECT_TRUE(shots_.shots[0].expired);
  // The target rests in the ignore memory for a few ticks.
  EXPECT_TRUE(core_->awareness()->IgnoreMemory()->IsAlive(enemy_->id));
}

TEST_F(FireControlTest, APhantomMissDropsTheTarget) {
  SetUpTurret();
  Step(core_);
  FakeShots::Miss(*shots_.Last());
  EXPECT_EQ(fc_->TargetId(), -1);
  EXPECT_TRUE(fc_->PhantomMode());
}

TEST_F(FireControlTest, FiveRealMissesDropTheTargetAHitRestoresTheBudget) {
  SetUpTurret();
  ConfirmLine();
  Step(core_, 60);
  ASSERT_GT(shots_.Real(), 0);
  const FakeShots::Shot real = *shots_.Last();
  for (int i = 0; i < 4; ++i) FakeShots::Miss(real);
  EXPECT_EQ(fc_->HitBudget(), 0);
  FakeShots::Hit(real, enemy_->id);
  EXPECT_EQ(fc_->HitBudget(), 4);
  // A hit on another object counts as a miss.
  FakeShots::Hit(real, 999);
  EXPECT_EQ(fc_->HitBudget(), 3);
  for (int i = 0; i < 3; ++i) FakeShots::Miss(real);
  EXPECT_EQ(fc_->TargetId(), enemy_->id);
  FakeShots::Miss(real);
  EXPECT_EQ(fc_->TargetId(), -1);
}

// A real shot that ends in the turret's own side (its team, or the same
// side under its other code) ends the fire at once; anything else it
// strikes, neutral objects and city buildings included, is only a miss. A
// building's number says nothing of the object that has it as its id.
TEST_F(FireControlTest, ARealShotIntoTheOwnSideEndsTheFire) {
  struct Case {
    const char* what;
    int32_t team;  // of the object the shot ends in
    bool building;  // the shot ends in the building numbered as that object
    bool ends;
  } const cases[] = {{"squad-mate", 1, false, true},
                     {"same side, other code", 8, false, true},
                     {"another enemy", 0, false, false},
                     {"a third side", 2, false, false},
                     {"neutral", 5, false, false},
                     {"building numbered as a squad-mate", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpTurret();
    PhysicalObject* between = Make(60, E_HTANK, c.team, {0, 0, 4000});
    ConfirmLine();
    Step(core_, 60);
    ASSERT_GT(shots_.Real(), 0);
    if (c.building) {
      FakeShots::HitBuilding(*shots_.Last(), between->id);
    } else {
      FakeShots::Hit(*shots_.Last(), between->id);
    }
    EXPECT_EQ(fc_->TargetId(), c.ends ? -1 : enemy_->id);
    EXPECT_EQ(fc_->PhantomMode(), c.ends);
    EXPECT_EQ(fc_->HitBudget(), c.ends ? 4 : 3);
    const int real = shots_.Real();
    Step(core_, 30);
    EXPECT_EQ(shots_.Real() > real, !c.ends);
    TearDown();
    SetUp();
  }
}

TEST_F(FireControlTest, AReusedShotSlotNeverMatchesAnOldPhantom) {
  SetUpTurret();
  Step(core_);
  const FakeShots::Shot phantom = *shots_.Last();
  // The shot ends and its pool slot carries a new shot with the same id.
  MessageSystem::Release(phantom.projectile->handle);
  phantom.projectile->handle = MessageSystem::Register(MSG_PROJECTILE, phantom.projectile);
  FakeShots::Hit(phantom, enemy_->id);
  EXPECT_TRUE(fc_->PhantomMode());
  EXPECT_EQ(fc_->PhantomCount(), 1);
  EXPECT_EQ(fc_->OnMessage(MSG_BGONE, {reinterpret_cast<MsgWord>(phantom.projectile)}), 0);
  EXPECT_EQ(fc_->OnMessage(MSG_BGONE, {reinterpret_cast<MsgWord>(nullptr)}), 0);
}

TEST_F(FireControlTest, HoverTankNeverFiresInsideAThousand) {
  SetUpTurret(E_HTANK, 900);
  ConfirmLine();
  Step(core_, 100);
  EXPECT_EQ(shots_.Real(), 0);
  EXPECT_EQ(fc_->TargetId(), -1);
}

TEST_F(FireControlTest, OnlyTheTrackingRocketFiresBeforeTheTurretHasSlewed) {
  struct Case {
    int32_t type;
    bool fires;
  } const cases[] = {{E_MONOD, false}, {E_AIRD, true}};
  int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeCodeName(c.type));
    PhysicalObject* turret = Make(id++, c.type, 1, {0, 0, 0});
    PhysicalObject* enemy = Make(id++, E_VORANPOD, 0, {8000, 0, 0});  // a quarter turn right
    AICORE* core = Core(turret);
    See(core, turret, enemy);
    Step(core);
    FakeShots::Hit(*shots_.Last(), enemy->id);
    const int before = shots_.Real();
    Step(core, 50);
    EXPECT_EQ(shots_.Real() > before, c.fires);
    // Slewed onto the aim, the mass driver fires as well.
    for (int i = 0; i < 40; ++i) core->AimTurret();
    Step(core, 50);
    EXPECT_GT(shots_.Real(), before);
  }
}

// Fire held for the slew is put down to the gun only while the body faces
// the aim: then the turret or the pitch is what keeps it off the target.
TEST_F(FireControlTest, FireHeldForTheGunAloneIsToldApart) {
  struct Case {
    const char* what;
    int32_t turret, pitch;
    WorldPoint enemy;
    bool gunAlone;
  } const cases[] = {
      {"turret turned off", 300, 0, {0, 0, 8000}, true},
      {"gun pitched off", 0, 300, {0, 0, 8000}, true},
      {"body a quarter turn off", 0, 0, {8000, 0, 0}, false},
      {"on the aim", 0, 0, {0, 0, 8000}, false},
  };
  int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    turret_ = Make(id++, E_MONOD, 1, {0, 0, 0});
    turret_->turretHeading = c.turret;
    turret_->turretPitch = c.pitch;
    enemy_ = Make(id++, E_VORANPOD, 0, c.enemy);
    core_ = Core(turret_);
    fc_ = core_->primary();
    See(core_, turret_, enemy_);
    ConfirmLine();
    const int before = shots_.Real();
    Step(core_, 50);
    EXPECT_EQ(fc_->Slewing(), c.gunAlone);
    EXPECT_EQ(shots_.Real() > before, !c.gunAlone && c.enemy.x == 0);
  }
}

TEST_F(FireControlTest, TheTurretSlewsAtMostThirtyUnitsAStep) {
  turret_ = Make(7, E_MONOD, 1, {0, 0, 0});
  turret_->heading = 50;
  // The target lies 100 units left of the body, across the zero.
  enemy_ = Make(20, E_VORANPOD, 0, {-613, 0, 7976});
  core_ = Core(turret_);
  fc_ = core_->primary();
  See(core_, turret_, enemy_);
  ConfirmLine();
  Step(core_);
  ASSERT_EQ(fc_->AimHeading(), 4096 - 50);
  core_->AimTurret();
  EXPECT_EQ(turret_->turretHeading, 4096 - 30);
  for (int i = 0; i < 5; ++i) core_->AimTurret();
  EXPECT_EQ(turret_->turretHeading, 4096 - 100);
  EXPECT_EQ(std::string(core_->StateName()), std::string(TypeDisplayName(E_MONOD)) + ":shoot");
}

TEST_F(FireControlTest, ATargetThatDiesBetweenScanAndUseIsDropped) {
  SetUpTurret();
  ConfirmLine();
  Gone(enemy_);
  Step(core_, 5);
  EXPECT_EQ(fc_->TargetId(), -1);
  EXPECT_EQ(core_->awareness()->FindEntry(enemy_->id), nullptr);
  EXPECT_EQ(shots_.Real(), 0);
}

TEST_F(FireControlTest, FriendsOfAnAllowedClassAreNotTargets) {
  turret_ = Make(7, E_MONOD, 1, {0, 0, 0});
  PhysicalObject* friendPod = Make(21, E_VORANPOD, 1, {0, 0, 4000});
  core_ = Core(turret_);
  See(core_, turret_, friendPod);
  EXPECT_EQ(core_->primary()->TargetId(), -1);
  EXPECT_FALSE(core_->primary()->Allows(friendPod));
  struct Case {
    uint32_t object, mask;
    bool match;
  } const cases[] = {
      {0x101, 0x3900 | 0xDD, true},   // enemy pod
      {0x102, 0x3900 | 0xDD, false},  // friendly pod
      {0x100, 0x3900 | 0xDD, true},   // pod without a team bit
      {0x101, 0x17d00, true},         // class-only mask
      {0x201, 0x3900 | 0xDD, false},  // enemy of another class
      {0x001, 0xDD, true},            // team-only mask
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchFlagsMatch(c.object, c.mask), c.match) << std::hex << c.object;
}

TEST_F(FireControlTest, SecondaryIsOffUntilSwitchedOnAndFollowsTheSharedBest) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 1, {0, 0, 0});
  PhysicalObject* enemy = Make(20, E_VORANPOD, 0, {0, 0, 6000});
  AICORE* core = Core(pod);
  ASSERT_FALSE(core->secondary()->active());
  See(core, pod, enemy);
  EXPECT_EQ(core->secondary()->TargetId(), -1);
  core->SetSecondaryFire(true);
  core->awareness()->SetSharedBest(enemy->id);
  for (int i = 0; i < 3; ++i) core->secondary()->TrackTarget(0, 0);
  EXPECT_EQ(core->secondary()->TargetId(), enemy->id);
  EXPECT_EQ(shots_.Last()->kind, E_B6FLASH);
}

}  // namespace

namespace {

// The AI's world with the world's own shots in place of the recording sink.
class WorldShotsTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    ResetGameValues();
    SinCosTables::Build();
    World::Init();
    InstallWorld(&World::Exports());
    ObjectGridLink::Init();
    setShotSink(nullptr);
  }
  void TearDown() override {
    World::Shutdown();
    ObjectGridLink::Free();
    InstallWorld(nullptr);
    AiWorldTest::TearDown();
  }
};

// A turret against a hover tank in range: the phantom flies, hits and
// reports back as the world's shots do, and only then do real shots leave
// and hit the tank.
TEST_F(WorldShotsTest, ThePhantomsReportOpensRealFireOnAUnitInRange) {
  // 4200 ahead: the mass driver's shots step its muzzle speed (600) at a
  // time, and one step lands in the tank's cylinder.
  const int32_t tankId = World::CreateEntity(E_HTANK, 0, -1, 0, 0, 4200, 0, 0, 0, -1, 0, 0);
  // The tank while it stands; a hit may end it.
  const auto tank = [tankId]() -> PhysicalObject* {
    const IdEntry* e = IdRegistry::Find(tankId);
    auto* o = e ? static_cast<PhysicalObject*>(MessageSystem::objectOf(e->handle)) : nullptr;
    return o && o->alive ? o : nullptr;
  };
  const auto hit = [&]() { return !tank() || tank()->damage > 0; };
  ASSERT_NE(tank(), nullptr);
  // This world has no ground: the tank holds still instead of falling.
  tank()->moving = 0;
  PhysicalObject* turret = Make(7, E_MONOD, 1, {0, -300, 0});
  AICORE* core = Core(turret);
  FireControl* fc = core->primary();
  See(core, turret, tank());
  ASSERT_EQ(fc->TargetId(), tankId);

  const auto realShotsInFlight = [] {
    int n = 0;
    for (Projectile* p = World::Projectiles()->head(); p; p = PooledList<Projectile>::after(p))
      n += (p->status & FireControl::kPhantomFlag) == 0;
    return n;
  };
  int step = 0;
  for (; step < 400 && fc->PhantomMode(); ++step) {
    Step(core);
    ASSERT_EQ(realShotsInFlight(), 0) << "a real shot before the phantom's word, step " << step;
    World::UpdateAll();
    ASSERT_FALSE(hit()) << "phantoms do no damage";
  }
  ASSERT_FALSE(fc->PhantomMode()) << "the phantom's report never reached fire control";
  for (; step < 800 && !hit(); ++step) {
    Step(core);
    World::UpdateAll();
  }
  EXPECT_TRUE(hit()) << "real shots hit the tank";
  EXPECT_GE(fc->ShotCount(), 1);
}

TEST_F(AiWorldTest, AUnitOwnsItsCoreAndTheWorldDumpReachesIt) {
  PhysicalObject* target = Make(20, E_VORANPOD, 0, {0, 0, 5000});
  DefenceUnit unit;
  unit.id = 9;
  unit.type = E_MONOD;
  unit.team = 1;
  unit.handle = MessageSystem::Register(MSG_ENTITY, &unit);
  unit.aiCore.reset(
      new AICORE(E_MONOD, 0, 9, unit.handle, &unit, nullptr, nullptr, nullptr, nullptr));
  See(unit.aiCore.get(), &unit, target);
  test_support::TempDir dir;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  DumpAICore(&unit);
  debugLogReset();
  gLogFile = 0;
  std::filesystem::current_path(old);
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_NE(log.find("Full AICORE data dump."), std::string::npos);
  EXPECT_NE(log.find("FireControl report for: "), std::string::npos);
  EXPECT_EQ(log.find("We don't have a current target selected!"), std::string::npos);
  // The unit's end frees the core (the leak checker watches).
}

}  // namespace
