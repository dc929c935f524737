// Datagram and stream sockets over IPv4, in place of the socket library the
// transport was written against: what the transport calls and the result
// codes it tests, over POSIX sockets, getaddrinfo and poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::net {

using Socket = int;
inline constexpr Socket kNoSocket = -1;

// The failure codes callers tell apart; anything else is kFailed.
enum class NetCode {
  kOk = 0,
  kWouldBlock,    // nothing waiting, or no room to send right now
  kRefused,       // the peer's port is closed (an ICMP report on a connected socket)
  kNoBuffers,     // the system is out of buffer space for this send
  kTruncated,     // the datagram was larger than the room given; it is gone
  kFailed,
};

struct Ipv4Address {
  uint32_t host = 0;  // host byte order
  uint16_t port = 0;
  bool operator==(const Ipv4Address&) const = default;
};

enum class SocketKind { kDatagram, kStream };

// Dotted text, as inet_addr reads it ("a.b.c.d" only; no other forms).
std::optional<uint32_t> parseDottedHost(const std::string& text);
// A name looked up over IPv4 (dotted text included).
std::optional<uint32_t> lookupHost(const std::string& name);
// A service name for the protocol ("udp" or "tcp"), or a decimal number.
std::optional<uint16_t> lookupPort(const std::string& service, const char* protocol);
std::string dottedText(uint32_t host);

Socket openSocket(SocketKind kind);
void closeSocket(Socket socket);
bool setReuseAddress(Socket socket);
bool setNonBlocking(Socket socket);
bool bindSocket(Socket socket, Ipv4Address address);
bool connectSocket(Socket socket, Ipv4Address address);
// The address the socket is bound to (to learn the port picked for port 0).
std::optional<Ipv4Address> localAddress(Socket socket);

struct IoResult {
  NetCode code = NetCode::kOk;
  size_t bytes = 0;
  Ipv4Address from{};
};

IoResult sendBytes(Socket socket, std::span<const uint8_t> data);
IoResult sendBytesTo(Socket socket, std::span<const uint8_t> data, Ipv4Address to);
// One datagram into buffer. A datagram larger than the buffer is consumed and
// reported as kTruncated with nothing usable in the buffer.
IoResult receiveFrom(Socket socket, std::span<uint8_t> buffer);

// Waits up to timeoutMs for input on the sockets; ready[i] tells which have
// some (or an error to report). The number ready, or -1 on failure.
int waitReadable(std::span<const Socket> sockets, std::span<bool> ready, uint32_t timeoutMs);

// The error number of the last failed call on this thread, and its text.
int lastErrorNumber();
std::string lastErrorText();

// Milliseconds of a monotonic clock, wrapping at 2^32.
uint32_t monotonicMilliseconds();

}  // namespace platform::net
