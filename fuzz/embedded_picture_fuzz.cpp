// The embedded picture form of the texture databases: type, byte count and
// the picture file, read from a stream that may end anywhere.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/render/kit/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryImageStream stream(std::vector<uint8_t>(data, data + size));
  ImageFile image;
  const bool loaded = image.LoadFromStream(stream);
  if (image.pixels && (image.width <= 0 || image.height <= 0)) __builtin_trap();
  // A picture the decoder faulted on is not loaded.
  if ((loaded || image.pixels) && !image.fault().empty()) __builtin_trap();
  return 0;
}
