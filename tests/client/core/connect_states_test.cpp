// The multi-player connection states before the drop-in, over a scripted
// network installed in the core.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/core/app_connect.h"
#include "client/core/client_services.h"
#include "client/core/seams/net_seam.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"

namespace {

// Scripted answers and a call log for the network table. connectResult is what connect returns,
// playerId stays -1 until poll number idAtPoll, and polls counts calls across all states.
struct ScriptedNet {
  int32_t connectResult = 1;
  int32_t playerId = -1;
  std::vector<std::string> calls;
  // Frame (poll count) at which the id comes, and whether the drop-in follows.
  int32_t idAtPoll = -1;
  int32_t dropAtPoll = -1;
  int32_t polls = 0;
};
// The entries of kScripted capture nothing, so they reach the test's ScriptedNet through this
// pointer, which SetUp sets and TearDown clears.
ScriptedNet* gNet = nullptr;

// Connect and logon are logged. The poll counts calls, gives the id and starts the drop-in at the
// scripted polls, and reports false. Shutdown is logged, and the last entry fills fixed
// statistics.
const NetSessionExports kScripted = {
    [](const char* host, int32_t port, const char* key) {
      gNet->calls.push_back(std::string("connect ") + host + ":" + std::to_string(port) + " " + key);
      return gNet->connectResult;
    },
    [](const char* key) { gNet->calls.push_back(std::string("logon ") + key); },
    [] {
      ++gNet->polls;
      if (gNet->polls == gNet->idAtPoll) gNet->playerId = 3;
      // The drop-in is delivered from inside the poll call.
      if (gNet->polls == gNet->dropAtPoll) AppOnDropIn();
      return false;
    },
    [] { return gNet->playerId; },
    [](int32_t, int32_t, const char*) {},
    [](int32_t, int32_t, int32_t) {},
    [] { gNet->calls.push_back("shutdown"); },
    [] {},
    [](uint32_t) { return false; },
    [] {},
    [](int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss,
       uint32_t* bytesIn, uint32_t* bytesOut) {
      *srtt = 120;
      *sinceDelivery = 40;
      *incomingLoss = 3;
      *peerLoss = 7;
      *bytesIn = 5120;
      *bytesOut = 2048;
    },
};

class ConnectStatesTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    net_ = ScriptedNet{};
    gNet = &net_;
    gLogFile = 1;
    // The table is installed after the client reset. The game becomes a running multiplayer game
    // with the host, port and key the connect call should receive.
    InstallNetSession(&kScripted);
    ResetAppConnectState();
    gGame.multiplayer = true;
    gAppState.gameRunning = true;
    std::snprintf(gGame.host, sizeof gGame.host, "server");
    gGame.port = 7777;
    std::snprintf(gGame.loginKey, sizeof gGame.loginKey, "alpha");
  }
  void TearDown() override {
    // The table is removed before gNet is cleared, so no entry can run with a null gNet.
    InstallNetSession(nullptr);
    ResetAppConnectState();
    gNet = nullptr;
    ClientTest::TearDown();
  }
  // One frame's connection step, `ticks` later; false when the game ended.
  bool frame(uint32_t ticks = 1) {
    AddGameTicks(ticks);
    gAppState.lastStepTick = GetGameTicks(nullptr);  // no simulation steps
    // ScopedExitThrows turns the game's exit into ProcessExit, so an ended game comes back as
    // false instead of ending the test process.
    platform::ScopedExitThrows exits;
    try {
      AppConnectState();
    } catch (const platform::ProcessExit&) {
      return false;
    }
    return true;
  }
  // Frames until the state changes (at most 50); the frames it took.
  int untilStateChanges(uint32_t ticks = 1) {
    // Returns n when the state changes on frame n, -n when the game ends on frame n, and 0 after
    // 50 unchanged frames.
    const int32_t from = AppConnectionState();
    for (int n = 1; n <= 50; ++n) {
      if (!frame(ticks)) return -n;
      if (AppConnectionState() != from) return n;
    }
    return 0;
  }
  // The working directory is the test's temporary one, so the gamesout.cfg the game writes lands
  // there.
  std::string results() const { return test_support::readText(dir_ / "gamesout.cfg"); }
  // The game messages so far, from the debug log.
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    std::istringstream log(test_support::readText(dir_ / "bug.lst"));
    const std::string head = "GameMessage: ";
    for (std::string line; std::getline(log, line);) {
      // Log lines may end in CRLF; dropping the carriage return lets the texts compare exactly.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // rfind at position 0 matches only a prefix.
      if (line.rfind(head, 0) == 0) lines.push_back(line.substr(head.size()));
    }
    return lines;
  }

  ScriptedNet net_;
};

TEST_F(ConnectStatesTest, StatesRunInOrderWithEightSettleFramesBetween) {
  net_.idAtPoll = 2;
  // Polls are counted across states, so a drop-in at poll 4 falls in the state after the id.
  net_.dropAtPoll = 4;
  EXPECT_EQ(untilStateChanges(), 1);  // 0 -> 1 at once
  EXPECT_TRUE(gAppState.paused);
  EXPECT_EQ(untilStateChanges(), 9);  // 8 settle frames, then the connect
  EXPECT_EQ(untilStateChanges(), 9);  // the logon
  EXPECT_EQ(AppConnectionState(), 3);
  // 8 settle frames plus polls 1 and 2 make 10.
  EXPECT_EQ(untilStateChanges(), 10);  // the id on the second poll
  EXPECT_EQ(AppConnectionState(), 4);
  // 8 more settle frames plus polls 3 and 4 make 10 again.
  EXPECT_EQ(untilStateChanges(), 10);  // the drop-in on the fourth poll
  EXPECT_EQ(AppConnectionState(), 5);
  EXPECT_TRUE(gAppState.droppedIn);
  EXPECT_FALSE(gAppState.paused);
  EXPECT_EQ(net_.calls, (std::vector<std::string>{"connect server:7777 alpha", "logon alpha"}));
  // A server that answers at once: no wait message.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Connecting to server.", "Server contacted.",
                                                       "Attempting logon.", "Server connect."}));
}

TEST_F(ConnectStatesTest, AFailedConnectEndsTheGame) {
  net_.connectResult = 0;
  // The first frame only enters state 1. The connect and its failure come after the settle frames,
  // which is why the count is negative.
  frame();
  EXPECT_LT(untilStateChanges(), 0);
  EXPECT_NE(results().find("Shutdown reason no connection, in file GameClient\\game\\app"),
            std::string::npos)
      << results();
}

TEST_F(ConnectStatesTest, GivingUpAfterFiveWaits) {
  struct Case {
    int32_t idAtPoll;
    const char* message;
    const char* detail;
  };
  for (const Case& c : {Case{-1, "Still waiting for response from game server.",
                             "Unable to contact client server."},
                        Case{1, "Waiting for dropin packet from game server.",
                             "Failed to get a drop-in packet from the server."}}) {
    SCOPED_TRACE(c.detail);
    // TearDown and SetUp run again so the second case starts from a fresh client and net.
    TearDown();
    SetUp();
    net_.idAtPoll = c.idAtPoll;
    bool ended = false;
    int waits = 0;
    // Frames of 120 ticks let the waits run out, and 200 frames bound the loop.
    for (int n = 0; n < 200 && !ended; ++n) ended = !frame(120);
    ASSERT_TRUE(ended);
    for (const std::string& line : messages()) waits += line == c.message;
    // The id counts as a retry: four waits before the drop-in gives up.
    EXPECT_EQ(waits, c.idAtPoll == -1 ? 5 : 4);
    EXPECT_NE(results().find(std::string("USERMSG=Lost connection to client server.\nSHUTDOWN="
                                         "Shutdown reason ") +
                             c.detail),
              std::string::npos)
        << results();
  }
}

TEST_F(ConnectStatesTest, SinglePlayerGamesNeverConnect) {
  // With multiplayer off, 30 frames leave the state at 0 and the network untouched.
  gGame.multiplayer = false;
  for (int n = 0; n < 30; ++n) frame();
  EXPECT_EQ(AppConnectionState(), 0);
  EXPECT_TRUE(net_.calls.empty());
}

}  // namespace
