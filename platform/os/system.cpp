#include "platform/os/system.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
std::atomic<bool> gExitThrows{false};
volatile sig_atomic_t gQuitSignal = 0;
std::atomic<void (*)()> gQuitHook{nullptr};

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
  gQuitSignal = on ? 1 : 0;
}

std::optional<std::string> getEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool isHeadless() {
  const char* v = std::getenv("VORANTIS_HEADLESS");
  return v && std::strcmp(v, "0") != 0 && *v != '\0';
}

void sleepMs(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000),
              static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

uint32_t tickCountMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

namespace {
LocalTime (*gLocalTimeSource)() = nullptr;
}  // namespace

LocalTime localTimeNow() {
  if (gLocalTimeSource) return gLocalTimeSource();
  const time_t now = ::time(nullptr);
  struct tm t{};
  ::localtime_r(&now, &t);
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
  if (gExitThrows) throw ProcessExit(code);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform
