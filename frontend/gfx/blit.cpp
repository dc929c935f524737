// Blits between DCs: plain copies and stretches.
#include <algorithm>
#include <cstdint>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/blit_clip.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/startup.h"

using namespace zvg_blit;

namespace {

bool isOffscreen(const ZVGDC* dc) {
  return dc->type == ZVG_DC_OFFSCREEN || dc->type == ZVG_DC_OFFSCREEN2;
}

// Device coordinates, right and bottom exclusive: with maxX 639, right 640 passes and 641 fails;
// an empty rectangle fails too.
bool insideSurface(const ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return left >= 0 && top >= 0 && left < right && top < bottom && right <= dc->maxX + 1 &&
         bottom <= dc->maxY + 1;
}

// Scale of n source pixels onto m destination pixels, 16.16.
ZVGFix scaleOf(int64_t m, int64_t n) {
  // 1:1 and 2:1 come back exact, so the callers' equality tests can pick the plain copy and the
  // 1x2 and 2x2 routines.
  if (m == n) return 0x10000;
  if (m == 2 * n) return 0x20000;
  // Otherwise m/n in 16.16, capped at INT32_MAX: 3 destination pixels for 2 source pixels gives
  // 0x18000; a shrink beyond 65536:1 gives 0, which ZVG_stretchBlt rejects.
  return static_cast<ZVGFix>(std::min<int64_t>((m << 16) / n, INT32_MAX));
}

int64_t extent(int64_t n, ZVGFix scale) {
  // Destination pixels covered by n source pixels, rounded to nearest: 3 at 0x18000 is 4.5, giving
  // 5.
  return (n * scale + 0x8000) >> 16;
}

// Cuts a stretch along one axis. The source run [s0, s1) lands from d0 on;
// it is limited to the source clip [sc0, sc1) and then to the destination
// clip [dc0, dc1), whole source pixels at a time.
bool cutAxis(int64_t& s0, int64_t& s1, int64_t& d0, ZVGFix scale, int64_t sc0, int64_t sc1,
             int64_t dc0, int64_t dc1) {
  // Skipped source pixels move the start by their rounded extent, so the remaining pixels keep
  // their uncut positions.
  if (s0 < sc0) {
    d0 += extent(sc0 - s0, scale);
    s0 = sc0;
  }
  s1 = std::min(s1, sc1);
  // With scale 0x20000, d0 0 and dc0 3: the estimate gives skip 2, neither loop moves it, d0
  // becomes 4, and the source pixel covering 2 to 4 is dropped.
  if (d0 < dc0) {
    // Skip the source pixels whose run starts left of the clip.
    int64_t skip = ((dc0 - d0) * 65536 + scale - 1) / scale;
    while (skip > 0 && d0 + extent(skip - 1, scale) >= dc0) skip--;
    while (d0 + extent(skip, scale) < dc0) skip++;
    d0 += extent(skip, scale);
    s0 += skip;
  }
  if (s1 <= s0) return false;
  int64_t room = dc1 - d0;
  // n starts from an upper estimate and shrinks until its extent fits: room 5 at 0x20000 gives 3
  // with extent 6, then 2 with extent 4.
  int64_t n = std::min(s1 - s0, (room * 65536) / scale + 1);
  while (n > 0 && extent(n, scale) > room) n--;
  s1 = s0 + n;
  return n > 0;
}

}  // namespace

void ZVG_bitBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t x, int32_t y, int32_t op) {
  if (!dst || !src) return;
  // A current DC's up-to-date state is in the block, so both sides are read through live().
  ZVGDC* d = live(dst);
  ZVGDC* s = live(src);
  bool sameDC = d == s;
  int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
  // Sizes are taken in 64 bits; a destination end outside int32 drops the blit.
  if (w <= 0 || h <= 0 || !fits32(x + w) || !fits32(y + h)) return;
  // The source cut moves the destination and the other way round.
  int32_t dl = x, dt = y, dr = static_cast<int32_t>(x + w), db = static_cast<int32_t>(y + h);
  if (!cutTo(drawable(s), dl, dt, dr, db, left, top)) return;
  w = dr - dl;
  h = db - dt;
  x = dl;
  y = dt;
  right = static_cast<int32_t>(left + w);
  bottom = static_cast<int32_t>(top + h);
  // Then the destination clip, with the source corner moving by what is cut.
  if (!cutTo(drawable(d), left, top, right, bottom, x, y)) return;
  int32_t sl = left + offsetX(s), st = top + offsetY(s);
  int32_t sr = right + offsetX(s), sb = bottom + offsetY(s);
  int32_t dx = x + offsetX(d), dy = y + offsetY(d);
  if (!insideSurface(s, sl, st, sr, sb) ||
      !insideSurface(d, dx, dy, dx + (sr - sl), dy + (sb - st))) {
    return;
  }
  // One DC to itself goes to its driver's own copy before any colour checks.
  if (sameDC) {
    d->r.bitBltDC(d, sl, st, sr, sb, dx, dy, op);
    return;
  }
  if (isOffscreen(s) && ZVG_isDisplayDC(d)) {
    s->r.bitBltOffscreen(d, s, sl, st, sr, sb, dx, dy, op);
    return;
  }
  if (s->bitsPerPixel == 1) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return;
  }
  // Matching colours copy raw; otherwise pixels are translated, through the source palette at 8
  // bits or less, else through its pixel format.
  bool same = ZVG_sameColors(d, s);
  const ZVGPaletteEntry* pal = s->bitsPerPixel <= 8 ? s->palette : nullptr;
  if (ZVG_isMemoryDC(s)) {
    if (same) {
      d->r.putImage(d, sl, st, sr, sb, dx, dy, op, s->surface, s->bytesPerLine);
    } else {
      d->r.translateImage(d, sl, st, sr, sb, dx, dy, op, s->surface, s->bytesPerLine,
                          s->bitsPerPixel, pal, &s->pf, s);
    }
    return;
  }
  // A device source can only be read into a memory destination.
  if (!ZVG_isMemoryDC(d)) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return;
  }
  s->r.beginDirectAccess(s);
  if (same) {
    s->r.getImage(s, sl, st, sr, sb, dx, dy, op, d->surface, d->bytesPerLine);
  } else {
    d->r.translateImage(d, sl, st, sr, sb, dx, dy, op, s->surface, s->bytesPerLine, s->bitsPerPixel,
                        pal, &s->pf, s);
  }
  s->r.endDirectAccess(s);
}

void ZVG_stretchBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t dstLeft, int32_t dstTop, int32_t dstRight,
                    int32_t dstBottom) {
  if (!dst || !src) return;
  ZVGDC* d = live(dst);
  ZVGDC* s = live(src);
  // Stretching within one DC or from fewer than 8 bits is refused.
  if (d == s || s->bitsPerPixel < 8) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return;
  }
  int64_t sw = int64_t{right} - left, sh = int64_t{bottom} - top;
  int64_t dw = int64_t{dstRight} - dstLeft, dh = int64_t{dstBottom} - dstTop;
  // An empty source or destination has no scale: nothing to draw.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  ZVGFix xScale = scaleOf(dw, sw);
  ZVGFix yScale = scaleOf(dh, sh);
  if (xScale <= 0 || yScale <= 0) return;
  if (xScale == 0x10000 && yScale == 0x10000) {
    ZVG_bitBlt(dst, src, left, top, right, bottom, dstLeft, dstTop, 0);
    return;
  }
  ZVGRect sc = drawable(s), dc = drawable(d);
  int64_t s0 = left, s1 = right, d0 = dstLeft;
  int64_t t0 = top, t1 = bottom, e0 = dstTop;
  // The destination limit is also the requested right edge, so rounding never draws past it.
  if (!cutAxis(s0, s1, d0, xScale, sc.left, sc.right, dc.left,
               std::min<int64_t>(dc.right, dstRight))) {
    return;
  }
  if (!cutAxis(t0, t1, e0, yScale, sc.top, sc.bottom, dc.top,
               std::min<int64_t>(dc.bottom, dstBottom))) {
    return;
  }
  int32_t sl = static_cast<int32_t>(s0 + offsetX(s)), sr = static_cast<int32_t>(s1 + offsetX(s));
  int32_t st = static_cast<int32_t>(t0 + offsetY(s)), sb = static_cast<int32_t>(t1 + offsetY(s));
  int32_t dx = static_cast<int32_t>(d0 + offsetX(d)), dy = static_cast<int32_t>(e0 + offsetY(d));
  // The destination end comes from the cut source with the same rounding cutAxis used.
  if (!insideSurface(s, sl, st, sr, sb) ||
      !insideSurface(d, dx, dy, static_cast<int32_t>(dx + extent(sr - sl, xScale)),
                     static_cast<int32_t>(dy + extent(sb - st, yScale)))) {
    return;
  }
  int32_t identical = 1;
  // Colours are compared only for 8-bit to 8-bit; every other pairing passes 1.
  if (s->bitsPerPixel == 8 && d->bitsPerPixel == 8) identical = ZVG_sameColors(d, s) ? 1 : 0;
  const ZVGPaletteEntry* pal = s->bitsPerPixel <= 8 ? s->palette : nullptr;
  // The exact scales from scaleOf select the dedicated 1x2 and 2x2 routines.
  if (xScale == 0x10000 && yScale == 0x20000) {
    d->r.stretch1x2(d, s, sl, st, sr, sb, dx, dy, pal, identical);
  } else if (xScale == 0x20000 && yScale == 0x20000) {
    d->r.stretch2x2(d, s, sl, st, sr, sb, dx, dy, pal, identical);
  } else {
    d->r.stretchBlt(d, s, sl, st, sr, sb, dx, dy, xScale, yScale, pal, identical);
  }
}
