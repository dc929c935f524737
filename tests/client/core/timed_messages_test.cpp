/*
 * Tests TimedMessages, a tick-driven scheduler that delivers MSG_TEVENT messages through
 * MessageSystem to registered receivers. The fixture points gServices at its FakeServices; runTo
 * advances the fake clock one tick at a time and calls DeliverDue after each. MessageSystem is
 * started before TimedMessages and shut down after it. Each receiver's answer sets its re-arm: a
 * nonzero answer schedules the same message again that many ticks later, 0 ends it. The fake clock
 * starts at 1000, so a delay of 10 fires at tick 1010.
 */
#include "client/core/timed_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/core/message_system.h"
#include "tests/client/core/fake_services.h"

namespace {

// One delivery: the tick it came at, then the serial and the two values from the message
// arguments.
struct Event {
  uint32_t tick;
  MsgWord serial, value1, value2;
};

// A receiver whose answer the test decides, and which may act on the timers
// from inside its handler.
struct Timer {
  std::vector<Event> events;
  std::function<MsgWord(const MsgArgs&)> react = [](const MsgArgs&) { return MsgWord{0}; };
};

// Handlers are plain functions with no fixture pointer, so they reach the fake clock through this
// global.
FakeServices* gServices = nullptr;

// Checks each delivery is a timed event with -1 in its fourth argument, records it, then returns
// the Timer's answer as the re-arm delay.
MsgWord onMessage(void* object, int32_t kind, const MsgArgs& args) {
  auto* t = static_cast<Timer*>(object);
  EXPECT_EQ(kind, MSG_TEVENT);
  t->events.push_back({gServices->ticks, args[0], args[1], args[2]});
  EXPECT_EQ(args[3], -1);
  return t->react(args);
}

class TimedMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gServices = &services_;
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_SCRIPT, onMessage);
    TimedMessages::Init();
  }
  void TearDown() override {
    TimedMessages::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Registers the Timer under the script handler and returns the handle that Schedule targets.
  int32_t handleOf(Timer& t) { return MessageSystem::Register(MSG_SCRIPT, &t); }
  void runTo(uint32_t tick) {
    while (services_.ticks < tick) {
      ++services_.ticks;
      TimedMessages::DeliverDue();
    }
  }
  FakeServices services_;
};

TEST_F(TimedMessagesTest, AReceiverAnswering120IsReArmedUntilItAnswers0) {
  Timer t;
  int rounds = 0;
  // Answers 120 twice, then 0, giving deliveries at 1010, 1130 and 1250 under one serial with the
  // same values.
  t.react = [&](const MsgArgs&) { return ++rounds < 3 ? MsgWord{120} : MsgWord{0}; };
  int32_t serial = TimedMessages::Schedule(10, handleOf(t), 5, 6);
  runTo(1500);
  ASSERT_EQ(t.events.size(), 3u);
  EXPECT_EQ(t.events[0].tick, 1010u);
  EXPECT_EQ(t.events[1].tick, 1130u);
  EXPECT_EQ(t.events[2].tick, 1250u);
  for (const Event& e : t.events) {
    EXPECT_EQ(e.serial, serial);
    EXPECT_EQ(e.value1, 5);
    EXPECT_EQ(e.value2, 6);
  }
  EXPECT_EQ(TimedMessages::pendingCount(), 0);
}

// Serials rise in schedule order; a second cancel of the same serial fails; a released target's
// messages fail at delivery and are removed, so only a's surviving message arrives.
TEST_F(TimedMessagesTest, SameTickInScheduleOrderCancelAndGoneTargets) {
  Timer a, b;
  int32_t ha = handleOf(a), hb = handleOf(b);
  int32_t s1 = TimedMessages::Schedule(5, hb, 1, 0);
  int32_t s2 = TimedMessages::Schedule(5, ha, 2, 0);
  int32_t s3 = TimedMessages::Schedule(5, ha, 3, 0);
  EXPECT_TRUE(TimedMessages::Cancel(s3));
  EXPECT_FALSE(TimedMessages::Cancel(s3));
  TimedMessages::Schedule(5, hb, 4, 0);
  MessageSystem::Release(hb);  // its messages fail and are removed
  runTo(1010);
  ASSERT_EQ(a.events.size(), 1u);
  EXPECT_EQ(a.events[0].serial, s2);
  EXPECT_LT(s1, s2);
  EXPECT_EQ(TimedMessages::pendingCount(), 0);
}

// All four are due at tick 1001. Cancelling the next entry during delivery skips it; a self-cancel
// discards the handler's re-arm of 50; a delay-0 schedule waits for the next DeliverDue, so one
// walk always ends.
TEST_F(TimedMessagesTest, HandlersThatCancelTheNextCancelThemselvesOrScheduleAtOnce) {
  Timer first, second, self, zero;
  int32_t hFirst = handleOf(first), hSecond = handleOf(second);
  int32_t hSelf = handleOf(self), hZero = handleOf(zero);

  int32_t secondSerial = 0;
  first.react = [&](const MsgArgs&) {
    EXPECT_TRUE(TimedMessages::Cancel(secondSerial));  // the node after this one
    return MsgWord{0};
  };
  TimedMessages::Schedule(1, hFirst, 0, 0);
  secondSerial = TimedMessages::Schedule(1, hSecond, 0, 0);

  self.react = [&](const MsgArgs& args) {
    EXPECT_TRUE(TimedMessages::Cancel(static_cast<int32_t>(args[0])));
    return MsgWord{50};  // a re-arm of a cancelled message is ignored
  };
  TimedMessages::Schedule(1, hSelf, 0, 0);

  zero.react = [&](const MsgArgs&) {
    // Due at once, but only at the next delivery: the walk always ends.
    TimedMessages::Schedule(0, hZero, 0, 0);
    return MsgWord{0};
  };
  TimedMessages::Schedule(1, hZero, 0, 0);

  ++services_.ticks;
  TimedMessages::DeliverDue();
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(self.events.size(), 1u);
  EXPECT_EQ(zero.events.size(), 1u);
  EXPECT_EQ(TimedMessages::pendingCount(), 1);

  // Called again with the clock unchanged, so only the delay-0 message is due.
  TimedMessages::DeliverDue();
  EXPECT_EQ(zero.events.size(), 2u);
  EXPECT_EQ(self.events.size(), 1u);
}

// A shutdown inside a handler drops everything pending, including a message due on the same tick
// and the handler's own re-arm.
TEST_F(TimedMessagesTest, AHandlerMayShutTheTimersDown) {
  Timer t, later;
  t.react = [&](const MsgArgs&) {
    TimedMessages::Shutdown();
    return MsgWord{10};
  };
  TimedMessages::Schedule(1, handleOf(t), 0, 0);
  TimedMessages::Schedule(1, handleOf(later), 0, 0);
  runTo(1001);
  EXPECT_EQ(t.events.size(), 1u);
  EXPECT_TRUE(later.events.empty());
  EXPECT_EQ(TimedMessages::pendingCount(), 0);
}

// Only the schedule after the last shutdown survives; the old message due at 1003 and the
// handler's re-arm are dropped, and the fresh one fires at 1001 + 5 = 1006.
TEST_F(TimedMessagesTest, AMessageScheduledAfterAShutdownInTheSameDeliveryIsKept) {
  Timer t, old, fresh;
  int32_t freshSerial = 0;
  t.react = [&](const MsgArgs&) {
    TimedMessages::Shutdown();
    freshSerial = TimedMessages::Schedule(5, handleOf(fresh), 7, 8);
    TimedMessages::Shutdown();  // a second shutdown drops it again...
    freshSerial = TimedMessages::Schedule(5, handleOf(fresh), 7, 8);  // ...and this one stays
    return MsgWord{10};
  };
  TimedMessages::Schedule(1, handleOf(t), 0, 0);
  TimedMessages::Schedule(3, handleOf(old), 0, 0);
  runTo(1001);
  EXPECT_NE(freshSerial, 0);
  EXPECT_EQ(TimedMessages::pendingCount(), 1);
  runTo(1100);
  EXPECT_EQ(t.events.size(), 1u);
  EXPECT_TRUE(old.events.empty());
  ASSERT_EQ(fresh.events.size(), 1u);
  EXPECT_EQ(fresh.events[0].tick, 1006u);
  EXPECT_EQ(fresh.events[0].serial, freshSerial);
  EXPECT_EQ(fresh.events[0].value1, 7);
}

}  // namespace
