/*
 * Keeps the device-context records: four lists of live DCs by kind, the block ZVG_dc holding the
 * working copy of the current DC, and creation and teardown of memory and display DCs. While a DC
 * is current its state lives in the block, and ZVG_makeCurrentDC writes the block back to its
 * owner before loading another, so code that copies a DC record first flushes the block, as the
 * display-copy path does. Creation fills the record, lets a driver header's init fill the rest and
 * set defaults, and only then links the DC into its list. Destruction unlinks it, frees the
 * palette, lets the driver close and frees the record, dropping a list when it empties. The
 * drv-prefixed setters act on the block alone.
 */
#include "frontend/gfx/dc.h"

#include <cstring>

#include "frontend/gfx/dib_surface.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/fixed.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/windc.h"

ZVGDC ZVG_dc;
ZVGDC* ZVG_currentDC;

namespace {

// Each list is destroyed and set to null as soon as its last DC is removed, so the accessors below
// return null for an empty kind.
ZVGList* gDisplayList;
ZVGList* gOffscreenList;
ZVGList* gWindowedList;
ZVGList* gMemoryList;

// Packed drivers of memory DCs by depth.
int32_t packedDriverFor(int32_t bits) {
  // Depths 15 and 16 share one packed driver; any other depth gives -1, which ZVG_createMemoryDCEx
  // reports as an invalid mode.
  switch (bits) {
    case 1:
      return ZVG_DRV_PACK1;
    case 4:
      return ZVG_DRV_PACK4;
    case 8:
      return ZVG_DRV_PACK8;
    case 15:
    case 16:
      return ZVG_DRV_PACK16;
    case 24:
      return ZVG_DRV_PACK24;
    case 32:
      return ZVG_DRV_PACK32;
    default:
      return -1;
  }
}

// The standard format of each true-colour depth, for memory DCs asked for
// without one.
constexpr ZVGPixelFormat kStandard15 = {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7};
constexpr ZVGPixelFormat kStandard16 = {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0};
constexpr ZVGPixelFormat kStandard24 = {255, 255, 255, 0, 16, 0, 8, 0, 0, 0, 0, 0};
constexpr ZVGPixelFormat kStandard32 = {255, 255, 255, 255, 16, 0, 8, 0, 0, 0, 24, 0};

// Null for the palette depths 1, 4 and 8, so a memory DC of those depths gets no pixel format or
// channel layout here.
const ZVGPixelFormat* standardFormat(int32_t bits) {
  switch (bits) {
    case 15:
      return &kStandard15;
    case 16:
      return &kStandard16;
    case 24:
      return &kStandard24;
    case 32:
      return &kStandard32;
    default:
      return nullptr;
  }
}

// Counts the run of set bits from bit 0 and stops at the first clear bit, so masks must be
// unshifted: 63 gives 6, while 0x3E gives 0.
int32_t maskSize(int32_t mask) {
  int32_t n = 0;
  while (mask & 1) {
    n++;
    mask >>= 1;
  }
  return n;
}

}  // namespace

// The channel layout words that go with a pixel format.
void ZVG_setChannelLayout(ZVGDC* dc, const ZVGPixelFormat& pf) {
  // Sizes come from the masks and positions straight from the format; ZVG_computePixelShifts goes
  // the other way, rebuilding the format's masks from these words.
  dc->redMaskSize = maskSize(pf.redMask);
  dc->redFieldPosition = pf.redPos;
  dc->greenMaskSize = maskSize(pf.greenMask);
  dc->greenFieldPosition = pf.greenPos;
  dc->blueMaskSize = maskSize(pf.blueMask);
  dc->blueFieldPosition = pf.bluePos;
  dc->rsvdMaskSize = maskSize(pf.rsvdMask);
  dc->rsvdFieldPosition = pf.rsvdPos;
}

namespace {

// Unlinks dc from its list, lets its driver close it and frees it.
bool destroyListed(ZVGList*& list, ZVGDC* dc) {
  // LST_findPrev gives the node before dc, which LST_remove needs to unlink it; no node means dc
  // is not on this list, or there is no list, and nothing is freed.
  ZVGListNode* prev = list ? LST_findPrev(list, dc) : nullptr;
  if (!prev) {
    ZVG_setResult(ZVG_RESULT_INVALID_DC);
    return false;
  }
  LST_remove(list, prev);
  ZVG_free(dc->palette);
  dc->palette = nullptr;
  if (dc->v && dc->v->close) dc->v->close(dc);
  // What is left in the GDI fields of a memory DC is the DC made for a
  // caller's bitmap (a surface of the driver's own was released with it).
  if (dc->type == ZVG_DC_MEMORY) ZVG_releaseGDIBitmap(dc);
  ZVG_freeListed(dc);
  // The list is taken by reference so an emptied one can be destroyed and the global nulled here.
  if (list->count == 0) {
    LST_destroy(list, nullptr);
    list = nullptr;
  }
  return true;
}

// Adds a new DC at the front of a list, making the list when needed.
bool ensureList(ZVGList*& list) {
  // Only makes the list; each caller adds its DC itself.
  if (!list) list = LST_create();
  return list != nullptr;
}

// Undoes ensureList for a creation that failed before its DC was added, so a list made just for it
// does not stay empty.
void dropEmptyList(ZVGList*& list) {
  if (list && list->count == 0) {
    LST_destroy(list, nullptr);
    list = nullptr;
  }
}

ZVGDeviceRecord* deviceRecord(ZVGDC* dc) {
  return static_cast<ZVGDeviceRecord*>(dc->v);
}

// K picks the field at compile time; as entry's type is a template parameter, the discarded if
// constexpr branches are not instantiated, so one template serves all ten entry types.
template <int K, class F>
void setVariantSlot(ZVGDC* dc, F entry) {
  for (ZVGVariantTable& t : dc->r.variant) {
    if constexpr (K == 0) t.line = entry;
    if constexpr (K == 1) t.scanLine = entry;
    if constexpr (K == 2) t.fillRect = entry;
    if constexpr (K == 3) t.scanList = entry;
    if constexpr (K == 4) t.trapezoid = entry;
    if constexpr (K == 5) t.region = entry;
    if constexpr (K == 6) t.ellipse = entry;
    if constexpr (K == 7) t.fillEllipse = entry;
    if constexpr (K == 8) t.ellipseArc = entry;
    if constexpr (K == 9) t.fillEllipseArc = entry;
  }
}

}  // namespace

ZVGList* ZVG_displayList() {
  return gDisplayList;
}
ZVGList* ZVG_offscreenList() {
  return gOffscreenList;
}
ZVGList* ZVG_windowedList() {
  return gWindowedList;
}
ZVGList* ZVG_memoryList() {
  return gMemoryList;
}

// Returns the DC that was current before, so a caller can switch back with a second call.
ZVGDC* ZVG_makeCurrentDC(ZVGDC* dc) {
  ZVGDC* prev = ZVG_currentDC;
  // Passing the block itself or the DC already current changes nothing and returns the current DC.
  if (dc == &ZVG_dc || (dc && dc == prev)) return prev;
  // The outgoing DC's record gets the block's state back before the block is reused, so drawing
  // done while it was current is kept.
  if (prev) *prev = ZVG_dc;
  // A null dc only flushes the block and leaves no DC current, which ZVG_destroyDC relies on
  // before freeing a DC.
  if (!dc) {
    ZVG_currentDC = nullptr;
    return prev;
  }
  ZVG_dc = *dc;
  ZVG_currentDC = dc;
  // The loaded values go through the render vector's setters and ZVG_setClipRect, so what they
  // derive is rebuilt for this DC rather than left from the previous one.
  ZVG_dc.r.setWriteMode(ZVG_dc.writeMode);
  ZVG_dc.r.setPenStyle(ZVG_dc.penStyle);
  ZVG_dc.r.setPenBitmapPattern(ZVG_dc.penPattern);
  ZVG_dc.r.setPenPixmapPattern(ZVG_dc.penPixmap);
  ZVG_setClipRect(ZVG_dc.clip.left, ZVG_dc.clip.top, ZVG_dc.clip.right, ZVG_dc.clip.bottom);
  return prev;
}

// Refreshes the block after a current DC's record was written directly; a DC that is not current
// needs nothing.
void ZVG_syncCurrentDC(ZVGDC* dc) {
  if (dc && dc == ZVG_currentDC) ZVG_dc = *dc;
}

ZVGDC* ZVG_createMemoryDC(int32_t width, int32_t height, int32_t bits, const ZVGPixelFormat* pf) {
  return ZVG_createMemoryDCEx(width, height, bits, pf, 0, nullptr, 0);
}

ZVGDC* ZVG_createMemoryDCEx(int32_t width, int32_t height, int32_t bits, const ZVGPixelFormat* pf,
                            int32_t bytesPerLine, void* surface, ZVGHandle bitmap) {
  int32_t driver = packedDriverFor(bits);
  if (driver < 0) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return nullptr;
  }
  // A width or height of zero or less is reported as a memory failure, not a bad mode.
  if (width <= 0 || height <= 0) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  if (bitmap && !surface) {
    // The pixels are the bitmap's: a surface of the driver's own would be
    // drawn into while the GDI DC shows something else.
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return nullptr;
  }
  auto* dc = static_cast<ZVGDC*>(ZVG_allocListed(sizeof(ZVGDC)));
  if (!dc) return nullptr;
  if (!ensureList(gMemoryList)) {
    ZVG_freeListed(dc);
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // dcRect starts at the origin; maxX and maxY are inclusive, one less than the size.
  dc->dcRect = {0, 0, width, height};
  dc->maxX = width - 1;
  dc->maxY = height - 1;
  dc->bitsPerPixel = bits;
  dc->bytesPerLine = bytesPerLine;
  dc->surface = surface;
  if (!pf) pf = standardFormat(bits);
  if (pf) {
    dc->pf = *pf;
    ZVG_setChannelLayout(dc, *pf);
  }
  // Cleared so a caller's surface is not taken as one the driver made and frees.
  dc->surfaceOwner = 0;
  // Memory DCs go through the same init as display DCs, with the packed driver's header, no window
  // and one buffer.
  if (!ZVG_initDisplayDC(dc, ZVG_driverHeader(driver), 0, -1, -1, 1, 0, -1)) {
    ZVG_freeListed(dc);
    dropEmptyList(gMemoryList);
    return nullptr;
  }
  // The DC is not on the list yet, so a failed attach is undone by hand rather than through
  // destroyListed: palette, driver close, record, then any list made just for it.
  if (bitmap && !ZVG_attachGDIBitmap(dc, bitmap)) {
    ZVG_free(dc->palette);
    if (dc->v && dc->v->close) dc->v->close(dc);
    ZVG_freeListed(dc);
    dropEmptyList(gMemoryList);
    return nullptr;
  }
  ZVG_restoreFPU();
  LST_add(gMemoryList, dc, gMemoryList->head);
  return dc;
}

ZVGDC* ZVG_createDisplayDC(int32_t numBuffers) {
  return ZVG_createDisplayDCEx(-1, -1, numBuffers, 0, -1);
}

ZVGDC* ZVG_createDisplayDCEx(int32_t virtualX, int32_t virtualY, int32_t numBuffers, int32_t flag,
                             int32_t refreshRate) {
  auto* dc = static_cast<ZVGDC*>(ZVG_allocListed(sizeof(ZVGDC)));
  if (!dc) return nullptr;
  // The first display DC opens the device: its driver comes from the current mode, and it is made
  // current, cleared and given the cursor.
  if (!gDisplayList) {
    if (!ensureList(gDisplayList)) {
      ZVG_freeListed(dc);
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return nullptr;
    }
    // A mode with no header leaves curDriver as it was, and ZVG_initDisplayDC then fails with
    // DRIVER_NOT_FOUND.
    const ZVGDriverHeader* header = ZVG_modeDriverHeader(ZVG_state.curMode);
    if (header) ZVG_state.curDriver = header->driverType;
    if (!ZVG_initDisplayDC(dc, header, 0, virtualX, virtualY, numBuffers, flag, refreshRate)) {
      ZVG_freeListed(dc);
      dropEmptyList(gDisplayList);
      return nullptr;
    }
    ZVGPlatformLayer& p = ZVG_platform();
    p.installCursorDC(dc);
    ZVG_makeCurrentDC(dc);
    ZVG_clearDevice();
    p.flushEvents();
    p.disableAutoPlay();
    ZVG_restoreFPU();
    LST_add(gDisplayList, dc, gDisplayList->head);
    return dc;
  }
  // Later display DCs are copies of the list's first DC, each with its own palette, fresh
  // attributes and no z-buffer.
  auto* head = static_cast<ZVGDC*>(LST_first(gDisplayList));
  auto* palette = static_cast<ZVGPaletteEntry*>(ZVG_calloc(256, sizeof(ZVGPaletteEntry)));
  if (!palette) {
    ZVG_freeListed(dc);
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // A current head's authoritative state is the block.
  if (head == ZVG_currentDC) *head = ZVG_dc;
  *dc = *head;
  // The copy arrives holding the head's palette pointer; replacing it at once keeps the two from
  // freeing the same palette.
  dc->palette = palette;
  // The copy shares the device record, not what the head made for itself.
  if (!ZVG_separateDisplayCopy(dc)) {
    ZVG_free(palette);
    ZVG_freeListed(dc);
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // The head's z-buffer is not the copy's, and with none the not-owned flag no longer applies.
  dc->zbuffer = nullptr;
  dc->flags &= ~ZVG_FLAG_ZBUFFER_NOT_OWNED;
  {
    // Only the z state of a fresh render vector is taken; the rest stays as copied from the head.
    ZVGRenderVector blank;
    ZVG_resetRenderVector(&blank);
    dc->r.zActive = blank.zActive;
  }
  ZVG_defaultAttributes(dc);
  // The copy shares the head's driver record, so that record's count of open DCs goes up.
  if (dc->v) dc->v->useCount++;
  ZVG_setDefaultPalette(dc);
  LST_add(gDisplayList, dc, gDisplayList->head);
  return dc;
}

bool ZVG_initDisplayDC(ZVGDC* dc, const ZVGDriverHeader* header, ZVGHandle window, int32_t virtualX,
                       int32_t virtualY, int32_t numBuffers, int32_t flag, int32_t refreshRate) {
  // Cleared first so a failure can tell whether the driver set its own reason.
  ZVG_setResult(ZVG_RESULT_OK);
  if (!header || !header->init) {
    ZVG_setResult(ZVG_RESULT_DRIVER_NOT_FOUND);
    return false;
  }
  dc->zbuffer = nullptr;
  dc->flags = 0;
  ZVG_resetRenderVector(&dc->r);
  bool ok = header->init(dc, ZVG_state.curDriver, ZVG_state.curMode, window, virtualX, virtualY,
                         numBuffers, flag, refreshRate) != 0;
  if (ok) {
    // The DC rectangle covers the whole surface the driver reported through maxX and maxY.
    dc->dcRect = {0, 0, dc->maxX + 1, dc->maxY + 1};
    dc->palette = static_cast<ZVGPaletteEntry*>(ZVG_calloc(256, sizeof(ZVGPaletteEntry)));
    if (!dc->palette) {
      ok = false;
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    }
  }
  if (!ok) {
    // The driver's own reason stands; otherwise say what kind of DC failed.
    if (ZVG_state.result == ZVG_RESULT_OK) {
      ZVG_setResult(dc->type <= ZVG_DC_DISPLAY_FSGL ? ZVG_RESULT_MODE_NOT_SUPPORTED
                                                    : ZVG_RESULT_NO_MEMORY);
    }
    // A driver that failed after counting the DC gets it back to close.
    if (dc->v && dc->v->close) dc->v->close(dc);
    // Cleared so no later teardown calls close on the failed DC again.
    dc->v = nullptr;
    return false;
  }
  if (dc->type != ZVG_DC_MEMORY) {
    ZVG_setDefaultPalette(dc);
    ZVG_realizePalette(dc, ZVG_getPaletteSize(dc), 0, 0);
  }
  ZVG_defaultAttributes(dc);
  dc->r.active = dc->r.variant[0];
  return true;
}

bool ZVG_destroyDC(ZVGDC* dc) {
  if (!dc) return true;
  // Flushing first writes the block back into dc, and leaves no DC current on a record about to be
  // freed.
  if (dc == ZVG_currentDC) ZVG_makeCurrentDC(nullptr);
  // Each kind goes to its own teardown; windowed DCs use the generic one directly, and an unknown
  // type fails as an invalid DC.
  switch (dc->type) {
    case ZVG_DC_DISPLAY:
    case ZVG_DC_DISPLAY_DIB:
    case ZVG_DC_DISPLAY_GL:
    case ZVG_DC_DISPLAY_FSGL:
      return ZVG_destroyDisplayDC(dc);
    case ZVG_DC_OFFSCREEN:
    case ZVG_DC_OFFSCREEN2:
      return ZVG_destroyOffscreenDC(dc);
    case ZVG_DC_WINDOWED:
      return destroyListed(gWindowedList, dc);
    case ZVG_DC_MEMORY:
      return ZVG_destroyMemoryDC(dc);
    default:
      ZVG_setResult(ZVG_RESULT_INVALID_DC);
      return false;
  }
}

bool ZVG_addWindowedDC(ZVGDC* dc) {
  if (!ensureList(gWindowedList)) return false;
  LST_add(gWindowedList, dc, gWindowedList->head);
  return true;
}

bool ZVG_destroyMemoryDC(ZVGDC* dc) {
  return destroyListed(gMemoryList, dc);
}
bool ZVG_destroyOffscreenDC(ZVGDC* dc) {
  return destroyListed(gOffscreenList, dc);
}

bool ZVG_destroyDisplayDC(ZVGDC* dc) {
  // With several display DCs only this one goes; the device and the list stay.
  if (gDisplayList && gDisplayList->count > 1) {
    if (!LST_findPrev(gDisplayList, dc)) {
      ZVG_setResult(ZVG_RESULT_INVALID_DC);
      return false;
    }
    // The cursor may live on this DC; it goes on with a surviving one.
    auto* survivor = static_cast<ZVGDC*>(LST_first(gDisplayList));
    if (survivor == dc) survivor = reinterpret_cast<ZVGDC*>(LST_node(dc)->next + 1);
    ZVG_platform().moveCursorDC(dc, survivor);
    return destroyListed(gDisplayList, dc);
  }
  // The last display DC must be the list's first; its teardown closes the device, leaving graphics
  // mode before the driver closes, then drops the list and the cursor.
  if (!gDisplayList || LST_first(gDisplayList) != dc) {
    ZVG_setResult(ZVG_RESULT_INVALID_DC);
    return false;
  }
  // Direct callers skip ZVG_destroyDC, so the block is flushed here as well.
  if (dc == ZVG_currentDC) ZVG_makeCurrentDC(nullptr);
  LST_remove(gDisplayList, gDisplayList->head);
  ZVGDeviceRecord* rec = deviceRecord(dc);
  if (rec && rec->leaveGraphics) rec->leaveGraphics(dc);
  ZVG_free(dc->palette);
  dc->palette = nullptr;
  if (rec && rec->close) rec->close(dc);
  LST_destroy(gDisplayList, nullptr);
  gDisplayList = nullptr;
  ZVG_platform().removeCursorDC(dc);
  ZVG_freeListed(dc);
  return true;
}

void ZVG_defaultAttributes(ZVGDC* dc) {
  // Defaults are written into dc's record first, then loaded into the block and applied through
  // ZVG_restoreAttributes.
  ZVGAttributes& a = *dc;
  ZVGColor c15 = ZVG_realColor(dc, 15);
  a.color = c15;
  a.backColor = 0;
  a.colorMode = 0;
  a.attr5[0] = 3;
  a.attr5[1] = 0;
  a.attr5[2] = c15;
  a.attr5[3] = c15;
  a.attr5[4] = ZVG_realColor(dc, 8);
  a.cpX = a.cpY = 0;
  a.writeMode = 0;
  a.penStyle = 0;
  // Held in the block as the size; restoring takes one off.
  a.penHeight = 1;
  a.penWidth = 1;
  std::memset(a.penPattern, 0, sizeof a.penPattern);
  std::memset(a.penPixmap, 0, sizeof a.penPixmap);
  a.lineStyle = 0;
  a.lineStipple = 0xFFFF;
  a.stippleCount = 0;
  a.viewport = dc->dcRect;
  a.viewportOriginX = a.viewportOriginY = 0;
  // Covers the whole DC in viewport coordinates, since the viewport was just set to dcRect.
  a.clip = {0, 0, dc->dcRect.right - dc->dcRect.left, dc->dcRect.bottom - dc->dcRect.top};
  a.clipOn = 1;
  a.polygonType = 2;
  a.hJustify = a.vJustify = 0;
  a.textDirection = 2;
  a.szNumerX = a.szNumerY = a.szDenomX = a.szDenomY = 1;
  a.spaceExtra = 0;
  a.font = nullptr;

  // Switching to dc and back leaves the previous DC current, and the second switch writes the
  // restored state back into dc's record.
  ZVGDC* prev = ZVG_makeCurrentDC(dc);
  // If dc was already current, the switch above did nothing and the block still held old values;
  // this copies the defaults in.
  ZVG_syncCurrentDC(dc);
  ZVGAttributes block = a;
  ZVG_restoreAttributes(&block);
  ZVG_makeCurrentDC(prev);
}

void ZVG_selectRenderVariant() {
  ZVGDC& d = ZVG_dc;
  // Pen fields hold the size less one, so zero in both is a one-pixel pen.
  bool thin = d.penHeight == 0 && d.penWidth == 0;
  int32_t t;
  // Packed RGB colours use one variant whatever the pen and write mode.
  if (d.colorMode == 1) {
    t = ZVG_VARIANT_RGB;
  } else {
    switch (d.penStyle) {
      case 0:
        t = thin ? (d.writeMode == 0 ? ZVG_VARIANT_SOLID : ZVG_VARIANT_SOLID_OP)
                 : (d.writeMode == 0 ? ZVG_VARIANT_WIDE : ZVG_VARIANT_WIDE_OP);
        break;
      case 1:
      case 2:
        t = thin ? ZVG_VARIANT_PATTERN : ZVG_VARIANT_WIDE_PATTERN;
        break;
      case 3:
        t = thin ? ZVG_VARIANT_PIXMAP : ZVG_VARIANT_WIDE_PIXMAP;
        break;
      default:
        return;
    }
  }
  d.r.active = d.r.variant[t];
}

void ZVG_computePixelShifts(ZVGDC* dc) {
  // Each channel is rebuilt as an 8-bit scale: size 5 gives mask 31 and adjust 3.
  auto channel = [](int32_t size, int32_t pos, int32_t& mask, int32_t& position, int32_t& adjust) {
    mask = 255 >> (8 - size);
    position = pos;
    adjust = 8 - size;
  };
  ZVGPixelFormat& pf = dc->pf;
  channel(dc->redMaskSize, dc->redFieldPosition, pf.redMask, pf.redPos, pf.redAdjust);
  channel(dc->greenMaskSize, dc->greenFieldPosition, pf.greenMask, pf.greenPos, pf.greenAdjust);
  channel(dc->blueMaskSize, dc->blueFieldPosition, pf.blueMask, pf.bluePos, pf.blueAdjust);
  if (dc->rsvdMaskSize) {
    channel(dc->rsvdMaskSize, dc->rsvdFieldPosition, pf.rsvdMask, pf.rsvdPos, pf.rsvdAdjust);
  } else {
    pf.rsvdMask = pf.rsvdPos = pf.rsvdAdjust = 0;
  }
}

void ZVG_setVariantSlot0(ZVGDC* dc, decltype(ZVGVariantTable::line) e) {
  setVariantSlot<0>(dc, e);
}
void ZVG_setVariantSlot1(ZVGDC* dc, decltype(ZVGVariantTable::scanLine) e) {
  setVariantSlot<1>(dc, e);
}
void ZVG_setVariantSlot2(ZVGDC* dc, decltype(ZVGVariantTable::fillRect) e) {
  setVariantSlot<2>(dc, e);
}
void ZVG_setVariantSlot3(ZVGDC* dc, decltype(ZVGVariantTable::scanList) e) {
  setVariantSlot<3>(dc, e);
}
void ZVG_setVariantSlot4(ZVGDC* dc, decltype(ZVGVariantTable::trapezoid) e) {
  setVariantSlot<4>(dc, e);
}
void ZVG_setVariantSlot5(ZVGDC* dc, decltype(ZVGVariantTable::region) e) {
  setVariantSlot<5>(dc, e);
}
void ZVG_setVariantSlot6(ZVGDC* dc, decltype(ZVGVariantTable::ellipse) e) {
  setVariantSlot<6>(dc, e);
}
void ZVG_setVariantSlot7(ZVGDC* dc, decltype(ZVGVariantTable::fillEllipse) e) {
  setVariantSlot<7>(dc, e);
}
void ZVG_setVariantSlot8(ZVGDC* dc, decltype(ZVGVariantTable::ellipseArc) e) {
  setVariantSlot<8>(dc, e);
}
void ZVG_setVariantSlot9(ZVGDC* dc, decltype(ZVGVariantTable::fillEllipseArc) e) {
  setVariantSlot<9>(dc, e);
}

// Types 0 to 3 are the display kinds; offscreen, windowed and memory DCs fall outside.
bool ZVG_isDisplayDC(const ZVGDC* dc) {
  return dc->type >= 0 && dc->type <= ZVG_DC_DISPLAY_FSGL;
}
bool ZVG_isWindowedDC(const ZVGDC* dc) {
  return dc->type == ZVG_DC_WINDOWED || dc->type == ZVG_DC_DISPLAY_DIB;
}
bool ZVG_isMemoryDC(const ZVGDC* dc) {
  return dc->type == ZVG_DC_MEMORY;
}
int32_t ZVG_doubleBufferCaps(const ZVGDC* dc) {
  return static_cast<int32_t>(dc->flags & 3);
}
int32_t ZVG_getBitsPerPixel(const ZVGDC* dc) {
  return dc->bitsPerPixel;
}
int32_t ZVG_getMaxPage(const ZVGDC* dc) {
  return dc->maxPage;
}
int32_t ZVG_getMaxX(const ZVGDC* dc) {
  return dc->dcRect.right - dc->dcRect.left - 1;
}
int32_t ZVG_getMaxY(const ZVGDC* dc) {
  return dc->dcRect.bottom - dc->dcRect.top - 1;
}
ZVGHandle ZVG_getWinDC(ZVGDC* dc) {
  return dc->r.getWinDC(dc);
}

void ZVG_setViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ZVGDC& d = ZVG_dc;
  // Arguments are relative to dcRect's corner and stored in DC coordinates; only the block
  // changes.
  d.viewport = {left + d.dcRect.left, top + d.dcRect.top, right + d.dcRect.left,
                bottom + d.dcRect.top};
  // 16.16 copies, shifted through uint32_t so negative coordinates shift without signed overflow.
  d.viewport16[0] = static_cast<ZVGFix>(static_cast<uint32_t>(d.viewport.left) << 16);
  d.viewport16[1] = static_cast<ZVGFix>(static_cast<uint32_t>(d.viewport.top) << 16);
  d.viewport16[2] = static_cast<ZVGFix>(static_cast<uint32_t>(d.viewport.right) << 16);
  d.viewport16[3] = static_cast<ZVGFix>(static_cast<uint32_t>(d.viewport.bottom) << 16);
  // A new viewport resets the clip to all of it and puts the origin and current point at its
  // corner.
  d.clip = {0, 0, right - left, bottom - top};
  d.r.setClipRect(&d, 0, 0, right - left, bottom - top);
  d.cpX = d.cpY = 0;
  d.viewportOriginX = d.viewportOriginY = 0;
}

void ZVG_setClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Clamps to the viewport's size only, without reordering: with a 640 by 480 viewport, (-10, 5,
  // 700, 500) becomes (0, 5, 640, 480).
  ZVGDC& d = ZVG_dc;
  int32_t width = d.viewport.right - d.viewport.left;
  int32_t height = d.viewport.bottom - d.viewport.top;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > width) right = width;
  if (bottom > height) bottom = height;
  d.clip = {left, top, right, bottom};
  d.r.setClipRect(&d, left, top, right, bottom);
}

void ZVG_getClipRect(ZVGRect* clip) {
  *clip = ZVG_dc.clip;
}

void ZVG_clearDevice() {
  ZVGDC& d = ZVG_dc;
  // Write mode, pen style and colour pixel are saved, set for a plain fill in the background
  // colour and put back, so clearing leaves the caller's settings unchanged.
  int32_t writeMode = d.writeMode;
  int32_t penStyle = d.penStyle;
  ZVGColor colorPixel = d.colorPixel;
  d.writeMode = 0;
  d.penStyle = 0;
  d.colorPixel = d.backColorPixel;
  d.r.active.fillRect(d.dcRect.left, d.dcRect.top, d.dcRect.right, d.dcRect.bottom);
  d.writeMode = writeMode;
  d.penStyle = penStyle;
  d.colorPixel = colorPixel;
}

ZVGHandle ZVG_drvGetWinDC(ZVGDC* dc) {
  return dc->hdc;
}
ZVGPaletteEntry* ZVG_drvNoDefaultPalette(ZVGDC*) {
  return nullptr;
}

ZVGColor ZVG_drvSetColor(ZVGColor color) {
  ZVG_dc.color = color;
  ZVG_dc.colorPixel = color;
  return color;
}

ZVGColor ZVG_drvSetBackColor(ZVGColor color) {
  ZVG_dc.backColor = color;
  ZVG_dc.backColorPixel = color;
  return color;
}

void ZVG_setClipRectDC(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Works on any DC's record, not the block: the clip is clamped to dcRect in device coordinates
  // and stored in both forms. With viewport.left 100, origin 0 and dcRect.left 0 the offset is
  // 100, so left -150 becomes -50, is clamped to 0 and is stored as clip.left -100.
  int32_t xOffset = dc->viewport.left - dc->viewportOriginX;
  int32_t yOffset = dc->viewport.top - dc->viewportOriginY;
  ZVGRect abs = {left + xOffset, top + yOffset, right + xOffset, bottom + yOffset};
  if (abs.left < dc->dcRect.left) abs.left = dc->dcRect.left;
  if (abs.top < dc->dcRect.top) abs.top = dc->dcRect.top;
  if (abs.right > dc->dcRect.right) abs.right = dc->dcRect.right;
  if (abs.bottom > dc->dcRect.bottom) abs.bottom = dc->dcRect.bottom;
  dc->clip = {abs.left - xOffset, abs.top - yOffset, abs.right - xOffset, abs.bottom - yOffset};
  auto fix = [](int32_t v) { return static_cast<ZVGFix>(static_cast<uint32_t>(v) << 16); };
  dc->clip16[0] = fix(dc->clip.left);
  dc->clip16[1] = fix(dc->clip.top);
  dc->clip16[2] = fix(dc->clip.right);
  dc->clip16[3] = fix(dc->clip.bottom);
  dc->clipAbs = abs;
  dc->clipAbs16[0] = fix(abs.left);
  dc->clipAbs16[1] = fix(abs.top);
  dc->clipAbs16[2] = fix(abs.right);
  dc->clipAbs16[3] = fix(abs.bottom);
}

// Each change of write mode or pen style picks the variant again.
void ZVG_drvSetWriteMode(int32_t mode) {
  ZVG_dc.writeMode = mode;
  ZVG_selectRenderVariant();
}

void ZVG_drvSetPenStyle(int32_t style) {
  ZVG_dc.penStyle = style;
  ZVG_selectRenderVariant();
}

void ZVG_drvSetLineStipple(uint32_t stipple) {
  ZVG_dc.lineStipple = stipple;
}
void ZVG_drvSetLineStippleCount(uint32_t count) {
  ZVG_dc.stippleCount = count;
}

void ZVG_drvSetPenBitmapPattern(const uint8_t* pattern) {
  std::memmove(ZVG_dc.penPattern, pattern, sizeof ZVG_dc.penPattern);
}

void ZVG_drvSetPenPixmapPattern(const ZVGColor* pixmap) {
  std::memmove(ZVG_dc.penPixmap, pixmap, sizeof ZVG_dc.penPixmap);
}

void ZVG_drvEmptyDC(ZVGDC*) {}
