// The client's test picture as it comes out of a resource library: a
// picture is accepted only whole, with its sizes in range.
#include <cstddef>
#include <cstdint>
#include <span>

#include "client/render/test_polygon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = TestPolygon::ParsePicture(std::span<const uint8_t>(data, size));
  if (!picture) return 0;
  if (picture->width < 1 || picture->width > 256 || picture->height < 1 || picture->height > 256 ||
      picture->palette.size() != 768 ||
      picture->pixels.size() != size_t(picture->width) * size_t(picture->height))
    __builtin_trap();
  return 0;
}
