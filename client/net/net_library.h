// The transport library's shared state: its millisecond clock, the wait for
// input, the queue of software timers and the socket error text. Time and
// the wait are injected so tests run on a clock they advance themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TRANS;
class DatagramLink;

// A millisecond clock that wraps at 2^32.
class NetClock {
 public:
  virtual ~NetClock() = default;
  virtual uint32_t milliseconds() = 0;
};

// Waits up to ms for input on the transports and marks the ready ones.
// Returns their number, or -1 (with the socket error text set).
class NetWait {
 public:
  virtual ~NetWait() = default;
  virtual int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) = 0;
};

// Starts the library over the given clock and wait (the monotonic clock and
// poll() when null). False when it is already started; shut it down first.
bool NetLibraryStart(NetClock* clock = nullptr, NetWait* wait = nullptr);
// Destroys every live connection and transport and stops every timer.
void NetLibraryShutdown();
bool NetLibraryStarted();

// Library time, refreshed on every call: ms since start on a clock given to
// the start; on the default clock, ms since that clock was first read, which
// may be before the start (reading it does not start the library).
uint32_t NetNow();
// The last value NetNow() returned, without refreshing.
uint32_t NetTime();

// True when time a is at or after time b, across the 2^32 ms wrap.
inline bool netTimeReached(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

using NetTimerCallback = void (*)(int32_t id, void* context);
// A timer due at now + periodMs; its id, or -1 (no callback or period 0).
int32_t NetStartTimer(uint32_t periodMs, NetTimerCallback callback, void* context, bool repeat);
// Removes the timer; its context, or null when no such timer runs.
void* NetStopTimer(int32_t id);
// Calls every timer that is due, earliest first.
void NetRunTimers();
size_t NetTimerCount();

// The socket layer's error text: emptied by each socket operation, a failure
// writes its message, a second message joins the first after " / ".
const char* NetErrorText();
void netClearError();
void netAddError(const char* text);

// The wait the library was started with, and the poll() wait it uses when
// none is given (for waits that add to it).
NetWait& netWait();
NetWait& NetPollWait();

// Test seam: every datagram link a transport opens from an address is
// handed to this first (a link simulator wraps it). Empty to remove.
using NetLinkWrapper = std::function<std::unique_ptr<DatagramLink>(std::unique_ptr<DatagramLink>)>;
void NetSetLinkWrapper(NetLinkWrapper wrapper);
std::unique_ptr<DatagramLink> netWrapLink(std::unique_ptr<DatagramLink> link);
