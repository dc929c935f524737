// ".ALT" bytes: the level table parsed, every zone's run read, written back.
#include <cstdint>

#include "client/ai/pvs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AltTable table;
  if (!table.Parse({data, size})) return 0;
  int64_t sum = 0;
  for (int32_t z = 0; z < 1024; ++z)
    for (const AltLevel& l : table.Levels(z)) sum += l.high - int64_t{l.low};
  (void)sum;
  (void)table.Bytes();
  return 0;
}
