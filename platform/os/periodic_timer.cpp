/*
 * Runs a callback at a fixed period on one worker thread that start creates and stop joins. After
 * start, stop_ is the only state the two threads share: it is set with release and read with
 * acquire, so the loop ends at its next check.
 */
#include "platform/os/periodic_timer.h"

#include <chrono>

namespace platform {

bool PeriodicTimer::start(uint32_t periodMs, Callback callback, void* context) {
  if (running() || periodMs == 0 || !callback) return false;
  stop_ = false;
  thread_ = std::thread([this, periodMs, callback, context] {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    const auto maxBehind = std::chrono::seconds(1);
    auto next = clock::now() + period;
    while (!stop_.load(std::memory_order_acquire)) {
      std::this_thread::sleep_until(next);
      if (stop_.load(std::memory_order_acquire)) break;
      const auto now = clock::now();
      // Example: with a 10 ms period after a 3 s stall, next moves to now minus 1 s, so about 100
      // calls are made at once instead of 300.
      if (now - next > maxBehind) next = now - maxBehind;
      while (next <= now && !stop_.load(std::memory_order_acquire)) {
        callback(context);
        next += period;
      }
    }
  });
  return true;
}

void PeriodicTimer::stop() {
  if (!thread_.joinable()) return;
  stop_.store(true, std::memory_order_release);
  thread_.join();
}

}  // namespace platform
