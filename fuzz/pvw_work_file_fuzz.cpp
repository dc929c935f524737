// ".PVW" bytes: counts checked before allocation, rows looked up and the
// work file written back.
#include <cstdint>

#include "client/ai/pvz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t bytesPerRow = size >= 8 ? (data[4] | data[5] << 8) : 8;
  PvzTable table(bytesPerRow);
  if (!table.ReadWorkFile({data, size})) return 0;
  for (int32_t z = 0; z < PvzTable::kZones; ++z) {
    const int32_t rows = table.Rows(z);
    if (rows > 1) table.Lookup(z, rows - 1, 0);
  }
  table.NextPending();
  (void)table.WorkFileBytes();
  return 0;
}
