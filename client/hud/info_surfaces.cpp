/*
 * Named HUD surfaces, each built over one frame of a texture-database image, that text can be
 * printed on. Create reads the frame's picture and keeps a copy of it. Begin locks a surface and
 * restores that picture, Print draws centred text in the nearest palette colour, and End converts
 * and unlocks. Only one surface is current at a time, and Begin, Release and Clear end the current
 * one first.
 */
#include "client/hud/info_surfaces.h"

#include <cstdio>
#include <vector>

#include "client/hud/hud_surface.h"
#include "client/render/kit/gfont.h"
#include "client/render/kit/image_file.h"
#include "client/render/kit/texture_remap.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/renderer.h"

class InfoSurfaces::Surface final : public HudSurface {
 public:
  // Drawn through Begin and End only.
  void Update() override {}
  // Shown in the world by its sprite; on the HUD only when asked to.
  void Draw() override { Blit(colour_); }

  void SetAlpha(int32_t alpha) {
    // Alpha is clamped to 0..255 and the colour stays white: 128 gives 0x80FFFFFF, and 300 gives
    // 0xFFFFFFFF.
    const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    colour_ = a << 24 | 0xFFFFFFu;
  }
  void RestorePicture() {
    // Wipes earlier text, so each Begin starts from the clean frame.
    if (!picture_.empty()) CopyPixels(picture_.data());
  }
  void TakePicture(std::vector<uint8_t> pixels) { picture_ = std::move(pixels); }

 private:
  std::vector<uint8_t> picture_;
  uint32_t colour_ = 0xFFFFFFFFu;
};

namespace {

// "wpoint.pcx" is the database's "wpoint".
std::string textureName(const char* image) {
  std::string name = image ? image : "";
  const size_t dot = name.rfind('.');
  // Only a three-letter extension is removed: "a.pcx" becomes "a", while "a.jpeg" stays as it is.
  if (dot != std::string::npos && name.size() - dot == 4) name.resize(dot);
  return name;
}

}  // namespace

int32_t NearestPaletteIndex(const uint8_t* palette, uint32_t argb) {
  // Index 0 never competes, and a null palette gives 1. The closest colour by squared distance
  // wins, the lowest index wins ties, and alpha is ignored.
  if (!palette) return 1;
  const int32_t r = static_cast<int32_t>((argb >> 16) & 0xFF);
  const int32_t g = static_cast<int32_t>((argb >> 8) & 0xFF);
  const int32_t b = static_cast<int32_t>(argb & 0xFF);
  int32_t best = 1;
  int32_t bestDistance = 1 << 30;
  for (int32_t i = 1; i < 256; ++i) {
    const int32_t dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

InfoSurfaces::InfoSurfaces() = default;
InfoSurfaces::~InfoSurfaces() = default;

bool InfoSurfaces::Create(const char* surface, const char* image, int32_t frame) {
  if (!surface) return false;
  // Releasing first means a failed Create leaves no surface under this name.
  Release(surface);
  const std::string name = textureName(image);
  bool found = false;
  const int32_t first = TextureDb::Find(name.c_str(), nullptr, nullptr, nullptr, &found);
  // The frame must lie between the image's first entry and the end of the database.
  if (!found || frame < 0 || frame >= TextureDb::Count() - first) return false;
  const int32_t index = first + frame;
  const int32_t handle = TextureDb::Select(index);
  ImageFile picture;
  if (handle == -1 || !TextureDb::ReadImage(index, &picture)) return false;
  const int32_t w = picture.width, h = picture.height;
  // The texture holds the picture in the colours the back end made of it:
  // Direct3D's textures went through the shared remapping.
  if (!GlideRendererChosen()) RemapTexturePalette(picture.pixels.get(), w, h, picture.palette);
  auto s = std::make_unique<Surface>();
  // The surface covers the picture at (0, 0), with its screen size equal to the picture's and
  // refresh 0, so it redraws only when invalidated.
  if (!s->CreateFromTexture(w, h, w, h, 0, 0, 0, handle, picture.palette)) return false;
  s->SetFont(kFont);
  s->TakePicture(std::vector<uint8_t>(picture.pixels.get(),
                                      picture.pixels.get() + size_t(w) * size_t(h)));
  surfaces_[surface] = std::move(s);
  return true;
}

bool InfoSurfaces::Begin(const char* surface) {
  End();
  auto it = surfaces_.find(surface ? surface : "");
  // Locked without clipping, so viewport() stays empty and drawing goes through Print.
  if (it == surfaces_.end() || !it->second->Lock()) return false;
  current_ = it->second.get();
  // Another panel may have chosen a font meanwhile, or the fonts came
  // after the surface.
  current_->SetFont(kFont);
  current_->RestorePicture();
  return true;
}

void InfoSurfaces::Print(int32_t x, int32_t y, uint32_t colour, const char* text) {
  if (!current_ || !text) return;
  char line[160];
  // Longer text is cut to 159 characters here, before it is cut to the surface's width.
  std::snprintf(line, sizeof line, "%s", text);
  GFont::Select(kFont);
  GFont::TruncateToWidth(line, current_->width());
  current_->PrintCentered(line, x, y,
                          static_cast<uint32_t>(NearestPaletteIndex(current_->palette(), colour)));
}

void InfoSurfaces::End() {
  if (current_) current_->Unlock();
  current_ = nullptr;
}

void InfoSurfaces::SetOpacity(const char* surface, int32_t alpha) {
  auto it = surfaces_.find(surface ? surface : "");
  if (it == surfaces_.end()) return;
  it->second->SetAlpha(alpha);
  // Drawing the surface makes the new alpha show at once.
  it->second->Draw();
}

void InfoSurfaces::Release(const char* surface) {
  auto it = surfaces_.find(surface ? surface : "");
  if (it == surfaces_.end()) return;
  // A surface being drawn is unlocked before it is destroyed.
  if (current_ == it->second.get()) End();
  surfaces_.erase(it);
}

void InfoSurfaces::Clear() {
  End();
  surfaces_.clear();
}

const HudSurface* InfoSurfaces::Find(const char* surface) const {
  auto it = surfaces_.find(surface ? surface : "");
  return it == surfaces_.end() ? nullptr : it->second.get();
}

InfoSurfaces& HudInfoSurfaces() {
  // Made on the first call and kept until the program ends.
  static InfoSurfaces surfaces;
  return surfaces;
}
