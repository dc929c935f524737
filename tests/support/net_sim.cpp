/*
 * Simulates an unreliable datagram wire for transport tests. A seeded FaultPlan per direction
 * decides whether each datagram is lost and what delay each of its one or two copies gets.
 * SimNetwork puts those copies into the receiving side's mailbox, sorted by arrival on the fake
 * clock, and SimEndpoint gives them to its transport once the clock reaches them. As the library's
 * wait, SimNetwork advances fake time to the next arrival and runs a pump so the other side can
 * act. LossyLink applies the same plans to a real link by holding datagrams until later calls
 * release them.
 */
#include "tests/support/net_sim.h"

#include <algorithm>
#include <cstring>

#include "client/net/conn.h"

using platform::net::Ipv4Address;
using platform::net::IoResult;
using platform::net::NetCode;

// The state wraps modulo 2^32, and each draw keeps bits 16 to 30, so it lies in 0..32767 and the
// whole sequence depends only on the seed.
int FaultPlan::next() {
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7FFF);
}

std::vector<uint32_t> FaultPlan::fate() {
  // Draws run in a fixed order: loss, then the first copy's jitter and reorder, then duplication,
  // then the second copy's draws. A seed replays the same fates only while that order holds, and a
  // lost datagram uses no further draws.
  if (faults_.lossPercent > 0 && next() % 100 < faults_.lossPercent) return {};
  const auto delay = [this] {
    uint32_t d = faults_.delayMs;
    if (faults_.jitterMs > 0) d += static_cast<uint32_t>(next()) % (faults_.jitterMs + 1);
    // A reordered datagram is held back long enough for later ones to pass.
    if (faults_.reorderPercent > 0 && next() % 100 < faults_.reorderPercent)
      d += 20 + static_cast<uint32_t>(next()) % 40;
    return d;
  };
  std::vector<uint32_t> copies{delay()};
  // A duplicate draws its own delay, so the two copies may arrive in either order.
  if (faults_.duplicatePercent > 0 && next() % 100 < faults_.duplicatePercent)
    copies.push_back(delay());
  return copies;
}

namespace {

class SimEndpoint : public DatagramLink {
 public:
  SimEndpoint(SimNetwork& net, int side, std::shared_ptr<SimNetwork::Mailbox> inbox,
              const LinkFaults& faults)
      : net_(net), side_(side), inbox_(std::move(inbox)), plan_(faults) {}

  // The datagram counts as sent in full even when the plan drops every copy.
  IoResult send(std::span<const uint8_t> data, const Ipv4Address*) override {
    net_.transmit(side_, data, plan_);
    return IoResult{NetCode::kOk, data.size(), {}};
  }

  IoResult receive(std::span<uint8_t> buffer) override {
    if (!pending()) return IoResult{NetCode::kWouldBlock, 0, {}};
    std::vector<uint8_t> bytes = std::move(inbox_->items.front().second);
    inbox_->items.pop_front();
    // This is the address pair() gave this transport as its peer: port 2 for side 0 and port 1 for
    // side 1.
    const Ipv4Address from{0x7F000001u, static_cast<uint16_t>(side_ == 0 ? 2 : 1)};
    // A datagram longer than the buffer is still taken from the mailbox, and it reports kTruncated
    // with no bytes copied.
    if (bytes.size() > buffer.size()) return IoResult{NetCode::kTruncated, 0, from};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return IoResult{NetCode::kOk, bytes.size(), from};
  }

  // Only the front item is looked at, and only once the fake clock has reached its arrival time.
  bool pending() override {
    return !inbox_->items.empty() &&
           netTimeReached(net_.clock().milliseconds(), inbox_->items.front().first);
  }

 private:
  SimNetwork& net_;
  int side_;
  std::shared_ptr<SimNetwork::Mailbox> inbox_;
  FaultPlan plan_;
};

}  // namespace

// Replaces both mailboxes, so anything still queued for an earlier pair is dropped. Each endpoint
// reads boxes_[side], and transmit() writes to the other side's box.
std::pair<TRANS*, TRANS*> SimNetwork::pair(const LinkFaults& aToB, const LinkFaults& bToA) {
  boxes_[0] = std::make_shared<Mailbox>();
  boxes_[1] = std::make_shared<Mailbox>();
  TRANS* a = TRANS::CreateOver(std::make_unique<SimEndpoint>(*this, 0, boxes_[0], aToB),
                               Ipv4Address{0x7F000001u, 2}, true);
  TRANS* b = TRANS::CreateOver(std::make_unique<SimEndpoint>(*this, 1, boxes_[1], bToA),
                               Ipv4Address{0x7F000001u, 1}, true);
  return {a, b};
}

void SimNetwork::transmit(int from, std::span<const uint8_t> bytes, FaultPlan& plan) {
  ++datagrams_;
  largest_ = std::max(largest_, bytes.size());
  if (tap_) tap_(from, bytes);
  Mailbox& box = *boxes_[1 - from];
  for (uint32_t delay : plan.fate()) {
    const uint32_t arrival = clock_.milliseconds() + delay;
    auto it = box.items.end();
    while (it != box.items.begin() && static_cast<int32_t>(std::prev(it)->first - arrival) > 0) --it;
    box.items.insert(it, {arrival, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
}

void SimNetwork::inject(int to, std::span<const uint8_t> bytes) {
  // The datagram is due at once but is appended behind everything queued, so it comes after any
  // earlier item, even one due later.
  boxes_[to]->items.push_back({clock_.milliseconds(), std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

int SimNetwork::wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) {
  ++waits_;
  const uint32_t deadline = clock_.milliseconds() + ms;
  for (;;) {
    // The pump may itself call wait, and the flag stops that nested call from running the pump
    // again.
    if (pump_ && !pumping_) {
      pumping_ = true;
      pump_();
      pumping_ = false;
    }
    int count = 0;
    for (size_t i = 0; i < transports.size(); ++i) {
      DatagramLink* link = transports[i]->Link();
      ready[i] = link != nullptr && link->pending();
      count += ready[i] ? 1 : 0;
    }
    const uint32_t now = clock_.milliseconds();
    if (count > 0 || netTimeReached(now, deadline)) return count;
    // With a pump, time moves at most 10 ms per turn so the other side gets regular turns. Without
    // one, time jumps to the deadline. Either step is shortened to the next future arrival.
    // Example: now 1000, deadline 1050 and a front item at 1003 give a step of 3.
    uint32_t step = pump_ ? std::min<uint32_t>(deadline - now, 10) : deadline - now;
    for (const auto& box : boxes_) {
      if (box && !box->items.empty() && static_cast<int32_t>(box->items.front().first - now) > 0)
        step = std::min(step, box->items.front().first - now);
    }
    // Never less than 1 ms, so each turn moves the clock.
    clock_.advance(std::max<uint32_t>(step, 1));
  }
}

void LossyLink::releaseDue() {
  const uint32_t now = NetNow();
  // held_ is sorted by release time, so this stops at the first datagram not yet due.
  while (!held_.empty() && netTimeReached(now, held_.front().release)) {
    Held h = std::move(held_.front());
    held_.pop_front();
    inner_->send(h.bytes, h.addressed ? &h.to : nullptr);
  }
}

IoResult LossyLink::send(std::span<const uint8_t> data, const Ipv4Address* to) {
  releaseDue();
  const uint32_t now = NetNow();
  for (uint32_t delay : plan_.fate()) {
    // A copy with no delay leaves at once. Delayed copies wait in held_ until a later send,
    // receive or pending call releases them.
    if (delay == 0) {
      inner_->send(data, to);
      continue;
    }
    Held h{now + delay, std::vector<uint8_t>(data.begin(), data.end()), to != nullptr,
           to != nullptr ? *to : Ipv4Address{}};
    auto it = held_.end();
    while (it != held_.begin() && static_cast<int32_t>(std::prev(it)->release - h.release) > 0) --it;
    held_.insert(it, std::move(h));
  }
  return IoResult{NetCode::kOk, data.size(), {}};
}

IoResult LossyLink::receive(std::span<uint8_t> buffer) {
  releaseDue();
  return inner_->receive(buffer);
}

bool LossyLink::pending() {
  releaseDue();
  // Only lets held datagrams leave; it reports nothing pending of its own.
  return false;
}

std::vector<uint8_t> rawMessageDatagram(uint32_t serial, const MessageBlock& block) {
  std::vector<uint8_t> out;
  // Writes the value's low bytes, most significant first. The size field therefore keeps only the
  // low 16 bits of the length.
  auto put = [&out](uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(serial, 4);
  // kWordMessages sits in the top three bits of this 16-bit field, with 1 below it.
  put((uint32_t{kWordMessages} << 13) | 1u, 2);
  put(0, 2);
  put(0, 2);
  put(block.channel, 2);
  put(block.sequence, 4);
  put(block.data.size(), 2);
  put(block.reliable, 4);
  put(block.previousReliable, 4);
  out.insert(out.end(), block.data.begin(), block.data.end());
  return out;
}

void installLossyLinks(const LinkFaults& faults) {
  // With no fault at all the wrapper is removed rather than installed; the seed alone does not
  // count as a fault.
  if (faults.lossPercent == 0 && faults.duplicatePercent == 0 && faults.reorderPercent == 0 &&
      faults.delayMs == 0 && faults.jitterMs == 0) {
    NetSetLinkWrapper(nullptr);
    return;
  }
  // The seed is shared by every copy of the wrapper. Links get seed, seed + 1 and so on, in the
  // order the library opens them, so no two links draw the same faults.
  auto seed = std::make_shared<uint32_t>(faults.seed);
  NetSetLinkWrapper([faults, seed](std::unique_ptr<DatagramLink> link) {
    LinkFaults f = faults;
    f.seed = (*seed)++;
    return std::unique_ptr<DatagramLink>(std::make_unique<LossyLink>(std::move(link), f));
  });
}

void serviceConnection(CONN* conn, uint32_t waitMs,
                       const std::function<void(int32_t, std::span<const uint8_t>)>& take) {
  CONN* list[2] = {conn, nullptr};
  CONN::PollAll(waitMs, list);
  NetRunTimers();
  uint8_t buffer[512];
  int32_t channel = 0;
  int32_t n = 0;
  // Drains every delivered message; a negative result ends the loop.
  while ((n = conn->RecieveNext(&channel, buffer, sizeof buffer)) >= 0)
    take(channel, std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
}
