#include "platform/vga/accel_engine.h"

#include <algorithm>
#include <cstring>

#include "platform/display/display.h"
#include "platform/display/pixel_format.h"

namespace platform::accel {

namespace {

// The 2.0 table, from offset 588, one service per 4 bytes (kNone where the
// entry is one this engine does not offer).
constexpr uint32_t kTable20[] = {
    kGetModeInfo,       kSetVideoMode,        kRestoreTextMode,     kGetClosestPixelClock,
    kNone,              kSetDisplayStart,     kSetActiveBuffer,     kSetVisibleBuffer,
    kGetDisplayStartStatus, kEnableStereoMode, kSetPaletteData,     kSetGammaData,
    kSetBank,           kSetCursor,           kSetCursorPos,        kSetCursorColor,
    kShowCursor,        kWaitTillIdle,        kEnableDirectAccess,  kDisableDirectAccess,
    kSetMix,            kSet8x8MonoPattern,   kSet8x8ColorPattern,  kUse8x8ColorPattern,
    kSetLineStipple,    kSetLineStippleCount, kSetClipRect,         kDrawScan,
    kDrawPattScan,      kDrawColorPattScan,   kDrawScanList,        kDrawPattScanList,
    kDrawColorPattScanList, kDrawRect,        kDrawPattRect,        kDrawColorPattRect,
    kDrawLine,          kDrawStippleLine,     kDrawTrap,            kDrawTri,
    kDrawQuad,          kPutMonoImage,        kNone,                kNone,
    kBitBlt,            kNone,                kBitBltLin,           kNone,
    kSrcTransBlt,       kNone,                kSrcTransBltLin,      kNone,
    kDstTransBlt,       kNone,                kDstTransBltLin,
};
static_assert(sizeof kTable20 / sizeof kTable20[0] == (808 - 588) / 4);

// The 1.0 table, from offset 416.
constexpr uint32_t kTable10[] = {
    kGetModeInfo,     kSetVideoMode,      kRestoreTextMode,   kSetBank,
    kSetDisplayStart, kSetActiveBuffer,   kSetVisibleBuffer,  kSetPaletteData,
    kSetGammaData,    kWaitTillIdle,      kEnableDirectAccess, kDisableDirectAccess,
    kSetCursor,       kSetCursorPos,      kSetCursorColor,    kShowCursor,
    kSetMix,          kSet8x8MonoPattern, kSet8x8ColorPattern, kSetLineStipple,
    kSetClipRect,     kDrawScan,          kDrawPattScan,      kDrawColorPattScan,
    kDrawScanList,    kDrawRect,          kDrawPattRect,      kDrawColorPattRect,
    kDrawLine,        kDrawStippleLine,   kDrawTrap,          kDrawTri,
    kDrawQuad,        kPutMonoImage,      kBitBlt,            kBitBltLin,
    kSrcTransBlt,     kSrcTransBltLin,    kDstTransBlt,       kDstTransBltLin,
};
static_assert(sizeof kTable10 / sizeof kTable10[0] == 40);

const char* const kNames[] = {
    "none", "Init", "InitRefuses", "PnpInit", "PnpInitRefuses", "GetModeInfo", "SetVideoMode",
    "RestoreTextMode", "GetClosestPixelClock", "SetDisplayStart", "SetActiveBuffer",
    "SetVisibleBuffer", "GetDisplayStartStatus", "EnableStereoMode", "SetPaletteData",
    "SetGammaData", "SetBank", "SetCursor", "SetCursorPos", "SetCursorColor", "ShowCursor",
    "WaitTillIdle", "EnableDirectAccess", "DisableDirectAccess", "SetMix", "Set8x8MonoPattern",
    "Set8x8ColorPattern", "Use8x8ColorPattern", "SetLineStipple", "SetLineStippleCount",
    "SetClipRect", "DrawScan", "DrawPattScan", "DrawColorPattScan", "DrawScanList",
    "DrawPattScanList", "DrawColorPattScanList", "DrawRect", "DrawPattRect", "DrawColorPattRect",
    "DrawLine", "DrawStippleLine", "DrawTrap", "DrawTri", "DrawQuad", "PutMonoImage", "BitBlt",
    "BitBltLin", "SrcTransBlt", "SrcTransBltLin", "DstTransBlt", "DstTransBltLin"};
static_assert(sizeof kNames / sizeof kNames[0] == kServiceEnd);

}  // namespace

bool knownService(uint32_t service) {
  return service > kNone && service < kServiceEnd;
}

uint32_t serviceForEntry(uint32_t offset) {
  if (offset % 4) return kNone;
  if (offset == 412) return kInit;
  if (offset == 576) return kPnpInit;
  if (offset >= 416 && offset < 576) return kTable10[(offset - 416) / 4];
  if (offset >= 588 && offset < 808) return kTable20[(offset - 588) / 4];
  return kNone;
}

const char* serviceName(uint32_t service) {
  return service < kServiceEnd ? kNames[service] : "unknown";
}

Engine& engine() {
  static Engine e;
  return e;
}

void Engine::reset(uint32_t memoryKB) {
  memory_.assign(size_t(std::min<uint32_t>(memoryKB, 64 * 1024)) * 1024, 0);
  std::memset(window_, 0, sizeof window_);
  std::memset(io_, 0, sizeof io_);
  std::memset(palette_, 0, sizeof palette_);
  std::memset(calls_, 0, sizeof calls_);
  bank_ = -1;
  width_ = height_ = bits_ = 0;
}

uint8_t* Engine::map(uint32_t base, uint32_t limit) {
  const uint64_t bytes = uint64_t(limit) + 1;
  if (base == kLinearBase) return bytes <= memory_.size() ? memory_.data() : nullptr;
  if (base == kBankedBase) return bytes <= kWindowBytes ? window_ : nullptr;
  for (uint32_t i = 0; i < 4; i++) {
    if (base == kIoBase + i * kWindowBytes) return bytes <= kWindowBytes ? io_[i] : nullptr;
  }
  return nullptr;
}

int32_t Engine::setVideoMode(int32_t width, int32_t height, int32_t bits, int32_t bytesPerLine,
                             int32_t buffers, bool) {
  count(kSetVideoMode);
  if (width <= 0 || height <= 0 || bytesPerLine <= 0 || buffers < 1 ||
      uint64_t(bytesPerLine) * uint64_t(height) * uint64_t(buffers) > memory_.size()) {
    return -1;
  }
  const PixelFormat f = formatForDepth(bits);
  if (f.bits == 0 || !setDisplayMode({width, height, f})) return -1;
  width_ = width;
  height_ = height;
  bits_ = bits;
  bank_ = -1;
  return 0;
}

void Engine::restoreTextMode() {
  count(kRestoreTextMode);
  width_ = height_ = bits_ = 0;
}

uint32_t Engine::closestPixelClock(uint32_t clock, uint32_t maxClock) {
  count(kGetClosestPixelClock);
  // The clock synthesiser steps by 10 kHz and tops out at the mode's limit.
  uint32_t c = (clock + 5000) / 10000 * 10000;
  if (maxClock && c > maxClock) c = maxClock / 10000 * 10000;
  return c;
}

void Engine::setPalette(const uint8_t* entries, int32_t count, int32_t first) {
  this->count(kSetPaletteData);
  if (!entries || first < 0 || first > 255 || count <= 0) return;
  count = std::min(count, 256 - first);
  std::memcpy(palette_ + first * 4, entries, size_t(count) * 4);
}

void Engine::syncWindow() {
  // Until a bank is selected the window holds nothing of video memory.
  if (bank_ < 0) return;
  const size_t at = size_t(bank_) * kWindowBytes;
  if (at + kWindowBytes <= memory_.size()) std::memcpy(memory_.data() + at, window_, kWindowBytes);
}

void Engine::setBank(int32_t bank) {
  count(kSetBank);
  syncWindow();
  const size_t at = size_t(std::max(bank, 0)) * kWindowBytes;
  bank_ = std::max(bank, 0);
  if (at + kWindowBytes <= memory_.size())
    std::memcpy(window_, memory_.data() + at, kWindowBytes);
  else
    std::memset(window_, 0, kWindowBytes);
}

}  // namespace platform::accel
