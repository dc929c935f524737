// Cycle counting for the profiler. Cycles are counted at the 266 MHz of the
// processor the profiler's report was calibrated for, from the monotonic
// clock, so its milliseconds read true on any machine.
#pragma once

#include <cstdint>

inline constexpr double kProfilerCyclesPerSecond = 266000000.0;

uint64_t readCycleCounter();

class CycleTimer {
 public:
  void Start();
  // Cycles since Start (0 when the counter went backwards), added to the total.
  uint64_t Stop();

  uint64_t total() const { return total_; }
  int32_t starts() const { return starts_; }

 private:
  uint64_t start_ = 0;
  uint64_t total_ = 0;
  int32_t starts_ = 0;
};
