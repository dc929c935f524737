// Effects and smoke emitters.
#include "client/sim/effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "client/core/id_registry.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/glows.h"
#include "client/sim/physical_object.h"
#include "client/sim/render_assets.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/random.h"

namespace {

// Saturates a 64-bit sum to int32, so positions stop at the range ends instead of wrapping.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

struct Table {
  int32_t values[1024];
  int32_t cursor = 0;
  // Fills all 1024 entries with values from lo to hi inclusive and restarts reading at the first
  // entry.
  void fill(int32_t lo, int32_t hi) {
    for (int32_t& v : values) v = lo + randomNext() % (hi - lo + 1);
    cursor = 0;
  }
  // The cursor is masked, so reads repeat the same 1024 values in order.
  int32_t next() { return values[cursor++ & 1023]; }
};

struct RandomState {
  Table tables[5];
  bool filled = false;
};
RandomState& randomState() {
  static RandomState s;
  return s;
}

// The spin tables of the effects: angles 0..4095 and rates -150..150, filled
// by the first effect of a mission.
struct SpinTables {
  Table angles;
  Table rates;
  bool filled = false;
};
SpinTables& spin() {
  static SpinTables s;
  return s;
}

// Shake strength is (kShakeReach - distance) / 2000, so a distance of 20000 gives 20 and 60000 or
// more gives none.
constexpr int32_t kShakeReach = 60000;
constexpr int32_t kShockFront = 200;

// Every type from E_MARKER1 through E_DROP counts as a marker.
bool markerType(int32_t t) {
  return t >= E_MARKER1 && t <= E_DROP;
}

}  // namespace

namespace EffectRandom {
// Fills the five shared tables that smoke emitters draw from; Next calls this on first use.
void Init() {
  RandomState& s = randomState();
  s.tables[kDrift].fill(-4, 4);
  s.tables[kTen].fill(0, 10);
  s.tables[kFrameRate].fill(2, 6);
  s.tables[kEight].fill(0, 8);
  s.tables[kTwenty].fill(-10, 10);
  s.filled = true;
}
int32_t Next(Table table) {
  RandomState& s = randomState();
  if (!s.filled) Init();
  // An out-of-range table index is clamped to 0..4 instead of reading past the array.
  return s.tables[std::clamp<int32_t>(table, 0, 4)].next();
}
}  // namespace EffectRandom

// -------------------------------------------------------------------- Effect

void Effect::ClassInit() {
  // Only marks the spin tables as stale; the next Spawn refills them.
  spin().filled = false;
}

bool Effect::Spawn(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newHeading,
                   int32_t newLifetime, float newSize) {
  SpinTables& t = spin();
  if (!t.filled) {
    t.angles.fill(0, 4095);
    t.rates.fill(-150, 150);
    t.filled = true;
  }
  type = newType;
  position = {x, y, z};
  heading = newHeading;
  age = 0;
  lifetime = newLifetime;
  size = newSize;
  value = 0;
  link = 0;
  growth = 0.0f;
  variant = 0;
  spinAngle = 0;
  spinRate = 0;
  pitch = 0;
  roll = 0;
  frame = 0;
  flashPart = 0;
  alwaysVisible = 0;
  grows = 0;
  shockCheck = 0;
  hidden = 0;
  lastShockDistance = 0;
  light = nullptr;
  glow = nullptr;
  pairSerial = 0;
  // Every spawn takes a visibility entry, which End frees.
  visEntry = NewVisEntry(position);
  switch (type) {
    case E_B1FLASH: case E_B2FLASH: case E_B3FLASH: case E_B4FLASH: case E_B5FLASH:
    case E_B6FLASH: case E_B7FLASH: case E_FLASH:
      spinAngle = t.angles.next();
      spinRate = t.rates.next();
      break;
    case E_BURST: case E_FIREDEB: case E_BLUEPUF: case E_REDPUF: case E_DEIMOS: case E_BLUCLD:
    case E_FIRPUF: case E_FIRJET:
      // The frame comes from the low two bits of an angle draw, and the drawn rate is divided by
      // 8, so 150 becomes 18.
      frame = t.angles.next() & 3;
      spinRate = t.rates.next() / 8;
      break;
    case E_FIRE:
      light = DynamicLight::Create(&position.x, 9, 768.0f, 256.0f, 0, 0xFFFFFF);
      break;
    case E_SHOCKWAVE:
      grows = 1;
      shockCheck = 1;
      break;
    case E_SPHERE1:
      // flashPart counts down once per Update, and the effect ends when it reaches zero, whatever
      // its age.
      flashPart = lifetime;
      break;
    case E_MSHOCK:
    case E_MPROTON:
      grows = 1;
      break;
    case E_SUN:
      if (Glows::initialised()) {
        glow = Glows::Create(position, kGlowSun, 1, 255.0f, 255.0f, 200.0f, 0.0f, 20.0f, -1);
      }
      break;
    default:
      break;
  }
  // The smaller shockwaves grow and get a light but, unlike E_SHOCKWAVE, never check the player
  // for a shake.
  if (type == E_SMALLSHOCKWAVE || type == E_MEDIUMSHOCKWAVE || type == E_TINYSHOCKWAVE) grows = 1;
  if (type == E_SHOCKWAVE || type == E_SMALLSHOCKWAVE || type == E_MEDIUMSHOCKWAVE ||
      type == E_TINYSHOCKWAVE) {
    // Light colour 6 is used for the small and tiny shockwaves and 4 for the others.
    const int32_t colour = type == E_SMALLSHOCKWAVE || type == E_TINYSHOCKWAVE ? 6 : 4;
    light = DynamicLight::Create(&position.x, colour, 512.0f, 256.0f, 0, 0xFFFFFF);
  }
  // Markers and waypoints skip the visibility test in IsVisible.
  alwaysVisible = type == E_WAYPOINT || markerType(type) ? 1 : 0;
  const bool lasting = markerType(type) || type == E_MOON || type == E_SUN || type == E_INFO ||
                       type == E_FIRE || type == E_WAYPOINT || grows;
  // Only effects outside the lasting list end when they stop being visible.
  expiresHidden = lasting ? 0 : 1;
  return true;
}

bool Effect::IsVisible() const {
  // Without a visibility pool every effect counts as seen.
  return alwaysVisible || !visEntry || !VisTest::Waiting(visEntry);
}

void Effect::SetLifetime(int32_t n) {
  // The new lifetime counts from the current age, treats a negative n as 0 and saturates: age 30
  // with n 50 gives 80.
  lifetime = sat(int64_t{age} + std::max(n, 0));
}

bool Effect::Update() {
  spinAngle = (spinAngle + spinRate) & 4095;
  if (type == E_FLASH) size -= 3000.0f;
  if (type == E_DROP) roll = (roll + 32) & 4095;
  // An ended flash part stops the effect before the visibility and age checks.
  if (flashPart > 0 && --flashPart == 0) return false;
  if (grows) {
    if (type == E_MSHOCK || type == E_MPROTON) {
      // Pitch moves back 90 steps of 4096 each tick and wraps.
      pitch = (pitch - 90) & 4095;
      if (type == E_MSHOCK) size += 1.0f;
    } else {
      // Growth speeds up: size gains 0, then 0.05, then 0.10 and so on per tick, since growth
      // starts at 0.
      size += growth;
      growth += 0.05f;
      if (shockCheck && gPlayerPod) {
        const int64_t dx = int64_t{gPlayerPod->position.x} - position.x;
        const int64_t dy = int64_t{gPlayerPod->position.y} - position.y;
        const int64_t dz = int64_t{gPlayerPod->position.z} - position.z;
        const double d = std::sqrt(static_cast<double>(dx * dx) + static_cast<double>(dy * dy) +
                                   static_cast<double>(dz * dz));
        // Clamped so that the conversion to int stays in range.
        const int32_t distance = d > 2e9 ? 2000000000 : static_cast<int32_t>(d);
        lastShockDistance = distance;
        // The shake is tried once, on the first tick or when the front comes within kShockFront of
        // the player pod; shockCheck then clears even when the strength is not positive.
        if (age == 0 || distance - size < kShockFront) {
          const int32_t strength = (kShakeReach - distance) / 2000;
          if (strength > 0) ScreenEffectLink::Start(strength, strength, strength);
          shockCheck = 0;
        }
      }
    }
  }
  // Checked before age advances, so a hidden effect ends without its final age step.
  if (expiresHidden && !IsVisible()) return false;
  ++age;
  // With lifetime 1, the first Update takes age to 1 and returns false.
  return age < lifetime;
}

void Effect::End() {
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  DynamicLight::Release(light);
  Glows::RemoveIfListed(glow);
}

// -------------------------------------------------------------- SmokeEmitter

void SmokeEmitter::Init(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newLifetime,
                        float newSize) {
  type = newType;
  position = {x, y, z};
  age = 0;
  lifetime = newLifetime;
  size = newSize;
  drift[0] = EffectRandom::Next(EffectRandom::kDrift);
  drift[1] = EffectRandom::Next(EffectRandom::kDrift);
  drift[2] = EffectRandom::Next(EffectRandom::kDrift);
  growthJitter = static_cast<float>(EffectRandom::Next(EffectRandom::kTen));
  frame = randomNext() & 3;
  frameRate = EffectRandom::Next(EffectRandom::kFrameRate);
  alpha = 255;
  fade = 0;
  flip = 0;
  holder = 0;
  attachedId = -1;
  switch (type) {
    case E_EXHAUST1:
      rise = -10;
      frameRate += 2;
      break;
    case E_EXHAUST2:
      rise = 0;
      break;
    case E_EXHAUST3:
      rise = -1;
      drift[0] = drift[1] = drift[2] = 0;
      frameRate = 10;
      break;
    default:
      rise = randomNext() % 10 - 40;
      break;
  }
  // A countdown of 1 makes a smoke ring emit on its first Update.
  countdown = 1;
  puffs = type == E_BLACKSMOKERING || type == E_BLACKSMOKERING1 ? 4 : 2;
  // Black smoke replaces the given lifetime with a random one.
  if (type == E_BLACKSMOKE) lifetime = 120 + randomNext() % 240;
  // An emitter that already has a visibility entry keeps it when set up again, so it never holds
  // two.
  if (!visEntry) visEntry = NewVisEntry(position);
}

bool SmokeEmitter::Update() {
  // Age is checked first, so the emitter ends at its lifetime even while attached.
  if (++age >= lifetime) return false;
  const bool attachedGone = attachedId >= 0 && !IdRegistry::Find(attachedId);
  // Only E_BLACKSMOKERING keeps running after its attached object leaves the registry; other types
  // end with it.
  if (attachedGone && type != E_BLACKSMOKERING) return false;
  frame = (frame + frameRate) & 15;
  if (type >= E_BLACKSMOKERING && type <= E_WHITESMOKERING) {
    if (!attachedGone) {
      // Two draws are taken and discarded while the attached object exists; this only advances the
      // shared table cursors.
      EffectRandom::Next(EffectRandom::kDrift);
      EffectRandom::Next(EffectRandom::kTen);
    }
    if (--countdown <= 0) {
      const int32_t n = puffs;
      const int32_t x = position.x;
      // Puffs start at the emitter's y minus 160, saturated.
      const int32_t y = sat(int64_t{position.y} - 160);
      const int32_t z = position.z;
      for (int32_t i = 0; i < n; ++i) {
        SmokeEmitter* puff = World::SpawnSmoke(E_BLACKSMOKE, x, y, z, 0);
        // A failed spawn is skipped, as is the emitter itself if the spawn returns it.
        if (!puff || puff == this) continue;
        // The puff's launch: pushed out along a random angle and rising.
        const int32_t angle = randomNext() & 4095;
        const int32_t push = randomNext() % 10 + 20;
        puff->position.y = sat(int64_t{puff->position.y} + 4);
        puff->alpha = randomNext() % 128 + 128;
        // The horizontal drift is push times the sine and cosine of the random angle.
        puff->drift[0] = static_cast<int32_t>(std::lround(TableSin(angle) * push));
        puff->drift[2] = static_cast<int32_t>(std::lround(TableCos(angle) * push));
        puff->rise = -(randomNext() % 10 + 20);
      }
      // Each burst sets a random wait before the next one and a random puff count for it.
      countdown = randomNext() % (type == E_WHITESMOKERING ? 20 : 40) + 4;
      puffs = randomNext() % 4 + 2;
    }
    // Rings neither move nor grow; only their puffs do.
    return true;
  }
  position.x = sat(int64_t{position.x} + drift[0]);
  position.y = sat(int64_t{position.y} + drift[1] + rise);
  position.z = sat(int64_t{position.z} + drift[2]);
  // Size grows each tick by 800 for E_EXHAUST1, 200 for E_EXHAUST3 and 1600 for every other type.
  size += type == E_EXHAUST1 ? 800.0f : type == E_EXHAUST3 ? 200.0f : 1600.0f;
  if (fade) {
    alpha -= fade;
    // A fade of 0 never fades; otherwise alpha may fall to -10 before the emitter ends.
    if (alpha < -10) return false;
  }
  return true;
}

void SmokeEmitter::End() {
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  // holder is cleared along with the visibility entry, as Init also does.
  holder = 0;
}
