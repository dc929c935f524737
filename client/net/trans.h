// TRANS: one non-blocking datagram socket bound to one peer, with traffic
// meters per direction, and the parsing of "udp://host:port" addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "client/net/net_library.h"
#include "platform/net/net.h"

// Bytes per second of one direction of a transport.
struct TrafficMeter {
  uint32_t current = 0;     // bytes in the second under way
  uint32_t last = 0;        // "Cur": bytes of the last whole second
  uint32_t highest = 0;     // "Max"
  double average = -1.0;    // "Ave": -1 until a second with traffic has closed
  uint32_t second = 0;      // clock ms / 1000 of the second under way

  void update(uint32_t bytes, uint32_t nowMs);
  std::string text() const;  // "Cur: %d  Ave: %f  Max: %d"
};

// Where a transport's datagrams go: a socket, or a simulated wire in tests.
class DatagramLink {
 public:
  virtual ~DatagramLink() = default;
  // to is null on a connected link.
  virtual platform::net::IoResult send(std::span<const uint8_t> data,
                                       const platform::net::Ipv4Address* to) = 0;
  virtual platform::net::IoResult receive(std::span<uint8_t> buffer) = 0;
  // The socket to wait on, or kNoSocket.
  virtual platform::net::Socket socket() const { return platform::net::kNoSocket; }
  // Input that is waiting without a socket to tell it.
  virtual bool pending() { return false; }
};

// A link over a socket of platform/net; owns and closes it.
class SocketLink : public DatagramLink {
 public:
  explicit SocketLink(platform::net::Socket socket) : socket_(socket) {}
  ~SocketLink() override;
  platform::net::IoResult send(std::span<const uint8_t> data,
                               const platform::net::Ipv4Address* to) override;
  platform::net::IoResult receive(std::span<uint8_t> buffer) override;
  platform::net::Socket socket() const override { return socket_; }

 private:
  platform::net::Socket socket_;
};

struct NetAddress {
  bool stream = false;  // "tcp://"
  std::string host;
  std::string port;
};
// "udp://host:port" or "tcp://host:port"; the host at most 63 characters.
std::optional<NetAddress> parseNetAddress(const char* text);

class TRANS {
 public:
  static constexpr int kReceiveBuffer = 2048;
  static constexpr int kMaxWait = 64;

  // Opens a transport to peer (and bound to local when given); null with
  // the error text set on failure.
  static TRANS* Create(const char* peer, const char* local);
  // An unconnected datagram transport bound to local (port 0 picks a free
  // one); its peer is whoever sends to it until FixPeer().
  static TRANS* CreateListening(const char* local);
  // A transport over a given link (simulated wires in tests).
  static TRANS* CreateOver(std::unique_ptr<DatagramLink> link, platform::net::Ipv4Address peer,
                           bool connected);
  static void Destroy(TRANS* trans);
  static void DestroyAll();

  // 0, or -1 with the error text set. A datagram the system has no room for
  // right now is dropped and counts as sent.
  int32_t Send(const uint8_t* data, int32_t length);
  // The datagram's length, 0 when nothing waits, or -1. Datagrams larger
  // than room, and empty ones, are dropped.
  int32_t Receive(uint8_t* buffer, int32_t room);
  // Waits up to ms for input on a null-terminated list (at most 64 are
  // looked at); compacts it to the dead or readable ones and returns their
  // number, or -1.
  static int32_t Wait(uint32_t ms, TRANS** list);

  std::string AddressText(bool* connected) const;
  // From now on datagrams from other addresses than the peer are ignored.
  void FixPeer() { peerFixed_ = true; }
  bool PeerFixed() const { return peerFixed_; }
  uint16_t LocalPort() const;

  int State() const { return state_; }
  bool Dead() const { return state_ == 3; }
  DatagramLink* Link() const { return link_.get(); }
  const TrafficMeter& Incoming() const { return in_; }
  const TrafficMeter& Outgoing() const { return out_; }
  const std::string& PeerHost() const { return host_; }
  uint16_t PeerPort() const { return peer_.port; }

 private:
  TRANS() = default;
  ~TRANS();
  void kill();
  // False, with the error text set, when the transport cannot be used.
  bool usable(const char* uninitialized, const char* bad, bool badArguments);

  std::string host_;
  platform::net::Ipv4Address peer_{};
  bool connected_ = false;
  bool peerFixed_ = false;
  std::unique_ptr<DatagramLink> link_;
  int state_ = 0;
  TrafficMeter in_;
  TrafficMeter out_;
};
