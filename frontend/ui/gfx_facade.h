// The drawing facade the gadgets draw through inside Draw: free functions
// over the graphics library, in the gadget's own coordinates (the
// application sets viewport and clip before each Draw).
#pragma once

#include <cstdint>

#include "frontend/gfx/types.h"

class GadgetFont;
class CachedBitmap;

namespace Gfx {

void SetColor(int32_t r, int32_t g, int32_t b);
// Red in the low byte.
void SetColorRGB(uint32_t rgb);
void UseFont(GadgetFont* font);
void UseFontNamed(const char* name);
void DrawText(int32_t x, int32_t y, const char* text);
void DrawTextN(int32_t x, int32_t y, const char* text, int32_t n);
int32_t TextWidth(const char* text);
int32_t CharWidth(char c);
int32_t TextWidthN(const char* text, int32_t n);
int32_t TextHeight();
int32_t GetPenSize();
void SetPenSize(int32_t size);
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Rect(int32_t l, int32_t t, int32_t r, int32_t b);
void FillRect(int32_t l, int32_t t, int32_t r, int32_t b);
void Ellipse(const ZVGRect& rect);
void FillEllipse(const ZVGRect& rect);
void Bevel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t light, uint32_t dark,
           int32_t width);
CachedBitmap* LoadBitmap(const char* file, int32_t flag);
void DrawBitmap(CachedBitmap* bitmap, int32_t x, int32_t y, bool transparent);
void DrawBitmapPart(CachedBitmap* bitmap, int32_t x, int32_t y, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, bool transparent);
void DrawBitmapEx(CachedBitmap* bitmap, const ZVGRect& destination, const ZVGRect& source);
void ReleaseBitmap(CachedBitmap*& bitmap);
void OffsetRect(ZVGRect& rect, int32_t dx, int32_t dy);

// The application's use of the image loaders and the bitmap cache.
bool LoadPaletteImage(const char* file);
void FlushBitmapCache();

}  // namespace Gfx
