/*
 * Keeps the drawing attributes of the current DC and converts between RGB values, palette indices
 * and packed pixels. Setters for the current DC write the ZVG_dc block and pass each value on to
 * the render vector in ZVG_dc.r, so the two stay in step. Functions that take a DC first redirect
 * it to ZVG_dc when it is the current one, since that block then holds its live state. DCs with up
 * to 256 colours keep RGB palette entries; larger ones keep packed pixels in the same slots. Page
 * functions reach the driver through the device record of display DCs and do nothing for other
 * DCs.
 */
#include "frontend/gfx/draw_state.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "frontend/gfx/font.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"

namespace {

// Starts at 1; set and read only through the two functions near the end of this file.
int32_t gIdentityPaletteCheck = 1;

// The record that holds a DC's state now: the block while it is current.
ZVGDC* live(ZVGDC* dc) {
  return dc == ZVG_currentDC ? &ZVG_dc : dc;
}

bool hasPalette(const ZVGDC* dc) {
  // True for DCs whose colours are palette indices: at most 256 colours (maxColor is the highest
  // index) and not colour mode 1, which draws through the RGB put-pixel entry.
  return dc->maxColor < 256 && dc->colorMode != 1;
}

ZVGColor packRGB(const ZVGPixelFormat& pf, int32_t red, int32_t green, int32_t blue) {
  auto channel = [](int32_t v, int32_t adjust, int32_t mask, int32_t pos) {
    // Each channel keeps its low 8 bits, drops adjust low bits, is masked and then moved to its
    // position; with adjust 3, mask 0x1F and position 11, red 255 becomes 31 << 11 = 0xF800.
    return ((static_cast<uint32_t>(v & 0xFF) >> adjust) & static_cast<uint32_t>(mask)) << pos;
  };
  return channel(red, pf.redAdjust, pf.redMask, pf.redPos) |
         channel(green, pf.greenAdjust, pf.greenMask, pf.greenPos) |
         channel(blue, pf.blueAdjust, pf.blueMask, pf.bluePos);
}

// Clamps a palette range to the 256 slots.
bool clampRange(int32_t& count, int32_t& first) {
  // Example: first 250 with count 10 is cut to count 6, ending at slot 255; a negative first,
  // first of 256 or more, or a count of zero or less is refused.
  if (first < 0 || first >= 256 || count <= 0) return false;
  if (count > 256 - first) count = 256 - first;
  return true;
}

ZVGDeviceRecord* displayRecord(ZVGDC* dc) {
  // Only display DCs with a device record have pages; other DCs get null, so page getters return 0
  // and setters do nothing.
  if (!ZVG_isDisplayDC(dc) || !dc->v) return nullptr;
  return static_cast<ZVGDeviceRecord*>(dc->v);
}

}  // namespace

uint32_t ZVG_paletteWord(const ZVGDC* dc, int32_t index) {
  uint32_t v;
  // Copies the first four bytes of the slot into a word, so the entry is read as a pixel value
  // without a pointer cast.
  std::memcpy(&v, &dc->palette[index], sizeof v);
  return v;
}

void ZVG_setPaletteWord(ZVGDC* dc, int32_t index, uint32_t value) {
  std::memcpy(&dc->palette[index], &value, sizeof value);
}

void ZVG_setColor(ZVGColor color) {
  ZVG_dc.r.setColor(color);
}
void ZVG_setBackColor(ZVGColor color) {
  ZVG_dc.r.setBackColor(color);
}

void ZVG_setColorRGB(int32_t red, int32_t green, int32_t blue) {
  ZVG_dc.r.setColor(ZVG_rgbColor(&ZVG_dc, red, green, blue));
}

ZVGColor ZVG_rgbColor(ZVGDC* dc, int32_t red, int32_t green, int32_t blue) {
  dc = live(dc);
  if (!hasPalette(dc)) return packRGB(dc->pf, red, green, blue);
  ZVGColor best = 0;
  // Any real sum is at most 3 x 255 = 765, so the first entry searched always beats this start
  // value; ties keep the lowest index, and with maxColor 0 the loop is skipped and 0 is returned.
  int32_t bestSum = 0x7FFF;
  // The last entry is not searched, as it never was.
  for (uint32_t i = 0; i < dc->maxColor; i++) {
    const ZVGPaletteEntry& e = dc->palette[i];
    int32_t sum = std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
    if (sum < bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return best;
}

ZVGColor ZVG_realColor(ZVGDC* dc, int32_t index) {
  dc = live(dc);
  // Palette DCs use the index itself as the pixel; other DCs look it up in their table of packed
  // pixels, and a DC without a table or an index outside 0..255 gives 0.
  if (hasPalette(dc)) return static_cast<ZVGColor>(index);
  if (!dc->palette || index < 0 || index > 255) return 0;
  return ZVG_paletteWord(dc, index);
}

void ZVG_unpackColor(const ZVGPixelFormat* pf, ZVGColor pixel, uint8_t* red, uint8_t* green,
                     uint8_t* blue) {
  auto channel = [pixel](int32_t pos, int32_t mask, int32_t adjust) {
    // Reverses packRGB without restoring dropped bits: with position 11, mask 0x1F and adjust 3,
    // pixel 0xF800 gives red 31 << 3 = 248, not 255.
    return static_cast<uint8_t>(((pixel >> pos) & static_cast<uint32_t>(mask)) << adjust);
  };
  *red = channel(pf->redPos, pf->redMask, pf->redAdjust);
  *green = channel(pf->greenPos, pf->greenMask, pf->greenAdjust);
  *blue = channel(pf->bluePos, pf->blueMask, pf->blueAdjust);
}

void ZVG_setWriteMode(int32_t mode) {
  ZVG_dc.r.setWriteMode(mode);
}
void ZVG_setPenStyle(int32_t style) {
  ZVG_dc.r.setPenStyle(style);
}

void ZVG_setPenSize(int32_t height, int32_t width) {
  // Sizes are stored one less than asked, so a 1x1 pen is held as 0,0 and ZVG_getPenSize adds the
  // one back; the render variant is reselected after each change.
  ZVG_dc.penHeight = height - 1;
  ZVG_dc.penWidth = width - 1;
  ZVG_selectRenderVariant();
}

void ZVG_getPenSize(int32_t* height, int32_t* width) {
  *height = ZVG_dc.penHeight + 1;
  *width = ZVG_dc.penWidth + 1;
}

void ZVG_setPenBitmapPattern(const uint8_t* pattern) {
  ZVG_dc.r.setPenBitmapPattern(pattern);
}
void ZVG_setPenPixmapPattern(const ZVGColor* pixmap) {
  ZVG_dc.r.setPenPixmapPattern(pixmap);
}
void ZVG_setLineStipple(uint32_t stipple) {
  ZVG_dc.r.setLineStipple(stipple);
}
void ZVG_setLineStippleCount(uint32_t count) {
  ZVG_dc.r.setLineStippleCount(count);
}

void ZVG_setTextSettings(const ZVGTextSettings* s) {
  ZVGDC& d = ZVG_dc;
  d.hJustify = s->hJustify;
  d.vJustify = s->vJustify;
  d.textDirection = s->direction;
  d.szNumerX = s->szNumerX;
  d.szNumerY = s->szNumerY;
  d.szDenomX = s->szDenomX;
  d.szDenomY = s->szDenomY;
  d.spaceExtra = s->spaceExtra;
  d.font = s->font;
  // ZVG_useFont sets the direction to 2, so the direction is set again after it to keep the one
  // asked for.
  ZVG_useFont(s->font);
  ZVG_setTextDirection(s->direction);
}

bool ZVG_useFont(ZVGFont* font) {
  ZVG_setResult(ZVG_RESULT_OK);
  // A null font is accepted and leaves the current font; font types outside 0..3 keep the current
  // font and set the invalid-font result.
  if (!font) return true;
  if (font->fontType < 0 || font->fontType > 3) {
    ZVG_setResult(ZVG_RESULT_INVALID_FONT);
    return false;
  }
  ZVG_dc.font = font;
  ZVG_dc.textDirection = 2;
  return true;
}

void ZVG_setTextDirection(int32_t direction) {
  ZVG_dc.textDirection = direction;
}

void ZVG_restoreAttributes(const ZVGAttributes* block) {
  ZVGDC& d = ZVG_dc;
  // Copies all attributes at once through the base class, then replays each into the render
  // vector, which only holds values given through its setters.
  static_cast<ZVGAttributes&>(d) = *block;
  // The block holds pen sizes as callers give them, so they are brought back to the stored
  // minus-one form.
  d.penHeight--;
  d.penWidth--;
  d.r.setColor(d.color);
  d.r.setBackColor(d.backColor);
  d.r.setWriteMode(d.writeMode);
  d.r.setPenStyle(d.penStyle);
  // Only the low 16 bits of the stipple are passed on.
  d.r.setLineStipple(d.lineStipple & 0xFFFF);
  d.r.setLineStippleCount(d.stippleCount);
  d.r.setPenBitmapPattern(d.penPattern);
  d.r.setPenPixmapPattern(d.penPixmap);
  ZVGTextSettings text = {block->hJustify, block->vJustify,   block->textDirection,
                          block->szNumerX, block->szNumerY,   block->szDenomX,
                          block->szDenomY, block->spaceExtra, block->font};
  ZVG_setTextSettings(&text);
  // The viewport in the block is absolute while ZVG_setViewport takes coordinates relative to the
  // DC rectangle, hence the DC origin is subtracted.
  ZVG_setViewport(block->viewport.left - d.dcRect.left, block->viewport.top - d.dcRect.top,
                  block->viewport.right - d.dcRect.left, block->viewport.bottom - d.dcRect.top);
  ZVG_setClipRect(block->clip.left, block->clip.top, block->clip.right, block->clip.bottom);
}

int32_t ZVG_getActivePage(ZVGDC* dc) {
  ZVGDeviceRecord* rec = displayRecord(dc);
  return rec ? rec->activePage : 0;
}

int32_t ZVG_getVisualPage(ZVGDC* dc) {
  ZVGDeviceRecord* rec = displayRecord(dc);
  return rec ? rec->visualPage : 0;
}

void ZVG_setActivePage(ZVGDC* dc, int32_t page) {
  ZVGDeviceRecord* rec = displayRecord(dc);
  if (!rec || !rec->setActivePage) return;
  rec->setActivePage(dc, page);
  // The driver changes the surface of the DC record; when that DC is current the drawing block
  // must follow, or drawing would keep going to the old page.
  if (dc == ZVG_currentDC) {
    ZVG_dc.surface = dc->surface;
    ZVG_dc.activePageOffset = dc->activePageOffset;
  }
}

void ZVG_setVisualPage(ZVGDC* dc, int32_t page, int32_t waitVRT) {
  ZVGDeviceRecord* rec = displayRecord(dc);
  if (!rec || !rec->setVisualPage) return;
  ZVGPlatformLayer& p = ZVG_platform();
  const int32_t old = rec->visualPage;
  // When the mouse cursor is shown and the page changes, it is drawn on the new page before the
  // flip and removed from the old one after it, so it stays visible throughout.
  const bool shown = p.cursorShown() && old != page;
  if (shown) p.showCursorOnPage(page);
  rec->setVisualPage(dc, page, waitVRT);
  if (shown) p.hideCursorOnPage(old);
}

void ZVG_swapBuffers(ZVGDC* dc, int32_t waitVRT) {
  // Toggles both pages between 0 and 1: active 1 and visual 0 become active 0 and visual 1.
  ZVG_setActivePage(dc, (ZVG_getActivePage(dc) + 1) % 2);
  ZVG_setVisualPage(dc, (ZVG_getVisualPage(dc) + 1) % 2, waitVRT);
}

int32_t ZVG_getPaletteSize(ZVGDC* dc) {
  dc = live(dc);
  // maxColor is the highest index, so 15 gives 16 entries; any DC with more than 256 colours
  // reports 256 slots.
  return dc->maxColor > 255 ? 256 : static_cast<int32_t>(dc->maxColor) + 1;
}

void ZVG_setPaletteEntry(ZVGDC* dc, int32_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dc = live(dc);
  if (index < 0 || index > 255) return;
  if (dc->maxColor <= 255) {
    dc->palette[index] = {blue, green, red, 0};
  } else {
    ZVG_setPaletteWord(dc, index, packRGB(dc->pf, red, green, blue));
  }
}

void ZVG_setPalette(ZVGDC* dc, ZVGPaletteEntry* entries, int32_t count, int32_t first) {
  dc = live(dc);
  if (!clampRange(count, first)) return;
  for (int32_t i = first; i < first + count; i++) {
    if (dc->maxColor <= 255) {
      dc->palette[i] = entries[i];
      entries[i].alpha = 0;
    } else {
      ZVG_setPaletteWord(dc, i, packRGB(dc->pf, entries[i].red, entries[i].green, entries[i].blue));
    }
  }
}

void ZVG_getPalette(ZVGDC* dc, ZVGPaletteEntry* entries, int32_t count, int32_t first) {
  dc = live(dc);
  if (!clampRange(count, first)) return;
  for (int32_t i = first; i < first + count; i++) {
    if (dc->maxColor <= 255) {
      entries[i - first] = dc->palette[i];
    } else {
      ZVGPaletteEntry& e = entries[i];
      ZVG_unpackColor(&dc->pf, ZVG_paletteWord(dc, i), &e.red, &e.green, &e.blue);
    }
  }
}

void ZVG_realizePalette(ZVGDC* dc, int32_t count, int32_t first, int32_t waitVRT) {
  ZVGDC* d = live(dc);
  // DCs with more than 256 colours have no palette to load; the render entry gets the DC as passed
  // and the palette from its live state.
  if (d->maxColor > 255) return;
  d->r.realizePalette(dc, d->palette, count, first, waitVRT);
}

void ZVG_getDefaultPalette(ZVGDC* dc, ZVGPaletteEntry* entries) {
  ZVGDC* d = live(dc);
  const ZVGPaletteEntry* table = d->r.getDefaultPalette(dc);
  // Copies one entry per palette slot, so entries must hold ZVG_getPaletteSize entries; when the
  // driver has no default table, entries are left untouched.
  if (table) std::memcpy(entries, table, sizeof(ZVGPaletteEntry) * ZVG_getPaletteSize(dc));
}

void ZVG_setDefaultPalette(ZVGDC* dc) {
  // 256 zeroed entries cover any palette size; slots the driver table does not fill are set to
  // black.
  ZVGPaletteEntry pal[256] = {};
  ZVG_getDefaultPalette(dc, pal);
  ZVG_setPalette(dc, pal, ZVG_getPaletteSize(dc), 0);
}

int32_t ZVG_setIdentityPaletteCheck(int32_t flag) {
  int32_t old = gIdentityPaletteCheck;
  gIdentityPaletteCheck = flag;
  return old;
}
int32_t ZVG_identityPaletteCheck() {
  return gIdentityPaletteCheck;
}

void ZVG_getPixelFormat(ZVGDC* dc, ZVGPixelFormat* pf) {
  *pf = live(dc)->pf;
}

void ZVG_scanLineGeneric(int32_t y, int32_t x1, int32_t x2) {
  ZVGDC& d = ZVG_dc;
  // After ordering, the span covers x1 up to but not including x2, so equal ends draw nothing.
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  auto put = d.colorMode == 1 ? d.r.putPixelRGB : d.r.putPixel;
  ZVGColor color = d.color;
  // All pixels of the span are written between the begin and end of direct access to the surface.
  d.r.beginDirectAccess(&d);
  switch (d.penStyle) {
    case 0:
      for (int32_t x = x1; x < x2; x++) put(x, y);
      break;
    case 1:
    case 2: {
      // Styles 1 and 2 use an 8x8 mono pattern: row y & 7 and bit 0x80 >> (x & 7), so x = 10 tests
      // 0x20; style 1 paints clear bits in the back colour, style 2 skips them.
      uint8_t row = d.penPattern[y & 7];
      for (int32_t x = x1; x < x2; x++) {
        bool set = (row & (0x80 >> (x & 7))) != 0;
        if (d.penStyle == 2 && !set) continue;
        d.r.setColor(set ? color : d.backColor);
        put(x, y);
      }
      break;
    }
    case 3:
      for (int32_t x = x1; x < x2; x++) {
        // Style 3 takes each pixel's colour from an 8x8 pixmap indexed the same way, row by row.
        d.r.setColor(d.penPixmap[(y & 7) * 8 + (x & 7)]);
        put(x, y);
      }
      break;
    default:
      break;
  }
  d.r.endDirectAccess(&d);
  // Styles 1 and 3 change the pen colour pixel by pixel, so it is put back; style 2 only ever sets
  // the pen colour itself.
  if (d.penStyle == 1 || d.penStyle == 3) d.r.setColor(color);
}
