// What the HUD panels and the module packages read of a pod: one record,
// filled by the simulation's GetPodStatus.
#pragma once

#include <cstdint>

struct TypeDesc;

struct PodStatusRecord {
  uint8_t drawn = 0;
  // Percentages of the pod type's section maxima (quadrant groups one and two).
  int32_t hull[4] = {};
  int32_t shield[4] = {};
  // Per team 0..3: the towers' power summed, at most 1000.
  int32_t teamPower[4] = {};
  int32_t towerPower = 0;
  int32_t energyPercent = 0;
  int32_t counterPercent[2] = {};
  int32_t energyCounters[5] = {};
  int32_t load = 0;
  int32_t podCounters[2] = {};
  int32_t id = -1;
  int32_t x = 0, y = 0, z = 0;
  int32_t currentBay = -1;
  // The pod's ten bays; null when no pod was found.
  const TypeDesc* bays = nullptr;
};
