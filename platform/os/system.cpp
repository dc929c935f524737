/*
 * Provides the process-wide services: the quit flag raised from signal handlers together with its
 * optional hook, environment lookups, a monotonic millisecond tick, sleeping, a local clock that a
 * test function or VORANTIS_LOCAL_TIME can hold fixed, and exitProcess, which either throws or
 * ends the process at once.
 */
#include "platform/os/system.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {
namespace {
std::atomic<bool> gExitThrows{false};
// volatile sig_atomic_t is the type a signal handler may write and the main flow may read.
volatile sig_atomic_t gQuitSignal = 0;
std::atomic<void (*)()> gQuitHook{nullptr};

// On a second signal, the default action is restored and the signal re-raised, so the process ends
// as though no handler had been installed.
void onQuitSignal(int sig) {
  if (gQuitSignal) {
    // Asked twice: the program did not manage to close; end it now.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  gQuitSignal = 1;
  if (void (*hook)() = gQuitHook.load()) hook();
}
}  // namespace

void installQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets blocking system calls interrupted by the signal resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

void setQuitSignalHook(void (*hook)()) {
  gQuitHook = hook;
}

bool systemQuitRequested() {
  return gQuitSignal != 0;
}

void setSystemQuitRequested(bool on) {
  // Clearing the flag also means the next signal only raises it again instead of ending the
  // process.
  gQuitSignal = on ? 1 : 0;
}

std::optional<std::string> getEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool isHeadless() {
  const char* v = std::getenv("VORANTIS_HEADLESS");
  // Unset, empty or "0" means false; any other value, even "no", means true.
  return v && std::strcmp(v, "0") != 0 && *v != '\0';
}

void sleepMs(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000),
              static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the time still left into ts, so an interrupted sleep continues for the rest
  // only.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

uint32_t tickCountMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Cut to 32 bits, the count wraps after about 49.7 days.
  return static_cast<uint32_t>(ms);
}

namespace {
LocalTime (*gLocalTimeSource)() = nullptr;

// VORANTIS_LOCAL_TIME="YYYY-MM-DD HH:MM:SS": the clock stands still at that
// moment, so a run that draws its randomness from the date replays.
std::optional<struct tm> fixedLocalTime() {
  const char* v = std::getenv("VORANTIS_LOCAL_TIME");
  if (!v || !*v) return std::nullopt;
  struct tm t{};
  int consumed = 0;
  // %n records how far parsing got, so any text after the seconds fails. Day 31 passes for every
  // month: timegm then carries it, so 2021-02-31 becomes March 3.
  if (std::sscanf(v, "%4d-%2d-%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                  &t.tm_min, &t.tm_sec, &consumed) != 6 ||
      v[consumed] != '\0' || t.tm_year < 1970 || t.tm_year > 2099 || t.tm_mon < 1 ||
      t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
      t.tm_sec > 59 || t.tm_hour < 0 || t.tm_min < 0 || t.tm_sec < 0) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      std::fprintf(stderr, "VORANTIS_LOCAL_TIME: not a time (YYYY-MM-DD HH:MM:SS): %s\n", v);
    return std::nullopt;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // A fixed time is never in daylight saving time.
  t.tm_isdst = 0;
  // Weekday and day of the year, with the day carried over where the month
  // is shorter than the day given.
  const time_t at = ::timegm(&t);
  ::gmtime_r(&at, &t);
  return t;
}
}  // namespace

LocalTime localTimeNow() {
  // The test source comes first, then VORANTIS_LOCAL_TIME, then the system clock.
  if (gLocalTimeSource) return gLocalTimeSource();
  struct tm t{};
  if (const auto fixed = fixedLocalTime()) {
    t = *fixed;
  } else {
    const time_t now = ::time(nullptr);
    ::localtime_r(&now, &t);
  }
  return LocalTime{t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
                   t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

void setLocalTimeSource(LocalTime (*source)()) {
  gLocalTimeSource = source;
}

void setExitThrows(bool on) {
  gExitThrows = on;
}

void exitProcess(int code) {
  // _Exit skips atexit handlers and destructors, so stdio buffers are flushed first or their
  // output would be lost.
  if (gExitThrows) throw ProcessExit(code);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform
