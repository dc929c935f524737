/*
 * Writes a 0x00RRGGBB image as PNG. The pixels are unpacked to packed 8-bit RGB triples, encoded
 * in memory by libpng's simplified API into a buffer sized for the worst case, trimmed, and
 * written to the file. A durable write goes through writeFileAtomic; otherwise writeFileWhole is
 * used.
 */
#include <png.h>

#include <vector>

#include "platform/display/display.h"
#include "platform/os/file.h"

namespace platform {

bool writePng(const char* path, int width, int height, std::span<const uint32_t> pixels,
              bool durable) {
  // Pixels beyond width * height are ignored; too few is a failure.
  if (width < 1 || height < 1 || pixels.size() < size_t(width) * size_t(height)) return false;
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> rgb(count * 3);
  uint8_t* out = rgb.data();
  for (const uint32_t pixel : pixels.first(count)) {
    *out++ = uint8_t(pixel >> 16);
    *out++ = uint8_t(pixel >> 8);
    *out++ = uint8_t(pixel);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  if (!durable) image.flags |= PNG_IMAGE_FLAG_FAST;
  // The bound holds any image stored uncompressed, so one pass writes it.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> bytes(size);
  // Row stride 0 tells libpng the rows are packed, width * 3 bytes each.
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
    return false;
  // The encoder sets size to the bytes it produced.
  bytes.resize(size);
  return durable ? writeFileAtomic(path, bytes) : writeFileWhole(path, bytes);
}

}  // namespace platform
