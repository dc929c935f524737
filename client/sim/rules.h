// The damage and type rules: pure functions over the game values and a
// voranpod's power record. They split damage over shields and hull
// sections, price and time the weapon kinds, give each object type its hull,
// scale a pod's plant by its class and keep the pod's status word in step
// with the modules fitted. The only state they keep is the class values of
// the last pod set up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "client/render/sin_cos_tables.h"
#include "client/sim/angle_math.h"
#include "client/sim/power_record.h"
#include "client/util/game_values.h"

// Every float-to-int step of the rules goes through truncToInt32, which
// saturates at the int32 range and gives 0 for NaN.
// Saturates a 64-bit result to the int32 range.
inline int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// Status-word bits the rules read from a shot's shooter or a target.
inline constexpr uint32_t kFlagShieldPiercing = 0x10000;
inline constexpr uint32_t kFlagShieldDisruption = 0x20000;
inline constexpr uint32_t kFlagResonator = 0x08000000;
inline constexpr uint32_t kFlagDisperser = 0x8;

namespace Rules {

// 1 when the target survives, 0 when destroyed. The section indexes both
// arrays (0..3); any other section applies nothing.
int32_t ApplyDamage(int32_t kind, int32_t damage, int32_t shields[4], int32_t hulls[4],
                    const GameValues& values, uint32_t attackerFlags, int32_t section,
                    uint32_t targetFlags);
// Damage to a one-section shield (towers: mode 3); true while the hull is
// at 0 or above.
bool ShieldOnlyDamage(int32_t kind, int32_t mode, int32_t damage, int32_t* shield, int32_t* hull,
                      const GameValues& values, uint32_t moduleFlags);
// The section (0..3) a shot from the attacker's angle hits on a target of
// the heading; both in 4096 steps a turn.
int32_t HitSection(int32_t attackerAngle, int32_t targetHeading);
int32_t TypeValue(int32_t type, const GameValues& values);
// TypeValue, and the hit section when asked.
int32_t TypeValueAndSection(int32_t type, const GameValues& values, int32_t attackerAngle,
                            int32_t targetHeading, int32_t* section);
// The damage of a blast of the kind at the centre to a target point; 0 when
// below 50 or when the blast radius is not positive.
int32_t AreaDamage(const WorldPoint& centre, const WorldPoint& target, int32_t kind,
                   const GameValues& values, int32_t heading, int32_t* section);
// The lifetime in ticks of a shot of the kind.
int32_t ProjectileParam(int32_t kind, uint32_t moduleFlags, const GameValues& values = gValues);
bool IsDirectFire(int32_t kind);
bool IsLobbed(int32_t kind);
// The energy cost of one shot (0 for weapons without one), with its refire
// interval and muzzle speed.
int32_t PodWeaponValues(int32_t kind, uint32_t moduleFlags, int32_t* interval, int32_t* speed,
                        const GameValues& values, int32_t podType, int32_t podClass);
int32_t MaxHullForType(int32_t type);

struct PodClass {
  int32_t hullMax = 0;
  int32_t shieldMax = 0;
  int32_t energyMax = 0;
  int32_t output = 0;  // with the mega cell
  int32_t transfer = 0;
  int32_t input = 0;
  int32_t capacitorMax = 0;
  int32_t jumpEnergy = 0;
  int32_t jumpHeight = 0;
  int32_t bays = 0;
};
// The class values of the pod type (E_POD_MK1..3; others count as MK1),
// kept for the calls that follow.
const PodClass& PodClassValues(const PowerRecord& power, const GameValues& values, int32_t podType);
const PodClass& LastPodClass();
// Sets the power record up for the class; returns the class's bay count.
int32_t ApplyPodClass(PowerRecord& power, const GameValues& values, int32_t podType);
// Toggles the module's bit of the status word; true when it was set now.
bool ModuleFlagBit(int32_t moduleType, uint32_t* status, PowerRecord* power,
                   const GameValues& values);
// Fitting (or removing) a module: its weapon-class bit and, unless
// noEffects, its effect on the power record. `tick` is the mission's age.
// Returns the new flag word.
uint32_t ModuleFlags(PowerRecord& power, const GameValues& values, int32_t moduleType,
                     uint32_t flags, bool fitting, int32_t podType, bool noEffects, uint32_t tick);
void StartRepair(int32_t moduleType, PowerRecord& power, const GameValues& values);
// A tower shield's regeneration (mode 3).
int32_t Recharge(int32_t mode, int32_t value, const GameValues& values);
// Take the amount from the pool when it is there: 1, else 0.
int32_t SpendShotCost(int32_t* pool, int32_t amount);
int32_t SpendPower(int32_t* pool, int32_t amount);
int32_t SpendEnergy(int32_t* pool, int32_t amount);
int32_t Percent(int32_t a, int32_t b);
float Distance(const WorldPoint& p, const WorldPoint& q);
// Once per tick per pod: repair, generation, drain and the transfer to
// shields and capacitor. Returns the energy pool. Every pod runs it every
// tick, so it lives here where its callers can inline it.
inline int32_t PeriodicAccumulator(PowerRecord& p, int32_t drain) {
  // 1. Repair over time.
  if (p.repair) {
    bool full = true;
    for (int32_t& h : p.hulls) {
      h = clampToInt32(std::min<int64_t>(int64_t{h} + p.repair, p.hullMax));
      if (h < p.hullMax) full = false;
    }
    if (full || --p.repairTicks <= 0) p.repair = 0;
  }
  // 2. Automated repair, paid from the pool.
  if (p.autoRepair && p.pool >= 2001) {
    for (int32_t& h : p.hulls) {
      if (p.pool <= 0) break;
      const int64_t gain = std::min(
          {std::max<int64_t>(0, int64_t{p.hullMax} - h), int64_t{p.autoRepair}, int64_t{p.pool}});
      if (gain <= 0) continue;
      h = clampToInt32(h + gain);
      p.pool = clampToInt32(p.pool - gain);
    }
  }
  // 3. Generation and drain.
  int64_t g =
      std::max<int64_t>(std::min<int64_t>(int64_t{p.generation} + p.boost, p.generationMax), -500);
  if (p.boost) {
    p.boostRemaining = clampToInt32(int64_t{p.boostRemaining} - p.boost);
    if (p.boostRemaining <= 0) p.boost = 0;
  }
  int64_t pool = int64_t{p.pool} + g - std::llabs(int64_t{drain});
  if (pool < 1) {
    p.pool = 0;
    return 0;
  }
  // 4. What the shields and the capacitor lack.
  const int64_t capDeficit = std::max<int64_t>(0, int64_t{p.capacitorMax} - p.capacitor);
  int64_t shieldDeficit[4];
  int64_t shieldTotal = 0;
  for (int32_t i = 0; i < 4; ++i) {
    shieldDeficit[i] = std::max<int64_t>(0, int64_t{p.shieldMax} - p.shields[i]);
    shieldTotal += shieldDeficit[i];
  }
  // 5. The transfer, above a reserve of 2000.
  if (capDeficit > 0 || shieldTotal > 0) {
    const int64_t budget = std::min<int64_t>(pool - 2000, p.transferLimit);
    if (budget > 0) {
      const int64_t half = budget / 2;
      int64_t capShare = half;
      int64_t shieldShare = half;
      if (capDeficit < half) {
        capShare = capDeficit;
        shieldShare = budget - capDeficit;
      } else if (shieldTotal < half) {
        shieldShare = shieldTotal;
        capShare = budget - shieldTotal;
      }
      // The charge never passes its maximum. Both shares are at least 0
      // and at most what is lacking, so the sums below stay in range.
      capShare = std::min(capShare, capDeficit);
      p.capacitor = static_cast<int32_t>(p.capacitor + capShare);
      pool -= capShare;
      const int64_t quarter = shieldShare / 4;
      int64_t moved = 0;
      bool capped = false;
      for (int32_t i = 0; i < 4; ++i) {
        const int64_t take = std::min(quarter, shieldDeficit[i]);
        if (take < quarter) capped = true;
        shieldDeficit[i] -= take;
        p.shields[i] = static_cast<int32_t>(p.shields[i] + take);
        moved += take;
      }
      for (int32_t i = 0; capped && i < 4 && moved < shieldShare; ++i) {
        const int64_t take = std::min(shieldShare - moved, shieldDeficit[i]);
        shieldDeficit[i] -= take;
        p.shields[i] = static_cast<int32_t>(p.shields[i] + take);
        moved += take;
      }
      pool -= moved;
    }
  }
  // 6. The pool is at least 1 here: the cap alone keeps it in range.
  p.pool = static_cast<int32_t>(std::min<int64_t>(pool, p.energyMax));
  return p.pool;
}

// Forgets the class values (tests start clean).
void Reset();

}  // namespace Rules
