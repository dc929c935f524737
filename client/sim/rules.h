// The damage and type rules: pure functions over the game values and a
// voranpod's power record. They split damage over shields and hull
// sections, price and time the weapon kinds, give each object type its hull,
// scale a pod's plant by its class and keep the pod's status word in step
// with the modules fitted. The only state they keep is the class values of
// the last pod set up.
#pragma once

#include <cstdint>

#include "client/render/sin_cos_tables.h"
#include "client/sim/angle_math.h"
#include "client/sim/power_record.h"
#include "client/util/game_values.h"

// Every float-to-int step of the rules goes through truncToInt32, which
// saturates at the int32 range and gives 0 for NaN.
// Saturates a 64-bit result to the int32 range.
int32_t clampToInt32(int64_t value);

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
// shields and capacitor. Returns the energy pool.
int32_t PeriodicAccumulator(PowerRecord& power, int32_t drain);

// Forgets the class values (tests start clean).
void Reset();

}  // namespace Rules
