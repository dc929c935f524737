// Interim: reports the reason and exits, until the real routine lands.
#include "client/core/shutdown.h"

#include <cstdio>

#include "platform/os/system.h"

namespace {
bool gShutdownEntered = false;
}

void ShutdownGame(const char* shortText, const char* detail, const char* sourceFile, int line) {
  if (gShutdownEntered) return;
  gShutdownEntered = true;
  std::fprintf(stderr, "Shutdown reason %s (%s), in file %s at line %d\n",
               detail ? detail : "unknown", shortText ? shortText : "",
               sourceFile ? sourceFile : "", line);
  platform::exitProcess(0);
}
