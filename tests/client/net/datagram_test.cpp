/*
 * Tests Datagram, which builds and parses the wire format, and LinkStats, which keeps round-trip,
 * time-out and rate figures. A datagram starts with a 10-byte header: a big-endian serial, then
 * three big-endian 16-bit words. Each word carries a kind in its top three bits and a value below
 * them: 001 for a rate in tens, 010 and 100 for message and acknowledgement block counts, and 110
 * for loss. Blocks follow the header. Parsing reports to a DatagramSink, and a datagram that fails
 * a check reaches the sink with nothing, with the exception shown for block counts over 100.
 */
#include "client/net/datagram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const Datagram& d) { return Bytes(d.Data(), d.Data() + d.Length()); }

// Records what a parse hands on; one channel exists.
struct Recorder : DatagramSink {
  // Only channel 0 exists, so blocks for any other channel make the parse fail.
  bool ChannelExists(uint16_t channel) const override { return channel < 1; }
  void OnAllowedRate(int32_t rate) override { rates.push_back(rate); }
  void OnMessage(const MessageBlock& block) override {
    messages.push_back(block.sequence);
    texts.emplace_back(block.data.begin(), block.data.end());
  }
  void OnAcknowledgement(uint16_t, uint32_t sequence) override { acks.push_back(sequence); }
  std::vector<int32_t> rates;
  std::vector<uint32_t> messages;
  std::vector<std::string> texts;
  std::vector<uint32_t> acks;
};

// Each field is written high byte first.
Bytes header(uint32_t serial, uint16_t w1, uint16_t w2, uint16_t w3) {
  return {static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
          static_cast<uint8_t>(serial >> 8),  static_cast<uint8_t>(serial),
          static_cast<uint8_t>(w1 >> 8),      static_cast<uint8_t>(w1),
          static_cast<uint8_t>(w2 >> 8),      static_cast<uint8_t>(w2),
          static_cast<uint8_t>(w3 >> 8),      static_cast<uint8_t>(w3)};
}

TEST(Datagram, HeaderWordsGoldenBytes) {
  Datagram d;
  bool changed = false;
  d.Finalise(changed, 2000, 3);  // loss, rate, rate
  // 0xC003 carries loss 3 under kind 110, and 0x20C8 carries 200, which is 2000 in tens, under
  // kind 001.
  EXPECT_EQ(bytesOf(d), header(0, 0xC003, 0x20C8, 0x20C8));
  changed = true;
  d.Finalise(changed, 2000, 3);  // rate, loss, rate; the flag is read and cleared
  EXPECT_FALSE(changed);
  // The serial goes up by one with each Finalise.
  EXPECT_EQ(bytesOf(d), header(1, 0x20C8, 0xC003, 0x20C8));
}

TEST(Datagram, BlocksGoldenBytes) {
  Datagram d;
  const uint8_t hi[2] = {'h', 'i'};
  ASSERT_TRUE(d.AppendMessage(MessageBlock{0, 5, 1, 4, hi}));
  ASSERT_TRUE(d.AppendAcknowledgement(0, 9));
  bool changed = true;
  d.Finalise(changed, 10000, 0);
  EXPECT_FALSE(changed);
  // 0x4001 counts one message block and 0x8001 one acknowledgement block, and 0x2000 | 1000
  // carries the rate 10000 in tens.
  Bytes want = header(0, 0x4001, 0x8001, 0x2000 | 1000);
  // A message block is 2 bytes of channel, 4 of sequence, 2 of length, two 4-byte fields and then
  // the data. An acknowledgement is 6 bytes: channel and sequence. Together 18 + 6 = 24.
  const Bytes blocks = {0, 0, 0, 0, 0, 5, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 'h', 'i',
                        0, 0, 0, 0, 0, 9};
  want.insert(want.end(), blocks.begin(), blocks.end());
  EXPECT_EQ(bytesOf(d), want);
  EXPECT_EQ(d.Payload(), 24);

  Recorder r;
  Datagram reader;
  ASSERT_TRUE(reader.Parse(d.Data(), d.Length(), r));
  EXPECT_EQ(r.messages, std::vector<uint32_t>{5});
  EXPECT_EQ(r.texts, std::vector<std::string>{"hi"});
  EXPECT_EQ(r.acks, std::vector<uint32_t>{9});
  EXPECT_EQ(reader.PeerLoss(), 0);
}

TEST(Datagram, BuilderKeepsToItsPayloadLimit) {
  Datagram d;
  const Bytes data(Datagram::kMaxMessageData, 1);
  ASSERT_TRUE(d.AppendMessage(MessageBlock{0, 0, 0, 0, data}));
  // 350 = 10 header bytes + 16 block bytes + kMaxMessageData, so even a 6-byte acknowledgement no
  // longer fits.
  EXPECT_EQ(d.Length(), 350);
  EXPECT_FALSE(d.AppendAcknowledgement(0, 1));
  EXPECT_EQ(d.Length(), 350);
  // Taking a block back leaves the datagram as it was before it.
  Bytes taken;
  EXPECT_TRUE(d.RemoveLastBlock(taken));
  EXPECT_EQ(d.Payload(), 0);
  d.AppendRaw(taken);
  EXPECT_EQ(d.Length(), 350);
}

TEST(Datagram, ParseDropsUnsoundDatagramsWithNothingApplied) {
  const uint8_t x[3] = {'x', 'y', 'z'};
  const auto valid = [&] {
    Datagram d;
    d.AppendMessage(MessageBlock{0, 1, 1, 0xFFFFFFFFu, x});
    d.AppendAcknowledgement(0, 3);
    bool changed = false;
    d.Finalise(changed, 0, 0);
    return bytesOf(d);
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> mangle;
  };
  const Case cases[] = {
      {"kind 011", [](Bytes& b) { b[8] = 0x60; }},
      {"kind 101", [](Bytes& b) { b[8] = 0xA0; }},
      {"kind 111", [](Bytes& b) { b[8] = 0xE0; }},
      {"block past the end", [](Bytes& b) { b.pop_back(); }},
      {"message past the end", [](Bytes& b) { b.resize(10 + 16 + 2); b[7] = 0x00; }},
      {"unknown channel", [](Bytes& b) { b[11] = 1; }},
      {"unknown acknowledged channel", [](Bytes& b) { b[10 + 19 + 1] = 7; }},
      {"data length 0", [](Bytes& b) { b[16] = 0; b[17] = 0; }},
      {"shorter than a header", [](Bytes& b) { b.resize(9); }},
      {"longer than 510 bytes", [](Bytes& b) { b.resize(511); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = valid();
    c.mangle(b);
    Recorder r;
    Datagram reader;
    EXPECT_FALSE(reader.Parse(b.data(), static_cast<int>(b.size()), r));
    // A rejected datagram hands nothing on: no message, no acknowledgement and no rate.
    EXPECT_TRUE(r.messages.empty() && r.acks.empty() && r.rates.empty());
  }
  Recorder r;
  Datagram reader;
  const Bytes b = valid();
  EXPECT_TRUE(reader.Parse(b.data(), static_cast<int>(b.size()), r));
}

TEST(Datagram, BlockCountsAboveOneHundredDropTheDatagram) {
  for (const uint16_t word : {uint16_t(0x4000 | 101), uint16_t(0x8000 | 101)}) {
    // The count of 101 sits in either the message word or the acknowledgement word, and the rate
    // word carries 500, which reads as 5000.
    Bytes b = header(0, word, 0x2000 | 500, 0);
    b.resize(200, 0);
    Recorder r;
    Datagram reader;
    EXPECT_FALSE(reader.Parse(b.data(), static_cast<int>(b.size()), r));
    EXPECT_TRUE(r.messages.empty() && r.acks.empty());
    EXPECT_EQ(r.rates, std::vector<int32_t>{5000});  // read before the counts
  }
}

TEST(Datagram, SerialsFarAheadAreDropped) {
  Recorder r;
  Datagram reader;
  Bytes b = header(1000, 0x2000 | 7, 0, 0);
  EXPECT_TRUE(reader.Parse(b.data(), 10, r));
  b = header(2001, 0x2000 | 8, 0, 0);
  // Serial 2001 is 1001 past the last serial, 1000, and is dropped. Its rate never appears in the
  // record.
  EXPECT_FALSE(reader.Parse(b.data(), 10, r));
  b = header(5, 0x2000 | 9, 0, 0);  // older serials are parsed
  EXPECT_TRUE(reader.Parse(b.data(), 10, r));
  // The rates read are 7 × 10 and 9 × 10.
  EXPECT_EQ(r.rates, (std::vector<int32_t>{70, 90}));
}

TEST(Datagram, LossEstimateOverSpansOfThirtySerials) {
  Datagram reader;
  Recorder r;
  const auto take = [&](uint32_t serial) {
    const Bytes b = header(serial, 0, 0, 0);
    EXPECT_TRUE(reader.Parse(b.data(), 10, r));
    return reader.LossTenths();
  };
  EXPECT_EQ(take(0), 0);
  EXPECT_EQ(take(30), 0);    // 29 missed, but a span of 30 is not yet measured
  EXPECT_EQ(take(31), 233);  // x = 29 / 31 = 935: 0 - (0 - 935) x 0.25, truncated
  EXPECT_EQ(take(62), 416);  // 30 missed of 31: x = 967
  for (uint32_t s = 63; s < 93; ++s) take(s);
  // Loss is kept in tenths, so 312 gives 31 percent, truncated.
  EXPECT_EQ(take(93), 312);  // none missed: 416 - 416 x 0.25
  EXPECT_EQ(reader.LossPercent(), 31);
}

TEST(LinkStats, RoundTripAndTimeOut) {
  LinkStats fresh;
  fresh.UpdateRto(1000, 1300);
  EXPECT_EQ(fresh.Srtt(), 913);
  EXPECT_EQ(fresh.Rttvar(), 250);
  // The time-out is the smoothed round trip plus twice the variation: 913 + 2 × 250 = 1413.
  EXPECT_EQ(fresh.Rto(), 1413);

  LinkStats resent;
  resent.UpdateRtoResent();
  EXPECT_EQ(resent.Srtt(), 1005);
  EXPECT_EQ(resent.Rto(), 2005);
  LinkStats atZero;  // a send time below 1 counts as resent
  atZero.UpdateRto(0, 300);
  EXPECT_EQ(atZero.Rto(), 2005);

  LinkStats fast;
  for (int i = 0; i < 200; ++i) fast.UpdateRto(1000, 1001);
  // Over many 1 ms round trips the estimate falls below 200, but the time-out stays at 200.
  EXPECT_EQ(fast.Rto(), 200);
  EXPECT_LT(fast.Srtt() + 2 * fast.Rttvar(), 200);
}

TEST(LinkStats, OutgoingRateAndMessagesPerDatagram) {
  LinkStats s(0);
  EXPECT_EQ(s.UpdateRate(1000, 1000), 500);  // (1 x 0 + 1000) / 2
  EXPECT_EQ(s.UpdateRate(0, 2000), 250);     // the last second weighs half
  EXPECT_EQ(s.UpdateRate(0, 4000), 0);       // nothing for 2 s
  s.RecordDatagram(9, 0, 4000);
  EXPECT_FLOAT_EQ(s.MessagesPerDatagram(), 2.0f);
}

}  // namespace
