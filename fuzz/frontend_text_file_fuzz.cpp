// Reads arbitrary bytes as an in-memory text file, by lines of a size the
// first byte picks, and checks every line is terminated within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/ui/mem_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t maximum = data[0];
  MemTextFile file(data + 1, size - 1);
  // Exactly the size asked for, so ASan sees any write past it.
  std::vector<char> line(size_t(maximum > 0 ? maximum : 1));
  size_t total = 0;
  while (file.GetLine(line.data(), maximum)) {
    const size_t n = strnlen(line.data(), line.size());
    if (n == line.size() || n == 0) std::abort();
    total += n;
    if (total > size) std::abort();
  }
  return 0;
}
