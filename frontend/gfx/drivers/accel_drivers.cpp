/*
 * Implements the accelerated display drivers for four pixel depths over a loaded driver image and
 * its accelerator engine. Each driver header's detect registers one range of modes from a shared
 * template table. Its init fills the DC from the mode's template, attaches the depth's shared
 * ZVGAccelState and calls VBEAF_createAccelDC, which sets the mode and installs the page, palette,
 * stereo and cursor hooks. When the mode's attributes allow, takeOver wraps the render vector in a
 * lock family and replaces render entries, mostly those whose engine service has() finds in the
 * image, with ones that hand drawing to the engine. Offscreen DCs reuse these entries with every y
 * moved down by offscreenShift, and most entries read the current DC through the global ZVG_dc.
 */
#include "frontend/gfx/drivers/accel_drivers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/gtf.h"
#include "frontend/gfx/drivers/linear_drivers.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/drivers/sw_render.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"
#include "platform/vga/accel_engine.h"

// Refresh rate of the last mode set, or -1 when none was requested; VBEAF_createAccelDC stores it
// and accelRestoreMode passes it back so a restore asks for the same rate.
int32_t VBEAF_refreshRate = -1;

namespace {

using platform::accel::engine;

// The template table covers modes 11 to 85 (11 + 75 - 1), the same span the four kMembers ranges
// cover end to end.
constexpr int32_t kFirstMode = 11;
constexpr int32_t kModes = 75;

// Built once, on first call, by the function-local static initialiser. Each entry gets only the
// size and depth from ZVG_modeResolution, with maxX and maxY as the last pixel (width 640 gives
// 639). Every other field starts zeroed, and the non-const pointer lets callers of
// VBEAF_accelTemplate fill them in.
VBEAFModeTemplate* templates() {
  static VBEAFModeTemplate* table = [] {
    static VBEAFModeTemplate init[kModes];
    for (int32_t i = 0; i < kModes; i++) {
      int32_t w = 0, h = 0, bits = 0;
      ZVG_modeResolution(kFirstMode + i, &w, &h, &bits);
      init[i] = {};
      init[i].maxX = w - 1;
      init[i].maxY = h - 1;
      init[i].bitsPerPixel = bits;
    }
    return init;
  }();
  return table;
}

// One per depth driver: its mode range and the pack routine that installs the depth's vectors. K
// indexes kMembers, gState and kHeaders in the same order.
struct Member {
  int32_t firstMode, lastMode;
  void (*vectors)(ZVGDC*);
};
constexpr Member kMembers[4] = {{11, 25, ZVG_pack8Vectors},
                                {26, 55, ZVG_pack16Vectors},
                                {56, 70, ZVG_pack24Vectors},
                                {71, 85, ZVG_pack32Vectors}};
// The state shared by all DCs of one depth: created by init on first use and freed by close when
// its use count drops to zero.
ZVGAccelState* gState[4];

// True only when a driver image is loaded and it reports a nonzero service at that offset; the
// accelerated entries and hooks are gated on this test.
bool has(uint32_t offset) {
  return VBEAF_ctx.image && VBEAF_ctx.image->service(offset) != 0;
}

// Valid once init has pointed dc->v at the depth's shared state; null after close.
ZVGAccelState* stateOf(ZVGDC* dc) {
  return static_cast<ZVGAccelState*>(dc->v);
}

// ---- display-state hooks ----

void accelSetActivePage(ZVGDC* dc, int32_t page) {
  // The range check ignores bit 0x8000 (page 0x8001 checks as page 1), but the full value is
  // stored and passed to the engine.
  const int32_t p = page & 0x7FFF;
  if (p < 0 || p > dc->maxPage) return;
  stateOf(dc)->activePage = page;
  if (has(612)) engine().setActiveBuffer(page);
  // Read after setActiveBuffer, so the surface is the buffer base plus the new page's offset.
  dc->surface = reinterpret_cast<uint8_t*>(VBEAF_dcBufferBase(dc)) + engine().activeOffset();
  VBEAF_announceSurface(dc);
  // Only the current DC's working copy ZVG_dc is refreshed; the engine clip is turned from the
  // exclusive right and bottom edges to inclusive ones.
  if (dc == ZVG_currentDC) {
    ZVG_dc.surface = dc->surface;
    if ((dc->flags & VBEAF_DC_ACCEL_CLIP) && has(692)) {
      const ZVGRect& c = ZVG_dc.clipAbs;
      engine().setClipRect(c.left, c.top, c.right - 1, c.bottom - 1);
    }
  }
}

void accelSetVisualPage(ZVGDC* dc, int32_t page, int32_t wait) {
  const int32_t p = page & 0x7FFF;
  if (p < 0 || p > dc->maxPage) return;
  ZVGAccelState* s = stateOf(dc);
  s->visualPage = page;
  if (s->stereoOn) ZVG_drawStereoSync(dc, page, accelSetActivePage, s->activePage);
  // Only a wait of 1 makes setVisibleBuffer wait; 0 and 2 both pass false. With exactly two pages,
  // a zero wait is raised to 1.
  if (dc->maxPage == 1 && wait == 0) wait = 1;
  if ((VBEAF_dcModeFlags(dc) & 0x10) && wait == 0 && has(620)) {
    // Triple buffering: only wait until the previous flip was taken.
    while (!engine().displayStartStatus()) {
    }
  }
  if (has(616)) engine().setVisibleBuffer(page, wait == 1);
}

void accelSetDisplayStart(ZVGDC* dc, int32_t x, int32_t y, int32_t wait) {
  // A no-op unless a virtual screen was set, since VBEAF_createAccelDC stores -1 otherwise. The
  // start is only recorded and the engine call is counted; wait is unused.
  if (VBEAF_dcVirtualX(dc) == -1) return;
  VBEAF_dcStartX(dc) = x;
  VBEAF_dcStartY(dc) = y;
  if (has(608)) engine().count(platform::accel::kSetDisplayStart);
  (void)wait;
}

void accelRealizePalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                         int32_t wait) {
  // Entries are 4 bytes each, so the first entry begins first * 4 bytes in. Without wait, or with
  // no chunk, one call sends all of them. Otherwise they go in chunks: first 10, count 300, chunk
  // 256 sends 256 entries at 10, then 44 at 266. Only the 8-bit driver sets a chunk (256 in
  // vectors); the others keep the zero from calloc.
  if (!has(628) || !pal) return;
  const int32_t chunk = stateOf(dc) ? stateOf(dc)->paletteChunk : 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(pal);
  if (!wait || chunk <= 0) {
    engine().setPalette(bytes + size_t(first) * 4, count, first);
  } else {
    for (int32_t at = first; at < first + count; at += chunk) {
      const int32_t n = std::min(chunk, first + count - at);
      engine().setPalette(bytes + size_t(at) * 4, n, at);
    }
  }
  VBEAF_announcePalette(dc);
}

void accelRestoreTextMode(ZVGDC*) {
  // The saved video memory comes back before the engine returns to text mode.
  VBEAF_restoreVideoMemory();
  if (has(596)) engine().restoreTextMode();
}

void accelRestoreMode(ZVGDC* dc) {
  ZVGAccelState* s = stateOf(dc);
  // Read first because VBEAF_createAccelDC clears stereoOn. The mode is set again with the DC's
  // recorded mode, virtual size and buffers, stereo 0 and the last refresh rate. Stereo is turned
  // back on only if it was on and the set succeeded.
  const bool stereo = s->stereoOn != 0;
  if (VBEAF_createAccelDC(dc, int32_t(VBEAF_dcMode(dc)), &s->savedBiosMode, &s->savedLines,
                          int32_t(VBEAF_dcVirtualX(dc)), int32_t(VBEAF_dcVirtualY(dc)),
                          int32_t(VBEAF_dcBuffers(dc)), 0, VBEAF_refreshRate) &&
      stereo && s->enableStereo) {
    s->enableStereo(dc);
  }
}

// The cursor colour as the accelerator takes it: a palette index in red at
// 8 bits, else the pixel split into 8-bit channels by the DC's format.
void accelSetCursorColor(ZVGDC* dc, ZVGColor color) {
  // Each channel is shifted down to its position, masked, then shifted up by its adjust. For 5-6-5
  // red (pos 11, mask 0x1F, adjust 3), pixel 0xF800 gives 0x1F << 3 = 0xF8.
  if (dc->bitsPerPixel <= 8) {
    engine().setCursorColor(uint8_t(color), 0, 0);
    return;
  }
  const ZVGPixelFormat& f = dc->pf;
  auto part = [&](int32_t pos, int32_t mask, int32_t adjust) {
    return uint8_t((((color >> pos) & uint32_t(mask)) << adjust) & 0xFF);
  };
  engine().setCursorColor(part(f.redPos, f.redMask, f.redAdjust),
                          part(f.greenPos, f.greenMask, f.greenAdjust),
                          part(f.bluePos, f.blueMask, f.blueAdjust));
}

void accelEnableStereo(ZVGDC* dc) {
  ZVGAccelState* s = stateOf(dc);
  // Stereo needs bit 0x2, which VBEAF_createAccelDC sets only when stereo was requested and the
  // mode allows it. Without bit 0x8 the whole palette is realized after entry 255 is written.
  if (!(s->stereoFlags & 0x2)) return;
  if (!(s->stereoFlags & 0x8)) {
    // The blue of the sync lines.
    dc->palette[255] = {255, 0, 0, 0};
    accelRealizePalette(dc, dc->palette, 256, 0, 0);
  }
  if (has(624)) engine().enableStereo(true);
  s->stereoOn = 1;
  // Reissues the visual page now that stereoOn is set, so the stereo sync in accelSetVisualPage
  // runs. Wait 2 does not wait for the flip.
  accelSetVisualPage(dc, s->visualPage, 2);
}

void accelDisableStereo(ZVGDC* dc) {
  ZVGAccelState* s = stateOf(dc);
  // Nothing happens unless stereo is on.
  if (!s->stereoOn) return;
  if (has(624)) engine().enableStereo(false);
  s->stereoOn = 0;
}

// ---- offscreen DCs ----

void monoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
               const uint8_t* image, int32_t yShift);

// Lines from the active buffer's origin to the first offscreen line: the
// offscreen twins add it to every y they pass on.
int32_t gOffscreenY = 0;

// The offscreen area's first line minus the active buffer's offset in whole lines. For example,
// gOffscreenY 1200, bytesPerLine 1280 and an active offset of 768000 (600 lines) give 600. A line
// length of zero or less counts as 1 to avoid dividing by zero.
int32_t offscreenShift(ZVGDC* dc) {
  const int32_t line = dc->bytesPerLine > 0 ? dc->bytesPerLine : 1;
  return gOffscreenY - int32_t(engine().activeOffset() / uint32_t(line));
}

void offscreenSetClip(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The DC's clip record stays in DC coordinates; only the engine's rectangle is shifted and made
  // inclusive.
  ZVG_setClipRectDC(dc, left, top, right, bottom);
  const int32_t y = offscreenShift(dc);
  engine().setClipRect(left, top + y, right - 1, bottom + y - 1);
}

void offscreenFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // These entries get no DC argument, so the shift comes from the current DC.
  const int32_t y = offscreenShift(ZVG_currentDC);
  engine().drawRect(ZVG_dc.colorPixel, left, top + y, right - left, bottom - top);
}

void offscreenLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  // ZVGFix is 16.16, so the line shift goes into the integer part by shifting it up 16 bits. The
  // sum is done unsigned, so it wraps instead of overflowing a signed value.
  const uint32_t y = uint32_t(offscreenShift(ZVG_currentDC)) << 16;
  engine().drawLine(ZVG_dc.colorPixel, x1, int32_t(uint32_t(y1) + y), x2, int32_t(uint32_t(y2) + y));
}

void offscreenMonoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                        const uint8_t* image) {
  // A null dc takes the current DC's shift.
  monoImage(dc, x, y, byteWidth, height, image, offscreenShift(dc ? dc : ZVG_currentDC));
}

void stippleLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, int32_t yShift);

void offscreenStippleLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  stippleLine(x1, y1, x2, y2, offscreenShift(ZVG_currentDC));
}

template <bool Shifted>
void installPatterns(ZVGDC* dc);
template <bool Shifted>
void installLinearBlits(ZVGDC* dc);
template <bool Shifted>
void installShapes(ZVGDC* dc);

// Solid spans, span lists and trapezoids of an offscreen DC.
int32_t currentShift() {
  return offscreenShift(&ZVG_dc);
}

void offscreenScanLine(int32_t y, int32_t x1, int32_t x2) {
  engine().drawScan(ZVG_dc.colorPixel, y + currentShift(), x1, x2);
}

void offscreenScanList(int32_t y, int32_t count, const uint16_t* pairs) {
  engine().drawScanList(ZVG_dc.colorPixel, y + currentShift(), count, pairs);
}

// The engine advances the trapezoid record past its rows. The shift goes in on the way down and
// comes off on the way back, so ZVG_dc.scan stays in DC coordinates for the next call.
void offscreenTrapezoid() {
  ZVGScanState& s = ZVG_dc.scan;
  const int32_t shift = currentShift();
  platform::accel::Trapezoid t{s.y + shift, s.count, s.x1, s.x2, s.dx1, s.dx2};
  engine().drawTrap(ZVG_dc.colorPixel, t);
  s.y = t.y - shift;
  s.x1 = t.x1;
  s.x2 = t.x2;
}

// Both the source and destination rows are shifted, so this copies within offscreen memory.
void offscreenBitBlt(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t dstX, int32_t dstY, int32_t op) {
  const int32_t y = offscreenShift(dc);
  engine().bitBlt(left, top + y, right - left, bottom - top, dstX, dstY + y, op);
}

// Copies from an offscreen DC (src) to the display DC: the source rows
// shifted to offscreen memory.
void fromOffscreen(ZVGDC* dst, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t dstX, int32_t dstY, int32_t op) {
  // Only the source rows are shifted; the destination stays in display coordinates. The shift uses
  // dst's line length, which the offscreen DC shares because makeOffscreen starts from a copy of
  // the display DC.
  engine().bitBlt(left, top + offscreenShift(dst), right - left, bottom - top, dstX, dstY, op);
}

// The source DC argument is ignored. The engine is told to key on the source, where
// dstTransFromOffscreen passes false.
void srcTransFromOffscreen(ZVGDC* dst, ZVGDC*, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  engine().transBlt(left, top + offscreenShift(dst), right - left, bottom - top, dstX, dstY, key,
                    true);
}

void dstTransFromOffscreen(ZVGDC* dst, ZVGDC*, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  engine().transBlt(left, top + offscreenShift(dst), right - left, bottom - top, dstX, dstY, key,
                    false);
}

// Makes dc (a copy of the display DC) a DC over the offscreen memory the
// driver reports below the buffers of the mode.
int32_t makeOffscreen(ZVGDC* dc, bool linear) {
  // takeOver sets this flag only when the engine's blit service is present.
  if (!(dc->flags & VBEAF_DC_ACCEL_BLT)) {
    ZVG_setResult(ZVG_RESULT_NO_HW_BLT);
    return 0;
  }
  const VBEAFImage* image = VBEAF_ctx.image;
  const uint32_t offset = image ? image->u32(VBEAF_OFS_OFFSCREEN_OFFSET) : 0;
  const uint32_t firstY = image ? image->u32(VBEAF_OFS_OFFSCREEN_START_Y) : 0;
  const uint32_t lastY = image ? image->u32(VBEAF_OFS_OFFSCREEN_END_Y) : 0;
  const uint32_t lastX = image ? image->u32(VBEAF_OFS_BUFFER_END_X) : 0;
  // Bytes per pixel: a 15-bit depth counts 2; other depths round up, so 24 gives 3 and 32 gives 4.
  const int32_t pixel = dc->bitsPerPixel == 15 ? 2 : (dc->bitsPerPixel + 7) / 8;
  // The area must lie in video memory, in whole lines of the mode.
  if (!offset || lastY < firstY || dc->bytesPerLine <= 0 || pixel <= 0 ||
      uint64_t(firstY) * uint64_t(dc->bytesPerLine) != offset ||
      (uint64_t(lastY) + 1) * uint64_t(dc->bytesPerLine) > engine().memory().size() ||
      lastY - firstY >= uint32_t(INT32_MAX)) {
    ZVG_setResult(ZVG_RESULT_NO_OFFSCREEN_MEM);
    return 0;
  }
  // A single global: every offscreen DC made later uses the same area and shift.
  gOffscreenY = int32_t(firstY);
  dc->type = linear ? ZVG_DC_OFFSCREEN2 : ZVG_DC_OFFSCREEN;
  // The width is the smaller of the driver's last x and the line length in pixels, less one.
  dc->maxX = int32_t(std::min<uint32_t>(lastX, uint32_t(dc->bytesPerLine / pixel - 1)));
  dc->maxY = int32_t(lastY - firstY);
  dc->maxPage = 0;
  dc->surface = reinterpret_cast<uint8_t*>(VBEAF_dcBufferBase(dc)) + offset;
  dc->dcRect = {0, 0, dc->maxX + 1, dc->maxY + 1};
  if (dc->flags & VBEAF_DC_ACCEL_CLIP) dc->r.setClipRect = offscreenSetClip;
  if (dc->flags & VBEAF_DC_ACCEL_RECT)
    for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_WIDE, ZVG_VARIANT_WIDE_OP})
      dc->r.variant[t].fillRect = offscreenFillRect;
  if (dc->flags & VBEAF_DC_ACCEL_LINE)
    for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP}) dc->r.variant[t].line = offscreenLine;
  // The span entries depend only on the engine's services, not on the DC's flags.
  for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_WIDE, ZVG_VARIANT_WIDE_OP}) {
    if (has(696)) dc->r.variant[t].scanLine = offscreenScanLine;
    if (has(708)) dc->r.variant[t].scanList = offscreenScanList;
    if (has(740)) dc->r.variant[t].trapezoid = offscreenTrapezoid;
  }
  if (dc->flags & VBEAF_DC_ACCEL_MONO) dc->r.putMonoImage = offscreenMonoImage;
  if (dc->flags & VBEAF_DC_ACCEL_STIPPLE) dc->r.styledLine = offscreenStippleLine;
  // The Shifted versions, which add offscreenShift to every y.
  installPatterns<true>(dc);
  installLinearBlits<true>(dc);
  installShapes<true>(dc);
  // Always replaced here, since the flag test on entry already required engine blits.
  dc->r.bitBltDC = offscreenBitBlt;
  return 1;
}

// The two kinds differ only in dc->type; the linear one is offered only when takeOver found a
// linear blit service.
int32_t accelMakeOffscreenDC(ZVGDC* dc) { return makeOffscreen(dc, false); }
int32_t accelMakeLinearOffscreenDC(ZVGDC* dc) { return makeOffscreen(dc, true); }

// ---- accelerated entries ----

// An opaque pattern (pen style 1) draws its clear bits in the background
// colour under the same mix; otherwise they are left alone.
void setMixes() {
  const int32_t mode = ZVG_dc.writeMode;
  if (has(668)) engine().setMix(mode, ZVG_dc.penStyle == 1 ? mode : 4);
}

void accelSetWriteMode(int32_t mode) {
  ZVG_dc.writeMode = mode;
  setMixes();
  // After a state change, ZVG_selectRenderVariant picks the variant table again, so the new mode
  // or style takes effect.
  ZVG_selectRenderVariant();
}

void accelSetPenStyle(int32_t style) {
  ZVG_dc.penStyle = style;
  setMixes();
  ZVG_selectRenderVariant();
}

void accelSetMonoPattern(const uint8_t* pattern) {
  // A null pattern keeps the stored 8 bytes and just loads them into the engine again.
  if (pattern) std::memcpy(ZVG_dc.penPattern, pattern, 8);
  if (has(672)) engine().set8x8MonoPattern(ZVG_dc.penPattern);
}

void accelSetColorPattern(const ZVGColor* pixmap) {
  // An 8 by 8 pixmap, 64 colours.
  if (pixmap) std::memcpy(ZVG_dc.penPixmap, pixmap, sizeof ZVG_dc.penPixmap);
  static_assert(sizeof ZVG_dc.penPixmap == 64 * sizeof(uint32_t));
  if (has(676)) engine().set8x8ColorPattern(0, ZVG_dc.penPixmap);
  if (has(680)) engine().use8x8ColorPattern(0);
}

// Patterns are anchored at the buffer's top left, the DC's own; drawing
// moved down by yShift lines gets the pattern's rows turned to match, and
// back afterwards.
struct PatternPhase {
  // The pattern repeats every 8 rows, so only the low three bits count; a shift of 0 loads nothing
  // either way. With by 3, row k goes to slot (k + 3) & 7, so row 0 lands in slot 3 and row 5 in
  // slot 0. The destructor loads the unshifted rows again once the draw returns.
  explicit PatternPhase(int32_t yShift) : shift(yShift & 7) {
    if (shift) load(shift);
  }
  ~PatternPhase() {
    if (shift) load(0);
  }
  void load(int32_t by) {
    uint8_t rows[8];
    uint32_t pixels[64];
    for (int32_t k = 0; k < 8; k++) {
      rows[(k + by) & 7] = ZVG_dc.penPattern[k];
      std::memcpy(&pixels[((k + by) & 7) * 8], &ZVG_dc.penPixmap[k * 8], 8 * sizeof(uint32_t));
    }
    if (has(672)) engine().set8x8MonoPattern(rows);
    if (has(676)) engine().set8x8ColorPattern(0, pixels);
  }
  int32_t shift;
};

template <bool Shifted>
int32_t patternShift() {
  // Onscreen the shift is 0, so PatternPhase reloads nothing.
  return Shifted ? offscreenShift(ZVG_currentDC) : 0;
}

template <bool Shifted>
void pattScan(int32_t y, int32_t x1, int32_t x2) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  // A mono pattern takes both the foreground and background pixels; the mix that setMixes set
  // decides whether the background is drawn.
  engine().drawPattScan(ZVG_dc.colorPixel, ZVG_dc.backColorPixel, y + s, x1, x2);
}

template <bool Shifted>
void pattScanList(int32_t y, int32_t count, const uint16_t* pairs) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  engine().drawPattScanList(ZVG_dc.colorPixel, ZVG_dc.backColorPixel, y + s, count, pairs);
}

template <bool Shifted>
void pattRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  engine().drawPattRect(ZVG_dc.colorPixel, ZVG_dc.backColorPixel, left, top + s, right - left,
                        bottom - top);
}

template <bool Shifted>
void colorPattScan(int32_t y, int32_t x1, int32_t x2) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  engine().drawColorPattScan(y + s, x1, x2);
}

template <bool Shifted>
void colorPattScanList(int32_t y, int32_t count, const uint16_t* pairs) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  engine().drawColorPattScanList(y + s, count, pairs);
}

template <bool Shifted>
void colorPattRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t s = patternShift<Shifted>();
  PatternPhase phase(s);
  engine().drawColorPattRect(left, top + s, right - left, bottom - top);
}

// The software's entries of a variant table that draw through its span
// entry: once the engine draws the spans they need no direct access. Lines
// and ellipse outlines are spans only for a wide pen.
void installSpanShapes(ZVGVariantTable& v, bool wide) {
  v.fillRect = ZVG_swFillRect;
  v.scanList = ZVG_swFillSpanList;
  v.trapezoid = ZVG_swScanFlat;
  v.region = ZVG_swFillRegion;
  v.fillEllipse = ZVG_swFillEllipse;
  v.fillEllipseArc = ZVG_swFillEllipseArc;
  if (wide) {
    v.line = ZVG_swThickLine;
    v.ellipse = ZVG_swThickEllipse;
    v.ellipseArc = ZVG_swEllipseArc;
  }
}

// The pattern entries of the DC, onscreen or offscreen.
template <bool Shifted>
void installPatterns(ZVGDC* dc) {
  // The two mono tables and the two colour tables; the wide table of each also gets the thick line
  // and ellipse shapes.
  constexpr int32_t mono[2] = {ZVG_VARIANT_PATTERN, ZVG_VARIANT_WIDE_PATTERN};
  constexpr int32_t color[2] = {ZVG_VARIANT_PIXMAP, ZVG_VARIANT_WIDE_PIXMAP};
  for (int32_t t : mono) {
    if (has(700)) {
      dc->r.variant[t].scanLine = pattScan<Shifted>;
      installSpanShapes(dc->r.variant[t], t == ZVG_VARIANT_WIDE_PATTERN);
    }
    // Set after installSpanShapes, so the engine's rectangle and span list win over the software
    // ones when present.
    if (has(724)) dc->r.variant[t].fillRect = pattRect<Shifted>;
    if (has(712)) dc->r.variant[t].scanList = pattScanList<Shifted>;
  }
  for (int32_t t : color) {
    if (has(704)) {
      dc->r.variant[t].scanLine = colorPattScan<Shifted>;
      installSpanShapes(dc->r.variant[t], t == ZVG_VARIANT_WIDE_PIXMAP);
    }
    if (has(728)) dc->r.variant[t].fillRect = colorPattRect<Shifted>;
    if (has(716)) dc->r.variant[t].scanList = colorPattScanList<Shifted>;
  }
}

// The onscreen clip: the software record and the engine's rectangle, made inclusive, are set
// unshifted.
void accelSetClip(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ZVG_setClipRectDC(dc, left, top, right, bottom);
  engine().setClipRect(left, top, right - 1, bottom - 1);
}

void accelFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  engine().drawRect(ZVG_dc.colorPixel, left, top, right - left, bottom - top);
}

void accelLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  engine().drawLine(ZVG_dc.colorPixel, x1, y1, x2, y2);
}

// A mono image on dc (the current DC while it draws), its rows shifted
// down by yShift lines of video memory. The newer entry clips to the DC's
// clip rectangle when clipping is on; the older one passes the image whole.
void monoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
               const uint8_t* image, int32_t yShift) {
  // An empty or null image draws nothing.
  if (byteWidth <= 0 || height <= 0 || !image) return;
  ZVGDC* prev = ZVG_currentDC;
  // Switches only when dc is neither the current DC nor the working copy, so ZVG_dc then describes
  // dc; the previous DC is restored at the end.
  const bool switched = dc && dc != ZVG_currentDC && dc != &ZVG_dc;
  if (switched) ZVG_makeCurrentDC(dc);
  const ZVGDC& d = ZVG_dc;
  // Bounds in image pixels, byteWidth * 8 bits wide. For x 10 and a clip from 16 to 30 with
  // byteWidth 4, l = 6 and r = min(32, 20) = 20, so 14 columns are drawn. The clip is applied
  // before the shift; only the engine's y is shifted.
  int64_t l = 0, t = 0, r = int64_t(byteWidth) * 8, b = height;
  if (has(752) && d.clipOn) {
    const ZVGRect& c = d.clipAbs;
    l = std::max<int64_t>(l, int64_t(c.left) - x);
    t = std::max<int64_t>(t, int64_t(c.top) - y);
    r = std::min<int64_t>(r, int64_t(c.right) - x);
    b = std::min<int64_t>(b, int64_t(c.bottom) - y);
  }
  // Nothing is sent when clipping leaves the image empty.
  if (l < r && t < b && r - l <= INT32_MAX)
    engine().putMonoImage(d.colorPixel, x, y + yShift, byteWidth, image, int32_t(l), int32_t(t),
                          int32_t(r - l), int32_t(b - t));
  if (switched) ZVG_makeCurrentDC(prev);
}

void accelMonoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                    const uint8_t* image) {
  monoImage(dc, x, y, byteWidth, height, image, 0);
}

// An icon: the AND mask in black replacing, then the image in the colour
// XORed, both through the software mono image with the clip rectangle
// opened to the whole screen.
void accelIcon(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
               const uint8_t* andMask, const uint8_t* xorImage, ZVGColor color) {
  // The DC is switched as in monoImage. The clip rectangle, write mode, colour and pixel are saved
  // and then restored by direct assignment, not through setColor. Both passes go through
  // ZVG_savedRenderVector between beginDirectAccess and endDirectAccess.
  ZVGDC* prev = ZVG_currentDC;
  const bool switched = dc && dc != ZVG_currentDC && dc != &ZVG_dc;
  if (switched) ZVG_makeCurrentDC(dc);
  ZVGDC& d = ZVG_dc;
  const ZVGRect clip = d.clipAbs;
  const int32_t mode = d.writeMode;
  const ZVGColor oldColor = d.color, oldPixel = d.colorPixel;
  d.r.beginDirectAccess(&d);
  d.clipAbs = {0, 0, d.maxX + 1, d.maxY + 1};
  d.r.setColor(0);
  d.writeMode = 0;
  ZVG_savedRenderVector.putMonoImage(&d, x, y, byteWidth, height, andMask);
  d.r.setColor(color);
  d.writeMode = 3;
  ZVG_savedRenderVector.putMonoImage(&d, x, y, byteWidth, height, xorImage);
  d.clipAbs = clip;
  d.writeMode = mode;
  d.color = oldColor;
  d.colorPixel = oldPixel;
  d.r.endDirectAccess(&d);
  if (switched) ZVG_makeCurrentDC(prev);
}

void accelSetLineStipple(uint32_t stipple) {
  // The DC keeps the low 16 bits, while the engine gets the full value.
  ZVG_dc.lineStipple = stipple & 0xFFFF;
  engine().setLineStipple(stipple);
}

void accelSetLineStippleCount(uint32_t n) {
  ZVG_dc.stippleCount = n;
  engine().setLineStippleCount(n);
}

// The DC's count moves on as the engine's does.
void stippleLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, int32_t yShift) {
  // The major axis in whole pixels plus one, computed in 64 bits so the difference cannot
  // overflow. From (0,0) to (5.0,2.0) in 16.16, major is 5 << 16, so the count moves on by 6.
  const int64_t major = std::max(std::abs(int64_t{x2} - x1), std::abs(int64_t{y2} - y1));
  ZVG_dc.stippleCount += uint32_t((major >> 16) + 1);
  const uint32_t y = uint32_t(yShift) << 16;
  engine().drawStippleLine(ZVG_dc.colorPixel, x1, int32_t(uint32_t(y1) + y), x2,
                           int32_t(uint32_t(y2) + y));
}

void accelStippleLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  stippleLine(x1, y1, x2, y2, 0);
}

// A copy from linear video memory: the source's first pixel as an offset
// into video memory; none when it lies outside what an offset can name.
template <bool Shifted>
void linearBlit(ZVGDC* dst, uint32_t srcOffset, int32_t srcBytesPerLine, int32_t left, int32_t top,
                int32_t right, int32_t bottom, int32_t dstX, int32_t dstY, int32_t op,
                ZVGColor key) {
  // Rejects a missing DC, an empty or inverted rectangle, negative corners and a line length of
  // zero or less. The offset is summed in 64 bits: offset 65536, 2048-byte lines, top 3, left 4 at
  // 16 bits gives 65536 + 6144 + 8 = 71688.
  const ZVGDC* dc = dst ? dst : ZVG_currentDC;
  if (!dc || left < 0 || top < 0 || right <= left || bottom <= top || srcBytesPerLine <= 0) return;
  const int64_t pixel = dc->bitsPerPixel == 15 ? 2 : (dc->bitsPerPixel + 7) / 8;
  const uint64_t from = uint64_t(srcOffset) + uint64_t(top) * uint64_t(srcBytesPerLine) +
                        uint64_t(left) * uint64_t(pixel);
  if (from > UINT32_MAX) return;
  const int32_t y = dstY + (Shifted ? offscreenShift(const_cast<ZVGDC*>(dc)) : 0);
  // Callers pass op -1 for a source key and -2 for a destination key; any op of 0 or more is a
  // plain raster blit.
  if (op >= 0) {
    engine().bitBltLin(uint32_t(from), srcBytesPerLine, right - left, bottom - top, dstX, y, op);
  } else {
    engine().transBltLin(uint32_t(from), srcBytesPerLine, right - left, bottom - top, dstX, y, key,
                         op == -1);
  }
}

template <bool Shifted>
void installLinearBlits(ZVGDC* dc) {
  // Each entry is installed when either service is present. The captureless lambdas convert to
  // plain function pointers, and the plain blit's key of 0 is never used.
  if (has(556) || has(772))
    dc->r.bitBltLinear = [](ZVGDC* d, uint32_t o, int32_t p, int32_t l, int32_t t, int32_t r,
                            int32_t b, int32_t x, int32_t y, int32_t op) {
      linearBlit<Shifted>(d, o, p, l, t, r, b, x, y, op, 0);
    };
  if (has(564) || has(788))
    dc->r.srcTransBltLinear = [](ZVGDC* d, uint32_t o, int32_t p, int32_t l, int32_t t, int32_t r,
                                 int32_t b, int32_t x, int32_t y, ZVGColor key) {
      linearBlit<Shifted>(d, o, p, l, t, r, b, x, y, -1, key);
    };
  if (has(572) || has(804))
    dc->r.dstTransBltLinear = [](ZVGDC* d, uint32_t o, int32_t p, int32_t l, int32_t t, int32_t r,
                                 int32_t b, int32_t x, int32_t y, ZVGColor key) {
      linearBlit<Shifted>(d, o, p, l, t, r, b, x, y, -2, key);
    };
}

// ---- triangles and quadrilaterals ----

// The software's own entries behind the wrappers of this driver's family.
const ZVGRenderVector& wrappedSoftware() {
  // The same family takeOver chose by the same test.
  return (has(660) ? VBEAF_lockWrapper : VBEAF_idleWrapper).wrappers();
}

// Rounds 16.16 to the nearest integer: 0x18000 (1.5) gives 2 and 0x17FFF gives 1.
int32_t nearestPixel(int64_t v) {
  return int32_t((v + 0x8000) >> 16);
}

// The engine fills a flat shape with the software renderer's pixels when
// the pen is solid in the DC's colour, the write mode is the engine's mix,
// and the engine clips as the DC does: it holds the DC's clip rectangle,
// or (onscreen) the shape keeps inside it, a row's margin for the rounding
// of the offset. On an offscreen DC its rows move down by yShift lines,
// which the offset must still hold.
bool engineFills(const ZVGFixPoint* const* v, int32_t n, ZVGFix xOffset, ZVGFix yOffset,
                 int32_t yShift, bool offscreen) {
  const ZVGDC& d = ZVG_dc;
  // A colour mode of 1 or any pen style other than 0 always falls back to software.
  if (d.colorMode == 1 || d.penStyle != 0) return false;
  if (d.writeMode != 0 && !has(668)) return false;
  // The shifted y offset must still fit a 32-bit ZVGFix.
  const int64_t shifted = int64_t{yOffset} + int64_t{yShift} * 65536;
  if (shifted < INT32_MIN || shifted > INT32_MAX) return false;
  // When the engine holds the clip rectangle it clips for itself, so any shape may go to it.
  if (d.flags & VBEAF_DC_ACCEL_CLIP) return true;
  if (offscreen) return false;
  // Reads v[0], so n must be at least 1.
  int64_t xmin = v[0]->x, xmax = v[0]->x, ymin = v[0]->y, ymax = v[0]->y;
  for (int32_t i = 1; i < n; i++) {
    xmin = std::min<int64_t>(xmin, v[i]->x);
    xmax = std::max<int64_t>(xmax, v[i]->x);
    ymin = std::min<int64_t>(ymin, v[i]->y);
    ymax = std::max<int64_t>(ymax, v[i]->y);
  }
  const ZVGRect& c = d.clipAbs;
  // The y range needs a row's margin each side: a shape whose top rounds onto clip top 0 gives -1
  // < 0, which sends it to software.
  return nearestPixel(xmin + xOffset) >= c.left && nearestPixel(xmax + xOffset) <= c.right &&
         nearestPixel(ymin + yOffset) - 1 >= c.top && nearestPixel(ymax + yOffset) + 1 <= c.bottom;
}

platform::accel::FixPoint engineVertex(const ZVGFixPoint& p) {
  return {p.x, p.y};
}

template <bool Shifted>
void accelTriangle(const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3,
                   ZVGFix xOffset, ZVGFix yOffset) {
  const ZVGFixPoint* v[3] = {v1, v2, v3};
  const int32_t shift = Shifted ? currentShift() : 0;
  if (!engineFills(v, 3, xOffset, yOffset, shift, Shifted)) {
    wrappedSoftware().triangle(v1, v2, v3, xOffset, yOffset);
    return;
  }
  // Other write modes keep the DC's later shapes on the clipping scanners,
  // as the software's walk leaves them.
  if (ZVG_dc.writeMode != 0) ZVG_dc.polygonState = 1;
  // The shift is added to the y offset in whole lines, times 65536, in 64 bits; engineFills
  // already checked that it fits.
  engine().drawTri(ZVG_dc.colorPixel, engineVertex(*v1), engineVertex(*v2), engineVertex(*v3),
                   xOffset, int32_t(int64_t{yOffset} + int64_t{shift} * 65536));
}

template <bool Shifted>
void accelQuad(const ZVGFixPoint* v1, const ZVGFixPoint* v2, const ZVGFixPoint* v3,
               const ZVGFixPoint* v4, ZVGFix xOffset, ZVGFix yOffset) {
  const ZVGFixPoint* v[4] = {v1, v2, v3, v4};
  const int32_t shift = Shifted ? currentShift() : 0;
  if (!engineFills(v, 4, xOffset, yOffset, shift, Shifted)) {
    wrappedSoftware().quad(v1, v2, v3, v4, xOffset, yOffset);
    return;
  }
  if (ZVG_dc.writeMode != 0) ZVG_dc.polygonState = 1;
  engine().drawQuad(ZVG_dc.colorPixel, engineVertex(*v1), engineVertex(*v2), engineVertex(*v3),
                    engineVertex(*v4), xOffset, int32_t(int64_t{yOffset} + int64_t{shift} * 65536));
}

// The triangle and quadrilateral entries, onscreen or offscreen.
template <bool Shifted>
void installShapes(ZVGDC* dc) {
  // Installed only when the engine offers each shape.
  if (has(744)) dc->r.triangle = accelTriangle<Shifted>;
  if (has(748)) dc->r.quad = accelQuad<Shifted>;
}

void accelScanLine(int32_t y, int32_t x1, int32_t x2) {
  engine().drawScan(ZVG_dc.colorPixel, y, x1, x2);
}

void accelScanList(int32_t y, int32_t count, const uint16_t* pairs) {
  engine().drawScanList(ZVG_dc.colorPixel, y, count, pairs);
}

// The current DC's trapezoid record, left moved past its rows as the
// software trapezoid leaves it.
void accelTrapezoid() {
  ZVGScanState& s = ZVG_dc.scan;
  platform::accel::Trapezoid t{s.y, s.count, s.x1, s.x2, s.dx1, s.dx2};
  engine().drawTrap(ZVG_dc.colorPixel, t);
  s.y = t.y;
  s.x1 = t.x1;
  s.x2 = t.x2;
}

// The DC is ignored; the engine works in the active buffer's coordinates.
void accelBitBlt(ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                 int32_t dstY, int32_t op) {
  engine().bitBlt(left, top, right - left, bottom - top, dstX, dstY, op);
}

// The lock family's begin, end and idle hooks only count engine events.
void enableAccess() {
  engine().count(platform::accel::kEnableDirectAccess);
}
void disableAccess() {
  engine().count(platform::accel::kDisableDirectAccess);
}
void waitIdle() {
  engine().count(platform::accel::kWaitTillIdle);
}

// Passed to ZVG_hookRenderVector as its callback; it puts the driver's palette, write-mode,
// pen-style and pattern entries in dc->r.
void beforeCopy(ZVGDC* dc) {
  dc->r.realizePalette = accelRealizePalette;
  dc->r.setWriteMode = accelSetWriteMode;
  dc->r.setPenStyle = accelSetPenStyle;
  dc->r.setPenBitmapPattern = accelSetMonoPattern;
  dc->r.setPenPixmapPattern = accelSetColorPattern;
}

// Entries assigned after ZVG_hookRenderVector replace whatever it left in those slots. The
// VBEAF_DC_ACCEL flags set here are the ones makeOffscreen tests later on a copy of this DC.
void takeOver(ZVGDC* dc, ZVGAccelState* s) {
  s->makeOffscreenDC = accelMakeOffscreenDC;
  if (has(556) || has(772)) s->makeLinearOffscreenDC = accelMakeLinearOffscreenDC;
  ZVGLockFamily& family = has(660) ? VBEAF_lockWrapper : VBEAF_idleWrapper;
  family.begin = enableAccess;
  family.end = disableAccess;
  family.idle = waitIdle;
  ZVG_hookRenderVector(dc, family, s->vectors, beforeCopy);
  if (has(692)) {
    dc->flags |= VBEAF_DC_ACCEL_CLIP;
    dc->r.setClipRect = accelSetClip;
  }
  const int32_t solidTables[4] = {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_WIDE,
                                   ZVG_VARIANT_WIDE_OP};
  if (has(696)) {
    for (int32_t t : solidTables) {
      dc->r.variant[t].scanLine = accelScanLine;
      installSpanShapes(dc->r.variant[t], t == ZVG_VARIANT_WIDE || t == ZVG_VARIANT_WIDE_OP);
    }
    // Once the engine draws solid spans, polygons go through the span-walking routines.
    dc->r.complexPolygon = ZVG_scanPolygon;
    dc->r.convexPolygon = ZVG_swConvexPolygon;
  }
  if (has(708))
    for (int32_t t : solidTables) dc->r.variant[t].scanList = accelScanList;
  if (has(740))
    for (int32_t t : solidTables) dc->r.variant[t].trapezoid = accelTrapezoid;
  if (has(720)) {
    dc->flags |= VBEAF_DC_ACCEL_RECT;
    for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_WIDE, ZVG_VARIANT_WIDE_OP})
      dc->r.variant[t].fillRect = accelFillRect;
  }
  if (has(732)) {
    dc->flags |= VBEAF_DC_ACCEL_LINE;
    for (int32_t t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP}) dc->r.variant[t].line = accelLine;
    // Stroke-font glyphs are drawn as lines: through the engine's.
    dc->r.drawStrokeGlyph = ZVG_drawStrokeGlyph;
  }
  // Either service brings in mono images; monoImage clips them itself only when has(752).
  if (has(548) || has(752)) {
    dc->flags |= VBEAF_DC_ACCEL_MONO;
    dc->r.putMonoImage = accelMonoImage;
    dc->r.putIcon = accelIcon;
    dc->r.drawStrBitmap = ZVG_drawBitmapText;
  }
  if (has(736)) {
    dc->flags |= VBEAF_DC_ACCEL_STIPPLE;
    dc->r.setLineStipple = accelSetLineStipple;
    dc->r.styledLine = accelStippleLine;
    if (has(688)) dc->r.setLineStippleCount = accelSetLineStippleCount;
  }
  if (has(724)) dc->flags |= VBEAF_DC_ACCEL_PATT_RECT;
  if (has(728)) dc->flags |= VBEAF_DC_ACCEL_COLOR_PATT_RECT;
  installPatterns<false>(dc);
  installLinearBlits<false>(dc);
  if (has(744) || has(748)) dc->flags |= VBEAF_DC_ACCEL_SHAPES;
  installShapes<false>(dc);
  // This flag is what makeOffscreen requires.
  if (has(764)) {
    dc->flags |= VBEAF_DC_ACCEL_BLT;
    dc->r.bitBltDC = accelBitBlt;
    dc->r.bitBltOffscreen = [](ZVGDC* dst, ZVGDC*, int32_t l, int32_t t, int32_t r, int32_t b,
                               int32_t x, int32_t y, int32_t op) { fromOffscreen(dst, l, t, r, b, x, y, op); };
  }
  if (has(780)) {
    dc->flags |= VBEAF_DC_ACCEL_SRC_KEY;
    dc->r.srcTransBltOffscreen = srcTransFromOffscreen;
  }
  if (has(796)) {
    dc->flags |= VBEAF_DC_ACCEL_DST_KEY;
    dc->r.dstTransBltOffscreen = dstTransFromOffscreen;
  }
}

// ---- the drivers ----

// The driver's whole vector from scratch: a restore refills a hooked DC
// with it, so no slot may keep a wrapper.
template <int K>
void vectors(ZVGDC* dc) {
  // The vector is reset first, then filled. The palette chunk is set only for the 8-bit driver;
  // the pack routine for the depth runs last.
  ZVG_resetRenderVector(&dc->r);
  if (K == 0) stateOf(dc)->paletteChunk = 256;
  dc->r.getWinDC = ZVG_drvGetWinDC;
  dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
  ZVG_computePixelShifts(dc);
  kMembers[K].vectors(dc);
}

template <int K>
void close(ZVGDC* dc) {
  // The z-buffer is freed unless the DC is flagged as not owning it.
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  ZVGAccelState* s = stateOf(dc);
  // The last DC of a depth frees the shared state. A state that is not the depth's global one is a
  // fatal error; with no state, or a zero count, nothing is freed.
  if (s && s->useCount > 0 && --s->useCount == 0) {
    if (s != gState[K]) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(s);
    gState[K] = nullptr;
  }
  dc->v = nullptr;
}

ZVGDriverHeader* const kHeaders[4] = {&ZVG_accel8Header, &ZVG_accel16Header, &ZVG_accel24Header,
                                      &ZVG_accel32Header};

template <int K>
int32_t detect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t*,
               ZVGModeRow* modes) {
  // Declines below the VBEAF class. A null driverClass pointer is served by a local.
  if (preferredClass < ZVG_CLASS_VBEAF) return 0;
  int32_t ignored = 0;
  if (!VBEAF_init(driverClass ? driverClass : &ignored, &kHeaders[K]->driverType)) return 0;
  // Registers every mode of the member's range with its template.
  for (int32_t mode = kMembers[K].firstMode; mode <= kMembers[K].lastMode; mode++)
    VBEAF_addMode(modes, mode, uint8_t(driverId), VBEAF_accelTemplate(mode));
  return 1;
}

template <int K>
int32_t init(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX,
             int32_t virtualY, int32_t buffers, int32_t stereo, int32_t refreshRate) {
  // Modes outside this depth's range are refused with an invalid-mode result.
  if (mode < kMembers[K].firstMode || mode > kMembers[K].lastMode) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  const VBEAFModeTemplate& t = *VBEAF_accelTemplate(mode);
  dc->maxX = t.maxX;
  dc->maxY = t.maxY;
  dc->bitsPerPixel = t.bitsPerPixel;
  dc->numberOfPlanes = 1;
  dc->maxColor = ZVG_maxColorOfDepth(t.bitsPerPixel);
  dc->maxPage = t.maxPage;
  dc->bytesPerLine = t.bytesPerLine;
  dc->aspectRatio = 1000;
  // Bytes in one screen of the template: bytesPerLine times the number of lines, such as 1280 *
  // 480 = 614400.
  dc->deviceWords53[0] = intptr_t{t.bytesPerLine} * (t.maxY + 1);
  // The layout holds size and position pairs in order: red, green, blue, then reserved.
  dc->redMaskSize = t.layout[0];
  dc->redFieldPosition = t.layout[1];
  dc->greenMaskSize = t.layout[2];
  dc->greenFieldPosition = t.layout[3];
  dc->blueMaskSize = t.layout[4];
  dc->blueFieldPosition = t.layout[5];
  dc->rsvdMaskSize = t.layout[6];
  dc->rsvdFieldPosition = t.layout[7];
  VBEAF_dcModeAttributes(dc) = t.modeAttributes;
  VBEAF_dcModeFlags(dc) = t.modeFlags;
  // Created once per depth and zeroed by calloc; later DCs of the depth share it and raise its
  // count.
  if (!gState[K]) {
    gState[K] = static_cast<ZVGAccelState*>(ZVG_calloc(1, sizeof(ZVGAccelState)));
    if (!gState[K]) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return 0;
    }
  }
  ZVGAccelState* s = gState[K];
  dc->v = s;
  s->useCount++;
  s->close = close<K>;
  s->driverClass = driverClass;
  s->mode = mode;
  s->window = window;
  s->value = driverClass;
  s->leaveGraphics = accelRestoreTextMode;
  s->reenterGraphics = accelRestoreMode;
  s->makeOffscreenDC = nullptr;
  s->makeLinearOffscreenDC = nullptr;
  s->vectors = vectors<K>;
  dc->type = ZVG_DC_DISPLAY;
  dc->deviceWords168[0] = 9000;
  dc->deviceWords168[1] = 7000;
  // Must run before VBEAF_createAccelDC, since that call installs palette and accelerated entries
  // in dc->r and resetting the vector afterwards would drop them.
  vectors<K>(dc);
  return VBEAF_createAccelDC(dc, t.driverMode, &s->savedBiosMode, &s->savedLines, virtualX,
                             virtualY, buffers, stereo, refreshRate);
}

int32_t closestClock(int32_t mode, int32_t clock) {
  // Negative requests are clamped to 0; a zero answer becomes -1.
  const uint32_t c = VBEAF_getClosestPixelClock(mode, uint32_t(std::max(clock, 0)));
  return c ? int32_t(c) : -1;
}

}  // namespace

ZVGDriverHeader ZVG_accel8Header =
    ZVG_makeDriverHeader("ACCEL8.DRV", ZVG_CLASS_VBEAF, detect<0>, init<0>);
ZVGDriverHeader ZVG_accel16Header =
    ZVG_makeDriverHeader("ACCEL16.DRV", ZVG_CLASS_VBEAF, detect<1>, init<1>);
ZVGDriverHeader ZVG_accel24Header =
    ZVG_makeDriverHeader("ACCEL24.DRV", ZVG_CLASS_VBEAF, detect<2>, init<2>);
ZVGDriverHeader ZVG_accel32Header =
    ZVG_makeDriverHeader("ACCEL32.DRV", ZVG_CLASS_VBEAF, detect<3>, init<3>);

// Null for any mode outside 11 to 85.
VBEAFModeTemplate* VBEAF_accelTemplate(int32_t mode) {
  if (mode < kFirstMode || mode >= kFirstMode + kModes) return nullptr;
  return &templates()[mode - kFirstMode];
}

int32_t VBEAF_createAccelDC(ZVGDC* dc, int32_t mode, uint16_t*, uint32_t*, int32_t virtualX,
                            int32_t virtualY, int32_t buffers, int32_t stereo,
                            int32_t refreshRate) {
  ZVGAccelState* s = stateOf(dc);
  const uint32_t modeFlags = uint32_t(VBEAF_dcModeFlags(dc));
  // Stereo needs mode flag 0x20; stereoFlags then holds 0x2, plus 0x8 when the mode has flag 0x80,
  // and the mode gains bit 0x400.
  s->stereoFlags = 0;
  if (stereo) {
    if (!(modeFlags & 0x20)) return 0;
    s->stereoFlags = 0x2 | ((modeFlags & 0x80) ? 0x8 : 0);
    mode |= 0x400;
  }
  // Zero buffers fails before anything is set.
  if (buffers == 0) return 0;
  const bool virtualScreen = virtualX != -1 && virtualY != -1;
  // A value of -1 in either axis means no virtual screen. A virtual screen must be larger than the
  // mode in both axes.
  if (virtualScreen && (virtualX <= dc->maxX || virtualY <= dc->maxY)) return 0;
  const VBEAFModeTemplate* t = nullptr;
  // Takes the first template whose driverMode equals the mode with bits 0x2C00 cleared; with no
  // match, the DC's current maxPage is used.
  for (int32_t m = kFirstMode; m < kFirstMode + kModes && !t; m++)
    if (VBEAF_accelTemplate(m)->driverMode == (mode & ~0x2C00)) t = VBEAF_accelTemplate(m);
  const int32_t modeMaxPage = t ? t->maxPage : dc->maxPage;
  // With mode pages 2, 3 buffers give maxPage 2 and bit 0x2000, while 4 buffers fall back to a
  // single page, maxPage 0. A mode without extra pages always gets 0.
  if (buffers - 1 <= modeMaxPage && modeMaxPage > 0) {
    mode |= 0x2000;
    dc->maxPage = buffers - 1;
  } else {
    dc->maxPage = 0;
  }
  ZVG_initPlatform();
  // The full-screen window takes the input while the mode is up.
  ZVG_createFullScreenWindow();
  const VBEAFModeInfo* info =
      VBEAF_ctx.image ? VBEAF_ctx.image->info(uint16_t(mode & ~(0x4000 | 0x400) & 0x3FF)) : nullptr;
  GTFCrtcBlock crtc{};
  bool haveCrtc = false;
  // Timings are computed only when a rate was asked for, the image version is at least 0x200 and
  // the info exists. The rate is capped at the GTF maximum when that is positive and kept at least
  // 60: asking 100 with a top of 85 gives 85, and asking 50 gives 60. The clamped rate is kept
  // even if the timings fail.
  if (refreshRate != -1 && VBEAF_ctx.image && VBEAF_ctx.image->version >= 0x200 && info) {
    const GTFMode g{dc->maxX, dc->maxY, modeFlags};
    int32_t rate = refreshRate;
    const int32_t top = GTF_maxRefresh(g, int32_t(std::min<uint32_t>(info->maxPixelClock, INT32_MAX)), 0);
    if (top > 0) rate = std::min(rate, top);
    rate = std::max(rate, 60);
    if (GTF_computeCRTC(g, mode & 0x1FF, rate, 0, &crtc, closestClock)) {
      mode |= 0x800;
      haveCrtc = true;
    }
    refreshRate = rate;
  }
  // Video memory is saved with bit 0x800 cleared from the mode.
  VBEAF_saveVideoMemory(mode & ~0x800);
  int32_t bytesPerLine = 0;
  // The page, timing and stereo bits are stripped from the mode set; the page count and timings go
  // as separate arguments.
  const int32_t setMode = mode & ~(0x2000 | 0x800 | 0x400);
  if (!VBEAF_setVideoMode(setMode, virtualScreen ? virtualX : -1, virtualScreen ? virtualY : -1,
                          &bytesPerLine, dc->maxPage + 1, haveCrtc ? crtc.bytes : nullptr)) {
    return 0;
  }
  // A virtual screen replaces the DC's size and line length with the mode set's.
  if (virtualScreen) {
    dc->maxX = virtualX - 1;
    dc->maxY = virtualY - 1;
    VBEAF_dcStartX(dc) = 0;
    VBEAF_dcStartY(dc) = 0;
    dc->bytesPerLine = bytesPerLine;
  }
  // The mode is stored with all its flag bits; accelRestoreMode passes it back as the mode to set.
  VBEAF_dcMode(dc) = mode;
  VBEAF_dcVirtualX(dc) = virtualScreen ? virtualX : -1;
  VBEAF_dcVirtualY(dc) = virtualScreen ? virtualY : -1;
  VBEAF_dcBuffers(dc) = buffers;
  VBEAF_refreshRate = refreshRate;
  // Bit 0x4000 selects the linear framebuffer. Otherwise a bank-switched view over engine memory
  // is used, and failing to set that up is fatal.
  if (mode & 0x4000) {
    VBEAF_dcBufferBase(dc) = reinterpret_cast<intptr_t>(VBEAF_ctx.linear);
    dc->flags = (dc->flags | VBEAF_DC_LINEAR) & ~VBEAF_DC_VIRTUAL_LFB;
  } else {
    int32_t length = 0;
    uint8_t* code = nullptr;
    // The virtual linear framebuffer: video memory seen whole, the bank
    // routine switching under it.
    if (!VBEAF_copyBankCode(VBEAF_ctx.image, &length, &code) || engine().memory().empty())
      ZVG_fatalError("Unable to initialise virtual linear framebuffer!");
    VBEAF_dcBufferBase(dc) = reinterpret_cast<intptr_t>(engine().memory().data());
    dc->flags = (dc->flags | VBEAF_DC_VIRTUAL_LFB) & ~VBEAF_DC_LINEAR;
  }
  dc->surface = reinterpret_cast<void*>(VBEAF_dcBufferBase(dc));
  const uint32_t attributes = uint32_t(VBEAF_dcModeAttributes(dc));
  // The hardware cursor needs attribute 0x40 and the engine service; the colour setter is offered
  // only with the cursor.
  s->hardwareCursor = (attributes & 0x40) && has(640) ? 1 : 0;
  s->setCursorColor = s->hardwareCursor && has(648) ? accelSetCursorColor : nullptr;
  s->dac8 = (attributes & 0x80) ? 1 : 0;
  s->stereoOn = 0;
  s->setActivePage = accelSetActivePage;
  s->setVisualPage = accelSetVisualPage;
  s->setDisplayStart = accelSetDisplayStart;
  s->enableStereo = accelEnableStereo;
  s->disableStereo = accelDisableStereo;
  // Set here for every mode; takeOver runs only with attribute 0x10.
  dc->r.realizePalette = accelRealizePalette;
  if (attributes & 0x10) takeOver(dc, s);
  // Page 0 ends up both active and visible, with wait 2 so the call does not wait for the flip.
  accelSetActivePage(dc, 0);
  accelSetVisualPage(dc, 0, 2);
  return 1;
}

void VBEAF_announceSurface(ZVGDC* dc) {
  // A DC without a platform handle in deviceWords99[0] gets no announcement. The escape is passed
  // the address of the surface pointer.
  if (!dc || !dc->deviceWords99[0]) return;
  void* data = dc->surface;
  platform::escape(reinterpret_cast<platform::Dc>(dc->deviceWords99[0]),
                   platform::kEscapeSetSurface, sizeof data, &data);
}

void VBEAF_announcePalette(ZVGDC* dc) {
  // 1024 bytes is 256 entries of 4 bytes, the whole palette.
  if (!dc || !dc->deviceWords99[0] || !dc->palette) return;
  platform::escape(reinterpret_cast<platform::Dc>(dc->deviceWords99[0]),
                   platform::kEscapeSetColors, 1024, dc->palette);
}
