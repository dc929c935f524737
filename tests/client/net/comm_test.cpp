/*
 * Tests the comm layer that runs over the fixture's client connection on a simulated network with
 * a settable clock. The fixture connects, routes the layer's shutdown reports and link-quality
 * values into its own fields, points the play time-out at a field that a test can change, and only
 * then attaches the client. Tests send packets from the server, move the clock and call
 * CommReceive. They check that silence ends the game once and within a bounded time-out, which
 * packet sizes get through, the bytes a logon sends, and the delivery-age, loss and quality
 * figures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/net/comm.h"
#include "client/net/game_events.h"
#include "tests/client/net/net_fixture.h"
#include "tests/client/net/recording_game.h"

namespace {

using namespace net;

class CommTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    connect();
    CommHooks hooks;
    // Each shutdown is recorded as one "reason / detail / line" string, so a whole report is
    // compared at once.
    hooks.shutdown = [this](const char* reason, const char* detail, int line) {
      ended.push_back(std::string(reason) + " / " + detail + " / " + std::to_string(line));
    };
    hooks.setLinkQuality = [this](int q) { quality = q; };
    hooks.game = &game;
    // The layer reads the time-out through this pointer, so a test that changes playTimeout after
    // set-up still takes effect.
    hooks.playTimeoutValue = &playTimeout;
    CommSetHooks(hooks);
    CommAttach(client);
    ResetGameEvents();
    SetMultiplayer(true);
  }
  void TearDown() override {
    CommShutdown();
    ResetGameEvents();
    NetFixture::TearDown();
  }
  void serverSends(std::vector<uint8_t> packet) {
    // Channel 0 is sent reliably, and the flush puts the packet on the simulated link at once.
    ASSERT_EQ(server->SendReliable(0, packet.data(), int32_t(packet.size())), 0);
    server->Flush();
  }
  // Receive calls until one handles a packet, time standing still.
  bool receiveOne() {
    // A packet may need several calls before one handles it. The cap of 50 keeps a lost packet
    // from hanging the test.
    for (int i = 0; i < 50; ++i)
      if (CommReceive()) return true;
    return false;
  }

  RecordingGame game;
  std::vector<std::string> ended;
  int quality = -1;
  int32_t playTimeout = 15;  // the game value, as a server's config line leaves it
};

TEST_F(CommTest, SilenceAfterPlayTimeoutEndsTheGame) {
  clock.set(10000);
  serverSends({30, 1, 0, 0, 0});
  ASSERT_TRUE(receiveOne());
  EXPECT_EQ(game.calls, (std::vector<std::string>{"time 1"}));
  // 25000 is exactly 15000 ms after the last packet, the 15 s time-out, and so the game does not
  // end yet. The game ends one millisecond later.
  clock.set(25000);
  EXPECT_FALSE(CommReceive());
  EXPECT_TRUE(ended.empty());
  clock.set(25001);
  serverGot.clear();
  EXPECT_FALSE(CommReceive());
  ASSERT_EQ(ended,
            (std::vector<std::string>{"Lost Connection to Client Server / Network timeout / 39"}));
  // Once the loss is reported, later receives report nothing more, so the list stays at one entry.
  EXPECT_FALSE(CommReceive());  // the connection is no longer used
  EXPECT_EQ(ended.size(), 1u);
  // The shutdown that follows still closes it: its transport's figures go
  // to the log.
  testing::internal::CaptureStderr();
  // Stderr is captured around the shutdown to show that the dropped connection is still closed and
  // its statistics still written.
  CommShutdown();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NetStats:"), std::string::npos);
}

// Whatever the server sets the play time-out to, a silent server is noticed:
// below 1 second the value would wrap round to weeks, and above what the
// millisecond clock counts it would wrap round too.
class CommTimeoutTest : public CommTest,
                        public testing::WithParamInterface<std::pair<int32_t, uint32_t>> {};

TEST_P(CommTimeoutTest, SilenceEndsTheGameWithinTheBoundedTimeout) {
  const auto [value, limitMs] = GetParam();
  clock.set(10000);
  serverSends({30, 1, 0, 0, 0});
  ASSERT_TRUE(receiveOne());
  playTimeout = value;
  // limitMs is the bounded time-out in milliseconds. Silence of exactly that long is tolerated,
  // and one millisecond more ends the game.
  clock.set(10000 + limitMs);
  EXPECT_FALSE(CommReceive());
  EXPECT_TRUE(ended.empty());
  clock.set(10000 + limitMs + 1);
  EXPECT_FALSE(CommReceive());
  EXPECT_EQ(ended,
            (std::vector<std::string>{"Lost Connection to Client Server / Network timeout / 39"}));
}

// Values of 1 or below give 1000 ms, and 15 gives 15000. 600 and 601 show no cap near ten minutes.
// INT32_MAX gives 4294967 s × 1000 = 4294967000 ms, the largest whole-second count that fits in 32
// bits.
const std::pair<int32_t, uint32_t> kTimeouts[] = {
    {-5, 1000},      {0, 1000},       {INT32_MIN, 1000}, {1, 1000},
    {15, 15000},     {600, 600000},   {601, 601000},     {INT32_MAX, 4294967000u}};
INSTANTIATE_TEST_SUITE_P(PlayTimeouts, CommTimeoutTest, testing::ValuesIn(kTimeouts));

TEST_F(CommTest, LinkQualityGauge) {
  // Only these fixed results are checked here: 50 for the first set of figures, and 100 for the
  // second, whose raw value of 109 is capped.
  EXPECT_EQ(LinkQualityGauge(700, 100, 0, 0), 50);
  EXPECT_EQ(LinkQualityGauge(150, 1000, 2, 1), 100);  // 109, capped
  // The poll reports through the setLinkQuality hook. Only the 0 to 100 range is checked.
  NetPollWithQuality();
  EXPECT_GE(quality, 0);
  EXPECT_LE(quality, 100);
}

TEST_F(CommTest, StatsGiveTheAgeOfTheLastDelivery) {
  clock.set(60000);
  serverSends({30, 1, 0, 0, 0});
  ASSERT_TRUE(receiveOne());
  int32_t srtt = 0, in = -1, peer = -1;
  uint32_t since = 12345;
  CommGetStats(&srtt, &since, &in, &peer);
  // Right after a delivery, its age is 0 and both loss figures are 0.
  EXPECT_EQ(since, 0u);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(peer, 0);
  NetPollWithQuality();
  const int fresh = quality;
  EXPECT_LT(fresh, 100);
  clock.set(60700);
  CommGetStats(nullptr, &since, nullptr, nullptr);
  EXPECT_EQ(since, 700u);
  NetPollWithQuality();
  // At an age of 700 ms the gauge rises by (700 - 500) / 5 = 40 over the fresh value, capped at
  // 100, so only the age past 500 ms counts.
  EXPECT_EQ(quality, std::min(100, fresh + (700 - 500) / 5));
}

TEST_F(CommTest, GaugeRisesWithLossOnTheWayIn) {
  // The existing comm session and connections are torn down, so the link can be rebuilt with
  // faults.
  CommShutdown();
  CONN::DestroyAll();
  LinkFaults lossy;
  lossy.lossPercent = 25;
  lossy.seed = 7;
  // The lossy settings go in the third place, the server-to-client direction, so the loss falls on
  // packets coming in.
  connect({}, {}, lossy);
  CommAttach(client);
  int32_t in = 0;
  uint32_t since = 0;
  // 400 packets go out 20 ms apart. The client drains each one, and the server is serviced so that
  // acknowledgements flow back.
  for (int i = 0; i < 400; ++i) {
    serverSends({30, 1, 0, 0, 0});
    clock.advance(20);
    while (CommReceive()) {
    }
    serviceConnection(server, 0, [](int32_t, std::span<const uint8_t>) {});
  }
  CommGetStats(nullptr, &since, &in, nullptr);
  // With 25 percent loss injected, the incoming loss figure must land between 10 and 40.
  EXPECT_GE(in, 10);
  EXPECT_LE(in, 40);
  NetPollWithQuality();
  // The gauge is at least three times the incoming loss figure, and the game is not ended by loss
  // alone.
  EXPECT_GE(quality, 3 * in);
  EXPECT_TRUE(ended.empty());
}

// A server may fill a datagram with one packet: up to 484 bytes arrive
// whole; a datagram longer than the format allows is dropped, and the
// packets after it still come.
TEST_F(CommTest, PacketsUpToWhatADatagramHoldsArrive) {
  // Packets of 324 to 484 bytes arrive, 485 and 1024 are dropped, and the 40-byte packet after
  // them still comes.
  const size_t sizes[] = {324, 325, 350, 484, 485, 1024, 40};
  uint32_t sequence = 0;
  for (size_t size : sizes) {
    ChatPacket chat;
    chat.sender = 0xFFFFFFFFu;
    chat.text = "BIG" + std::to_string(size);
    // The chat packet adds 7 bytes around its text, so a text of size - 7 bytes makes the packet
    // exactly size bytes, as the assertion checks.
    chat.text.resize(size - 7, 'x');
    PacketBuffer b;
    WritePacket(b, chat);
    ASSERT_EQ(b.Length(), size);
    MessageBlock block;
    block.sequence = sequence++;
    block.data = std::span<const uint8_t>(b.Data(), b.Length());
    sim.inject(0, rawMessageDatagram(0, block));
  }
  for (int i = 0; i < 20; ++i) CommReceive();
  std::vector<std::string> got;
  // Each text is cut at its first 'x', so only the sender and the size tag are compared.
  for (const std::string& call : game.calls) got.push_back(call.substr(0, call.find('x')));
  EXPECT_EQ(got, (std::vector<std::string>{"chat -1 BIG324", "chat -1 BIG325", "chat -1 BIG350",
                                           "chat -1 BIG484", "chat -1 BIG40"}));
  EXPECT_TRUE(ended.empty());
}

TEST_F(CommTest, LogonLeavesAtOnce) {
  SendLogon("alpha");
  CONN* list[2] = {server, nullptr};
  // The server is polled at most five times. The logon must arrive without the client ever
  // flushing.
  for (int i = 0; i < 5 && serverGot.empty(); ++i) {
    CONN::PollAll(0, list);
    while (server->HasDeliverable()) {
      uint8_t buf[1024];
      int32_t ch;
      int32_t n = server->RecieveNext(&ch, buf, sizeof buf);
      serverGot.emplace_back(reinterpret_cast<char*>(buf), size_t(n));
    }
  }
  ASSERT_EQ(serverGot.size(), 1u);
  // The expected bytes hold zeros inside them, so the string is built with an explicit length of
  // 11.
  EXPECT_EQ(serverGot[0], std::string("\0alpha\0\x11\0\0\0", 11));
}

TEST_F(CommTest, ClosedConnectionFailsReceive) {
  client->Close();
  EXPECT_FALSE(CommReceive());
  EXPECT_EQ(ended,
            (std::vector<std::string>{"Lost Connection to Client Server / Failed receive / 48"}));
}

TEST_F(CommTest, AnUnreliablePacketFindingItsSlotHeldEndsTheGame) {
  // Stopping the pump means the server never acknowledges, and the reliable sends fill every slot
  // in the window. The robot-state send that follows then cannot send, which ends the game with a
  // send failure.
  NetSetPlayerId(2);
  // Fill the window with reliable messages the server never acknowledges.
  sim.setPump(nullptr);
  const Channel& ch = client->ChannelAt(0);
  uint8_t one = 1;
  for (uint32_t i = 0; i < ch.window; ++i) ASSERT_EQ(client->SendReliable(0, &one, 1), 0);
  SendRobotState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ended,
            (std::vector<std::string>{"Lost Connection To Client Server / Failed send / 111"}));
}

}  // namespace
