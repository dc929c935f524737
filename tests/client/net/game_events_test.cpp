/*
 * Exercises the client's game event layer in both directions. Outgoing senders are checked through
 * a packet send hook that copies every packet and its reliability into `sent`. Incoming bytes go
 * through `DispatchPacket` into a `RecordingGame` that writes each call it receives as a text
 * line. Before each test the fixture resets the event state, switches multiplayer on, points the
 * debug flag at its own integer and sets player id 3; after each test it resets again and removes
 * the hook. `take` empties the recorded calls, so each check sees only what the last dispatch
 * produced. Later tests change the working directory to a temporary folder so they can read
 * `session.log` and `bug.lst`.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "client/core/type_codes.h"
#include "client/net/game_events.h"
#include "client/net/pod_senders.h"
#include "client/sim/net_announce.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"
#include "tests/client/net/recording_game.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace net;

// `SetUp` resets the event state before setting multiplayer and the player id, so each test starts
// with the senders' guards open and with no state left over from a previous test.
struct GameEvents : ::testing::Test {
  RecordingGame game;
  // This value is passed by address to `SetDebugFlag`. While it is non-zero, reports reach the
  // recorded calls; a later test shows that with the flag at 0 nothing is recorded.
  int32_t debug = 1;
  // Holds one entry per packet that went out: its bytes, and whether it was sent reliably.
  std::vector<std::pair<std::vector<uint8_t>, bool>> sent;
  void SetUp() override {
    // The hook copies the `n` bytes at `b` into the vector, so later checks do not depend on the
    // sender's own buffer. Returning true tells the sender the packet went out.
    SetPacketSendHook([this](const uint8_t* b, size_t n, bool reliable) {
      sent.push_back({{b, b + n}, reliable});
      return true;
    });
    ResetGameEvents();
    SetMultiplayer(true);
    SetDebugFlag(&debug);
    NetSetPlayerId(3);
  }
  void TearDown() override {
    // Removing the hook matters because the lambda captures `this`; a later test must not write
    // into this fixture's `sent` after it is gone.
    ResetGameEvents();
    SetPacketSendHook(nullptr);
  }
  // Encodes a record with the real writer and feeds the result to the dispatcher. The return value
  // is whatever the dispatcher reports for that packet.
  template <typename Record>
  bool dispatch(Record r) {
    PacketBuffer b;
    WritePacket(b, r);
    return DispatchPacket(game, b.Data(), b.Length());
  }
  // This overload takes raw bytes, for hand-built, truncated or malformed packets that no record
  // would produce.
  bool dispatch(std::vector<uint8_t> bytes) { return DispatchPacket(game, bytes.data(), bytes.size()); }
  std::vector<std::string> take() {
    // After the move the source vector is in an unspecified state; the `clear` puts it back to a
    // known empty list for the next dispatch.
    auto c = std::move(game.calls);
    game.calls.clear();
    return c;
  }
};

using Calls = std::vector<std::string>;

// Checks the exact bytes and the reliability flag of three senders: the robot state and the damage
// report go out unreliably, and the action goes out reliably.
TEST_F(GameEvents, SendersGuardAndEncode) {
  SendRobotState(1, 2, 3, 0x100, 0x200, 0x300, 0x400, 0x500, -6, 8, 0x160, 9, 10);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].second);
  EXPECT_EQ(sent[0].first, (std::vector<uint8_t>{1, 3, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                                                  0x10, 0x20, 0xFD, 0x30, 0x50, 0x40, 4, 0x16, 10, 0,
                                                  0, 0, 0}));
  SendAction(4, 5);
  EXPECT_EQ(sent.back().first, (std::vector<uint8_t>{5, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_TRUE(sent.back().second);
  SendDamage(9, 50, 2);  // target, value, kind; written value, target, kind
  EXPECT_EQ(sent.back().first, (std::vector<uint8_t>{7, 50, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_FALSE(sent.back().second);

  // Without an id only the jump, status and logon go out.
  sent.clear();
  // With player id -1, the test expects exactly three packets: the jump (type 32), the status
  // value (type 33) and the logon. Sending the status value also leaves a status marked as
  // pending.
  NetSetPlayerId(-1);
  SendAction(1, 1);
  SendChat(1, 1, "hi");
  SendEject(1);
  AckServer(2, 0);
  SendJump(1, 2, 3, 4, 5);
  SendStatusValue(1);
  SendLogon("alpha");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].first[0], 32);
  EXPECT_EQ(sent[1].first[0], 33);
  EXPECT_TRUE(StatusPending());
  EXPECT_EQ(sent[2].first, (std::vector<uint8_t>{0, 'a', 'l', 'p', 'h', 'a', 0, 17, 0, 0, 0}));

  // Single player: nothing at all but the logon.
  sent.clear();
  // In single player even `AckServer` sends nothing, and the logon is not called in this block.
  SetMultiplayer(false);
  NetSetPlayerId(3);
  SendAction(1, 1);
  SendJump(1, 2, 3, 4, 5);
  AckServer(1, 0);
  EXPECT_TRUE(sent.empty());

  SetMultiplayer(true);
  // An acknowledgement for a negative id is dropped even in multiplayer.
  AckServer(-1, 0);
  EXPECT_TRUE(sent.empty());
  // A chat line longer than the packet is cut to fit.
  SendChat(1, 1, std::string(2000, 'x'));
  ASSERT_EQ(sent.size(), 1u);
  // The 2000 characters do not fit, so the packet fills exactly `kPacketBufferSize` bytes and its
  // last byte is the text's terminating zero.
  EXPECT_EQ(sent[0].first.size(), kPacketBufferSize);
  EXPECT_EQ(sent[0].first.back(), 0);
}

// A destroy that names the client's own id 3 is applied but not acknowledged. One from pod 5 is
// acknowledged with a type-37 packet. An unknown id makes dispatch return false, yet an
// acknowledgement still goes out, bringing the count to 2.
TEST_F(GameEvents, DestroyAcknowledgesOthersOnly) {
  game.pods = {3, 5};
  sent.clear();
  EXPECT_TRUE(dispatch(DestroyPacket{3, 0xFFFFFFFF, 9}));
  EXPECT_EQ(take(), (Calls{"send 3 kind 10 -2 9 -1"}));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(dispatch(DestroyPacket{5, 1, 9}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, (std::vector<uint8_t>{37, 9, 0, 0, 0, 0}));
  // Unknown objects are still acknowledged.
  EXPECT_FALSE(dispatch(DestroyPacket{500, 1, 4}));
  EXPECT_EQ(sent.size(), 2u);
}

// Each case is a raw packet, whose first byte is its type, together with the calls it must
// produce. Pod 5 is known to the game and id 6 is an observer.
TEST_F(GameEvents, DispatchCases) {
  game.pods = {5};
  game.observers = {6};
  struct Case {
    std::vector<uint8_t> bytes;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {{25, 0x0B, 0x03, 0}, {"A 1 1 2"}},
      {{25, 0}, {}},
      {{25, 0x53, 0x03, 0x0B, 0x04, 0}, {"A 1 1 3"}},  // cell 82 is off the 9x9 grid
      {{24, 0x05, 0x0A, 0}, {"enable 41", "enable 46"}},
      {{24, 0xC5, 0x05, 0}, {"enable 41"}},  // 197 + 36 is past the type table
      {{24, 255, 'a', 'b', 0}, {"modules ab"}},
      {{3, 7, 0, 0, 0, 4, 'o', 'b', 0, 2, 0}, {"pod 7 ob team 4 type 195"}},
      {{3, 8, 0, 0, 0, 1, 'x', 0, 9, 0}, {"pod 8 x team 1 type 196"}},
      {{3, 40, 0, 0, 0, 1, 'x', 0, 2, 0}, {"report player id 40 out of range"}},
      {{4, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
       {"report Got dropin packet for observer!?"}},
      {{4, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, {"dropin 5 1 2 3"}},
      {{11, 4, 0, 0, 0, 50, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,  0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0},
       {"report id range 50..40 out of order"}},
      {{22, 5, 0, 0, 0, 1, 0, 2, 0}, {"report message kind 2 refused from the network"}},
      {{26, 2, 3, 4, 0, 11, 0, 0, 0, 0, 0, 0, 0}, {"counter 1 10"}},  // stops at the shortest list
      {{36, 2, 3, 0, 5, 6, 7, 0, 9, 0}, {"pair 1 4 8"}},
      {{35, 1, 2, 3, 4, 5, 'n', 0}, {"players key 1 n x 4 y 5 font 3 colour 2"}},
      {{28, 0xFF, 0xFF, 0xFF, 0xFF, 200, 'x', 0}, {"points 4294967295 200 85899345900"}},
      {{38, 5, 0, 0, 0, 3}, {"class 5 197"}},
      {{38, 5, 0, 0, 0, 9}, {}},
      {{20, 2, 0, 0, 0}, {"weather 120"}},
      {{23, 'g', 0, '1', 0}, {"console g 1"}},
      {{19, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'h', 0}, {"chat -1 h"}},
      {{19, 9, 0, 0, 0, 4, 'p', 0}, {"popup p"}},
      {{9, 201, 0, 0, 0, 5, 2, 1, 0, 2, 0, 3, 0, 0xBC, 0x23, 0x1A, 4, 0, 0, 0},
       {"fire 201 4 8 12 h 2748 p 291 v 107 own 5 shot 2 4"}},
      {{9, 201, 0, 0, 0, 5, 99, 1, 0, 2, 0, 3, 0, 0xBC, 0x23, 0x1A, 4, 0, 0, 0},
       {"report shot type 99 unknown"}},
      {{2, 5, 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 2, 0, 1, 2, 0xFD, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0xE4},
       {"motion 5 4 -4 8 s 16 32 64 96 80 -6 14 128 t 1 b 9 q 0 1 2 3"}},
      {{5, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
       {"report Got E_ACTION packet for robot 9 *not* in my simulation!! Action: 1 type 2"}},
      // Ids that name no pod: -1 would be the player's own.
      {{4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
       {"report Got E_DROP_ROBOT [-1] drop robot packet for robot not in my simulation!!!"}},
      {{5, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0},
       {"report Got E_ACTION packet for robot -1 *not* in my simulation!! Action: 1 type 2"}},
      {{34, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {"report Got pod status for robot -1 not in my simulation!"}},
      {{34, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {"state 5 4 2 1 0"}},
      {{38, 0xFF, 0xFF, 0xFF, 0xFF, 3},
       {"report Got class change for robot -1 not in my simulation!"}},
      {{38, 33, 0, 0, 0, 3}, {"report Got class change for robot 33 not in my simulation!"}},
      {{19, 0xFE, 0xFF, 0xFF, 0xFF, 0, 'h', 0},
       {"report Got E_CHAT message from robot -2 I am not aware of!"}},
      {{26, 2, 0, 0, 0, 0, 0x80, 0, 0, 0, 0}, {"counter 1 2147483647"}},  // values travel plus one
      {{2, 6, 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 2, 0, 1, 2, 0xFD, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0xE4},
       {"report Got robot packet for an observer!?"}},
      {{1, 6, 1, 0, 0,    0, 1, 0, 0, 0, 2, 0, 0, 0, 3,   0,
        0, 0, 1, 2, 0xFD, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0xE4},
       {"report Got robot packet for observer!?"}},
      {{40, 1, 2}, {}},  // types the client does not handle
      {{4, 5, 0, 0}, {"report packet of type 4 too short (4 bytes)"}},
  };
  for (const Case& c : cases) {
    // Only the type byte goes into the trace. Several cases share a type, so the expected call
    // list shown in the failure output is what tells them apart.
    SCOPED_TRACE(int(c.bytes[0]));
    // The dispatcher's return value is ignored here; only the recorded calls are compared.
    dispatch(c.bytes);
    EXPECT_EQ(take(), c.calls);
  }
}

// The player list packet (type 35) sets the received flag. The counter pairs packet (type 36)
// moves `NetServerState` from 0 to 5. `ResetGameEvents` puts both back to their starting values.
TEST_F(GameEvents, PlayerListAndCounterPairsSetTheirFlags) {
  EXPECT_FALSE(NetPlayerDataReceived());
  EXPECT_EQ(NetServerState(), 0);
  dispatch(std::vector<uint8_t>{35, 1, 2, 3, 4, 5, 'n', 0});
  EXPECT_TRUE(NetPlayerDataReceived());
  EXPECT_EQ(NetServerState(), 0);
  dispatch(std::vector<uint8_t>{36, 0, 0, 0});
  EXPECT_EQ(NetServerState(), 5);
  ResetGameEvents();
  EXPECT_FALSE(NetPlayerDataReceived());
  EXPECT_EQ(NetServerState(), 0);
}

// A create that names the client's own id 3 as its owner is refused with a report. The same create
// from pod 5 makes an entity. Type 240 is refused as out of range.
TEST_F(GameEvents, CreateFromOwnPodCreatesNothing) {
  game.pods = {3, 5};
  EXPECT_FALSE(dispatch(CreatePacket{1, 3, 50, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(take(), (Calls{"report Got create object packet for *myself*!? [3]"}));
  EXPECT_TRUE(dispatch(CreatePacket{201, 5, 50, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(take(), (Calls{"entity 50 id 201 by 5"}));
  EXPECT_FALSE(dispatch(CreatePacket{201, 5, 240, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(take(), (Calls{"report object type 240 out of range"}));
}

// An object is created only under an id nothing holds or will hold: not a
// player's, not one in use, not one of the range the server gave this
// client, whether it comes as an entity or as a shot.
TEST_F(GameEvents, CreateRefusesATakenId) {
  game.pods = {3, 5};
  game.objects = {250};
  // Gives player 3 the id range 100 to 199. The `take` that follows discards the resulting "range"
  // call.
  ASSERT_TRUE(dispatch(AssignPacket{3, 100, 199}));
  take();
  // Bullet creates must follow the same id rules as entity creates, so every case is tried in both
  // forms.
  auto bullet = [](uint32_t id) {
    return CreateBulletPacket{id, 5, 2, 1, 2, 3, {0xBC, 0x23, 0x1A}, 4};
  };
  const std::string inUse = "report Got create packet for object 250 that already exists in my simulation!";
  struct Case {
    uint32_t id;
    std::string report;
  };
  // Refused ids: 0, 1, 3 and 32 fall among the reserved low ids. 0xFFFFFFFE is reported as -2, so
  // ids are printed as signed. 250 is already in use. 100 and 199 show that both ends of the
  // client's own range are included.
  const Case cases[] = {
      {3, "report Got create packet for object 3, an id no object may take!"},
      {1, "report Got create packet for object 1, an id no object may take!"},
      {32, "report Got create packet for object 32, an id no object may take!"},
      {0, "report Got create packet for object 0, an id no object may take!"},
      {0xFFFFFFFEu, "report Got create packet for object -2, an id no object may take!"},
      {250, inUse},
      {100, "report Got create packet for object 100 in my own id range!"},
      {199, "report Got create packet for object 199 in my own id range!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(dispatch(CreatePacket{c.id, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(take(), (Calls{c.report}));
    EXPECT_FALSE(dispatch(bullet(c.id)));
    EXPECT_EQ(take(), (Calls{c.report}));
  }
  // Each of these is accepted: 33 is the first id above the refused low ids, 200 is one past the
  // client's own range, and 251 is unused.
  EXPECT_TRUE(dispatch(CreatePacket{33, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(dispatch(CreatePacket{200, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(dispatch(bullet(251)));
  EXPECT_EQ(take(), (Calls{"entity 3 id 33 by 5", "entity 3 id 200 by 5",
                           "fire 251 4 8 12 h 2748 p 291 v 107 own 5 shot 2 4"}));
}

TEST_F(GameEvents, AssignSetsOwnIdAndStatusClearsPending) {
  NetSetPlayerId(-1);
  // An assign moves the player id from -1 to 4 and passes the range on to the game.
  EXPECT_TRUE(dispatch(AssignPacket{4, 100, 200}));
  EXPECT_EQ(NetGetPlayerId(), 4);
  EXPECT_EQ(take(), (Calls{"range 100 200"}));
  // Only a pod status for this watched id clears the pending status; the status for pod 7 leaves
  // it set.
  game.watched = 8;
  SendStatusValue(1);
  EXPECT_TRUE(StatusPending());
  dispatch(PodStatusPacket{7, {}});
  EXPECT_TRUE(StatusPending());
  dispatch(PodStatusPacket{8, {}});
  EXPECT_FALSE(StatusPending());
}

TEST_F(GameEvents, SessionLogAndStall) {
  auto dir = std::filesystem::temp_directory_path() / "vorantis_session_log";
  std::filesystem::create_directories(dir);
  auto old = std::filesystem::current_path();
  // The log is opened by a relative name, so the test moves into a scratch directory and moves
  // back before deleting it.
  std::filesystem::current_path(dir);
  // Removes any log left from an earlier run, so the size counts only this test's packets.
  std::filesystem::remove("session.log");
  game.record = true;
  EXPECT_FALSE(NetReceiveStalled(10000));  // nothing received yet, clock at any value
  // Receipts are stamped with this tick, which makes tick 0 the base for the stall checks below.
  game.tick = 0;
  dispatch(std::vector<uint8_t>{30, 1, 0, 0, 0});
  dispatch(std::vector<uint8_t>{27, 1, 0, 2, 3, 0, 0, 0, 0});
  // Each dispatched packet adds its own length plus 8 bytes: a 5-byte and a 9-byte packet give 8 +
  // 5 + 8 + 9 = 30.
  EXPECT_EQ(std::filesystem::file_size("session.log"), 8u + 5 + 8 + 9);
  // Closes the log before the directory holding it is removed.
  CloseSessionLog();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);

  // With the last receipt at tick 0, a stall is first reported at 600. After that, 1199 is not a
  // stall and 1200 is, which is 600 after the first report.
  EXPECT_FALSE(NetReceiveStalled(599));
  EXPECT_TRUE(NetReceiveStalled(600));
  EXPECT_FALSE(NetReceiveStalled(1199));
  EXPECT_TRUE(NetReceiveStalled(1200));
}

// Lets a case table mix hand-written bytes with packets produced by the real writers.
template <typename Record>
std::vector<uint8_t> encode(Record r) {
  PacketBuffer b;
  WritePacket(b, r);
  return {b.Data(), b.Data() + b.Length()};
}

// The line numbers every CEVENT report has at the end, in order.
std::vector<int> reportLines(const std::string& log) {
  // This text comes before each report's number in `bug.lst`. `atoi` reads the digits that follow
  // and stops at the first character that is not a digit.
  const std::string head = " : GameClient\\vrshare\\cevent ";
  std::vector<int> lines;
  // The next search starts one past the last match, so each report is counted once, in log order.
  for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
    lines.push_back(std::atoi(log.c_str() + at + head.size()));
  return lines;
}

// Each report carries its own fixed line, whatever the build.
TEST_F(GameEvents, ReportsNameTheirLines) {
  // The test expects each case to produce exactly one report. The final `AckServer(-1, 0)` adds
  // one more, 394, at the end of the list.
  game.pods = {3, 5};
  game.observers = {6};
  const std::vector<uint8_t> robot = {1, 9, 1, 0, 0,    0, 1, 0, 0, 0, 2, 0, 0, 0, 3,   0,
                                      0, 0, 1, 2, 0xFD, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0xE4};
  const std::vector<uint8_t> shortRobot = {2, 9,    1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 2, 0,   1,
                                           2, 0xFD, 4, 5, 6, 7, 8, 9, 0,    0,    0, 0xE4};
  const std::vector<uint8_t> bullet = {9, 1, 0, 0,    0,    77,   2, 1, 0, 2,
                                       0, 3, 0, 0xBC, 0x23, 0x1A, 4, 0, 0, 0};
  // Returns a copy with one byte replaced. For example, `with(robot, 1, 6)` is the same robot
  // packet naming the observer 6 instead of 9.
  auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    int line;
  };
  const std::vector<Case> cases = {
      {robot, 643},
      {with(robot, 1, 6), 648},
      {shortRobot, 593},
      {with(shortRobot, 1, 6), 598},
      {{3, 5, 0, 0, 0, 1, 'x', 0, 2, 0}, 855},
      {{4, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 809},
      {{4, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 814},
      {{5, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 691},
      {encode(DestroyPacket{500, 1, 4}), 753},
      {encode(CreatePacket{1, 77, 50, 0, 0, 0, 0, 0, 0, 0, 0}), 942},
      {encode(CreatePacket{1, 3, 50, 0, 0, 0, 0, 0, 0, 0, 0}), 948},
      {bullet, 1044},
      {with(bullet, 5, 3), 1050},
      {encode(UpdatePacket{500, 0, 0, 0, 0, 0, 0, 0}), 1132},
      {encode(GuppyDestPacket{500, 0, 0, 0, 0}), 731},
      {encode(LogoutPacket{9, 1}), 788},
      {encode(ChatPacket{0xFFFFFFFEu, 0, "x"}), 908},
      {encode(TurretHintPacket{500, 0, 0}), 1159},
      {encode(JumpPacket{9, 0, 0, 0, 0, 0}), 712},
      {encode(JumpPacket{6, 0, 0, 0, 0, 0}), 717},
  };
  test_support::TempDir dir;
  auto old = std::filesystem::current_path();
  // `bug.lst` is written in the working directory, so the test moves into the temporary folder.
  // `debugLogReset` then starts a fresh log, and setting `gLogFile` turns it on.
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  std::vector<int> expected;
  for (const Case& c : cases) {
    dispatch(c.bytes);
    expected.push_back(c.line);
  }
  AckServer(-1, 0);
  expected.push_back(394);
  gLogFile = 0;
  // Turns logging off and shuts the log down before the file is read.
  debugLogShutdown();
  const std::string log = test_support::readText(dir / "bug.lst");
  std::filesystem::current_path(old);
  EXPECT_EQ(reportLines(log), expected) << log;
}

// Reports follow the client's debug flag as it is now; the packet log takes
// it up at the next NetGetPlayerId.
TEST_F(GameEvents, ReportsAndPacketLogFollowTheClientsDebugFlag) {
  // The debug flag is now `gLogFile` itself, so a change to it affects reports at once.
  SetDebugFlag(&gLogFile);
  test_support::TempDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 0;
  // The packet log takes the flag's value here, so it stays off until the next `NetGetPlayerId`
  // call.
  NetGetPlayerId();
  const std::vector<uint8_t> unknownDrop = {4, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  // With the flag off, the unknown drop adds neither a recorded call nor a log line.
  dispatch(unknownDrop);
  EXPECT_TRUE(take().empty());
  gLogFile = 1;  // switched on in the middle of the game
  // From here the report is recorded and logged (809). The first assign is still not written to
  // the packet log, because that log only takes up the flag at the `NetGetPlayerId` that follows.
  dispatch(unknownDrop);
  dispatch(AssignPacket{4, 100, 200});
  NetGetPlayerId();
  dispatch(AssignPacket{4, 100, 201});
  gLogFile = 0;
  debugLogShutdown();
  const std::string log = test_support::readText(dir / "bug.lst");
  std::filesystem::current_path(old);
  EXPECT_EQ(take(), (Calls{"report Got E_DROP_ROBOT [9] drop robot packet for robot not in my "
                           "simulation!!!",
                           "range 100 200", "range 100 201"}));
  EXPECT_EQ(reportLines(log), std::vector<int>{809}) << log;
  EXPECT_EQ(log.find("RECEIVED ASSIGN: 4 (100,200)"), std::string::npos) << log;
  EXPECT_NE(log.find("RECEIVED ASSIGN: 4 (100,201)"), std::string::npos) << log;
}

// The packet log names object types, and a destroy of a negative id counts
// among the ids below 33.
TEST_F(GameEvents, PacketLogLines) {
  test_support::TempDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  NetGetPlayerId();  // the packet log follows the debug flag from here
  game.pods = {5};
  // Id -2 counts among the ids below 33, so the log shows "Destroy Ack -2" and no "Ack
  // destruction" line.
  dispatch(DestroyPacket{0xFFFFFFFEu, 1, 9});
  SendDamage(7, 10, 50);
  SendObjectCreate(101, 108, 1, 2, 3, 4, 5, 6, 50, 7);
  dispatch(CreatePacket{102, 5, 60, 50, 0, 0, 0, 0, 0, 0, 9});
  gLogFile = 0;
  debugLogShutdown();
  const std::string log = test_support::readText(dir / "bug.lst");
  std::filesystem::current_path(old);
  const std::string type50 = TypeDisplayName(50), type60 = TypeDisplayName(60);
  EXPECT_NE(log.find("Destroy Ack -2\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Ack destruction"), std::string::npos) << log;
  EXPECT_NE(log.find("SENT DAMAGE TO: 7 OF TYPE: " + type50 + "\r\n"), std::string::npos) << log;
  EXPECT_NE(
      log.find("SENT OBJECT CREATE ID:101 TYPE: " + std::string(TypeDisplayName(108)) +
               " (1,2,3) (v4,h5,p6) (bt:" + type50 + ") v:" + TypeDisplayName(7) + " (7)\r\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("RECEVIED CREATE(ENTITY): " + type60 +
                     " SYSID:102 (0,0,0,0,0,0) OWN:5,BT:" + type50 + ",VALUE1:9\r\n"),
            std::string::npos)
      << log;
  // Makes sure type 50 has a real display name, so the searches above test names and not plain
  // numbers.
  EXPECT_NE(type50, "50");
}

// The pods' and the delivery request's senders: what the player's pod sends
// arrives at another client as the same motion, and the requests go out as
// their packets.
TEST_F(GameEvents, PodSendersCarryThePlayersStateAndRequests) {
  // The pod's fields are chosen so that each one can be found again in the motion call after a
  // round trip through the real sender and dispatcher.
  Robot pod;
  pod.position = {1000, -200, 3000};
  pod.heading = 1024;
  pod.pitch = -32;
  pod.turretHeading = 64;
  pod.turretPitch = 16;
  pod.speed = 100;
  pod.velocity[1] = -40;
  pod.status = 0x20;
  PodSenders pods;
  DeliverySenders deliveries;

  pods.SendPlayerState(pod);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].second);
  // The packet names the sender's own id 3, so that id must be a known pod for the dispatch to
  // succeed.
  game.pods.insert(3);
  ASSERT_TRUE(dispatch(sent[0].first));
  const Calls calls = take();
  ASSERT_EQ(calls.size(), 1u);
  // `rfind` with position 0 acts as a starts-with check, because the part after "t" varies from
  // run to run. The pitch -32 comes back as 4064, which is 4096 - 32.
  EXPECT_EQ(calls[0].rfind("motion 3 1000 -200 3000 s 1024 4064 64 16 1088 100 40 0 t ", 0), 0u)
      << calls[0];
  // The status 0x20 comes back as 32, after "b".
  EXPECT_NE(calls[0].find(" b 32 "), std::string::npos) << calls[0];

  sent.clear();
  EXPECT_FALSE(StatusPending());
  // Five requests are sent in order and their packets are checked by position; all of them must be
  // reliable.
  pods.SendWatchedSetting(4);
  deliveries.SendRequestToServer(20, WorldPoint{5, 0, 6});
  pods.SendAction(pod, 7, 2);
  pods.SendJump(pod);
  pods.SendDestroyAck(12);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].first, (std::vector<uint8_t>{33, 4, 0, 0, 0}));
  EXPECT_TRUE(StatusPending());
  // The delivery request goes out as an action packet from player 3, in the same layout as the
  // `SendAction` packet at the top of the file.
  EXPECT_EQ(sent[1].first, (std::vector<uint8_t>{5, 3, 0, 0, 0, 9, 0, 0, 0, 20, 0, 0, 0}));
  EXPECT_EQ(sent[2].first, (std::vector<uint8_t>{5, 3, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(sent[3].first[0], 32);
  EXPECT_EQ(sent[4].first[0], 37);
  for (const auto& packet : sent) EXPECT_TRUE(packet.second);

  // The bay packets and the explosion, with bays out of a byte's reach
  // never sent.
  sent.clear();
  pods.SendEject(pod, 3);
  pods.SendUseModBay(pod, 9);
  pods.SendExplosion(pod, E_VORANPOD, WorldPoint{1000, -200, 3000});
  pods.SendEject(pod, 10);
  pods.SendUseModBay(pod, -1);
  // Of the five calls, eject bay 10 and mod bay -1 produce nothing, which leaves three packets.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].first, (std::vector<uint8_t>{14, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sent[1].first, (std::vector<uint8_t>{15, 9}));
  EXPECT_EQ(sent[2].first, (std::vector<uint8_t>{16, E_VORANPOD, 0, 0, 0, 0xE8, 0x03, 0, 0, 0x38,
                                                 0xFF, 0xFF, 0xFF, 0xB8, 0x0B, 0, 0}));
  for (const auto& packet : sent) EXPECT_TRUE(packet.second);

  // Single player: the pods send nothing.
  sent.clear();
  // With multiplayer off, every pod and delivery sender sends nothing, including the player state.
  SetMultiplayer(false);
  pods.SendEject(pod, 3);
  pods.SendUseModBay(pod, 3);
  pods.SendExplosion(pod, E_VORANPOD, WorldPoint{1000, -200, 3000});
  pods.SendPlayerState(pod);
  pods.SendWatchedSetting(5);
  deliveries.SendRequestToServer(20, WorldPoint{5, 0, 6});
  EXPECT_TRUE(sent.empty());
}

TEST_F(GameEvents, WorldAnnouncementsReachTheServerOnceInstalled) {
  // After installation, `Net::AnnounceCreate`, `Net::AnnounceUpdate` and `Net::AckServer` reach
  // the server as packets of types 8, 10 and 37, all sent reliably.
  InstallPodSenders();
  Net::AnnounceCreate(40, 60, 1, 2, 3, 4, 5, 6, 7, 0x80000001u);
  Net::AnnounceUpdate(40, 1, 2, 3, 4, 5, 6, 8);
  Net::AckServer(9, 800);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].first[0], 8);
  EXPECT_EQ(sent[1].first[0], 10);
  EXPECT_EQ(sent[2].first, (std::vector<uint8_t>{37, 9, 0x20, 3, 0, 0}));
  for (const auto& packet : sent) EXPECT_TRUE(packet.second);

  // Single player: the guards hold.
  sent.clear();
  SetMultiplayer(false);
  Net::AnnounceCreate(40, 60, 1, 2, 3, 4, 5, 6, 7, 0);
  EXPECT_TRUE(sent.empty());

  // Clears the installed globals so that later tests do not reach this test's senders through
  // them.
  InstallNetAnnounce(nullptr);
  setPodServices(nullptr);
  setDeliveryServices(nullptr);
}

}  // namespace
