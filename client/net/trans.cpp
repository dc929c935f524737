#include "client/net/trans.h"

#include <cstdio>
#include <cstring>
#include <set>

using platform::net::Ipv4Address;
using platform::net::IoResult;
using platform::net::NetCode;

namespace {

std::set<TRANS*>& liveTransports() {
  static std::set<TRANS*> live;
  return live;
}

void fail(const char* text) { netAddError(text); }

}  // namespace

// Groups bytes by the second of nowMs/1000, adding up bytes within the same second. On a new
// second, the finished second becomes last and is folded into a 0.9/0.1 running average; for
// example, average 100 and a finished second of 200 give 110. Idle seconds in between are never
// counted as zeros.
void TrafficMeter::update(uint32_t bytes, uint32_t nowMs) {
  const uint32_t index = nowMs / 1000;
  if (index == second) {
    current += bytes;
    return;
  }
  last = current;
  // A negative average means not yet set. It stays unset until a finished second carried bytes.
  if (average < 0.0) {
    if (current > 0) average = current;
  } else {
    average = 0.9 * average + 0.1 * current;
  }
  if (current > highest) highest = current;
  second = index;
  current = bytes;
}

std::string TrafficMeter::text() const {
  char line[128];
  // Reports the last finished second, not the one still being counted.
  std::snprintf(line, sizeof line, "Cur: %d  Ave: %f  Max: %d", static_cast<int>(last), average,
                static_cast<int>(highest));
  return line;
}

SocketLink::~SocketLink() { platform::net::closeSocket(socket_); }

IoResult SocketLink::send(std::span<const uint8_t> data, const Ipv4Address* to) {
  return to == nullptr ? platform::net::sendBytes(socket_, data)
                       : platform::net::sendBytesTo(socket_, data, *to);
}

IoResult SocketLink::receive(std::span<uint8_t> buffer) {
  return platform::net::receiveFrom(socket_, buffer);
}

std::optional<NetAddress> parseNetAddress(const char* text) {
  if (text == nullptr) return std::nullopt;
  NetAddress address;
  // Only these two prefixes are accepted, and the host may have at most 63 characters. An empty
  // host or port passes here and is left to the lookups.
  if (std::strncmp(text, "tcp://", 6) == 0) {
    address.stream = true;
  } else if (std::strncmp(text, "udp://", 6) != 0) {
    return std::nullopt;
  }
  const char* rest = text + 6;
  const char* colon = std::strchr(rest, ':');
  if (colon == nullptr) return std::nullopt;
  address.host.assign(rest, colon);
  address.port = colon + 1;
  if (address.host.size() > 63) return std::nullopt;
  return address;
}

namespace {

// Socket, options and bind shared by both ways of opening a transport.
platform::net::Socket openBound(const NetAddress& kind, const char* local, bool allowAnyPort) {
  platform::net::Socket s = platform::net::kNoSocket;
  const auto port = platform::net::lookupPort(kind.port, kind.stream ? "tcp" : "udp");
  // Port 0 is refused unless allowAnyPort is set, which only listening does. The socket then stays
  // kNoSocket and the call fails with the create message.
  if (port && (*port != 0 || allowAnyPort))
    s = platform::net::openSocket(kind.stream ? platform::net::SocketKind::kStream
                                              : platform::net::SocketKind::kDatagram);
  if (s == platform::net::kNoSocket) {
    fail("Failed to create socket.");
    return s;
  }
  // CreateListening passes its own address as local, so it binds to the address it parsed.
  if (local != nullptr) {
    const auto address = parseNetAddress(local);
    const auto localPort =
        address ? platform::net::lookupPort(address->port, address->stream ? "tcp" : "udp")
                : std::nullopt;
    const auto localHost = address ? platform::net::lookupHost(address->host) : std::nullopt;
    if (!address || !localPort || !localHost) {
      fail("Bad address specified.");
      platform::net::closeSocket(s);
      return platform::net::kNoSocket;
    }
    if (!platform::net::setReuseAddress(s)) {
      fail("Failed setsockopt.");
      platform::net::closeSocket(s);
      return platform::net::kNoSocket;
    }
    if (!platform::net::bindSocket(s, Ipv4Address{*localHost, *localPort})) {
      fail("Failed bind.");
      platform::net::closeSocket(s);
      return platform::net::kNoSocket;
    }
  }
  // Nonblocking, so a receive with nothing queued returns kWouldBlock, which Receive turns into 0.
  if (!platform::net::setNonBlocking(s)) {
    fail("Failed to set nonblock.");
    platform::net::closeSocket(s);
    return platform::net::kNoSocket;
  }
  return s;
}

}  // namespace

TRANS* TRANS::Create(const char* peer, const char* local) {
  NetNow();
  netClearError();
  const auto address = parseNetAddress(peer);
  if (!address) {
    fail("Bad address specified.");
    return nullptr;
  }
  const platform::net::Socket s = openBound(*address, local, false);
  if (s == platform::net::kNoSocket) return nullptr;
  const auto host = platform::net::lookupHost(address->host);
  // openBound returned a socket only when this same lookup succeeded, so the optional holds a
  // value.
  const uint16_t port = *platform::net::lookupPort(address->port, address->stream ? "tcp" : "udp");
  if (!host || !platform::net::connectSocket(s, Ipv4Address{*host, port})) {
    // Without its peer the transport is of no use: creating it fails.
    char text[96];
    std::snprintf(text, sizeof text, "Failed MSVR connect when locking remote: %d",
                  host ? platform::net::lastErrorNumber() : -1);
    std::fprintf(stderr, "%s\n", text);
    fail(text);
    platform::net::closeSocket(s);
    return nullptr;
  }
  TRANS* trans = new TRANS();
  trans->host_ = platform::net::dottedText(*host);
  trans->peer_ = Ipv4Address{*host, port};
  trans->connected_ = true;
  // A connected transport sends without an address and takes every received datagram without
  // checking its sender.
  trans->peerFixed_ = true;
  trans->link_ = netWrapLink(std::make_unique<SocketLink>(s));
  trans->state_ = 2;
  liveTransports().insert(trans);
  return trans;
}

TRANS* TRANS::CreateListening(const char* local) {
  NetNow();
  netClearError();
  const auto address = parseNetAddress(local);
  // A listening transport must be a datagram transport.
  if (!address || address->stream) {
    fail("Bad address specified.");
    return nullptr;
  }
  const platform::net::Socket s = openBound(*address, local, true);
  if (s == platform::net::kNoSocket) return nullptr;
  TRANS* trans = new TRANS();
  trans->link_ = netWrapLink(std::make_unique<SocketLink>(s));
  trans->state_ = 2;
  liveTransports().insert(trans);
  return trans;
}

// When connected is false the peer is not fixed: sends go to peer, and each received datagram's
// sender replaces it.
TRANS* TRANS::CreateOver(std::unique_ptr<DatagramLink> link, Ipv4Address peer, bool connected) {
  NetNow();
  TRANS* trans = new TRANS();
  trans->host_ = platform::net::dottedText(peer.host);
  trans->peer_ = peer;
  trans->connected_ = connected;
  trans->peerFixed_ = connected;
  trans->link_ = std::move(link);
  trans->state_ = 2;
  liveTransports().insert(trans);
  return trans;
}

TRANS::~TRANS() = default;

void TRANS::Destroy(TRANS* trans) {
  // Unknown or already destroyed pointers are ignored. The link is closed before the statistics
  // are printed.
  if (trans == nullptr || liveTransports().erase(trans) == 0) return;
  trans->link_.reset();
  std::fprintf(stderr, "NetStats:\nIn: %s\nOut: %s\n", trans->in_.text().c_str(),
               trans->out_.text().c_str());
  delete trans;
}

void TRANS::DestroyAll() {
  while (!liveTransports().empty()) Destroy(*liveTransports().begin());
}

// Later calls then fail with "Socket is dead."
void TRANS::kill() {
  link_.reset();
  state_ = 3;
}

// Clears the error text first, so after each call it holds only that call's failure. Checks run in
// a fixed order: dead, then not initialized, then bad link or arguments.
bool TRANS::usable(const char* uninitialized, const char* bad, bool badArguments) {
  netClearError();
  if (state_ == 3) {
    fail("Socket is dead.");
    return false;
  }
  if (state_ != 2) {
    fail(uninitialized);
    return false;
  }
  if (!link_ || badArguments) {
    fail(bad);
    return false;
  }
  return true;
}

int32_t TRANS::Send(const uint8_t* data, int32_t length) {
  const uint32_t now = NetNow();
  if (!usable("Sending to uninitialized socket.", "Sending to bad socket.",
              (!connected_ && peer_.port == 0) || length < 0))
    return -1;
  const std::span<const uint8_t> bytes(data, static_cast<size_t>(length));
  IoResult result;
  // A datagram send that takes nothing is tried again, a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    result = link_->send(bytes, connected_ ? nullptr : &peer_);
    // Tries again only when the link reports kOk with 0 bytes taken for nonempty data. After four
    // such attempts the send still counts as done.
    if (result.code != NetCode::kOk || result.bytes > 0 || length == 0) break;
  }
  switch (result.code) {
    case NetCode::kOk:
      out_.update(static_cast<uint32_t>(length), now);
      return 0;
    case NetCode::kWouldBlock:
    case NetCode::kNoBuffers:
    case NetCode::kRefused:
      // Lost like any datagram on the way; the connection resends.
      return 0;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Failed write.  Error: %d", platform::net::lastErrorNumber());
      fail(text);
      // Any other error kills the transport, so every later call returns -1.
      kill();
      return -1;
    }
  }
}

int32_t TRANS::Receive(uint8_t* buffer, int32_t room) {
  const uint32_t now = NetNow();
  if (!usable("Receiving from uninitialized socket.", "Receiving from bad socket.",
              buffer == nullptr || room < 0))
    return -1;
  // A datagram larger than this buffer comes back as kTruncated and is skipped.
  uint8_t datagram[kReceiveBuffer];
  for (;;) {
    const IoResult result = link_->receive(datagram);
    switch (result.code) {
      case NetCode::kOk:
        break;
      case NetCode::kWouldBlock:
      case NetCode::kRefused:  // the peer is not up yet: nothing to read
        return 0;
      case NetCode::kTruncated:
      case NetCode::kNoBuffers:
        continue;  // too large for any datagram of ours: dropped
      default:
        fail("Failed header read.");
        kill();
        return -1;
    }
    // An empty datagram carries nothing; on a datagram socket it is no end
    // of file, and a stranger must not kill the transport with one.
    if (result.bytes == 0) continue;
    if (!connected_) {
      // A fixed peer drops datagrams from anyone else. Otherwise the sender becomes the peer, and
      // later sends go to it.
      if (peerFixed_ && !(result.from == peer_)) continue;
      if (!(result.from == peer_)) {
        peer_ = result.from;
        host_ = platform::net::dottedText(peer_.host);
      }
    }
    // A datagram larger than room is dropped whole. The sender was already taken as the peer
    // above, so replies still go to it.
    if (result.bytes > static_cast<size_t>(room)) continue;
    std::memcpy(buffer, datagram, result.bytes);
    in_.update(static_cast<uint32_t>(result.bytes), now);
    return static_cast<int32_t>(result.bytes);
  }
}

int32_t TRANS::Wait(uint32_t ms, TRANS** list) {
  NetNow();
  netClearError();
  TRANS* found[kMaxWait];
  size_t count = 0;
  // Takes transports up to the null terminator, at most kMaxWait of them.
  while (list[count] != nullptr && count < kMaxWait) {
    found[count] = list[count];
    ++count;
  }
  bool ready[kMaxWait] = {};
  bool anyDead = false;
  // A dead transport makes the wait return at once and is always reported, so its caller meets the
  // failure on its next call.
  for (size_t i = 0; i < count; ++i) anyDead = anyDead || found[i]->Dead();
  const int n = netWait().wait(anyDead ? 0 : ms, std::span<TRANS* const>(found, count),
                               std::span<bool>(ready, count));
  NetNow();
  if (n < 0) return -1;
  size_t out = 0;
  for (size_t i = 0; i < count; ++i)
    if (found[i]->Dead() || ready[i]) list[out++] = found[i];
  // Rewrites the list in place, with the ready and dead transports moved to the front and a null
  // after them.
  list[out] = nullptr;
  return static_cast<int32_t>(out);
}

std::string TRANS::AddressText(bool* connected) const {
  if (connected != nullptr) *connected = connected_;
  // For an unconnected transport this is the last sender heard from.
  return "udp://" + host_ + ":" + std::to_string(peer_.port);
}

uint16_t TRANS::LocalPort() const {
  // A link without a socket, such as an injected one, reports port 0.
  if (!link_ || link_->socket() == platform::net::kNoSocket) return 0;
  const auto address = platform::net::localAddress(link_->socket());
  return address ? address->port : 0;
}
