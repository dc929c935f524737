/*
 * Tests CONN, the connection that carries reliable and unreliable messages on channels over a
 * simulated datagram network driven by a fake clock. The fixture's connect builds a client and a
 * server with optional accept options and link faults. Its runFor and the timer calls move the
 * clock and poll both sides. Taps on the simulator can parse each outgoing datagram back into
 * blocks through Datagram::Parse, so tests check what went on the wire as well as what got
 * delivered. The cases cover the handshake, transfer over faulty and compressed links, the resend
 * limit, window and queue limits, duplicates, flush triggers, the debug dump and close.
 */
#include "client/net/conn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/client/net/net_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ConnTest : public NetFixture {};

// Every block of the datagrams a side sends, read back.
struct BlockLog : DatagramSink {
  // Every channel is accepted, so a logged datagram is never rejected on channel grounds.
  bool ChannelExists(uint16_t) const override { return true; }
  void OnAllowedRate(int32_t) override {}
  void OnMessage(const MessageBlock& b) override {
    messages.push_back(b);
    texts.emplace_back(b.data.begin(), b.data.end());
  }
  void OnAcknowledgement(uint16_t, uint32_t sequence) override { acks.push_back(sequence); }
  std::vector<MessageBlock> messages;
  std::vector<std::string> texts;
  std::vector<uint32_t> acks;
  int datagrams = 0;
};

void logDatagrams(SimNetwork& sim, int side, BlockLog& log) {
  // The tap holds log by reference, so log must outlive any datagram the simulator still sends.
  // Only datagrams from the given side are counted and parsed.
  sim.setTap([&log, side](int from, std::span<const uint8_t> bytes) {
    if (from != side) return;
    ++log.datagrams;
    Datagram reader;
    reader.Parse(bytes.data(), static_cast<int>(bytes.size()), log);
  });
}

// The bytes are copied without the terminating zero.
Bytes message(const char* text) { return Bytes(text, text + std::strlen(text)); }

TEST_F(ConnTest, NoReplyTimesOutAfter81RequestsAnd401Waits) {
  auto [a, b] = sim.pair();
  (void)b;
  int requests = 0;
  sim.setTap([&](int from, std::span<const uint8_t> bytes) {
    // Only 64-byte datagrams from the client whose zero-terminated text is "alpha" count as
    // requests.
    if (from == 0 && bytes.size() == CONN::kRequestSize && std::string(reinterpret_cast<const char*>(bytes.data())) == "alpha")
      ++requests;
  });
  EXPECT_EQ(CONN::CreateOn(a, "alpha"), nullptr);
  EXPECT_STREQ(CONN::ErrorText(), "Connection timed out");
  EXPECT_EQ(requests, 81);
  // The counts fit 100 ms waits with one request per five of them: 401 × 100 = 40100 ms, and 1 +
  // 400 / 5 = 81 requests.
  EXPECT_EQ(sim.waits(), 401u);
  EXPECT_EQ(clock.milliseconds(), 40100u);
}

TEST_F(ConnTest, OddRepliesAreIgnored) {
  auto [a, b] = sim.pair();
  // Each request is answered by the next reply in turn; only the last is sound.
  const std::vector<Bytes> replies = {
      replyBytes("alpha", 1, 8, 83),   replyBytes("alpha", 1, 8, 85), replyBytes("beta", 1, 8),
      replyBytes("alpha", 1, 0),       replyBytes("alpha", 0, 8),     replyBytes("alpha", 65, 8),
      replyBytes("alpha", 1, 1025),    replyBytes("alpha", 2, 16),
  };
  size_t next = 0;
  // The pump drains the server side and answers each request with the next reply in the list. The
  // connection is accepted only once the list is used up.
  sim.setPump([&, b = b] {
    uint8_t buffer[2048];
    while (b->Receive(buffer, sizeof buffer) > 0)
      if (next < replies.size()) sim.inject(0, replies[next++]);
  });
  client = CONN::CreateOn(a, "alpha");
  ASSERT_NE(client, nullptr) << CONN::ErrorText();
  EXPECT_EQ(next, replies.size());
  // The accepted reply set two channels and a window of 16 on channel 1.
  EXPECT_EQ(client->ChannelCount(), 2);
  EXPECT_EQ(client->ChannelAt(1).window, 16u);
}

TEST_F(ConnTest, RequestNamesAreComparedWithinTheirBlock) {
  auto [a, b] = sim.pair();
  server = CONN::AcceptOn(b, "alpha", AcceptOptions{});
  pumpServer(server);
  int replies = 0;
  sim.setTap([&](int from, std::span<const uint8_t>) { replies += from == 1 ? 1 : 0; });
  // A request with no terminator in its 64 bytes names nobody.
  Bytes request(CONN::kRequestSize, 'a');
  std::memcpy(request.data(), "alpha", 5);
  sim.inject(1, request);
  CONN* list[2] = {server, nullptr};
  CONN::PollAll(0, list);
  EXPECT_EQ(server->State(), CONN::kStateWaiting);
  EXPECT_EQ(replies, 0);
  // A zero at index 5 makes the block read "alpha", and the server now replies.
  request[5] = 0;
  sim.inject(1, request);
  list[0] = server;
  CONN::PollAll(0, list);
  EXPECT_EQ(replies, 1);
}

struct TransferCase {
  const char* name;
  bool compress;
  LinkFaults toServer;
  LinkFaults toClient;
  bool noise = false;  // message bytes that do not compress
};

class ConnTransferTest : public NetFixture, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(ConnTransferTest, ReliableMessagesArriveOnceAndInOrder) {
  const TransferCase& c = GetParam();
  AcceptOptions options;
  options.window = 32;
  options.compressOutgoing = options.expandIncoming = c.compress;
  connect(options, c.toServer, c.toClient);
  constexpr int kCount = 3000;
  int sent = 0;
  char text[128];
  uint32_t noise = 1;
  // The loop ends when all messages have arrived or after 2,000,000 simulated ms, which keeps a
  // stalled link from hanging the test.
  while (serverGot.size() < kCount && clock.milliseconds() < 2000000) {
    // At most 50 messages are kept queued, below the queue cap.
    while (sent < kCount && client->Queued() < 50) {
      // Lengths from 1 to 90 bytes, text-like like game packets.
      int length = std::snprintf(text, sizeof text, "%d:%.*s", sent, sent % 85,
                                 "the quick brown fox jumps over the lazy dog and then some "
                                 "more words to pad this line out");
      if (c.noise) {
        // The linear congruential step fills the message out to 110 bytes with the high bits of
        // its state, giving bytes that the compression cannot shrink.
        for (int k = length; k < 110; ++k) {
          noise = noise * 214013u + 2531011u;
          text[k] = static_cast<char>(noise >> 16);
        }
        length = 110;
      }
      ASSERT_EQ(client->SendReliable(0, reinterpret_cast<uint8_t*>(text), length), 0);
      ++sent;
    }
    runFor(10);
    ASSERT_NE(client->State(), CONN::kStateClosed) << CONN::ErrorText();
  }
  ASSERT_EQ(serverGot.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    int n = -1;
    ASSERT_EQ(std::sscanf(serverGot[static_cast<size_t>(i)].c_str(), "%d:", &n), 1);
    // The server must see the messages in the order they were sent, each number exactly once.
    ASSERT_EQ(n, i);
  }
  // No datagram, compressed or not, may exceed CONN::kMaxDatagram.
  EXPECT_LE(sim.largestDatagram(), static_cast<size_t>(CONN::kMaxDatagram));
  // The server measured more than the starting 2000 bytes/s and said so.
  EXPECT_GT(client->AllowedRate(), 2000);
  int32_t srtt = 0, incomingLoss = -1, peerLoss = -1;
  uint32_t lastDelivery = 0;
  server->GetStats(nullptr, &lastDelivery, &incomingLoss, nullptr);
  EXPECT_GT(lastDelivery, 0u);
  client->GetStats(&srtt, nullptr, nullptr, &peerLoss);
  EXPECT_LT(srtt, 1000);
  // Only loss on the client-to-server direction forces resends and shows up as incoming loss at
  // the server.
  if (c.toServer.lossPercent > 0) {
    // Datagrams overtaken on the way count as missed too.
    EXPECT_GT(client->TotalResends(), 0u);
    EXPECT_GT(incomingLoss, 0);
    EXPECT_GT(peerLoss, 0);
  } else {
    EXPECT_EQ(incomingLoss, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, ConnTransferTest,
    ::testing::Values(TransferCase{"clean", false, {}, {}},
                      TransferCase{"faulty", false, {10, 5, 10, 20, 10, 3}, {10, 5, 10, 20, 10, 4}},
                      TransferCase{"faultyCompressed", true, {10, 5, 10, 20, 10, 5},
                                   {10, 5, 10, 20, 10, 6}},
                      TransferCase{"noiseCompressed", true, {5, 0, 0, 0, 0, 7}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnTest, CodedConnectionOutlastsRepeatedRepliesAndOversizedDatagrams) {
  AcceptOptions options;
  options.compressOutgoing = options.expandIncoming = true;
  connect(options);
  // The server repeats its reply until it hears from the client.
  runFor(2000);
  EXPECT_EQ(server->State(), CONN::kStateWaiting);
  EXPECT_EQ(client->State(), CONN::kStateConnected);
  // A coded datagram that expands past 510 bytes is dropped.
  Bytes plain(600, 'z');
  Bytes coded(2048);
  CompressHuff huff;
  // 600 identical bytes are compressed and delivered to the client. Expanded, they would pass 510
  // bytes, so the client drops them and keeps its connection.
  coded.resize(static_cast<size_t>(huff.Compress(plain.data(), coded.data(), 600, 2048)));
  sim.inject(0, coded);
  runFor(100);
  EXPECT_EQ(client->State(), CONN::kStateConnected);
  const Bytes m = message("still here");
  ASSERT_EQ(client->SendReliable(0, m.data(), static_cast<int32_t>(m.size())), 0);
  runFor(500);
  // A real message afterwards still arrives, and it moves the server to connected.
  EXPECT_EQ(serverGot, std::vector<std::string>{"still here"});
  EXPECT_EQ(server->State(), CONN::kStateConnected);
}

TEST_F(ConnTest, ResendsCloseTheConnectionOnlyAfter250) {
  connect();
  sim.setPump(nullptr);
  // With the server destroyed and the pump stopped, nothing is ever acknowledged, and only the
  // timers run.
  CONN::Destroy(server);  // nothing is acknowledged
  const Bytes m = message("hello");
  ASSERT_EQ(client->SendReliable(0, m.data(), 5), 0);
  const ConnSlot& slot = client->ChannelAt(0).send[0];
  while (slot.held && slot.resendCount < 3) {
    clock.advance(100);
    NetRunTimers();
  }
  // Three resends leave the connection open. It closes only when the count reaches 251, after
  // which no timers remain and sends fail.
  EXPECT_EQ(slot.resendCount, 3);
  EXPECT_EQ(client->State(), CONN::kStateConnected);
  while (client->State() != CONN::kStateClosed && clock.milliseconds() < 1000000) {
    clock.advance(100);
    NetRunTimers();
  }
  EXPECT_EQ(client->State(), CONN::kStateClosed);
  EXPECT_EQ(slot.resendCount, 251);
  EXPECT_STREQ(CONN::ErrorText(), "Too many resends");
  EXPECT_EQ(NetTimerCount(), 0u);
  EXPECT_EQ(client->SendReliable(0, m.data(), 5), -1);
}

TEST_F(ConnTest, FullWindowQueuesReliableAndRefusesOrDropsUnreliable) {
  AcceptOptions options;
  options.window = 8;
  connect(options);
  sim.setPump(nullptr);
  const Bytes m = message("m");
  // Eight reliable sends fill the window of 8, so none is queued.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(client->SendReliable(0, m.data(), 1), 0);
  EXPECT_EQ(client->Queued(), 0u);
  // Sequence number 8 would go into slot 0, still held by message 0.
  EXPECT_EQ(client->Send(0, m.data(), 1), -1);
  EXPECT_STREQ(CONN::ErrorText(), "Can't send: Out of buffer");
  ASSERT_EQ(client->SendReliable(0, m.data(), 1), 0);
  EXPECT_EQ(client->Queued(), 1u);
  client->Flush();
  const uint64_t before = sim.datagrams();
  const uint32_t unreliable = client->UnreliableSent();
  // With reliable messages queued, an unreliable send returns 0 but nothing goes out and the
  // unreliable count does not move.
  EXPECT_EQ(client->Send(0, m.data(), 1), 0);
  client->Flush();
  EXPECT_EQ(sim.datagrams(), before);
  EXPECT_EQ(client->UnreliableSent(), unreliable);

  // A forged acknowledgement for 8 (slot 0) frees nothing; the real one does.
  client->OnAcknowledgement(0, 8);
  EXPECT_TRUE(client->ChannelAt(0).send[0].held);
  client->OnAcknowledgement(0, 0);
  EXPECT_FALSE(client->ChannelAt(0).send[0].held);
  // The freed slot lets the queued message out at the next poll.
  runFor(10);
  EXPECT_EQ(client->Queued(), 0u);
  EXPECT_TRUE(client->ChannelAt(0).send[0].held);
  EXPECT_EQ(client->ChannelAt(0).send[0].sequence, 8u);
}

TEST_F(ConnTest, DuplicateIsAcknowledgedAgainButDeliveredOnce) {
  connect();
  sim.setPump(nullptr);
  BlockLog log;
  logDatagrams(sim, 1, log);
  Datagram d;
  const Bytes m = message("once");
  d.AppendMessage(MessageBlock{0, 0, 1, 0xFFFFFFFFu, m});
  bool changed = false;
  d.Finalise(changed, 2000, 0);
  const Bytes bytes(d.Data(), d.Data() + d.Length());
  CONN* list[2] = {server, nullptr};
  // The same datagram reaches the server twice, and each copy is acknowledged.
  for (int i = 0; i < 2; ++i) {
    sim.inject(1, bytes);
    CONN::PollAll(0, list);
    server->Flush();
  }
  EXPECT_EQ(log.acks, (std::vector<uint32_t>{0, 0}));
  uint8_t buffer[64];
  int32_t channel = -1;
  EXPECT_EQ(server->RecieveNext(&channel, buffer, sizeof buffer), 4);
  // Only one copy is delivered, and the next read fails with no data.
  EXPECT_EQ(server->RecieveNext(&channel, buffer, sizeof buffer), -1);
  EXPECT_STREQ(CONN::ErrorText(), "No data ready in CONN::RecieveNext");
}

TEST_F(ConnTest, UnreliableMessagesAfterALostOneAreStillDelivered) {
  connect();
  sim.setPump(nullptr);
  // Unreliable 0 is lost; unreliable 1 follows no reliable message.
  Datagram d;
  const Bytes m = message("u1");
  d.AppendMessage(MessageBlock{0, 1, 0, 0xFFFFFFFFu, m});
  bool changed = false;
  d.Finalise(changed, 2000, 0);
  sim.inject(1, Bytes(d.Data(), d.Data() + d.Length()));
  CONN* list[2] = {server, nullptr};
  // The poll reports the server ready even though the unreliable message 0 never came.
  EXPECT_EQ(CONN::PollAll(0, list), 1);
  uint8_t buffer[8];
  int32_t channel = -1;
  EXPECT_EQ(server->RecieveNext(&channel, buffer, sizeof buffer), 2);
  // The receive base ends at 2, one past the delivered unreliable sequence 1.
  EXPECT_EQ(server->ChannelAt(0).receiveBase, 2u);
}

TEST_F(ConnTest, FlushCheck) {
  connect();
  sim.setPump(nullptr);
  BlockLog log;
  logDatagrams(sim, 0, log);
  // Each message block adds 16 bytes to its data: 34 + 16 = 50, and 42 + 16 = 58.
  const Bytes block34(34, 'x');  // 50-byte blocks
  const Bytes block42(42, 'y');  // 58-byte blocks
  auto reliable = [&](const Bytes& b) { ASSERT_EQ(client->SendReliable(0, b.data(), static_cast<int32_t>(b.size())), 0); };
  // 250 payload bytes.
  client->Flush();
  for (int i = 0; i < 4; ++i) reliable(block34);
  EXPECT_EQ(log.datagrams, 0);
  // Four 50-byte blocks, 200 bytes, wait. The fifth brings the total to 250 and sends a datagram.
  reliable(block34);
  EXPECT_EQ(log.datagrams, 1);

  // 232 bytes are enough with three acknowledgements pending.
  const auto injectReliable = [&](uint32_t first, int count) {
    Datagram d;
    const Bytes m = message("r");
    for (int i = 0; i < count; ++i)
      d.AppendMessage(MessageBlock{0, first + static_cast<uint32_t>(i), 1, 0xFFFFFFFFu, m});
    bool changed = false;
    d.Finalise(changed, 2000, 0);
    sim.inject(0, Bytes(d.Data(), d.Data() + d.Length()));
    CONN* list[2] = {client, nullptr};
    CONN::PollAll(0, list);
  };
  injectReliable(0, 3);
  EXPECT_EQ(client->PendingAcknowledgements(), 3u);
  for (int i = 0; i < 3; ++i) reliable(block42);
  EXPECT_EQ(log.datagrams, 1);
  // With three 6-byte acknowledgements pending (18 bytes), three 58-byte blocks make 192 and wait.
  // The fourth makes 232 + 18 = 250, and the datagram goes.
  reliable(block42);
  EXPECT_EQ(log.datagrams, 2);
  EXPECT_EQ(client->PendingAcknowledgements(), 0u);

  // Ten pending acknowledgements wait, the eleventh goes at once.
  injectReliable(10, 10);
  EXPECT_EQ(log.datagrams, 2);
  injectReliable(20, 1);
  EXPECT_EQ(log.datagrams, 3);
  // The acknowledgements total 3 + 11 = 14.
  EXPECT_EQ(log.acks.size(), 14u);

  // 151 ms after the last flush.
  clock.advance(150);
  reliable(message("late"));
  EXPECT_EQ(log.datagrams, 3);
  clock.advance(1);
  reliable(message("later"));
  EXPECT_EQ(log.datagrams, 4);
}

TEST_F(ConnTest, DebugDumpGoesInPiecesCutAfter51Characters) {
  AcceptOptions options;
  options.window = 16;
  connect(options);
  sim.setPump(nullptr);
  const Bytes m = message("held");
  for (int i = 0; i < 12; ++i) ASSERT_EQ(client->SendReliable(0, m.data(), 4), 0);
  client->Flush();
  BlockLog log;
  logDatagrams(sim, 0, log);
  const std::string dump = client->ChannelDump();
  EXPECT_NE(dump.find(" ----- Ch 0 -----\nss12\tsds11\trs0\tlrs-1\trds-1\n -- Send -- \n"),
            std::string::npos);
  // The dump goes as messages on channel 0xFFFF. Each piece ends in a zero byte, and joined they
  // must give back the whole dump.
  client->SendDebugDump();
  client->Flush();
  std::string joined;
  ASSERT_GT(log.messages.size(), 2u);
  for (size_t i = 0; i < log.texts.size(); ++i) {
    const std::string& piece = log.texts[i];
    EXPECT_EQ(log.messages[i].channel, 0xFFFF);
    ASSERT_EQ(piece.back(), '\0');
    const std::string text = piece.substr(0, piece.size() - 1);
    if (i + 1 < log.texts.size()) {
      EXPECT_EQ(text.back(), '\n');
      EXPECT_GE(text.size(), 51u);
      // Every piece but the last ends at a newline, is at least 51 characters long, and has its
      // last line starting before character 51. So a piece is cut at the end of the line that
      // crosses 51 characters.
      EXPECT_LT(text.rfind('\n', text.size() - 2) + 1, 51u) << text;
    }
    joined += text;
  }
  EXPECT_EQ(joined, dump);
}

TEST_F(ConnTest, CloseRefusesSendsAndReportsReady) {
  connect();
  client->Close();
  const Bytes m = message("x");
  EXPECT_EQ(client->SendReliable(0, m.data(), 1), -1);
  EXPECT_EQ(client->Send(0, m.data(), 1), -1);
  CONN* list[2] = {client, nullptr};
  // After close, a poll still reports the connection ready, so the caller sees its receive fail.
  EXPECT_EQ(CONN::PollAll(100, list), 1);
  uint8_t buffer[4];
  EXPECT_EQ(client->RecieveNext(nullptr, buffer, sizeof buffer), -1);
}

TEST_F(ConnTest, ReliableQueueIsCapped) {
  connect();
  sim.setPump(nullptr);
  const Bytes m = message("q");
  size_t i = 0;
  // The window fills first, so the first refusal comes only once the queue holds kMaxQueued
  // messages.
  for (; i < CONN::kMaxQueued + 100; ++i)
    if (client->SendReliable(0, m.data(), 1) < 0) {
      break;
    }
  EXPECT_EQ(client->Queued(), CONN::kMaxQueued);
  EXPECT_STREQ(CONN::ErrorText(), "Can't send: Out of buffer");
  const Bytes tooLong(Datagram::kMaxMessageData + 1, 'l');
  // A fresh connection refuses a message one byte over kMaxMessageData, and it refuses channel 1
  // under the default options.
  connect();
  EXPECT_EQ(client->SendReliable(0, tooLong.data(), static_cast<int32_t>(tooLong.size())), -1);
  EXPECT_EQ(client->SendReliable(1, m.data(), 1), -1);
}

}  // namespace
