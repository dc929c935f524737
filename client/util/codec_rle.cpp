// Run-length packets: a control byte with bit 7 set repeats the next byte
// (c & 127) + 1 times; a control byte below 128 is followed by c + 1 literals.
#include <cstring>

#include "client/util/codecs.h"

namespace codec {

int32_t rleEncode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  const size_t n = src.size();
  const size_t cap = dst.size();
  size_t out = 0;
  size_t i = 0;
  // The stream is full once it reaches the capacity, as every encoder here.
  auto room = [&](size_t bytes) { return out + bytes < cap; };
  while (i < n) {
    if (i + 1 < n && src[i] == src[i + 1]) {
      size_t run = 2;
      while (run < 128 && i + run < n && src[i + run] == src[i]) ++run;
      if (!room(2)) return 0;
      dst[out++] = static_cast<uint8_t>(0x80 | (run - 1));
      dst[out++] = src[i];
      i += run;
      continue;
    }
    // Literals run up to the next pair of equal bytes.
    size_t len = 1;
    while (len < 128 && i + len < n && !(i + len + 1 < n && src[i + len] == src[i + len + 1]))
      ++len;
    if (!room(1 + len)) return 0;
    dst[out++] = static_cast<uint8_t>(len - 1);
    std::memcpy(&dst[out], &src[i], len);
    out += len;
    i += len;
  }
  return static_cast<int32_t>(out);
}

bool rleDecode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  const size_t n = src.size();
  const size_t size = dst.size();
  size_t in = 0;
  size_t out = 0;
  // Stop once the expected size is reached; input bytes after it are ignored.
  while (in < n && out < size) {
    const uint8_t c = src[in++];
    if (c & 0x80) {
      const size_t count = (c & 0x7Fu) + 1;
      if (in >= n || out + count > size) return false;
      std::memset(&dst[out], src[in++], count);
      out += count;
    } else {
      const size_t count = c + 1u;
      if (in + count > n || out + count > size) return false;
      std::memcpy(&dst[out], &src[in], count);
      in += count;
      out += count;
    }
  }
  return out == size;
}

}  // namespace codec
