// The sample world's test picture: a small 8-bit picture with its palette,
// stored as a member of the low-resolution library, so that the library
// holds one picture whose every pixel is known in advance.
#pragma once

#include <cstdint>
#include <vector>

namespace sample_world {

struct TestPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width x height palette indices, rows top down
  std::vector<uint8_t> palette;  // 256 x r, g, b
};

// 64 x 64 in four quarters: red top left, green top right, blue bottom left,
// yellow bottom right (palette indices 1 to 4; index 0, black, is unused).
TestPicture testPicture();

// The stored form: "PIC8", width and height as little-endian u16, the 768
// palette bytes, then the pixels.
std::vector<uint8_t> encodeTestPicture(const TestPicture& picture);

inline constexpr const char* kTestPictureName = "testpoly.pic";

}  // namespace sample_world
