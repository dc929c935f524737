// The base of every 2D element of the heads-up display: an 8-bit palettized
// picture the game draws into with the CPU, kept in a renderer texture and
// shown over the scene as one screen quad (or, on chipsets that draw the HUD
// in 2D, copied into the back buffer after the scene). On 16-bit textures
// the picture lives in a conversion buffer and becomes texels at Unlock.
//
// Every pixel and text operation clips to the surface and to its source
// image, so positions from data or from a layout for another screen size
// draw their visible part and never touch memory outside either.
#pragma once

#include <cstdint>
#include <memory>

#include "client/render/kit/raster_kit.h"
#include "client/render/palette_table.h"

class HudSurface {
 public:
  HudSurface() = default;
  HudSurface(const HudSurface&) = delete;
  HudSurface& operator=(const HudSurface&) = delete;
  virtual ~HudSurface() = default;

  // Redraws the contents (lock, draw, unlock).
  virtual void Update() = 0;
  // Puts the surface on screen.
  virtual void Draw() = 0;
  virtual void OnInvalidate() {}

  // A new texture of width x height from a 768-byte palette (0..255 per
  // component) and a cleared picture. False, leaving the surface not
  // created, when the texture cannot be made.
  bool CreateFromImage(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                       int32_t x, int32_t y, const uint8_t* palette, int32_t refreshInterval);
  // The same over a texture that exists already, with the palette of its
  // source picture (null: black). On chipsets that copy the HUD into the
  // back buffer the surface takes a copy texture of its own in the back
  // buffer's format instead; false when that cannot be made.
  bool CreateFromTexture(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                         int32_t x, int32_t y, int32_t refreshInterval, int32_t textureHandle,
                         const uint8_t* paletteSource);

  // With clip set, viewport() is the clipped 8-bit drawing target over the
  // locked picture until Unlock (the raster kit's operations draw through
  // it); without, it stays empty.
  bool Lock(bool clip = false);
  bool Unlock();
  bool Blit(uint32_t colour);
  bool BlitRows(uint32_t colour, int32_t rows);
  bool NeedsRedraw();
  void Invalidate();
  void PlaceForScreen(int32_t screenWidth, int32_t screenHeight);
  void MapFrom640x480(int32_t* x, int32_t* y) const;
  void ApplyFilter();
  void Release() {}

  // Pixel operations on the locked picture; nothing while unlocked or for a
  // null source. Images are rows of 8-bit indices.
  void Clear(uint8_t index);
  // A whole width x height image.
  void CopyPixels(const uint8_t* image);
  // The inclusive rectangle.
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t index);
  // The w x h image at (0, 0), each pixel through the 256-byte table.
  void CopyRemapped(const uint8_t* image, const uint8_t* table, int32_t w, int32_t h);
  // The part of a w x h image (rows imagePitch apart) from (srcX, srcY) to
  // its right and bottom edges, placed at (dstX, dstY).
  void BlitImage(const uint8_t* image, int32_t w, int32_t h, int32_t imagePitch, int32_t srcX,
                 int32_t srcY, int32_t dstX, int32_t dstY);
  // The same through a translation table; pixels that translate to index 0
  // keep the destination.
  void BlitImageKeyed(const uint8_t* image, int32_t w, int32_t h, int32_t imagePitch, int32_t srcX,
                      int32_t srcY, int32_t dstX, int32_t dstY, const uint8_t* translation);
  // A whole width x height image, pixels equal to key left out.
  void CopyKeyed(const uint8_t* image, uint8_t key);
  // A whole width x height image through a translation table.
  void RemapAll(const uint8_t* image, const uint8_t* table);
  // A w x h image at (x, y).
  void CopyAt(const uint8_t* image, int32_t w, int32_t h, int32_t x, int32_t y);
  // A scrolling strip: surface-wide windows of an imageWidth x imageHeight
  // image, from image row `row` down, starting at column offset and wrapping
  // to column 0 at the image's right edge.
  void CopyWrapped(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, int32_t offset,
                   int32_t row);

  // Text in one of the ten HUD fonts.
  bool SetFont(int32_t index);
  void PrintAt(const char* text, int32_t x, int32_t y, uint32_t colour);
  void Print(const char* text, int32_t x, int32_t y, uint32_t colour);
  int32_t TextWidth(const char* text) const;
  void PrintCentered(const char* text, int32_t x, int32_t y, uint32_t colour);
  void PrintRight(const char* text, int32_t x, int32_t y, uint32_t colour);

  bool created() const { return created_; }
  bool locked() const { return draw_ != nullptr; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t screenX() const { return x_; }
  int32_t screenY() const { return y_; }
  int32_t layoutX() const { return layoutX_; }
  int32_t layoutY() const { return layoutY_; }
  int32_t screenWidth() const { return screenWidth_; }
  int32_t screenHeight() const { return screenHeight_; }
  int32_t texture() const { return texture_; }
  uint32_t conversionMode() const { return table_.mode(); }
  const uint8_t* palette() const { return palette_; }
  // The locked drawing pixels and their pitch.
  uint8_t* pixels() const { return draw_; }
  const RasterView& viewport() const { return view_; }
  int32_t pitch() const { return drawPitch_; }

  // The tick clock of NeedsRedraw (the game ticks unless a test sets one).
  static void SetClock(uint32_t (*clock)());
  // Forces the conversion mode of new surfaces (tests); -1 takes it from
  // the renderer again.
  static void SetConversionModeForTest(int32_t mode);

 protected:
  void setScreenY(int32_t y) { y_ = y; }
  void setPlacementHeight(int32_t h) { placeHeight_ = h; }

  std::unique_ptr<uint8_t[]> extra_;  // a panel's source picture
  bool redraw_ = false;
  bool created_ = false;

 private:
  bool drawQuad(uint32_t colour, int32_t rows);

  PaletteTable table_;
  RasterBitmap bitmap_;
  RasterView view_;
  int32_t width_ = 0, height_ = 0;
  int32_t placeWidth_ = 0, placeHeight_ = 0;
  int32_t screenWidth_ = 0, screenHeight_ = 0;
  int32_t x_ = 0, y_ = 0;
  int32_t layoutX_ = 0, layoutY_ = 0;
  int32_t texture_ = -1;
  std::unique_ptr<uint8_t[]> convert_;
  size_t convertSize_ = 0;
  uint8_t palette_[768] = {};
  uint8_t* draw_ = nullptr;
  int32_t drawPitch_ = 0;
  uint8_t* texels_ = nullptr;
  int32_t texelPitch_ = 0;
  int32_t refresh_ = 0;
  uint32_t lastRedraw_ = 0;
  bool fontSelected_ = false;
  int32_t font_ = -1;
  bool converting_ = false;
  int32_t filter_ = 0;
};

// One colour of a 768-byte palette.
void PaletteSetEntry(uint8_t r, uint8_t g, uint8_t b, uint8_t* palette, int32_t index);
// The index 1..252 of the darkest (brightest) colour; the first wins ties.
int32_t PaletteDarkest(const uint8_t* palette);
int32_t PaletteBrightest(const uint8_t* palette);

// The render states around HUD drawing.
void HudBegin2D();
void HudEnd2D();
