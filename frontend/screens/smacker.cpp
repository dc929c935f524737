/*
 * Full-screen video gadget. Open finds and loads the file, hides the cursor, silences the game's
 * sound and starts the video's own soundtrack. Each Tick advances a clock, decodes a frame when
 * the video says one is due and invalidates the frame's rectangle. Draw paints black around the
 * frame and copies the frame either straight into the memory DC or through the pixels buffer. A
 * key, a click or the last frame sets done; Destroy closes everything and gives sound and cursor
 * back if Open ran. done starts at 1, so a player that never opened counts as finished.
 */
#include "frontend/screens/smacker.h"

#include <algorithm>

#include "client/util/slapi.h"
#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/blit_clip.h"
#include "frontend/gfx/dc.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/key_event.h"
#include "platform/audio/audio.h"
#include "frontend/screens/video_loader.h"
#include "platform/video/video.h"

namespace {

constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kEscape = 0x1B;
// 0xAARRGGBB, as the video library hands frames out.
ZVGPixelFormat gFrameFormat = {255, 255, 255, 255, 16, 0, 8, 0, 0, 0, 24, 0};

}  // namespace

const char* const Smacker::kClassName = "Smacker";

// A null file name becomes empty, and Open then fails to find it.
Smacker::Smacker(const char* name, const char* file) : Gadget(name), fileName(file ? file : "") {}

Smacker::~Smacker() { closeAll(); }

bool Smacker::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* Smacker::ClassName() const { return kClassName; }

bool Smacker::Open() {
  SetFocus();
  GameApp* app = GetFrontEndApp();
  if (app) {
    app->SetCursorVisible(false);
    app->StopSound();
  }
  // Set before any check, so Destroy restores cursor and sound even when opening fails.
  opened_ = true;
  done = 0;
  if (FindDataFile(fileName.c_str()).empty()) {
    CampaignTrace("Couldn't open Smacker file: %s\n", fileName.c_str());
    done = 1;
    return false;
  }
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD(fileName, &size);
  // Stays "unreadable" when the file loads no bytes.
  std::string why = "unreadable";
  if (bytes && size > 0) {
    video = OpenVideoFile(std::vector<uint8_t>(bytes.get(), bytes.get() + size), &why);
  }
  if (!video) {
    CampaignTrace("Error opening Smacker file: %s (%s)\n", fileName.c_str(), why.c_str());
    done = 1;
    return false;
  }
  const platform::VideoInfo& info = video->info();
  // One opaque black pixel for each video pixel, width times height.
  pixels.assign(size_t(info.width) * size_t(info.height), 0xFF000000u);
  if (app && app->soundAllowed) startSound();
  return true;
}

void Smacker::startSound() {
  const std::vector<uint8_t>& wav = video->soundWav();
  // A video without a soundtrack opens no audio device.
  if (wav.empty()) return;
  audio_ = platform::openAudioDevice(platform::AudioFormat{});
  if (!audio_) return;
  soundHandle_ = audio_->quickLoad(wav);
  if (soundHandle_) audio_->quickPlay(soundHandle_, 1);
}

ZVGRect Smacker::FrameRect() const {
  if (!video) return {0, 0, 0, 0};
  const int32_t w = video->info().width, h = video->info().height;
  // A 640x480 video in an 800x600 gadget gives x 80, y 60, so the rectangle is 80,60 to 720,540; a
  // larger video gets negative corners.
  const int32_t x = Width() / 2 - w / 2, y = Height() / 2 - h / 2;
  return {x, y, x + w, y + h};
}

void Smacker::Tick(uint32_t elapsedMs) {
  Gadget::Tick(elapsedMs);
  // The switcher opens the player before it joins the tree; the focus
  // follows on the first tick.
  if (frameTicks++ == 0 && !done) SetFocus();
  clockMs += elapsedMs;
  // The clock runs even after done; at most one frame is decoded per tick.
  if (done || !video || !video->frameDue(clockMs)) return;
  if (!video->decodeFrame()) {
    CampaignTrace("Smacker file %s ends early at frame %d\n", fileName.c_str(),
                  video->frameNumber() + 1);
    done = 1;
    return;
  }
  framesShown++;
  // The buffer now holds an older frame.
  pixelsHeld_ = false;
  // Only the frame's own rectangle is drawn again.
  const ZVGRect frame = FrameRect();
  // The frame is clipped to the gadget: -80..880 in an 800-wide gadget becomes 0..800.
  const ZVGRect inside = {std::max(frame.left, 0), std::max(frame.top, 0),
                          std::min(frame.right, Width()), std::min(frame.bottom, Height())};
  if (inside.left < inside.right && inside.top < inside.bottom) InvalidateRect(inside);
  // The last frame is still shown before done is set.
  if (video->isLastFrame()) done = 1;
}

void Smacker::Draw(const ZVGRect& clip) {
  const ZVGRect frame = FrameRect();
  Gfx::SetColor(0, 0, 0);
  const bool framed = video && framesShown > 0;
  if (!framed) {
    // Until the first frame, the whole clip is black.
    Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
    return;
  }
  // Black around the frame, the frame itself once.
  const int32_t fl = std::clamp(frame.left, clip.left, clip.right);
  const int32_t fr = std::clamp(frame.right, clip.left, clip.right);
  const int32_t ft = std::clamp(frame.top, clip.top, clip.bottom);
  const int32_t fb = std::clamp(frame.bottom, clip.top, clip.bottom);
  if (ft > clip.top) Gfx::FillRect(clip.left, clip.top, clip.right, ft);
  if (fb < clip.bottom) Gfx::FillRect(clip.left, fb, clip.right, clip.bottom);
  if (fl > clip.left) Gfx::FillRect(clip.left, ft, fl, fb);
  if (fr < clip.right) Gfx::FillRect(fr, ft, clip.right, fb);
  // Nothing more when no part of the frame is in the clip or there is no current DC.
  if (fl >= fr || ft >= fb || !ZVG_currentDC) return;
  const platform::VideoInfo& info = video->info();
  // A new frame shown whole on a memory DC of its own format is converted
  // straight into the DC; otherwise it goes through the frame's pixels.
  if (!pixelsHeld_ && fl == frame.left && ft == frame.top && fr == frame.right &&
      fb == frame.bottom) {
    if (uint32_t* at = directTarget(frame)) {
      // The stride passed is in pixels: bytesPerLine / 4.
      if (video->convertFrame(at, zvg_blit::live(ZVG_currentDC)->bytesPerLine / 4)) return;
    }
  }
  if (!pixelsHeld_) {
    // Converted once for each decoded frame; later redraws of the same frame reuse the buffer.
    video->convertFrame(pixels.data(), info.width);
    pixelsHeld_ = true;
  }
  ZVGBitmap bitmap{info.width, info.height, 32, info.width * 4, pixels.data(), nullptr,
                   &gFrameFormat};
  // The source section is offset by the frame's corner, so a clip covering only part of the frame
  // copies just that part.
  ZVG_putBitmapSection(ZVG_currentDC, fl - frame.left, ft - frame.top, fr - frame.left,
                       fb - frame.top, fl, ft, &bitmap, 0);
}

uint32_t* Smacker::directTarget(const ZVGRect& frame) const {
  const ZVGDC& dc = *zvg_blit::live(ZVG_currentDC);
  // Direct writing needs a 32-bit memory DC with the frame's colour positions and a line length
  // that is a multiple of 16 bytes.
  if (dc.type != ZVG_DC_MEMORY || dc.bitsPerPixel != 32 || !dc.surface ||
      dc.pf.redPos != gFrameFormat.redPos || dc.pf.greenPos != gFrameFormat.greenPos ||
      dc.pf.bluePos != gFrameFormat.bluePos || dc.bytesPerLine % 16 != 0) {
    return nullptr;
  }
  const ZVGRect room = zvg_blit::drawable(&dc);
  if (frame.left < room.left || frame.top < room.top || frame.right > room.right ||
      frame.bottom > room.bottom) {
    return nullptr;
  }
  // Computed in 64 bits so adding the offsets cannot overflow before the bounds check.
  const int64_t x = int64_t{frame.left} + zvg_blit::offsetX(&dc);
  const int64_t y = int64_t{frame.top} + zvg_blit::offsetY(&dc);
  if (x < 0 || y < 0 || x + (frame.right - frame.left) > int64_t{dc.maxX} + 1 ||
      y + (frame.bottom - frame.top) > int64_t{dc.maxY} + 1) {
    return nullptr;
  }
  auto* at = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dc.surface) +
                                         y * dc.bytesPerLine + x * 4);
  // The start pixel must also be 16-byte aligned.
  return reinterpret_cast<uintptr_t>(at) % 16 == 0 ? at : nullptr;
}

void Smacker::OnKeyUp(const KeyEvent& key) {
  Gadget::OnKeyUp(key);
  if (key.virtualKey == kSpace || key.virtualKey == kEscape) done = 1;
}

void Smacker::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseUp(x, y, buttons);
  done = 1;
}

void Smacker::closeAll() {
  if (audio_) {
    if (soundHandle_) {
      audio_->quickHalt(soundHandle_);
      // The sound is stopped before it is unloaded, and both happen before the device goes.
      audio_->quickUnload(soundHandle_);
      soundHandle_ = 0;
    }
    audio_.reset();
  }
  video.reset();
}

void Smacker::Destroy() {
  // A second Destroy does nothing.
  if (IsDying()) return;
  Gadget::Destroy();
  closeAll();
  // Sound and cursor are given back only by a player whose Open ran.
  if (!opened_) return;
  opened_ = false;
  if (GameApp* app = GetFrontEndApp()) {
    app->StartSound();
    app->SetCursorVisible(true);
  }
  CampaignTrace("DEM: Sound system back up!\n");
}
