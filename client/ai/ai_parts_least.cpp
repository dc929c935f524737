#include "client/ai/ai_parts_least.h"

#include <cmath>
#include <cstring>

#include "client/ai/engage.h"
#include "client/core/type_codes.h"
#include "client/sim/least_calls.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"

namespace {
const char* const kPersonalityNames[] = {
    "PT_AGGRESSIVE", "PT_STANDOFF", "PT_FREEWILL", "PT_BRAVERY", "PT_EVADE",   "PT_BUDDY",
    "PT_SNEAK",      "PT_TFORTIFY", "PT_DFORTIFY", "PT_GUNNERY", "PT_TRAVEL",  "PT_KILLS",
    "PT_SORTIES",    "PT_WAGES",    "PT_PRICE",    "PT_UNIQUE",  "PT_CHASSIS"};
constexpr int32_t kPersonalityNameCount = 17;
constexpr uint32_t kOnCarrier = 1u << 21;
}  // namespace

const char* BehaviorName(int32_t type) {
  static const char* const kNames[] = {"BT_DEFAULT", "BT_STAND",  "BT_PATROL", "BT_ATTACK",
                                       "BT_DEFEND",  "BT_FOLLOW", "BT_SENTRY"};
  return type >= 0 && type < 7 ? kNames[type] : "UNKNOWN Behaviour";
}

const char* PersonalityName(int32_t index) {
  return index >= 0 && index < kPersonalityNameCount ? kPersonalityNames[index]
                                                     : "UNKNOWN Personality";
}

int32_t PersonalityIndex(const char* name) {
  for (int32_t i = 0; i < kPersonalityNameCount; ++i)
    if (name && std::strcmp(name, kPersonalityNames[i]) == 0) return i;
  return -1;
}

// Weapon selection ------------------------------------------------------

void WeaponSelect::SetFlags(uint32_t weaponMask, uint32_t moduleMask) {
  if (weaponMask) {
    weaponWord |= weaponMask;
  } else {
    moduleWord |= moduleMask;
  }
}

void WeaponSelect::ClearFlags(uint32_t weaponMask, uint32_t moduleMask) {
  if (weaponMask) {
    weaponWord &= ~weaponMask;
  } else {
    moduleWord &= ~moduleMask;
  }
}

void WeaponSelect::Add(int32_t type, int32_t distance, bool visual, int32_t energy, bool ranged,
                       int32_t min, int32_t max, uint32_t bit) {
  if (count >= kMaxRecords) return;
  WeaponRecord& r = records[count++];
  r = WeaponRecord{};
  r.type = type;
  r.distance = distance;
  r.energy = energy;
  r.visual = visual ? 1 : 0;
  r.ranged = ranged ? 1 : 0;
  r.lobbed = type == E_CLUSTER || type == E_MORTAR || type == E_CMORTAR || type == E_MMORTAR ||
                     type == E_GRENADE1 || type == E_ROLLER1
                 ? 1
                 : 0;
  r.minRange = min;
  r.maxRange = max;
  r.flagBit = bit;
  int32_t elevation = 0;
  CanFire(&r, distance, &elevation);
  r.permission = 0;
}

int32_t WeaponSelect::Classify(int32_t distance, bool visual, int32_t energy, int32_t targetType) {
  leastCall("WeaponSelect::Classify", this);
  count = 0;
  if (targetType == E_VORANPOD) {
    static const struct {
      uint32_t bit;
      int32_t type, min, max;
    } kLobbed[] = {{0x1, E_CLUSTER, 36000, 39000},  {0x2, E_MORTAR, 32700, 70000},
                   {0x10, E_CMORTAR, 12000, 30000}, {0x20, E_MMORTAR, 12000, 30000},
                   {0x4, E_GRENADE1, 1000, 13500},  {0x8, E_ROLLER1, 7500, 10500}};
    for (const auto& w : kLobbed) {
      if ((weaponWord & w.bit) && distance >= w.min && distance <= w.max)
        Add(w.type, distance, visual, energy, true, w.min, w.max, w.bit);
    }
  }
  if (visual && distance < kGunRange) Add(E_BULLET, distance, visual, energy, false, 0, kGunRange, 0);
  return count;
}

WeaponRecord* WeaponSelect::Find(int32_t type) {
  if (type == E_B1FLASH || type == E_B2FLASH || type == E_B3FLASH || type == E_B5FLASH) type = E_BULLET;
  if (type == E_B4FLASH) type = E_PULSE;
  if (type >= E_GRENADE1 && type <= E_GRENADE4) type = E_GRENADE1;
  if (type >= E_ROLLER1 && type <= E_ROLLER4) type = E_ROLLER1;
  for (int32_t i = 0; i < count; ++i)
    if (records[i].type == type) return &records[i];
  return nullptr;
}

WeaponRecord* WeaponSelect::FirstEnabled() {
  for (int32_t i = 0; i < count; ++i)
    if (records[i].permission) return &records[i];
  return nullptr;
}

void WeaponSelect::SetFireFlag(WeaponRecord* record, bool value) {
  if (!record) return;
  if (record->ranged) {
    record->permission = value ? 1 : 0;
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    if (!records[i].ranged) records[i].permission = value ? 1 : 0;
}

bool WeaponSelect::CanFire(WeaponRecord* r, int32_t distance, int32_t* elevation) {
  if (!r) return false;
  if (r->flagBit && !(weaponWord & r->flagBit)) return false;
  int32_t e = 0;
  if (r->ranged && r->type != E_PROTON) {
    if (distance < r->minRange || distance > r->maxRange) {
      r->permission = 0;
      return false;
    }
    const int64_t span = int64_t{r->maxRange} - r->minRange;
    e = r->type == E_CLUSTER ? 341
        : span > 0         ? static_cast<int32_t>((int64_t{distance} - r->minRange) * 796 / span)
                           : 0;
  }
  r->elevation = e;
  if (elevation) *elevation = e;
  return r->permission != 0;
}

bool WeaponSelect::BallisticRange(const WeaponRecord* record, int32_t distance) const {
  if (!record) return false;
  // The blast value of the type comes with the rules; 1000 until then.
  const double x = distance / 28.0;
  const double effect = 1000.0 * std::exp(-(x * x) / 20000.0);
  return static_cast<int64_t>(effect) > 300;
}

void WeaponSelect::SendModifiers(const WeaponRecord*, int32_t) {
  leastCall("WeaponSelect::SendModifiers", this);
}
void WeaponSelect::EnableSpecial(int32_t) { leastCall("WeaponSelect::EnableSpecial", this); }

void WeaponSelect::Report() const {
  DebugPrint("=== WEAPON REPORT ====\n");
  for (int32_t i = 0; i < count; ++i) {
    const WeaponRecord& r = records[i];
    DebugPrint("Weapon: %s pitch: %d range: %d eper: %d energy: %d\n", TypeCodeName(r.type),
               r.elevation, r.distance, r.energyNeed, r.energy);
    if (r.visual) DebugPrint("Visual confirmation.\n");
    if (r.lobbed) DebugPrint("Treated as explosive weapon.\n");
    if (r.permission) DebugPrint("Validated as weapon we *can* shoot.\n");
    if (r.ranged) DebugPrint("Classified as a ranged weapon.\n");
  }
}

// Behaviour ---------------------------------------------------------------

Behave::Behave(Awareness*, FireControl*, WeaponSelect*, AIMotion*, void*, int32_t interval)
    : interval_(interval) {}

void Behave::SetBehavior(int32_t type, int32_t target) {
  if (!leastCall("Behave::SetBehavior", this)) return;
  if (type < BT_STAND || type > 6) return;
  type_ = type;
  target_ = target;
}

int32_t Behave::Trait(int32_t index) const {
  return index >= 0 && index < kTraitCount ? traits_[index] : 0;
}

void Behave::SetTrait(int32_t index, int32_t value) {
  if (index >= 0 && index < kTraitCount) traits_[index] = value;
}

bool Behave::MayFire() const {
  if (type_ == BT_STAND || traits_[PT_AGGRESSIVE] == 0) return false;
  return !(entity && (entity->status & kOnCarrier));
}

MsgWord Behave::OnMessage(int32_t, const MsgArgs&) {
  leastCall("Behave::OnMessage", this);
  return 0;
}

// Motion ------------------------------------------------------------------

AIMotion::AIMotion(Awareness* a, Behave* b, Engage* e) : awareness(a), behave(b), engage(e) {}

int32_t AIMotion::Update(int32_t) {
  leastCall("AIMotion::Update", this);
  if (engage) {
    if (holdOff_ > 0) --holdOff_;
    if (allowance_ > 0) --allowance_;
    if (MayEngage() && engage->Update(mode_) != 0) {
      engaged_ = true;
      if (allowance_ == 0) allowance_ = 30;
      return kMotionEngaged;
    }
    if (engaged_) {
      engaged_ = false;
      holdOff_ = 120;
    }
  }
  return mode_;
}

MsgWord AIMotion::OnMessage(int32_t, const MsgArgs&) {
  leastCall("AIMotion::OnMessage", this);
  return 0;
}

void AIMotion::SetMode(int32_t mode, const int32_t*) { mode_ = mode; }
void AIMotion::NoteFired() { leastCall("AIMotion::NoteFired", this); }
void AIMotion::Report() { leastCall("AIMotion::Report", this); }

void AIMotion::EngageFor(int32_t ticks) {
  allowance_ = ticks;
  holdOff_ = 0;
}

bool AIMotion::MayEngage() const {
  if (behave && !behave->MayFire()) return false;
  return allowance_ > 0 || holdOff_ <= 0;
}

bool AIMotion::RoutePoint(WorldPoint*) const { return leastCall("AIMotion::RoutePoint", nullptr, false); }
bool AIMotion::HasPath() const { return leastCall("AIMotion::HasPath", nullptr, false); }
bool AIMotion::GoTo(const WorldPoint&) { return leastCall("IMotion::GoTo", this, false); }
void AIMotion::RestoreTravelSpeed() { leastCall("AIMotion::RestoreTravelSpeed", this); }
