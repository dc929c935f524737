// An 8-bit bitmap with a view over all of it, for the raster kit's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "client/render/kit/raster_kit.h"

struct Canvas {
  int32_t w, h;
  std::vector<uint8_t> pixels;
  RasterBitmap bitmap;
  RasterView view;
  Canvas(int32_t width, int32_t height, uint8_t fill = 0)
      : w(width), h(height), pixels(size_t(width) * size_t(height), fill) {
    RasterView::SetSurface(&bitmap, pixels.data(), w, h);
    RasterView::SetViewport(&view, &bitmap, w, h);
  }
  uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
  size_t count(uint8_t v) const { return size_t(std::count(pixels.begin(), pixels.end(), v)); }
  // The points that hold colour.
  std::set<std::pair<int, int>> set(uint8_t colour) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) == colour) s.insert({x, y});
    return s;
  }
};
