// Capacities and list ids of the world's pools, in the order the world
// creates them. An element taken from a pool is tagged 0x7EF10000 | list id,
// one given back 0x1ED30000 | list id.
#pragma once

#include <cstdint>

inline constexpr int32_t kProjectileCapacity = 200;
inline constexpr int32_t kProjectileListId = 15;
inline constexpr int32_t kDebrisCapacity = 200;
inline constexpr int32_t kDebrisListId = 5;
inline constexpr int32_t kEffectCapacity = 400;
inline constexpr int32_t kEffectListId = 13;
inline constexpr int32_t kSmokeEmitterCapacity = 800;
inline constexpr int32_t kSmokeEmitterListId = 34;
inline constexpr int32_t kVehicleUnitCapacity = 60;
inline constexpr int32_t kVehicleUnitListId = 7;
inline constexpr int32_t kDefenceUnitCapacity = 60;
inline constexpr int32_t kDefenceUnitListId = 23;
inline constexpr int32_t kTowerUnitCapacity = 128;
inline constexpr int32_t kTowerUnitListId = 19;
inline constexpr int32_t kAircraftUnitCapacity = 32;
inline constexpr int32_t kAircraftUnitListId = 30;
inline constexpr int32_t kMineUnitCapacity = 100;
inline constexpr int32_t kMineUnitListId = 9;
inline constexpr int32_t kOutpostUnitCapacity = 100;
inline constexpr int32_t kOutpostUnitListId = 36;
inline constexpr int32_t kModuleUnitCapacity = 200;
inline constexpr int32_t kModuleUnitListId = 11;
inline constexpr int32_t kRaindropCapacity = 500;
inline constexpr int32_t kRaindropListId = 29;
// One pool of grid entries serves all 16384 buckets and the overflow list.
inline constexpr int32_t kGridEntryCapacity = 1000;
inline constexpr int32_t kGridEntryListId = 2;
