// Convex polygon fills into 8-bit views, sharing one edge walker, and the
// rotated and scaled blits built on the textured fill. Vertices are given
// in order around the polygon (either winding) relative to the clip's
// top-left corner; every row from the top vertex to the bottom vertex is
// drawn, and each span includes both of its edge ends. Fills with fewer than
// three vertices, of zero height, or wholly beyond one side of the clip
// draw nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/render/kit/raster_kit.h"

struct PolyVertex {
  int32_t x, y;    // pixels
  int32_t colour;  // 16.16, the colour fills
  int32_t u, v;    // 16.16 texel coordinates, the textured fill
  int32_t unused;
};

void PolyFillFlat(const RasterView& view, int32_t count, const PolyVertex* vertices);
void PolyFillGouraud(const RasterView& view, int32_t count, const PolyVertex* vertices);
// Pixel pairs share one colour, one pixel offset by the amplitude (16.16);
// the offset swaps pixels from row to row.
void PolyFillGouraudDither(const RasterView& view, int32_t amplitude, int32_t count,
                           const PolyVertex* vertices);
// The same, adding the value to the pixel (8-bit wrap-around).
void PolyFillGouraudAdd(const RasterView& view, int32_t amplitude, int32_t count,
                        const PolyVertex* vertices);
void PolyFillRemap(const RasterView& view, int32_t count, const PolyVertex* vertices,
                   const uint8_t table[256]);
void SetTexelTable(const uint8_t table[256]);

// Texture modes: 0 the texel; 1 its texel-table entry; 2 the texel, 0xFF
// leaving the pixel; 3 the table entry, 0xFF leaving the pixel. Texel
// coordinates are held to the texture.
void PolyFillTextured(const RasterView& view, int32_t count, const PolyVertex* vertices,
                      const RasterBitmap& texture, int32_t mode);

struct RasterPoint {
  int32_t x, y;
};
// Angles in tenths of a degree (any value, taken modulo 3600); scales 16.16.
void RotateScalePoint(const RasterPoint& point, RasterPoint* out, const RasterPoint& centre,
                      int32_t angle, int32_t scaleX, int32_t scaleY);
void FixedMulRound(int32_t a, int32_t b, int32_t* result);
void KitSinCos(int32_t angle, int32_t* cosine, int32_t* sine);

// Draws sprite index of an RLE sprite set scaled and rotated about its
// origin, the origin at view point (x, y). The work buffer holds the
// sprite's pixels (width * height bytes; a smaller one draws nothing and
// returns kRasterEmptyRect). Flag 1 draws through the sprite translation
// table; flag 2 means the work buffer already holds the sprite.
int32_t RleSpriteDrawRotated(const RasterView& view, const uint8_t* set, int32_t index,
                             int32_t x, int32_t y, uint8_t* work, size_t workSize, int32_t angle,
                             int32_t scaleX, int32_t scaleY, int32_t flags);

// Scan-converts a polygon of cells (x, z, value) and calls span once per
// covered row from firstRow to lastRow with the row, the first and last cell
// (edge crossings truncated, spans not clipped) and the values (16.16) at
// both ends. A polygon whose corners all lie in one row covers that row.
struct PolygonSpanVertex {
  int32_t x, z, value;
};
struct PolygonSpan {
  int32_t row, first, last;
  int64_t firstValue, lastValue;  // 16.16
};
using PolygonSpanFn = void (*)(const PolygonSpan& span, void* context);
void FillPolygonSpans(int32_t count, const PolygonSpanVertex* vertices, PolygonSpanFn span,
                      void* context, int32_t firstRow = INT32_MIN, int32_t lastRow = INT32_MAX);
