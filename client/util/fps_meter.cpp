/*
 * Turns a count of frames into frames per second at most once per 120 ticks, and keeps a
 * four-entry ring whose integer mean is the average.
 */
#include "client/util/fps_meter.h"

#include <cmath>

int32_t FpsMeter::Update(uint32_t now) {
  // Unsigned subtraction still gives the right elapsed ticks when the tick counter wraps.
  uint32_t ticks = now - lastTick_;
  if (ticks < 120) return fps_;
  // Each 120 ticks is treated as one second. For example, 60 frames over 240 ticks gives 60 / 2.0
  // = 30.
  fps_ = static_cast<int32_t>(std::lround(frames_ / (ticks / 120.0)));
  frames_ = 0;
  lastTick_ = now;
  ring_[ringPos_] = fps_;
  // The & 3 wraps the index over the four ring entries.
  ringPos_ = (ringPos_ + 1) & 3;
  average_ = (ring_[0] + ring_[1] + ring_[2] + ring_[3]) / 4;
  return fps_;
}
