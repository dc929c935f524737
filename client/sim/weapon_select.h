// Weapon selection of a computer-controlled voranpod: which weapons and
// modules it carries (two flag words the pod keeps up to date), which of
// them reach a given target, at what elevation each is fired, and which
// modifier and utility modules to switch on.
#pragma once

#include <cstdint>

#include "client/util/game_values.h"

// The weapon word.
inline constexpr uint32_t WS_CLUSTER = 0x1;
inline constexpr uint32_t WS_MORTAR = 0x2;
inline constexpr uint32_t WS_GRENADE = 0x4;
inline constexpr uint32_t WS_ROLLER = 0x8;
inline constexpr uint32_t WS_CMORTAR = 0x10;
inline constexpr uint32_t WS_MMORTAR = 0x20;
inline constexpr uint32_t WS_PROTON = 0x40;
inline constexpr uint32_t WS_TROCKET = 0x80;
inline constexpr uint32_t WS_ROCKEYE = 0x100;
inline constexpr uint32_t WS_PULSE = 0x200;
inline constexpr uint32_t WS_MASS = 0x400;
inline constexpr uint32_t WS_PLASMA = 0x800;
inline constexpr uint32_t WS_GAUSS = 0x1000;
inline constexpr uint32_t WM_RAPIDFIRE = 0x2000;
inline constexpr uint32_t WM_LONGSHOT = 0x4000;
inline constexpr uint32_t WM_DISPERSE = 0x8000;
inline constexpr uint32_t WM_SPREADSHOT = 0x10000;
inline constexpr uint32_t WM_TRISHOT = 0x20000;
inline constexpr uint32_t WM_SHIELDP = 0x40000;
inline constexpr uint32_t WM_SDISRUPT = 0x80000;
inline constexpr uint32_t WM_REFLECT = 0x100000;
inline constexpr uint32_t WM_EXPLOSIVE = 0x200000;
// The module word.
inline constexpr uint32_t WM_STEALTH = 0x1;
inline constexpr uint32_t WM_HOVERJET = 0x4;
inline constexpr uint32_t WM_JUMPJET = 0x8;
inline constexpr uint32_t WM_DESCRAMBLER = 0x10;
inline constexpr uint32_t WM_AUTOREPAIR = 0x20;
inline constexpr uint32_t WM_RESERVE = 0x40;
inline constexpr uint32_t WM_MEGACELL = 0x80;
inline constexpr uint32_t WM_HWCAPACITOR = 0x100;
inline constexpr uint32_t WM_RETRIBUTION = 0x200;
inline constexpr uint32_t WM_CLOAK = 0x1000;
inline constexpr uint32_t WM_RESONATE = 0x800000;
inline constexpr uint32_t WM_PHALAYNX = 0x1000000;

struct WeaponRecord {
  int32_t type = 0;
  int32_t distance = 0;
  int32_t energyNeed = 0;
  int32_t energy = 0;
  uint8_t visual = 0;
  uint8_t lobbed = 0;
  uint8_t permission = 0;
  uint8_t ranged = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  uint32_t flagBit = 0;  // 0 for the default gun
  int32_t elevation = 0;
};

class WeaponSelect {
 public:
  static constexpr int32_t kMaxRecords = 6;
  static constexpr int32_t kNearDistance = 10000;

  // The derived ranges and energy needs, from the game values. Classify
  // takes them from gValues on first use when this was not called.
  static void InitRanges(const GameValues& values);

  WeaponSelect() = default;

  int32_t Classify(int32_t distance, bool visual, int32_t energy, int32_t targetType);
  WeaponRecord* Find(int32_t projectileType);
  WeaponRecord* FirstEnabled();
  void SetFireFlag(WeaponRecord* record, uint8_t value);
  void SetFlags(uint32_t weaponMask, uint32_t moduleMask);
  void ClearFlags(uint32_t weaponMask, uint32_t moduleMask);
  bool CanFire(WeaponRecord* record, int32_t distance, int32_t* elevation);
  bool BallisticRange(const WeaponRecord* record, int32_t distance) const;
  void SendModifiers(const WeaponRecord* record, int32_t handle) const;
  void EnableSpecial(int32_t handle) const;
  void UseModules(int32_t handle, int32_t a, int32_t b, int32_t c) const;
  void ListAvailable() const;
  void Report() const;

  int32_t count() const { return count_; }
  const WeaponRecord& record(int32_t i) const { return records_[i]; }

  uint32_t weapons = 0;
  uint32_t modules = 0;

 private:
  // The elevation of a record fired at the distance; false (permission
  // cleared) when a ranged record cannot reach it.
  static bool Elevation(WeaponRecord& record, int32_t distance);
  bool Qualifies(uint32_t bit, int32_t distance, int32_t energy, WeaponRecord& out) const;
  void Add(const WeaponRecord& r);

  int32_t energyNeed_ = 0;
  int32_t count_ = 0;
  int32_t energy_ = 0;
  int32_t distance_ = 0;
  uint8_t visual_ = 0;
  int32_t lastMinimum_ = 0;
  int32_t lastMaximum_ = 0;
  uint32_t lastFlag_ = 0;
  WeaponRecord records_[kMaxRecords];
};

// The label of one bit of the weapon word ("WS_..."/"WM_..."), or of the
// module word; null for bits without one.
const char* WeaponBitName(uint32_t bit);
const char* ModuleBitName(uint32_t bit);
