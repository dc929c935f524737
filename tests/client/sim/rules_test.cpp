/*
 * Exercises the static combat and power rules of Rules against the global game values, which SetUp
 * resets before every test together with Rules' own state. ApplyDamage and ShieldOnlyDamage are
 * driven with four per-section shield and hull arrays. HitSection, TypeValueAndSection and
 * AreaDamage pick the struck section from an angle or an offset, and PodWeaponValues,
 * ProjectileParam and TypeValue read weapon numbers out of the values. The module tests run
 * ModuleFlagBit, ApplyPodClass and ModuleFlags on a PowerRecord, the accumulator tests feed such a
 * record to PeriodicAccumulator tick by tick, and the last test sends DamageWarnings through a
 * recording voice.
 */
#include "client/sim/rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "client/core/hud_flash.h"
#include "client/core/type_codes.h"
#include "client/sim/damage_warnings.h"

namespace {

class RulesTest : public ::testing::Test {
 protected:
  // Both resets run before each test, so a test that rewrites shieldp_ratio, blast_radius,
  // spreadshot_mult or another field cannot leak into the next one. Every expected number below
  // assumes the reset defaults.
  void SetUp() override {
    ResetGameValues();
    Rules::Reset();
  }
  // A reference, so writes through v change gValues itself, and v is what every Rules call below
  // is handed.
  GameValues& v = gValues;
};

TEST_F(RulesTest, ApplyDamageTable) {
  // One row per damage case: the weapon kind and raw damage, the struck section (7 and -1 are the
  // out-of-range rows), the attacker and target flag words, the four shields and hulls before the
  // call, and the expected return and arrays after it.
  struct Case {
    const char* what;
    int32_t kind, damage, section;
    uint32_t attacker, target;
    int32_t shields[4], hulls[4];
    int32_t alive;
    int32_t shieldsAfter[4], hullsAfter[4];
  };
  const int32_t full = 2000;
  // Traced from the rows: a shield takes damage before its hull, so 1000 against shield 300 leaves
  // hull 2000 - 700 = 1300. Plasma and mass leave 600 and 1563 instead, and gauss skips the
  // shield. A disperser target spreads 1000 over four shields of 400, each losing 250. Disruption
  // takes 100 from every shield and clips 50 at 0. The resonator doubles a bullet (1200 lost) but
  // not a mortar (600), and hand of god takes 100 from each of the four hulls.
  const Case cases[] = {
      {"piercing",
       E_BULLET,
       1000,
       2,
       kFlagShieldPiercing,
       0,
       {0, 0, 300, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {full, full, 1300, full}},
      {"plasma",
       E_PLASMA,
       1000,
       2,
       kFlagShieldPiercing,
       0,
       {0, 0, 300, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {full, full, 600, full}},
      {"mass",
       E_MASS,
       1000,
       2,
       kFlagShieldPiercing,
       0,
       {0, 0, 300, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {full, full, 1563, full}},
      {"gauss ignores shields",
       E_GAUSS,
       1000,
       1,
       kFlagShieldPiercing,
       0,
       {500, 500, 500, 500},
       {full, full, full, full},
       1,
       {500, 500, 500, 500},
       {full, 1000, full, full}},
      {"shield holds",
       E_BULLET,
       300,
       0,
       0,
       0,
       {500, 0, 0, 0},
       {full, full, full, full},
       1,
       {200, 0, 0, 0},
       {full, full, full, full}},
      {"disperser, full shields",
       E_BULLET,
       1000,
       0,
       0,
       kFlagDisperser,
       {400, 400, 400, 400},
       {full, full, full, full},
       1,
       {150, 150, 150, 150},
       {full, full, full, full}},
      {"disperser, empty shields",
       E_BULLET,
       1000,
       0,
       0,
       kFlagDisperser,
       {0, 0, 0, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {full, full, full, full}},
      {"disperser, piercing reaches the hull",
       E_BULLET,
       1000,
       3,
       kFlagShieldPiercing,
       kFlagDisperser,
       {0, 0, 0, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {full, full, full, 1500}},
      {"disruption",
       E_BULLET,
       100,
       1,
       kFlagShieldDisruption,
       0,
       {50, 500, 500, 500},
       {full, full, full, full},
       1,
       {0, 400, 400, 400},
       {full, full, full, full}},
      {"resonator doubles direct fire",
       E_BULLET,
       600,
       0,
       kFlagResonator,
       0,
       {0, 0, 0, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {800, full, full, full}},
      {"resonator leaves lobbed shots",
       E_MORTAR,
       600,
       0,
       kFlagResonator,
       0,
       {0, 0, 0, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {1400, full, full, full}},
      {"hand of god",
       E_HANDOFGOD,
       400,
       0,
       0,
       0,
       {0, 0, 0, 0},
       {full, full, full, full},
       1,
       {0, 0, 0, 0},
       {1900, 1900, 1900, 1900}},
      {"hand of god stops at the first loss",
       E_HANDOFGOD,
       400,
       0,
       0,
       0,
       {0, 0, 0, 0},
       {50, full, full, full},
       0,
       {0, 0, 0, 0},
       {-50, full, full, full}},
      {"destroyed",
       E_BULLET,
       2001,
       0,
       0,
       0,
       {0, 0, 0, 0},
       {full, full, full, full},
       0,
       {0, 0, 0, 0},
       {-1, full, full, full}},
      {"section 7 applies nothing",
       E_BULLET,
       1000,
       7,
       0,
       0,
       {10, 10, 10, 10},
       {full, full, full, full},
       1,
       {10, 10, 10, 10},
       {full, full, full, full}},
      {"section -1 applies nothing",
       E_BULLET,
       1000,
       -1,
       0,
       0,
       {10, 10, 10, 10},
       {full, full, full, full},
       1,
       {10, 10, 10, 10},
       {full, full, full, full}},
  };
  // Each row works on copies of its arrays, so the const table stays as it is across rows.
  for (const Case& c : cases) {
    int32_t s[4], h[4];
    for (int i = 0; i < 4; ++i) s[i] = c.shields[i], h[i] = c.hulls[i];
    // The return is the liveness flag. It is 1 while the target survives and 0 once a struck hull
    // goes below zero, as the -1 and -50 rows show.
    EXPECT_EQ(Rules::ApplyDamage(c.kind, c.damage, s, h, v, c.attacker, c.section, c.target),
              c.alive)
        << c.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s[i], c.shieldsAfter[i]) << c.what << " shield " << i;
      EXPECT_EQ(h[i], c.hullsAfter[i]) << c.what << " hull " << i;
    }
  }
}

TEST_F(RulesTest, ShieldPiercingRatioIsClamped) {
  // At 150 the rest would be negative: shields would grow and hulls heal.
  v.shieldp_ratio = 150;
  // With the ratio above 100, the whole 1000 passes the shield: shield 2 keeps its 300 and hull 2
  // drops to 1000.
  int32_t s[4] = {0, 0, 300, 0}, h[4] = {2000, 2000, 2000, 2000};
  EXPECT_EQ(Rules::ApplyDamage(E_BULLET, 1000, s, h, v, kFlagShieldPiercing, 2, 0), 1);
  EXPECT_EQ(s[2], 300);
  EXPECT_EQ(h[2], 1000);
  int32_t shield = 300, hull = 2000;
  // ShieldOnlyDamage clamps the same way as ApplyDamage, and it still reports the target alive.
  EXPECT_TRUE(Rules::ShieldOnlyDamage(E_BULLET, 3, 1000, &shield, &hull, v, kFlagShieldPiercing));
  EXPECT_EQ(shield, 300);
  EXPECT_EQ(hull, 1000);
  // A negative ratio acts like 0 and gives the same 0 and 1300 as the table's piercing row.
  v.shieldp_ratio = -20;
  shield = 300, hull = 2000;
  Rules::ShieldOnlyDamage(E_BULLET, 3, 1000, &shield, &hull, v, kFlagShieldPiercing);
  EXPECT_EQ(shield, 0);
  EXPECT_EQ(hull, 1300);
}

TEST_F(RulesTest, ShieldOnlyDamageModes) {
  int32_t shield = 300, hull = 1000;
  // Plasma: 500 against shield 300 empties the shield, and hull 1000 falls to 600.
  EXPECT_TRUE(Rules::ShieldOnlyDamage(E_PLASMA, 3, 500, &shield, &hull, v, 0));
  EXPECT_EQ(shield, 0);
  EXPECT_EQ(hull, 600);
  shield = 300, hull = 1000;
  // A false return means the hull is gone: gauss ignores the shield, and 1001 exceeds hull 1000.
  EXPECT_FALSE(Rules::ShieldOnlyDamage(E_GAUSS, 3, 1001, &shield, &hull, v, 0));
  EXPECT_EQ(shield, 300);
  shield = 300, hull = 1000;
  Rules::ShieldOnlyDamage(E_MASS, 1, 800, &shield, &hull, v, 0);
  EXPECT_EQ(hull, 500);
}

// Angles are in 4096 units per turn. The lambda turns degrees into that unit, so 60 degrees
// becomes 683.
TEST_F(RulesTest, HitSectionByRelativeAngle) {
  // The relative angle is attacker - half a turn - heading.
  auto at = [](double degrees, int32_t heading) {
    const int32_t rel = static_cast<int32_t>(degrees / 360.0 * 4096 + 0.5);
    // Adding 2048 and the heading undoes the rule in the comment above, so rel is exactly the
    // relative angle that HitSection sees.
    return Rules::HitSection(2048 + rel + heading, heading);
  };
  // Heading 4000 pushes the sum past 4096, so the same answers at all three headings show that the
  // result wraps and depends only on the difference.
  for (int32_t heading : {0, 1000, 4000}) {
    // Measured from the rows below: 60 degrees hits section 1, 300 hits section 0, 330 and 0 hit
    // section 2, and 200 hits section 3.
    EXPECT_EQ(at(60, heading), 1) << heading;
    EXPECT_EQ(at(300, heading), 0) << heading;
    EXPECT_EQ(at(330, heading), 2) << heading;
    EXPECT_EQ(at(0, heading), 2) << heading;
    EXPECT_EQ(at(200, heading), 3) << heading;
  }
  int32_t section = -1;
  // TypeValueAndSection returns the mortar's value and writes the section for the same 60-degree
  // angle, agreeing with HitSection.
  EXPECT_EQ(Rules::TypeValueAndSection(E_MORTAR, v, 2048 + 683, 0, &section), 5800);
  EXPECT_EQ(section, 1);
}

TEST_F(RulesTest, AreaDamageFallsOffWithDistance) {
  const WorldPoint origin{0, 0, 0};
  // One e-fold at 28 sqrt(20000), about 3960 units.
  const int32_t atFold = Rules::AreaDamage(origin, {0, 0, 3960}, E_MORTAR, v, 0, nullptr);
  // The fall-off is exponential: 5800 at the centre shrinks by a factor of e at about 3960.
  EXPECT_NEAR(atFold, 5800 / 2.71828, 5);
  EXPECT_EQ(Rules::AreaDamage(origin, {0, 0, 0}, E_MORTAR, v, 0, nullptr), 5800);
  // Between 8500 and 8800 the damage stops trailing off and cuts to 0.
  EXPECT_GE(Rules::AreaDamage(origin, {8500, 0, 0}, E_MORTAR, v, 0, nullptr), 50);
  EXPECT_EQ(Rules::AreaDamage(origin, {8800, 0, 0}, E_MORTAR, v, 0, nullptr), 0);
  int32_t section = -1;
  // The section is still written when the damage is 0. The offsets map +z to section 2, +x to 1,
  // -x to 0 and -z to 3.
  EXPECT_EQ(Rules::AreaDamage(origin, {0, 0, 9000}, E_MORTAR, v, 0, &section), 0);
  EXPECT_EQ(section, 2);
  Rules::AreaDamage(origin, {1000, 0, 0}, E_MORTAR, v, 0, &section);
  EXPECT_EQ(section, 1);
  Rules::AreaDamage(origin, {-1000, 0, 0}, E_MORTAR, v, 0, &section);
  EXPECT_EQ(section, 0);
  Rules::AreaDamage(origin, {0, 0, -1000}, E_MORTAR, v, 0, &section);
  EXPECT_EQ(section, 3);
  // Where dx and dz (nearly) agree the bearing is the heading itself.
  Rules::AreaDamage(origin, {700, 0, 700}, E_MORTAR, v, 1024, &section);
  EXPECT_EQ(section, 2);
  // A blast radius of 0 or below is no blast (no division by zero).
  for (int32_t radius : {0, -5}) {
    // v is gValues, so this change lasts only until the next SetUp.
    v.blast_radius = radius;
    EXPECT_EQ(Rules::AreaDamage(origin, {0, 0, 100}, E_MORTAR, v, 0, &section), 0);
    // With no blast the section falls back to the +z answer, 2.
    EXPECT_EQ(section, 2);
  }
}

TEST_F(RulesTest, PodWeaponValues) {
  int32_t interval = 0, speed = 0;
  // The interval comes out as 3 + 3 * spreadshot_ratio / 100. The last check here confirms that
  // formula, and this check implies 80 by default, giving 3 + 2 = 5.
  EXPECT_EQ(Rules::PodWeaponValues(E_PULSE, 0x2000, &interval, &speed, v, E_VORANPOD, E_POD_MK2),
            109);  // 50^1.2
  EXPECT_EQ(interval, 3 + 3 * 80 / 100);
  EXPECT_EQ(speed, 768);
  // The heavy pod fires a third faster.
  EXPECT_EQ(Rules::PodWeaponValues(E_GAUSS, 0, &interval, &speed, v, E_VORANPOD, E_POD_MK3), 600);
  EXPECT_EQ(interval, 15 - 5);
  EXPECT_EQ(Rules::PodWeaponValues(E_GAUSS, 0, &interval, &speed, v, E_VORANPOD, E_POD_MK2), 600);
  EXPECT_EQ(interval, 15);
  // A mortar from a pod has no value here, and its interval is 30.
  EXPECT_EQ(Rules::PodWeaponValues(E_MORTAR, 0, &interval, &speed, v, E_VORANPOD, E_POD_MK3), 0);
  EXPECT_EQ(interval, 30);
  EXPECT_EQ(Rules::PodWeaponValues(E_FLARE, 0, &interval, &speed, v, E_VORANPOD, 0), 0);
  EXPECT_EQ(speed, 350);
  // Huge exponents saturate; a zero base costs nothing and keeps the rate.
  v.spreadshot_mult = 100000;
  // The value saturates at INT32_MAX instead of wrapping.
  EXPECT_EQ(Rules::PodWeaponValues(E_PULSE, 0x2000, &interval, &speed, v, 0, 0), INT32_MAX);
  v.pulse_base = 0;
  EXPECT_EQ(Rules::PodWeaponValues(E_PULSE, 0x2000, &interval, &speed, v, 0, 0), 0);
  EXPECT_EQ(interval, 7);
  v.spreadshot_ratio = INT32_MAX;
  v.pulse_base = 50;
  Rules::PodWeaponValues(E_PULSE, 0x2000, &interval, &speed, v, 0, 0);
  // The expected value is formed in 64 bits, 64424512, so this checks that 3 * spreadshot_ratio
  // does not wrap in the rule.
  EXPECT_EQ(interval, 3 + 3 * int64_t{INT32_MAX} / 100);
}

TEST_F(RulesTest, LifetimesAndKinds) {
  EXPECT_EQ(Rules::ProjectileParam(E_BULLET, 2, v), 150);
  EXPECT_EQ(Rules::ProjectileParam(E_B4FLASH, 2, v), 75);
  EXPECT_EQ(Rules::ProjectileParam(E_ROCKEYE, 0, v), 160);
  EXPECT_EQ(Rules::ProjectileParam(E_FLARE, 0, v), 640);
  // Kinds without their own lifetime here, such as 7, come out at 450.
  EXPECT_EQ(Rules::ProjectileParam(7, 0, v), 450);
  EXPECT_TRUE(Rules::IsDirectFire(E_PHASER));
  EXPECT_FALSE(Rules::IsDirectFire(E_B6FLASH));
  EXPECT_TRUE(Rules::IsLobbed(E_MMORTAR));
  EXPECT_FALSE(Rules::IsLobbed(E_BOMBLET));
  EXPECT_EQ(Rules::TypeValue(E_VORANPOD, v), 0);
  EXPECT_EQ(Rules::TypeValue(E_TOWER, v), 1000000);
  // Percent saturates: 200 percent of INT32_MAX stays INT32_MAX.
  EXPECT_EQ(Rules::Percent(INT32_MAX, 200), INT32_MAX);
}

TEST_F(RulesTest, ModulesSetAndClearTheirBits) {
  PowerRecord power;
  uint32_t status = 0;
  // ModuleFlagBit toggles: the first call sets 0x30002 and returns true, the second clears the
  // same bits and returns false.
  EXPECT_TRUE(Rules::ModuleFlagBit(M_COMBOATTACK, &status, &power, v));
  EXPECT_EQ(status, 0x30002u);
  EXPECT_FALSE(Rules::ModuleFlagBit(M_COMBOATTACK, &status, &power, v));
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(Rules::ModuleFlagBit(M_AUTOREPAIR, &status, &power, v));
  // Autorepair also writes its per-tick amount of 50 into the power record.
  EXPECT_EQ(power.autoRepair, 50);
  // M_REPAIR sets no status bit here.
  EXPECT_FALSE(Rules::ModuleFlagBit(M_REPAIR, &status, &power, v));

  v.shield_health = 1000;
  Rules::ApplyPodClass(power, v, E_POD_MK1);
  EXPECT_EQ(power.shieldMax, 1000);
  // Fitted early the raised maximum fills; later it does not; removed it clips.
  uint32_t flags = Rules::ModuleFlags(power, v, M_HSHIELD, 0, true, E_POD_MK1, false, 10);
  EXPECT_EQ(power.shieldMax, 2000);
  EXPECT_EQ(power.shields[3], 2000);
  Rules::ModuleFlags(power, v, M_HSHIELD, flags, false, E_POD_MK1, false, 500);
  EXPECT_EQ(power.shields[3], 1000);
  Rules::ModuleFlags(power, v, M_HSHIELD, flags, true, E_POD_MK1, false, 500);
  EXPECT_EQ(power.shields[3], 1000);
  // Fitting sets bit 4096 and the power flag. Removing clears the incoming 32768 and the power
  // flag but leaves 4096 set.
  flags = Rules::ModuleFlags(power, v, M_HYPERPHAY, 32768, true, E_POD_MK1, false, 500);
  EXPECT_EQ(flags, 32768u | 4096u);
  EXPECT_EQ(power.flags, kPowerHyperPhay);
  flags = Rules::ModuleFlags(power, v, M_HYPERPHAY, flags, false, E_POD_MK1, false, 500);
  EXPECT_EQ(flags, 4096u);
  EXPECT_EQ(power.flags, 0);
  // With the sixth argument true and no pod class, a mortar module yields just bit 256.
  EXPECT_EQ(Rules::ModuleFlags(power, v, M_MORTAR, 0, true, 0, true, 0), 256u);
}

// A pod at full strength: generation 400 per tick, a transfer budget of 1000, capacitor 2500 of
// 2500, all shields and hulls at 1000, and an energy cap of 10000. Tests then empty the parts they
// need.
PowerRecord poweredPod() {
  PowerRecord p;
  p.generation = 400;
  p.generationMax = 400;
  p.transferLimit = 1000;
  p.capacitorMax = 2500;
  p.capacitor = 2500;
  p.shieldMax = 1000;
  p.hullMax = 1000;
  p.energyMax = 10000;
  for (int i = 0; i < 4; ++i) p.shields[i] = 1000, p.hulls[i] = 1000;
  return p;
}

TEST_F(RulesTest, AccumulatorKeepsAReserve) {
  PowerRecord p = poweredPod();
  p.pool = 1100;
  p.capacitor = 0;
  p.shields[0] = 0;
  // The return is the new pool, 1100 + 400 = 1500. Nothing is spent even though the capacitor and
  // shield 0 are empty, because the pool is held back below some reserve.
  EXPECT_EQ(Rules::PeriodicAccumulator(p, 0), 1500);
  EXPECT_EQ(p.capacitor, 0);
  EXPECT_EQ(p.shields[0], 0);
  // The drain counts whatever its sign; a pool below 1 becomes 0.
  p.pool = 100;
  EXPECT_EQ(Rules::PeriodicAccumulator(p, -600), 0);
}

TEST_F(RulesTest, AccumulatorSharesTheBudget) {
  PowerRecord p = poweredPod();
  p.pool = 9600;  // + 400 generated: budget min(8000, 1000)
  p.capacitor = 2400;
  p.shields[0] = 950;
  p.shields[1] = 0;
  p.shields[2] = 0;
  // Capacitor 100 short, shields 2050 short: the capacitor takes its
  // deficit, the shields 900 in quarters of 225; shields 0 and 3 are capped
  // (at 50 and 0), and the second pass hands the 400 left to shield 1.
  EXPECT_EQ(Rules::PeriodicAccumulator(p, 0), 10000 - 1000);
  EXPECT_EQ(p.capacitor, 2500);
  EXPECT_EQ(p.shields[0], 1000);
  EXPECT_EQ(p.shields[1], 225 + 400);
  EXPECT_EQ(p.shields[2], 225);
  EXPECT_EQ(p.shields[3], 1000);
}

TEST_F(RulesTest, AccumulatorNeverOverfillsTheCapacitor) {
  PowerRecord p = poweredPod();
  p.pool = 9600;
  p.capacitor = 2000;  // 500 short
  p.shields[0] = 900;  // 100 short: the capacitor would get 900
  Rules::PeriodicAccumulator(p, 0);
  EXPECT_EQ(p.capacitor, 2500);
  EXPECT_EQ(p.shields[0], 1000);
  // Only 600 is spent: the capacitor is filled only up to its 500 deficit, and the shield takes
  // its 100.
  EXPECT_EQ(p.pool, 10000 - 600);
}

TEST_F(RulesTest, AccumulatorRepairs) {
  PowerRecord p = poweredPod();
  p.pool = 5000;
  p.hulls[1] = 100;
  // A repair module starts 200 per tick for 60 ticks.
  Rules::StartRepair(M_REPAIR, p, v);
  EXPECT_EQ(p.repair, 200);
  EXPECT_EQ(p.repairTicks, 60);
  Rules::PeriodicAccumulator(p, 0);
  // One tick lifts the damaged hull by 200 and counts the repair down by one.
  EXPECT_EQ(p.hulls[1], 300);
  EXPECT_EQ(p.repairTicks, 59);
  for (int i = 0; i < 4; ++i) Rules::PeriodicAccumulator(p, 0);
  // 300 + 4 * 200 would pass 1000, so the hull stops at its maximum, and by then the repair has
  // dropped to 0.
  EXPECT_EQ(p.hulls[1], 1000);
  EXPECT_EQ(p.repair, 0);
  p.hulls[2] = 900;
  p.autoRepair = 30;
  p.pool = 3000;
  Rules::PeriodicAccumulator(p, 0);
  // Autorepair adds its 30 on every tick, with no timer.
  EXPECT_EQ(p.hulls[2], 930);
}

// A voice that records every wave it is asked to play. busy stands for a sound already playing.
// The static members let plain function pointers reach them.
struct FakeVoice {
  static inline std::vector<std::string> played;
  static inline bool busy = false;
  static bool playing() { return busy; }
  static void play(const char* wave, int32_t) { played.push_back(wave); }
};

TEST_F(RulesTest, DamageWarningsKeepTheirDistance) {
  // Static, so the pointer handed to SetVoice stays valid until it is reset at the end.
  static const DamageWarnings::Voice voice{&FakeVoice::playing, &FakeVoice::play};
  DamageWarnings::SetVoice(&voice);
  // Clear sets every warning's last time to 0, so each cooldown below is measured from tick 0.
  DamageWarnings::Clear();
  HudFlash::Init();
  FakeVoice::played.clear();
  using DamageWarnings::SayAt;
  SayAt(0, 2401);  // lshield
  SayAt(1, 2402);  // too soon after any warning
  SayAt(1, 2401 + 1801);
  SayAt(0, 2401 + 2400);  // too soon after its own
  SayAt(0, 2401 + 1801 + 1801);
  SayAt(8, 10000);  // power: 21601 since its last (the clear)
  SayAt(8, 21601);
  SayAt(11, 21602);  // target notices always play
  SayAt(15, 30000);
  SayAt(-1, 30000);
  // While the voice reports a sound playing, nothing more is played.
  FakeVoice::busy = true;
  SayAt(12, 40000);
  FakeVoice::busy = false;
  const std::vector<std::string> expected = {"lshield.wav", "rgshield.wav", "lshield.wav",
                                             "plow.wav", "tselect.wav"};
  EXPECT_EQ(FakeVoice::played, expected);
  // Some warning above also lit HUD flash bit 64.
  EXPECT_EQ(HudFlash::litMask() & 64u, 64u);
  // Reset so later code never calls into FakeVoice.
  DamageWarnings::SetVoice(nullptr);
}

}  // namespace
