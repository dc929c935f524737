#include "client/sim/pods/pod_equipment.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/core/timed_messages.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/effect.h"
#include "client/sim/ground/delivery_request.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/object_fx.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/tower_list.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "tests/client/sim/pods/pods_fixture.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

// Counts the probed calls of one name.
class CallCounter : public ObjectCallProbe {
 public:
  explicit CallCounter(std::string watched) : name(std::move(watched)) {}
  // Hands back the result it was given, so probed calls behave as they would unprobed; the probe
  // only counts matching names.
  bool Call(const char* called, void*, bool result) override {
    if (name == called) ++count;
    return result;
  }
  std::string name;
  int count = 0;
};

class PodEquipmentTest : public PodTest {
 protected:
  void TearDown() override {
    setObjectCallProbe(nullptr);
    gDifficulty = 3;
    // Only some tests call World::Init, so shutdown is conditional.
    if (World::initialised()) World::Shutdown();
    PodTest::TearDown();
  }
  // Fills a bay by hand with a module of the given weight and amount.
  static void put(Robot& r, int32_t bay, int32_t type, int32_t amount, int32_t weight = 0) {
    // Writes the bay fields directly, skipping any install logic, so a test controls the exact
    // weight and amount.
    r.bays[bay].type = type;
    r.bays[bay].count = amount;
    r.bays[bay].weight = weight;
  }
};

TEST_F(PodEquipmentTest, LoadBands) {
  struct Case {
    int32_t load, limit, factor, cost;
  };
  gValues.maxspeed = 100;
  // With maxspeed 100, loads up to 200 keep full speed, an energy factor of 256 and the base jump
  // cost. Loads of 600 and above stop at 67, 128 and 300. The costs fit baseJumpCost * load / 200
  // but never drop below the base; for example 599 gives 299.
  for (const Case c :
       {Case{199, 100, 256, 100}, Case{200, 100, 256, 100}, Case{400, 84, 192, 200},
        Case{599, 68, 129, 299}, Case{600, 67, 128, 300}, Case{5000, 67, 128, 300}}) {
    Robot* r = pod(1);
    r->baseJumpCost = 100;
    // Splitting a load into half and remainder keeps odd totals exact; 599 becomes 299 + 300.
    put(*r, 0, M_PULSE, 1, c.load / 2);
    put(*r, 1, M_GAUSS, 1, c.load - c.load / 2);
    RecomputeLoad(*r);
    EXPECT_EQ(r->load, c.load);
    EXPECT_EQ(r->speedLimit, c.limit) << c.load;
    EXPECT_EQ(r->EnergyFactor(), c.factor) << c.load;
    EXPECT_EQ(r->jumpCost, c.cost) << c.load;
  }
}

TEST_F(PodEquipmentTest, DamageFactorByDifficultyAndPilot) {
  Robot* me = player(0);
  Robot* squad = pod(0);
  Robot* enemy = pod(1);
  // The player's factor depends on difficulty alone. An enemy takes 384 at difficulty 0 and 256 at
  // every other level.
  const int32_t byDifficulty[6] = {51, 84, 168, 212, 256, 320};
  for (int32_t d = 0; d <= 5; ++d) {
    EXPECT_EQ(DamageFactor(*me, d), byDifficulty[d]) << d;
    EXPECT_EQ(DamageFactor(*enemy, d), d == 0 ? 384 : 256) << d;
  }
  // With bravery, gunnery and evade at 100, difficulty 4 drops from 256 to 128 and difficulty 3
  // gives 106. A huge bravery brings the factor down to 0 at every difficulty but never below it.
  // At 50 each, nothing is taken off.
  squad->pilot[kBravery] = squad->pilot[kGunnery] = squad->pilot[kEvade] = 100;
  EXPECT_EQ(DamageFactor(*squad, 4), 128) << "e = 150 halves the damage";
  EXPECT_EQ(DamageFactor(*squad, 3), 106);
  squad->pilot[kBravery] = 1000000;
  for (int32_t d = 0; d <= 5; ++d) EXPECT_EQ(DamageFactor(*squad, d), 0) << "never heals";
  squad->pilot[kBravery] = squad->pilot[kGunnery] = squad->pilot[kEvade] = 50;
  EXPECT_EQ(DamageFactor(*squad, 4), 256) << "at or below 150 nothing is taken off";
}

TEST_F(PodEquipmentTest, DamageReachesThePowerRecordUnlessTheRetributionTimerRunsOrOnADropship) {
  gValues.pod_health = 1000;
  gValues.shield_health = 1000;
  Robot* r = pod(1);
  ASSERT_EQ(r->Shield(1), 1000) << "the class values fill the power record";
  ASSERT_EQ(r->Hull(3), 1000);
  auto total = [r] {
    int64_t t = 0;
    for (int32_t i = 0; i < 4; ++i) t += r->Shield(i) + r->Hull(i);
    return t;
  };
  // A hit on section 1 lowers the shield and hull total below the full 8000. At difficulty 3 an
  // enemy's damage factor is 256.
  TakeDamage(*r, 5, 0, 100, 1, 0);
  const int64_t hit = total();
  EXPECT_LT(hit, 8000);
  EXPECT_EQ(r->damageFactor, 256);
  TakeDamage(*r, 5, 0, 100, 7, 0);
  EXPECT_EQ(total(), hit) << "sections outside 0..3 take no damage";
  // A running retribution timer, dropship status and deathState -1 each block the hit, so the
  // total still equals the first hit.
  r->retributionTimer = 3;
  TakeDamage(*r, 5, 0, 100, 1, 0);
  r->retributionTimer = 0;
  r->status |= S_ONDROPSHIP;
  TakeDamage(*r, 5, 0, 100, 1, 0);
  r->status &= ~S_ONDROPSHIP;
  r->deathState = -1;
  TakeDamage(*r, 5, 0, 100, 1, 0);
  EXPECT_EQ(total(), hit);
}

// The AI core's side of a hit: what it was asked to switch on for.
class ModuleAskingAi : public PodAiCore {
 public:
  // Records each request as handle, hull, shield and energy.
  void UseModules(int32_t handle, int32_t hull, int32_t shield, int32_t energy) override {
    asked.push_back({handle, hull, shield, energy});
  }
  std::vector<std::array<int32_t, 4>> asked;
};

TEST_F(PodEquipmentTest, AHitPulsesTheShieldOrShakesThePlayersScreen) {
  gValues.pod_health = 1000;
  gValues.shield_health = 1000;
  ScreenShake::Reset();
  Robot* me = player(0);
  Robot* enemy = pod(1);
  // Section 2 is at full hull, so the hit pulses the shield rather than shaking the screen.
  TakeDamage(*me, enemy->id, 0, 10, 2, 0);
  EXPECT_TRUE(me->pulse.Running()) << "a sound hull section pulses";
  EXPECT_FALSE(ScreenShake::Running());
  // At 400 the section counts as worn: no pulse, and the player's screen shakes instead. An
  // enemy's worn section does neither.
  me->Hull(2) = 400;
  me->pulse = PulseRecord{};
  TakeDamage(*me, enemy->id, 0, 10, 2, 0);
  EXPECT_FALSE(me->pulse.Running()) << "a worn section does not";
  EXPECT_TRUE(ScreenShake::Running()) << "the player's screen shakes instead";
  ScreenShake::Reset();
  enemy->Hull(0) = 10;
  TakeDamage(*enemy, me->id, 0, 10, 0, 0);
  EXPECT_FALSE(enemy->pulse.Running());
  EXPECT_FALSE(ScreenShake::Running()) << "only the player's own screen shakes";
  ScreenShake::Reset();
}

TEST_F(PodEquipmentTest, TheKillGoesToTheHardestHitterAndTheAiSwitchesModulesOn) {
  gValues.pod_health = 1000;
  gValues.shield_health = 1000;
  gDifficulty = 4;
  Robot* me = player(0);
  Robot* heavy = pod(1, E_POD_MK2, "Heavy");
  Robot* light = pod(2, E_POD_MK2, "Light");
  Robot* target = pod(3, E_POD_MK2, "Target");
  auto ai = std::make_unique<ModuleAskingAi>();
  ModuleAskingAi* asked = ai.get();
  target->ai = std::move(ai);
  // 1800 leaves the target alive, so its AI is asked exactly once. The values passed are section
  // 1's hull and shield and the pod's energy.
  TakeDamage(*target, heavy->id, 0, 1800, 1, 0);
  ASSERT_EQ(asked->asked.size(), 1u) << "a surviving computer pod asks its AI";
  const std::array<int32_t, 4> want = {target->handle, target->Hull(1), target->Shield(1),
                                       target->Energy()};
  EXPECT_EQ(asked->asked[0], want) << "the lowest hull and shield sections and the energy";
  ASSERT_EQ(target->deathState, 0);
  const int32_t heavyKills = heavy->pilot[kKills];
  const int32_t lightKills = light->pilot[kKills];
  // Up to 100 hits of 50 from the light pod destroy the target. The kill still goes to the heavy
  // pod, whose single 1800 hit was larger, and one matching "kill" call is logged.
  for (int i = 0; i < 100 && target->deathState == 0; ++i) TakeDamage(*target, light->id, 0, 50, 1, 0);
  ASSERT_NE(target->deathState, 0) << "destroyed";
  EXPECT_EQ(heavy->pilot[kKills], heavyKills + 1) << "the hardest recent hitter";
  EXPECT_EQ(light->pilot[kKills], lightKills) << "not the last one";
  const std::string kill = "kill " + std::to_string(target->id) + " " + std::to_string(heavy->id);
  EXPECT_EQ(std::count(client.calls.begin(), client.calls.end(), kill), 1)
      << "the results' statistics count it";
  // The player's own pod asks no AI.
  auto mine = std::make_unique<ModuleAskingAi>();
  ModuleAskingAi* myAsked = mine.get();
  me->ai = std::move(mine);
  // The same AI hookup on the player's pod gets no request.
  TakeDamage(*me, heavy->id, 0, 10, 1, 0);
  EXPECT_TRUE(myAsked->asked.empty());
}

TEST_F(PodEquipmentTest, TowerModulesCountTheTowersOfThePodsTeamAroundIt) {
  TimedMessages::Init();
  TowerList::Init();
  gValues.megaize_radius = 100;  // 2800 units
  Robot* me = player(1);
  // Two towers of the player's team near, one far, one of another team.
  TowerList::Add(901, 1000, 0, 1);
  TowerList::Add(902, 0, 1000, 1);
  TowerList::Add(903, 9000, 0, 1);
  TowerList::Add(904, 0, 0, 2);
  for (TowerRecord* r = TowerList::Records()->head(); r; r = PooledList<TowerRecord>::after(r))
    r->active = 1;
  put(*me, 0, M_MEGATOWER, 1);
  // put gives the module one charge, so this use is the one that converts.
  UsePowerAction(*me, 0);
  TowerList::Shutdown();
  TowerList::Init();
  UsePowerAction(*me, 0);
  EXPECT_EQ(countLine("2 towers converted."), 1);
  EXPECT_EQ(countLine("No towers converted."), 1) << "no towers at all";
  TowerList::Shutdown();
  TimedMessages::Shutdown();
}

TEST_F(PodEquipmentTest, ModulesWorkOnThePowerRecord) {
  gValues.shield_health = 1000;
  gValues.max_energy = 10000;
  Robot* r = pod(1);
  const int32_t shieldMax = r->power.shieldMax;
  ASSERT_EQ(PodUseItem(*r, M_HSHIELD, 1, -1, 0), 1);
  // A heavy shield doubles shieldMax, and removing it restores the original value.
  EXPECT_EQ(r->power.shieldMax, 2 * shieldMax) << "a heavy shield doubles the sections";
  RemoveModuleType(*r, M_HSHIELD);
  EXPECT_EQ(r->power.shieldMax, shieldMax);
  // A toggled modifier's bay follows its status bit.
  ASSERT_EQ(PodUseItem(*r, M_TRISHOT, 1, -1, 0), 1);
  const int32_t bay = PodBayOfType(*r, M_TRISHOT) - 1;
  ASSERT_GE(bay, 0);
  const bool was = r->bayActive[bay] != 0;
  ActivateBayModule(*r, bay);
  EXPECT_NE(r->bayActive[bay] != 0, was);
  // Toggling the trishot bay flips its bayActive entry, and status bit 16384 follows that entry.
  EXPECT_EQ((r->status & 16384u) != 0, r->bayActive[bay] != 0);
  // Repair and reserve power start in the record.
  ASSERT_EQ(PodUseItem(*r, M_REPAIR, 1, -1, 0), 1);
  UsePowerAction(*r, PodBayOfType(*r, M_REPAIR) - 1);
  // Repair starts at half of repair_per and runs for twice repair_time.
  EXPECT_EQ(r->power.repair, gValues.repair_per / 2);
  EXPECT_EQ(r->power.repairTicks, 2 * gValues.repair_time);
  // Upkeep is paid from the pool.
  PodServices unlinked;
  r->SetEnergy(50);
  EXPECT_TRUE(unlinked.PayEnergy(*r, 50));
  EXPECT_EQ(r->Energy(), 0);
  EXPECT_FALSE(unlinked.PayEnergy(*r, 1));
}

TEST_F(PodEquipmentTest, JetSmokeBlowsBackwardsAtThePodsSpeed) {
  // The sine and cosine tables are built before the smoke drift is worked out.
  SinCosTables::Build();
  World::Init();
  Robot* r = pod(1);
  r->status |= S_HOVERJET;
  r->heading = 0;
  r->speed = -150;
  r->jetSmokeCountdown = 0;
  JetSmoke(*r);
  int32_t puffs = 0, late = 0;
  for (SmokeEmitter* e = World::SmokeEmitters()->head(); e;
       e = PooledList<SmokeEmitter>::after(e)) {
    ++puffs;
    late += e->age == -4;
    EXPECT_EQ(e->drift[0], 0);
    // Heading 0 plus 2048, half of the 4096 circle, points backwards, and the speed's magnitude of
    // 150 becomes the drift along z.
    EXPECT_EQ(e->drift[2], -150) << "heading + 2048 at the speed's magnitude";
  }
  EXPECT_TRUE(puffs == 4 || puffs == 8) << puffs;
  // Puffs come in pairs, and exactly half of them start at age -4.
  EXPECT_EQ(late * 2, puffs) << "the second puff of each pair starts 4 ticks later";
  const WorldPoint before = World::SmokeEmitters()->head()->position;
  World::SmokeEmitters()->head()->Update();
  // One Update moves a puff by its drift.
  EXPECT_EQ(World::SmokeEmitters()->head()->position.z, before.z - 150);
}

TEST_F(PodEquipmentTest, LastShotReturnsToBulletsAndReselectsThePreviousBay) {
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 5, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_GAUSS, 2, -1, 0), 1);
  // Activating pulse and then gauss selects gauss and leaves pulse as the previous bay.
  ActivateBayModule(*r, 0);
  ActivateBayModule(*r, 1);
  ASSERT_EQ(r->shotType, E_GAUSS);
  SpendShot(*r);
  EXPECT_EQ(r->bays[1].count, 1);
  EXPECT_EQ(r->shotType, E_GAUSS);
  // The last gauss shot empties its bay and reselects bay 0's pulse. Five pulse shots then empty
  // that bay as well, leaving bullets with both bay indices at -1.
  SpendShot(*r);
  EXPECT_EQ(r->bays[1].type, 0);
  EXPECT_EQ(r->selectedBay, 0);
  EXPECT_EQ(r->shotType, E_PULSE);
  // Without a previous weapon the pod is back on bullets.
  for (int i = 0; i < 5; ++i) SpendShot(*r);
  EXPECT_EQ(r->bays[0].type, 0);
  EXPECT_EQ(r->shotType, E_BULLET);
  EXPECT_EQ(r->selectedBay, -1);
  EXPECT_EQ(r->previousBay, -1);
  // An energy weapon, as the squad file fits it, has no charges to spend.
  ASSERT_EQ(PodUseItem(*r, M_PLASMA, 0, -1, 0), 1);
  ActivateBayModule(*r, 0);
  for (int i = 0; i < 5; ++i) SpendShot(*r);
  EXPECT_EQ(r->bays[0].type, M_PLASMA);
  EXPECT_EQ(r->shotType, E_PLASMA);
}

TEST_F(PodEquipmentTest, ChargesAtOrBelowZeroEmptyTheBay) {
  Robot* r = pod(1);
  // A count of 0 and a negative count both clear the bay on use.
  put(*r, 3, M_MINES, 0);
  UseCharge(*r, 3);
  EXPECT_EQ(r->bays[3].type, 0);
  put(*r, 3, M_MINES, -7);
  UseCharge(*r, 3);
  EXPECT_EQ(r->bays[3].type, 0);
  // Out-of-range bay indices are passed only to show that the call returns.
  for (int32_t bay : {-1, 10, 1 << 30}) UseCharge(*r, bay);
}

TEST_F(PodEquipmentTest, FuelBurnsEveryThirdTickAndHandsOver) {
  Robot* r = pod(1);
  // Two fuel bays holding 1 and 2 units. A unit burns on every third call: the third call empties
  // the first bay, and the next fuel bay is switched on so the jet keeps running.
  ASSERT_EQ(PodUseItem(*r, M_ROCKETFUEL, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_ROCKETFUEL, 2, -1, 0), 1);
  ActivateBayModule(*r, 0);
  ASSERT_TRUE(r->status & S_HOVERJET);
  BurnFuel(*r);
  BurnFuel(*r);
  EXPECT_EQ(r->bays[0].count, 1) << "two calls burn nothing";
  BurnFuel(*r);
  EXPECT_EQ(r->bays[0].type, 0) << "the first bay ran dry";
  EXPECT_EQ(r->bayActive[1], 1) << "the next fuel bay takes over";
  EXPECT_TRUE(r->status & S_HOVERJET);
  // Six more calls burn the second bay's 2 units, and with no fuel left S_HOVERJET is cleared.
  for (int i = 0; i < 6; ++i) BurnFuel(*r);
  EXPECT_EQ(r->bays[1].type, 0);
  EXPECT_FALSE(r->status & S_HOVERJET) << "no fuel left: the hover jet is off";
}

TEST_F(PodEquipmentTest, PowerActionsAndTheirMessages) {
  World::Init();
  struct Case {
    int32_t module;
    const char* text;
  };
  // Each one-shot power module posts its message once and empties its bay. With no charges or
  // towers in the world, the messages are the "none" forms.
  for (const Case c :
       {Case{M_DETONATOR, "No charges detected."}, Case{M_RESERVE, "Reserve power charging."},
        Case{M_REPAIR, "Repair process started."}, Case{M_TOWERREPAIR, "No towers repaired."},
        Case{M_TOWERHARDEN, "No towers hardened."}, Case{M_LEECH, "No towers converted."}}) {
    Robot* r = player(0);
    ASSERT_EQ(PodUseItem(*r, c.module, 1, -1, 0), 1) << c.text;
    const int32_t bay = PodBayOfType(*r, c.module) - 1;
    ActivateBayModule(*r, bay);
    EXPECT_EQ(countLine(c.text), 1) << c.text;
    EXPECT_EQ(r->bays[bay].type, 0) << "a one-shot module is used up";
  }
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_RETRIBUTION, 1, -1, 0), 1);
  ActivateBayModule(*r, (PodBayOfType(*r, M_RETRIBUTION) - 1));
  // Retribution sets a timer of 120, while the almighty module stays in its bay after use.
  EXPECT_EQ(r->retributionTimer, 120);
  ASSERT_EQ(PodUseItem(*r, M_ALLMIGHTY, 1, -1, 0), 1);
  const int32_t mighty = (PodBayOfType(*r, M_ALLMIGHTY) - 1);
  ActivateBayModule(*r, mighty);
  EXPECT_EQ(r->bays[mighty].type, M_ALLMIGHTY) << "stays in its bay";
}

TEST_F(PodEquipmentTest, MinesAreLaidAtTheAimPoint) {
  World::Init();
  Robot* r = pod(2);
  // With 2 charges, the first activation lays one mine carrying the pod's team and id. The second
  // activation uses the last charge and empties the bay.
  ASSERT_EQ(PodUseItem(*r, M_MINES, 2, -1, 0), 1);
  ActivateBayModule(*r, 0);
  ASSERT_EQ(World::Mines()->count(), 1);
  EXPECT_EQ(World::Mines()->head()->team, 2);
  EXPECT_EQ(World::Mines()->head()->owner, r->id);
  EXPECT_EQ(r->bays[0].count, 1);
  ActivateBayModule(*r, 0);
  EXPECT_EQ(r->bays[0].type, 0);
}

TEST_F(PodEquipmentTest, ScatteringMakesNewLocalModulesAndEmptiesTheirBays) {
  World::Init();
  Robot* r = pod(1);
  // Six bays with 3 each. After scattering, every bay has either become a world module or stayed,
  // so the two counts add up to 6.
  for (int32_t type : {M_PULSE, M_GAUSS, M_PLASMA, M_PROTON, M_MORTAR, M_REPAIR})
    ASSERT_EQ(PodUseItem(*r, type, 3, -1, 0), 1);
  ScatterModules(*r);
  int32_t left = 0;
  for (const TypeDesc& b : r->bays) left += b.type != 0;
  const int32_t made = World::Modules()->count();
  EXPECT_EQ(made + left, 6);
  EXPECT_GT(made, 0);
  for (ModuleUnit* m = World::Modules()->head(); m; m = PooledList<ModuleUnit>::after(m)) {
    EXPECT_GE(m->id, 0);
    EXPECT_EQ(m->typeDesc.count, 3) << "the bay's amount goes with the module";
    // Each module carries its bay's amount and appears 480 above the pod, since smaller y is
    // higher.
    EXPECT_EQ(m->position.y, r->position.y - 480);
  }
  // Kept modules and skirmish enemies scatter nothing.
  Robot* squad = pod(0);
  squad->modulesKept = 1;
  ASSERT_EQ(PodUseItem(*squad, M_PULSE, 1, -1, 0), 1);
  gGame.skirmish = 2;
  Robot* enemy = pod(3);
  ASSERT_EQ(PodUseItem(*enemy, M_PULSE, 1, -1, 0), 1);
  // The seed and eight repeats give the random scatter several chances; the squad pod with
  // modulesKept and the skirmish enemy keep their bays each time.
  randomSeed(2);
  for (int i = 0; i < 8; ++i) {
    ScatterModules(*squad);
    ScatterModules(*enemy);
  }
  EXPECT_EQ(squad->bays[0].type, M_PULSE);
  EXPECT_EQ(enemy->bays[0].type, M_PULSE);
}

TEST_F(PodEquipmentTest, UnpaidUpkeepSwitchesTheModuleOff) {
  Robot* r = pod(1);
  // Stealth is switched on at install. SwitchOffModule turns it off but leaves the module in its
  // bay.
  ASSERT_EQ(PodUseItem(*r, M_STEALTH, 1, -1, 0), 1);
  ASSERT_EQ(r->bayActive[0], 1) << "stealth is switched on at install";
  PodServices unlinked;
  unlinked.SwitchOffModule(*r, M_STEALTH);
  EXPECT_EQ(r->bayActive[0], 0);
  EXPECT_EQ(r->bays[0].type, M_STEALTH);
}

TEST_F(PodEquipmentTest, CapabilityPairs) {
  EXPECT_EQ(CapabilityOf(M_PULSE).weapon, 0x200u);
  EXPECT_EQ(CapabilityOf(M_MINES).utility, 0x800u);
  EXPECT_EQ(CapabilityOf(M_INSTANTTOWER).weapon, 0x2000000u);
  // The bomb has no capability in either word.
  EXPECT_EQ(CapabilityOf(M_BOMB).weapon | CapabilityOf(M_BOMB).utility, 0u);
}

// The pod's AI core hears each module's capability pair come and go and
// the weapon the pod now fires, as the AI's own projectile.
TEST_F(PodEquipmentTest, TheAiCoreFollowsTheModulesAndTheWeapon) {
  struct Core : PodAiCore {
    std::vector<std::string>* calls = nullptr;
    void SetWeaponFlags(uint32_t w, uint32_t u) override {
      calls->push_back("set " + std::to_string(w) + " " + std::to_string(u));
    }
    void ClearWeaponFlags(uint32_t w, uint32_t u) override {
      calls->push_back("clear " + std::to_string(w) + " " + std::to_string(u));
    }
    void SetWeapon(int32_t type) override { calls->push_back("weapon " + std::to_string(type)); }
  };
  std::vector<std::string> calls;
  Robot* r = pod(1);
  auto core = std::make_unique<Core>();
  core->calls = &calls;
  r->ai = std::move(core);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  ActivateBayModule(*r, 0);
  RemoveModuleType(*r, M_PULSE);
  // The core hears pulse's weapon capability, 0x200 or 512, set on install and cleared on removal,
  // and two weapon changes in between, in this exact order.
  EXPECT_EQ(calls, (std::vector<std::string>{"set 512 0", "weapon " + std::to_string(E_B1FLASH),
                                             "weapon " + std::to_string(E_B4FLASH),
                                             "clear 512 0"}));

  // A delivery given at once is the module's default installation.
  DeliveryServices deliveries;
  // A gift to a null pod is ignored. PodBayOfType returns the bay index plus one, so 1 means bay 0
  // holds the gauss.
  deliveries.GiveItem(r, M_GAUSS);
  deliveries.GiveItem(nullptr, M_GAUSS);
  EXPECT_EQ(PodBayOfType(*r, M_GAUSS), 1);
}

// A hover jet installed the way the pod-slot file and the shop install it (no
// amount of its own) carries the game's fuel ration: switched on, it holds the
// pod up three ticks a unit, then lets it fall back to the ground.
TEST_F(PodEquipmentTest, ABoughtHoverJetClimbsOnItsFuelRation) {
  const GroundMesh ground = MakeSampleGround(1);
  GroundHash::BuildFromMesh(ground.view());
  Robot* me = player(0);
  me->position = me->saved = WorldPoint{1000, 0, 1000};
  for (int32_t ration : {100, 30}) {
    gValues.rocketfuel = ration;
    // Ten updates put the pod on the ground before each run; with an amount of 0, MSG_ADDMOD fills
    // the bay with the gValues ration.
    for (int i = 0; i < 10; ++i) UpdatePods();
    ASSERT_EQ(me->groundState, 1) << ration;
    ASSERT_EQ(IdRegistry::SendToId(me->id, MSG_ADDMOD, M_ROCKETFUEL, 0, 0), 1);
    const int32_t bay = PodBayOfType(*me, M_ROCKETFUEL) - 1;
    ASSERT_GE(bay, 0);
    EXPECT_EQ(me->bays[bay].count, ration);
    ActivateBayModule(*me, bay);
    ASSERT_TRUE(me->status & S_HOVERJET);
    int hovered = 0;
    int32_t top = me->position.y;
    // The loop counts ticks until the jet switches itself off, capped at 2000. That should be
    // about three ticks per unit, within 3, and the pod must climb above -20 per unit.
    while ((me->status & S_HOVERJET) && hovered < 2000) {
      UpdatePods();
      top = std::min(top, me->position.y);
      ++hovered;
    }
    EXPECT_NEAR(hovered, 3 * ration, 3) << ration;
    EXPECT_LT(top, -20 * ration) << "the pod climbed all the while";
    EXPECT_EQ(PodBayOfType(*me, M_ROCKETFUEL), 0) << "the burnt-out jet leaves its bay";
    int fell = 0;
    // After the jet is gone the pod has to land again within 2000 updates, so the second ration
    // starts from the ground.
    while (me->groundState != 1 && fell < 2000) {
      UpdatePods();
      ++fell;
    }
    EXPECT_LT(fell, 2000) << "back on the ground";
  }
  GroundHash::Free();
}

}  // namespace
