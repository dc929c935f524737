/*
 * Holds the combat and pod rules as functions over GameValues. They cover damage passing through
 * four-section shields into hulls, which section a hit or blast lands on, per-type damage,
 * lifetimes and fire rates, shot costs raised by fitted modules, pod maxima by mark, and how
 * fitting or removing a module changes a PowerRecord. The one shared state is gClass.
 * PodClassValues overwrites it, and so do ApplyPodClass and ModuleFlags, which call it. The
 * reference these return stays valid, but its contents change at the next call. Reset restores the
 * defaults. Integer arithmetic is widened to 64 bits and clamped back to int32.
 */
#include "client/sim/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "client/core/type_codes.h"
#include "client/util/debug_log.h"

namespace Rules {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Game angles use 4096 units per turn, so 1024 converts to pi/2.
constexpr double kAngleToRadians = kTwoPi / 4096.0;

Rules::PodClass gClass;

// Maps any angle into [0, 2pi); for example, -pi/2 becomes 3pi/2.
double normalise(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  // fmod of a value just below zero can round up to a whole turn.
  return a >= kTwoPi ? 0.0 : a;
}

// Expects a in [0, 2pi). The ranges are [7pi/4, 2pi) plus [0, pi/4) for section 2, [pi/4, pi) for
// section 1, [pi, 3pi/2) for section 3 and [3pi/2, 7pi/4) for section 0.
int32_t sectionOf(double a) {
  if (normalise(a + std::numbers::pi / 4) < std::numbers::pi / 2) return 2;
  if (a < std::numbers::pi) return 1;
  if (a < 3 * std::numbers::pi / 2) return 3;
  return 0;
}

int32_t shieldPiercingRatio(const GameValues& v) {
  // Above 100 the rest would go negative and heal; below 0 it would add.
  return std::clamp(v.shieldp_ratio, 0, 100);
}

// A mass driver's hull damage is scaled to 5/8 and plasma's is doubled. For example, 800 becomes
// 500 for E_MASS and 1600 for E_PLASMA, clamped to int32.
int32_t scaleForKind(int32_t kind, int64_t h) {
  if (kind == E_MASS) h = 5 * h / 8;
  if (kind == E_PLASMA) h = 2 * h;
  return clampToInt32(h);
}

// Subtracts in 64 bits and clamps, so a large hit cannot wrap a hull around past the int32
// minimum.
int32_t subtract(int32_t a, int64_t b) {
  return clampToInt32(int64_t{a} - b);
}

// The exponent step of one fitted module: base^(m * mult / 100).
struct CostModule {
  // The moduleFlags bit of the module, the same bit ModuleFlagBit sets for it.
  uint32_t flag;
  // A percentage that multiplies the cost exponent; 150 scales it by 1.5.
  int32_t GameValues::*mult;
  // An optional percentage added to the fire interval. Only the spread shot and trishot have one.
  int32_t GameValues::*ratio;
};
constexpr CostModule kCostModules[] = {
    {0x2000, &GameValues::spreadshot_mult, &GameValues::spreadshot_ratio},
    {0x4000, &GameValues::trishot_mult, &GameValues::trishot_ratio},
    {0x10000, &GameValues::shieldp_mult, nullptr},
    {0x20000, &GameValues::sdisrupt_mult, nullptr},
    {0x40000, &GameValues::reflect_mult, nullptr},
    {0x80000, &GameValues::explosive_mult, nullptr},
    {0x08000000, &GameValues::resonate_mult, nullptr},
};

}  // namespace

// Returns 1 while the struck section's hull, or for E_HANDOFGOD every hull, stays at 0 or above,
// and 0 once one goes negative. A section outside 0 to 3 changes nothing and returns 1, and it is
// logged only the first time.
int32_t ApplyDamage(int32_t kind, int32_t damage, int32_t shields[4], int32_t hulls[4],
                    const GameValues& values, uint32_t attackerFlags, int32_t section,
                    uint32_t targetFlags) {
  if (section < 0 || section > 3) {
    static bool logged = false;
    if (!logged) DebugPrint("Rules: damage to section %d ignored.\n", section);
    logged = true;
    return 1;
  }
  int64_t d = damage;
  // The resonator doubles direct fire before any shield sees the damage.
  if ((attackerFlags & kFlagResonator) && IsDirectFire(kind)) d *= 2;
  int64_t bypass = 0;
  int64_t carried = 0;
  // Gauss fire ignores every shield and goes straight to the hull.
  if (kind != E_GAUSS) {
    if (attackerFlags & kFlagShieldPiercing) {
      // The piercing share goes straight to the hull. For example, ratio 25 with d 200 gives a
      // bypass of 50 and leaves 150 for the shields.
      bypass = shieldPiercingRatio(values) * d / 100;
      d -= bypass;
    }
    if (attackerFlags & kFlagShieldDisruption) {
      // Disruption takes the full d from every other section's shield, never going below 0. The
      // struck section's shield is then hit normally below.
      for (int32_t i = 0; i < 4; ++i) {
        if (i != section) shields[i] = clampToInt32(std::max<int64_t>(0, shields[i] - d));
      }
    }
    if (targetFlags & kFlagDisperser) {
      // Each of the four shields takes a quarter of d, and d % 4 is dropped. Only a non-empty
      // shield carries its shortfall on to the hull. For example, d 400 with shields {150, 0, 50,
      // 200} leaves {50, 0, 0, 100} and carries 50.
      const int64_t quarter = d / 4;
      for (int32_t i = 0; i < 4; ++i) {
        if (shields[i] <= 0) continue;  // an empty shield passes nothing
        if (shields[i] >= quarter) {
          shields[i] = subtract(shields[i], quarter);
        } else {
          carried += quarter - shields[i];
          shields[i] = 0;
        }
      }
    } else if (shields[section] > 0) {
      // The struck section's shield absorbs up to d, and anything beyond that is carried to the
      // hull.
      if (shields[section] >= d) {
        shields[section] = subtract(shields[section], d);
      } else {
        carried = d - shields[section];
        shields[section] = 0;
      }
    } else {
      carried = d;
    }
  } else {
    carried = d;
  }
  // The carried and bypassed damage are scaled together by kind. When their total is zero, no hull
  // is touched.
  const int64_t h0 = carried + bypass;
  if (h0 == 0) return 1;
  const int32_t h = scaleForKind(kind, h0);
  if (kind == E_HANDOFGOD) {
    // Every hull takes h / 4. The loop returns at the first hull that goes negative, so the
    // sections after it are left unhit.
    for (int32_t i = 0; i < 4; ++i) {
      hulls[i] = subtract(hulls[i], h / 4);
      if (hulls[i] < 0) return 0;
    }
    return 1;
  }
  hulls[section] = subtract(hulls[section], h);
  return hulls[section] >= 0 ? 1 : 0;
}

// Only mode 3 puts a shield in front of the hull; in any other mode, and always for gauss, the
// full damage is scaled and taken from the hull. Example: ratio 25, damage 200, shield 100 gives a
// bypass of 50 and a shield of 100 + 50 - 200 = -50. The shield becomes 0 and the hull takes 100
// before scaling. Returns true while the hull is at 0 or above.
bool ShieldOnlyDamage(int32_t kind, int32_t mode, int32_t damage, int32_t* shield, int32_t* hull,
                      const GameValues& values, uint32_t moduleFlags) {
  int64_t passed = damage;
  if (mode == 3 && kind != E_GAUSS) {
    int64_t bypass = 0;
    int64_t s = *shield;
    if (moduleFlags & kFlagShieldPiercing) {
      bypass = shieldPiercingRatio(values) * int64_t{damage} / 100;
      s = s + bypass - damage;
    } else {
      s -= damage;
    }
    if (s < 0) {
      bypass += -s;
      s = 0;
    }
    *shield = clampToInt32(s);
    passed = bypass;
  }
  *hull = subtract(*hull, scaleForKind(kind, passed));
  return *hull >= 0;
}

// Turns the attacker's angle around by half a turn and measures it from the target's heading. For
// example, an attacker angle of 0 with a heading of 0 gives pi, which is section 3.
int32_t HitSection(int32_t attackerAngle, int32_t targetHeading) {
  const double a = normalise(attackerAngle * kAngleToRadians - std::numbers::pi -
                             targetHeading * kAngleToRadians);
  return sectionOf(a);
}

// Gives the base damage of a projectile or hit type from the values. A flare is fixed at 10 and a
// tower at 1000000.
int32_t TypeValue(int32_t type, const GameValues& v) {
  switch (type) {
    case E_BULLET:
    case E_B1FLASH:
    case E_B2FLASH:
    case E_B3FLASH:
    case E_B5FLASH:
    case E_B7FLASH:
      return v.shot_damage;
    case E_B4FLASH:
      return v.laser_damage;
    case E_B6FLASH:
      return v.phalanx_damage;
    case E_BOMBLET:
      return v.bomblet_damage;
    case E_ROCKEYE:
    case E_TROCKET:
      return v.rockeye_damage;
    case E_MORTAR:
      return v.mortar_damage;
    case E_GRENADE1:
    case E_GRENADE2:
    case E_GRENADE3:
    case E_GRENADE4:
      return v.grenade_damage;
    case E_ROLLER1:
    case E_ROLLER2:
    case E_ROLLER3:
    case E_ROLLER4:
      return v.roller_damage;
    case E_MASS:
      return v.driver_damage;
    case E_PLASMA:
      return v.plasma_damage;
    case E_PROTON:
      return v.proton_damage;
    case E_GAUSS:
      return v.gauss_damage;
    case E_FLARE:
      return 10;
    case T_HITWALL:
      return v.hitwall_damage;
    case E_MINE1:
      return v.mine_damage;
    case E_MINE2:
      return v.mortarmine_damage;
    case E_TOWER:
      return 1000000;
    case M_BOMB:
      return v.bomb_damage;
    default:
      // E_VORANPOD among them: no value of the file is meant for it.
      return 0;
  }
}

int32_t TypeValueAndSection(int32_t type, const GameValues& values, int32_t attackerAngle,
                            int32_t targetHeading, int32_t* section) {
  // The section is worked out only when a pointer is given; the value is returned either way.
  if (section) *section = HitSection(attackerAngle, targetHeading);
  return TypeValue(type, values);
}

// Damage falls off as exp(-(d * d) / blast_radius), where d is the distance over 28. For example,
// a distance of 56 with blast_radius 4 gives a factor of exp(-1), so a value of 1000 deals 367.
// Results below 50, or any blast_radius of 0 or less, deal nothing.
int32_t AreaDamage(const WorldPoint& centre, const WorldPoint& target, int32_t kind,
                   const GameValues& values, int32_t heading, int32_t* section) {
  int32_t damage = 0;
  if (values.blast_radius > 0) {
    const double d = Distance(centre, target) / 28.0;
    const double f = std::exp(-(d * d) / values.blast_radius);
    damage = truncToInt32(TypeValue(kind, values) * f);
    if (damage < 50) damage = 0;
  }
  if (section) {
    // With no damage, the section is 2. Otherwise the bearing from the centre to the target, taken
    // relative to the heading, picks the section. When dx and dz differ by less than 0.01, for
    // example when the target is at the centre, the bearing equals the heading and the section is
    // 2.
    if (damage == 0) {
      *section = 2;
    } else {
      const double dx = static_cast<double>(target.x) - centre.x;
      const double dz = static_cast<double>(target.z) - centre.z;
      const double headingRadians = heading * kAngleToRadians;
      const double bearing = std::fabs(dx - dz) < 0.01 ? headingRadians : std::atan2(dx, dz);
      *section = sectionOf(normalise(bearing - headingRadians));
    }
  }
  return damage;
}

// Bit 2 of moduleFlags doubles only the cases wrapped in twice. Rockeyes are always doubled, a
// flare gets eight times the rockeye time, and any unlisted kind gets 450.
int32_t ProjectileParam(int32_t kind, uint32_t moduleFlags, const GameValues& v) {
  const bool doubled = (moduleFlags & 2) != 0;
  auto twice = [&](int32_t value) { return doubled ? clampToInt32(2 * int64_t{value}) : value; };
  switch (kind) {
    case 108:
    case 109:
    case 110:
    case 111:
    case 113:
    case 115:
      return twice(v.blaster_time);
    case 112:
      return v.pulse_time;
    case 114:
      return v.phalanx_time;
    case E_CLUSTER:
      return v.cluster_time;
    case E_BOMBLET:
      return v.bomblet_time;
    case E_ROCKEYE:
    case E_TROCKET:
      return clampToInt32(2 * int64_t{v.rockeye_time});
    case E_MORTAR:
    case E_CMORTAR:
    case E_MMORTAR:
      return v.mortar_time;
    case 120:
    case 121:
    case 122:
    case 123:
      return v.grenade_time;
    case 124:
    case 125:
    case 126:
    case 127:
      return v.roller_time;
    case E_MASS:
      return twice(v.mass_time);
    case E_PLASMA:
      return twice(v.plasma_time);
    case E_PROTON:
      return twice(v.proton_time);
    case E_GAUSS:
      return twice(v.gauss_time);
    case E_FLARE:
      return clampToInt32(8 * int64_t{v.rockeye_time});
    default:
      return 450;
  }
}

bool IsDirectFire(int32_t kind) {
  return (kind >= 108 && kind <= 113) || kind == 115 || (kind >= 128 && kind <= 133);
}

bool IsLobbed(int32_t kind) {
  return kind == 116 || (kind >= 119 && kind <= 127) || kind == 134 || kind == 135;
}

// Chooses the fire rate and muzzle speed. Only kinds with a non-zero base get a cost, which is
// base raised to the product of the fitted modules' mult/100. Those kinds also report half the
// rate as their interval: a third less for an MK3 pod, then raised by each spread shot or trishot
// ratio. Other kinds report the raw rate and a cost of 0. For example, base 10 with one mult of
// 150 costs 31, and rate 60 on an MK3 pod with trishot ratio 50 gives an interval of 30.
int32_t PodWeaponValues(int32_t kind, uint32_t moduleFlags, int32_t* interval, int32_t* speed,
                        const GameValues& v, int32_t podType, int32_t podClass) {
  int32_t rate = v.blaster_rate;
  int32_t muzzle = v.blaster_v;
  int32_t base = 0;
  switch (kind) {
    case 112:
    case 128:
      rate = v.pulse_rate, muzzle = v.pulse_v, base = v.pulse_base;
      break;
    case 114:
      rate = v.phalanx_rate, muzzle = v.phalanx_v;
      break;
    case 116:
      rate = v.cluster_rate, muzzle = v.cluster_v;
      break;
    case 117:
      rate = v.blaster_rate, muzzle = v.bomblet_v;
      break;
    case 118:
      rate = v.rockeye_rate, muzzle = v.rockeye_v;
      break;
    case 119:
    case 134:
    case 135:
      rate = v.mortar_rate, muzzle = v.mortar_v;
      break;
    case 120:
    case 121:
    case 122:
    case 123:
      rate = v.grenade_rate, muzzle = v.grenade_v;
      break;
    case 124:
    case 125:
    case 126:
    case 127:
      rate = v.roller_rate, muzzle = v.roller_v;
      break;
    case 129:
      rate = v.mass_rate, muzzle = v.mass_v, base = v.mass_base;
      break;
    case 130:
      rate = v.plasma_rate, muzzle = v.plasma_v, base = v.plasma_base;
      break;
    case 131:
      rate = v.proton_rate, muzzle = v.proton_v, base = v.proton_base;
      break;
    case 132:
      rate = v.gauss_rate, muzzle = v.gauss_v, base = v.gauss_base;
      break;
    case 133:
      rate = v.plasma_rate, muzzle = 900;
      break;
    case 136:
      rate = v.trocket_rate, muzzle = v.trocket_v;
      break;
    case 168:
      rate = v.rockeye_rate, muzzle = v.rockeye_v / 2;
      break;
    default:
      base = v.blaster_base;
      break;
  }
  int32_t cost = 0;
  if (base != 0) {
    int64_t r = rate / 2;
    if (podType == E_VORANPOD && podClass == E_POD_MK3) r -= r / 3;
    double m = 1.0;
    for (const CostModule& c : kCostModules) {
      if (!(moduleFlags & c.flag)) continue;
      m = m * (v.*c.mult) / 100.0;
      if (c.ratio) r = clampToInt32(r + r * (v.*c.ratio) / 100);
    }
    rate = clampToInt32(r);
    cost = truncToInt32(std::pow(static_cast<double>(base), m));
  }
  if (interval) *interval = rate;
  if (speed) *speed = muzzle;
  return cost;
}

// Reads the global gValues rather than a passed-in set. Types 36 to 107 are modules, and crates
// have four times the module health. Markers, elevators and nukes get the int32 maximum, and
// unlisted types get the module health.
int32_t MaxHullForType(int32_t type) {
  const GameValues& v = gValues;
  if (type >= 36 && type <= 107) {
    if (type == M_PCRATE || type == M_CRATE) return clampToInt32(4 * int64_t{v.module_health});
    if (type == M_DETONATOR) return v.detonator_health;
    if (type == M_BOMB) return v.bomb_health;
    return v.module_health;
  }
  switch (type) {
    case E_RAVEN:
      return v.guppy_health;
    case E_HTANK:
      return v.htank_health;
    case E_MINE1:
    case E_MINE2:
      return v.mine_health;
    case E_BASED:
      return v.based_health;
    case E_MONOD:
      return v.monod_health;
    case E_DUALD:
      return v.duald_health;
    case E_AIRD:
      return v.aird_health;
    case E_TRANSPORT:
      return v.transport_health;
    case E_HUMAN:
      return v.human_health;
    case E_SPACESHIP:
      return v.spaceship_health;
    case E_OUTPOST:
      return v.outpost_health;
    case E_MARKER:
    case E_ELEVATOR:
    case E_NUKE:
      return 0x7FFFFFFF;
    case E_HFREIGHT:
      return v.hfreight_health;
    case E_AFREIGHT:
      return v.afreight_health;
    case E_DROPSHIP:
      return v.dropship_health;
    case E_VORANPOD:
      return v.pod_health;
    case E_TOWER:
    case E_MEGATOWER:
    case E_LEECHTOWER:
    case E_SHIELDTOWER:
      return v.tower_health;
    case E_JAMMER:
    case E_RADARSTATION:
      return v.jammer_health;
    default:
      return v.module_health;
  }
}

const PodClass& PodClassValues(const PowerRecord&, const GameValues& v, int32_t podType) {
  // E_POD_MK2 selects the mark 2 values, E_POD_MK3 the mark 3 values, and any other podType the
  // mark 1 values.
  const int32_t c = podType == E_POD_MK2 ? 1 : podType == E_POD_MK3 ? 2 : 0;
  auto pick = [c](int32_t a, int32_t b, int32_t d) { return c == 0 ? a : c == 1 ? b : d; };
  // Each maximum is a percentage of a base value. For example, pod_health 1000 with
  // hull_percent_mk2 150 gives 1500.
  gClass.hullMax =
      Percent(v.pod_health, pick(v.hull_percent_mk1, v.hull_percent_mk2, v.hull_percent_mk3));
  gClass.shieldMax = Percent(
      v.shield_health, pick(v.shield_percent_mk1, v.shield_percent_mk2, v.shield_percent_mk3));
  gClass.energyMax = Percent(v.max_energy, pick(v.battery_mk1, v.battery_mk2, v.battery_mk3));
  const int32_t out = pick(v.energy_out_mk1, v.energy_out_mk2, v.energy_out_mk3);
  // Output and transfer share the same energy-out percentage but apply it to different bases.
  // ModuleFlags uses output while a megacell is fitted.
  gClass.output = Percent(v.max_megacell, out);
  gClass.transfer = Percent(v.max_output, out);
  gClass.input = Percent(v.max_input, pick(v.energy_in_mk1, v.energy_in_mk2, v.energy_in_mk3));
  gClass.capacitorMax =
      Percent(v.max_capacitor, pick(v.capacitor_mk1, v.capacitor_mk2, v.capacitor_mk3));
  gClass.jumpEnergy =
      Percent(v.jump_energy, pick(v.jump_energy_mk1, v.jump_energy_mk2, v.jump_energy_mk3));
  gClass.jumpHeight =
      Percent(v.jump, pick(v.jump_height_mk1, v.jump_height_mk2, v.jump_height_mk3));
  gClass.bays = pick(v.bays_mk1, v.bays_mk2, v.bays_mk3);
  return gClass;
}

const PodClass& LastPodClass() {
  return gClass;
}

// Refills every shield, hull, the energy pool and the capacitor to the class maximums, and clears
// boost, repair and flags. The transfer and generation limits are half the class values. Returns
// the number of bays.
int32_t ApplyPodClass(PowerRecord& power, const GameValues& values, int32_t podType) {
  const PodClass& c = PodClassValues(power, values, podType);
  power.shieldMax = c.shieldMax;
  power.hullMax = c.hullMax;
  for (int32_t i = 0; i < 4; ++i) {
    power.shields[i] = c.shieldMax;
    power.hulls[i] = c.hullMax;
  }
  power.energyMax = power.pool = c.energyMax;
  power.transferLimit = c.transfer / 2;
  power.generationMax = c.input / 2;
  power.capacitorMax = power.capacitor = c.capacitorMax;
  power.boost = power.boostRemaining = 0;
  power.repair = power.repairTicks = 0;
  power.autoRepair = 0;
  power.jumpEnergy = c.jumpEnergy;
  power.flags = 0;
  return c.bays;
}

bool ModuleFlagBit(int32_t moduleType, uint32_t* status, PowerRecord* power,
                   const GameValues& values) {
  uint32_t bit = 0;
  switch (moduleType) {
    case M_STEALTH:
      bit = 32;
      break;
    case M_TRISHOT:
      bit = 16384;
      break;
    case M_SPREADSHOT:
      bit = 8192;
      break;
    case M_PHAY:
    case M_HYPERPHAY:
      bit = 32768;
      break;
    case M_SHIELDP:
      bit = 0x10000;
      break;
    case M_SDISRUPT:
      bit = 0x20000;
      break;
    case M_REFLECT:
      bit = 0x40000;
      break;
    case M_EXPLOSIVE:
      bit = 0x80000;
      break;
    case M_AUTOREPAIR:
      bit = 0x20000000;
      break;
    case M_CLOAK:
      bit = 128;
      break;
    case M_HYPERFIRE:
      bit = 0x800000;
      break;
    case M_COMBOATTACK:
      bit = 0x30002;
      break;
    case M_WEAPONRESONATOR:
      bit = 0x08000000;
      break;
    case M_DISPERSER:
      bit = 8;
      break;
    default:
      return false;
  }
  // A null status changes nothing and returns false even for a module that has a bit.
  if (!status) return false;
  // The combination module owns three bits: they go on and off together.
  const bool on = (*status & bit) != bit;
  // Turns the module on unless every one of its bits is already set. For example, a status holding
  // only 0x10000 turns the combination module on and sets all three bits, and the next call clears
  // all three.
  if (on)
    *status |= bit;
  else
    *status &= ~bit;
  // Auto repair runs at half of auto_repair_per while it is on, and at 0 once it is off.
  if (moduleType == M_AUTOREPAIR && power) power->autoRepair = on ? values.auto_repair_per / 2 : 0;
  return on;
}

namespace {

// The class bit a module adds when fitted. ModuleFlags does not clear it when the module is
// removed.
uint32_t weaponClassBit(int32_t moduleType) {
  switch (moduleType) {
    case M_ROCKEYE:
    case M_CLUSTER:
    case M_MASSDRIVER:
    case M_TROCKET:
      return 64;
    case M_MINES:
      return 512;
    case M_MORTAR:
    case M_GRENADES:
    case M_ROLLERS:
    case M_MINEMORTAR:
    case M_CMORTAR:
      return 256;
    case M_PULSE:
    case M_TRISHOT:
    case M_SPREADSHOT:
      return 1024;
    case M_JUMPJET:
    case M_ROCKETFUEL:
      return 2048;
    case M_BOMB:
    case M_HYPERPHAY:
      return 4096;
    default:
      return 0;
  }
}

int32_t doubled(int32_t v) {
  return clampToInt32(2 * int64_t{v});
}

// A raised maximum fills only while the mission is young; a restored one
// clips what is above it.
void raise(int32_t& max, int32_t value, int32_t* level, int32_t count, bool young) {
  max = value;
  if (young)
    for (int32_t i = 0; i < count; ++i) level[i] = max;
}
void restore(int32_t& max, int32_t value, int32_t* level, int32_t count) {
  max = value;
  // For example, a level of 180 under a restored maximum of 100 drops to 100, while a level of 60
  // stays.
  for (int32_t i = 0; i < count; ++i) level[i] = std::min(level[i], max);
}

}  // namespace

uint32_t ModuleFlags(PowerRecord& power, const GameValues& values, int32_t moduleType,
                     uint32_t flags, bool fitting, int32_t podType, bool noEffects, uint32_t tick) {
  // The class bit is added even when noEffects is set. Only the effects below are skipped, which
  // also leaves gClass untouched.
  if (fitting) flags |= weaponClassBit(moduleType);
  if (noEffects) return flags;
  const PodClass& c = PodClassValues(power, values, podType);
  // Young means the first 30 ticks. For example, fitting a heavy shield at tick 10 with a class
  // shieldMax of 500 sets the maximum and all four shields to 1000. At tick 40 the maximum becomes
  // 1000 but the shields keep their values.
  const bool young = tick < 30;
  switch (moduleType) {
    case M_HWCAPACITOR:
      if (fitting)
        raise(power.capacitorMax, doubled(c.capacitorMax), &power.capacitor, 1, young);
      else
        restore(power.capacitorMax, c.capacitorMax, &power.capacitor, 1);
      break;
    case M_HSHIELD:
      if (fitting)
        raise(power.shieldMax, doubled(c.shieldMax), power.shields, 4, young);
      else
        restore(power.shieldMax, c.shieldMax, power.shields, 4);
      break;
    case M_COMBODEFENSE:
      if (fitting) {
        raise(power.shieldMax, doubled(c.shieldMax), power.shields, 4, young);
        raise(power.hullMax, doubled(c.hullMax), power.hulls, 4, young);
      } else {
        restore(power.shieldMax, c.shieldMax, power.shields, 4);
        restore(power.hullMax, c.hullMax, power.hulls, 4);
        // Removing the combination defense also clears bit 32, the bit ModuleFlagBit uses for
        // stealth.
        flags &= ~uint32_t{32};
      }
      break;
    case M_MEGACELL:
      if (fitting) {
        raise(power.energyMax, doubled(c.energyMax), &power.pool, 1, young);
        // While a megacell is fitted, the transfer limit comes from the output share, and it goes
        // back to the transfer share when the megacell is removed.
        power.transferLimit = c.output / 2;
      } else {
        restore(power.energyMax, c.energyMax, &power.pool, 1);
        power.transferLimit = c.transfer / 2;
      }
      break;
    case M_POWERENHANCE:
      // Three quarters of the class input when fitted and half when removed. For example, an input
      // of 400 gives 300 or 200.
      power.generationMax = fitting ? clampToInt32(int64_t{c.input} * 3 / 4) : c.input / 2;
      break;
    case M_HYPERPHAY:
      if (fitting) {
        power.flags |= kPowerHyperPhay;
      } else {
        power.flags &= ~kPowerHyperPhay;
        flags &= ~uint32_t{32768};
      }
      break;
    case M_HYPERSPEED:
      if (fitting)
        flags |= 0x400000;
      else
        flags &= ~uint32_t{0x400000};
      break;
    case M_SHIELDP:
      if (!fitting) flags &= ~uint32_t{0x10000};
      break;
    case M_COMBOATTACK:
      if (!fitting) flags &= ~uint32_t{0x30002};
      break;
    case M_CLOAK:
      if (!fitting) flags &= ~uint32_t{128};
      break;
    case M_HYPERFIRE:
      if (!fitting) flags &= ~uint32_t{0x800000};
      break;
    case M_WEAPONRESONATOR:
      if (!fitting) flags &= ~uint32_t{0x08000000};
      break;
    case M_DISPERSER:
      if (!fitting) flags &= ~uint32_t{8};
      break;
    default:
      break;
  }
  return flags;
}

// Repair runs at half of repair_per for twice repair_time. The reserve gives half of reserve_per
// up to reserve_total. Any other type does nothing.
void StartRepair(int32_t moduleType, PowerRecord& power, const GameValues& v) {
  if (moduleType == M_REPAIR) {
    power.repair = v.repair_per / 2;
    power.repairTicks = doubled(v.repair_time);
  } else if (moduleType == M_RESERVE) {
    power.boost = v.reserve_per / 2;
    power.boostRemaining = v.reserve_total;
  }
}

// Only mode 3 regenerates. For example, a value of 90 with regen 20 and a cap of 100 gives 100,
// and a value already above the cap is lowered to the cap.
int32_t Recharge(int32_t mode, int32_t value, const GameValues& v) {
  if (mode != 3) return value;
  return clampToInt32(std::min<int64_t>(int64_t{value} + v.tower_regen, v.tower_shield));
}

// All or nothing: with a null pool or too little in it, the call returns 0 and leaves the pool
// unchanged.
int32_t SpendShotCost(int32_t* pool, int32_t amount) {
  if (!pool || amount > *pool) return 0;
  *pool -= amount;
  return 1;
}
int32_t SpendPower(int32_t* pool, int32_t amount) {
  return SpendShotCost(pool, amount);
}
int32_t SpendEnergy(int32_t* pool, int32_t amount) {
  return SpendShotCost(pool, amount);
}

// The division truncates toward zero; for example, Percent(150, 33) is 49.
int32_t Percent(int32_t a, int32_t b) {
  return clampToInt32(int64_t{a} * b / 100);
}

float Distance(const WorldPoint& p, const WorldPoint& q) {
  const double dx = static_cast<double>(p.x) - q.x;
  const double dy = static_cast<double>(p.y) - q.y;
  const double dz = static_cast<double>(p.z) - q.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Until the next PodClassValues call, LastPodClass returns these defaults.
void Reset() {
  gClass = PodClass();
}

}  // namespace Rules
