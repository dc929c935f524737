/*
 * Loads a PNG through libpng's simplified API as packed 8-bit RGB rows, returning an empty image
 * on any read failure.
 */
#include "tests/support/png_read.h"

#include <png.h>

namespace test_support {

RgbImage readPngRgb(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed with no padding.
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) return {};
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

}  // namespace test_support
