// Test support for the transport library: a clock that tests advance, and a
// link simulator with seeded loss, duplication, reordering and delay, as an
// in-memory wire between two transports or as a shim over real sockets.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "client/net/datagram.h"
#include "client/net/net_library.h"
#include "client/net/trans.h"

class FakeNetClock : public NetClock {
 public:
  explicit FakeNetClock(uint32_t start = 0) : now_(start) {}
  uint32_t milliseconds() override { return now_; }
  void advance(uint32_t ms) { now_ += ms; }
  void set(uint32_t ms) { now_ = ms; }

 private:
  uint32_t now_;
};

struct LinkFaults {
  int lossPercent = 0;
  int duplicatePercent = 0;
  int reorderPercent = 0;
  uint32_t delayMs = 0;
  uint32_t jitterMs = 0;
  uint32_t seed = 1;
};

// The fate of each datagram: the extra delays of the copies that arrive
// (none when it is lost). The classic 15-bit generator, one per plan.
class FaultPlan {
 public:
  explicit FaultPlan(const LinkFaults& faults) : faults_(faults), state_(faults.seed) {}
  std::vector<uint32_t> fate();

 private:
  int next();
  LinkFaults faults_;
  uint32_t state_;
};

// Two transports joined by in-memory wires on a fake clock; it is also the
// library's wait, letting fake time pass until something arrives.
class SimNetwork : public NetWait {
 public:
  explicit SimNetwork(FakeNetClock& clock) : clock_(clock) {}
  // Connected transports a and b; the faults of each direction.
  std::pair<TRANS*, TRANS*> pair(const LinkFaults& aToB = {}, const LinkFaults& bToA = {});

  int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) override;
  // Runs at each step of a wait that lets time pass (the other side of a
  // connection, while this side waits in its handshake).
  void setPump(std::function<void()> pump) { pump_ = std::move(pump); }
  // Sees every datagram put on a wire (after faults are decided).
  void setTap(std::function<void(int from, std::span<const uint8_t>)> tap) { tap_ = std::move(tap); }
  // Puts a datagram on the wire towards side `to` (0 = a, 1 = b) as if the
  // other side sent it.
  void inject(int to, std::span<const uint8_t> bytes);

  uint32_t waits() const { return waits_; }
  size_t largestDatagram() const { return largest_; }
  uint64_t datagrams() const { return datagrams_; }

  struct Mailbox {
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> items;  // arrival time, bytes
  };
  void transmit(int from, std::span<const uint8_t> bytes, FaultPlan& plan);
  FakeNetClock& clock() { return clock_; }

 private:
  FakeNetClock& clock_;
  std::shared_ptr<Mailbox> boxes_[2];
  std::function<void()> pump_;
  std::function<void(int, std::span<const uint8_t>)> tap_;
  bool pumping_ = false;
  uint32_t waits_ = 0;
  size_t largest_ = 0;
  uint64_t datagrams_ = 0;
};

// Faults on the sending side of a real socket's link.
class LossyLink : public DatagramLink {
 public:
  LossyLink(std::unique_ptr<DatagramLink> inner, const LinkFaults& faults)
      : inner_(std::move(inner)), plan_(faults) {}
  platform::net::IoResult send(std::span<const uint8_t> data,
                               const platform::net::Ipv4Address* to) override;
  platform::net::IoResult receive(std::span<uint8_t> buffer) override;
  platform::net::Socket socket() const override { return inner_->socket(); }
  bool pending() override;

 private:
  struct Held {
    uint32_t release;
    std::vector<uint8_t> bytes;
    bool addressed;
    platform::net::Ipv4Address to;
  };
  void releaseDue();
  std::unique_ptr<DatagramLink> inner_;
  FaultPlan plan_;
  std::deque<Held> held_;
};

class CONN;
// One turn of a connection's owner: polls it (waiting up to waitMs), runs the
// timers and hands every delivered message to take.
void serviceConnection(CONN* conn, uint32_t waitMs,
                       const std::function<void(int32_t channel, std::span<const uint8_t>)>& take);

// One datagram holding one message block, laid out as the wire format has
// it whatever the block's size: what a peer may send that our own send
// path would never build.
std::vector<uint8_t> rawMessageDatagram(uint32_t serial, const MessageBlock& block);

// Wraps every link the library opens from an address in a LossyLink (the
// seed advances for each); no faults removes the wrapper.
void installLossyLinks(const LinkFaults& faults);
