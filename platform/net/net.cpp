/*
 * Wraps POSIX IPv4 sockets for the transport: name and port lookup, socket setup, datagram and
 * stream sending and receiving, waiting for input, and a monotonic clock. Every call that fails
 * stores errno in a per-thread slot, and lastErrorNumber and lastErrorText read it back, so the
 * caller must ask on the same thread before the next failure. Send and receive turn errno into the
 * few NetCode values callers tell apart, through codeOf. Addresses stay in host byte order and are
 * converted only when a sockaddr_in is built or read.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace platform::net {
namespace {

// Per thread, so a failure on one thread never overwrites another's. It is written only on
// failure, so it holds the last error until the next one.
thread_local int lastErrno = 0;

sockaddr_in toSockaddr(Ipv4Address address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address.host);
  sa.sin_port = htons(address.port);
  return sa;
}

// EINTR maps to kWouldBlock, so an interrupted call reads as "try again" and not as a failure. The
// #if avoids a duplicate case label on systems where the two values are equal.
NetCode codeOf(int error) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
      return NetCode::kWouldBlock;
    case ECONNREFUSED:
      return NetCode::kRefused;
    case ENOBUFS:
      return NetCode::kNoBuffers;
    default:
      return NetCode::kFailed;
  }
}

// Must run straight after the failing call, before anything else can change errno.
IoResult failed() {
  lastErrno = errno;
  return IoResult{codeOf(lastErrno), 0, {}};
}

}  // namespace

std::optional<uint32_t> parseDottedHost(const std::string& text) {
  in_addr addr{};
  if (inet_pton(AF_INET, text.c_str(), &addr) != 1) return std::nullopt;
  return ntohl(addr.s_addr);
}

std::optional<uint32_t> lookupHost(const std::string& name) {
  if (auto dotted = parseDottedHost(name)) return dotted;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return std::nullopt;
  std::optional<uint32_t> result;
  // The first IPv4 entry wins. The length check guarantees the memcpy of a whole sockaddr_in stays
  // inside ai_addr.
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
      sockaddr_in sa{};
      std::memcpy(&sa, ai->ai_addr, sizeof sa);
      result = ntohl(sa.sin_addr.s_addr);
      break;
    }
  }
  freeaddrinfo(list);
  return result;
}

std::optional<uint16_t> lookupPort(const std::string& service, const char* protocol) {
  if (service.empty()) return std::nullopt;
  bool digits = true;
  for (char c : service) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    // Over five digits is refused before stoul, so the conversion can neither overflow nor throw.
    // The empty string was refused above. "65536" passes this check and fails the next one.
    if (service.size() > 5) return std::nullopt;
    const unsigned long value = std::stoul(service);
    if (value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Any protocol other than "tcp" looks up the datagram entry, and only the first result is
  // examined.
  hints.ai_socktype = std::strcmp(protocol, "tcp") == 0 ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(nullptr, service.c_str(), &hints, &list) != 0 || list == nullptr)
    return std::nullopt;
  std::optional<uint16_t> result;
  if (list->ai_family == AF_INET && list->ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in sa{};
    std::memcpy(&sa, list->ai_addr, sizeof sa);
    result = ntohs(sa.sin_port);
  }
  freeaddrinfo(list);
  return result;
}

std::string dottedText(uint32_t host) {
  return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 255) + "." +
         std::to_string((host >> 8) & 255) + "." + std::to_string(host & 255);
}

Socket openSocket(SocketKind kind) {
  // SOCK_CLOEXEC keeps the descriptor out of child processes started with exec.
  const int s = kind == SocketKind::kStream ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                                            : socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (s < 0) lastErrno = errno;
  return s < 0 ? kNoSocket : s;
}

void closeSocket(Socket socket) {
  // Negative descriptors, kNoSocket included, are ignored, so closing a socket that never opened
  // does nothing.
  if (socket >= 0) close(socket);
}

bool setReuseAddress(Socket socket) {
  const int one = 1;
  if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0) return true;
  lastErrno = errno;
  return false;
}

bool setNonBlocking(Socket socket) {
  const int flags = fcntl(socket, F_GETFL, 0);
  // The current flags are read first, so O_NONBLOCK is added without clearing the others.
  if (flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0) return true;
  lastErrno = errno;
  return false;
}

bool bindSocket(Socket socket, Ipv4Address address) {
  const sockaddr_in sa = toSockaddr(address);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
  lastErrno = errno;
  return false;
}

bool connectSocket(Socket socket, Ipv4Address address) {
  const sockaddr_in sa = toSockaddr(address);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
  lastErrno = errno;
  // A non-blocking stream socket completes its connect later.
  return lastErrno == EINPROGRESS;
}

std::optional<Ipv4Address> localAddress(Socket socket) {
  sockaddr_in sa{};
  socklen_t length = sizeof sa;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
    lastErrno = errno;
    return std::nullopt;
  }
  return Ipv4Address{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

IoResult sendBytes(Socket socket, std::span<const uint8_t> data) {
  // MSG_NOSIGNAL makes a send on a broken stream fail with EPIPE (kFailed) and not raise SIGPIPE.
  const ssize_t n = send(socket, data.data(), data.size(), MSG_NOSIGNAL);
  if (n < 0) return failed();
  return IoResult{NetCode::kOk, static_cast<size_t>(n), {}};
}

IoResult sendBytesTo(Socket socket, std::span<const uint8_t> data, Ipv4Address to) {
  const sockaddr_in sa = toSockaddr(to);
  const ssize_t n = sendto(socket, data.data(), data.size(), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  if (n < 0) return failed();
  return IoResult{NetCode::kOk, static_cast<size_t>(n), {}};
}

IoResult receiveFrom(Socket socket, std::span<uint8_t> buffer) {
  sockaddr_in sa{};
  socklen_t length = sizeof sa;
  // MSG_TRUNC makes recvfrom return the datagram's real length even when it exceeds the buffer,
  // which is how truncation is detected below. For example, a 1500-byte datagram into a 1024-byte
  // buffer gives n = 1500, so the result is kTruncated with bytes 0, and from is still filled in.
  const ssize_t n = recvfrom(socket, buffer.data(), buffer.size(), MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&sa), &length);
  if (n < 0) return failed();
  IoResult result{NetCode::kOk, static_cast<size_t>(n), {}};
  // from stays all zero when no IPv4 sender address comes back, as on a connected stream.
  if (length >= sizeof sa && sa.sin_family == AF_INET)
    result.from = Ipv4Address{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
  if (static_cast<size_t>(n) > buffer.size()) {
    result.code = NetCode::kTruncated;
    result.bytes = 0;
  }
  return result;
}

int waitReadable(std::span<const Socket> sockets, std::span<bool> ready, uint32_t timeoutMs) {
  std::vector<pollfd> fds(sockets.size());
  for (size_t i = 0; i < sockets.size(); ++i) fds[i] = pollfd{sockets[i], POLLIN, 0};
  // Clamped so that a huge timeout does not become a negative int, which poll would take as
  // waiting forever. For example, 0xFFFFFFFF becomes 0x7fffffff.
  const int timeout = timeoutMs > 0x7fffffffu ? 0x7fffffff : static_cast<int>(timeoutMs);
  const int n = poll(fds.data(), fds.size(), timeout);
  // An interrupted poll falls through with n < 0, so every ready entry is set false and 0 is
  // returned, the same as a timeout.
  if (n < 0) {
    lastErrno = errno;
    if (lastErrno != EINTR) return -1;
  }
  int count = 0;
  // Only the first min(sockets, ready) entries are written; any further ready entries keep their
  // old values.
  for (size_t i = 0; i < sockets.size() && i < ready.size(); ++i) {
    // POLLERR and POLLHUP count as ready, so the error reaches the caller through the next
    // receive.
    ready[i] = n > 0 && (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    count += ready[i] ? 1 : 0;
  }
  return count;
}

int lastErrorNumber() { return lastErrno; }

std::string lastErrorText() { return std::strerror(lastErrno); }

uint32_t monotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The arithmetic is done in 64 bits and then truncated. The cast wraps modulo 2^32, about every
  // 49.7 days, so differences taken in uint32_t stay correct across the wrap.
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace platform::net
