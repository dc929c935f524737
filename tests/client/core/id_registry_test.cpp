/*
 * Tests the id registry, which maps ids to a message handle and a type and sends messages to ids
 * through MessageSystem. A local handler for MSG_ROBOT records damage, and FakeServices gathers
 * the registry's kill, stat and net reports as strings in services_.calls. SetUp initialises
 * MessageSystem before the registry and resets the id range each time. TearDown shuts them down in
 * the reverse order.
 */
#include "client/core/id_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/message_system.h"
#include "tests/client/core/fake_services.h"

namespace {

// Collects the argument blocks of every MSG_DAMAGE that reaches it.
struct Target {
  std::vector<MsgArgs> damage;
};

// Returns 1 for every kind, so any send that reaches a registered object counts as delivered.
MsgWord onMessage(void* object, int32_t kind, const MsgArgs& args) {
  if (kind == MSG_DAMAGE) static_cast<Target*>(object)->damage.push_back(args);
  return 1;
}

class IdRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_ROBOT, onMessage);
    IdRegistry::Init();
    IdRegistry::SetIdRange(IdRegistry::kFirstAutoId, IdRegistry::kDefaultLastId);
  }
  void TearDown() override {
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  FakeServices services_;
};

// An id of -1 or 0 asks for the next automatic id. Re-adding an existing id returns that id but
// leaves the first entry's handle 5 and type 19 in place. Negative ids pass CheckKnown only when
// its flag is false.
TEST_F(IdRegistryTest, AutomaticIdsStartAt100AndTheFirstEntryStays) {
  EXPECT_EQ(IdRegistry::Add(-1, 5, 19), 100);
  EXPECT_EQ(IdRegistry::Add(0, 6, 2), 101);
  EXPECT_EQ(IdRegistry::Add(100, 7, 3), 100);
  ASSERT_NE(IdRegistry::Find(100), nullptr);
  EXPECT_EQ(IdRegistry::Find(100)->handle, 5);
  EXPECT_EQ(IdRegistry::Find(100)->type, 19);

  IdRegistry::Remove(100);
  EXPECT_EQ(IdRegistry::Find(100), nullptr);
  EXPECT_TRUE(IdRegistry::CheckKnown(-5, false));
  EXPECT_FALSE(IdRegistry::CheckKnown(-5, true));
  EXPECT_TRUE(IdRegistry::CheckKnown(101, true));
  EXPECT_FALSE(IdRegistry::CheckKnown(100, false));
}

TEST_F(IdRegistryTest, ServerRangesIncludingEmptyAndTopOfRangeOnes) {
  // The start lies past the end, yet the next automatic id is still the start, 5000.
  IdRegistry::SetIdRange(5000, 4000);  // logged, and the server's numbering still holds
  EXPECT_EQ(IdRegistry::Add(-1, 1, 1), 5000);
  IdRegistry::SetIdRange(INT32_MAX, INT32_MAX);
  EXPECT_EQ(IdRegistry::Add(-1, 1, 1), INT32_MAX);
  // At INT32_MAX the counter does not advance, so the second add returns the same id and the first
  // entry is kept.
  EXPECT_EQ(IdRegistry::Add(-1, 2, 1), INT32_MAX);  // no overflow past the top
  EXPECT_EQ(IdRegistry::Find(INT32_MAX)->handle, 1);
}

// A delivered send returns 1. An unknown id (999) returns 0, and so does a known id whose handle
// is 0 (500). In single play a destroy logs "kill" and a blast logs "stat damage" with its first
// three words. In multiplayer neither is logged.
TEST_F(IdRegistryTest, SendToIdCountsDestroysAndBlastsAndDropsUnknownIds) {
  Target t;
  int32_t id = IdRegistry::Add(-1, MessageSystem::Register(MSG_ROBOT, &t), 19);
  EXPECT_EQ(IdRegistry::SendToId(id, MSG_DESTROY, 77), 1);
  // A blast: attacker, damage kind, amount, section, strength.
  IdRegistry::SendToId(id, MSG_EDAMAGE, 77, 25, 900, 6, 0);
  EXPECT_EQ(IdRegistry::SendToId(999, MSG_UPDATE), 0);
  IdRegistry::Add(500, 0, 19);
  EXPECT_EQ(IdRegistry::SendToId(500, MSG_UPDATE), 0);
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"kill 100 77", "stat damage 100 77 25 900"}));

  services_.multiplayer = true;
  services_.calls.clear();
  IdRegistry::SendToId(id, MSG_DESTROY, 77);
  IdRegistry::SendToId(id, MSG_EDAMAGE, 77, 25, 900, 6, 0);
  EXPECT_TRUE(services_.calls.empty());
}

// SendDamage passes its first five words on and fills the rest with -1. In single play it logs a
// stat line. In multiplayer, with podTicks at 500, two sends (flag true and false) give one net
// line between them, while all three reach the target. An unknown id or a handle of 0 returns
// false.
TEST_F(IdRegistryTest, DamageIsCountedOrReportedAndThenSent) {
  Target t;
  int32_t id = IdRegistry::Add(-1, MessageSystem::Register(MSG_ROBOT, &t), 19);
  EXPECT_TRUE(IdRegistry::SendDamage(id, 7, 1, 2, 3, 4, 5, true));
  ASSERT_EQ(t.damage.size(), 1u);
  EXPECT_EQ(t.damage[0], (MsgArgs{7, 1, 2, 3, 4, -1, -1, -1, -1, -1}));
  EXPECT_EQ(services_.calls, std::vector<std::string>{"stat damage 100 7 1 2"});

  services_.calls.clear();
  services_.multiplayer = true;
  services_.podTicks = 500;
  EXPECT_TRUE(IdRegistry::SendDamage(id, 7, 1, 2, 3, 4, 5, true));
  EXPECT_TRUE(IdRegistry::SendDamage(id, 7, 1, 2, 3, 4, 5, false));
  EXPECT_EQ(services_.calls, std::vector<std::string>{"net damage 100 1 5"});
  EXPECT_EQ(t.damage.size(), 3u);

  EXPECT_FALSE(IdRegistry::SendDamage(4242, 7, 1, 2, 3, 4, 5, true));
  IdRegistry::Add(600, 0, 2);
  EXPECT_FALSE(IdRegistry::SendDamage(600, 7, 1, 2, 3, 4, 5, true));
}

}  // namespace
