// The public drawing primitives: lines, rectangles, polygons, ellipses and
// pixels of the current DC in viewport coordinates, clipped and handed to
// the DC's render entries in device coordinates; and the clipping, line
// stepping, ellipse scanning and clipped span services the drivers share.
//
// Drawing never leaves the surface: with clipping off, shapes are still cut
// to the DC's own rectangle.
#pragma once
#include <cstdint>

#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/types.h"

void ZVG_setCurrentPos(int32_t x, int32_t y);
void ZVG_lineToPos(int32_t x, int32_t y);
void ZVG_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ZVG_lineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);
void ZVG_rectOutline(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_fillRectClipped(int32_t left, int32_t top, int32_t right, int32_t bottom);
// points: count pairs of 32-bit x, y.
void ZVG_fillPolygon(int32_t count, const int32_t* points, int32_t xOffset, int32_t yOffset);
void ZVG_fillPolygonFixed(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                          ZVGFix yOffset);
void ZVG_ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_fillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_pixelCoord(int32_t x, int32_t y);
// The pixel value, or 0xFFFFFFFF (-1) outside the clip rectangle.
ZVGColor ZVG_getPixel(int32_t x, int32_t y);
ZVGColor ZVG_getPixelLocked(int32_t x, int32_t y);

// Cohen-Sutherland in 16.16, in place; 1 when something is left.
int32_t ZVG_clipLineFixed(ZVGFix* x1, ZVGFix* y1, ZVGFix* x2, ZVGFix* y2, ZVGFix left, ZVGFix top,
                          ZVGFix right, ZVGFix bottom);
void ZVG_walkLineFixed(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2,
                       void (*callback)(int32_t x, int32_t y));
void ZVG_walkLineFixedContext(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, void* context,
                              void (*callback)(void* context, int32_t x, int32_t y));
// Spans and pixels in the current colour: viewport coordinates clipped to
// the clip rectangle, or device coordinates clipped to the device clip.
void ZVG_scanLine(int32_t y, int32_t x1, int32_t x2);
void ZVG_scanLineDevice(int32_t y, int32_t x1, int32_t x2);
void ZVG_pixelDevice(int32_t x, int32_t y);
void ZVG_pixelDeviceAlt(int32_t x, int32_t y);
// Rows from y with one (x1, x2) pair each, cut to the device clip in place,
// then given to the span-list entry.
void ZVG_scanLineClipped(int32_t y, int32_t count, int16_t* pairs);

// Midpoint scan of the ellipse in the extent (left, top, width, height):
// start(top, bottom, left x, right x) of the top row, then one step per
// move (dx = 1 widens the row by a pixel each side, dy = 1 moves down a row;
// region1 says which half of the scan made it), then finish.
struct ZVGEllipseCallbacks {
  void (*start)(void* context, int32_t top, int32_t bottom, int32_t left, int32_t right);
  void (*step)(void* context, int32_t dx, int32_t dy, int32_t region1);
  void (*finish)(void* context);
  void* context;
};
void ZVG_ellipseScan(int32_t left, int32_t top, int32_t width, int32_t height,
                     const ZVGEllipseCallbacks& callbacks);

// Rows of an ellipse from its top to its middle, in the scratch buffer.
// Filled: per row one pair (x1, x2), x2 exclusive. Thick outline: per row
// the outer pair and the inner pair (no hole on the row when inner x1 >=
// inner x2), for the rows from the top of the pen-swept shape down to its
// middle; the lower half mirrors them.
struct ZVGEllipseSpans {
  int32_t rows;
  int32_t top;
  int16_t* pairs;
};
void ZVG_fillEllipseSpans(ZVGEllipseSpans* spans, int32_t left, int32_t top, int32_t width,
                          int32_t height);
void ZVG_thickEllipseSpans(ZVGEllipseSpans* spans, int32_t left, int32_t top, int32_t width,
                           int32_t height, int32_t penWidth, int32_t penHeight);
