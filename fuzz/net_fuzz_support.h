// Runs connections of the transport library on the fuzz input alone: a clock
// that moves only when a wait finds nothing, and a link that hands the
// input's datagrams in one at a time and drops whatever is sent.
// Input datagrams are framed as a big-endian u16 length and the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <deque>
#include <vector>

#include "client/net/conn.h"

namespace net_fuzz {

struct Clock : NetClock {
  uint32_t now = 0;
  uint32_t milliseconds() override { return now; }
};

class Link : public DatagramLink {
 public:
  platform::net::IoResult send(std::span<const uint8_t> data, const platform::net::Ipv4Address*) override {
    return {platform::net::NetCode::kOk, data.size(), {}};
  }
  platform::net::IoResult receive(std::span<uint8_t> buffer) override {
    if (in.empty()) return {platform::net::NetCode::kWouldBlock, 0, {}};
    std::vector<uint8_t> bytes = std::move(in.front());
    in.pop_front();
    if (bytes.size() > buffer.size()) return {platform::net::NetCode::kTruncated, 0, {}};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return {platform::net::NetCode::kOk, bytes.size(), {0x7F000001u, 1}};
  }
  bool pending() override { return !in.empty(); }
  std::deque<std::vector<uint8_t>> in;
};

class Wait : public NetWait {
 public:
  explicit Wait(Clock& clock) : clock_(clock) {}
  int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) override {
    int count = 0;
    for (size_t i = 0; i < transports.size(); ++i) {
      ready[i] = transports[i]->Link() != nullptr && transports[i]->Link()->pending();
      count += ready[i] ? 1 : 0;
    }
    if (count == 0) clock_.now += ms;
    return count;
  }

 private:
  Clock& clock_;
};

inline std::deque<std::vector<uint8_t>> chunks(const uint8_t* data, size_t size) {
  std::deque<std::vector<uint8_t>> out;
  size_t at = 0;
  while (at + 2 <= size && out.size() < 64) {
    const size_t length = std::min<size_t>((size_t{data[at]} << 8) | data[at + 1], size - at - 2);
    out.emplace_back(data + at + 2, data + at + 2 + length);
    at += 2 + length;
  }
  return out;
}

// An accepting connection whose link first hands in a request naming
// "alpha", then the datagrams (the library already started).
inline CONN* acceptedConnection(std::deque<std::vector<uint8_t>> datagrams,
                                const AcceptOptions& options) {
  auto link = std::make_unique<Link>();
  std::vector<uint8_t> request(CONN::kRequestSize, 0);
  std::memcpy(request.data(), "alpha", 5);
  link->in.push_back(request);
  for (auto& d : datagrams) link->in.push_back(std::move(d));
  return CONN::AcceptOn(TRANS::CreateOver(std::move(link), {0x7F000001u, 1}, true), "alpha",
                        options);
}

// Lets the connection work through what it was given: polls, delivers,
// answers each message, and lets time pass for the timers.
inline void drive(CONN* conn, Clock& clock, int rounds) {
  uint8_t buffer[600];
  for (int i = 0; i < rounds && conn->State() != CONN::kStateClosed; ++i) {
    CONN* list[2] = {conn, nullptr};
    CONN::PollAll(0, list);
    int32_t channel = 0;
    int32_t n = 0;
    while ((n = conn->RecieveNext(&channel, buffer, sizeof buffer)) > 0) conn->SendReliable(channel, buffer, n);
    conn->Send(0, buffer, 8);
    clock.now += 300;
    NetRunTimers();
  }
}

}  // namespace net_fuzz
