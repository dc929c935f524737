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
#define ZVG_VECTOR_HEAD(X)                                                                       \
  X(getWinDC, ZVGHandle, (ZVGDC * dc))                 /*  0 */                                  \
  X(getDefaultPalette, ZVGPaletteEntry*, (ZVGDC * dc)) /*  1 */                                  \
  X(realizePalette, void,                              /*  2 */                                  \
    (ZVGDC * dc, ZVGPaletteEntry * pal, int32_t count, int32_t first, int32_t wait))             \
  X(setColor, ZVGColor, (ZVGColor color))     /*  3 */                                           \
  X(setBackColor, ZVGColor, (ZVGColor color)) /*  4 */                                           \
  X(setClipRect, void,                        /*  5 */                                           \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom))                      \
  X(beginAccessCounted, void, (ZVGDC * dc))     /*  6 */                                         \
  X(endAccessCounted, void, (ZVGDC * dc))       /*  7 */                                         \
  X(beginDirectAccess, void, (ZVGDC * dc))      /*  8 */                                         \
  X(getPixel, ZVGColor, (int32_t x, int32_t y)) /*  9 */                                         \
  X(putPixel, void, (int32_t x, int32_t y))     /* 10 */                                         \
  X(endDirectAccess, void, (ZVGDC * dc))        /* 11 */                                         \
  X(getScanLine, void,                          /* 12 */                                         \
    (ZVGDC * dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX, int32_t op))  \
  X(putScanLine, void, /* 13 */                                                                  \
    (ZVGDC * dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX, int32_t op))  \
  X(putScanLineDouble, void, /* 14 */                                                            \
    (ZVGDC * dc, int32_t y, int32_t x, int32_t count, const void* src))                          \
  X(putScanLineStretch, void, /* 15 */                                                           \
    (ZVGDC * dc, int32_t y, int32_t x, int32_t count, const void* src, const uint8_t* counts))   \
  X(setWriteMode, void, (int32_t mode))                  /* 16 */                                \
  X(setPenStyle, void, (int32_t style))                  /* 17 */                                \
  X(setLineStipple, void, (uint32_t stipple))            /* 18 */                                \
  X(setLineStippleCount, void, (uint32_t count))         /* 19 */                                \
  X(setPenBitmapPattern, void, (const uint8_t* pattern)) /* 20 */                                \
  X(setPenPixmapPattern, void, (const ZVGColor* pixmap)) /* 21 */                                \
  X(putPixelRGB, void, (int32_t x, int32_t y))           /* 22 */                                \
  X(putSrcTransScanLine, void,                           /* 23 */                                \
    (ZVGDC * dc, int32_t y, int32_t x1, int32_t x2, const void* src, ZVGColor key))              \
  X(putDstTransScanLine, void, /* 24 */                                                          \
    (ZVGDC * dc, int32_t y, int32_t x1, int32_t x2, const void* src, ZVGColor key))              \
  X(putMonoImage, void, /* 25 */                                                                 \
    (ZVGDC * dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height, const uint8_t* image)) \
  X(putIcon, void, /* 26 */                                                                      \
    (int32_t x, int32_t y, int32_t byteWidth, int32_t height, const uint8_t* andMask,            \
     const void* xorImage))                                                                      \
  X(getImage, void, /* 27 */                                                                     \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,         \
     int32_t dstY, int32_t op, void* dst, int32_t dstBytesPerLine))                              \
  X(putImage, void, /* 28 */                                                                     \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,         \
     int32_t dstY, int32_t op, const void* src, int32_t srcBytesPerLine))                        \
  X(areaSize, int32_t, /* 29 */                                                                  \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom))                      \
  X(saveArea, void, /* 30 */                                                                     \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, void* buffer))        \
  X(restoreArea, void, (ZVGDC * dc, const void* buffer)) /* 31 */                                \
  X(stretch1x2, void,                                    /* 32 */                                \
    (ZVGDC * dst, ZVGDC * src, int32_t left, int32_t top, int32_t right, int32_t bottom,         \
     int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors))                \
  X(stretch2x2, void, /* 33 */                                                                   \
    (ZVGDC * dst, ZVGDC * src, int32_t left, int32_t top, int32_t right, int32_t bottom,         \
     int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors))                \
  X(stretchBlt, void, /* 34 */                                                                   \
    (ZVGDC * dst, ZVGDC * src, int32_t left, int32_t top, int32_t right, int32_t bottom,         \
     int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale, const ZVGPaletteEntry* pal,       \
     int32_t sameColors))

// The ten entries of a variant table and of the active drawing set.
#define ZVG_VARIANT_ENTRIES(X)                                                                   \
  X(line, void, (ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2))                                    \
  X(scanLine, void, (int32_t y, int32_t x1, int32_t x2))                                         \
  X(fillRect, void, (int32_t left, int32_t top, int32_t right, int32_t bottom))                  \
  X(scanList, void, (int32_t y, int32_t count, const uint16_t* pairs))                           \
  X(trapezoid, void, ())                                                                         \
  X(region, void, (int32_t xOffset, int32_t yOffset, const ZVGRegion* region))                   \
  X(ellipse, void, (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clip))     \
  X(fillEllipse, void, (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clip)) \
  X(ellipseArc, void,                                                                            \
    (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t startAngle,               \
     int32_t endAngle, int32_t clip))                                                            \
  X(fillEllipseArc, void,                                                                        \
    (int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t startAngle,               \
     int32_t endAngle, int32_t clip))

#define ZVG_TRANS_BLT_ARGS                                                             \
  (ZVGDC * dst, ZVGDC * src, int32_t left, int32_t top, int32_t right, int32_t bottom, \
   int32_t dstX, int32_t dstY, int32_t reserved, ZVGColor key)

// Entries 135 to 168.
#define ZVG_VECTOR_MID(X)                                                                          \
  X(styledLine, void, (ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2)) /* 135 */                      \
  X(getArcCoords, void, (int32_t * coords))                         /* 136 */                      \
  X(drawStrBitmap, void,                                            /* 137 */                      \
    (int32_t x, int32_t y, const char* str, const ZVGFont* font))                                  \
  X(drawCharVec, void, (int32_t x, int32_t y, int32_t ch, const ZVGFont* font)) /* 138 */          \
  X(complexPolygon, void,                                                       /* 139 */          \
    (int32_t count, const ZVGFixPoint* verts, ZVGFix xOffset, ZVGFix yOffset))                     \
  X(convexPolygon, void, /* 140 */                                                                 \
    (int32_t count, const ZVGFixPoint* verts, ZVGFix xOffset, ZVGFix yOffset))                     \
  X(convexPolygonRGB, void, /* 141 */                                                              \
    (int32_t count, const ZVGFixPoint* verts, ZVGFix xOffset, ZVGFix yOffset))                     \
  X(translateImage, void, /* 142 */                                                                \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,           \
     int32_t dstY, int32_t op, const void* src, int32_t srcBytesPerLine, int32_t srcBits,          \
     const ZVGPaletteEntry* srcPal, const ZVGPixelFormat* srcFormat, ZVGDC* srcDC))                \
  X(bitBltDC, void, /* 143 */                                                                      \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,           \
     int32_t dstY, int32_t op))                                                                    \
  X(srcTransBlt, void, ZVG_TRANS_BLT_ARGS)                                /* 144 */                \
  X(dstTransBlt, void, ZVG_TRANS_BLT_ARGS)                                /* 145 */                \
  X(scanRightForColor, int32_t, (int32_t x, int32_t y, ZVGColor color))   /* 146 */                \
  X(scanLeftForColor, int32_t, (int32_t x, int32_t y, ZVGColor color))    /* 147 */                \
  X(scanRightWhileColor, int32_t, (int32_t x, int32_t y, ZVGColor color)) /* 148 */                \
  X(scanLeftWhileColor, int32_t, (int32_t x, int32_t y, ZVGColor color))  /* 149 */                \
  X(bitBltOffscreen, void,                                                /* 150 */                \
    (ZVGDC * dst, ZVGDC * src, int32_t left, int32_t top, int32_t right, int32_t bottom,           \
     int32_t dstX, int32_t dstY, int32_t op))                                                      \
  X(srcTransBltOffscreen, void, ZVG_TRANS_BLT_ARGS) /* 151 */                                      \
  X(dstTransBltOffscreen, void, ZVG_TRANS_BLT_ARGS) /* 152 */                                      \
  X(bitBltLinear, void,                             /* 153 */                                      \
    (ZVGDC * dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top,          \
     int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, int32_t op))                       \
  X(srcTransBltLinear, void, /* 154 */                                                             \
    (ZVGDC * dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top,          \
     int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, ZVGColor key))                     \
  X(dstTransBltLinear, void, /* 155 */                                                             \
    (ZVGDC * dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top,          \
     int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, ZVGColor key))                     \
  X(cLineShaded, void, /* 156 */                                                                   \
    (ZVGFix x1, ZVGFix y1, ZVGFix c1, ZVGFix x2, ZVGFix y2, ZVGFix c2))                            \
  X(rgbLine, void, /* 157 */                                                                       \
    (ZVGFix x1, ZVGFix y1, ZVGFix r1, ZVGFix g1, ZVGFix b1, ZVGFix x2, ZVGFix y2, ZVGFix r2,       \
     ZVGFix g2, ZVGFix b2))                                                                        \
  X(triangle, void, /* 158 */                                                                      \
    (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, ZVGFix xOffset,          \
     ZVGFix yOffset))                                                                              \
  X(triangleRGBDither, void, /* 159 */                                                             \
    (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, ZVGFix xOffset,          \
     ZVGFix yOffset))                                                                              \
  X(cTriangle, void, /* 160 */                                                                     \
    (const ZVGFixPointC* v1, const ZVGFixPointC* v2, const ZVGFixPointC* v3, ZVGFix xOffset,       \
     ZVGFix yOffset))                                                                              \
  X(rgbTriangle, void, /* 161 */                                                                   \
    (const ZVGFixPointRGB* v1, const ZVGFixPointRGB* v2, const ZVGFixPointRGB* v3, ZVGFix xOffset, \
     ZVGFix yOffset))                                                                              \
  X(quad, void, /* 162 */                                                                          \
    (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, const ZVGFixPoint* v4,   \
     ZVGFix xOffset, ZVGFix yOffset))                                                              \
  X(quadRGBDither, void, /* 163 */                                                                 \
    (const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3, const ZVGFixPoint* v4,   \
     ZVGFix xOffset, ZVGFix yOffset))                                                              \
  X(cQuad, void, /* 164 */                                                                         \
    (const ZVGFixPointC* v1, const ZVGFixPointC* v2, const ZVGFixPointC* v3,                       \
     const ZVGFixPointC* v4, ZVGFix xOffset, ZVGFix yOffset))                                      \
  X(rgbQuad, void, /* 165 */                                                                       \
    (const ZVGFixPointRGB* v1, const ZVGFixPointRGB* v2, const ZVGFixPointRGB* v3,                 \
     const ZVGFixPointRGB* v4, ZVGFix xOffset, ZVGFix yOffset))                                    \
  X(cTrapezoid, void, ())                               /* 166 */                                  \
  X(rgbTrapezoid, void, ())                             /* 167 */                                  \
  X(zbufferAlloc, int32_t, (ZVGDC * dc, int32_t zbits)) /* 168 */

// The 17 entries of a z-buffered set.
#define ZVG_ZSET_ENTRIES(X)                                                                     \
  X(zClear, void,                                                                               \
    (ZVGDC * dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t z))         \
  X(zLine, void, (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2))                              \
  X(zLineRGBDither, void, (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2))               \
  X(zCLine, void, (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2))                           \
  X(zRGBLine, void, (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2))                     \
  X(zTriangle, void,                                                                            \
    (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, ZVGFix xOffset,    \
     ZVGFix yOffset))                                                                           \
  X(zTriangleRGBDither, void,                                                                   \
    (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3, ZVGFix xOffset,    \
     ZVGFix yOffset))                                                                           \
  X(zCTriangle, void,                                                                           \
    (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2, const ZVGFixPointCZ* v3, ZVGFix xOffset, \
     ZVGFix yOffset))                                                                           \
  X(zRGBTriangle, void,                                                                         \
    (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2, const ZVGFixPointRGBZ* v3,           \
     ZVGFix xOffset, ZVGFix yOffset))                                                           \
  X(zQuad, void,                                                                                \
    (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3,                    \
     const ZVGFixPointZ* v4, ZVGFix xOffset, ZVGFix yOffset))                                   \
  X(zQuadRGBDither, void,                                                                       \
    (const ZVGFixPointZ* v1, const ZVGFixPointZ* v2, const ZVGFixPointZ* v3,                    \
     const ZVGFixPointZ* v4, ZVGFix xOffset, ZVGFix yOffset))                                   \
  X(zCQuad, void,                                                                               \
    (const ZVGFixPointCZ* v1, const ZVGFixPointCZ* v2, const ZVGFixPointCZ* v3,                 \
     const ZVGFixPointCZ* v4, ZVGFix xOffset, ZVGFix yOffset))                                  \
  X(zRGBQuad, void,                                                                             \
    (const ZVGFixPointRGBZ* v1, const ZVGFixPointRGBZ* v2, const ZVGFixPointRGBZ* v3,           \
     const ZVGFixPointRGBZ* v4, ZVGFix xOffset, ZVGFix yOffset))                                \
  X(zTrapezoid, void, ())                                                                       \
  X(zTrapezoidRGBDither, void, ())                                                              \
  X(zCTrapezoid, void, ())                                                                      \
  X(zRGBTrapezoid, void, ())

#define ZVG_DECLARE_ENTRY(name, ret, params) ret(*name) params;

struct ZVGVariantTable {
  ZVG_VARIANT_ENTRIES(ZVG_DECLARE_ENTRY)
  bool operator==(const ZVGVariantTable&) const = default;
};

struct ZVGZSet {
  ZVG_ZSET_ENTRIES(ZVG_DECLARE_ENTRY)
  bool operator==(const ZVGZSet&) const = default;
};

// Variant tables by index.
enum : int32_t {
  ZVG_VARIANT_SOLID = 0,     // solid, 1x1 pen, replace
  ZVG_VARIANT_SOLID_OP = 1,  // solid, 1x1 pen, other write modes
  ZVG_VARIANT_PATTERN = 2,   // opaque or transparent pattern, 1x1 pen
  ZVG_VARIANT_PIXMAP = 3,    // pixmap pattern, 1x1 pen
  ZVG_VARIANT_WIDE = 4,      // solid, wide pen, replace
  ZVG_VARIANT_WIDE_OP = 5,   // solid, wide pen, other write modes
  ZVG_VARIANT_WIDE_PATTERN = 6,
  ZVG_VARIANT_WIDE_PIXMAP = 7,
  ZVG_VARIANT_RGB = 8,  // colour mode 1, whatever the pen
  ZVG_VARIANT_COUNT = 9,
};

struct ZVGRenderVector {
  ZVG_VECTOR_HEAD(ZVG_DECLARE_ENTRY)           // 0-34
  ZVGVariantTable active;                      // 35-44
  ZVGVariantTable variant[ZVG_VARIANT_COUNT];  // 45-134
  ZVG_VECTOR_MID(ZVG_DECLARE_ENTRY)            // 135-168
  ZVGZSet zActive;                             // 169-185
  ZVGZSet z16;                                 // 186-202
  ZVGZSet z32;                                 // 203-219
};

static_assert(sizeof(ZVGRenderVector) == 220 * sizeof(void (*)()));
static_assert(offsetof(ZVGRenderVector, active) == 35 * sizeof(void (*)()));
static_assert(offsetof(ZVGRenderVector, styledLine) == 135 * sizeof(void (*)()));
static_assert(offsetof(ZVGRenderVector, zActive) == 169 * sizeof(void (*)()));
static_assert(offsetof(ZVGRenderVector, z32) == 203 * sizeof(void (*)()));

// Sets every entry of the vector to a routine that does nothing and returns
// zero (a new DC's vector before its driver fills it).
void ZVG_resetRenderVector(ZVGRenderVector* r);
