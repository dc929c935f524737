/*
 * Picks which weapons a computer-controlled pod can use on a target and how to fire them. Classify
 * clears the list and fills up to six records, each tested in table order by Qualifies against the
 * carried-weapon word, the distance and the energy; Add stamps each with the call's distance,
 * energy and sight and works out its elevation. Permission always starts cleared: SetFireFlag
 * grants it, then FirstEnabled, Find and CanFire choose and recheck a record. Energy and rocket
 * ranges come from the game values, derived once into a file-wide table. The modifier and module
 * calls send enable messages to a message handle.
 */
#include "client/sim/weapon_select.h"

#include <cmath>

#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/rules.h"
#include "client/util/debug_log.h"

namespace {

// One energy weapon's derived figures: the energy it needs, and its reach without and with the
// long-shot modifier.
struct Derived {
  int32_t need = 0;
  int32_t normal = 0;
  int32_t longRange = 0;
};

// File-wide range table shared by every WeaponSelect; ready stays false until InitRanges fills it.
struct Ranges {
  bool ready = false;
  Derived proton, pulse, mass, plasma, gauss, bullet;
  int32_t trocket = 0;
  int32_t rockeye = 0;
} gRanges;

// Each product is widened to 64 bits and clamped, so large game values saturate instead of
// wrapping. For example ticks 100 and speed 50 give normal 5000 and longRange 10000, and base 25
// gives need 100.
Derived derive(int32_t base, int32_t ticks, int32_t speed) {
  Derived d;
  d.need = clampToInt32(int64_t{base} * 4);
  d.normal = clampToInt32(int64_t{ticks} * speed);
  d.longRange = clampToInt32(int64_t{d.normal} * 2);
  return d;
}

// Derives the table from gValues on the first lookup only; a later explicit InitRanges call
// replaces it.
const Ranges& ranges() {
  if (!gRanges.ready) WeaponSelect::InitRanges(gValues);
  return gRanges;
}

// How a weapon of the word qualifies.
enum class Reach { Fixed, Energy, Rocket };
// One row per weapon. The member pointers select which entry of the range table supplies the
// reach: derived for energy weapons, rocket for rockets, both null for fixed-range rows.
struct WeaponRow {
  uint32_t bit;
  int32_t type;
  Reach reach;
  int32_t minimum;
  int32_t maximum;  // fixed-range weapons
  const Derived Ranges::*derived;
  const int32_t Ranges::*rocket;
};

// The default gun is the last row, with bit 0, so rowOf(0) finds it and Qualifies treats it as
// always carried.
constexpr WeaponRow kRows[] = {
    {WS_CLUSTER, E_CLUSTER, Reach::Fixed, 36000, 39000, nullptr, nullptr},
    {WS_MORTAR, E_MORTAR, Reach::Fixed, 32700, 70000, nullptr, nullptr},
    {WS_GRENADE, E_GRENADE1, Reach::Fixed, 1000, 13500, nullptr, nullptr},
    {WS_ROLLER, E_ROLLER1, Reach::Fixed, 7500, 10500, nullptr, nullptr},
    {WS_CMORTAR, E_CMORTAR, Reach::Fixed, 12000, 30000, nullptr, nullptr},
    {WS_MMORTAR, E_MMORTAR, Reach::Fixed, 12000, 30000, nullptr, nullptr},
    {WS_PROTON, E_PROTON, Reach::Energy, 0, 0, &Ranges::proton, nullptr},
    {WS_TROCKET, E_TROCKET, Reach::Rocket, 4000, 0, nullptr, &Ranges::trocket},
    {WS_ROCKEYE, E_ROCKEYE, Reach::Rocket, 4000, 0, nullptr, &Ranges::rockeye},
    {WS_PULSE, E_PULSE, Reach::Energy, 0, 0, &Ranges::pulse, nullptr},
    {WS_MASS, E_MASS, Reach::Energy, 0, 0, &Ranges::mass, nullptr},
    {WS_PLASMA, E_PLASMA, Reach::Energy, 0, 0, &Ranges::plasma, nullptr},
    {WS_GAUSS, E_GAUSS, Reach::Energy, 0, 0, &Ranges::gauss, nullptr},
    {0, E_BULLET, Reach::Energy, 0, 0, &Ranges::bullet, nullptr},
};

// Linear search by bit; a bit that is in no row gives null, and Qualifies then refuses it.
const WeaponRow* rowOf(uint32_t bit) {
  for (const WeaponRow& r : kRows)
    if (r.bit == bit) return &r;
  return nullptr;
}

// Test order for a pod target: lobbed weapons first, then direct ones when it is in sight. Records
// keep this order, so FirstEnabled prefers earlier entries.
constexpr uint32_t kLobbedOrder[] = {WS_CLUSTER, WS_MORTAR, WS_CMORTAR, WS_MMORTAR,
                                     WS_GRENADE, WS_ROLLER, WS_PROTON};
constexpr uint32_t kDirectOrder[] = {WS_TROCKET, WS_ROCKEYE, WS_MASS,
                                     WS_PLASMA,  WS_GAUSS,   WS_PULSE};

// Entry i names bit 1 << i of the weapon word, for the 22 bits from WS_CLUSTER to WM_EXPLOSIVE.
constexpr const char* kWeaponNames[22] = {
    "WS_CLUSTER", "WS_MORTAR",    "WS_GRENADE",  "WS_ROLLER",   "WS_CMORTAR",    "WS_MMORTAR",
    "WS_PROTON",  "WS_TROCKET",   "WS_ROCKEYE",  "WS_PULSE",    "WS_MASS",       "WS_PLASMA",
    "WS_GAUSS",   "WM_RAPIDFIRE", "WM_LONGSHOT", "WM_DISPERSE", "WM_SPREADSHOT", "WM_TRISHOT",
    "WM_SHIELDP", "WM_SDISRUPT",  "WM_REFLECT",  "WM_EXPLOSIVE"};

struct ModuleName {
  uint32_t bit;
  const char* name;
};
constexpr ModuleName kModuleNames[] = {
    {WM_STEALTH, "WM_STEALTH"},         {WM_HOVERJET, "WM_HOVERJET"},
    {WM_JUMPJET, "WM_JUMPJET"},         {WM_DESCRAMBLER, "WM_DESCRAMBLER"},
    {WM_AUTOREPAIR, "WM_AUTOREPAIR"},   {WM_RESERVE, "WM_RESERVE"},
    {WM_MEGACELL, "WM_MEGACELL"},       {WM_HWCAPACITOR, "WM_HWCAPACITOR"},
    {WM_RETRIBUTION, "WM_RETRIBUTION"}, {WM_CLOAK, "WM_CLOAK"},
    {WM_RESONATE, "WM_RESONATE"},       {WM_PHALAYNX, "WM_PHALAYNX"}};

// Folds a fired projectile's type into the type its record carries, so Find matches variants:
// E_GRENADE3 finds the E_GRENADE1 record, E_B4FLASH the pulse record, and the other flash types
// the default gun.
int32_t foldType(int32_t type) {
  switch (type) {
    case E_B1FLASH:
    case E_B2FLASH:
    case E_B3FLASH:
    case E_B5FLASH:
      return E_BULLET;
    case E_B4FLASH:
      return E_PULSE;
    case E_GRENADE2:
    case E_GRENADE3:
    case E_GRENADE4:
      return E_GRENADE1;
    case E_ROLLER2:
    case E_ROLLER3:
    case E_ROLLER4:
      return E_ROLLER1;
    default:
      return type;
  }
}

}  // namespace

// Only a single-bit value matches; zero, several bits or a bit above the 22 names give null.
const char* WeaponBitName(uint32_t bit) {
  for (int32_t i = 0; i < 22; ++i)
    if (bit == (1u << i)) return kWeaponNames[i];
  return nullptr;
}

const char* ModuleBitName(uint32_t bit) {
  for (const ModuleName& m : kModuleNames)
    if (m.bit == bit) return m.name;
  return nullptr;
}

// The rockets have no energy need, only a range of time times speed.
void WeaponSelect::InitRanges(const GameValues& v) {
  gRanges.proton = derive(v.proton_base, v.proton_time, v.proton_v);
  gRanges.pulse = derive(v.pulse_base, v.pulse_time, v.pulse_v);
  gRanges.mass = derive(v.mass_base, v.mass_time, v.mass_v);
  gRanges.plasma = derive(v.plasma_base, v.plasma_time, v.plasma_v);
  gRanges.gauss = derive(v.gauss_base, v.gauss_time, v.gauss_v);
  gRanges.bullet = derive(v.blaster_base, v.blaster_time, v.blaster_v);
  gRanges.trocket = clampToInt32(int64_t{v.trocket_time} * v.trocket_v);
  gRanges.rockeye = clampToInt32(int64_t{v.rockeye_time} * v.rockeye_v);
  gRanges.ready = true;
}

// Resets out before filling it, so no field of an earlier test carries over. Fixed weapons qualify
// on an inclusive range. Energy weapons need at least the derived energy and a distance strictly
// below the reach, which is doubled when WM_LONGSHOT is carried. For rockets only the upper bound
// decides.
bool WeaponSelect::Qualifies(uint32_t bit, int32_t distance, int32_t energy,
                             WeaponRecord& out) const {
  const WeaponRow* row = rowOf(bit);
  if (!row || (bit != 0 && !(weapons & bit))) return false;
  const Ranges& r = ranges();
  out = WeaponRecord();
  out.type = row->type;
  out.flagBit = bit;
  out.minimum = row->minimum;
  switch (row->reach) {
    case Reach::Fixed:
      out.maximum = row->maximum;
      return distance >= row->minimum && distance <= row->maximum;
    case Reach::Energy: {
      const Derived& d = r.*(row->derived);
      out.energyNeed = d.need;
      out.maximum = (weapons & WM_LONGSHOT) ? d.longRange : d.normal;
      return energy >= d.need && distance < out.maximum;
    }
    case Reach::Rocket:
      out.maximum = r.*(row->rocket);
      return distance < out.maximum;
  }
  return false;
}

// The last-seen fields are written for every qualified record, even one dropped because all six
// slots are taken.
void WeaponSelect::Add(const WeaponRecord& r) {
  lastMinimum_ = r.minimum;
  lastMaximum_ = r.maximum;
  lastFlag_ = r.flagBit;
  energyNeed_ = r.energyNeed;
  if (count_ >= kMaxRecords) return;
  WeaponRecord& out = records_[count_++];
  out = r;
  out.distance = distance_;
  out.energy = energy_;
  out.visual = visual_;
  out.permission = 0;
  out.lobbed = Rules::IsLobbed(r.type) ? 1 : 0;
  Elevation(out, distance_);
  // Classification only measures: permission is given by SetFireFlag.
  out.permission = 0;
}

// Only a voranpod target gets lobbed or direct weapons; any other target gets just the default
// gun, and only when in sight. Lobbed records are marked ranged after Qualifies has reset r, and
// the direct loop's Qualifies clears that mark again.
int32_t WeaponSelect::Classify(int32_t distance, bool visual, int32_t energy, int32_t targetType) {
  count_ = 0;
  distance_ = distance;
  energy_ = energy;
  visual_ = visual ? 1 : 0;
  WeaponRecord r;
  if (targetType == E_VORANPOD) {
    for (uint32_t bit : kLobbedOrder) {
      if (!Qualifies(bit, distance, energy, r)) continue;
      r.ranged = 1;
      Add(r);
    }
    if (!visual) return count_;
    for (uint32_t bit : kDirectOrder) {
      if (Qualifies(bit, distance, energy, r)) Add(r);
    }
  } else if (!visual) {
    return count_;
  }
  if (Qualifies(0, distance, energy, r)) Add(r);
  return count_;
}

// Non-ranged records fire flat. Proton skips the range check, since its minimum is 0 and its
// maximum derived. The others scale linearly from 0 at the minimum to 796 at the maximum: a mortar
// (32700 to 70000) at 51350 gets 18650 * 796 / 37300 = 398. Cluster always gets 341.
bool WeaponSelect::Elevation(WeaponRecord& record, int32_t distance) {
  if (!record.ranged) {
    record.elevation = 0;
    return true;
  }
  if (record.type != E_PROTON && (distance < record.minimum || distance > record.maximum)) {
    record.permission = 0;
    return false;
  }
  if (record.type == E_CLUSTER) {
    record.elevation = 341;
  } else {
    const int64_t span = int64_t{record.maximum} - record.minimum;
    record.elevation =
        span == 0 ? 0 : clampToInt32((int64_t{distance} - record.minimum) * 796 / span);
  }
  return true;
}

WeaponRecord* WeaponSelect::Find(int32_t projectileType) {
  const int32_t type = foldType(projectileType);
  for (int32_t i = 0; i < count_; ++i)
    if (records_[i].type == type) return &records_[i];
  return nullptr;
}

// Returns the earliest permitted record in Classify's order, so lobbed weapons win over direct
// ones and the default gun.
WeaponRecord* WeaponSelect::FirstEnabled() {
  for (int32_t i = 0; i < count_; ++i)
    if (records_[i].permission) return &records_[i];
  return nullptr;
}

// A ranged record is permitted alone. A null or non-ranged record sets the value on every
// non-ranged record together.
void WeaponSelect::SetFireFlag(WeaponRecord* record, uint8_t value) {
  if (record && record->ranged) {
    record->permission = value;
    return;
  }
  for (int32_t i = 0; i < count_; ++i)
    if (!records_[i].ranged) records_[i].permission = value;
}

// A non-zero weapon mask takes precedence, and the module mask is then ignored; only one word
// changes per call. ClearFlags follows the same rule.
void WeaponSelect::SetFlags(uint32_t weaponMask, uint32_t moduleMask) {
  if (weaponMask)
    weapons |= weaponMask;
  else
    modules |= moduleMask;
}

void WeaponSelect::ClearFlags(uint32_t weaponMask, uint32_t moduleMask) {
  if (weaponMask)
    weapons &= ~weaponMask;
  else
    modules &= ~moduleMask;
}

// Rechecks that the weapon is still carried (the default gun, bit 0, passes) and recomputes the
// elevation for the new distance. When a ranged record is now out of range, Elevation clears its
// permission and leaves the old elevation, which is still written out.
bool WeaponSelect::CanFire(WeaponRecord* record, int32_t distance, int32_t* elevation) {
  if (!record || !record->permission) return false;
  if (record->flagBit && !(weapons & record->flagBit)) return false;
  const bool ok = Elevation(*record, distance);
  if (elevation) *elevation = record->elevation;
  return ok;
}

// A non-positive blast radius gives false before the division. The effect falls off as a Gaussian
// of distance / 28: at distance 0 it equals the type's value, so it is true whenever that value
// exceeds 300.
bool WeaponSelect::BallisticRange(const WeaponRecord* record, int32_t distance) const {
  if (!record || gValues.blast_radius <= 0) return false;
  const double x = distance / 28.0;
  const double effect =
      Rules::TypeValue(record->type, gValues) * std::exp(-(x * x) / gValues.blast_radius);
  return truncToInt32(effect) > 300;
}

// Modifiers are always disabled first, even for a null record. Fixed and rocket records have no
// energy need, so only phalanx can be enabled for them. Otherwise, with energy above the need, the
// first carried modifier of the near list (under 10000) or the far list is enabled, and only that
// one.
void WeaponSelect::SendModifiers(const WeaponRecord* record, int32_t handle) const {
  MessageSystem::Send(handle, MSG_DISABLEMODIFIERS);
  if (!record) return;
  const bool near = record->distance < kNearDistance;
  // A fitted phalanx puts its bit in the weapon word, beside the modifiers.
  if (record->energy && near && (weapons & WM_PHALAYNX)) {
    MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, WM_PHALAYNX, 0);
  }
  if (record->energyNeed == 0 || record->energy <= record->energyNeed) return;
  static constexpr uint32_t kNear[] = {WM_TRISHOT, WM_SPREADSHOT, WM_SHIELDP, WM_SDISRUPT};
  static constexpr uint32_t kFar[] = {WM_EXPLOSIVE, WM_REFLECT};
  auto first = [this](const auto& bits) -> uint32_t {
    for (uint32_t b : bits)
      if (weapons & b) return b;
    return 0;
  };
  const uint32_t bit = near ? first(kNear) : first(kFar);
  if (bit) MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, bit, 0);
}

// Forwards bit 0x800 of the module word, when set, as the message's module argument.
void WeaponSelect::EnableSpecial(int32_t handle) const {
  if (modules & 0x800) MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, 0, 0x800);
}

// The always-on group is sent as the whole mask once any one of its modules is carried. For a
// below 2000, only the first carried of retribution, jump jet and hover jet is enabled, in that
// order.
void WeaponSelect::UseModules(int32_t handle, int32_t a, int32_t b, int32_t c) const {
  constexpr uint32_t kAlways = WM_STEALTH | WM_AUTOREPAIR | WM_CLOAK;
  if (modules & kAlways) MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, 0, kAlways);
  if ((b < 2000 || c < 1000) && (modules & WM_RESERVE)) {
    MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, 0, WM_RESERVE);
  }
  if (a < 3000 && (modules & 0x400)) MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, 0, 0x400);
  if (a < 2000) {
    for (uint32_t bit : {WM_RETRIBUTION, WM_JUMPJET, WM_HOVERJET}) {
      if (modules & bit) {
        MessageSystem::Send(handle, MSG_ENABLEMODIFIERS, 0, bit);
        break;
      }
    }
  }
}

// Counts as potential only the carried bits up to WS_GAUSS, the weapons themselves, not the
// modifiers.
void WeaponSelect::ListAvailable() const {
  DebugPrint("Weapons available.\n");
  int32_t potential = 0;
  for (int32_t i = 0; i < 22; ++i) {
    if (!(weapons & (1u << i))) continue;
    DebugPrint("%s\n", kWeaponNames[i]);
    if ((1u << i) <= WS_GAUSS) ++potential;
  }
  DebugPrint("Module State\n");
  for (const ModuleName& m : kModuleNames)
    if (modules & m.bit) DebugPrint("%s\n", m.name);
  DebugPrint("Wselect: %d weapons potential.\n", potential);
}

// Prints each classified record with its type name, elevation, distance, energy need and energy,
// then a line for each flag it has set.
void WeaponSelect::Report() const {
  DebugPrint("=== WEAPON REPORT ====\n");
  for (int32_t i = 0; i < count_; ++i) {
    const WeaponRecord& r = records_[i];
    DebugPrint("Weapon: %s pitch: %d range: %d eper: %d energy: %d\n", TypeCodeName(r.type),
               r.elevation, r.distance, r.energyNeed, r.energy);
    if (r.visual) DebugPrint("Visual confirmation.\n");
    if (r.lobbed) DebugPrint("Treated as explosive weapon.\n");
    if (r.permission) DebugPrint("Validated as weapon we *can* shoot.\n");
    if (r.ranged) DebugPrint("Classified as a ranged weapon.\n");
  }
}
