// Small steering aids of the flying craft: the cruise height by type, the
// bank and flap values of a turn, a steering correction that holds for a
// moment before it relaxes, and the ordering of an elevator's two stops.
#pragma once

#include <cstdint>

struct FlightProfile {
  int32_t words[4] = {};
  // The height the craft keeps above the ground.
  int32_t cruise = 0;

  void Init(int32_t type, int32_t clearance);
};

struct Bank {
  int32_t leftFlap = 0;
  int32_t rightFlap = 0;
  int32_t bank = 0;

  // Banks into the turn from one heading to the other; the bank.
  int32_t Turn(int32_t fromHeading, int32_t toHeading);
  void SetFlaps(int32_t v);
  void Relax();
};

// The value moved by 30 toward the target, reaching it when closer.
int32_t StepToward(int32_t value, int32_t target);

struct HeldCorrection {
  int32_t hold = 0;

  // The angle turned by at most 10 toward the target; without a target (0)
  // it stays while the last correction holds, then relaxes toward 0.
  int32_t Apply(int32_t angle, int32_t target);
};

// Swaps the two so that a <= b.
void OrderPair(int32_t& a, int32_t& b);
