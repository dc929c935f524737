// The debug log "bug.lst".
#pragma once

#include <cstdint>

// The `logfile` setting: lines are written only while it is non-zero.
extern int32_t gLogFile;

// Formats a printf-style line (at most 511 characters; longer text is cut)
// and appends it to "bug.lst". The first line of a run creates the file anew;
// after every line the file is closed and reopened for appending, so a crash
// loses nothing. Does nothing while `logfile` is 0.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An empty log hook.
void DebugStub();

// Closes the log. The next line of this run appends to it; after
// DebugLogReset it starts a new file, as a new run of the client does.
void debugLogShutdown();
void debugLogReset();
