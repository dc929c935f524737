/*
 * Draws a centred square textured with a small paletted picture read from the data set. The first
 * Draw reads and parses the file and creates the texture. gTried keeps later frames from retrying,
 * and Forget clears both so that the next Draw loads again. ParsePicture and SquareOn are pure
 * helpers on that path.
 */
#include "client/render/test_polygon.h"

#include <algorithm>

#include "client/render/renderer.h"
#include "client/util/load_file.h"

namespace TestPolygon {

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kPaletteBytes = 768;

bool gTried = false;
int32_t gTexture = -1;

// Little-endian: the low byte comes first.
int32_t u16At(std::span<const uint8_t> bytes, size_t at) {
  return int32_t(bytes[at]) | int32_t(bytes[at + 1]) << 8;
}

void load() {
  // Set before anything can fail, so a missing or bad picture is tried only once until Forget.
  gTried = true;
  int32_t size = 0;
  const auto file = LoadFile(kPictureName, &size, false, false, false);
  if (!file || size <= 0) return;
  const auto picture = ParsePicture({file.get(), size_t(size)});
  if (!picture) return;
  gTexture =
      ActiveRenderer().CreateTexture(picture->pixels.data(), picture->width, picture->height,
                                     picture->palette.data(), 0, false, true, "test_polygon", 0);
}

}  // namespace

std::optional<Picture> ParsePicture(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeader + kPaletteBytes) return std::nullopt;
  // Compares the first four bytes with the four letters; the literal's terminating nul is not
  // read.
  if (!std::equal(bytes.begin(), bytes.begin() + 4, "PIC8")) return std::nullopt;
  Picture p;
  p.width = u16At(bytes, 4);
  p.height = u16At(bytes, 6);
  if (p.width < 1 || p.width > 256 || p.height < 1 || p.height > 256) return std::nullopt;
  const size_t pixels = size_t(p.width) * size_t(p.height);
  // The length must match exactly: a 2 x 3 picture is 8 + 768 + 6 = 782 bytes.
  if (bytes.size() != kHeader + kPaletteBytes + pixels) return std::nullopt;
  const auto palette = bytes.subspan(kHeader, kPaletteBytes);
  p.palette.assign(palette.begin(), palette.end());
  const auto indices = bytes.subspan(kHeader + kPaletteBytes);
  p.pixels.assign(indices.begin(), indices.end());
  return p;
}

Square SquareOn(int32_t width, int32_t height) {
  // The shorter side is halved in integers before the float maths: 641 x 481 gives size 240, left
  // 200.5 and top 120.5.
  const float size = float(std::max(std::min(width, height), 0) / 2);
  return {(float(width) - size) / 2, (float(height) - size) / 2, size};
}

void Draw(int32_t screenWidth, int32_t screenHeight) {
  if (!gTried) load();
  if (gTexture < 0) return;
  const Square s = SquareOn(screenWidth, screenHeight);
  const float x0 = s.left, y0 = s.top, x1 = s.left + s.size, y1 = s.top + s.size;
  Renderer& r = ActiveRenderer();
  // Opaque, unfogged and unfiltered, over whatever the frame drew: the
  // picture's own colours, texel for texel.
  r.SetAlphaState(0);
  r.SetFogActive(false);
  r.SetDepthMode(0);
  r.SetFilter(0);
  r.SelectTexture(gTexture);
  float su = 1.0f, sv = 1.0f;
  r.TexelScale(&su, &sv);
  // Screen-space corners at depth 0.5 with rhw 1. The renderer's texel scale is the far texture
  // coordinate.
  DirectVertex quad[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                          {x1, y0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, su, 0},
                          {x1, y1, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, su, sv},
                          {x0, y1, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, sv}};
  r.DrawPolygon(4, quad);
  // What the frame runs with otherwise.
  r.SetDepthMode(1);
  r.SetFilter(1);
}

void Forget() {
  gTried = false;
  gTexture = -1;
}

}  // namespace TestPolygon
