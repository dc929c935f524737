/*
 * Small integer helpers for flying craft: a cruise height per type, bank and flap values, a
 * steering correction that holds for ten calls before relaxing, and the ordering of two values.
 * Bank, flaps and correction change by a fixed step on each call, so they ramp over repeated
 * calls.
 */
#include "client/sim/flight_aids.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "client/core/type_codes.h"
#include "client/sim/angle_math.h"

namespace {
// The angle moved toward the target by at most `rate` along the shorter way.
int32_t turnBy(int32_t angle, int32_t target, int32_t rate) {
  const int32_t d = AngleDelta(angle, target);
  return angle + std::clamp(d, -rate, rate);
}

// The offset and multiply are done in 64 bits. A raven with clearance 100 cruises at (100 + 4) *
// 1600 = 166400. Any unlisted type gets 0.
int32_t cruiseFor(int32_t type, int64_t clearance) {
  switch (type) {
    case E_RAVEN: return static_cast<int32_t>((clearance + 4) * 1600);
    case E_SPACESHIP:
    case E_FIGHTER:
    case E_UFO: return static_cast<int32_t>((clearance + 9) * 1600);
    case E_AFREIGHT: return static_cast<int32_t>((clearance + 70) * 400);
    case E_DROPSHIP: return static_cast<int32_t>((clearance + 13) * 800);
    default: return 0;
  }
}
}  // namespace

void FlightProfile::Init(int32_t type, int32_t clearance) {
  std::fill(std::begin(words), std::end(words), 0);
  // A clearance is a ground height; keep the product within 32 bits.
  cruise = cruiseFor(type, std::clamp<int64_t>(clearance, -1000000, 1000000));
}

int32_t StepToward(int32_t value, int32_t target) {
  // The gap is measured in 64 bits so it cannot overflow. Gaps under 30 snap to the target: 95
  // toward 100 gives 100, while 40 toward 100 gives 70.
  if (std::abs(int64_t{target} - value) < 30) return target;
  return value < target ? value + 30 : value - 30;
}

void Bank::Relax() {
  if (bank > 0) {
    bank = std::max(bank - 10, 0);
  } else if (bank < 0) {
    bank = std::min(bank + 10, 0);
  }
}

void Bank::SetFlaps(int32_t v) {
  const int32_t target = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{v}) * 5, INT32_MAX));
  leftFlap = StepToward(leftFlap, target);
  rightFlap = StepToward(rightFlap, target);
}

int32_t Bank::Turn(int32_t fromHeading, int32_t toHeading) {
  if (fromHeading == toHeading) {
    Relax();
    return bank;
  }
  const int32_t d = AngleDelta(fromHeading, toHeading);
  // Turns of 10 or less either way count as straight and let the bank relax. Otherwise the bank
  // ramps by 10 per call, up to plus or minus 512.
  if (d > 10) {
    leftFlap = StepToward(leftFlap, 512);
    rightFlap = StepToward(rightFlap, 0);
    bank = std::min(bank + 10, 512);
  } else if (d < -10) {
    leftFlap = StepToward(leftFlap, 0);
    rightFlap = StepToward(rightFlap, 512);
    bank = std::max(bank - 10, -512);
  } else {
    Relax();
  }
  return bank;
}

int32_t HeldCorrection::Apply(int32_t angle, int32_t target) {
  if (target != 0) {
    // Every non-zero target restarts the ten-call hold.
    hold = 10;
    return turnBy(angle, target, 10);
  }
  if (hold > 0) {
    --hold;
    return angle;
  }
  return turnBy(angle, 0, 10);
}

void OrderPair(int32_t& a, int32_t& b) {
  if (b < a) std::swap(a, b);
}
