// Stand-ins for the fonts, the bitmap cache and the image loaders behind the
// drawing facade until they are built: nothing is loaded and nothing drawn.
#include "client/util/least_layer.h"
#include "frontend/ui/gfx_facade.h"

namespace Gfx {

void UseFont(GadgetFont*) {
  leastLayerCall("Gfx::UseFont");
}

void UseFontNamed(const char*) {
  leastLayerCall("Gfx::UseFontNamed");
}

void DrawText(int32_t, int32_t, const char*) {
  leastLayerCall("Gfx::DrawText");
}

int32_t TextWidth(const char* text) {
  int32_t w = 0;
  for (const char* p = text; p && *p; p++) w += CharWidth(*p);
  return w;
}

int32_t CharWidth(char) {
  return leastLayerCall("Gfx::CharWidth", 0);
}

int32_t TextHeight() {
  return leastLayerCall("Gfx::TextHeight", 0);
}

CachedBitmap* LoadBitmap(const char*, int32_t) {
  leastLayerCall("Gfx::LoadBitmap");
  return nullptr;
}

void DrawBitmap(CachedBitmap*, int32_t, int32_t, bool) {
  leastLayerCall("Gfx::DrawBitmap");
}

void DrawBitmapPart(CachedBitmap*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) {
  leastLayerCall("Gfx::DrawBitmapPart");
}

void DrawBitmapEx(CachedBitmap*, const ZVGRect&, const ZVGRect&) {
  leastLayerCall("Gfx::DrawBitmapEx");
}

void ReleaseBitmap(CachedBitmap*& bitmap) {
  leastLayerCall("Gfx::ReleaseBitmap");
  bitmap = nullptr;
}

bool LoadPaletteImage(const char*) {
  return leastLayerCall("ImageLoader::LoadByName", 0) != 0;
}

void FlushBitmapCache() {
  leastLayerCall("BitmapCache::Flush");
}

}  // namespace Gfx
