// Which line, fill and polygon routines each packed depth puts into its
// render vector.
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/sw_render.h"

namespace {

// The per-depth routines copied into the variant tables and the shaded entries. The order of the
// members matches ZVG_DEPTH_SET.
struct DepthSet {
  decltype(ZVGVariantTable::line) line;
  decltype(ZVGVariantTable::scanLine) solidSpan, opSpan, patternSpan;
  decltype(ZVGVariantTable::fillRect) fillRect;
  decltype(ZVGVariantTable::scanList) spanList;
  decltype(ZVGVariantTable::trapezoid) trapezoid;
  decltype(ZVGRenderVector::cLineShaded) shadedLine;
  decltype(ZVGRenderVector::cTrapezoid) shadedTrapezoid;
};

// Pastes the routine names for depth N into a DepthSet in member order.
#define ZVG_DEPTH_SET(N)                                                                    \
  DepthSet {                                                                                \
    ZVG_solidLine##N, ZVG_solidSpan##N, ZVG_opSpan##N, ZVG_patternSpan##N, ZVG_fillRect##N, \
        ZVG_fillSpanList##N, ZVG_trapezoid##N, ZVG_shadedLine##N, ZVG_shadedTrapezoid##N    \
  }

}  // namespace

// The 15- and 16-bit depths share the 16 routines. The 1- and 4-bit depths, and any other depth,
// return with nothing installed, including the two install calls at the end.
void ZVG_installPrimitiveRasters(ZVGDC* dc) {
  DepthSet set;
  switch (dc->bitsPerPixel) {
    case 8:
      set = ZVG_DEPTH_SET(8);
      break;
    case 15:
    case 16:
      set = ZVG_DEPTH_SET(16);
      break;
    case 24:
      set = ZVG_DEPTH_SET(24);
      break;
    case 32:
      set = ZVG_DEPTH_SET(32);
      break;
    default:
      return;
  }
  ZVGRenderVector& r = dc->r;
  ZVGVariantTable* v = r.variant;
  v[ZVG_VARIANT_SOLID].line = set.line;
  v[ZVG_VARIANT_SOLID_OP].line = set.line;
  v[ZVG_VARIANT_RGB].line = set.line;
  // The wide variants reuse the plain span routines.
  v[ZVG_VARIANT_SOLID].scanLine = v[ZVG_VARIANT_WIDE].scanLine = set.solidSpan;
  v[ZVG_VARIANT_SOLID_OP].scanLine = v[ZVG_VARIANT_WIDE_OP].scanLine = set.opSpan;
  v[ZVG_VARIANT_PATTERN].scanLine = v[ZVG_VARIANT_WIDE_PATTERN].scanLine = set.patternSpan;
  v[ZVG_VARIANT_SOLID].fillRect = set.fillRect;
  v[ZVG_VARIANT_SOLID].scanList = set.spanList;
  // The other tables need a trapezoid that clips and honours the span entry.
  for (int t = 0; t < ZVG_VARIANT_COUNT; t++) v[t].trapezoid = ZVG_swScanFlat;
  // Only the solid table keeps the depth's own trapezoid; every other table is left with
  // ZVG_swScanFlat.
  v[ZVG_VARIANT_SOLID].trapezoid = set.trapezoid;
  // At 8 bits the RGB table is overwritten after the shared assignments, so its line, span and
  // trapezoid are the halftone ones.
  if (dc->bitsPerPixel == 8) {
    v[ZVG_VARIANT_RGB].line = ZVG_ditherLine8;
    v[ZVG_VARIANT_RGB].scanLine = ZVG_ditherSpan8;
    v[ZVG_VARIANT_RGB].trapezoid = ZVG_ditherTrapezoid8;
  }
  r.cLineShaded = set.shadedLine;
  r.cTrapezoid = set.shadedTrapezoid;
  // These two run last, after every table entry above is filled.
  ZVG_installSoftwareRenderer(dc);
  ZVG_installShadeRasters(dc);
}
