/*
 * Implements a gadget that draws one cached bitmap, plus colour and alignment helpers used across
 * the toolkit. SetImage releases any old bitmap and loads the new one through Gfx. It keeps the
 * file name and transparency so ReloadImage can load the picture again, and the destructor
 * releases it. Draw places the picture inside the gadget by placement through PlaceByAlign and
 * copies only the part inside the clip.
 */
#include "frontend/ui/static_bitmap.h"

#include <algorithm>

#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"

const char* const StaticBitmap::kClassName = "StaticBitmap";

uint32_t ScaleColor(uint32_t rgb, double factor) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double v = double((rgb >> shift) & 0xFF) * factor;
    // Each 8-bit channel is scaled on its own, so no channel carries into the next: 0x808080 times
    // 1.2 gives 0x999999 (128 * 1.2 = 153.6, truncated).
    const uint32_t c = v >= 255.0 ? 255u : v <= 0.0 ? 0u : uint32_t(v);
    out |= c << shift;
  }
  return out;
}

uint32_t AverageColor(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // The two channels are summed before halving, rounding down: 0x01 and 0x02 average to 0x01.
    out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  }
  return out;
}

void PlaceByAlign(int32_t code, int32_t width, int32_t height, int32_t w, int32_t h, int32_t* x,
                  int32_t* y) {
  if (code < 0 || code > 8) code = 0;
  const int32_t column = code % 3;
  *x = column == 0 ? 0 : column == 1 ? (width - w) / 2 : width - w;
  *y = code < 3 ? (height - h) / 2 : code < 6 ? 0 : height - h;
}

StaticBitmap::StaticBitmap(const char* name, const char* imageFile, bool transparent)
    : Gadget(name) {
  // SetImage returns true for a null file, so a null file gives an empty picture and a 0 by 0
  // gadget.
  if (!SetImage(imageFile, transparent)) {
    FatalError("Unable to load image '%s'", imageFile ? imageFile : "");
  }
  SizeToImage();
}

StaticBitmap::StaticBitmap(const char* name) : Gadget(name) {}

StaticBitmap::~StaticBitmap() {
  Gfx::ReleaseBitmap(bitmap);
}

bool StaticBitmap::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* StaticBitmap::ClassName() const {
  return kClassName;
}

void EnableAndRepaint(Gadget& gadget, bool enabled) {
  // The qualified call skips overrides, so the SetEnabled overrides that call this function do not
  // recurse.
  gadget.Gadget::SetEnabled(enabled);
  if (GameApp* app = GetFrontEndApp()) app->InvalidateRect(gadget.AbsRect());
}

void StaticBitmap::SetEnabled(bool enabled) {
  EnableAndRepaint(*this, enabled);
}

void StaticBitmap::SetTransparent(bool transparent) {
  imageTransparent = transparent;
  InvalidateOnce(true);
}

bool StaticBitmap::SetImage(const char* file, bool transparent) {
  // The old bitmap goes first, so after a failed load bitmap is null.
  Gfx::ReleaseBitmap(bitmap);
  imageTransparent = transparent;
  InvalidateOnce(true);
  if (!file) {
    imageName.clear();
    return true;
  }
  imageName = file;
  // A transparent picture is drawn from its pixels; an opaque one is
  // blitted from its DC.
  bitmap = Gfx::LoadBitmap(file, transparent ? 0 : 1);
  return bitmap != nullptr;
}

void StaticBitmap::ReloadImage() {
  if (bitmap) {
    // An existing bitmap is loaded in place; its flag is the inverse of imageTransparent, which
    // matches the 0/1 choice in SetImage.
    bitmap->Load(imageName.c_str(), !imageTransparent);
  } else if (!imageName.empty()) {
    bitmap = Gfx::LoadBitmap(imageName.c_str(), imageTransparent ? 0 : 1);
  }
  InvalidateOnce(true);
}

void StaticBitmap::SizeToImage() {
  SetSize(ImageWidth(), ImageHeight());
}

int32_t StaticBitmap::ImageWidth() const {
  return bitmap ? bitmap->Width() : 0;
}

int32_t StaticBitmap::ImageHeight() const {
  return bitmap ? bitmap->Height() : 0;
}

void StaticBitmap::Draw(const ZVGRect& clip) {
  if (!bitmap) return;
  const int32_t iw = bitmap->Width(), ih = bitmap->Height();
  int32_t ox = 0, oy = 0;
  PlaceByAlign(placement, Width(), Height(), iw, ih, &ox, &oy);
  // The clip is in gadget coordinates; subtracting the picture's offset gives source pixels cut to
  // the image. With the picture at ox 10 and a clip left of 0, copying starts at source column 0,
  // drawn at x 10.
  const int32_t l = std::max(clip.left - ox, 0), t = std::max(clip.top - oy, 0);
  const int32_t r = std::min(clip.right - ox, iw), b = std::min(clip.bottom - oy, ih);
  if (l >= r || t >= b) return;
  Gfx::DrawBitmapPart(bitmap, ox + l, oy + t, l, t, r, b, imageTransparent);
}
