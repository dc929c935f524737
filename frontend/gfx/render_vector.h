// The render vector: the 220 entries through which every drawing operation
// of a device context goes. A driver fills the entries for its surface; the
// core only ever calls through them, so switching a drawing mode is a copy of
// one variant table instead of a test in every inner loop.
//
// Entry numbers (the order below) are fixed: drivers and the lock wrappers
// address entries by their place. Entries without a DC argument act on the
// current-DC block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/types.h"

// X(name, return type, parameter list)
// clang-format off
#define ZVG_VECTOR_HEAD(X) \
  /*   0 */ X(getWinDC, ZVGHandle, (ZVGDC* dc)) \
  /*   1 */ X(getDefaultPalette, ZVGPaletteEntry*, (ZVGDC* dc)) \
  /*   2 */ X(realizePalette, void, \
              (ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first, int32_t wait)) \
  /*   3 */ X(setColor, ZVGColor, (ZVGColor color)) \
  /*   4 */ X(setBackColor, ZVGColor, (ZVGColor color)) \
  /*   5 */ X(setClipRect, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom)) \
  /*   6 */ X(beginAccessCounted, void, (ZVGDC* dc)) \
  /*   7 */ X(endAccessCounted, void, (ZVGDC* dc)) \
  /*   8 */ X(beginDirectAccess, void, (ZVGDC* dc)) \
  /*   9 */ X(getPixel, ZVGColor, (int32_t x, int32_t y)) \
  /*  10 */ X(putPixel, void, (int32_t x, int32_t y)) \
  /*  11 */ X(endDirectAccess, void, (ZVGDC* dc)) \
  /*  12 */ X(getScanLine, void, \
              (ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX, int32_t op)) \
  /*  13 */ X(putScanLine, void, \
              (ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX, int32_t op)) \
  /*  14 */ X(putScanLineDouble, void, \
              (ZVGDC* dc, int32_t y, int32_t x, int32_t count, const void* src)) \
  /*  15 */ X(putScanLineStretch, void, \
              (ZVGDC* dc, int32_t y, int32_t x, int32_t count, const void* src, const uint8_t* counts)) \
  /*  16 */ X(setWriteMode, void, (int32_t mode)) \
  /*  17 */ X(setPenStyle, void, (int32_t style)) \
  /*  18 */ X(setLineStipple, void, (uint32_t stipple)) \
  /*  19 */ X(setLineStippleCount, void, (uint32_t count)) \
  /*  20 */ X(setPenBitmapPattern, void, (const uint8_t* pattern)) \
  /*  21 */ X(setPenPixmapPattern, void, (const ZVGColor* pixmap)) \
  /*  22 */ X(putPixelRGB, void, (int32_t x, int32_t y)) \
  /*  23 */ X(putSrcTransScanLine, void, \
              (ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, const void* src, ZVGColor key)) \
  /*  24 */ X(putDstTransScanLine, void, \
              (ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, const void* src, ZVGColor key)) \
  /*  25 */ X(putMonoImage, void, \
              (ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height, const uint8_t* image)) \
  /*  26 */ X(putIcon, void, \
              (ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height, \
               const uint8_t* andMask, const uint8_t* xorImage, ZVGColor color)) \
  /*  27 */ X(getImage, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX, \
               int32_t dstY, int32_t op, void* dst, int32_t dstBytesPerLine)) \
  /*  28 */ X(putImage, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX, \
               int32_t dstY, int32_t op, const void* src, int32_t srcBytesPerLine)) \
  /*  29 */ X(areaSize, int32_t, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom)) \
  /*  30 */ X(saveArea, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, void* buffer)) \
  /*  31 */ X(restoreArea, void, (ZVGDC* dc, const void* buffer)) \
  /*  32 */ X(stretch1x2, void, \
              (ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
               int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors)) \
  /*  33 */ X(stretch2x2, void, \
              (ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
               int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors)) \
  /*  34 */ X(stretchBlt, void, \
              (ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
               int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale, const ZVGPaletteEntry* pal, \
               int32_t sameColors))
// clang-format on

// The ten entries of a variant table and of the active drawing set.
// clang-format off
#define ZVG_VARIANT_ENTRIES(X) \
  /* 0 */ X(line, void, (ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2)) \
  /* 1 */ X(scanLine, void, (int32_t y, int32_t x1, int32_t x2)) \
  /* 2 */ X(fillRect, void, (int32_t left, int32_t top, int32_t right, int32_t bottom)) \
  /* 3 */ X(scanList, void, (int32_t y, int32_t count, const uint16_t* pairs)) \
  /* 4 */ X(trapezoid, void, ()) \
  /* 5 */ X(region, void, (int32_t xOffset, int32_t yOffset, const ZVGRegion* region)) \
  /* 6 */ X(ellipse, void, (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clip)) \
  /* 7 */ X(fillEllipse, void, (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clip)) \
  /* 8 */ X(ellipseArc, void, \
            (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t startAngle, \
             int32_t endAngle, int32_t clip)) \
  /* 9 */ X(fillEllipseArc, void, \
            (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t startAngle, \
             int32_t endAngle, int32_t clip))

// Parameter list shared by entries 144, 145, 151 and 152. It keeps its own outer parentheses
// because it is passed whole as the params argument of X, so ZVG_DECLARE_ENTRY turns
// X(srcTransBlt, void, ZVG_TRANS_BLT_ARGS) into void(*srcTransBlt)(ZVGDC* dst, ..., ZVGColor
// key);. It only has to exist before ZVG_VECTOR_MID is expanded, not before it is defined, since
// macro bodies are replaced where they are used. The linear blits 154 and 155 take a source offset
// and pitch instead and spell out their own lists.
#define ZVG_TRANS_BLT_ARGS \
  (ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
   int32_t dstX, int32_t dstY, int32_t reserved, ZVGColor key)
// clang-format on

// Entries 135 to 168.
// clang-format off
#define ZVG_VECTOR_MID(X) \
  /* 135 */ X(styledLine, void, (ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2)) \
  /* 136 */ X(getArcCoords, void, (int32_t* coords)) \
  /* 137 */ X(drawStrBitmap, void, \
              (int32_t x, int32_t y, const char* str, const ZVGFont* font)) \
  /* 138 */ X(drawStrokeGlyph, void, \
              (int32_t x, int32_t y, const uint16_t* strokes, int32_t xNumer, int32_t yNumer, \
               int32_t xDenom, int32_t yDenom)) \
  /* 139 */ X(complexPolygon, void, \
              (int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 140 */ X(convexPolygon, void, \
              (int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 141 */ X(convexPolygonRGB, void, \
              (int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 142 */ X(translateImage, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX, \
               int32_t dstY, int32_t op, const void* src, int32_t srcBytesPerLine, int32_t srcBits, \
               const ZVGPaletteEntry* srcPal, const ZVGPixelFormat* srcFormat, ZVGDC* srcDC)) \
  /* 143 */ X(bitBltDC, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX, \
               int32_t dstY, int32_t op)) \
  /* 144 */ X(srcTransBlt, void, ZVG_TRANS_BLT_ARGS) \
  /* 145 */ X(dstTransBlt, void, ZVG_TRANS_BLT_ARGS) \
  /* 146 */ X(scanRightForColor, int32_t, (int32_t x, int32_t y, ZVGColor color)) \
  /* 147 */ X(scanLeftForColor, int32_t, (int32_t x, int32_t y, ZVGColor color)) \
  /* 148 */ X(scanRightWhileColor, int32_t, (int32_t x, int32_t y, ZVGColor color)) \
  /* 149 */ X(scanLeftWhileColor, int32_t, (int32_t x, int32_t y, ZVGColor color)) \
  /* 150 */ X(bitBltOffscreen, void, \
              (ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
               int32_t dstX, int32_t dstY, int32_t op)) \
  /* 151 */ X(srcTransBltOffscreen, void, ZVG_TRANS_BLT_ARGS) \
  /* 152 */ X(dstTransBltOffscreen, void, ZVG_TRANS_BLT_ARGS) \
  /* 153 */ X(bitBltLinear, void, \
              (ZVGDC* dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top, \
               int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, int32_t op)) \
  /* 154 */ X(srcTransBltLinear, void, \
              (ZVGDC* dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top, \
               int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, ZVGColor key)) \
  /* 155 */ X(dstTransBltLinear, void, \
              (ZVGDC* dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top, \
               int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, ZVGColor key)) \
  /* 156 */ X(cLineShaded, void, \
              (ZVGFix x1, ZVGFix y1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix c2)) \
  /* 157 */ X(rgbLine, void, \
              (ZVGFix x1, ZVGFix y1, ZVGFix r1, ZVGFix g1, ZVGFix b1, ZVGFix x2, ZVGFix y2, ZVGFix r2, \
               ZVGFix g2, ZVGFix b2)) \
  /* 158 */ X(triangle, void, \
              (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 159 */ X(triangleRGBDither, void, \
              (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 160 */ X(cTriangle, void, \
              (const ZVGFixPointC* v1, const ZVGFixPointC* v2, const ZVGFixPointC* v3, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 161 */ X(rgbTriangle, void, \
              (const ZVGFixPointRGB* v1, const ZVGFixPointRGB* v2, const ZVGFixPointRGB* v3, ZVGFix xOffset, \
               ZVGFix yOffset)) \
  /* 162 */ X(quad, void, \
              (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, const ZVGFixPoint* v4, \
               ZVGFix xOffset, ZVGFix yOffset)) \
  /* 163 */ X(quadRGBDither, void, \
              (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, const ZVGFixPoint* v4, \
               ZVGFix xOffset, ZVGFix yOffset)) \
  /* 164 */ X(cQuad, void, \
              (const ZVGFixPointC* v1, const ZVGFixPointC* v2, const ZVGFixPointC* v3, \
               const ZVGFixPointC* v4, ZVGFix xOffset, ZVGFix yOffset)) \
  /* 165 */ X(rgbQuad, void, \
              (const ZVGFixPointRGB* v1, const ZVGFixPointRGB* v2, const ZVGFixPointRGB* v3, \
               const ZVGFixPointRGB* v4, ZVGFix xOffset, ZVGFix yOffset)) \
  /* 166 */ X(cTrapezoid, void, ()) \
  /* 167 */ X(rgbTrapezoid, void, ()) \
  /* 168 */ X(zbufferAlloc, int32_t, (ZVGDC* dc, int32_t zbits))
// clang-format on

// The 17 entries of a z-buffered set.
// clang-format off
#define ZVG_ZSET_ENTRIES(X) \
            X(zClear, void, \
              (ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t z)) \
            X(zLine, void, (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2)) \
            X(zLineRGBDither, void, (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2)) \
            X(zCLine, void, (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2)) \
            X(zRGBLine, void, (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2)) \
            X(zTriangle, void, \
              (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, ZVGFix xOffset, \
               ZVGFix yOffset, ZVGFix zOffset)) \
            X(zTriangleRGBDither, void, \
              (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, ZVGFix xOffset, \
               ZVGFix yOffset, ZVGFix zOffset)) \
            X(zCTriangle, void, \
              (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2, const ZVGFixPointCZ* v3, ZVGFix xOffset, \
               ZVGFix yOffset, ZVGFix zOffset)) \
            X(zRGBTriangle, void, \
              (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2, const ZVGFixPointRGBZ* v3, \
               ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset)) \
            X(zQuad, void, \
              (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, \
               const ZVGFixPointZ* v4, ZVGFix xOffset, ZVGFix yOffset, \
               ZVGFix zOffset)) \
            X(zQuadRGBDither, void, \
              (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, \
               const ZVGFixPointZ* v4, ZVGFix xOffset, ZVGFix yOffset, \
               ZVGFix zOffset)) \
            X(zCQuad, void, \
              (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2, const ZVGFixPointCZ* v3, \
               const ZVGFixPointCZ* v4, ZVGFix xOffset, ZVGFix yOffset, \
               ZVGFix zOffset)) \
            X(zRGBQuad, void, \
              (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2, const ZVGFixPointRGBZ* v3, \
               const ZVGFixPointRGBZ* v4, ZVGFix xOffset, ZVGFix yOffset, \
               ZVGFix zOffset)) \
            X(zTrapezoid, void, ()) \
            X(zTrapezoidRGBDither, void, ()) \
            X(zCTrapezoid, void, ()) \
            X(zRGBTrapezoid, void, ())
// clang-format on

#define ZVG_DECLARE_ENTRY(name, ret, params) ret(*name) params;

// Holds ten function pointers in the order of ZVG_VARIANT_ENTRIES and no other members, so each
// table is exactly ten entry slots and the tables can sit back to back inside ZVGRenderVector. The
// defaulted operator== compares the pointers member by member, so two tables are equal only when
// all ten match, for example active against variant[ZVG_VARIANT_SOLID].
struct ZVGVariantTable {
  // Each X(name, ret, params) becomes ret(*name) params;, so the first item expands to
  // void(*line)(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);. Member order is list order, and that
  // order fixes slots 0 to 9 within a table.
  ZVG_VARIANT_ENTRIES(ZVG_DECLARE_ENTRY)
  bool operator==(const ZVGVariantTable&) const = default;
};

// Holds seventeen function pointers in the order of ZVG_ZSET_ENTRIES and nothing else, so each of
// the three sets in ZVGRenderVector takes seventeen consecutive slots. As with ZVGVariantTable,
// the defaulted operator== holds only when all seventeen pointers are equal.
struct ZVGZSet {
  // These items carry no number comments, but their places are still fixed. The first, zClear, is
  // slot 0 of a set: entry 169 in zActive, 186 in z16 and 203 in z32.
  ZVG_ZSET_ENTRIES(ZVG_DECLARE_ENTRY)
  bool operator==(const ZVGZSet&) const = default;
};

// Variant tables by index.
enum : int32_t {
  // These values index variant. Table k starts at entry 45 + 10k, so ZVG_VARIANT_SOLID fills
  // entries 45 to 54, and its line routine is entry 45.
  ZVG_VARIANT_SOLID = 0,     // solid, 1x1 pen, replace
  ZVG_VARIANT_SOLID_OP = 1,  // solid, 1x1 pen, other write modes
  ZVG_VARIANT_PATTERN = 2,   // opaque or transparent pattern, 1x1 pen
  ZVG_VARIANT_PIXMAP = 3,    // pixmap pattern, 1x1 pen
  // Entries 85 to 94, that is 45 + 10 × 4 onward.
  ZVG_VARIANT_WIDE = 4,      // solid, wide pen, replace
  ZVG_VARIANT_WIDE_OP = 5,   // solid, wide pen, other write modes
  ZVG_VARIANT_WIDE_PATTERN = 6,
  ZVG_VARIANT_WIDE_PIXMAP = 7,
  // Last table, entries 125 to 134, which ends the variant block just below styledLine at 135.
  ZVG_VARIANT_RGB = 8,  // colour mode 1, whatever the pen
  // Not a table. It sizes the variant array, and the reset loop in render_vector.cpp stops at
  // variant[ZVG_VARIANT_COUNT - 1], so a variant added above it is both declared and reset. The
  // later entry numbers then shift by ten, and the offset asserts below stop compiling until they
  // are updated.
  ZVG_VARIANT_COUNT = 9,
};

// Laid out as a flat run of 220 same-sized function pointers: 35 head entries, ten in active, 9 ×
// 10 = 90 in variant, 34 middle entries and 3 × 17 = 51 in the z sets, giving 35 + 10 + 90 + 34 +
// 51 = 220. An entry's number is its byte offset divided by the pointer size, and the asserts
// below check that no padding breaks this.
struct ZVGRenderVector {
  // Expands to 35 pointer members, getWinDC through stretchBlt, in list order.
  ZVG_VECTOR_HEAD(ZVG_DECLARE_ENTRY)           // 0-34
  ZVGVariantTable active;                      // 35-44
  // variant[i].line is entry 45 + 10i, and the last slot, variant[8].fillEllipseArc, is 45 + 80 +
  // 9 = 134.
  ZVGVariantTable variant[ZVG_VARIANT_COUNT];  // 45-134
  // 34 members, from styledLine at 135 through zbufferAlloc at 168. The numbers in ZVG_VECTOR_MID
  // count from the start of the vector, not from this block.
  ZVG_VECTOR_MID(ZVG_DECLARE_ENTRY)            // 135-168
  ZVGZSet zActive;                             // 169-185
  // zActive, z16 and z32 are reset by one loop in render_vector.cpp that names all three
  // explicitly, so a further set would have to be added to that loop as well.
  ZVGZSet z16;                                 // 186-202
  ZVGZSet z32;                                 // 203-219
};

// Adding, removing or merging an entry in any list changes the size and fails here, which guards
// the fixed entry numbers that drivers use. The check also takes every function pointer type to
// share the size of void (*)(), as the offset arithmetic in these asserts does.
static_assert(sizeof(ZVGRenderVector) == 220 * sizeof(void (*)()));
// Pins the head at exactly 35 entries, so active.line is entry 35.
static_assert(offsetof(ZVGRenderVector, active) == 35 * sizeof(void (*)()));
// Pins head, active and variants at 35 + 10 + 90 = 135 entries, so a change in the variant count
// or the table width shows up here.
static_assert(offsetof(ZVGRenderVector, styledLine) == 135 * sizeof(void (*)()));
// Pins the middle block at 169 - 135 = 34 entries.
static_assert(offsetof(ZVGRenderVector, zActive) == 169 * sizeof(void (*)()));
// With the size check, this leaves 220 - 203 = 17 entries for z32 and 203 - 169 = 34 for zActive
// and z16 together.
static_assert(offsetof(ZVGRenderVector, z32) == 203 * sizeof(void (*)()));

// Sets every entry of the vector to a routine that does nothing and returns
// zero (a new DC's vector before its driver fills it).
void ZVG_resetRenderVector(ZVGRenderVector* r);
