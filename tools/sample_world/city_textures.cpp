#include "tools/sample_world/city_textures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sample_world {

namespace {

namespace aw = asset_writers;

struct Rgb {
  float r, g, b;
};

// A palette running from dark to light between two colours; entry 0 stays
// black (the transparent colour), so the ramp starts well above it.
std::vector<uint8_t> ramp(Rgb dark, Rgb light) {
  std::vector<uint8_t> p(768, 0);
  for (int i = 1; i < 256; ++i) {
    const float t = float(i) / 255.0f;
    p[size_t(3 * i)] = uint8_t(std::clamp(dark.r + (light.r - dark.r) * t, 0.0f, 1.0f) * 255);
    p[size_t(3 * i + 1)] = uint8_t(std::clamp(dark.g + (light.g - dark.g) * t, 0.0f, 1.0f) * 255);
    p[size_t(3 * i + 2)] = uint8_t(std::clamp(dark.b + (light.b - dark.b) * t, 0.0f, 1.0f) * 255);
  }
  return p;
}

int32_t grain(int32_t x, int32_t y) {
  return ((x * 73 + y * 151) ^ (x * y * 7)) % 17;
}

enum class Kind { Plaza, Road, Brick, Concrete, Glass, Roof, Stone, Sky1, Sky2 };

// The sky's look in each of its variants after the first: haze, a clear
// day (the sample city's own), storm, night and dusk, as tints of its own
// colours.
constexpr Rgb kSkyTints[5] = {{0.55f, 0.85f, 0.55f},
                              {0.92f, 0.96f, 1.00f},
                              {0.40f, 0.40f, 0.52f},
                              {0.15f, 0.15f, 0.25f},
                              {0.65f, 0.45f, 0.35f}};

Rgb tinted(Rgb c, Rgb tint) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b};
}

aw::Tx3Texture draw(const std::string& name, Kind kind, int32_t scale, Rgb tint = {1, 1, 1}) {
  constexpr int32_t kSize = 64;
  image_writers::Picture p;
  p.width = p.height = kSize / scale;
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  switch (kind) {
    case Kind::Plaza: p.palette = ramp({0.35f, 0.33f, 0.30f}, {0.85f, 0.80f, 0.70f}); break;
    case Kind::Road: p.palette = ramp({0.16f, 0.16f, 0.18f}, {0.95f, 0.92f, 0.60f}); break;
    case Kind::Brick: p.palette = ramp({0.30f, 0.10f, 0.07f}, {0.95f, 0.85f, 0.65f}); break;
    case Kind::Concrete: p.palette = ramp({0.25f, 0.26f, 0.28f}, {0.90f, 0.90f, 0.85f}); break;
    case Kind::Glass: p.palette = ramp({0.08f, 0.16f, 0.30f}, {0.75f, 0.88f, 1.00f}); break;
    case Kind::Roof: p.palette = ramp({0.20f, 0.18f, 0.16f}, {0.60f, 0.50f, 0.40f}); break;
    case Kind::Stone: p.palette = ramp({0.30f, 0.28f, 0.24f}, {0.80f, 0.76f, 0.66f}); break;
    case Kind::Sky1:
      p.palette = ramp(tinted({0.30f, 0.45f, 0.75f}, tint), tinted({0.95f, 0.95f, 1.00f}, tint));
      break;
    case Kind::Sky2:
      p.palette = ramp(tinted({0.35f, 0.30f, 0.55f}, tint), tinted({1.00f, 0.80f, 0.60f}, tint));
      break;
  }
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t X = x * scale, Y = y * scale;
      int32_t v = 128;
      switch (kind) {
        case Kind::Plaza:  // square paving stones
          v = X % 16 < 1 || Y % 16 < 1 ? 40 : 150 + grain(X, Y) * 3 + ((X / 16 + Y / 16) % 2) * 20;
          break;
        case Kind::Road:  // asphalt with a dashed centre line and kerbs
          v = 40 + grain(X, Y) * 2;
          if (std::abs(X - kSize / 2) < 2 && Y % 32 < 18) v = 245;
          if (X < 3 || X >= kSize - 3) v = 150;
          break;
        case Kind::Brick: {  // bricks with two windows
          const bool mortar = Y % 8 < 1 || (X + (Y / 8 % 2) * 8) % 16 < 1;
          v = mortar ? 210 : 70 + grain(X, Y) * 3;
          const bool window = (X % 32 >= 8 && X % 32 < 24) && (Y % 32 >= 6 && Y % 32 < 26);
          if (window) v = 20 + (Y % 32) * 2;
          break;
        }
        case Kind::Concrete: {  // panels with rows of windows
          v = 150 + grain(X, Y) * 2;
          if (X % 16 == 0 || Y % 16 == 0) v = 100;
          if (X % 16 >= 4 && X % 16 < 12 && Y % 16 >= 5 && Y % 16 < 12) v = 60;
          break;
        }
        case Kind::Glass:  // curtain wall with mullions and reflections
          v = X % 8 == 0 || Y % 12 == 0 ? 60 : 120 + ((X + 2 * Y) % 64) + grain(X, Y);
          break;
        case Kind::Roof:  // tar roof with vents
          v = 90 + grain(X, Y) * 4;
          if ((X - 20) * (X - 20) + (Y - 40) * (Y - 40) < 30) v = 200;
          break;
        case Kind::Stone:  // large blocks
          v = X % 32 < 1 || Y % 16 < 1 ? 50 : 140 + grain(X, Y) * 4;
          break;
        case Kind::Sky1:
        case Kind::Sky2: {  // light toward the horizon, with soft clouds
          const float t = float(Y) / float(kSize);
          const float cloud = 0.5f + 0.5f * std::sin(float(X) * 0.19f + std::sin(float(Y) * 0.3f) * 2.0f);
          v = int32_t(60 + 150 * t + 40 * cloud * t);
          break;
        }
      }
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint8_t(std::clamp(v, 1, 255));
    }
  }
  aw::Tx3Texture t;
  t.name = name;
  t.picture = std::move(p);
  t.format = aw::ImageFormat::Pcx;
  return t;
}

}  // namespace

std::vector<aw::Tx3Texture> cityTextures(int32_t scale) {
  std::vector<aw::Tx3Texture> t = {
      draw("PLAZA", Kind::Plaza, scale), draw("CITYROAD", Kind::Road, scale),
      draw("BRICK", Kind::Brick, scale), draw("CONCRETE", Kind::Concrete, scale),
      draw("GLASS", Kind::Glass, scale), draw("CITYROOF", Kind::Roof, scale),
      draw("STONE", Kind::Stone, scale)};
  // Each sky is followed by its variants, which the sky draw reaches by
  // counting on from it.
  for (const auto& [name, kind] : {std::pair{"SKY1", Kind::Sky1}, std::pair{"SKY2", Kind::Sky2}}) {
    t.push_back(draw(name, kind, scale));
    for (int32_t v = 0; v < 5; ++v)
      t.push_back(draw(std::string(name) + "V" + std::to_string(v + 1), kind, scale, kSkyTints[v]));
  }
  // The environment maps the cities' environments name: the sky as a
  // surface would mirror it.
  t.push_back(draw("1env", Kind::Sky1, scale));
  for (int32_t e = 2; e <= 5; ++e)
    t.push_back(draw(std::to_string(e) + "env", Kind::Sky1, scale, kSkyTints[e - 2]));
  return t;
}

}  // namespace sample_world
