// Scene dump text: replayed into the back end with no device attached, so
// every line goes through the parser and the operations' own guards.
#include <cstdint>

#include "client/render/direct_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DirectReplaySceneBytes(data, size);
  return 0;
}
