// Reads a PNG that a program captured back as 8-bit RGB, for tests that
// check what was shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // r, g, b a pixel, rows top down

  const uint8_t* at(int x, int y) const {
    return &bytes[(size_t(y) * size_t(width) + size_t(x)) * 3];
  }
  // The pixel as 0xRRGGBB.
  uint32_t rgb(int x, int y) const {
    const uint8_t* p = at(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  // Pixels of a colour class in the rectangle [l, r) x [t, b), clipped to
  // the image.
  int count(int l, int t, int r, int b, bool (*wanted)(uint32_t)) const {
    int n = 0;
    for (int y = t; y < b && y < height; y++)
      for (int x = l; x < r && x < width; x++) n += wanted(rgb(x, y));
    return n;
  }
};

// An empty image when the file is missing or not a PNG.
RgbImage readPngRgb(const std::filesystem::path& file);

}  // namespace test_support
