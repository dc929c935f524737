/*
 * Converts the monotonic clock into counts of cycles at 266 per microsecond, and times intervals
 * with them: Start records a reading and counts the start, and Stop adds the elapsed cycles to a
 * running total.
 */
#include "client/util/cycle_timer.h"

#include <chrono>

uint64_t readCycleCounter() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // 266 cycles per microsecond, without overflowing 64 bits for centuries.
  uint64_t n = static_cast<uint64_t>(ns);
  // Whole microseconds and the leftover nanoseconds are scaled apart so that n is never multiplied
  // by 266 whole. For example, 1500 ns gives 1 * 266 + 500 * 266 / 1000 = 266 + 133 = 399 cycles.
  return n / 1000 * 266 + n % 1000 * 266 / 1000;
}

void CycleTimer::Start() {
  start_ = readCycleCounter();
  ++starts_;
}

uint64_t CycleTimer::Stop() {
  uint64_t now = readCycleCounter();
  uint64_t cycles = now >= start_ ? now - start_ : 0;
  total_ += cycles;
  return cycles;
}
