#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/conn.h"
#include "tests/client/net/net_fixture.h"

namespace {

// One parse expectation; host and port are compared only when ok is true.
struct AddressCase {
  const char* text;
  bool ok;
  bool stream;
  const char* host;
  const char* port;
};

TEST(NetAddress, Parses) {
  // Hosts of 63 and 64 characters sit on either side of the length limit: 63 parses, 64 is
  // refused.
  const std::string host63(63, 'h');
  const std::string host64(64, 'h');
  const std::string with63 = "udp://" + host63 + ":1";
  const std::string with64 = "udp://" + host64 + ":1";
  // Only the lowercase udp and tcp schemes are accepted and tcp sets stream; the port may be a
  // service name, while the double slash and the port itself are both required.
  const AddressCase cases[] = {
      {"udp://10.0.0.1:5000", true, false, "10.0.0.1", "5000"},
      {"tcp://game.example:7777", true, true, "game.example", "7777"},
      {"udp://host:domain", true, false, "host", "domain"},
      {with63.c_str(), true, false, host63.c_str(), "1"},
      {with64.c_str(), false, false, "", ""},
      {"http://10.0.0.1:5000", false, false, "", ""},
      {"UDP://10.0.0.1:5000", false, false, "", ""},
      {"udp://10.0.0.1", false, false, "", ""},
      {"udp:/10.0.0.1:5000", false, false, "", ""},
      {"", false, false, "", ""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = parseNetAddress(c.text);
    // ASSERT ends the loop on a wrong outcome, so an absent value is never dereferenced below.
    ASSERT_EQ(address.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(address->stream, c.stream);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

class TransTest : public NetFixture {};

TEST_F(TransTest, CreateFailuresSetTheirTexts) {
  const std::string longHost = "udp://" + std::string(64, 'h') + ":5000";
  // Each failure leaves its own text in NetErrorText, which is checked right after the call.
  const struct {
    const char* address;
    const char* local;
    const char* text;
  } cases[] = {
      {"ftp://127.0.0.1:5000", nullptr, "Bad address specified."},
      {"udp://127.0.0.1", nullptr, "Bad address specified."},
      {longHost.c_str(), nullptr, "Bad address specified."},
      {"udp://127.0.0.1:0", nullptr, "Failed to create socket."},
      {"udp://127.0.0.1:99999", nullptr, "Failed to create socket."},
      {"udp://127.0.0.1:5000", "udp://127.0.0.1", "Bad address specified."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Ports 0 and 99999 get past parsing but fail at socket creation, while a local address
    // without a port fails parsing just like a remote one.
    EXPECT_EQ(TRANS::Create(c.address, c.local), nullptr);
    EXPECT_STREQ(NetErrorText(), c.text);
  }
  // A port someone holds without sharing it.
  platform::net::Socket holder = platform::net::openSocket(platform::net::SocketKind::kDatagram);
  ASSERT_TRUE(platform::net::bindSocket(holder, {0x7F000001u, 0}));
  const std::string taken =
      "udp://127.0.0.1:" + std::to_string(platform::net::localAddress(holder)->port);
  // The taken local port gives a bind failure, with a text distinct from the parse and socket
  // ones.
  EXPECT_EQ(TRANS::Create("udp://127.0.0.1:5000", taken.c_str()), nullptr);
  EXPECT_STREQ(NetErrorText(), "Failed bind.");
  platform::net::closeSocket(holder);

  // CONN::Create reports the same parse failure through its own error text.
  EXPECT_EQ(CONN::Create("udp://127.0.0.1", "alpha"), nullptr);
  EXPECT_STREQ(CONN::ErrorText(), "Bad address specified.");
}

TEST_F(TransTest, CreatesADatagramTransportToThePeer) {
  TRANS* trans = TRANS::Create("udp://127.0.0.1:5000", nullptr);
  ASSERT_NE(trans, nullptr) << NetErrorText();
  bool connected = false;
  // A datagram transport made towards a peer reports itself connected and in state 2 straight
  // away.
  EXPECT_EQ(trans->AddressText(&connected), "udp://127.0.0.1:5000");
  EXPECT_TRUE(connected);
  EXPECT_EQ(trans->State(), 2);
  TRANS::Destroy(trans);
}

// 100 bytes go out at time 0 and 10 more at 1000, so the second send closes the first second of
// traffic; Destroy then prints both meters, and In, which saw nothing, still shows its unset
// average of -1.
TEST_F(TransTest, DestroyLogsBothMeters) {
  auto [a, b] = sim.pair();
  const uint8_t bytes[100] = {};
  ASSERT_EQ(a->Send(bytes, 100), 0);
  clock.set(1000);
  ASSERT_EQ(a->Send(bytes, 10), 0);
  ::testing::internal::CaptureStderr();
  TRANS::Destroy(a);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "NetStats:\nIn: Cur: 0  Ave: -1.000000  Max: 0\n"
            "Out: Cur: 100  Ave: 100.000000  Max: 100\n");
  TRANS::Destroy(b);
}

// The fixture's SetUp has already started the library, so this second start returns false.
TEST_F(TransTest, SecondStartIsRefused) { EXPECT_FALSE(NetLibraryStart()); }

TEST_F(TransTest, RepeatingTimerFiresOnItsPeriod) {
  static std::vector<uint32_t> fired;
  fired.clear();
  // A captureless lambda records into a static vector; the final true makes the timer repeat.
  const int32_t id = NetStartTimer(500, [](int32_t, void*) { fired.push_back(NetTime()); }, nullptr, true);
  ASSERT_GT(id, 0);
  // 499 is one short of due and 999 lies between periods, so the timer fires once at each of 500,
  // 1000 and 1500 and at no other time.
  for (uint32_t t : {499u, 500u, 999u, 1000u, 1500u}) {
    clock.set(t);
    NetRunTimers();
  }
  EXPECT_EQ(fired, (std::vector<uint32_t>{500, 1000, 1500}));
  // Stopping returns the context given at start, null here, and leaves no timer in the queue.
  EXPECT_EQ(NetStopTimer(id), nullptr);  // its context
  EXPECT_EQ(NetTimerCount(), 0u);
}

TEST_F(TransTest, TimerStoppedInItsOwnCallbackDoesNotFireAgain) {
  static int calls = 0;
  calls = 0;
  // The callback stops its own id while it runs; ten due periods then give a single call, so the
  // repeat is not put back afterwards.
  NetStartTimer(100, [](int32_t id, void*) { ++calls; NetStopTimer(id); }, nullptr, true);
  for (uint32_t t = 100; t <= 1000; t += 100) {
    clock.set(t);
    NetRunTimers();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(NetTimerCount(), 0u);
}

TEST_F(TransTest, EqualDueTimesFireInTheOrderStarted) {
  static std::string order;
  order.clear();
  // Each timer appends its context string, so order spells out the firing sequence.
  auto note = [](int32_t, void* context) { order += static_cast<const char*>(context); };
  NetStartTimer(100, note, const_cast<char*>("a"), false);
  NetStartTimer(50, note, const_cast<char*>("x"), false);
  NetStartTimer(100, note, const_cast<char*>("b"), false);
  NetStartTimer(100, note, const_cast<char*>("c"), false);
  clock.set(100);
  NetRunTimers();
  // x, due at 50, comes first; the three due at 100 follow in the order they were started.
  EXPECT_EQ(order, "xabc");
}

TEST_F(TransTest, TimersRunAcrossTheClockWrap) {
  static int calls = 0;
  calls = 0;
  // 256 ms before the 32-bit clock wraps: the 50 ms timer falls due at 0xFFFFFF32 and the 500 ms
  // one at 0xF4 after the wrap.
  clock.set(0xFFFFFF00u);
  NetStartTimer(500, [](int32_t, void*) { ++calls; }, nullptr, false);
  NetStartTimer(50, [](int32_t, void*) { calls += 100; }, nullptr, false);
  clock.set(0xFFFFFFFFu);
  NetRunTimers();
  // Only the 50 ms timer has fired; the other, due at 0xF4, must not count as past just because
  // 0xF4 is numerically smaller than 0xFFFFFFFF.
  EXPECT_EQ(calls, 100);
  // One millisecond short of the wrapped due time, so nothing new fires.
  clock.set(0xF3u);
  NetRunTimers();
  EXPECT_EQ(calls, 100);
  clock.set(0xF4u);
  NetRunTimers();
  EXPECT_EQ(calls, 101);
}

// Each update passes a byte count and a time in ms; a second's total appears only once a later
// update closes that second.
TEST(TrafficMeter, AverageStartsAtTheFirstSecondWithTraffic) {
  TrafficMeter meter;
  meter.update(0, 100);
  meter.update(0, 1100);  // a silent second closes
  EXPECT_EQ(meter.text(), "Cur: 0  Ave: -1.000000  Max: 0");
  meter.update(300, 1200);
  meter.update(100, 1900);
  EXPECT_EQ(meter.text(), "Cur: 0  Ave: -1.000000  Max: 0");
  meter.update(50, 2000);
  // The 300 and 100 bytes sent during the second that began at 1100 close at 2000 as 400, which
  // also starts the average.
  EXPECT_EQ(meter.text(), "Cur: 400  Ave: 400.000000  Max: 400");
  meter.update(0, 4000);
  // The 50 bytes at 2000 close as the next second; 365 equals 0.9 × 400 + 0.1 × 50, and the
  // maximum stays 400.
  EXPECT_EQ(meter.text(), "Cur: 50  Ave: 365.000000  Max: 400");
}

// Runs without a fixture, so the library is stopped at first, and reading NetNow must not start
// it.
TEST(NetClockTest, ReadingTheClockBeforeTheStartLeavesTheStartToItsOwner) {
  ASSERT_FALSE(NetLibraryStarted());
  const uint32_t early = NetNow();
  EXPECT_FALSE(NetLibraryStarted());
  ASSERT_TRUE(NetLibraryStart());
  // The default clock keeps running across the start.
  EXPECT_GE(NetNow(), early);
  NetLibraryShutdown();
  EXPECT_GE(NetNow(), early);
  EXPECT_FALSE(NetLibraryStarted());
}

// Real sockets on 127.0.0.1, the real clock and poll().
class TransLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NetLibraryStart()); }
  void TearDown() override { NetLibraryShutdown(); }
};

// The server learns its peer from what it receives, so the client speaks first before any reply
// can come back.
TEST_F(TransLoopbackTest, ReceiveDropsWhatDoesNotFitAndKeepsTheTransport) {
  TRANS* server = TRANS::CreateListening("udp://127.0.0.1:0");
  ASSERT_NE(server, nullptr) << NetErrorText();
  const std::string address = "udp://127.0.0.1:" + std::to_string(server->LocalPort());
  TRANS* client = TRANS::Create(address.c_str(), nullptr);
  ASSERT_NE(client, nullptr) << NetErrorText();

  // 350 bytes: the 600-byte datagram cannot fit and is dropped, while the 40-byte one after it is
  // delivered.
  uint8_t buffer[350];
  // Nothing has arrived yet: Receive returns 0 and the transport stays in state 2.
  EXPECT_EQ(client->Receive(buffer, sizeof buffer), 0);
  EXPECT_EQ(client->State(), 2);

  // The server learns its peer from the first datagram.
  const uint8_t hello[3] = {'h', 'i', 0};
  ASSERT_EQ(client->Send(hello, 3), 0);
  TRANS* list[2] = {server, nullptr};
  // The list ends with nullptr; exactly one ready transport is expected.
  ASSERT_EQ(TRANS::Wait(2000, list), 1);
  ASSERT_EQ(server->Receive(buffer, sizeof buffer), 3);

  std::vector<uint8_t> big(600, 7), small(40, 9);
  ASSERT_EQ(server->Send(big.data(), 600), 0);
  ASSERT_EQ(server->Send(small.data(), 40), 0);
  list[0] = client;
  ASSERT_EQ(TRANS::Wait(2000, list), 1);
  EXPECT_EQ(client->Receive(buffer, sizeof buffer), 40);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(client->Receive(buffer, sizeof buffer), 0);
  EXPECT_EQ(client->State(), 2);
  // The incoming meter's current count holds only the delivered 40 bytes, not the dropped 600.
  EXPECT_EQ(client->Incoming().current, 40u);
}

// On a connected UDP socket, a send to a closed port can make a later receive fail with a refusal;
// three rounds show Receive still returns 0 and the state stays 2.
TEST_F(TransLoopbackTest, ClosedPeerPortIsNothingWaiting) {
  TRANS* gone = TRANS::CreateListening("udp://127.0.0.1:0");
  ASSERT_NE(gone, nullptr);
  const std::string address = "udp://127.0.0.1:" + std::to_string(gone->LocalPort());
  TRANS::Destroy(gone);
  TRANS* client = TRANS::Create(address.c_str(), nullptr);
  ASSERT_NE(client, nullptr);
  const uint8_t byte = 1;
  uint8_t buffer[64];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(client->Send(&byte, 1), 0) << NetErrorText();
    TRANS* list[2] = {client, nullptr};
    // The wait's result is ignored, since whether a refusal wakes it depends on the system.
    TRANS::Wait(200, list);
    EXPECT_EQ(client->Receive(buffer, sizeof buffer), 0) << NetErrorText();
  }
  EXPECT_EQ(client->State(), 2);
}

}  // namespace
