/*
 * Builds, draws and shows two overlay panels over the back buffer. StatsInitBuffers sizes each
 * off-screen surface from a template string at the current font scale and draws its text.
 * StatsCountFrame measures frame and triangle rates every 100 frames and redraws the rate panel.
 * StatsBlitOverlays copies the panels into the right-hand corners and can record the covered
 * rectangles, and StatsRestoreSurfaces brings lost panels back and redraws them. All of these
 * share gD3DAppStats and read the display state from d3dappi.
 */
#include "client/render/d3dapp_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/render/d3dapp.h"
#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_error_text.h"
#include "client/render/kit/gfont.h"
#include "client/render/ppm_image.h"
#include "platform/os/system.h"

using namespace platform;

D3DAppStats gD3DAppStats;

namespace {

// The templates only size the panels and are never drawn. The 40-character rate template gives 320
// by 13 pixels at scale 1 and 640 by 26 at scale 2; the 22-character info template gives 176 by
// 13.
constexpr const char* kFrameRateTemplate = "000.00 fps 00000000.00 tps 0000.00 mppps";
constexpr const char* kInfoTemplate = "000x000x00 (MONO) 0000";
constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphRows = 13;

int32_t textWidth(const char* text) {
  // Each character is 8 pixels wide times the font scale.
  return static_cast<int32_t>(std::strlen(text)) * kGlyphWidth * gD3DAppStats.fontScale;
}
int32_t textHeight() {
  return kGlyphRows * gD3DAppStats.fontScale;
}

void releaseSurface(DdSurface& surface) {
  // Resetting the handle makes a second release of the same surface do nothing.
  if (surface != DdSurface::none) surfaceRelease(surface);
  surface = DdSurface::none;
}

bool createPanel(const char* sizeTemplate, DdSurface& surface, int32_t& width, int32_t& height) {
  width = textWidth(sizeTemplate);
  height = textHeight();
  DdSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.caps = DDSCAPS_OFFSCREENPLAIN;
  desc.width = width;
  desc.height = height;
  if (ddFailed(D3DAppCreateSurface(desc, surface))) return false;
  DdColorKey key;
  // The default key becomes the source colour key that blitPanel's DDBLTFAST_SRCCOLORKEY copy
  // uses.
  surfaceSetColorKey(surface, DDCKEY_SRCBLT, &key);
  return true;
}

// Yellow text on an opaque black box of the text's size at (0, 0).
bool drawPanel(DdSurface surface, int32_t width, int32_t height, const std::string& text) {
  if (surface == DdSurface::none) return false;
  DdSurfaceDesc locked;
  // A failed lock, like an unsupported pixel size below, returns true: the panel keeps its old
  // pixels and drawing carries on. False means only that there is no surface.
  if (ddFailed(surfaceLock(surface, nullptr, locked, DDLOCK_WAIT))) return true;
  const DdPixelFormat& pf = locked.pixelFormat;
  const int bytes = pf.bitCount / 8;
  if (bytes < 1 || bytes > 4) {
    surfaceUnlock(surface);
    return true;
  }
  // In 8-bit palettized modes the pixel is palette index 251; otherwise pure yellow is packed with
  // the surface's channel masks.
  const uint32_t yellow = (pf.flags & DDPF_PALETTEINDEXED8) != 0
                              ? 251u
                              : PpmPackPixel(255, 255, 0, pf.redMask, pf.greenMask, pf.blueMask);
  const int32_t scale = gD3DAppStats.fontScale;
  // The black box covers only the text, clipped to the panel. "59.94 fps   " is 12 characters, so
  // 96 pixels wide at scale 1.
  const int32_t boxWidth = std::min(width, textWidth(text.c_str()));
  const int32_t boxHeight = std::min(height, textHeight());
  auto put = [&](int32_t x, int32_t y, uint32_t pixel) {
    // put clips to the panel and copies the first `bytes` bytes of the pixel value at the row's
    // pitch offset.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(locked.surface + static_cast<ptrdiff_t>(y) * locked.pitch + x * bytes, &pixel,
                static_cast<size_t>(bytes));
  };
  for (int32_t y = 0; y < boxHeight; ++y) {
    for (int32_t x = 0; x < boxWidth; ++x) put(x, y, 0);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = GFont::BuiltinGlyph(static_cast<uint8_t>(text[i]));
    // A character without a built-in glyph leaves its cell as plain box.
    if (glyph == nullptr) continue;
    const int32_t left = static_cast<int32_t>(i) * kGlyphWidth * scale;
    for (int32_t row = 0; row < kGlyphRows; ++row) {
      for (int32_t col = 0; col < kGlyphWidth; ++col) {
        // Glyph rows start at byte 1, and bit 0x80 is the leftmost column. Each set bit becomes a
        // scale by scale block.
        if ((glyph[1 + row] & (0x80 >> col)) == 0) continue;
        for (int32_t sy = 0; sy < scale; ++sy) {
          for (int32_t sx = 0; sx < scale; ++sx)
            put(left + col * scale + sx, row * scale + sy, yellow);
        }
      }
    }
  }
  surfaceUnlock(surface);
  return true;
}

bool blitPanel(DdSurface surface, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t* count, Rect* rectangles) {
  // Copies the whole panel onto the back buffer, skipping keyed pixels, and waits while the
  // blitter is busy.
  const DdResult r = surfaceBltFast(D3DAppGetBackBuffer(), x, y, surface, nullptr,
                                    DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
  if (ddFailed(r)) return false;
  // When both pointers are given, the covered rectangle is appended, so the caller's array needs
  // room for both panels.
  if (count != nullptr && rectangles != nullptr) {
    rectangles[*count] = Rect{x, y, x + width, y + height};
    ++*count;
  }
  return true;
}

}  // namespace

std::string StatsFrameRateText(float framesPerSecond, int32_t trianglesPerSecond) {
  char fps[64] = "";
  char tps[64] = "";
  // Rates are truncated to hundredths: 59.947 becomes 5994 and prints as "59.94 fps   ". Zero or
  // negative rates print nothing.
  if (framesPerSecond > 0.0f) {
    const int32_t hundredths = static_cast<int32_t>(framesPerSecond * 100.0f);
    std::snprintf(fps, sizeof fps, "%d.%02d fps   ", hundredths / 100, hundredths % 100);
  }
  // A triangle rate below 1 is left out, so before any measurement the whole text is empty.
  if (trianglesPerSecond >= 1) std::snprintf(tps, sizeof tps, "%ld tps   ",
                                             static_cast<long>(trianglesPerSecond));
  char both[128];
  std::snprintf(both, sizeof both, "%s%s", fps, tps);
  return both;
}

std::string StatsInfoText() {
  // An out-of-range CurrDriver falls back to driver 0, and the colour model's lowest bit selects
  // MONO.
  const char* model = (d3dappi.Driver[d3dappi.CurrDriver >= 0 &&
                                              d3dappi.CurrDriver < D3DAPP_MAXD3DDRIVERS
                                          ? d3dappi.CurrDriver
                                          : 0]
                           .Desc.dcmColorModel &
                       1) != 0
                          ? "MONO"
                          : "RGB";
  char text[96];
  if (d3dappi.bFullscreen) {
    std::snprintf(text, sizeof text, "%dx%dx%d (%s)", d3dappi.ThisMode.w, d3dappi.ThisMode.h,
                  d3dappi.ThisMode.bpp, model);
  } else {
    std::snprintf(text, sizeof text, "%dx%d (%s)", d3dappi.szClient.cx, d3dappi.szClient.cy,
                  model);
  }
  return text;
}

bool StatsInitBuffers() {
  // Releasing first lets this run again, for example after a mode change, without leaking the old
  // panels.
  StatsReleaseBuffers();
  D3DAppStats& s = gD3DAppStats;
  // Client width picks the font: 640 pixels gives scale 2, while 600 or less gives scale 1.
  s.fontScale = d3dappi.szClient.cx > 600 ? 2 : 1;
  if (!createPanel(kFrameRateTemplate, s.frameRateSurface, s.frameRateWidth, s.frameRateHeight)) {
    D3DAppMessageBox("Could not create frame rate buffer.\n%s", D3DAppLastErrorText());
    // Either failure releases both panels, leaving both handles none.
    StatsReleaseBuffers();
    return false;
  }
  // Draws the empty rate text until the first measurement.
  StatsDrawFrameRate(0.0f, 0);
  if (!createPanel(kInfoTemplate, s.infoSurface, s.infoWidth, s.infoHeight)) {
    D3DAppMessageBox("Could not create info buffer.\n%s", D3DAppLastErrorText());
    StatsReleaseBuffers();
    return false;
  }
  StatsDrawInfo();
  return true;
}

void StatsReleaseBuffers() {
  releaseSurface(gD3DAppStats.frameRateSurface);
  releaseSurface(gD3DAppStats.infoSurface);
}

bool StatsDrawFrameRate(float framesPerSecond, int32_t trianglesPerSecond) {
  const D3DAppStats& s = gD3DAppStats;
  return drawPanel(s.frameRateSurface, s.frameRateWidth, s.frameRateHeight,
                   StatsFrameRateText(framesPerSecond, trianglesPerSecond));
}

bool StatsDrawInfo() {
  const D3DAppStats& s = gD3DAppStats;
  return drawPanel(s.infoSurface, s.infoWidth, s.infoHeight, StatsInfoText());
}

void StatsResetTiming() {
  D3DAppStats& s = gD3DAppStats;
  // The first measured interval starts at this call.
  s.lastTime = platform::tickCountMs();
  s.framesSinceMeasure = 0;
  s.framesCounted = 0;
  s.lastTriangles = 0;
  s.framesPerSecond = 0.0f;
  s.trianglesPerSecond = 0;
}

bool StatsCountFrame(uint32_t now, uint32_t triangles) {
  D3DAppStats& s = gD3DAppStats;
  ++s.framesCounted;
  // Only every 100th call measures; the others just count.
  if (++s.framesSinceMeasure < 100) return true;
  s.framesSinceMeasure = 0;
  // Unsigned subtraction keeps the interval right across a wrap of the millisecond counter; the
  // triangle difference below works the same way.
  const uint32_t elapsed = now - s.lastTime;
  // A measurement within the same millisecond has no rate: wait for the
  // next one.
  if (elapsed == 0) return true;
  // framesCounted keeps growing through a skipped measurement, so the next measurement divides
  // every frame since the last update by the whole time.
  s.lastTime = now;
  const uint32_t drawn = triangles - s.lastTriangles;
  s.lastTriangles = triangles;
  const float seconds = static_cast<float>(elapsed) / 1000.0f;
  // Example: 100 frames over 1600 ms give 62.5 fps, and 48000 new triangles give 30000 tps.
  s.framesPerSecond = static_cast<float>(s.framesCounted) / seconds;
  s.trianglesPerSecond = static_cast<int32_t>(static_cast<float>(drawn) / seconds);
  s.framesCounted = 0;
  // The rates are stored either way; the panel is redrawn only while shown.
  if (s.showFrameRate) return StatsDrawFrameRate(s.framesPerSecond, s.trianglesPerSecond);
  return true;
}

bool StatsBlitOverlays(int32_t* rectangleCount, Rect* rectangles) {
  const D3DAppStats& s = gD3DAppStats;
  const int32_t cx = d3dappi.szClient.cx;
  const int32_t cy = d3dappi.szClient.cy;
  // The rate panel is hidden while paused or minimized; the info panel is not.
  const bool paused = d3dappi.bPaused || d3dappi.bMinimized;
  // A panel is shown only when it is strictly smaller than the client in both directions.
  if (s.showFrameRate && !paused && s.frameRateSurface != DdSurface::none &&
      s.frameRateWidth < cx && s.frameRateHeight < cy) {
    // A failed rate blit skips the info panel, and the function still returns true.
    if (!blitPanel(s.frameRateSurface, cx - s.frameRateWidth, 0, s.frameRateWidth,
                   s.frameRateHeight, rectangleCount, rectangles))
      return true;
  }
  if (s.showInfo && s.infoSurface != DdSurface::none && s.infoWidth < cx && s.infoHeight < cy) {
    blitPanel(s.infoSurface, cx - s.infoWidth, cy - s.infoHeight, s.infoWidth, s.infoHeight,
              rectangleCount, rectangles);
  }
  return true;
}

bool StatsRestoreSurfaces() {
  D3DAppStats& s = gD3DAppStats;
  for (DdSurface surface : {s.frameRateSurface, s.infoSurface}) {
    // Restoring brings back the surface memory but not its pixels, hence the redraws below, which
    // run even when nothing was lost.
    if (surface != DdSurface::none && surfaceIsLost(surface) != DD_OK) {
      // A failed restore returns false before any redraw.
      if (ddFailed(surfaceRestore(surface))) return false;
    }
  }
  StatsDrawFrameRate(s.framesPerSecond, s.trianglesPerSecond);
  StatsDrawInfo();
  return true;
}
