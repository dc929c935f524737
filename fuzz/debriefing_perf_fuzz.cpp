// The PERF block of a results file and the description line of a save,
// read from any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/screens/perf_line.h"
#include "frontend/ui/mem_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemTextFile file(data, size);
  const PerformanceValues values = ReadPerformance(file);
  for (const std::string& v : values.player)
    if (v.size() > 126) __builtin_trap();
  return 0;
}
