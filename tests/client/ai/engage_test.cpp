#include "client/ai/engage.h"

#include <string>

#include "client/ai/ai_events.h"
#include "client/util/random.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

struct Events : AiEventSink {
  void Event(int32_t id, const char* name, int32_t a, int32_t) override {
    lines.push_back(std::to_string(id) + " " + name + " " + std::to_string(a));
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> lines;
};

class EngageTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    randomSeed(7);
    setAiEventSink(&events_);
  }
  void TearDown() override {
    setAiEventSink(nullptr);
    AiWorldTest::TearDown();
  }
  // An AI pod of team 1 at the origin and an enemy pod `distance` ahead.
  void SetUpDuel(int32_t distance, int32_t trait = -1, int32_t value = 0) {
    pod_ = Make(1, E_VORANPOD, 1, {0, 0, 0});
    enemy_ = Make(20, E_VORANPOD, 0, {0, 0, distance});
    core_ = Core(pod_);
    engage_ = core_->engage();
    if (trait >= 0) core_->SetTrait(trait, value);
    See(core_, pod_, enemy_);
  }
  // The phantom confirms the line: the engagement chooses its weapon.
  void Confirm() {
    Step(core_);
    ASSERT_NE(shots_.Last(), nullptr);
    FakeShots::Hit(*shots_.Last(), enemy_->id);
    ASSERT_TRUE(engage_->IsShooting());
  }
  void Damage(int32_t attacker, int32_t amount = 100) {
    MsgArgs a{};
    a[0] = attacker;
    a[2] = amount;
    core_->OnMessage(MSG_DAMAGE, a);
  }

  Events events_;
  PhysicalObject* pod_ = nullptr;
  PhysicalObject* enemy_ = nullptr;
  AICORE* core_ = nullptr;
  Engage* engage_ = nullptr;
};

TEST_F(EngageTest, TheChosenTargetGetsAPhantomPerWeaponThenRealFire) {
  SetUpDuel(6000);
  EXPECT_EQ(core_->awareness()->CurrentTarget(), enemy_->id);
  Confirm();
  EXPECT_EQ(engage_->Weapon()->type, E_BULLET);
  EXPECT_FALSE(core_->primary()->PhantomMode());
  EXPECT_EQ(shots_.Last()->kind, E_B1FLASH);
  Step(core_, 100);
  EXPECT_GT(shots_.Real(), 0);
}

// A pod standing beside its target, turned away from it (as a formation
// slot leaves it) and long after its gun last fired, turns on the target
// and shoots: the strafe point off to the side is no heading to shoot
// along, and the stall watch counts from the start of the fight.
TEST_F(EngageTest, APodBesideItsTargetTurnsOnItAndFires) {
  struct Case {
    WorldPoint at;
    int32_t heading;
  } const cases[] = {{{1500, 0, 0}, 0}, {{-900, 0, -300}, 1024}, {{0, 0, -1200}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.z));
    AddGameTicks(5000);
    pod_ = Make(1, E_VORANPOD, 1, {0, 0, 0});
    pod_->heading = c.heading;
    enemy_ = Make(20, E_VORANPOD, 0, c.at);
    core_ = Core(pod_);
    engage_ = core_->engage();
    See(core_, pod_, enemy_);
    Confirm();
    for (int i = 0; i < 600 && shots_.Real() == 0; ++i) Step(core_);
    EXPECT_GT(shots_.Real(), 0);
    EXPECT_EQ(events_.Count("1 reset"), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(EngageTest, Sneak666NeverManoeuvresOrChases) {
  SetUpDuel(6000, PT_SNEAK, 666);
  Confirm();
  for (int d : {6000, 1500, 400}) {
    enemy_->position.z = d;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(engage_->Update(0), 0);
  }
  EXPECT_FALSE(engage_->Chasing());
  EXPECT_EQ(events_.Count("1 manoeuvre"), 0);
}

TEST_F(EngageTest, ApproachBandsBackOffOrReverse) {
  struct Case {
    int32_t near;
    int32_t mode, speed;
  } const cases[] = {{1999, 4, 50}, {1000, 4, 50}, {999, 2, -100}, {499, 2, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.near);
    SetUpDuel(2500);
    enemy_->speed = 100;
    engage_->Update(0);
    events_.lines.clear();
    enemy_->position.z = c.near;
    EXPECT_EQ(engage_->Update(0), 1);
    // Mode 4 is half of the maximum forward speed, mode 2 the maximum
    // reverse speed, each scaled by (PT_EVADE / 2 + 50) percent.
    EXPECT_EQ(pod_->speed, c.speed) << "mode " << c.mode;
    EXPECT_FALSE(events_.lines.empty());
    TearDown();
    SetUp();
  }
}

TEST_F(EngageTest, DamageRefocusesOnEnemiesOnceA240TickWindow) {
  SetUpDuel(6000);
  PhysicalObject* a = Make(30, E_VORANPOD, 0, {5000, 0, 0});
  PhysicalObject* b = Make(31, E_VORANPOD, 2, {-5000, 0, 0});
  Damage(a->id);
  EXPECT_EQ(core_->awareness()->Focus(), a->id);
  core_->awareness()->SetFocus(-1, 0);
  AddGameTicks(239);
  Damage(b->id);
  EXPECT_EQ(core_->awareness()->Focus(), -1);
  AddGameTicks(1);
  Damage(b->id);
  EXPECT_EQ(core_->awareness()->Focus(), b->id);
  EXPECT_EQ(events_.Count("1 focus"), 2);
}

TEST_F(EngageTest, AllyDamageNeverRefocusesAPlayersPodAsksForAnAction) {
  SetUpDuel(6000);
  PhysicalObject* ally = Make(40, E_VORANPOD, 1, {3000, 0, 0});
  PhysicalObject* player = Make(41, E_VORANPOD, 1, {-3000, 0, 0});
  player->isPlayer = 1;
  Damage(ally->id);
  EXPECT_EQ(core_->awareness()->Focus(), -1);
  EXPECT_EQ(SentTo(pod_, MSG_ACTION, 2), 0);
  AddGameTicks(240);
  Damage(player->id);
  EXPECT_EQ(core_->awareness()->Focus(), -1);
  EXPECT_EQ(SentTo(pod_, MSG_ACTION, 2), 1);
}

// A phantom that ends in something other than the target still clears the
// line while the target fights back, unless what it struck is of the
// shooter's own side; a real shot into a squad-mate stops the fire too. A
// city building is of no side, whatever object has its number as an id.
TEST_F(EngageTest, AShotIntoTheOwnSideBlocksTheLineOfFire) {
  struct Case {
    const char* what;
    int32_t team;  // of the object the phantom strikes
    bool building;  // the phantom ends in the building numbered as that object
    bool fires;
  } const cases[] = {{"squad-mate", 1, false, false},
                     {"same side, other code", 8, false, false},
                     {"another enemy", 0, false, true},
                     {"a third side", 2, false, true},
                     {"building numbered as a squad-mate", 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpDuel(6000);
    PhysicalObject* between = Make(60, E_VORANPOD, c.team, {0, 0, 3000});
    Step(core_);
    ASSERT_EQ(shots_.Phantoms(), 1);
    if (c.building) {
      FakeShots::HitBuilding(*shots_.Last(), between->id);
    } else {
      FakeShots::Hit(*shots_.Last(), between->id);
    }
    EXPECT_EQ(engage_->IsShooting(), c.fires);
    EXPECT_EQ(core_->primary()->PhantomMode(), !c.fires);
    Step(core_, 100);
    EXPECT_EQ(shots_.Real() > 0, c.fires);
    TearDown();
    SetUp();
  }
  // Real fire under way: the shot that finds a squad-mate ends it.
  SetUpDuel(6000);
  PhysicalObject* mate = Make(61, E_VORANPOD, 1, {0, 0, 3000});
  Confirm();
  Step(core_, 100);
  ASSERT_GT(shots_.Real(), 0);
  FakeShots::Hit(*shots_.Last(), mate->id);
  EXPECT_FALSE(engage_->IsShooting());
  EXPECT_TRUE(core_->primary()->PhantomMode());
  const int real = shots_.Real();
  Step(core_, 10);
  EXPECT_EQ(shots_.Real(), real);
}

TEST_F(EngageTest, ADropshipIsNeverChosen) {
  pod_ = Make(1, E_VORANPOD, 1, {0, 0, 0});
  PhysicalObject* ship = Make(50, E_DROPSHIP, 0, {0, 0, 5000}, 0x1);
  core_ = Core(pod_);
  See(core_, pod_, ship);
  EXPECT_EQ(core_->awareness()->CurrentTarget(), -1);
  EXPECT_EQ(core_->primary()->TargetId(), -1);
  // A pod beside it is.
  PhysicalObject* enemy = Make(51, E_VORANPOD, 0, {0, 0, 7000});
  AddGameTicks(5);
  See(core_, pod_, enemy);
  EXPECT_EQ(core_->awareness()->CurrentTarget(), enemy->id);
}

TEST_F(EngageTest, ALobbedMissNearTheTargetCountsAsAHit) {
  pod_ = Make(1, E_VORANPOD, 1, {0, 0, 0});
  enemy_ = Make(20, E_VORANPOD, 0, {0, 0, 5000});
  core_ = Core(pod_);
  engage_ = core_->engage();
  core_->SetWeaponFlags(0x4, 0);  // grenades
  See(core_, pod_, enemy_);
  WeaponSelect* weapons = core_->weapons();
  ASSERT_EQ(weapons->count(), 2);
  WeaponRecord* grenade = weapons->Find(E_GRENADE1);
  ASSERT_NE(grenade, nullptr);
  MsgArgs far{};
  far[0] = E_GRENADE1;
  far[3] = 5000 + 20000;
  engage_->OnMessage(MSG_BMISS, far);
  EXPECT_EQ(grenade->permission, 0);
  MsgArgs near{};
  near[0] = E_GRENADE1;
  near[1] = 1500;
  near[3] = 5000;
  engage_->OnMessage(MSG_BMISS, near);
  EXPECT_EQ(grenade->permission, 1);
  EXPECT_TRUE(engage_->Recheck(false));
  EXPECT_EQ(engage_->Weapon()->type, E_GRENADE1);
}

TEST_F(EngageTest, ExtremeTraitsNeitherFaultNorDivideByZero) {
  struct Case {
    int32_t trait, value;
  } const cases[] = {{PT_EVADE, 0},          {PT_EVADE, -5},           {PT_EVADE, INT32_MIN},
                     {PT_EVADE, INT32_MAX},  {PT_BRAVERY, 10000},      {PT_BRAVERY, INT32_MAX},
                     {PT_BRAVERY, INT32_MIN}, {PT_STANDOFF, INT32_MAX}, {PT_FREEWILL, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PersonalityName(c.trait)) + " " + std::to_string(c.value));
    SetUpDuel(6000, c.trait, c.value);
    PhysicalObject* attacker = Make(30, E_VORANPOD, 0, {5000, 0, 0});
    Confirm();
    // The strafe set-up of an engagement with no evasion keeps the angle 0.
    if (c.trait == PT_EVADE && c.value <= 0) {
      EXPECT_EQ(engage_->StrafeAngle(), 0);
    }
    for (int i = 0; i < 200; ++i) {
      if (i % 20 == 0) Damage(attacker->id, 3000);
      enemy_->position.z = 6000 - i * 30;
      Step(core_);
    }
    EXPECT_GE(engage_->Pressure(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(EngageTest, ATargetThatLeavesResetsTheEngagement) {
  SetUpDuel(6000);
  Confirm();
  Gone(enemy_);
  EXPECT_EQ(engage_->Update(0), 0);
  EXPECT_EQ(engage_->LastReason(), Engage::kNoTarget);
  EXPECT_FALSE(engage_->IsShooting());
  EXPECT_EQ(core_->awareness()->CurrentTarget(), -1);
}

}  // namespace
