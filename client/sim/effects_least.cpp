// Least forms of the effects and smoke emitters: they age and end at their
// lifetime. Every call reports to the least-call observer.
#include "client/sim/effect.h"

#include <algorithm>

#include "client/sim/least_calls.h"
#include "client/sim/render_assets.h"

namespace {
// Adds in 64 bits and clamps to the int32 range, so a drift applied every tick pins a coordinate
// at the limit instead of wrapping it.
int32_t saturatingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}
}  // namespace

void Effect::ClassInit() {
  leastCall("Effect::ClassInit", nullptr);
}

bool Effect::Spawn(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newHeading,
                   int32_t newLifetime, float newSize) {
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
  // A reused slot loses any pair's stamp, so the pair's live() check rejects it afterwards.
  pairSerial = 0;
  visEntry = VisTest::NewEntry(position);
  return leastCall("Effect::Spawn", this, true);
}

bool Effect::Update() {
  ++age;
  // Gives false once age reaches lifetime. With lifetime 5, ticks 1 to 4 report true and tick 5
  // reports false. The result is passed through leastCall.
  return leastCall("Effect::Update", this, age < lifetime);
}

void Effect::End() {
  leastCall("Effect::End", this);
  if (visEntry) VisTest::FreeEntry(visEntry);
  // Cleared so that a second End does not free the same entry again.
  visEntry = nullptr;
}

void SmokeEmitter::Init(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newLifetime,
                        float newSize) {
  type = newType;
  position = {x, y, z};
  age = 0;
  lifetime = newLifetime;
  size = newSize;
  drift[0] = drift[1] = drift[2] = 0;
  alpha = 255;
  frame = 0;
  flip = 0;
  holder = 0;
  // A reused emitter keeps the visibility entry it already has; only an emitter without one gets a
  // new entry.
  if (!visEntry) visEntry = VisTest::NewEntry(position);
  leastCall("SmokeEmitter::Init", this);
}

bool SmokeEmitter::Update() {
  ++age;
  position.x = saturatingAdd(position.x, drift[0]);
  position.y = saturatingAdd(position.y, drift[1]);
  position.z = saturatingAdd(position.z, drift[2]);
  ++frame;
  return leastCall("SmokeEmitter::Update", this, age < lifetime);
}

void SmokeEmitter::End() {
  leastCall("SmokeEmitter::End", this);
  if (visEntry) VisTest::FreeEntry(visEntry);
  visEntry = nullptr;
}
