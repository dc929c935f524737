/*
 * Least forms of behaviour and motion, with name tables for debug text. The behaviour only stores
 * its type, target and traits and decides whether the entity may fire. The motion's Update keeps
 * just the engagement pacing through its allowance and hold-off counters, and otherwise returns
 * its stored mode. Most other calls only report themselves through leastCall and return defaults.
 */
#include "client/ai/ai_parts_least.h"

#include <cmath>
#include <cstring>

#include "client/ai/engage.h"
#include "client/core/type_codes.h"
#include "client/sim/least_calls.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"

namespace {
// The order must match the PT_ indices. kTraitCount is 18 but only 17 names exist, so index 17
// reads as unknown.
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

// Exact, case-sensitive match; a null name returns -1.
int32_t PersonalityIndex(const char* name) {
  for (int32_t i = 0; i < kPersonalityNameCount; ++i)
    if (name && std::strcmp(name, kPersonalityNames[i]) == 0) return i;
  return -1;
}

// Behaviour ---------------------------------------------------------------

Behave::Behave(Awareness*, FireControl*, WeaponSelect*, AIMotion*, void*, int32_t interval)
    : interval_(interval) {}

// Nothing changes when leastCall returns false. Types outside 1 to 6, including 0, are ignored, so
// the previous type and target stay.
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

// Status bit 21 blocks firing while the entity rides a carrier; a null entity skips that test.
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

// Same pacing as the full motion, with 30 ticks of allowance and 120 ticks of hold-off, but with
// no tower modes, heading or mode steps. Outside an engagement it returns mode_ unchanged, which
// is 3 by default.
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

// Allowance wins over hold-off; when both are zero, engagement is open.
bool AIMotion::MayEngage() const {
  if (behave && !behave->MayFire()) return false;
  return allowance_ > 0 || holdOff_ <= 0;
}

bool AIMotion::RoutePoint(WorldPoint*) const { return leastCall("AIMotion::RoutePoint", nullptr, false); }
bool AIMotion::HasPath() const { return leastCall("AIMotion::HasPath", nullptr, false); }
bool AIMotion::GoTo(const WorldPoint&) { return leastCall("IMotion::GoTo", this, false); }
void AIMotion::RestoreTravelSpeed() { leastCall("AIMotion::RestoreTravelSpeed", this); }
