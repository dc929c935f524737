#include "client/ai/ai_parts_least.h"

#include "client/sim/least_calls.h"

const char* BehaviorName(int32_t type) {
  static const char* const kNames[] = {"BT_DEFAULT", "BT_STAND",  "BT_PATROL", "BT_ATTACK",
                                       "BT_DEFEND",  "BT_FOLLOW", "BT_SENTRY"};
  return type >= 0 && type < 7 ? kNames[type] : "UNKNOWN Behaviour";
}

const char* PersonalityName(int32_t index) {
  static const char* const kNames[] = {
      "PT_AGGRESSIVE", "PT_STANDOFF", "PT_FREEWILL", "PT_BRAVERY", "PT_EVADE",   "PT_BUDDY",
      "PT_SNEAK",      "PT_TFORTIFY", "PT_DFORTIFY", "PT_GUNNERY", "PT_TRAVEL",  "PT_KILLS",
      "PT_SORTIES",    "PT_WAGES",    "PT_PRICE",    "PT_UNIQUE",  "PT_CHASSIS"};
  return index >= 0 && index < 17 ? kNames[index] : "UNKNOWN Personality";
}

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

MsgWord Behave::OnMessage(int32_t, const MsgArgs&) {
  leastCall("Behave::OnMessage", this);
  return 0;
}

AIMotion::AIMotion(Awareness*, Behave*, Engage*) {}

int32_t AIMotion::Update(int32_t) {
  leastCall("AIMotion::Update", this);
  return mode_;
}

MsgWord AIMotion::OnMessage(int32_t, const MsgArgs&) {
  leastCall("AIMotion::OnMessage", this);
  return 0;
}

void AIMotion::SetMode(int32_t mode, const int32_t*) { mode_ = mode; }
void AIMotion::NoteFired() { leastCall("AIMotion::NoteFired", this); }
void AIMotion::Report() { leastCall("AIMotion::Report", this); }

FireControl::FireControl(int32_t projectileType, uint32_t allowed, Behave*, Awareness*, Engage*)
    : projectileType_(projectileType), allowed_(allowed) {}

void FireControl::SetFireFlags(uint32_t flags) {
  const uint32_t teams = (flags & 0xFF) ? (flags & 0xFF) : (allowed_ & 0xFF);
  const uint32_t classes = flags > 0xFF ? (flags & ~0xFFu) : (allowed_ & ~0xFFu);
  allowed_ = teams | classes;
}

void FireControl::SelectTarget() { leastCall("FireControl::SelectTarget", this); }

bool FireControl::TrackTarget(int32_t aimHeading, int32_t aimPitch) {
  aimHeading_ = aimHeading;
  aimPitch_ = aimPitch;
  fired_ = false;
  tracking_ = leastCall("FireControl::TrackTarget", this, false);
  return tracking_;
}

bool FireControl::Fire() {
  fired_ = leastCall("FireControl::Fire", this, false);
  return fired_;
}

MsgWord FireControl::OnMessage(int32_t, const MsgArgs&) {
  leastCall("FireControl::OnMessage", this);
  return 0;
}

void FireControl::Report() const { leastCall("FireControl::Report", const_cast<FireControl*>(this)); }

Engage::Engage(PhysicalObject*, WeaponSelect*, Awareness*, Behave*, AIMotion*, FireControl*) {}

MsgWord Engage::OnMessage(int32_t, const MsgArgs&) {
  leastCall("Engage::OnMessage", this);
  return 0;
}
