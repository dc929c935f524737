#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "client/net/game_packets.h"

namespace {

using namespace net;

template <typename Record>
std::vector<uint8_t> bytesOf(const Record& r) {
  PacketBuffer b;
  WritePacket(b, r);
  EXPECT_FALSE(b.Bad());
  return {b.Data(), b.Data() + b.Length()};
}

TEST(GamePackets, GoldenBytes) {
  LogonPacket logon;
  logon.key = "abc";
  EXPECT_EQ(bytesOf(logon), (std::vector<uint8_t>{0, 0x61, 0x62, 0x63, 0, 0x11, 0, 0, 0}));
  logon.key = "k";
  EXPECT_EQ(bytesOf(logon).size(), 7u);
  logon.key = "";
  EXPECT_EQ(bytesOf(logon)[1], 0);

  EXPECT_EQ(PackHeadingPitch(0xABC, 0x123), (std::array<uint8_t, 3>{0xBC, 0x23, 0x1A}));
  EXPECT_EQ(UnpackHeading({0xBC, 0x23, 0x1A}), 0xABC);
  EXPECT_EQ(UnpackPitch({0xBC, 0x23, 0x1A}), 0x123);
  EXPECT_EQ(FromShortPosition(100), 400);
  EXPECT_EQ(FromShortPosition(-1), -4);
  EXPECT_EQ(FromHalvedByte(HalvedByte(-6)), -6);
  EXPECT_EQ(AngleFromByte(AngleByte(0xFFF)), 0xFF0);

  EXPECT_EQ(bytesOf(RobotStatePacket{}).size(), 31u);
  EXPECT_EQ(bytesOf(RobotShortPacket{}).size(), 25u);
  EXPECT_EQ(bytesOf(ActionPacket{}).size(), 13u);
  EXPECT_EQ(bytesOf(ActionLocPacket{}).size(), 25u);
  EXPECT_EQ(bytesOf(ActionPacket{7, 8, 9}),
            (std::vector<uint8_t>{5, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0}));
}

// Every server packet with a sample of its fields, read back whole, and
// refused at each shorter length (below readsFrom).
template <typename Record>
void roundTripAndCut(Record sample, size_t readsFrom = SIZE_MAX) {
  SCOPED_TRACE(int(Record::kType));
  const std::vector<uint8_t> bytes = bytesOf(sample);
  PacketBuffer b;
  ASSERT_TRUE(b.StartReading(bytes.data(), bytes.size()));
  EXPECT_EQ(b.Type(), Record::kType);
  Record back;
  ASSERT_TRUE(ReadPacket(b, back));
  EXPECT_EQ(bytesOf(back), bytes);
  // A record of integers is sized at compile time and checked against the
  // packet's length in one go; one with a text, byte string or list never is.
  constexpr size_t fixed = FixedSize<Record>();
  if constexpr (std::is_trivially_destructible_v<Record>) {
    EXPECT_EQ(fixed + 1, bytes.size());
  } else {
    EXPECT_EQ(fixed, 0u);
  }
  for (size_t n = 1; n < std::min(bytes.size(), readsFrom); n++) {
    PacketBuffer cut;
    ASSERT_TRUE(cut.StartReading(bytes.data(), n));
    Record r;
    EXPECT_FALSE(ReadPacket(cut, r)) << "cut at " << n;
  }
}

TEST(GamePackets, ServerPacketsReadBackAndShortOnesAreRefused) {
  roundTripAndCut(RobotLongPacket{3, 10, 1, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}, 0xFFFF, 0xE4});
  roundTripAndCut(RobotShortPacket{3, 10, 100, -1, 5, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 2});
  roundTripAndCut(NewBotPacket{4, 2, "pilot", 2, "flag.jpg"});
  roundTripAndCut(DropRobotPacket{1, 2, 3, 4});
  roundTripAndCut(ActionPacket{1, 2, 3});
  roundTripAndCut(DestroyPacket{40, 0xFFFFFFFFu, 7});
  roundTripAndCut(CreatePacket{100, 2, 108, 5, 1, 2, 3, -4, 5, 6, 9});
  roundTripAndCut(CreateBulletPacket{100, 2, 5, 1, -2, 3, {0xBC, 0x23, 0x1A}, 8});
  roundTripAndCut(UpdatePacket{100, 1, 2, 3, 4, 5, 6, 7});
  roundTripAndCut(AssignPacket{2, 1000, 2000, {}, 0});
  roundTripAndCut(OwnStatusPacket{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10});
  roundTripAndCut(SetBayPacket{1, 2, 3});
  roundTripAndCut(GuppyDestPacket{50, 1, 2, 3, 4});
  roundTripAndCut(LogoutPacket{3, 9});
  roundTripAndCut(ChatPacket{0xFFFFFFFFu, 4, "hello there"});
  roundTripAndCut(WeatherPacket{-3, 0});
  roundTripAndCut(TurretHintPacket{77, -1, 1});
  roundTripAndCut(ConfigValuePacket{"gravity", "12"});
  roundTripAndCut(AllowedModulesPacket{{5, 10}});
  roundTripAndCut(TerritoryPacket{{0x0B, 0x03}});
  // The list at the end stops at the packet's end: only the id text must be whole.
  roundTripAndCut(PodCountersPacket{{1, 2}, {5, 6, 0}}, 4);
  roundTripAndCut(ScorePacket{-5, -1, 2, -1});
  roundTripAndCut(ScoreReceivedPacket{100, 15, "kill"});
  roundTripAndCut(Unused29Packet{1, 2});
  roundTripAndCut(TimeLeftPacket{0xFFFFFFFFu});
  roundTripAndCut(Unused31Packet{{1, 2, 3, 4}});
  roundTripAndCut(JumpPacket{3, 1, 2, 3, 4, 5});
  roundTripAndCut(PodStatusPacket{3, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  roundTripAndCut(PlayerEntryPacket{1, 2, 3, 4, 5, "name"});
  roundTripAndCut(CounterPairsPacket{{1, 2}, {3, 4}, {5, 6}});
  roundTripAndCut(ClassChangePacket{3, 2});
}

TEST(GamePackets, TextsKeepTheirFieldAndWritersKeepToTheBuffer) {
  // 40 characters into a 32-character field: 31 kept, the rest skipped, and
  // the next field still read in place.
  std::vector<uint8_t> bytes = {3, 1, 0, 0, 0, 2};
  bytes.resize(bytes.size() + 40, uint8_t('n'));
  for (int v : {0, 3, int('f'), 0}) bytes.push_back(uint8_t(v));
  PacketBuffer b;
  ASSERT_TRUE(b.StartReading(bytes.data(), bytes.size()));
  NewBotPacket bot;
  ASSERT_TRUE(ReadPacket(b, bot));
  EXPECT_EQ(bot.name, std::string(31, 'n'));
  EXPECT_EQ(bot.podClass, 3);
  EXPECT_EQ(bot.flagImage, "f");

  // A sender never writes past the buffer: the chat text is cut to fit.
  ChatOutPacket chat{1, 0, std::string(5000, 'c')};
  PacketBuffer out;
  WritePacket(out, chat);
  EXPECT_FALSE(out.Bad());
  EXPECT_EQ(out.Length(), kPacketBufferSize);
  EXPECT_EQ(out.Data()[kPacketBufferSize - 1], 0);
  ConfigValuePacket config{std::string(40, 'a'), "v"};
  EXPECT_EQ(bytesOf(config).size(), 1u + 32u + 2u);

  // Nothing over the buffer's size, or empty, is taken in.
  std::vector<uint8_t> big(kPacketBufferSize + 1, 1);
  EXPECT_FALSE(b.StartReading(big.data(), big.size()));
  EXPECT_FALSE(b.StartReading(big.data(), 0));
  EXPECT_TRUE(b.StartReading(big.data(), kPacketBufferSize));
}

// A counter list that runs to the end of a full packet has no zero of its
// own; written back, it must still fit, byte for byte. Found by the fuzz
// target, which aborted on the rewrite.
TEST(GamePackets, AListReadToTheEndOfAFullPacketIsWrittenBackWhole) {
  for (const std::vector<uint8_t>& head :
       {std::vector<uint8_t>{26, 1, 2, 0}, std::vector<uint8_t>{26, 1, 0}}) {
    std::vector<uint8_t> bytes = head;
    for (uint8_t v = 1; bytes.size() + 4 <= kPacketBufferSize; v++)
      for (uint8_t byte : {v, uint8_t(0xFF), uint8_t(0xFA), uint8_t(0x05)}) bytes.push_back(byte);
    const size_t listEnd = bytes.size();
    bytes.resize(kPacketBufferSize, 0x07);  // under 4 bytes past the values: not a value
    PacketBuffer b;
    ASSERT_TRUE(b.StartReading(bytes.data(), bytes.size()));
    PodCountersPacket counters;
    ASSERT_TRUE(ReadPacket(b, counters));
    EXPECT_EQ(counters.values.size(), (listEnd - head.size()) / 4);
    EXPECT_EQ(bytesOf(counters), std::vector<uint8_t>(bytes.begin(), bytes.begin() + listEnd));
  }
  // A list with room for its zero still ends with one.
  EXPECT_EQ(bytesOf(PodCountersPacket{{1}, {9}}),
            (std::vector<uint8_t>{26, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0}));
  // One the buffer cannot hold is refused, not cut.
  PacketBuffer out;
  WritePacket(out, PodCountersPacket{{1}, std::vector<uint32_t>(300, 1)});
  EXPECT_TRUE(out.Bad());
}

}  // namespace
