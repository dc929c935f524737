// Interim: the log writes nothing until the real log lands.
#include "client/util/debug_log.h"

int32_t gLogFile = 0;

void DebugPrint(const char*, ...) {}
