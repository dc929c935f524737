// A voranpod's power record: what its plant generates and stores, its
// shields and hull by section, and the repair and boost in progress. The pod
// record owns one; the rules (rules.h) read and change it.
#pragma once

#include <cstdint>

// Bit of PowerRecord::flags: the hyper-phay module is fitted.
inline constexpr int32_t kPowerHyperPhay = 0x1;

struct PowerRecord {
  int32_t generation = 0;  // per tick
  int32_t generationMax = 0;
  int32_t transferLimit = 0;  // per tick, from the pool to shields and capacitor
  int32_t capacitorMax = 0;
  int32_t shieldMax = 0;  // of each section
  int32_t hullMax = 0;    // of each section
  int32_t energyMax = 0;
  int32_t pool = 0;
  int32_t capacitor = 0;
  int32_t spare = 0;
  // Indexed by the hit section (Rules::HitSection).
  int32_t shields[4] = {};
  int32_t hulls[4] = {};
  int32_t boost = 0;  // per tick
  int32_t boostRemaining = 0;
  int32_t repair = 0;  // per tick
  int32_t repairTicks = 0;
  int32_t autoRepair = 0;  // per tick
  int32_t jumpEnergy = 0;
  int32_t extra = 0;
  int32_t flags = 0;
};
