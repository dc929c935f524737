// A picture in a gadget, the base of every screen and of the message box.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gadget.h"

// Each colour component multiplied by the factor, capped at 255, truncated.
uint32_t ScaleColor(uint32_t rgb, double factor);
// The per-channel average of two colours.
uint32_t AverageColor(uint32_t a, uint32_t b);

// Where an area of (w, h) sits in one of (width, height) by an alignment
// code: column = code mod 3 (left, centre, right); rows 0-2 centred, 3-5
// top, 6-8 bottom. Codes outside 0..8 act as 0.
void PlaceByAlign(int32_t code, int32_t width, int32_t height, int32_t w, int32_t h, int32_t* x,
                  int32_t* y);

// The enabling of the pictures, labels and buttons: the gadget's flag, then
// its whole rectangle repainted.
void EnableAndRepaint(Gadget& gadget, bool enabled);

class StaticBitmap : public Gadget {
 public:
  static const char* const kClassName;
  // A picture that cannot be loaded ends the program with
  // "Unable to load image '<file>'".
  StaticBitmap(const char* name, const char* imageFile, bool transparent);
  explicit StaticBitmap(const char* name);
  ~StaticBitmap() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  void SetTransparent(bool transparent) override;
  void Draw(const ZVGRect& clip) override;

  // Null: no picture (true). Else true when the picture loaded.
  bool SetImage(const char* file, bool transparent);
  void ReloadImage();
  void SizeToImage();
  int32_t ImageWidth() const;
  int32_t ImageHeight() const;
  CachedBitmap* Bitmap() const { return bitmap; }

  std::string imageName;
  CachedBitmap* bitmap = nullptr;
  uint8_t imageTransparent = 0;
  int32_t placement = 3;
};
