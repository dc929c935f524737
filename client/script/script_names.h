// Names of the script's event, action and query codes, for debugging.
#pragma once

#include <cstdint>

// "UNKNOWN EVENT TYPE" for a code without a name.
const char* EventTypeName(int32_t code);
