/*
 * Checks PeriodicTimer: a zero period and a second start while running are refused, the callback
 * gets the given context, and no tick arrives after stop returns.
 */
#include "platform/os/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/os/system.h"

namespace {

void count(void* context) {
  static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

TEST(PeriodicTimer, TicksUntilStoppedAndNotAfter) {
  std::atomic<int> ticks{0};
  platform::PeriodicTimer timer;
  EXPECT_FALSE(timer.start(0, count, &ticks));
  ASSERT_TRUE(timer.start(2, count, &ticks));
  EXPECT_FALSE(timer.start(2, count, &ticks));
  while (ticks.load() < 5) platform::sleepMs(1);
  timer.stop();
  const int atStop = ticks.load();
  // Ten periods of 2 ms, ample for a stray tick to show.
  platform::sleepMs(20);
  EXPECT_EQ(ticks.load(), atStop);
  timer.stop();  // twice is harmless
  EXPECT_FALSE(timer.running());
}

}  // namespace
