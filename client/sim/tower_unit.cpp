/*
 * Ties a tower's body to a tower-list record and a dynamic light. Activate adds the record and
 * applies the spawn's status word, and ApplyStatus keeps the unit's words and the record in step.
 * ChangeState turns a MSG_CHANGE mode sent by TowerList::Apply into a new state word or a hull
 * change. Update counts down the shield flash and advances the glow once MSG_CHANGE_ACTIVE has
 * arrived.
 */
#include <cstdint>

#include "client/render/pipe/dynamic_light.h"
#include "client/sim/physical_object.h"
#include "client/sim/tower_list.h"
#include "client/sim/unit.h"
#include "client/util/game_values.h"

namespace {
// How long a shield tower's flash runs when it is hit.
constexpr int32_t kFlashTicks = 24;
// The tower's light: the team's colour (black's towers glow magenta, as
// they are drawn).
constexpr int32_t kLightPresets[4] = {5, 1, 2, 3};
constexpr float kLightRadius = 1024.0f;
constexpr float kLightFalloff = 256.0f;

// Keeps hull values within 0..INT32_MAX, so a large or negative tower_health cannot wrap.
int32_t clampHull(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < 0 ? 0 : v));
}
}  // namespace

void TowerUnit::Register(int32_t newId) {
  Unit::Register(newId);
  flashing = 0;
  light = nullptr;
}

void TowerUnit::Activate() {
  flashTicks = 0;
  glowStep = 40;
  glowPhase = 0;
  active = 0;
  landed = 0;
  lastY = position.y;
  const int32_t t = PhysicalObject::TeamIndex(team);
  // The light is handed the address of the position. A team index outside 0..3 uses the first
  // preset.
  light = DynamicLight::Create(&position.x, kLightPresets[t >= 0 && t < 4 ? t : 0], kLightRadius,
                               kLightFalloff, 0, 0);
  TowerList::Add(id, position.x, position.z, status);
  // Runs after Add, so its TowerList::Update finds the record and marks the team changed.
  ApplyStatus(status);
}

void TowerUnit::Unregister() {
  TowerList::Remove(id);
  DynamicLight::Release(light);
  flashing = 0;
  flashTicks = 0;
  Unit::Unregister();
}

void TowerUnit::ApplyStatus(uint32_t word) {
  towerStatus = word;
  status = word;
  TowerList::Update(id, position.x, position.z, word);
  beamOffset = -1780;
  if (State() == kTowerLeech) {
    glowStep = 10;
    DynamicLight::Release(light);
  } else if (State() == kTowerMega) {
    glowStep = 30;
    beamOffset = -2020;
  }
}

void TowerUnit::ChangeState(int32_t how) {
  // Keeps the low 30 bits and replaces only the state held in bits 31..30.
  const uint32_t keep = towerStatus & 0x3FFFFFFFu;
  auto to = [&](int32_t state) { return keep | (static_cast<uint32_t>(state) << 30); };
  uint32_t word = towerStatus;
  switch (how) {
    case 0:
      word = to(kTowerLeech);
      break;
    case 1:
      maxHull = clampHull(int64_t{2} * gValues.tower_health);
      word = to(kTowerMega);
      break;
    case 2:
      // Harden raises the hull ceiling to 4 times tower_health on a mega tower and 2 times
      // otherwise; the state is left as it is.
      maxHull = clampHull((State() == kTowerMega ? 4 : 2) * int64_t{gValues.tower_health});
      break;
    case 3:
      damage = 0;
      break;
    case 5:
      word = to(kTowerShield);
      break;
    // Mode 4 and unknown modes change nothing and skip ApplyStatus.
    default:
      return;
  }
  ApplyStatus(word);
}

MsgWord TowerUnit::HandleMessage(int32_t kind, const MsgArgs& a) {
  const MsgWord r = Unit::HandleMessage(kind, a);
  switch (kind) {
    case MSG_UPDATE:
      // The update just stored the network's state word as the value word.
      ApplyStatus(value);
      break;
    case MSG_CHANGE:
      ChangeState(static_cast<int32_t>(a[0]));
      break;
    case MSG_CHANGE_ACTIVE:
      active = 1;
      fx.PlaySound(60);
      break;
    case MSG_DAMAGE:
    case MSG_EDAMAGE:
      if (State() == kTowerShield) {
        flashTicks = kFlashTicks;
        flashing = 1;
      }
      break;
    default:
      break;
  }
  return r;
}

bool TowerUnit::Update() {
  if (!Unit::Update()) return false;
  // The tower counts as landed once its height stops changing after its first tick; the landing
  // sound plays only once.
  if (age > 1 && !landed && position.y == lastY) {
    landed = 1;
    fx.PlaySound(3);
  }
  lastY = position.y;
  if (flashing && --flashTicks <= 0) flashing = 0;
  // The phase wraps at 4096: 4090 plus a step of 10 gives 4.
  if (active) glowPhase = (glowPhase + glowStep) & 4095;
  return true;
}
