// The lines the message system and the id registry leave in bug.lst when a
// message cannot go where it was sent: all a tester has to find a lost
// message by.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"

namespace {

// Answers 1 to any message; SetUp installs it for each class from 1 up to MSG_LAST.
MsgWord answer(void*, int32_t, const MsgArgs&) {
  return 1;
}

// One case: a name for the trace, an action, and the lines bug.lst must begin with.
struct LogRow {
  const char* name;
  std::function<void()> act;
  // The first lines of the log, without their CR LF.
  std::vector<std::string> lines;
};

class DebugLinesTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    MessageSystem::Init();
    // The first registration then gets serial 1, which the released-handle row logs as "ref: 1".
    MessageSystem::setNextSerial(1);
    for (int32_t c = 1; c < MSG_LAST; ++c) MessageSystem::setHandler(c, answer);
    IdRegistry::Init();
    IdRegistry::SetIdRange(IdRegistry::kFirstAutoId, IdRegistry::kDefaultLastId);
  }
  // Handlers are cleared so this fixture's answer handlers do not stay installed for other tests.
  void TearDown() override {
    MessageSystem::clearHandlers();
    ClientTest::TearDown();
  }

  // Reads bug.lst, splits it on LF and strips a trailing CR from each line.
  std::vector<std::string> logLines() const {
    std::istringstream in(test_support::readText(dir_ / "bug.lst"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(DebugLinesTest, UndeliverableMessagesAndUnknownIds) {
  int32_t object = 0;
  const std::vector<LogRow> rows = {
      {"a released handle",
       [&] {
         // The handle's upper 16 bits carry the serial; the slot-past-the-table row sends (5 <<
         // 16) | 2000 and the log shows "ref: 5".
         const int32_t handle = MessageSystem::Register(MSG_ROBOT, &object);  // serial 1
         MessageSystem::Release(handle);
         MessageSystem::Send(handle, MSG_QUERY);
       },
       {"Message send failed!", "Message id 0 ref: 1", "Message source: 0", "Message type 0"}},
      {"a base defence without its object",
       [&] { MessageSystem::Send(MessageSystem::Register(MSG_BASED, nullptr), MSG_QUERY); },
       {"Message send failed!", "Message id 2 ref: 2", "Message source: 0",
        "Is base defense message type at least.", "Message type 3"}},
      {"a slot past the table",
       [&] { MessageSystem::Send((5 << 16) | 2000, MSG_QUERY); },
       {"Message send failed!", "Message id 0 ref: 5", "Message source: 0", "Message type 0"}},
      {"a class without a handler",
       [&] { MessageSystem::Send(MessageSystem::Register(MSG_PROTECT, &object), MSG_QUERY); },
       {"Unknown message type!!!"}},
      {"an id not in the simulation",
       [&] { IdRegistry::SendToId(4321, MSG_QUERY); },
       {"ID 4321 isn't currently in our simulation to send a message to."}},
      {"an id without a handle",
       [&] {
         IdRegistry::Add(555, 0, 0);
         IdRegistry::SendToId(555, MSG_QUERY);
       },
       {"No valid message Id for object 555!!"}},
      {"an unknown id checked",
       [&] { IdRegistry::CheckKnown(777, true); },
       {"ID 777 not found in out simulation."}},
      {"the 2001st registration",
       [&] {
         // Fills every remaining slot up to kSlotCount so the next registration finds none free.
         for (int32_t i = MessageSystem::inUseCount(); i < MessageSystem::kSlotCount; ++i)
           MessageSystem::Register(MSG_ROBOT, &object);
         // Turns the process exit that a failed allocation makes into a thrown ProcessExit the
         // test can catch.
         platform::ScopedExitThrows exits;
         EXPECT_THROW(MessageSystem::Register(MSG_ROBOT, &object), platform::ProcessExit);
       },
       {"Shutdown reason failed to allocate message, in file GameClient\\game\\msg at line 81"}},
  };
  for (const LogRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty log with logging switched on.
    debugLogReset();
    gLogFile = 1;
    row.act();
    std::vector<std::string> lines = logLines();
    // Only the leading lines are compared, so lines the row does not list are ignored.
    if (lines.size() > row.lines.size()) lines.resize(row.lines.size());
    EXPECT_EQ(lines, row.lines);
  }
}

}  // namespace
