/*
 * Runs a pulse's tick count, its swelling and drift, and turns what remains of it into a colour.
 * Start arms it, Step is called once a tick and ends it, and Colour reads remaining, which Start
 * and Step keep. All pulses share one table of 1024 random drift values, read round in turn.
 */
#include "client/sim/pulse_record.h"

#include <algorithm>
#include <array>

#include "client/util/random.h"

namespace {

constexpr int32_t kLongTicks = 90;
constexpr int32_t kShortTicks = 24;
constexpr float kLongRate = 0.01f;
constexpr float kLongAcceleration = 0.04f;

// The pulses' own table of drift values, -40..40, filled on first use.
int32_t nextDrift() {
  static const std::array<int32_t, 1024> table = [] {
    std::array<int32_t, 1024> t{};
    for (int32_t& v : t) v = randomNext() % 81 - 40;
    return t;
  }();
  static uint32_t index = 0;
  // The index wraps with the mask, so the 1025th value is entry 0 again.
  return table[index++ & 1023u];
}

}  // namespace

void PulseRecord::Start(bool longPulse) {
  // Idle is read before duration is set, so restarting a running pulse keeps its drift and rise.
  const bool idle = !Running();
  duration = longPulse ? kLongTicks : kShortTicks;
  rate = longPulse ? kLongRate : 0.0f;
  acceleration = longPulse ? kLongAcceleration : 0.0f;
  level = 1.0f;
  elapsed = 0;
  remaining = duration;
  if (idle) {
    drift[0] = nextDrift();
    drift[1] = nextDrift();
    rise = nextDrift();
  }
}

bool PulseRecord::Step(int32_t point[3]) {
  if (!Running()) return false;
  // Remaining is taken before elapsed grows: a short pulse of 24 returns true 25 times (elapsed
  // 0..24) and false on the 26th call, when remaining is -1.
  remaining = duration - elapsed;
  if (remaining < 0) {
    duration = 0;
    remaining = 0;
    return false;
  }
  ++elapsed;
  level += rate;
  rate += acceleration;
  if (point) {
    point[0] += drift[0];
    point[1] += rise;
    point[2] += drift[1];
  }
  return true;
}

uint32_t PulseRecord::Colour(int32_t kind) const {
  // Sixteen per remaining tick, capped at 255: 10 remaining gives 160, 16 or more gives 255.
  const uint32_t i = static_cast<uint32_t>(std::clamp(remaining * 16, 0, 255));
  uint32_t r = 0, g = 0, b = 0;
  switch (kind) {
    case 0: r = i; break;
    case 1: r = g = i; break;
    case 2: g = i; break;
    case 3: g = i; b = i / 8; break;
    default: r = g = b = i; break;
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}
