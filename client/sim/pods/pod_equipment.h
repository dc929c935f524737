// What a pod's equipment does beyond installing and selecting it: the load
// of the bays, charges, shots and fuel, the hover jet and its smoke, the
// one-shot power actions, damage with its difficulty scale, the modules a
// destroyed pod scatters, and the capability flags the AI core keeps.
#pragma once

#include <cstdint>

class Robot;

// The capability pair of a module type (0, 0 for types without one).
struct ModuleCapability {
  uint32_t weapon = 0;
  uint32_t utility = 0;
};
ModuleCapability CapabilityOf(int32_t moduleType);
// The status bit a switched-on modifier sets (0 for other types).
uint32_t SwitchedOnBit(int32_t moduleType);

// Load bands: speed limit, energy factor and jump cost from the bays' weight.
void RecomputeLoad(Robot& pod);
// After a bay was emptied: the status word rebuilt from the remaining bays.
void RemoveModuleEffects(Robot& pod, int32_t moduleType);
// One unit of the bay's amount; an amount at or below 0 empties the bay.
void UseCharge(Robot& pod, int32_t bay);
// After each shot of the current weapon.
void SpendShot(Robot& pod);
// Each tick while the hover jet runs.
void BurnFuel(Robot& pod);
void HoverOn(Robot& pod);
void HoverOff(Robot& pod);
void JetSmoke(Robot& pod);
// The one-shot action of the bay's module (single-player games).
void UsePowerAction(Robot& pod, int32_t bay);
// The pod's damage scale in 256ths for the difficulty and its pilot.
int32_t DamageFactor(const Robot& pod, int32_t difficulty);
void TakeDamage(Robot& pod, int32_t attackerId, int32_t kind, int32_t amount, int32_t section,
                int32_t extra);
void ScatterModules(Robot& pod);
int32_t InstallDefault(Robot& pod, int32_t moduleType);
int32_t InstallDefaultById(int32_t id, int32_t moduleType);
// The weapon the AI core fires and the derived values, after a bay change.
void RefreshWeapon(Robot& pod);
