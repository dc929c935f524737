// A periodic timer whose callback runs on a thread of its own, in place of
// the multimedia timer: the callback must touch only atomic state.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {

class PeriodicTimer {
 public:
  using Callback = void (*)(void* context);

  PeriodicTimer() = default;
  ~PeriodicTimer() { stop(); }
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Calls callback(context) every periodMs milliseconds until stopped. Late
  // calls are made up at once, as the system timer did, but at most a second
  // of them. False when a timer already runs or the period is 0.
  bool start(uint32_t periodMs, Callback callback, void* context);
  // Ends the timer; no callback runs after it returns. Harmless when stopped.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

}  // namespace platform
