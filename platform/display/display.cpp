#include "platform/display/display.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/program_name.h"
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
  // Headless and without capture no presentation is seen until someone asks
  // for it: the areas presented meanwhile are converted then.
  std::vector<Rect> pending;
  bool pendingAll = false;

  Window window = nullptr;
  bool fullScreen = false;

  // SDL presentation, straight into the window's surface: no renderer
  // (whose set-up may remake the window) and no filtering, so what the
  // window shows is exactly the frame, or the frame scaled by whole pixels.
  uint32_t shownWindowId = 0;
  SDL_Surface* shownSurface = nullptr;
  int shownWidth = 0, shownHeight = 0;
  bool shownStale = true;  // the next showing redoes the whole window
  uint32_t shownExposures = 0;
  SDL_Window* fullScreenApplied = nullptr;
  bool fullScreenState = false;
  std::optional<SDL_Rect> savedPlace;  // of the window before full screen
  bool savedBordered = true;

  // Capture.
  bool captureRead = false;
  std::string captureDir;
  uint32_t captureEvery = 1;
  bool captureFailed = false;
  // 1 for "<program>-<pass>.png"; a later run of the same program into the
  // same folder (a second mission's client) finds that taken at its first
  // capture and writes "<program>-<run>-<pass>.png".
  uint32_t captureRun = 0;
  std::string program;

  // VORANTIS_FRAME_TIMES=<file>: one line per presentation, its time in
  // microseconds since the first, for measuring frame times one by one.
  std::FILE* frameTimes = nullptr;
  std::chrono::steady_clock::time_point firstPresent;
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
  if (auto dir = getEnv("VORANTIS_CAPTURE"); dir && !dir->empty()) {
    s.captureDir = *dir;
    // A folder that is not there yet is made; one that cannot be is said once.
    std::error_code ec;
    std::filesystem::create_directories(s.captureDir, ec);
    if (ec) {
      std::fprintf(stderr, "display: cannot make the capture folder %s: %s\n", dir->c_str(),
                   ec.message().c_str());
      s.captureDir.clear();
    }
  }
  if (auto every = getEnv("VORANTIS_CAPTURE_EVERY")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(every->c_str(), &end, 10);
    if (end != every->c_str() && *end == '\0' && n >= 1 && n <= 1000000)
      s.captureEvery = uint32_t(n);
  }
  s.program = programName();
  if (auto file = getEnv("VORANTIS_FRAME_TIMES"); file && !file->empty()) {
    s.frameTimes = std::fopen(file->c_str(), "w");
    if (!s.frameTimes) std::fprintf(stderr, "display: cannot write %s\n", file->c_str());
  }
}

void logFrameTime() {
  Screen& s = screen();
  if (!s.frameTimes) return;
  const auto now = std::chrono::steady_clock::now();
  if (s.presents == 1) s.firstPresent = now;
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(now - s.firstPresent).count();
  // Flushed at once: a program may end without closing its files.
  std::fprintf(s.frameTimes, "%lld\n", static_cast<long long>(us));
  std::fflush(s.frameTimes);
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

bool desktopBounds(SDL_Window* sw, SDL_Rect& out) {
  return SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(sw), 0), &out) == 0;
}

// Whether the window lies over the whole desktop; a program may have moved
// or sized it since it went full screen.
bool coversDesktop(SDL_Window* sw) {
  SDL_Rect desk, r;
  if (!desktopBounds(sw, desk)) return true;
  SDL_GetWindowPosition(sw, &r.x, &r.y);
  SDL_GetWindowSize(sw, &r.w, &r.h);
  return r.x == desk.x && r.y == desk.y && r.w == desk.w && r.h == desk.h;
}

// Full screen covers the desktop with the window's inside: borderless, at
// the desktop's corner, the desktop's size. Done by hand rather than by
// asking a window manager, which a bare X server does not have; what the
// window was is put back afterwards.
void applyFullScreen(SDL_Window* sw, bool fullScreen) {
  Screen& s = screen();
  if (fullScreen) {
    SDL_Rect desk;
    if (!desktopBounds(sw, desk)) return;
    if (!s.savedPlace) {
      SDL_Rect r;
      SDL_GetWindowPosition(sw, &r.x, &r.y);
      SDL_GetWindowSize(sw, &r.w, &r.h);
      s.savedPlace = r;
      s.savedBordered = !(SDL_GetWindowFlags(sw) & SDL_WINDOW_BORDERLESS);
    }
    SDL_SetWindowBordered(sw, SDL_FALSE);
    SDL_SetWindowPosition(sw, desk.x, desk.y);
    SDL_SetWindowSize(sw, desk.w, desk.h);
    SDL_RaiseWindow(sw);
  } else if (s.savedPlace) {
    SDL_SetWindowBordered(sw, s.savedBordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(sw, s.savedPlace->w, s.savedPlace->h);
    SDL_SetWindowPosition(sw, s.savedPlace->x, s.savedPlace->y);
    s.savedPlace.reset();
  }
}

// Writes the window pixels whose (nearest) source pixel lies in frame
// rectangle `r`; returns them, in window coordinates.
SDL_Rect drawScaled(SDL_Surface* surface, const Rect& place, const Rect& r) {
  Screen& s = screen();
  const int fw = s.presentedWidth, fh = s.presentedHeight;
  const int pw = place.width(), ph = place.height();
  const int x0 = int((int64_t(r.left) * pw + fw - 1) / fw);
  const int x1 = int((int64_t(r.right) * pw + fw - 1) / fw);
  const int y0 = int((int64_t(r.top) * ph + fh - 1) / fh);
  const int y1 = int((int64_t(r.bottom) * ph + fh - 1) / fh);
  const SDL_PixelFormat* f = surface->format;
  const bool direct32 =
      f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
  const uint32_t alpha = f->Amask;
  for (int oy = y0; oy < y1; ++oy) {
    const int sy = int(int64_t(oy) * fh / ph);
    const uint32_t* src = s.presented.data() + size_t(sy) * size_t(fw);
    uint8_t* row =
        static_cast<uint8_t*>(surface->pixels) + size_t(oy + place.top) * size_t(surface->pitch);
    for (int ox = x0; ox < x1; ++ox) {
      const uint32_t v = src[int64_t(ox) * fw / pw];
      if (direct32) {
        reinterpret_cast<uint32_t*>(row)[ox + place.left] = v | alpha;
      } else {
        const uint32_t p = SDL_MapRGB(f, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
        std::memcpy(row + size_t(ox + place.left) * f->BytesPerPixel, &p, f->BytesPerPixel);
      }
    }
  }
  return {place.left + x0, place.top + y0, x1 - x0, y1 - y0};
}

void showOnWindow(std::span<const Rect> rects, bool whole) {
  Screen& s = screen();
  if (isHeadless()) return;
  SDL_Window* sw = sdlWindowOf(targetWindow());
  if (!sw) return;
  if (s.fullScreenApplied != sw || s.fullScreenState != s.fullScreen ||
      (s.fullScreen && !coversDesktop(sw))) {
    if (s.fullScreenApplied != sw) s.savedPlace.reset();
    applyFullScreen(sw, s.fullScreen);
    s.fullScreenApplied = sw;
    s.fullScreenState = s.fullScreen;
    s.shownStale = true;
  }
  // SDL would otherwise back the surface with a renderer's texture, whose
  // set-up may destroy and remake the window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(sw);
  if (!surface || surface->format->BytesPerPixel < 2) return;
  if (windowExposures() != s.shownExposures) {
    s.shownExposures = windowExposures();
    s.shownStale = true;
  }
  if (SDL_GetWindowID(sw) != s.shownWindowId || surface != s.shownSurface ||
      surface->w != s.shownWidth || surface->h != s.shownHeight) {
    s.shownWindowId = SDL_GetWindowID(sw);
    s.shownSurface = surface;
    s.shownWidth = surface->w;
    s.shownHeight = surface->h;
    s.shownStale = true;
  }
  const Rect place = framePlacement(s.presentedWidth, s.presentedHeight, surface->w, surface->h);
  if (place.width() < 1 || place.height() < 1) return;
  setWindowShownArea(targetWindow(), s.presentedWidth, s.presentedHeight, place);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const bool all = whole || s.shownStale;
  if (s.shownStale) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  std::vector<SDL_Rect> changed;
  if (all) {
    drawScaled(surface, place, {0, 0, s.presentedWidth, s.presentedHeight});
  } else {
    for (const Rect& r : rects) {
      const SDL_Rect area = drawScaled(surface, place, r);
      if (area.w > 0 && area.h > 0) changed.push_back(area);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all)
    SDL_UpdateWindowSurface(sw);
  else if (!changed.empty())
    SDL_UpdateWindowSurfaceRects(sw, changed.data(), int(changed.size()));
  s.shownStale = false;
}

void capture() {
  Screen& s = screen();
  readCaptureSettings();
  if (s.captureDir.empty() || (s.presents - 1) % s.captureEvery != 0) return;
  auto pathOf = [&](uint32_t run) {
    char name[64];
    if (run <= 1)
      std::snprintf(name, sizeof name, "-%06u.png", unsigned(pumpPass()));
    else
      std::snprintf(name, sizeof name, "-%u-%06u.png", unsigned(run), unsigned(pumpPass()));
    return s.captureDir + "/" + s.program + name;
  };
  if (s.captureRun == 0) {
    s.captureRun = 1;
    std::error_code ec;
    while (s.captureRun < 100000 && std::filesystem::exists(pathOf(s.captureRun), ec))
      ++s.captureRun;
  }
  const std::string path = pathOf(s.captureRun);
  if (!writePng(path.c_str(), s.presentedWidth, s.presentedHeight, s.presented, false) &&
      !s.captureFailed) {
    s.captureFailed = true;  // said once, not once a frame
    std::fprintf(stderr, "display: cannot write %s\n", path.c_str());
  }
}

// Whether presentations can wait until someone reads them.
bool deferring() {
  readCaptureSettings();
  return isHeadless() && screen().captureDir.empty();
}

// Converts what was presented and not converted yet.
void convertPending() {
  Screen& s = screen();
  if (s.pendingAll) {
    convertRect({0, 0, s.presentedWidth, s.presentedHeight});
  } else {
    for (const Rect& r : s.pending) convertRect(r);
  }
  s.pending.clear();
  s.pendingAll = false;
}

// Sizes the presented picture to the mode; a new size redoes everything.
void sizePresented() {
  Screen& s = screen();
  const int w = s.mode.width, h = s.mode.height;
  if (s.presentedWidth != w || s.presentedHeight != h) {
    s.presented.assign(size_t(w) * size_t(h), 0);
    s.presentedWidth = w;
    s.presentedHeight = h;
    s.redoAll = true;
  }
}

void present(std::span<const Rect> rects, bool whole) {
  Screen& s = screen();
  if (s.frame.empty()) return;
  sizePresented();
  convertPending();
  const int w = s.mode.width, h = s.mode.height;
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
  logFrameTime();
}

// A presentation of an area (inside the frame) that nobody sees yet: it is
// converted when the picture is read, or before anything else is presented.
void presentLater(const Rect& r) {
  Screen& s = screen();
  sizePresented();
  // A long list becomes one whole conversion.
  constexpr size_t kMaxPending = 256;
  if (s.redoAll || s.pending.size() >= kMaxPending) {
    s.pendingAll = true;
    s.pending.clear();
  } else if (!s.pendingAll) {
    s.pending.push_back(r);
  }
  s.redoAll = false;
  ++s.presents;
  logFrameTime();
}

// The first and one past the last byte where two rows differ; first ==
// last when they are equal.
std::pair<size_t, size_t> differingBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return {0, 0};
  size_t first = 0, last = n;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the mask has a bit set for each equal byte.
  auto equalMask = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
  };
  for (; first + 16 <= n; first += 16) {
    if (const unsigned m = equalMask(first); m != 0xFFFF) {
      first += size_t(__builtin_ctz(~m));
      break;
    }
  }
  for (; last >= first + 16; last -= 16) {
    if (const unsigned m = equalMask(last - 16); m != 0xFFFF) {
      last -= size_t(__builtin_clz(~m & 0xFFFF) - 16);
      break;
    }
  }
#endif
  while (a[first] == b[first]) ++first;
  while (a[last - 1] == b[last - 1]) --last;
  return {first, last};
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
  if (!s.frame.empty()) convertPending();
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
  if (std::equal(colors.begin(), colors.begin() + long(n), s.palette + first)) return;
  // What was presented before shows in the colours it had.
  if (s.mode.format.bits == 8) convertPending();
  std::copy_n(colors.begin(), n, s.palette + first);
  rebuildPalette32();
  if (s.mode.format.bits == 8) s.redoAll = true;
}

PaletteColor displayPaletteEntry(int index) {
  return index >= 0 && index < 256 ? screen().palette[index] : PaletteColor{};
}

void setDisplayWindow(Window window) {
  Screen& s = screen();
  if (s.window != window) s.shownStale = true;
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

void presentDisplayFrom(const uint8_t* src, int srcPitch, const Rect& area) {
  Screen& s = screen();
  if (s.frame.empty() || !src) return;
  const Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s.mode.width),
               std::min(area.bottom, s.mode.height)};
  std::vector<Rect> changed;
  if (r.left < r.right && r.top < r.bottom) {
    const size_t bytes = size_t(s.mode.format.bits / 8);
    const size_t rowBytes = size_t(r.width()) * bytes;
    src += int64_t(r.top - area.top) * srcPitch + int64_t(r.left - area.left) * int64_t(bytes);
    if (deferring()) {
      // Nothing is converted now, so nothing needs comparing either. Rows
      // that follow each other on both sides go as one block.
      uint8_t* first = s.frame.data() + size_t(r.top) * size_t(s.pitch) + size_t(r.left) * bytes;
      if (rowBytes == size_t(s.pitch) && srcPitch == s.pitch) {
        std::memcpy(first, src, rowBytes * size_t(r.height()));
        presentLater(r);
        return;
      }
      for (int y = r.top; y < r.bottom; ++y, src += srcPitch)
        std::memcpy(s.frame.data() + size_t(y) * size_t(s.pitch) + size_t(r.left) * bytes, src,
                    rowBytes);
      presentLater(r);
      return;
    }
    // Rows that change one after another make one band, as wide as the
    // widest of their changed spans.
    bool inBand = false;
    for (int y = r.top; y < r.bottom; ++y, src += srcPitch) {
      uint8_t* row = s.frame.data() + size_t(y) * size_t(s.pitch) + size_t(r.left) * bytes;
      const auto [first, last] = differingBytes(row, src, rowBytes);
      if (first == last) {
        inBand = false;
        continue;
      }
      std::memcpy(row + first, src + first, last - first);
      const int left = r.left + int(first / bytes), right = r.left + int((last + bytes - 1) / bytes);
      if (inBand) {
        Rect& band = changed.back();
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        band.bottom = y + 1;
      } else {
        changed.push_back({left, y, right, y + 1});
        inBand = true;
      }
    }
  }
  present(changed, false);
}

PresentedFrame presentedFrame() {
  Screen& s = screen();
  if (!s.presents) return {};
  convertPending();
  return {s.presentedWidth, s.presentedHeight, s.presented};
}

uint32_t presentCount() {
  return screen().presents;
}

Rect framePlacement(int frameWidth, int frameHeight, int areaWidth, int areaHeight) {
  if (frameWidth < 1 || frameHeight < 1 || areaWidth < 1 || areaHeight < 1) return {};
  int w = 0, h = 0;
  if (const int scale = std::min(areaWidth / frameWidth, areaHeight / frameHeight); scale >= 1) {
    w = frameWidth * scale;
    h = frameHeight * scale;
  } else if (int64_t(areaWidth) * frameHeight <= int64_t(areaHeight) * frameWidth) {
    w = areaWidth;
    h = std::max(1, int(int64_t(frameHeight) * areaWidth / frameWidth));
  } else {
    h = areaHeight;
    w = std::max(1, int(int64_t(frameWidth) * areaHeight / frameHeight));
  }
  const int left = (areaWidth - w) / 2, top = (areaHeight - h) / 2;
  return {left, top, left + w, top + h};
}

void resetDisplay() {
  if (screen().frameTimes) std::fclose(screen().frameTimes);
  screen() = Screen{};
}

}  // namespace platform
