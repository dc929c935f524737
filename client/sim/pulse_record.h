// A short flash that swells and drifts: the charge and shield flashes of
// pods, their bodies and towers. It counts its own ticks and ends by
// itself.
#pragma once

#include <cstdint>

class PulseRecord {
 public:
  // A long pulse (90 ticks) swells as it goes; a short one (24) does not.
  // A pulse started while idle takes new drift and rise values.
  void Start(bool longPulse);
  // One tick: the drift moves the point (may be null); false once the pulse
  // has ended.
  bool Step(int32_t point[3]);
  bool Running() const { return duration > 0; }
  // The colour of the pulse's kind, bright while much of it remains:
  // 0 red, 1 yellow, 2 green, 3 green with a little blue, others white.
  uint32_t Colour(int32_t kind) const;

  int32_t duration = 0;
  int32_t elapsed = 0;
  float level = 1.0f;
  float rate = 0.0f;
  float acceleration = 0.0f;
  int32_t drift[2] = {};
  int32_t rise = 0;
  int32_t remaining = 0;
};
