// The HUD's side of the simulation's info boxes and waypoint marker: each is
// a small surface over a texture of the database that a world sprite shows
// (an info box over its slot's frame of "info1", the marker over "wpoint").
// A drawing starts from the texture's own picture, so the text of the last
// one never stays behind.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "client/sim/info_box.h"

class HudSurface;

class InfoSurfaces final : public HudText {
 public:
  InfoSurfaces();
  ~InfoSurfaces() override;

  bool Create(const char* surface, const char* image, int32_t frame) override;
  bool Begin(const char* surface) override;
  void Print(int32_t x, int32_t y, uint32_t colour, const char* text) override;
  void End() override;
  void SetOpacity(const char* surface, int32_t alpha) override;
  void Release(const char* surface) override;

  // Every surface let go (a new game, tests).
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(surfaces_.size()); }
  // The surface of a name, or null.
  const HudSurface* Find(const char* surface) const;

  // The font the pieces print in.
  static constexpr int32_t kFont = 9;

 private:
  class Surface;
  std::map<std::string, std::unique_ptr<Surface>> surfaces_;
  Surface* current_ = nullptr;
};

// The palette index 1..255 nearest to an ARGB colour (alpha ignored); the
// first wins ties.
int32_t NearestPaletteIndex(const uint8_t* palette, uint32_t argb);

InfoSurfaces& HudInfoSurfaces();
