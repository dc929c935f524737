// Frames per second, measured over at least a second of game time and
// averaged over the last four measurements.
#pragma once

#include <cstdint>

class FpsMeter {
 public:
  // Counted by the frame, once per frame.
  void countFrame() { ++frames_; }
  // Measures when 120 or more ticks have passed since the last measurement;
  // returns the frames per second of the latest measurement.
  int32_t Update(uint32_t now);
  int32_t Average() const { return average_; }
  int32_t fps() const { return fps_; }

 private:
  int32_t frames_ = 0;
  uint32_t lastTick_ = 0;
  int32_t fps_ = 0;
  int32_t average_ = 30;
  int32_t ringPos_ = 0;
  int32_t ring_[4] = {30, 30, 30, 30};
};
