/*
 * Tests MessageSystem, which hands out 32-bit handles holding a serial in the high 16 bits and a
 * table slot in the low 16. It sends message kinds to objects through a handler set for each
 * class, and also reaches two fixed receivers, the ray queue and the pod broadcast. SetUp points
 * every class below MSG_LAST at receive, resets the serial to 1 and installs both fixed receivers.
 * receive records each kind, the argument block and the receiver's id, and returns the receiver's
 * answer.
 */
#include "client/core/message_system.h"
#include "client/core/shutdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/system.h"

namespace {

struct Receiver {
  // id marks delivery order in gDelivered. answer is what receive returns for this object.
  explicit Receiver(int i = 0, MsgWord a = 0) : id(i), answer(a) {}
  int id;
  MsgWord answer;
  std::vector<int32_t> kinds;
  MsgArgs last{};
};

std::vector<int> gDelivered;  // receiver ids in delivery order

MsgWord receive(void* object, int32_t kind, const MsgArgs& args) {
  auto* r = static_cast<Receiver*>(object);
  r->kinds.push_back(kind);
  r->last = args;
  gDelivered.push_back(r->id);
  return r->answer;
}

std::vector<int32_t> gFixed;  // kinds seen by the fixed receivers, ray queue +1000
// Answers 7, so tests can tell a ray-queue delivery from a normal one.
MsgWord rayQueue(void*, int32_t kind, const MsgArgs&) {
  gFixed.push_back(1000 + kind);
  return 7;
}
MsgWord podBroadcast(void*, int32_t kind, const MsgArgs&) {
  gFixed.push_back(2000 + kind);
  return 9;
}

class MessageSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetShutdownGame();  // an earlier fatal test may have entered it
    MessageSystem::Init();
    MessageSystem::setNextSerial(1);
    // Class 0 gets no handler. Every other class below MSG_LAST gets receive.
    for (int c = 1; c < MSG_LAST; ++c) MessageSystem::setHandler(c, receive);
    MessageSystem::setRayQueueReceiver(rayQueue);
    MessageSystem::setPodBroadcastReceiver(podBroadcast);
    gDelivered.clear();
    gFixed.clear();
  }
  void TearDown() override {
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
};

TEST_F(MessageSystemTest, AStaleHandleIsRefusedAfterItsSlotIsReused) {
  Receiver a{1, 11}, b{2, 22};
  int32_t ha = MessageSystem::Register(MSG_ROBOT, &a);
  // The first handle has serial 1 in the high half and slot 0 in the low half.
  EXPECT_EQ(ha, (1 << 16) | 0);
  EXPECT_EQ(MessageSystem::Send(ha, MSG_QUERY, 5), 11);
  EXPECT_EQ(a.last[0], 5);
  EXPECT_EQ(a.last[1], -1);  // unused arguments

  MessageSystem::Release(ha);
  int32_t hb = MessageSystem::Register(MSG_ROBOT, &b);
  EXPECT_EQ(hb & 0xFFFF, ha & 0xFFFF);  // the released slot is reused first
  // The old handle still names slot 0 but carries serial 1. Against the new serial it is refused
  // with 0, and a is not called again.
  EXPECT_EQ(MessageSystem::Send(ha, MSG_QUERY), 0);
  EXPECT_EQ(MessageSystem::Send(hb, MSG_QUERY), 22);
  EXPECT_EQ(a.kinds.size(), 1u);

  // A stale release must not free the newcomer's slot.
  MessageSystem::Release(ha);
  MessageSystem::Release(ha);
  EXPECT_EQ(MessageSystem::Send(hb, MSG_QUERY), 22);
  EXPECT_EQ(MessageSystem::inUseCount(), 1);

  MessageSystem::Release(hb);
  // If the slot went onto the free list twice, c and d would be given the same slot.
  MessageSystem::Release(hb);  // a double release pushes nothing twice
  Receiver c{3}, d{4};
  int32_t hc = MessageSystem::Register(MSG_ROBOT, &c);
  int32_t hd = MessageSystem::Register(MSG_ROBOT, &d);
  EXPECT_NE(hc & 0xFFFF, hd & 0xFFFF);
}

TEST_F(MessageSystemTest, SerialsWrapFrom31999ToOne) {
  Receiver r;
  // Serial 31999 is used, and the next one wraps to 1 rather than 32000, which keeps every handle
  // non-negative.
  MessageSystem::setNextSerial(31999);
  int32_t h1 = MessageSystem::Register(MSG_ROBOT, &r);
  int32_t h2 = MessageSystem::Register(MSG_ROBOT, &r);
  EXPECT_EQ(h1 >> 16, 31999);
  EXPECT_EQ(h2 >> 16, 1);
  EXPECT_GE(h1, 0);

  // The counter survives a shutdown, so old handles never match again.
  MessageSystem::Shutdown();
  MessageSystem::Init();
  // Init keeps the counter, so after the handle with serial 1 it is 2, and h1's serial 31999 does
  // not come round again soon.
  EXPECT_EQ(MessageSystem::nextSerial(), 2);
  EXPECT_EQ(MessageSystem::Send(h1, MSG_QUERY), 0);
}

TEST_F(MessageSystemTest, TheFixedAndMalformedHandles) {
  // Only the ray-queue handle reaches a fixed receiver. The null handle and -1 return 0 and log
  // nothing.
  EXPECT_EQ(MessageSystem::Send(MessageSystem::kRayQueueHandle, MSG_OBJECTGONE), 7);
  EXPECT_EQ(MessageSystem::Send(MessageSystem::kNullHandle, MSG_OBJECTGONE), 0);
  EXPECT_EQ(MessageSystem::Send(-1, MSG_OBJECTGONE), 0);
  EXPECT_EQ(gFixed, (std::vector<int32_t>{1000 + MSG_OBJECTGONE}));

  Receiver r{1, 5};
  MessageSystem::Register(MSG_ROBOT, &r);
  // Slots 2000 and 65535 lie past the table's kSlotCount entries, so these sends return 0. An
  // out-of-range release is ignored.
  EXPECT_EQ(MessageSystem::Send((1 << 16) | 2000, MSG_QUERY), 0);  // slot past the table
  EXPECT_EQ(MessageSystem::Send((1 << 16) | 65535, MSG_QUERY), 0);
  MessageSystem::Release((1 << 16) | 5000);
  EXPECT_TRUE(r.kinds.empty());
}

TEST_F(MessageSystemTest, ClassesWithoutAHandlerAreUnknown) {
  Receiver r{1, 5};
  int32_t protect = MessageSystem::Register(MSG_PROTECT, &r);
  int32_t xentry = MessageSystem::Register(MSG_XENTRY, &r);
  int32_t outside = MessageSystem::Register(40, &r);
  int32_t none = MessageSystem::Register(MSG_ROBOT, nullptr);
  // None of these four handles reach r, and every send returns 0: the two classes, class 40 past
  // the handled range, and a null object.
  for (int32_t h : {protect, xentry, outside, none}) EXPECT_EQ(MessageSystem::Send(h, 1), 0);
  EXPECT_TRUE(r.kinds.empty());
}

TEST_F(MessageSystemTest, BroadcastsGoInSlotOrderAndAnswerTheFirstNonZero) {
  Receiver a{1, 0}, b{2, 0}, c{3, 33}, d{4, 44}, other{5, 55};
  MessageSystem::Register(MSG_AWARE, &a);
  int32_t hb = MessageSystem::Register(MSG_AWARE, &b);
  MessageSystem::Register(MSG_THREAT, &other);
  MessageSystem::Register(MSG_AWARE, &c);
  MessageSystem::Register(MSG_AWARE, &d);
  MessageSystem::Release(hb);  // a free slot is skipped

  // Delivery goes in slot order and skips b's freed slot. The first non-zero answer (c's 33) is
  // returned, yet d is still called.
  EXPECT_EQ(MessageSystem::BroadcastToClass(MSG_AWARE, MSG_OBJECTGONE, 42), 33);
  EXPECT_EQ(gDelivered, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(d.last[0], 42);

  gDelivered.clear();
  // Every registered object of any class is reached in slot order, then the ray queue and then the
  // pod broadcast. The result is 0 here even though receivers answer 55, 33 and 44.
  EXPECT_EQ(MessageSystem::BroadcastAll(MSG_XMESHGONE), 0);
  EXPECT_EQ(gDelivered, (std::vector<int>{1, 5, 3, 4}));
  EXPECT_EQ(gFixed, (std::vector<int32_t>{1000 + MSG_XMESHGONE, 2000 + MSG_XMESHGONE}));
}

TEST_F(MessageSystemTest, The2001stRegistrationIsFatal) {
  Receiver r;
  // Fills all kSlotCount slots, so only the next registration must fail.
  for (int i = 0; i < MessageSystem::kSlotCount; ++i) MessageSystem::Register(MSG_ROBOT, &r);
  platform::ScopedExitThrows exits;
  EXPECT_THROW(MessageSystem::Register(MSG_ROBOT, &r), platform::ProcessExit);
}

TEST(MessageKinds, NamesAndThePointerMarker) {
  EXPECT_STREQ(messageClassName(MSG_SKIRMISH), "MSG_SKIRMISH");
  EXPECT_STREQ(messageKindName(MSG_REACHED), "MSG_REACHED");
  EXPECT_STREQ(messageKindName(MSG_DONE), "MSG_DONE");
  // kMessageNames holds the class names first, so a kind's name sits 27 entries in.
  EXPECT_STREQ(kMessageNames[27 + MSG_TEVENT], "MSG_TEVENT");
  EXPECT_STREQ(messageKindName(78), "?");

  // Kinds that words from scripts and packets legitimately build.
  for (int32_t kind : {MSG_TURRET, MSG_DESTROY, MSG_UPDATE, MSG_GUPPYDEST, MSG_ADDMOD, MSG_DELMOD,
                       MSG_SCRIPTEVENT, MSG_TEVENT, MSG_DAMAGE}) {
    EXPECT_TRUE(messageAcceptsUntrustedWords(kind, 0)) << kind;
  }
  // For MSG_QUERY only these codes are accepted from untrusted words. Code 40 is refused.
  for (int32_t code : {41, 42, 43, 44, 45, 48, 49, 50}) {
    EXPECT_TRUE(messageAcceptsUntrustedWords(MSG_QUERY, code)) << code;
  }
  EXPECT_FALSE(messageAcceptsUntrustedWords(MSG_QUERY, 40));
  // Kinds that carry pointers are never accepted from untrusted words. Kinds outside 0 to
  // kMessageKindCount-1 are refused too.
  for (int32_t kind : {MSG_SETPATH, MSG_RPHYSICS, MSG_TEAMNAME, MSG_INVFILE, MSG_GOPOSITION,
                       MSG_OBJECTGONE, MSG_RVORANPOD, MSG_GETAICORE}) {
    EXPECT_TRUE(messageKindCarriesPointers(kind)) << kind;
    EXPECT_FALSE(messageAcceptsUntrustedWords(kind, 0)) << kind;
  }
  EXPECT_FALSE(messageAcceptsUntrustedWords(-1, 0));
  EXPECT_FALSE(messageAcceptsUntrustedWords(kMessageKindCount, 0));
  // The static_assert shows the check can run at compile time.
  static_assert(!messageAcceptsUntrustedWords(MSG_INRANGE, 0));
}

}  // namespace
