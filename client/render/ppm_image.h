// Raw "P6" PPM pictures: the header parser and the conversions into a
// texture surface's pixel layout. Files are untrusted: sizes are bounded
// and short pixel data is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int32_t kPpmMaxSide = 4096;

struct PpmImage {
  int32_t width = 0;
  int32_t height = 0;
  // width x height x 3 bytes, rows top to bottom, red, green, blue.
  std::vector<uint8_t> rgb;
};

enum class PpmResult { Ok, BadHeader, ShortData };

// Parses the header (magic, width, height, maximum value, with '#' comments
// and white space) and takes the pixel data after the separator.
PpmResult ParsePpm(std::span<const uint8_t> bytes, PpmImage& out);

// One pixel per mask layout: each 8-bit sample divided by 255 / the mask's
// width and shifted into place. A mask of 0 leaves its channel out.
uint32_t PpmPackPixel(uint8_t red, uint8_t green, uint8_t blue, uint32_t redMask,
                      uint32_t greenMask, uint32_t blueMask);

// Indexes the picture against a palette built in order of first
// appearance; once `size` colours are held, a new colour replaces the last
// entry. colours receives 0xRRGGBB per entry.
std::vector<uint8_t> PpmPalettize(const PpmImage& image, int32_t size,
                                  std::vector<uint32_t>& colours);
