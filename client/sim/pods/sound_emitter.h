// A positional looping sound: played while its owner is active, its place
// refreshed every `interval` ticks, stopped once the owner has been quiet
// that long.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class SoundEmitter {
 public:
  SoundEmitter() = default;
  ~SoundEmitter();
  SoundEmitter(const SoundEmitter&) = delete;
  SoundEmitter& operator=(const SoundEmitter&) = delete;

  // Stops what plays, then keeps the three values; the position belongs to
  // the owner and must outlive the emitter.
  void Start(int32_t newSound, int32_t newInterval, const WorldPoint* newPosition);
  void Stop();
  // Once a tick.
  void Update(bool active);

  int32_t sound = 0;
  const WorldPoint* position = nullptr;
  int32_t channel = 0;
  uint32_t lastTick = 0;
  int32_t interval = 0;
};
