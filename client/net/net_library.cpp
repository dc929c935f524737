/*
 * Keeps the network library's one shared state in a function-local static: the clock and wait in
 * use, the time base, the last library time, the timer queue, the error text and the link wrapper.
 * NetLibraryStart picks the injected clock and wait or the built-in monotonic clock and poll()
 * wait, and NetNow measures time from the chosen base. Timers stay sorted by due time and
 * NetRunTimers fires and reschedules them. Socket code appends failures with netAddError, and
 * PollWait collects each transport's link socket for one wait.
 */
#include "client/net/net_library.h"

#include <list>
#include <string>
#include <vector>

#include "client/net/conn.h"
#include "client/net/trans.h"
#include "platform/net/net.h"

namespace {

class MonotonicClock : public NetClock {
 public:
  uint32_t milliseconds() override { return platform::net::monotonicMilliseconds(); }
};

// Waits with poll() on the transports' sockets; links with input of their
// own make the wait return at once.
class PollWait : public NetWait {
 public:
  // ready needs at least transports.size() entries. A link that already holds input counts at once
  // and turns the socket wait into a zero-timeout check. The check at the merge keeps a transport
  // that is ready both ways from being counted twice.
  int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) override {
    std::vector<platform::net::Socket> sockets;
    std::vector<size_t> index;
    int count = 0;
    for (size_t i = 0; i < transports.size(); ++i) {
      ready[i] = false;
      DatagramLink* link = transports[i]->Link();
      if (link == nullptr) continue;
      if (link->pending()) {
        ready[i] = true;
        ++count;
      }
      if (link->socket() != platform::net::kNoSocket) {
        sockets.push_back(link->socket());
        index.push_back(i);
      }
    }
    // Callers may pass at most TRANS::kMaxWait transports, because the span over socketReady
    // covers sockets.size() entries.
    bool socketReady[TRANS::kMaxWait] = {};
    const int n = platform::net::waitReadable(sockets, std::span<bool>(socketReady, sockets.size()),
                                              count > 0 ? 0 : ms);
    if (n < 0) {
      netAddError(platform::net::lastErrorText().c_str());
      return -1;
    }
    for (size_t k = 0; k < sockets.size(); ++k) {
      if (socketReady[k] && !ready[index[k]]) {
        ready[index[k]] = true;
        ++count;
      }
    }
    return count;
  }
};

// due is absolute library time, compared with wrap-aware arithmetic. A repeat adds period to the
// old due, not to the time the callback ran.
struct TimerRecord {
  uint32_t start;
  uint32_t due;
  uint32_t period;
  int32_t id;
  bool repeat;
  NetTimerCallback callback;
  void* context;
};

// baseTaken and monotonicBase outlive start and shutdown, so the default clock keeps one base for
// the life of the process.
struct Library {
  bool started = false;
  NetClock* clock = nullptr;
  NetWait* wait = nullptr;
  MonotonicClock monotonic;
  PollWait poll;
  uint32_t base = 0;
  uint32_t now = 0;
  int32_t nextTimerId = 1;
  std::list<TimerRecord> timers;
  std::string error;
  NetLinkWrapper wrapper;
  bool baseTaken = false;
  uint32_t monotonicBase = 0;
};

Library& lib() {
  static Library library;
  return library;
}

// The default clock's time base, taken at its first use: reading the clock
// before the library starts neither starts it nor moves its time back.
uint32_t monotonicBase() {
  Library& l = lib();
  if (!l.baseTaken) {
    l.monotonicBase = l.monotonic.milliseconds();
    l.baseTaken = true;
  }
  return l.monotonicBase;
}

// Steps past every record whose due is not later than the new one, so timers with equal due times
// fire in the order they were started. Across the wrap, a queued due of 0xFFFFFFF0 against a new
// due of 10 gives -26 as int32, so the new timer goes after it.
void insertInOrder(TimerRecord record) {
  auto& timers = lib().timers;
  auto it = timers.begin();
  while (it != timers.end() && !(static_cast<int32_t>(it->due - record.due) > 0)) ++it;
  timers.insert(it, record);
}

}  // namespace

bool NetLibraryStart(NetClock* clock, NetWait* wait) {
  Library& l = lib();
  if (l.started) return false;
  l.clock = clock != nullptr ? clock : &l.monotonic;
  l.wait = wait != nullptr ? wait : &l.poll;
  // An injected clock starts library time at 0. The default clock reuses its first-read base, so
  // NetNow values read before the start do not jump back.
  l.base = clock != nullptr ? l.clock->milliseconds() : monotonicBase();
  l.now = l.clock->milliseconds() - l.base;
  l.nextTimerId = 1;
  l.timers.clear();
  l.error.clear();
  l.started = true;
  return true;
}

void NetLibraryShutdown() {
  Library& l = lib();
  if (!l.started) return;
  CONN::DestroyAll();
  TRANS::DestroyAll();
  l.timers.clear();
  l.started = false;
  // With these cleared, NetNow falls back to the monotonic clock and netWait to the poll() wait.
  l.clock = nullptr;
  l.wait = nullptr;
}

bool NetLibraryStarted() { return lib().started; }

uint32_t NetNow() {
  Library& l = lib();
  if (l.started)
    l.now = l.clock->milliseconds() - l.base;
  else
    l.now = l.monotonic.milliseconds() - monotonicBase();
  return l.now;
}

uint32_t NetTime() { return lib().now; }

int32_t NetStartTimer(uint32_t periodMs, NetTimerCallback callback, void* context, bool repeat) {
  if (callback == nullptr || periodMs == 0) return -1;
  const uint32_t now = NetNow();
  Library& l = lib();
  // For example, now 1000 and period 250 give due 1250.
  TimerRecord record{now, now + periodMs, periodMs, l.nextTimerId, repeat, callback, context};
  // Ids run from 1 to INT32_MAX and then start again at 1, so -1 always means failure.
  l.nextTimerId = l.nextTimerId == INT32_MAX ? 1 : l.nextTimerId + 1;
  insertInOrder(record);
  return record.id;
}

void* NetStopTimer(int32_t id) {
  auto& timers = lib().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->id == id) {
      void* context = it->context;
      timers.erase(it);
      return context;
    }
  }
  return nullptr;
}

void NetRunTimers() {
  const uint32_t now = NetNow();
  auto& timers = lib().timers;
  while (!timers.empty() && netTimeReached(now, timers.front().due)) {
    // Copied because the callback may erase the record it was called for.
    const TimerRecord due = timers.front();
    due.callback(due.id, due.context);
    // The callback may have stopped this timer or any other.
    for (auto it = timers.begin(); it != timers.end(); ++it) {
      if (it->id != due.id) continue;
      TimerRecord record = *it;
      timers.erase(it);
      // Rescheduling from the old due lets a late timer catch up. With period 100, due 1000 and
      // now 1350, the next due is 1100, which is still reached, so it fires again in this same
      // call.
      if (record.repeat) {
        record.due += record.period;
        insertInOrder(record);
      }
      // A timer the callback stopped is not found, so it is not queued again.
      break;
    }
  }
}

size_t NetTimerCount() { return lib().timers.size(); }

const char* NetErrorText() { return lib().error.c_str(); }

void netClearError() { lib().error.clear(); }

void netAddError(const char* text) {
  std::string& error = lib().error;
  if (!error.empty()) error += " / ";
  error += text;
}

NetWait& netWait() {
  return lib().started ? *lib().wait : lib().poll;
}

NetWait& NetPollWait() { return lib().poll; }

void NetSetLinkWrapper(NetLinkWrapper wrapper) { lib().wrapper = std::move(wrapper); }

std::unique_ptr<DatagramLink> netWrapLink(std::unique_ptr<DatagramLink> link) {
  // An empty wrapper leaves the link as it is.
  if (lib().wrapper) return lib().wrapper(std::move(link));
  return link;
}
