// A received packet payload through the Huffman expander, with the room the
// transport gives it; and the same bytes compressed and expanded again.
#include <cstring>
#include <vector>

#include "client/util/compress_huff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  CompressHuff huff;
  std::vector<uint8_t> out(size * 10);
  huff.Expand(data, out.data(), static_cast<int32_t>(size), static_cast<int32_t>(out.size()));

  std::vector<uint8_t> packed(size * 4 + 64);
  const int32_t n = huff.Compress(data, packed.data(), static_cast<int32_t>(size),
                                  static_cast<int32_t>(packed.size()));
  if (n <= 0) __builtin_trap();
  std::vector<uint8_t> back(size + 1);
  const int32_t m = huff.Expand(packed.data(), back.data(), n, static_cast<int32_t>(back.size()));
  if (m != static_cast<int32_t>(size) || (size && std::memcmp(back.data(), data, size) != 0))
    __builtin_trap();
  return 0;
}
