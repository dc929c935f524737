// The drawing facade's fonts, text and cached pictures.
#include <algorithm>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/font.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/game_framework.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/image_loader.h"

namespace Gfx {

void UseFont(GadgetFont* font) {
  if (font) font->Use();
}

void UseFontNamed(const char* name) {
  // Builds a temporary font from the name and activates it; the temporary is destroyed at the end
  // of the statement.
  GadgetFont(name).Use();
}

void DrawText(int32_t x, int32_t y, const char* text) {
  if (text) ZVG_drawStrXY(x, y, text);
}

int32_t TextWidth(const char* text) {
  return text ? ZVG_textWidth(text) : 0;
}

int32_t CharWidth(char c) {
  // The cast to uint8_t passes characters above 127 as 128..255 rather than as negative values.
  return ZVG_charWidth(uint8_t(c));
}

int32_t TextHeight() {
  return ZVG_textHeight();
}

CachedBitmap* LoadBitmap(const char* file, int32_t flag) {
  auto* bitmap = new CachedBitmap(file, flag != 0);
  // A bitmap counts as loaded if it has pixels or a DC. Otherwise it is deleted and null is
  // returned, so callers get either null or an object they can draw.
  if (!bitmap->Bitmap() && !bitmap->DC()) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

void DrawBitmap(CachedBitmap* bitmap, int32_t x, int32_t y, bool transparent) {
  // Uses the bitmap's full extent as the source rectangle, so the whole picture is drawn.
  if (bitmap) DrawBitmapPart(bitmap, x, y, 0, 0, bitmap->Width(), bitmap->Height(), transparent);
}

void DrawBitmapPart(CachedBitmap* bitmap, int32_t x, int32_t y, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, bool transparent) {
  // Nothing is drawn without a current DC to draw into.
  if (!bitmap || !ZVG_currentDC) return;
  ZVGBitmap* pixels = bitmap->Bitmap();
  ZVGDC* dc = bitmap->DC();
  // A transparent draw needs the pixels; a DC alone draws opaque.
  if (pixels && transparent) {
    ZVG_putBitmapTransparent(ZVG_currentDC, left, top, right, bottom, x, y, pixels,
                             bitmap->TransparentColor(), 1);
  } else if (dc) {
    // The destination is the same size as the source, so nothing is scaled. For example, source
    // columns 10..30 drawn at x=5 cover 5..25.
    ZVG_stretchBlt(ZVG_currentDC, dc, left, top, right, bottom, x, y, x + (right - left),
                   y + (bottom - top));
  } else if (pixels) {
    ZVG_putBitmapSection(ZVG_currentDC, left, top, right, bottom, x, y, pixels, 0);
  }
}

void DrawBitmapEx(CachedBitmap* bitmap, const ZVGRect& destination, const ZVGRect& source) {
  // Unlike DrawBitmapPart, this needs the bitmap's DC, and it stretches the source rectangle onto
  // the destination's corners.
  if (!bitmap || !bitmap->DC() || !ZVG_currentDC) return;
  ZVG_stretchBlt(ZVG_currentDC, bitmap->DC(), source.left, source.top, source.right, source.bottom,
                 destination.left, destination.top, destination.right, destination.bottom);
}

void ReleaseBitmap(CachedBitmap*& bitmap) {
  delete bitmap;
  // Clears the caller's pointer so that a second release deletes nothing.
  bitmap = nullptr;
}

bool LoadPaletteImage(const char* file) {
  ZVGBitmap* image = ImageLoader::LoadByName(file, 1);
  if (!image) return false;
  ZVGDC* dc = ZVG_currentDC;
  if (dc && image->pal && image->bitsPerPixel <= 8) {
    // Sets no more entries than the DC's palette holds or the image defines. For example, a 4-bit
    // image on a 256-entry palette sets 16.
    const int32_t n = std::min(ZVG_getPaletteSize(dc), int32_t{1} << image->bitsPerPixel);
    GF_setPalette(image->pal, n, 0);
    GF_realizePalette(n, 0, 1);
  }
  // The image is freed whether or not its palette was applied; true means only that the file
  // loaded.
  ZVG_freeIfSet(image);
  return true;
}

void FlushBitmapCache() {
  BitmapCache::FlushAll();
}

}  // namespace Gfx
