// PPM bytes: parsed, then packed and palettized as a texture load does.
#include <cstdint>
#include <span>
#include <vector>

#include "client/render/ppm_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PpmImage image;
  if (ParsePpm(std::span<const uint8_t>(data, size), image) != PpmResult::Ok) return 0;
  // The pixels must hold three bytes each: a 2 by 3 picture gives 18.
  if (image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) __builtin_trap();
  uint32_t sum = PpmPackPixel(image.rgb[0], image.rgb[1], image.rgb[2], 0xF800, 0x07E0, 0x1F);
  std::vector<uint32_t> colours;
  // Sixteen colours are asked for, so every index must be below 16.
  const std::vector<uint8_t> indices = PpmPalettize(image, 16, colours);
  for (uint8_t i : indices)
    if (i >= 16) __builtin_trap();
  // The packed value decides the return value, so the packing has a use.
  return sum == 0x12345 ? 1 : 0;
}
