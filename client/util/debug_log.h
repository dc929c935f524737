// The debug log "bug.lst".
#pragma once

#include <cstdint>

// The `logfile` setting: lines are written only while it is non-zero.
extern int32_t gLogFile;

// Appends a printf-style line to the log.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
