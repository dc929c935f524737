// The portable polygon and triangle renderer behind the 3D-style render
// entries: front ends lay out vertex chains, one edge walker per vertex kind
// hands trapezoids to a scanner through the DC's scan-conversion record, and
// the portable scanners here clip per line and pixel.
#pragma once
#include <cstdint>

#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/types.h"

void ZVG_scanPolygon(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                     ZVGFix yOffset);
void ZVG_swConvexPolygon(int32_t count, const ZVGFixPoint* verts, int32_t stride, ZVGFix xOffset,
                         ZVGFix yOffset);

void ZVG_swTriangle(const ZVGFixPoint* p0, const ZVGFixPoint* p1, const ZVGFixPoint* p2,
                    ZVGFix xOffset, ZVGFix yOffset);
void ZVG_swQuad(const ZVGFixPoint* p0, const ZVGFixPoint* p1, const ZVGFixPoint* p2,
                const ZVGFixPoint* p3, ZVGFix xOffset, ZVGFix yOffset);
void ZVG_swCTriangle(const ZVGFixPointC* p0, const ZVGFixPointC* p1, const ZVGFixPointC* p2,
                     ZVGFix xOffset, ZVGFix yOffset);
void ZVG_swCQuad(const ZVGFixPointC* p0, const ZVGFixPointC* p1, const ZVGFixPointC* p2,
                 const ZVGFixPointC* p3, ZVGFix xOffset, ZVGFix yOffset);
void ZVG_swRGBTriangle(const ZVGFixPointRGB* p0, const ZVGFixPointRGB* p1, const ZVGFixPointRGB* p2,
                       ZVGFix xOffset, ZVGFix yOffset);
void ZVG_swRGBQuad(const ZVGFixPointRGB* p0, const ZVGFixPointRGB* p1, const ZVGFixPointRGB* p2,
                   const ZVGFixPointRGB* p3, ZVGFix xOffset, ZVGFix yOffset);

void ZVG_swZTriangle(const ZVGFixPointZ* p0, const ZVGFixPointZ* p1, const ZVGFixPointZ* p2,
                     ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);
void ZVG_swZQuad(const ZVGFixPointZ* p0, const ZVGFixPointZ* p1, const ZVGFixPointZ* p2,
                 const ZVGFixPointZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);
void ZVG_swCZTriangle(const ZVGFixPointCZ* p0, const ZVGFixPointCZ* p1, const ZVGFixPointCZ* p2,
                      ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);
void ZVG_swCZQuad(const ZVGFixPointCZ* p0, const ZVGFixPointCZ* p1, const ZVGFixPointCZ* p2,
                  const ZVGFixPointCZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);
void ZVG_swRGBZTriangle(const ZVGFixPointRGBZ* p0, const ZVGFixPointRGBZ* p1,
                        const ZVGFixPointRGBZ* p2, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);
void ZVG_swRGBZQuad(const ZVGFixPointRGBZ* p0, const ZVGFixPointRGBZ* p1, const ZVGFixPointRGBZ* p2,
                    const ZVGFixPointRGBZ* p3, ZVGFix xOffset, ZVGFix yOffset, ZVGFix zOffset);

// Portable scanners: read and advance the DC's scan-conversion record.
void ZVG_swScanFlat();
void ZVG_swScanC();
void ZVG_swScanRGB();
void ZVG_swScanZ16();
void ZVG_swScanZ32();
void ZVG_swScanCZ16();
void ZVG_swScanCZ32();
void ZVG_swScanRGBZ16();
void ZVG_swScanRGBZ32();

// 1 on success; the buffer is zero-filled and freed with the DC.
int32_t ZVG_allocZBuffer(ZVGDC* dc, int32_t bits);

// Flags word: the DC owns a z-buffer.
inline constexpr uint32_t ZVG_FLAG_ZBUFFER = 0x8u;

// Puts the renderer's routines into the DC's vector (all packed depths from 8).
void ZVG_installSoftwareRenderer(ZVGDC* dc);
// The 4- and 1-bit DCs: polygons, flat triangles and quads through their
// span entry (no shading, no z-buffer).
void ZVG_installLowDepthRenderer(ZVGDC* dc);
