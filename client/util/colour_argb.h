// A colour kept both ways: alpha, red, green and blue as floats on the
// 0..255 scale, and the packed 0xAARRGGBB word the renderer takes. Glow,
// flash, fog, environment and marker colours all use it.
#pragma once

#include <algorithm>
#include <cstdint>

struct ColourArgb {
  float a = 0, r = 0, g = 0, b = 0;
  uint32_t packed = 0;

  // Each channel clamped to 0..255.
  void Set(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    alpha = std::clamp(alpha, 0, 255);
    a = static_cast<float>(alpha);
    r = static_cast<float>(red);
    g = static_cast<float>(green);
    b = static_cast<float>(blue);
    packed = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
             static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
  }

  // Splits a packed colour into the channels.
  void SetPacked(uint32_t argb) {
    packed = argb;
    a = static_cast<float>((argb >> 24) & 0xFF);
    r = static_cast<float>((argb >> 16) & 0xFF);
    g = static_cast<float>((argb >> 8) & 0xFF);
    b = static_cast<float>(argb & 0xFF);
  }
};
