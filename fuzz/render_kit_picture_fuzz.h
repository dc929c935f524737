// One picture of a given type through ImageFile, in the embedded form the
// texture databases use: nothing may be read or written outside the file,
// the picture or the palette, and a picture the decoder faulted on is not
// loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/render/kit/image_file.h"

inline int fuzzPictureOfType(uint32_t type, const uint8_t* data, size_t size) {
  std::vector<uint8_t> embedded = {uint8_t(type), 0, 0, 0};
  for (int i = 0; i < 4; ++i) embedded.push_back(uint8_t(size >> (8 * i)));
  embedded.insert(embedded.end(), data, data + size);
  MemoryImageStream stream(std::move(embedded));
  ImageFile image;
  const bool loaded = image.LoadFromStream(stream);
  if ((loaded || image.pixels) && !image.fault().empty()) __builtin_trap();
  if (loaded && image.pixels) {
    if (image.width <= 0 || image.height <= 0 ||
        int64_t{image.width} * image.height > kImageMaxPixels)
      __builtin_trap();
    image.FlipVertical();
  }
  return 0;
}
