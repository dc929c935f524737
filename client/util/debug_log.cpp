/*
 * Writes formatted lines to the debug log one at a time, while the logfile setting is non-zero.
 * The file is truncated by the first line of a run and appended to after that, and it is closed
 * and reopened after each line.
 */
#include "client/util/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/os/file.h"

int32_t gLogFile = 0;

namespace {

constexpr const char* kLogName = "bug.lst";

platform::File gLog;
// Set once the log of this run has been created.
bool gLogStarted = false;

}  // namespace

void DebugPrint(const char* format, ...) {
  // Returns before formatting, so a disabled log costs nothing beyond this test.
  if (gLogFile == 0) return;

  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);

  if (!gLog.isOpen()) {
    // The log is only open here after a failed reopen at the end of the previous call, or after a
    // shutdown or reset. If a line was already written this run, "a" keeps it. Otherwise "w"
    // starts the file empty.
    gLog = platform::File::open(kLogName, gLogStarted ? "a" : "w");
    if (!gLog.isOpen()) return;
    gLogStarted = true;
  }
  gLog.printf("%s", line);
  gLog.close();
  // Leaves the log open for the next line. If this reopen fails, the next call tries again in
  // append mode.
  gLog = platform::File::open(kLogName, "a");
}

void DebugStub() {}

void debugLogShutdown() {
  gLog.close();
}

void debugLogReset() {
  gLog.close();
  gLogStarted = false;
}
