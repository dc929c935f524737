// The portable routines every driver can install: bitmap-font text in four
// directions, stroke glyphs, monochrome images and icons, arcs, pies and
// ellipses, wide-pen lines and span-list fills. They draw through the
// render vector of the current DC, so they serve every depth.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/types.h"

void ZVG_drawBitmapText(int32_t x, int32_t y, const char* str, const ZVGFont* font);
void ZVG_drawStrokeGlyph(int32_t x, int32_t y, const uint16_t* strokes, int32_t xNumer,
                         int32_t yNumer, int32_t xDenom, int32_t yDenom);
void ZVG_swGetArcCoords(int32_t* coords);
void ZVG_swPutMonoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                        const uint8_t* image);
void ZVG_swPutIcon(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                   const uint8_t* andMask, const uint8_t* xorImage, ZVGColor color);

void ZVG_swFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_swFillSpanList(int32_t y, int32_t count, const uint16_t* pairs);
// Every run of every band of the region, moved by the offset, on each row of
// its band.
void ZVG_swFillRegion(int32_t xOffset, int32_t yOffset, const ZVGRegion* region);
void ZVG_swEllipse(int32_t left, int32_t top, int32_t width, int32_t height, int32_t clip);
// The outline drawn with the DC's pen: every pixel the pen covers as it
// moves along the one-pixel outline.
void ZVG_swThickEllipse(int32_t left, int32_t top, int32_t width, int32_t height, int32_t clip);
void ZVG_swFillEllipse(int32_t left, int32_t top, int32_t width, int32_t height, int32_t clip);
void ZVG_swEllipseArc(int32_t left, int32_t top, int32_t width, int32_t height, int32_t startAngle,
                      int32_t endAngle, int32_t clip);
void ZVG_swFillEllipseArc(int32_t left, int32_t top, int32_t width, int32_t height,
                          int32_t startAngle, int32_t endAngle, int32_t clip);
void ZVG_swThickLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2);

// Round(10000 cos k) for k = 0..90 degrees.
extern const int32_t ZVG_cosTable[91];
// An angle brought into 0..359 without overflow.
int32_t ZVG_normalizeAngle(int32_t angle);
// The point of an ellipse at a whole-degree angle, as the arc routines
// compute their ends; returns the quadrant (1 upper right .. 4 lower right).
int32_t ZVG_arcPoint(int32_t left, int32_t top, int32_t width, int32_t height, int32_t angle,
                     int32_t* x, int32_t* y);

// Fills the render-vector entries these routines serve; a driver installs
// its own faster entries after this.
void ZVG_swInstallEntries(ZVGDC* dc);
