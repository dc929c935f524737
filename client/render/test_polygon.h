// A stand-in for the render pipe: until it draws the world, every running
// frame ends with one textured square made from the data set's test
// picture, so a run shows the way from a resource library through texture
// creation and the renderer interface to the screen. It goes when the
// render pipe comes.
//
// The picture, "testpoly.pic" (written by tools/sample_world): "PIC8",
// width and height as little-endian u16 (1..256 each), 768 palette bytes
// (256 x r, g, b), then width x height palette indices, rows top down.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TestPolygon {

inline constexpr const char* kPictureName = "testpoly.pic";

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> pixels;
};
// Nothing for bytes that are not a whole picture.
std::optional<Picture> ParsePicture(std::span<const uint8_t> bytes);

// Where the square goes on a screen: centred, half the shorter side.
struct Square {
  float left = 0, top = 0, size = 0;
};
Square SquareOn(int32_t width, int32_t height);

// Draws the square through the active renderer. The texture is made on the
// first call after Forget; without a picture nothing is drawn.
void Draw(int32_t screenWidth, int32_t screenHeight);
// The texture went with its device (or tests start clean).
void Forget();

}  // namespace TestPolygon
