// Wide-pen lines as span lists, rectangle, span-list and region fills
// through the span entry, and the installation of the portable routines.
#include <algorithm>
#include <cstdlib>

#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/fixed.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/startup.h"

namespace {

// Builds one span per row of a wide line from the pixels the line walker reports. The pen is penW
// + 1 pixels wide and penH + 1 rows tall, so a point on row r covers rows r to r + penH. A row's
// end comes from the last point on that row, and its start from the first point penH rows before
// it.
struct WideTrace {
  int16_t* rows;  // pairs (start, end exclusive)
  int32_t count;
  int32_t step;  // +1 downwards, -1 upwards
  int32_t row;
  int32_t penH, penW;
  int32_t lastY;
  bool first = true;

  // On each new y the trace moves one row in the step direction and sets the start of the row penH
  // rows further on. Every visit pushes the current row's end out to x + penW + 1. Rows outside
  // 0..count-1 are ignored.
  static void visit(void* ctx, int32_t x, int32_t y) {
    auto* t = static_cast<WideTrace*>(ctx);
    if (t->first) {
      t->first = false;
      t->lastY = y;
    } else if (y != t->lastY) {
      t->lastY = y;
      t->row += t->step;
      int32_t ahead = t->row + t->step * t->penH;
      if (ahead >= 0 && ahead < t->count) t->rows[2 * ahead] = int16_t(x);
    }
    if (t->row >= 0 && t->row < t->count) t->rows[2 * t->row + 1] = int16_t(x + t->penW + 1);
  }
};

}  // namespace

void ZVG_swFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t y = top; y < bottom; y++) ZVG_dc.r.active.scanLine(y, left, right);
}

void ZVG_swFillSpanList(int32_t y, int32_t count, const uint16_t* pairs) {
  for (int32_t i = 0; i < count; i++) {
    // Pairs are read as signed 16-bit values, so spans left of 0 keep their sign. Empty spans are
    // skipped.
    int32_t a = int16_t(pairs[2 * i]), b = int16_t(pairs[2 * i + 1]);
    if (a != b) ZVG_dc.r.active.scanLine(y + i, a, b);
  }
}

void ZVG_swFillRegion(int32_t xOffset, int32_t yOffset, const ZVGRegion* region) {
  if (!region) return;
  struct Fill {
    int64_t dx, dy;
  } offset{xOffset, yOffset};
  // Every band's runs on each of its rows; what the offset moves past the
  // device clip is cut, so a region that was not clipped first stays on the
  // surface.
  ZVG_traverseRegionContext(region, &offset, [](void* context, const ZVGRect* r) {
    const auto* o = static_cast<const Fill*>(context);
    const ZVGRect& c = ZVG_dc.clipAbs;
    // The offset is added in 64 bits, so a large offset cannot overflow before clipping. A range
    // that clips to nothing draws nothing.
    int64_t left = std::max<int64_t>(r->left + o->dx, c.left);
    int64_t right = std::min<int64_t>(r->right + o->dx, c.right);
    int64_t top = std::max<int64_t>(r->top + o->dy, c.top);
    int64_t bottom = std::min<int64_t>(r->bottom + o->dy, c.bottom);
    if (left >= right) return;
    for (int64_t y = top; y < bottom; y++) {
      ZVG_dc.r.active.scanLine(static_cast<int32_t>(y), static_cast<int32_t>(left),
                               static_cast<int32_t>(right));
    }
  });
}

void ZVG_swThickLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVGDC& d = ZVG_dc;
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int32_t penH = std::max(d.penHeight, 0), penW = std::max(d.penWidth, 0);
  const int32_t rx1 = ZVG_fixRound(x1), ry1 = ZVG_fixRound(y1);
  const int32_t rx2 = ZVG_fixRound(x2), ry2 = ZVG_fixRound(y2);
  // The row count is the vertical extent plus the pen height: ry1 = 10, ry2 = 14, penH = 2 gives 7
  // rows. Each row takes two int16 values, 4 bytes of the scratch buffer.
  const int64_t rows = std::llabs(int64_t{ry2} - ry1) + penH + 1;
  if (rows * 4 > int64_t(ZVG_state.scratchSize) || !ZVG_state.scratch) {
    ZVG_fatalError("Scratch buffer too small for rendering objects!\n");
  }
  const int32_t n = int32_t(rows);
  auto* list = static_cast<int16_t*>(ZVG_state.scratch);
  const int32_t endX = rx2 + penW + 1;
  // Horizontal and vertical lines give the same span on every row.
  if (rx1 == rx2 || ry1 == ry2) {
    for (int32_t i = 0; i < n; i++) {
      list[2 * i] = int16_t(rx1);
      list[2 * i + 1] = int16_t(endX);
    }
  } else {
    // The list is zeroed first, so any row the trace never reaches holds an empty span.
    std::fill(list, list + 2 * n, int16_t{0});
    const bool down = ry2 > ry1;
    WideTrace t{list, n, down ? 1 : -1, down ? 0 : n - 1, penH, penW, 0};
    ZVG_walkLineFixedContext(x1, y1, x2, y2, &t, WideTrace::visit);
    // The first pen-height + 1 rows start at the first end, the last ones
    // end past the second.
    for (int32_t i = 0; i <= penH && i < n; i++) {
      int32_t r = down ? i : n - 1 - i;
      list[2 * r] = int16_t(rx1);
      int32_t e = down ? n - 1 - i : i;
      list[2 * e + 1] = int16_t(endX);
    }
  }
  const int32_t y = std::min(ry1, ry2);
  const ZVGRect& c = d.clipAbs;
  const int32_t lo = std::min(rx1, rx2), hi = endX;
  // The span list goes out directly when clipping is off or its bounding box lies inside the clip;
  // otherwise the clipped span routine draws it.
  if (!d.clipOn || (y >= c.top && y + n <= c.bottom && lo >= c.left && hi <= c.right)) {
    d.r.active.scanList(y, n, reinterpret_cast<const uint16_t*>(list));
  } else {
    ZVG_scanLineClipped(y, n, list);
  }
}

void ZVG_swInstallEntries(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  r.putMonoImage = ZVG_swPutMonoImage;
  r.putIcon = ZVG_swPutIcon;
  r.getArcCoords = ZVG_swGetArcCoords;
  r.drawStrBitmap = ZVG_drawBitmapText;
  r.drawStrokeGlyph = ZVG_drawStrokeGlyph;
  ZVG_setVariantSlot2(dc, ZVG_swFillRect);
  ZVG_setVariantSlot3(dc, ZVG_swFillSpanList);
  ZVG_setVariantSlot5(dc, ZVG_swFillRegion);
  ZVG_setVariantSlot6(dc, ZVG_swEllipse);
  ZVG_setVariantSlot7(dc, ZVG_swFillEllipse);
  ZVG_setVariantSlot8(dc, ZVG_swEllipseArc);
  ZVG_setVariantSlot9(dc, ZVG_swFillEllipseArc);
  // Thick lines serve the patterned, pixmap and all wide variants; thick ellipses serve every
  // variant numbered from WIDE to WIDE_PIXMAP.
  for (int32_t t : {ZVG_VARIANT_PATTERN, ZVG_VARIANT_PIXMAP, ZVG_VARIANT_WIDE, ZVG_VARIANT_WIDE_OP,
                    ZVG_VARIANT_WIDE_PATTERN, ZVG_VARIANT_WIDE_PIXMAP}) {
    r.variant[t].line = ZVG_swThickLine;
  }
  for (int32_t t = ZVG_VARIANT_WIDE; t <= ZVG_VARIANT_WIDE_PIXMAP; t++) {
    r.variant[t].ellipse = ZVG_swThickEllipse;
  }
}
