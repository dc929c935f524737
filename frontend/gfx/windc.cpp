/*
 * Gives the library device contexts that draw through the platform's GDI: windowed DCs on a
 * window's GDI DC, DIB sections and attached bitmaps behind memory DCs, and a "ZVGDIB" driver DC
 * over a DC's own pixels. It reads the screen's pixel layout into ZVGPixelFormat tables and builds
 * and realizes 256-colour palettes around the system's static colours. It also runs full-screen
 * DIB output by listing, testing and switching desktop modes. Windowed DCs share one driver record
 * whose use count decides when it is live. Their render vectors copy pixels with BitBlt and
 * StretchBlt from memory DCs found by surface address. ZVG_dibStartFullScreen builds on
 * ZVG_fdRestoreGDI and ZVG_createFullScreenWindow.
 */
#include "frontend/gfx/windc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/dib_surface.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/os/screen_saver.h"
#include "platform/window/window.h"

// Each table gives the masks, then a position and a right shift for each channel. Example for
// ZVG_pf15: red 255 becomes ((255 >> 3) & 31) << 10 = 0x7C00, and the reserved bit is (255 >> 7)
// << 15.
const ZVGPixelFormat ZVG_pf15 = {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7};
// Green keeps six bits, so 255 becomes ((255 >> 2) & 63) << 5 = 0x7E0.
const ZVGPixelFormat ZVG_pf16 = {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0};
// The 24- and 32-bit tables keep all eight bits of every channel and differ only in where each
// channel sits.
const ZVGPixelFormat ZVG_pf24BGR = {255, 255, 255, 0, 16, 0, 8, 0, 0, 0, 0, 0};
const ZVGPixelFormat ZVG_pf24RGB = {255, 255, 255, 0, 0, 0, 8, 0, 16, 0, 0, 0};
const ZVGPixelFormat ZVG_pf32ARGB = {255, 255, 255, 255, 16, 0, 8, 0, 0, 0, 24, 0};
const ZVGPixelFormat ZVG_pf32ABGR = {255, 255, 255, 255, 0, 0, 8, 0, 16, 0, 24, 0};
const ZVGPixelFormat ZVG_pf32RGBA = {255, 255, 255, 255, 24, 0, 16, 0, 8, 0, 0, 0};
const ZVGPixelFormat ZVG_pf32BGRA = {255, 255, 255, 255, 8, 0, 16, 0, 24, 0, 0, 0};

namespace {

platform::Window asWindow(ZVGHandle h) {
  return reinterpret_cast<platform::Window>(h);
}
platform::Dc asDc(ZVGHandle h) {
  return reinterpret_cast<platform::Dc>(h);
}
ZVGHandle handleOf(void* p) {
  return reinterpret_cast<ZVGHandle>(p);
}

// ---- screen format ----

void applyFormat(ZVGDC* dc, const ZVGPixelFormat& pf) {
  // The format is stored first, and ZVG_setChannelLayout then sets the DC's channel layout from
  // it.
  dc->pf = pf;
  ZVG_setChannelLayout(dc, pf);
}

}  // namespace

// The largest pixel value of a depth; 32 bits and any unlisted depth give 0xFFFFFFFF.
uint32_t ZVG_maxColorOfDepth(int32_t bits) {
  switch (bits) {
    case 4:
      return 15;
    case 8:
      return 255;
    case 15:
      return 32767;
    case 16:
      return 65535;
    case 24:
      return 0xFFFFFF;
    default:
      return 0xFFFFFFFF;
  }
}

namespace {

// ---- windowed DCs ----

ZVGDriverState gWinRecord;
// All windowed DCs share gWinRecord. gWinRecordLive turns false when the last one closes, and the
// next winInit rebuilds the record with a zero count.
bool gWinRecordLive = false;
// winDefaultPalette refills this table on each call and returns it, so every windowed DC gets the
// same table.
ZVGPaletteEntry gDefaultPalette[256];

void winClose(ZVGDC* dc) {
  // A z-buffer flagged as not owned is only detached, not freed.
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  // Closing a DC that does not use the shared record is a fatal error.
  if (dc->v != &gWinRecord) ZVG_fatalError("Internal error: dc->v != g_state!\n");
  if (--gWinRecord.useCount == 0) gWinRecordLive = false;
  // The palette is selected into the GDI DC, and a selected palette cannot
  // be deleted: the DC goes first.
  if (!ZVG_platformState.isWin32s && dc->hdc)
    platform::releaseDc(asWindow(dc->hwnd), asDc(dc->hdc));
  // On Win32s the handle was already released by winInit.
  dc->hdc = 0;
  if (dc->hpal) platform::deletePalette(reinterpret_cast<platform::Palette>(dc->hpal));
  dc->hpal = 0;
}

ZVGHandle winGetDC(ZVGDC* dc) {
  return dc->hdc;
}

ZVGPaletteEntry* winDefaultPalette(ZVGDC*) {
  // Starts from the library's default palette and overlays up to 20 static system colours: the
  // first ten at 0..9 and the rest at 236 + i, so i = 10 lands at 246 and i = 19 at 255.
  ZVG_getDefaultPalette(gDefaultPalette);
  auto statics = platform::staticSystemColors();
  for (size_t i = 0; i < statics.size() && i < 20; i++) {
    size_t index = i < 10 ? i : 236 + i;
    gDefaultPalette[index] = {statics[i].blue, statics[i].green, statics[i].red, 0};
  }
  return gDefaultPalette;
}

// The static-colour mode and whether a palette has been realized, as left by the last
// winRealizePalette for any windowed DC.
struct WinPaletteMemory {
  bool noStatic = false;
  bool wasActive = false;
};
WinPaletteMemory gPaletteMemory;

platform::PaletteEntry toEntry(const ZVGPaletteEntry& p, uint8_t flags) {
  return {p.red, p.green, p.blue, flags};
}

void winRealizePalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                       int32_t wait) {
  platform::Window w = asWindow(dc->hwnd);
  // A palette is realized only for the active window and a non-null table.
  if (platform::activeWindow() != w || !pal) return;
  platform::Dc hdc = asDc(dc->hdc);
  const bool noStatic = ZVG_platform().systemPaletteNoStatic();
  // Example: first 250 with count 10 keeps first and cuts count to 6, ending at entry 255.
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // A range past the table's end is cut, not read beyond it.
  if (first > 256) first = 256;
  if (count > 256 - first) count = 256 - first;
  platform::PaletteEntry entries[256];
  // Fast path: with an existing palette, an unchanged static-colour mode and an earlier realize,
  // only the given range is animated. A wait of -1 forces a full rebuild. Entry 0 stays black and
  // entry 255 white whenever the range covers them; entries[] is indexed from first here.
  if (dc->hpal && noStatic == gPaletteMemory.noStatic && gPaletteMemory.wasActive && wait != -1) {
    for (int32_t i = 0; i < count; i++) {
      entries[i] = toEntry(pal[first + i], platform::PC_RESERVED);
    }
    if (first == 0 && count > 0) entries[0] = {0, 0, 0, platform::PC_RESERVED};
    if (first + count == 256 && count > 0)
      entries[count - 1] = {255, 255, 255, platform::PC_RESERVED};
    auto hpal = reinterpret_cast<platform::Palette>(dc->hpal);
    platform::selectPalette(hdc, hpal, false);
    platform::animatePalette(hpal, first, count, entries);
  } else {
    // Full rebuild, which reads all 256 entries of pal whatever first and count say. A nonzero
    // activation state or a no-static system palette reserves every entry, and state 2 frees the
    // first and last ten. Otherwise the system's current first and last ten are kept unreserved,
    // and only 10..245 come from pal.
    const int32_t state = ZVG_state.paletteActivation;
    if (state != 0 || noStatic) {
      for (int i = 0; i < 256; i++) entries[i] = toEntry(pal[i], platform::PC_RESERVED);
      if (state == 2) {
        for (int i = 0; i < 10; i++) entries[i].flags = entries[255 - i].flags = 0;
      }
    } else {
      platform::Dc screen = platform::getDc(nullptr);
      platform::getSystemPaletteEntries(screen, 0, 256, entries);
      platform::releaseDc(nullptr, screen);
      for (int i = 0; i < 10; i++) entries[i].flags = entries[255 - i].flags = 0;
      for (int i = 10; i < 246; i++) entries[i] = toEntry(pal[i], platform::PC_RESERVED);
    }
    // Both the GDI entries and the caller's table get black at 0 and white at 255.
    entries[0] = {0, 0, 0, entries[0].flags};
    entries[255] = {255, 255, 255, entries[255].flags};
    pal[0] = {0, 0, 0, 0};
    pal[255] = {255, 255, 255, 0};
    // The new palette is selected before the old one is deleted, since a palette still selected
    // cannot be deleted.
    platform::Palette fresh = platform::createPalette(entries);
    if (dc->hpal) {
      platform::selectPalette(hdc, fresh, false);
      platform::deletePalette(reinterpret_cast<platform::Palette>(dc->hpal));
    } else {
      platform::selectPalette(hdc, fresh, false);
    }
    dc->hpal = handleOf(fresh);
  }
  platform::realizePalette(hdc);
  // Recorded only after a realize, for the fast-path test next time.
  gPaletteMemory.noStatic = noStatic;
  gPaletteMemory.wasActive = true;
}

// The memory DC whose pixels start at a surface address.
ZVGDC* memoryDCOf(const void* surface) {
  ZVGList* list = ZVG_memoryList();
  if (!list) return nullptr;
  // Walks the list between its head and tail sentinels; each DC record lies directly after its
  // node. This is a linear search by surface address, giving null when no memory DC owns the
  // address.
  for (ZVGListNode* n = list->head->next; n && n != list->tail; n = n->next) {
    auto* dc = reinterpret_cast<ZVGDC*>(n + 1);
    if (dc->surface == surface) return dc;
  }
  return nullptr;
}

void blitFrom(ZVGDC* dc, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t dstX, int32_t dstY) {
  // A source without a GDI DC is skipped silently; the copy is right-left by bottom-top pixels.
  if (!src || !src->hdc) return;
  platform::bitBlt(asDc(dc->hdc), dstX, dstY, right - left, bottom - top, asDc(src->hdc), left,
                   top);
}

void winPutImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                 int32_t dstY, int32_t, const void* src, int32_t) {
  // The source is found as the memory DC that owns the pixel address; pixels that no memory DC
  // owns are not drawn.
  blitFrom(dc, memoryDCOf(src), left, top, right, bottom, dstX, dstY);
}

void winTranslateImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t dstX, int32_t dstY, int32_t, const void* src, int32_t, int32_t,
                       const ZVGPaletteEntry*, const ZVGPixelFormat*, ZVGDC* srcDC) {
  // A given source DC takes precedence over the address lookup; the palette and format arguments
  // are not used.
  blitFrom(dc, srcDC ? srcDC : memoryDCOf(src), left, top, right, bottom, dstX, dstY);
}

int32_t stretched(int32_t size, ZVGFix factor) {
  // size << 16 times a 16.16 factor gives 32.32; shifting right by 16 gives 16.16, and adding
  // 0x8000 rounds to the nearest pixel. Example: 3 at 1.5 (0x18000) is 4.5 in 16.16, which rounds
  // to 5. Negative results clamp to 0.
  int64_t v = (int64_t{size} << 16) * factor;
  v >>= 16;
  return static_cast<int32_t>(std::clamp<int64_t>((v + 0x8000) >> 16, 0, INT32_MAX));
}

void stretchFrom(ZVGDC* dc, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale) {
  if (!src || !src->hdc) return;
  const int32_t w = right - left, h = bottom - top;
  platform::Dc hdc = asDc(dc->hdc);
  // COLORONCOLOR drops rows and columns instead of blending them when shrinking.
  platform::setStretchBltMode(hdc, platform::COLORONCOLOR);
  platform::stretchBlt(hdc, dstX, dstY, stretched(w, xScale), stretched(h, yScale), asDc(src->hdc),
                       left, top, w, h);
}

void winStretch1x2(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t dstX, int32_t dstY, const ZVGPaletteEntry*, int32_t) {
  // The factors are 16.16: 0x10000 is 1 and 0x20000 is 2, so this doubles only the height.
  stretchFrom(dst, src, left, top, right, bottom, dstX, dstY, 0x10000, 0x20000);
}
void winStretch2x2(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t dstX, int32_t dstY, const ZVGPaletteEntry*, int32_t) {
  stretchFrom(dst, src, left, top, right, bottom, dstX, dstY, 0x20000, 0x20000);
}
void winStretchBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale, const ZVGPaletteEntry*,
                   int32_t) {
  stretchFrom(dst, src, left, top, right, bottom, dstX, dstY, xScale, yScale);
}

int32_t winInit(ZVGDC* dc, int32_t, int32_t, ZVGHandle window, int32_t, int32_t, int32_t, int32_t,
                int32_t) {
  // Each init adds one use of the shared record, even when the window's GDI DC cannot be obtained
  // below.
  if (!gWinRecordLive) {
    gWinRecord = {winClose, 0};
    gWinRecordLive = true;
  }
  gWinRecord.useCount++;
  dc->v = &gWinRecord;
  dc->hwnd = window;
  dc->hpal = 0;
  platform::Window w = asWindow(window);
  platform::Dc hdc = platform::getDc(w);
  if (!hdc) return 0;
  dc->hdc = handleOf(hdc);
  platform::Rect client = platform::clientRect(w);
  // The max coordinates are inclusive: a client area 640 pixels wide gives maxX 639.
  dc->maxX = client.width() - 1;
  dc->maxY = client.height() - 1;
  dc->maxPage = 0;
  dc->bytesPerLine = 0;
  dc->surface = nullptr;
  // Planes, depth, format and aspect come from the screen, not from the window's DC.
  platform::Dc screen = platform::getDc(nullptr);
  uint32_t red = 0;
  dc->numberOfPlanes = platform::getDeviceCaps(screen, platform::PLANES);
  dc->bitsPerPixel = ZVG_getScreenBits(handleOf(screen), &red);
  // Depths without a table, such as 8 bits, leave the format zeroed.
  if (const ZVGPixelFormat* pf = ZVG_screenPixelFormat(dc->bitsPerPixel, red)) {
    applyFormat(dc, *pf);
  } else {
    dc->pf = {};
  }
  dc->maxColor = ZVG_maxColorOfDepth(dc->bitsPerPixel);
  dc->aspectRatio = platform::getDeviceCaps(screen, platform::ASPECTY) * 100;
  platform::releaseDc(nullptr, screen);
  // On Win32s the window DC is given back at once and hdc stays 0.
  if (ZVG_platformState.isWin32s) {
    platform::releaseDc(w, hdc);
    dc->hdc = 0;
  }
  dc->type = ZVG_DC_WINDOWED;
  ZVGRenderVector& r = dc->r;
  r.getWinDC = winGetDC;
  r.getDefaultPalette = winDefaultPalette;
  r.realizePalette = winRealizePalette;
  r.setClipRect = ZVG_setClipRectDC;
  r.putImage = winPutImage;
  r.translateImage = winTranslateImage;
  r.stretch1x2 = winStretch1x2;
  r.stretch2x2 = winStretch2x2;
  r.stretchBlt = winStretchBlt;
  // Events are read from this window from now on.
  ZVG_setEventWindow(window);
  return 1;
}

// ---- desktop modes ----

struct DesktopModes {
  // Filled by ZVG_dibEnumDisplayModes. The filled flag stays true even when no mode qualifies,
  // until ZVG_dibResetModes clears it.
  ZVGDesktopMode modes[ZVG_MAX_DESKTOP_MODES];
  int32_t count = 0;
  bool filled = false;
};
DesktopModes gModes;

}  // namespace

const ZVGDriverHeader ZVG_winDCHeader =
    ZVG_makeDriverHeader("WINDC.DRV", ZVG_CLASS_NONE, nullptr, winInit);

int32_t ZVG_getScreenBits(ZVGHandle screenDC, uint32_t* redMask) {
  platform::Dc screen = asDc(screenDC);
  int32_t bits = platform::getDeviceCaps(screen, platform::BITSPIXEL);
  // Up to 8 bits the depth is returned as it is and redMask is left untouched, so callers preset
  // it.
  if (bits < 9) return bits;
  platform::Bitmap bmp = platform::createCompatibleBitmap(screen, 1, 1);
  uint32_t red = 0;
  if (bmp) {
    platform::BitmapInfo info{};
    // With bitCount 0 the first GetDIBits call fills in the header; the second, asking for
    // BI_BITFIELDS, returns the channel masks.
    info.header.bitCount = 0;
    platform::getDIBits(screen, bmp, 0, 1, nullptr, info, platform::DIB_RGB_COLORS);
    info.header.compression = platform::BI_BITFIELDS;
    platform::getDIBits(screen, bmp, 0, 1, nullptr, info, platform::DIB_RGB_COLORS);
    red = info.masks[0];
    platform::deleteBitmap(bmp);
  }
  if (redMask) *redMask = red;
  // A 16-bit screen whose red mask is not 0xF800 counts as 15 bits, including a red mask of 0 when
  // the bitmap could not be made.
  if (bits == 16 && red != 0xF800) return 15;
  return bits;
}

const ZVGPixelFormat* ZVG_screenPixelFormat(int32_t bits, uint32_t redMask) {
  switch (bits) {
    case 15:
      return &ZVG_pf15;
    case 16:
      return &ZVG_pf16;
    case 24:
      // A red mask of 0xFF puts red in the low byte; any other 24-bit mask is taken as red at bit
      // 16.
      return redMask == 0xFF ? &ZVG_pf24RGB : &ZVG_pf24BGR;
    case 32:
      if (redMask == 0xFF) return &ZVG_pf32ABGR;
      if (redMask == 0xFF000000u) return &ZVG_pf32RGBA;
      if (redMask == 0xFF00) return &ZVG_pf32BGRA;
      // Any unlisted 32-bit red mask gives ARGB.
      return &ZVG_pf32ARGB;
    default:
      return nullptr;
  }
}

ZVGDC* ZVG_createWindowedDC(ZVGHandle window) {
  auto* dc = static_cast<ZVGDC*>(ZVG_allocListed(sizeof(ZVGDC)));
  if (!dc) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // Any running full-screen output is ended before a windowed DC is opened.
  if (ZVG_state.fullScreenWindow) ZVG_platform().restoreDesktop();
  if (!ZVG_initDisplayDC(dc, &ZVG_winDCHeader, window, -1, -1, 1, 0, -1)) {
    ZVG_freeListed(dc);
    return nullptr;
  }
  // Zero screen sizes turn mouse scaling off for windowed use.
  ZVG_mouseScale.screenWidth = ZVG_mouseScale.screenHeight = 0;
  ZVG_restoreFPU();
  if (!ZVG_addWindowedDC(dc)) {
    // If the DC cannot be added to the windowed list, its palette, its driver resources and its
    // memory are released in that order, and the result is no memory.
    ZVG_free(dc->palette);
    dc->palette = nullptr;
    if (dc->v && dc->v->close) dc->v->close(dc);
    ZVG_freeListed(dc);
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  return dc;
}

bool ZVG_destroyWindowedDC(ZVGDC* dc) {
  // A DC of any other type is refused; a null DC goes on to ZVG_destroyDC.
  if (dc && dc->type != ZVG_DC_WINDOWED) {
    ZVG_setResult(ZVG_RESULT_INVALID_DC);
    return false;
  }
  return ZVG_destroyDC(dc);
}

int32_t ZVG_realizeWindowPalette(ZVGDC* dc, bool unrealizeFirst) {
  // Uses a fresh window DC and reselects the old palette before releasing it. Returns the count
  // that realizing reports, or 0 with no palette or DC.
  if (!dc || !dc->hpal) return 0;
  platform::Window w = asWindow(dc->hwnd);
  platform::Dc hdc = platform::getDc(w);
  if (!hdc) return 0;
  auto pal = reinterpret_cast<platform::Palette>(dc->hpal);
  if (unrealizeFirst) platform::unrealizePalette(pal);
  platform::Palette old = platform::selectPalette(hdc, pal, false);
  int32_t n = platform::realizePalette(hdc);
  platform::selectPalette(hdc, old, false);
  platform::releaseDc(w, hdc);
  return n;
}

// ---- DIB surfaces ----

uint32_t ZVG_createDIBSurface(ZVGDC* dc, const ZVGBitmapInfo* in) {
  platform::BitmapInfo info{};
  // 40 is the size of the bitmap info header.
  info.header.size = 40;
  info.header.width = in->width;
  info.header.height = in->height;
  info.header.planes = 1;
  info.header.bitCount = in->bitCount;
  info.header.compression = in->compression;
  info.header.sizeImage = in->sizeImage;
  info.header.clrUsed = in->clrUsed;
  std::memcpy(info.masks, in->masks, sizeof info.masks);
  // Read before any allocation: only full-screen surfaces of 24 bits or more with bitfields may
  // fall back to heap memory.
  const bool fullScreen = ZVG_platformState.fullScreenActive;
  platform::Dc screen = platform::getDc(nullptr);
  platform::Dc mem = platform::createCompatibleDc(screen);
  platform::releaseDc(nullptr, screen);
  void* bits = nullptr;
  platform::Bitmap bmp =
      mem ? platform::createDibSection(mem, info, platform::DIB_RGB_COLORS, &bits) : nullptr;
  if (!bmp || !bits) {
    // A section the system made without pixels is of no use and is not kept.
    if (bmp) platform::deleteBitmap(bmp);
    if (mem) platform::deleteDc(mem);
    // The fallback is a zeroed heap block of sizeImage bytes. hdc and hwnd stay 0, which tells
    // ZVG_destroyDIBSurface to free it. A zero sizeImage or any other format fails with no memory.
    if (fullScreen && in->bitCount >= 24 && in->compression == ZVG_BI_BITFIELDS) {
      bits = in->sizeImage ? ZVG_calloc(1, in->sizeImage) : nullptr;
    } else {
      bits = nullptr;
    }
    if (!bits) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return 0;
    }
    dc->surface = bits;
    dc->hdc = 0;
    dc->hwnd = 0;
    return in->sizeImage;
  }
  // The section is selected into its own memory DC, and its pixels are cleared; hwnd holds the
  // bitmap handle, not a window.
  platform::selectBitmap(mem, bmp);
  dc->surface = bits;
  dc->hdc = handleOf(mem);
  dc->hwnd = handleOf(bmp);
  std::memset(bits, 0, in->sizeImage);
  return in->sizeImage;
}

void ZVG_destroyDIBSurface(ZVGDC* dc) {
  // A nonzero hwnd means a DIB section with its own DC; otherwise the pixels came from the heap.
  if (dc->hwnd) {
    platform::deleteDc(asDc(dc->hdc));
    platform::deleteBitmap(reinterpret_cast<platform::Bitmap>(dc->hwnd));
    dc->hdc = 0;
    dc->hwnd = 0;
  } else {
    ZVG_free(dc->surface);
  }
  dc->surface = nullptr;
}

bool ZVG_attachGDIBitmap(ZVGDC* dc, ZVGHandle bitmap) {
  platform::Dc screen = platform::getDc(nullptr);
  platform::Dc mem = platform::createCompatibleDc(screen);
  platform::releaseDc(nullptr, screen);
  if (!mem) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return false;
  }
  // A bitmap that cannot be selected is reported as an invalid device, and the new DC is deleted.
  if (!platform::selectBitmap(mem, reinterpret_cast<platform::Bitmap>(bitmap))) {
    platform::deleteDc(mem);
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return false;
  }
  dc->hdc = handleOf(mem);
  // hwnd holds the caller's bitmap; ZVG_releaseGDIBitmap leaves it alone and deletes only the DC.
  dc->hwnd = bitmap;
  return true;
}

void ZVG_releaseGDIBitmap(ZVGDC* dc) {
  if (dc->hdc) platform::deleteDc(asDc(dc->hdc));
  dc->hdc = 0;
  dc->hwnd = 0;
}

void ZVG_drvMemoryDCPalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                            int32_t) {
  if (!pal || !dc->hdc) return;
  // Example: first 200 with count 100 cuts count to 56, and an empty range does nothing. The full
  // 256-entry table is always copied from pal.
  if (first < 0) first = 0;
  if (first > 256) first = 256;
  if (count > 256 - first) count = 256 - first;
  if (count <= 0) return;
  ZVGPaletteEntry table[256];
  std::memcpy(table, pal, sizeof table);
  platform::Dc screen = platform::getDc(nullptr);
  const int screenBits = platform::getDeviceCaps(screen, platform::BITSPIXEL);
  // Only on a windowed desktop of 8 bits or less is the table fitted to the system palette. With
  // no static colours or a nonzero activation state, the ends become black and white; otherwise
  // the 20 static colours go to 0..9 and 246..255.
  if (!ZVG_platformState.fullScreenActive && screenBits <= 8) {
    if (platform::getSystemPaletteUse(screen) == platform::SYSPAL_NOSTATIC ||
        ZVG_state.paletteActivation != 0) {
      table[0] = {0, 0, 0, 0};
      table[255] = {255, 255, 255, 0};
    } else {
      auto statics = platform::staticSystemColors();
      for (size_t i = 0; i < statics.size() && i < 20; i++) {
        size_t index = i < 10 ? i : 236 + i;
        table[index] = {statics[i].blue, statics[i].green, statics[i].red, 0};
      }
    }
  }
  platform::releaseDc(nullptr, screen);
  platform::RgbQuad quads[256];
  for (int i = 0; i < 256; i++) quads[i] = {table[i].blue, table[i].green, table[i].red, 0};
  // Only entries first to first+count-1 of the DC's colour table are replaced.
  platform::setDibColorTable(asDc(dc->hdc), first, count, quads + first);
}

// ---- the "ZVGDIB" context ----

void ZVG_setWindowCopyEntries(ZVGDC* dc, bool palette) {
  ZVGRenderVector& r = dc->r;
  r.getWinDC = winGetDC;
  // The palette entries are set only on request; otherwise the DC keeps its own.
  if (palette) {
    r.getDefaultPalette = winDefaultPalette;
    r.realizePalette = winRealizePalette;
  }
  r.putImage = winPutImage;
  r.translateImage = winTranslateImage;
  r.stretch1x2 = winStretch1x2;
  r.stretch2x2 = winStretch2x2;
  r.stretchBlt = winStretchBlt;
}

ZVGHandle ZVG_createDIBDriverDC(ZVGDC* dc) {
  // The driver DC is made once and cached in deviceWords99[0]; a failed create caches 0, so the
  // next call tries again.
  if (dc->deviceWords99[0]) return dc->deviceWords99[0];
  platform::BitmapInfo info{};
  info.header.size = 40;
  info.header.width = dc->maxX + 1;
  // A negative height makes the DIB top-down, so row 0 is at the start of the surface.
  info.header.height = -(dc->maxY + 1);
  info.header.planes = 1;
  // A 15-bit DC is described as 16-bit BI_RGB, which GDI reads as 5-5-5; a true 16-bit DC gets
  // explicit 5-6-5 masks below.
  info.header.bitCount = static_cast<uint16_t>(dc->bitsPerPixel == 15 ? 16 : dc->bitsPerPixel);
  info.header.compression = platform::BI_RGB;
  info.header.sizeImage = static_cast<uint32_t>(int64_t{dc->bytesPerLine} * (dc->maxY + 1));
  auto fields = [&](uint32_t r, uint32_t g, uint32_t b) {
    info.header.compression = platform::BI_BITFIELDS;
    info.masks[0] = r;
    info.masks[1] = g;
    info.masks[2] = b;
  };
  switch (dc->bitsPerPixel) {
    case 8:
      info.header.clrUsed = 256;
      // Without a palette the colour table stays zeroed.
      for (int i = 0; i < 256 && dc->palette; i++) {
        info.colors[i] = {dc->palette[i].blue, dc->palette[i].green, dc->palette[i].red, 0};
      }
      break;
    case 16:
      fields(0xF800, 0x07E0, 0x001F);
      break;
    case 24:
      // At 24 bits, red at 0 needs masks; red at 16 already matches plain BI_RGB.
      if (dc->pf.redPos == 0) fields(0xFF, 0xFF00, 0xFF0000);
      break;
    case 32:
      // At 32 bits, red at 0 gets low-to-high masks. With no reserved byte, or one at 0, red at 8
      // gets its masks and any other red position puts red in the top byte. An ARGB format keeps
      // BI_RGB.
      if (dc->pf.redPos == 0) {
        fields(0xFF, 0xFF00, 0xFF0000);
      } else if (dc->pf.rsvdMask == 0 || dc->pf.rsvdPos == 0) {
        if (dc->pf.redPos == 8) {
          fields(0xFF00, 0xFF0000, 0xFF000000u);
        } else {
          fields(0xFF000000u, 0xFF0000, 0xFF00);
        }
      }
      break;
    default:
      break;
  }
  platform::Dc gdc = platform::createDc("ZVGDIB", &info, dc->surface);
  dc->deviceWords99[0] = handleOf(gdc);
  return dc->deviceWords99[0];
}

void ZVG_deleteDIBDriverDC(ZVGDC* dc) {
  if (!dc->deviceWords99[0]) return;
  platform::deleteDc(asDc(dc->deviceWords99[0]));
  dc->deviceWords99[0] = 0;
}

bool ZVG_separateDisplayCopy(ZVGDC* dc) {
  // A copy of another DC must not share its palette, driver DC or GL contexts, so those handles
  // are cleared.
  dc->hpal = 0;
  dc->deviceWords99[0] = 0;
  if (dc->type == ZVG_DC_DISPLAY_GL || dc->type == ZVG_DC_DISPLAY_FSGL) {
    ZVG_glContextOf(dc) = 0;
    ZVG_glSgiContextOf(dc) = 0;
    ZVG_glSgiSurfaceOf(dc) = 0;
    ZVG_glSetBackDC(dc, nullptr);
  }
  // When the original had a GDI DC, the copy gets its own from the same window, and false is
  // returned if that fails.
  if (!dc->hdc) return true;
  dc->hdc = handleOf(platform::getDc(asWindow(dc->hwnd)));
  return dc->hdc != 0;
}

// ---- desktop modes of full-screen DIB output ----

void ZVG_dibEnumDisplayModes() {
  // Runs once per process, and never on Win32s.
  if (gModes.filled || ZVG_platformState.isWin32s) return;
  gModes.filled = true;
  platform::DisplaySettings mode;
  for (int index = 0; platform::enumDisplaySettings(index, mode); index++) {
    mode.fields = platform::DM_BITSPERPEL | platform::DM_PELSWIDTH | platform::DM_PELSHEIGHT;
    // Each listed mode is tried with CDS_TEST. Modes the system rejects, modes under 640 wide and
    // repeats of a width, height and depth are dropped.
    if (platform::changeDisplaySettings(&mode, platform::CDS_TEST | platform::CDS_FULLSCREEN) !=
        platform::DISP_CHANGE_SUCCESSFUL) {
      continue;
    }
    if (mode.width < 640) continue;
    bool known = false;
    for (int32_t i = 0; i < gModes.count && !known; i++) {
      const ZVGDesktopMode& m = gModes.modes[i];
      known = m.width == mode.width && m.height == mode.height && m.bits == mode.bitsPerPixel;
    }
    if (known) continue;
    // The list is full: further modes are not offered.
    if (gModes.count >= ZVG_MAX_DESKTOP_MODES) break;
    gModes.modes[gModes.count++] = {mode.width, mode.height, mode.bitsPerPixel};
  }
}

int32_t ZVG_dibModeCount() {
  return gModes.count;
}
const ZVGDesktopMode* ZVG_dibModes() {
  return gModes.modes;
}
void ZVG_dibResetModes() {
  gModes = {};
}

bool ZVG_dibAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, int32_t maxX, int32_t maxY,
                    int32_t bits, uint32_t flags) {
  for (int32_t i = 0; i < gModes.count; i++) {
    const ZVGDesktopMode& m = gModes.modes[i];
    // The 64-bit sums keep maxX + 1 from overflowing. Example: maxX 639, maxY 479 and bits 8 match
    // a listed 640x480x8 mode and write table[mode]; without a match the table is untouched.
    if (m.width == int64_t{maxX} + 1 && m.height == int64_t{maxY} + 1 && m.bits == bits) {
      table[mode] = {driver, 1, flags};
      return true;
    }
  }
  return false;
}

bool ZVG_dibSetDisplayMode(ZVGDC* dc) {
  platform::DisplaySettings mode;
  mode.fields = platform::DM_BITSPERPEL | platform::DM_PELSWIDTH | platform::DM_PELSHEIGHT;
  // A 15-bit DC asks for a 16-bit desktop.
  mode.bitsPerPixel = dc->bitsPerPixel == 15 ? 16 : dc->bitsPerPixel;
  mode.width = dc->maxX + 1;
  mode.height = dc->maxY + 1;
  if (platform::changeDisplaySettings(&mode, platform::CDS_FULLSCREEN) !=
      platform::DISP_CHANGE_SUCCESSFUL) {
    return false;
  }
  // A running screen saver keeps the task-switch keys from the system.
  platform::setScreenSaverRunning(true);
  return true;
}

void ZVG_dibStartFullScreen(ZVGDC* dc) {
  // The screen and DC sizes are equal, so mouse positions map one to one; the recorded screen size
  // also sets the size of the window made below.
  ZVG_mouseScale.screenWidth = ZVG_mouseScale.dcWidth = dc->maxX + 1;
  ZVG_mouseScale.screenHeight = ZVG_mouseScale.dcHeight = dc->maxY + 1;
  // Restoring the desktop from an earlier full-screen mode brings the main
  // window back, so it is put away after that restore, not before.
  ZVG_fdRestoreGDI();
  const ZVGHandle main = ZVG_state.registeredWindow;
  if (main) {
    // The main window is the one the application registered, and it becomes
    // the full-screen window itself. It is hidden and disabled while its
    // style and place change, so the desktop never shows it half converted
    // nor sends it input meanwhile; once it is the full-screen window it is
    // enabled again, for that window must take all input. (Left disabled,
    // as a plain hide-then-convert would leave it, full screen would be
    // deaf to keys and mouse.)
    platform::showWindow(asWindow(main), platform::SW_HIDE);
    platform::enableWindow(asWindow(main), false);
  }
  ZVGHandle window = ZVG_createFullScreenWindow();
  if (main && window == main) platform::enableWindow(asWindow(main), true);
  if (!window) return;
  ZVG_state.fullScreenWindow = window;
  dc->hdc = handleOf(platform::getDc(asWindow(window)));
  // The DC draws into the full-screen window, so that is its window too
  // when it was made without one: its palette is realized while that
  // window is active, and its GDI DC is released from it.
  if (!dc->hwnd) dc->hwnd = window;
  // After the switch the screen format is read again, since the desktop now has the DC's depth. A
  // failed switch keeps the window but sets neither full-screen capture nor the DIB kind.
  if (ZVG_dibSetDisplayMode(dc)) {
    platform::Dc screen = platform::getDc(nullptr);
    uint32_t red = 0;
    int32_t bits = ZVG_getScreenBits(handleOf(screen), &red);
    platform::releaseDc(nullptr, screen);
    if (const ZVGPixelFormat* pf = ZVG_screenPixelFormat(bits, red)) applyFormat(dc, *pf);
    ZVG_platformState.fullScreenActive = true;
    ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DIB;
    // The device word after the hardware-cursor flag starts clear, as after
    // the other full-screen starts.
    if (dc->v && ZVG_isDisplayDC(dc)) static_cast<ZVGDeviceRecord*>(dc->v)->driverWords2[0] = 0;
    ZVG_setEventWindow(window);
  }
}

void ZVG_dibRestoreDisplayMode(bool restoreMode) {
  platform::setScreenSaverRunning(false);
  // A null mode asks the system to return to the mode stored in the registry. With restoreMode
  // false, only the screen-saver flag and capture are cleared.
  if (restoreMode) platform::changeDisplaySettings(nullptr, platform::CDS_FULLSCREEN);
  ZVG_platformState.fullScreenActive = false;
}
