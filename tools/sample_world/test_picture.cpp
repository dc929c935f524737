/*
 * Builds a 64 x 64 picture of four coloured quarters and packs it into bytes: a four-letter tag,
 * the width and height, the 768 palette bytes, then the pixels row by row.
 */
#include "tools/sample_world/test_picture.h"

#include <cstddef>

namespace sample_world {

TestPicture testPicture() {
  TestPicture p;
  p.width = 64;
  p.height = 64;
  p.palette.assign(768, 0);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) p.palette[size_t(i + 1) * 3 + size_t(c)] = colours[i][c];
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] =
          uint8_t(1 + (x >= p.width / 2 ? 1 : 0) + (y >= p.height / 2 ? 2 : 0));
  return p;
}

std::vector<uint8_t> encodeTestPicture(const TestPicture& picture) {
  std::vector<uint8_t> out = {'P', 'I', 'C', '8'};
  for (int32_t v : {picture.width, picture.height}) {
    // Only the low 16 bits are written, low byte first: a width of 64 becomes 64, 0.
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
  }
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
  return out;
}

}  // namespace sample_world
