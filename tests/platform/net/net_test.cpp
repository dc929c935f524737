#include "platform/net/net.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::net;

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// A non-blocking datagram socket on 127.0.0.1 at a free port.
Socket boundSocket(Ipv4Address& address) {
  Socket s = openSocket(SocketKind::kDatagram);
  EXPECT_NE(s, kNoSocket);
  EXPECT_TRUE(setNonBlocking(s));
  // Port 0 lets the system pick a free port, and localAddress then returns the one it chose.
  EXPECT_TRUE(bindSocket(s, Ipv4Address{kLoopback, 0}));
  address = *localAddress(s);
  return s;
}

bool waitFor(Socket s) {
  bool ready = false;
  // True only when exactly one socket is reported ready and its flag is set.
  return waitReadable(std::span<const Socket>(&s, 1), std::span<bool>(&ready, 1), 2000) == 1 && ready;
}

}  // namespace

TEST(PlatformNet, HostsAndPorts) {
  EXPECT_EQ(parseDottedHost("10.0.0.1"), 0x0A000001u);
  EXPECT_EQ(parseDottedHost("127.0.0.1"), kLoopback);
  EXPECT_FALSE(parseDottedHost("10.0.0"));
  EXPECT_FALSE(parseDottedHost("host"));
  EXPECT_EQ(lookupHost("localhost"), kLoopback);
  EXPECT_EQ(dottedText(0x0A000001u), "10.0.0.1");
  EXPECT_EQ(lookupPort("5000", "udp"), 5000);
  EXPECT_EQ(lookupPort("0", "udp"), 0);
  // 65536 is one past the largest port.
  EXPECT_FALSE(lookupPort("65536", "udp"));
  EXPECT_FALSE(lookupPort("", "udp"));
  EXPECT_FALSE(lookupPort("no-such-service-here", "udp"));
}

TEST(PlatformNet, DatagramsOverLoopback) {
  Ipv4Address a{}, b{};
  Socket sa = boundSocket(a);
  Socket sb = boundSocket(b);
  uint8_t buffer[350];
  // Nothing waiting.
  EXPECT_EQ(receiveFrom(sb, buffer).code, NetCode::kWouldBlock);

  // The 600-byte datagram does not fit the 350-byte buffer. Its receive reports Truncated and
  // drops it, so the next receive gets the 100-byte one along with the sender's address.
  const std::vector<uint8_t> big(600, 0x55);
  const std::vector<uint8_t> small(100, 0x66);
  ASSERT_EQ(sendBytesTo(sa, big, b).code, NetCode::kOk);
  ASSERT_EQ(sendBytesTo(sa, small, b).code, NetCode::kOk);
  ASSERT_TRUE(waitFor(sb));
  IoResult r = receiveFrom(sb, buffer);
  EXPECT_EQ(r.code, NetCode::kTruncated);  // consumed, not usable
  r = receiveFrom(sb, buffer);
  EXPECT_EQ(r.code, NetCode::kOk);
  EXPECT_EQ(r.bytes, 100u);
  EXPECT_EQ(r.from, a);
  closeSocket(sa);
  closeSocket(sb);
}

TEST(PlatformNet, ConnectedSocketToClosedPortReportsRefused) {
  Ipv4Address gone{};
  Socket closed = boundSocket(gone);
  // Closing the bound socket frees its port. A send there then draws a refusal, which the
  // connected socket reports on its next receive.
  closeSocket(closed);
  Ipv4Address me{};
  Socket s = boundSocket(me);
  ASSERT_TRUE(connectSocket(s, gone));
  const uint8_t byte = 1;
  ASSERT_EQ(sendBytes(s, std::span<const uint8_t>(&byte, 1)).code, NetCode::kOk);
  ASSERT_TRUE(waitFor(s));
  uint8_t buffer[16];
  EXPECT_EQ(receiveFrom(s, buffer).code, NetCode::kRefused);
  closeSocket(s);
}
