// Small HUD drawing routines over the raster kit: a bitmap turned and
// scaled into a panel, the glyph point sets of the planner map, and the
// animated corner brackets of the target marker.
#pragma once

#include <cstdint>
#include <vector>

#include "client/render/kit/raster_kit.h"

// Draws bitmap centred at (x, y) of target, turned by a 12-bit angle, at the
// largest scale not above *scale at which all four corners fit the target
// (lowered by 0.001 a try). At 0.01 or less nothing is drawn and false is
// returned. *scale receives the scale reached.
bool DrawBitmapTurned(const RasterView& target, const RasterBitmap& bitmap, int32_t x, int32_t y,
                      float* scale, int32_t angle);

// The set pixels of the built-in 8 x 13 glyph of a character as points: x
// centred on the glyph's width, y = row + baseRow; trailing empty rows are
// dropped. A count of 0 frees the arrays.
struct GlyphPointSet {
  int32_t count = 0;
  std::vector<float> x, y;
  int32_t BuildFromGlyph(int32_t c, int32_t baseRow, bool mirrorX, bool mirrorY);
};

// A screen quad of size pixels with its top-left corner at (x, y), in one
// packed colour, through the renderer.
void DrawMarkerQuad(float x, float y, float size, uint32_t colour);

// The four corner brackets around the selected target: they fly in from
// 640 pixels out when the target changes, then pulse.
struct MarkerCorners {
  struct Corner {
    int32_t x, y, stepX, stepY;
  };
  int32_t targetId = -1;
  int32_t countdown = 0, pulse = 0;
  int32_t screenX = 0, screenY = 0;
  int32_t colourKind = 0;
  float relative[3] = {};
  int32_t distance = 0;
  bool fading = false, fixedSize = false;
  Corner corners[4] = {};

  void Place(int32_t target, int32_t x, int32_t y, const float relativePosition[3],
             int32_t kind, bool fade, bool fixed);
  void Step();
  void Draw() const;
};
