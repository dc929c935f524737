#include "platform/display/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/system.h"
#include "platform/window/window_sdl.h"

namespace platform {

namespace {

struct Screen {
  DisplayMode mode;
  std::vector<uint8_t> frame;
  int pitch = 0;
  PaletteColor palette[256];
  uint32_t palette32[256] = {};
  std::vector<uint32_t> lut16;  // 16-bit pixel word to 0x00RRGGBB
  std::optional<PixelCodec> codec;
  bool standardMasks = false;  // red 0xFF0000, green 0xFF00, blue 0xFF
  std::vector<uint32_t> presented;
  int presentedWidth = 0, presentedHeight = 0;
  bool redoAll = true;
  uint32_t presents = 0;

  Window window = nullptr;
  bool fullScreen = false;

  // SDL presentation.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t rendererWindowId = 0;
  int textureWidth = 0, textureHeight = 0;
  bool textureStale = true;
  bool rendererFailed = false;
  SDL_Window* fullScreenApplied = nullptr;
  bool fullScreenState = false;

  // Capture.
  bool captureRead = false;
  std::string captureDir;
  uint32_t captureEvery = 1;
  bool captureFailed = false;
  std::string program;
};

Screen& screen() {
  static Screen s;
  return s;
}

void rebuildPalette32() {
  Screen& s = screen();
  for (int i = 0; i < 256; ++i)
    s.palette32[i] =
        uint32_t(s.palette[i].red) << 16 | uint32_t(s.palette[i].green) << 8 | s.palette[i].blue;
}

void readCaptureSettings() {
  Screen& s = screen();
  if (s.captureRead) return;
  s.captureRead = true;
  if (auto dir = getEnv("VORANTIS_CAPTURE")) s.captureDir = *dir;
  if (auto every = getEnv("VORANTIS_CAPTURE_EVERY")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(every->c_str(), &end, 10);
    if (end != every->c_str() && *end == '\0' && n >= 1 && n <= 1000000)
      s.captureEvery = uint32_t(n);
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  s.program = ec ? std::string("program") : exe.filename().string();
}

// Converts one rectangle (already clipped) of the frame into the presented
// picture.
void convertRect(const Rect& r) {
  Screen& s = screen();
  const int w = s.mode.width;
  const int bits = s.mode.format.bits;
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t* src = s.frame.data() + size_t(y) * size_t(s.pitch);
    uint32_t* dst = s.presented.data() + size_t(y) * size_t(w);
    switch (bits) {
      case 8:
        for (int x = r.left; x < r.right; ++x) dst[x] = s.palette32[src[x]];
        break;
      case 16:
        for (int x = r.left; x < r.right; ++x)
          dst[x] = s.lut16[src[2 * x] | uint32_t(src[2 * x + 1]) << 8];
        break;
      case 24:
        if (s.standardMasks) {
          for (int x = r.left; x < r.right; ++x) {
            const uint8_t* p = src + size_t(x) * 3;
            dst[x] = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
          }
        } else {
          for (int x = r.left; x < r.right; ++x) dst[x] = s.codec->toRgb(readRawPixel(src, x, 24));
        }
        break;
      case 32:
        if (s.standardMasks) {
          const int n = r.right - r.left;
          const uint8_t* p = src + size_t(r.left) * 4;
          uint32_t* out = dst + r.left;
          for (int i = 0; i < n; ++i) {
            uint32_t v;
            std::memcpy(&v, p + size_t(i) * 4, 4);
            out[i] = v & 0xFFFFFFu;
          }
        } else {
          for (int x = r.left; x < r.right; ++x) dst[x] = s.codec->toRgb(readRawPixel(src, x, 32));
        }
        break;
      default:
        break;
    }
  }
}

Window targetWindow() {
  Screen& s = screen();
  if (s.window && isWindow(s.window)) return s.window;
  return activeWindow();
}

void dropRenderer() {
  Screen& s = screen();
  if (s.renderer) {
    // SDL takes the renderer down with its window; destroy it only while
    // the window that owns it still exists.
    SDL_Window* owner = SDL_GetWindowFromID(s.rendererWindowId);
    if (owner && SDL_GetRenderer(owner) == s.renderer) SDL_DestroyRenderer(s.renderer);
  }
  s.renderer = nullptr;
  s.texture = nullptr;
  s.rendererWindowId = 0;
  s.textureWidth = s.textureHeight = 0;
  s.textureStale = true;
}

void showOnWindow(std::span<const Rect> rects, bool whole) {
  Screen& s = screen();
  if (isHeadless()) return;
  SDL_Window* sw = sdlWindowOf(targetWindow());
  if (!sw) return;
  if (s.fullScreenApplied != sw || s.fullScreenState != s.fullScreen) {
    SDL_SetWindowFullscreen(sw, s.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    s.fullScreenApplied = sw;
    s.fullScreenState = s.fullScreen;
  }
  if (s.renderer &&
      (SDL_GetWindowFromID(s.rendererWindowId) != sw || SDL_GetRenderer(sw) != s.renderer))
    dropRenderer();
  if (!s.renderer) {
    if (s.rendererFailed) return;
    s.renderer = SDL_CreateRenderer(sw, -1, 0);
    if (!s.renderer) {
      std::fprintf(stderr, "display: cannot draw into the window (%s)\n", SDL_GetError());
      s.rendererFailed = true;
      return;
    }
    s.rendererWindowId = SDL_GetWindowID(sw);
  }
  const int w = s.presentedWidth, h = s.presentedHeight;
  if (!s.texture || s.textureWidth != w || s.textureHeight != h) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!s.texture) {
      std::fprintf(stderr, "display: no texture of %dx%d (%s)\n", w, h, SDL_GetError());
      return;
    }
    s.textureWidth = w;
    s.textureHeight = h;
    s.textureStale = true;
    // Letterboxed: the picture keeps the mode's aspect ratio in any window.
    SDL_RenderSetLogicalSize(s.renderer, w, h);
  }
  const int pitch = w * 4;
  if (whole || s.textureStale) {
    SDL_UpdateTexture(s.texture, nullptr, s.presented.data(), pitch);
  } else {
    for (const Rect& r : rects) {
      const SDL_Rect sr{r.left, r.top, r.width(), r.height()};
      SDL_UpdateTexture(s.texture, &sr, s.presented.data() + size_t(r.top) * size_t(w) + r.left,
                        pitch);
    }
  }
  s.textureStale = false;
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

void capture() {
  Screen& s = screen();
  readCaptureSettings();
  if (s.captureDir.empty() || (s.presents - 1) % s.captureEvery != 0) return;
  char name[64];
  std::snprintf(name, sizeof name, "-%06u.png", unsigned(pumpPass()));
  const std::string path = s.captureDir + "/" + s.program + name;
  if (!writePng(path.c_str(), s.presentedWidth, s.presentedHeight, s.presented) &&
      !s.captureFailed) {
    s.captureFailed = true;  // said once, not once a frame
    std::fprintf(stderr, "display: cannot write %s\n", path.c_str());
  }
}

void present(std::span<const Rect> rects, bool whole) {
  Screen& s = screen();
  if (s.frame.empty()) return;
  const int w = s.mode.width, h = s.mode.height;
  if (s.presentedWidth != w || s.presentedHeight != h) {
    s.presented.assign(size_t(w) * size_t(h), 0);
    s.presentedWidth = w;
    s.presentedHeight = h;
    s.redoAll = true;
  }
  whole = whole || s.redoAll;
  std::vector<Rect> clipped;
  if (whole) {
    convertRect({0, 0, w, h});
  } else {
    clipped.reserve(rects.size());
    for (const Rect& r : rects) {
      const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w),
                   std::min(r.bottom, h)};
      if (c.left >= c.right || c.top >= c.bottom) continue;
      convertRect(c);
      clipped.push_back(c);
    }
  }
  s.redoAll = false;
  ++s.presents;
  showOnWindow(clipped, whole);
  capture();
}

}  // namespace

bool setDisplayMode(const DisplayMode& mode) {
  Screen& s = screen();
  const int bits = mode.format.bits;
  if (mode.width < 1 || mode.height < 1 || mode.width > kMaxDisplaySide ||
      mode.height > kMaxDisplaySide || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      !validFormat(mode.format))
    return false;
  if (mode == s.mode && !s.frame.empty()) return true;
  s.mode = mode;
  if (bits == 8) s.mode.format.redMask = s.mode.format.greenMask = s.mode.format.blueMask = 0;
  s.pitch = int(paddedRowBytes(mode.width, bits));
  s.frame.assign(size_t(s.pitch) * size_t(mode.height), 0);
  const PixelFormat& f = s.mode.format;
  s.standardMasks = f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
  s.codec.emplace(f);
  if (bits == 16) {
    s.lut16.resize(65536);
    for (uint32_t i = 0; i < 65536; ++i) s.lut16[i] = s.codec->toRgb(i);
  } else {
    s.lut16.clear();
    s.lut16.shrink_to_fit();
  }
  s.redoAll = true;
  return true;
}

const DisplayMode& displayMode() {
  return screen().mode;
}

uint8_t* displayFrame() {
  Screen& s = screen();
  return s.frame.empty() ? nullptr : s.frame.data();
}

int displayPitch() {
  return screen().pitch;
}

void setDisplayPalette(int first, std::span<const PaletteColor> colors) {
  Screen& s = screen();
  if (first < 0 || first > 255) return;
  const size_t n = std::min(colors.size(), size_t(256 - first));
  bool changed = false;
  for (size_t i = 0; i < n; ++i) {
    if (s.palette[first + i] == colors[i]) continue;
    s.palette[first + i] = colors[i];
    changed = true;
  }
  if (!changed) return;
  rebuildPalette32();
  if (s.mode.format.bits == 8) s.redoAll = true;
}

PaletteColor displayPaletteEntry(int index) {
  return index >= 0 && index < 256 ? screen().palette[index] : PaletteColor{};
}

void setDisplayWindow(Window window) {
  Screen& s = screen();
  if (s.window != window) s.textureStale = true;
  s.window = window;
}

Window displayWindow() {
  return targetWindow();
}

void setDisplayFullScreen(bool fullScreen) {
  screen().fullScreen = fullScreen;
}

bool displayFullScreen() {
  return screen().fullScreen;
}

void presentDisplay() {
  present({}, true);
}

void presentDisplayRects(std::span<const Rect> rects) {
  present(rects, false);
}

PresentedFrame presentedFrame() {
  const Screen& s = screen();
  if (!s.presents) return {};
  return {s.presentedWidth, s.presentedHeight, s.presented};
}

uint32_t presentCount() {
  return screen().presents;
}

void resetDisplay() {
  dropRenderer();  // its textures go with it
  screen() = Screen{};
}

}  // namespace platform
