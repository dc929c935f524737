/*
 * Keeps each HUD surface's 8-bit picture in a renderer texture and puts it on screen. A Create
 * call picks the conversion mode, builds the palette table and makes or adopts the texture. Lock
 * hands out either the texels themselves or the conversion buffer as the drawing target; the pixel
 * and text operations draw there, and Unlock turns the buffer into 16-bit texels. Blit then draws
 * the texture as a screen quad between HudBegin2D and HudEnd2D, or copies it into the back buffer
 * on chipsets that draw the HUD in 2D. The clock, the forced conversion mode and the last filter
 * set are shared by all surfaces.
 */
#include "client/hud/hud_surface.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "client/render/direct.h"
#include "client/render/direct_textures.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"

namespace {

// The source name passed with __LINE__ to CreateTexture for each texture made here.
constexpr const char* kSource = "GameClient\\gfont\\hud";

// The default clock reads 0 on every tick, so a timed surface with lastRedraw_ 0 never sees time
// pass and redraws only when invalidated.
uint32_t noClock() {
  return 0;
}
uint32_t (*gClock)() = &noClock;
// At -1, chosenConversionMode asks the renderer. Any other value is used as the mode and also
// turns off the back-buffer copy path in both Create calls.
int32_t gForcedMode = -1;
// The filter last given to the back end by a HUD surface.
int32_t gFilterState = 0;

// True only for Direct3D on a chipset that copies the HUD into the back buffer; then no quads,
// filters or render states are used.
bool drawsIn2D() {
  return !GlideRendererChosen() && DirectChipsetDrawsHud2D();
}

// What the 8-bit pictures become in the texture: Glide keeps them
// palettized; Direct3D uses the device's 16-bit format, or on chipsets that
// copy the HUD into the back buffer the back buffer's packing.
uint32_t chosenConversionMode() {
  if (gForcedMode >= 0) return static_cast<uint32_t>(gForcedMode);
  if (GlideRendererChosen()) return PaletteTable::kNone;
  const DirectTextureFormats& formats = DirectTextureFormatInfo();
  const uint32_t code = drawsIn2D() ? formats.clearPacking : formats.formatCode;
  // Any code past kArgb4444 becomes no conversion, so the picture stays 8-bit in the texture.
  return code <= PaletteTable::kArgb4444 ? code : PaletteTable::kNone;
}

// A span [start, start + count) clipped to [0, limit); the source offset
// moves with a clipped start. False when nothing is left.
bool clipSpan(int32_t& start, int32_t& count, int32_t& source, int32_t limit) {
  // Works in 64 bits so that start + count cannot overflow. Example: start -3, count 10, source 0,
  // limit 5 gives start 0, source 3, count 7, then count is cut to 5.
  if (count <= 0 || limit <= 0) return false;
  int64_t s = start, c = count, src = source;
  if (s < 0) {
    c += s;
    src -= s;
    s = 0;
  }
  if (s + c > limit) c = limit - s;
  if (c <= 0) return false;
  start = static_cast<int32_t>(s);
  count = static_cast<int32_t>(c);
  source = static_cast<int32_t>(src);
  return true;
}

}  // namespace

void HudSurface::SetClock(uint32_t (*clock)()) {
  gClock = clock ? clock : &noClock;
}

void HudSurface::SetConversionModeForTest(int32_t mode) {
  gForcedMode = mode;
}

bool HudSurface::CreateFromImage(int32_t width, int32_t height, int32_t screenWidth,
                                 int32_t screenHeight, int32_t x, int32_t y,
                                 const uint8_t* palette, int32_t refreshInterval) {
  // Sizes outside 1..4096 fail before anything is touched, leaving the surface as it was.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  // Chipsets that copy the HUD into the back buffer need the picture in the
  // back buffer's own format; its packing is the conversion.
  const bool blitted = gForcedMode < 0 && drawsIn2D();
  uint32_t mode = chosenConversionMode();
  int32_t blitTexture = -1;
  if (blitted) {
    // The blit texture may rewrite mode to the back buffer's packing, so the palette table is
    // built only after this call.
    blitTexture = DirectCreateBlitTexture(width, height, &mode);
    if (blitTexture == -1) {
      created_ = false;
      texture_ = -1;
      return false;
    }
  }
  if (palette)
    std::memcpy(palette_, palette, sizeof palette_);
  else
    std::memset(palette_, 0, sizeof palette_);
  // A null palette gives an all-black table rather than colours left from an earlier creation.
  table_.Build(std::span<const uint8_t>(palette_, sizeof palette_), mode, 1);
  converting_ = mode != PaletteTable::kNone;
  // A re-creation at another size needs a buffer of that size.
  const size_t size = size_t(width) * size_t(height);
  if (!convert_ || convertSize_ != size) {
    convert_ = std::make_unique<uint8_t[]>(size);
    convertSize_ = size;
  }
  // The cleared buffer is also the texture's first contents, which is why it is made even when no
  // conversion follows.
  std::memset(convert_.get(), 0, size);
  const int32_t texture =
      blitted ? blitTexture
              : ActiveRenderer().CreateTexture(convert_.get(), width, height, palette_, 1, false,
                                               true, kSource, __LINE__);
  // Without conversion, Lock draws straight into the texels, so the buffer was needed only for the
  // CreateTexture call above.
  if (!converting_) {
    convert_.reset();
    convertSize_ = 0;
  }
  if (texture == -1) {
    created_ = false;
    texture_ = -1;
    return false;
  }
  texture_ = texture;
  // Placement starts at the picture's own size and the layout position at the given one;
  // PlaceForScreen later moves x_ and y_ from layoutX_ and layoutY_.
  width_ = placeWidth_ = width;
  height_ = placeHeight_ = height;
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  x_ = layoutX_ = x;
  y_ = layoutY_ = y;
  refresh_ = refreshInterval;
  created_ = true;
  lastRedraw_ = 0;
  return true;
}

bool HudSurface::CreateFromTexture(int32_t width, int32_t height, int32_t screenWidth,
                                   int32_t screenHeight, int32_t x, int32_t y,
                                   int32_t refreshInterval, int32_t textureHandle,
                                   const uint8_t* paletteSource) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  // A chipset that copies the HUD into the back buffer cannot copy the
  // database's texture: the surface gets a copy texture in the back
  // buffer's format of its own, as the pictures do.
  uint32_t mode = chosenConversionMode();
  if (gForcedMode < 0 && drawsIn2D()) {
    // The handle passed in is replaced, so this surface draws into its own copy texture and not
    // into the database's.
    textureHandle = DirectCreateBlitTexture(width, height, &mode);
    if (textureHandle == -1) {
      created_ = false;
      texture_ = -1;
      return false;
    }
  }
  if (paletteSource)
    std::memcpy(palette_, paletteSource, sizeof palette_);
  else
    std::memset(palette_, 0, sizeof palette_);
  table_.Build(std::span<const uint8_t>(palette_, sizeof palette_), mode, 1);
  converting_ = mode != PaletteTable::kNone;
  const size_t size = size_t(width) * size_t(height);
  // A buffer that already has the right size is kept. Only a fresh one is cleared, so a reused
  // buffer keeps its old picture until it is drawn over.
  if (converting_ && (!convert_ || convertSize_ != size)) {
    convert_ = std::make_unique<uint8_t[]>(size);
    convertSize_ = size;
    std::memset(convert_.get(), 0, size);
  }
  texture_ = textureHandle;
  width_ = placeWidth_ = width;
  height_ = placeHeight_ = height;
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  x_ = layoutX_ = x;
  y_ = layoutY_ = y;
  refresh_ = refreshInterval;
  created_ = true;
  lastRedraw_ = 0;
  return true;
}

bool HudSurface::Lock(bool clip) {
  // Clearing the view first means a failed Lock leaves viewport() empty.
  view_ = RasterView{};
  if (!created_) return false;
  uint8_t* texels = nullptr;
  int32_t pitch = 0;
  if (!ActiveRenderer().LockTexture(texture_, &texels, &pitch) || !texels) return false;
  // A texture row must hold the picture's row in the texture's format.
  const int32_t rowBytes = converting_ ? width_ * 2 : width_;
  if (pitch < rowBytes) {
    ActiveRenderer().UnlockTexture(texture_);
    return false;
  }
  texels_ = texels;
  texelPitch_ = pitch;
  // When converting, the CPU draws 8-bit indices into the buffer at pitch width_ and Unlock copies
  // them out. Otherwise it writes the texture's 8-bit texels directly at the texture's pitch.
  if (converting_) {
    draw_ = convert_.get();
    drawPitch_ = width_;
  } else {
    draw_ = texels;
    drawPitch_ = pitch;
  }
  // Points the font at this surface's current pixels when a font was chosen before the lock.
  if (fontSelected_) GFont::SetTarget(draw_, width_, height_, drawPitch_, 1);
  if (clip) {
    // The bitmap's rows are the pitch apart; the view keeps drawing inside
    // the picture's width.
    RasterView::SetSurface(&bitmap_, draw_, drawPitch_, height_);
    RasterView::SetViewport(&view_, &bitmap_, width_, height_);
  }
  return true;
}

bool HudSurface::Unlock() {
  if (!created_) return false;
  // Each buffer row goes through the palette table into the texels before the texture is unlocked,
  // so drawing done while locked shows only after this.
  if (converting_ && draw_ && texels_) {
    for (int32_t y = 0; y < height_; ++y)
      table_.ConvertRow(convert_.get() + size_t(y) * size_t(width_),
                        texels_ + size_t(y) * size_t(texelPitch_), width_);
  }
  draw_ = nullptr;
  texels_ = nullptr;
  view_ = RasterView{};
  bitmap_ = RasterBitmap{};
  // The font must not keep drawing into pixels that are no longer ours.
  if (fontSelected_) GFont::SetTarget(nullptr, 0, 0, 0, 1);
  return ActiveRenderer().UnlockTexture(texture_);
}

bool HudSurface::drawQuad(uint32_t colour, int32_t rows) {
  if (!created_) return false;
  // The filter is set before the quad so the texture is sampled the way this surface asks.
  ApplyFilter();
  // Rows beyond the surface's screen height are cut, and negative counts become 0.
  rows = std::clamp(rows, 0, screenHeight_);
  if (drawsIn2D()) {
    // In 2D the texture is copied to the back buffer at the placed position and no quad is drawn.
    DirectBlitTexture(texture_, x_, y_, screenWidth_, rows);
    return true;
  }
  const float x0 = float(x_), y0 = float(y_);
  const float x1 = float(x_ + screenWidth_), y1 = float(y_ + rows);
  Renderer& renderer = ActiveRenderer();
  renderer.SelectTexture(texture_);
  float su = 1.0f, sv = 1.0f;
  renderer.TexelScale(&su, &sv);
  // v is the share of rows shown times the renderer's v scale. With 32 of 64 rows, v = 0.5 * sv,
  // so the lower half of the picture is not drawn.
  const float v = (screenHeight_ > 0 ? float(rows) / float(screenHeight_) : 0.0f) * sv;
  DirectVertex quad[4];
  // Corners run clockwise from the top left; the quad spans screenWidth_ across and rows down.
  const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, su, 0}, {x1, y1, su, v}, {x0, y1, 0, v}};
  for (int i = 0; i < 4; ++i) {
    quad[i] = DirectVertex{};
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    // With z and rhw at 1, the vertices are used as screen coordinates.
    quad[i].z = 1.0f;
    quad[i].rhw = 1.0f;
    quad[i].diffuse = colour;
    // No specular colour; the alpha byte is the fog factor, and the HUD is
    // never fogged.
    quad[i].specular = 0xFF000000u;
    quad[i].u = corners[i][2];
    quad[i].v = corners[i][3];
  }
  renderer.DrawPolygon(4, quad);
  return true;
}

bool HudSurface::Blit(uint32_t colour) {
  return drawQuad(colour, screenHeight_);
}

bool HudSurface::BlitRows(uint32_t colour, int32_t rows) {
  return drawQuad(colour, rows);
}

bool HudSurface::NeedsRedraw() {
  // A timed surface redraws when more than refresh_ ticks have passed or when it is invalidated;
  // the unsigned difference stays right when the clock wraps. Example: refresh 100, last 0: tick
  // 100 gives no redraw, tick 101 redraws and last becomes 101.
  if (refresh_ > 0) {
    const uint32_t now = gClock();
    if (now - lastRedraw_ <= uint32_t(refresh_) && !redraw_) return false;
    lastRedraw_ = now;
  } else if (!redraw_) {
    return false;
  }
  // The request is used up, so each Invalidate gives one redraw.
  redraw_ = false;
  return true;
}

void HudSurface::Invalidate() {
  redraw_ = true;
  OnInvalidate();
}

void HudSurface::PlaceForScreen(int32_t screenWidth, int32_t screenHeight) {
  // Layouts are in 640x480 terms and scale to the screen, then move back so the placed size fits.
  // Example: layoutX 600 on an 800-wide screen gives 750; with a place width of 100 that reaches
  // 850, so x becomes 700.
  int64_t x = int64_t(layoutX_) * screenWidth / 640;
  int64_t y = int64_t(layoutY_) * screenHeight / 480;
  if (x + placeWidth_ >= screenWidth) x = screenWidth - placeWidth_;
  if (y + placeHeight_ >= screenHeight) y = screenHeight - placeHeight_;
  x_ = static_cast<int32_t>(x);
  y_ = static_cast<int32_t>(y);
}

void HudSurface::MapFrom640x480(int32_t* x, int32_t* y) const {
  // At 640x480 placement equals the layout; otherwise the point moves by the surface's placement
  // shift.
  if (ScreenWidth == 640 && ScreenHeight == 480) return;
  *x += x_ - layoutX_;
  *y += y_ - layoutY_;
}

void HudSurface::ApplyFilter() {
  if (drawsIn2D()) return;
  // Only changes reach the renderer. gFilterState must match the back end's state, which
  // HudBegin2D restores by setting both to 0.
  if (filter_ == gFilterState) return;
  gFilterState = filter_;
  ActiveRenderer().SetFilter(filter_);
}

// --- Pixels ---------------------------------------------------------------

void HudSurface::Clear(uint8_t index) {
  if (!draw_) return;
  for (int32_t y = 0; y < height_; ++y)
    std::memset(draw_ + size_t(y) * size_t(drawPitch_), index, size_t(width_));
}

void HudSurface::CopyPixels(const uint8_t* image) {
  CopyAt(image, width_, height_, 0, 0);
}

void HudSurface::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t index) {
  // Inverted rectangles draw nothing. Corners are inclusive, so (2,2)-(2,2) fills one pixel.
  if (!draw_ || y0 > y1 || x0 > x1) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  for (int32_t y = y0; y <= y1; ++y)
    std::memset(draw_ + size_t(y) * size_t(drawPitch_) + size_t(x0), index, size_t(x1 - x0 + 1));
}

void HudSurface::CopyRemapped(const uint8_t* image, const uint8_t* table, int32_t w, int32_t h) {
  if (!draw_ || !image || !table || w <= 0 || h <= 0) return;
  // Source rows stay w apart while only the part inside the surface is written.
  const int32_t cw = std::min(w, width_), ch = std::min(h, height_);
  for (int32_t y = 0; y < ch; ++y) {
    const uint8_t* src = image + size_t(y) * size_t(w);
    uint8_t* dst = draw_ + size_t(y) * size_t(drawPitch_);
    for (int32_t x = 0; x < cw; ++x) dst[x] = table[src[x]];
  }
}

void HudSurface::BlitImage(const uint8_t* image, int32_t w, int32_t h, int32_t imagePitch,
                           int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY) {
  BlitImageKeyed(image, w, h, imagePitch, srcX, srcY, dstX, dstY, nullptr);
}

void HudSurface::BlitImageKeyed(const uint8_t* image, int32_t w, int32_t h, int32_t imagePitch,
                                int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                                const uint8_t* translation) {
  // The pitch must cover a row, and a source start outside the image draws nothing.
  if (!draw_ || !image || w <= 0 || h <= 0 || imagePitch < w) return;
  if (srcX < 0 || srcY < 0 || srcX >= w || srcY >= h) return;
  // Example: a 32-wide image from srcX 8 gives 24 columns; at dstX -4 the first 4 are cut, leaving
  // 20 columns from source column 12.
  int32_t cols = w - srcX, rows = h - srcY;
  int32_t sx = srcX, sy = srcY;
  if (!clipSpan(dstX, cols, sx, width_) || !clipSpan(dstY, rows, sy, height_)) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* src = image + size_t(sy + r) * size_t(imagePitch) + size_t(sx);
    uint8_t* dst = draw_ + size_t(dstY + r) * size_t(drawPitch_) + size_t(dstX);
    if (!translation) {
      std::memcpy(dst, src, size_t(cols));
      continue;
    }
    for (int32_t c = 0; c < cols; ++c) {
      const uint8_t v = translation[src[c]];
      // Index 0 after translation is transparent.
      if (v) dst[c] = v;
    }
  }
}

void HudSurface::CopyKeyed(const uint8_t* image, uint8_t key) {
  if (!draw_ || !image) return;
  for (int32_t y = 0; y < height_; ++y) {
    // The image must be as large as the surface, with rows width_ apart.
    const uint8_t* src = image + size_t(y) * size_t(width_);
    uint8_t* dst = draw_ + size_t(y) * size_t(drawPitch_);
    for (int32_t x = 0; x < width_; ++x)
      if (src[x] != key) dst[x] = src[x];
  }
}

void HudSurface::RemapAll(const uint8_t* image, const uint8_t* table) {
  CopyRemapped(image, table, width_, height_);
}

void HudSurface::CopyAt(const uint8_t* image, int32_t w, int32_t h, int32_t x, int32_t y) {
  if (!draw_ || !image || w <= 0 || h <= 0) return;
  int32_t cols = w, rows = h, sx = 0, sy = 0;
  // Source offsets follow the clipping, so an image placed at a negative x or y shows its
  // lower-right part.
  if (!clipSpan(x, cols, sx, width_) || !clipSpan(y, rows, sy, height_)) return;
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(draw_ + size_t(y + r) * size_t(drawPitch_) + size_t(x),
                image + size_t(sy + r) * size_t(w) + size_t(sx), size_t(cols));
}

void HudSurface::CopyWrapped(const uint8_t* image, int32_t imageWidth, int32_t imageHeight,
                             int32_t offset, int32_t row) {
  if (!draw_ || !image || imageWidth <= 0 || imageHeight <= 0 || row < 0 || row >= imageHeight)
    return;
  // Any offset maps into 0..imageWidth-1; -10 with a 256-wide image becomes 246.
  offset %= imageWidth;
  if (offset < 0) offset += imageWidth;
  // Rows stop at the image's bottom edge, and surface rows below that stay as they are.
  const int32_t rows = std::min(height_, imageHeight - row);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* src = image + size_t(row + r) * size_t(imageWidth);
    uint8_t* dst = draw_ + size_t(r) * size_t(drawPitch_);
    int32_t column = offset;
    for (int32_t x = 0; x < width_;) {
      // Example: surface width 100, image width 256, offset 200: image columns 200..255 fill 56
      // pixels, then columns 0..43 fill the other 44. An image narrower than the surface repeats
      // across it.
      const int32_t run = std::min(width_ - x, imageWidth - column);
      std::memcpy(dst + x, src + column, size_t(run));
      x += run;
      column = 0;
    }
  }
}

// --- Text -----------------------------------------------------------------

bool HudSurface::SetFont(int32_t index) {
  fontSelected_ = GFont::Select(index);
  // A failed select leaves no font, so the text calls do nothing until a select succeeds.
  font_ = fontSelected_ ? index : -1;
  // On a locked surface the font targets the pixels now rather than at the next Lock.
  if (fontSelected_ && draw_) GFont::SetTarget(draw_, width_, height_, drawPitch_, 1);
  return fontSelected_;
}

void HudSurface::PrintAt(const char* text, int32_t x, int32_t y, uint32_t colour) {
  if (!fontSelected_ || !draw_ || !text) return;
  // Another surface may have taken the module's font and target meanwhile.
  GFont::Select(font_);
  GFont::SetTarget(draw_, width_, height_, drawPitch_, 1);
  GFont::DrawText(text, x, y, colour);
}

void HudSurface::Print(const char* text, int32_t x, int32_t y, uint32_t colour) {
  PrintAt(text, x, y, colour);
}

int32_t HudSurface::TextWidth(const char* text) const {
  // Without a font the width is 0.
  if (!fontSelected_ || !text) return 0;
  GFont::Select(font_);
  return GFont::TextWidth(text);
}

void HudSurface::PrintCentered(const char* text, int32_t x, int32_t y, uint32_t colour) {
  // The width is halved rounding toward zero: a 41-pixel text at x 100 starts at 80.
  PrintAt(text, x - TextWidth(text) / 2, y, colour);
}

void HudSurface::PrintRight(const char* text, int32_t x, int32_t y, uint32_t colour) {
  PrintAt(text, x - TextWidth(text), y, colour);
}

// --- Palettes and render states ----------------------------------------------

void PaletteSetEntry(uint8_t r, uint8_t g, uint8_t b, uint8_t* palette, int32_t index) {
  // Indices outside 0..255 are ignored; each entry is three bytes r, g, b.
  if (!palette || index < 0 || index > 255) return;
  palette[index * 3] = r;
  palette[index * 3 + 1] = g;
  palette[index * 3 + 2] = b;
}

namespace {
int32_t paletteExtreme(const uint8_t* palette, bool brightest) {
  // A null palette gives index 1.
  if (!palette) return 1;
  int32_t best = 1;
  int32_t bestValue = brightest ? -1 : 1 << 30;
  // Only indices 1..252 compete, with brightness taken as r*r + g*g + b*b; the strict comparison
  // keeps the first of equal colours.
  for (int32_t i = 1; i <= 252; ++i) {
    const int32_t r = palette[i * 3], g = palette[i * 3 + 1], b = palette[i * 3 + 2];
    const int32_t v = r * r + g * g + b * b;
    if (brightest ? v > bestValue : v < bestValue) {
      best = i;
      bestValue = v;
    }
  }
  return best;
}
}  // namespace

int32_t PaletteDarkest(const uint8_t* palette) {
  return paletteExtreme(palette, false);
}

int32_t PaletteBrightest(const uint8_t* palette) {
  return paletteExtreme(palette, true);
}

void HudBegin2D() {
  // The cache goes to 0 together with the renderer's filter below, so the next ApplyFilter
  // compares against the real state. In 2D only the cache is reset.
  gFilterState = 0;
  if (drawsIn2D()) return;
  Renderer& renderer = ActiveRenderer();
  // Depth off, alpha on, filtering off and colour keying on for the HUD; HudEnd2D sets each one
  // back the other way.
  renderer.SetDepthMode(0);
  renderer.SetAlphaState(1);
  renderer.SetFilter(0);
  renderer.SetColorKey(1);
}

void HudEnd2D() {
  if (drawsIn2D()) return;
  Renderer& renderer = ActiveRenderer();
  renderer.SetAlphaState(0);
  renderer.SetDepthMode(1);
  renderer.SetFilter(1);
  renderer.SetColorKey(0);
}
