// ".PVZ" bytes: the header and per-zone arrays read, then every zone looked
// up with the rows it announces; a bad zone answers none, never a fault.
#include <cstdint>
#include <vector>

#include "client/ai/pvz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const uint32_t bytesPerRow = size >= 12 ? (data[8] | data[9] << 8) : 8;
  PvzTable table(bytesPerRow);
  if (table.OpenPvz(MemoryPvzSource(std::move(bytes))) != PvzTable::Open::kOk) return 0;
  for (int32_t z = 0; z < PvzTable::kZones; ++z) {
    const int32_t rows = table.Rows(z);
    if (rows == 0) continue;
    table.Lookup(z, rows - 1);
    if (rows > 2) table.Lookup(z, 0, 1, 2);
  }
  return 0;
}
