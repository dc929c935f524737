// Process-wide services: environment, time, sleeping and the one way out.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> getEnv(const char* name);

// VORANTIS_HEADLESS=1: no display, sound card or input device is used.
bool isHeadless();

void sleepMs(uint32_t milliseconds);

// Milliseconds since an arbitrary start, wrapping at 32 bits like the
// system tick count the programs were written against.
uint32_t tickCountMs();

// The local date and time as the C library breaks it down: nine numbers
// (month 0..11, year since 1900, weekday 0..6 from Sunday, day of the year
// 0..365, daylight saving flag).
struct LocalTime {
  int32_t second, minute, hour, day, month, year, weekday, yearDay, dst;
};
// VORANTIS_LOCAL_TIME="YYYY-MM-DD HH:MM:SS" holds it at that moment (tests
// that replay a run whose random draws are seeded from the date).
LocalTime localTimeNow();
// Tests fix the clock; null puts the system's back.
void setLocalTimeSource(LocalTime (*source)());

// Every program leaves through exitProcess, so tests can turn an exit into
// a thrown ProcessExit and check fatal paths without losing the test
// process. Pending output is flushed; no static destructors run.
[[noreturn]] void exitProcess(int code);

// A request from the system to end the program: SIGTERM (a service manager,
// `kill`, a logout), SIGINT (Ctrl+C) or SIGHUP (the session went away).
// Once the handlers are installed the first such signal only raises the
// flag, which the message queue turns into closing the program's windows
// through their normal path; a second one ends the process at once.
void installQuitSignalHandlers();
bool systemQuitRequested();
// Runs inside the signal handler when the flag goes up, so it may only use
// what is safe there; null for none.
void setQuitSignalHook(void (*hook)());
// Raises the flag as the signals do, or clears it (tests).
void setSystemQuitRequested(bool on);

struct ProcessExit : std::exception {
  explicit ProcessExit(int c) : code(c) {}
  const char* what() const noexcept override { return "process exit"; }
  int code;
};

// While set, exitProcess throws ProcessExit instead of ending the process.
void setExitThrows(bool on);

class ScopedExitThrows {
 public:
  ScopedExitThrows() { setExitThrows(true); }
  ~ScopedExitThrows() { setExitThrows(false); }
  ScopedExitThrows(const ScopedExitThrows&) = delete;
  ScopedExitThrows& operator=(const ScopedExitThrows&) = delete;
};

}  // namespace platform
