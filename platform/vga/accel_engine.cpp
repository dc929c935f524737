/*
 * Emulates an accelerated graphics engine over a frame buffer held in memory, and maps byte
 * offsets in two service entry tables to service numbers and names. One static Engine holds the
 * state the services share. reset sizes video memory. setVideoMode fixes width, height, depth and
 * pitch and resets the clip rectangle. The drawing services clip against that rectangle, the
 * pixels per pitch and the lines left after the active buffer, then write pixels at activeOffset_
 * through helpers such as fillBox, patternBox, plot and linearCopy. Banked access goes through a
 * single window copy kept in step by setBank. setVisibleBuffer and present pass the shown buffer,
 * and in 8-bit modes the palette, to the display layer.
 */
#include "platform/vga/accel_engine.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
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
// The table must cover offsets 588 up to but not including 808 in 4-byte steps: (808 - 588) / 4 =
// 55 entries.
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
// Forty entries cover offsets 416 to 575, so the 1.0 range ends just below the PnpInit entry at
// 576.
static_assert(sizeof kTable10 / sizeof kTable10[0] == 40);

// Indexed by service number, so the names must sit in the same order as the service enumerators;
// the assert below keeps the count equal to kServiceEnd.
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

// kNone and any value at or past kServiceEnd are not services.
bool knownService(uint32_t service) {
  return service > kNone && service < kServiceEnd;
}

// Offsets that are not multiples of 4 and offsets in no range give kNone. For example, 600 falls
// in the 2.0 range at index (600 - 588) / 4 = 3, giving kGetClosestPixelClock. Offsets 580 and
// 584, between PnpInit and the 2.0 table, give kNone.
uint32_t serviceForEntry(uint32_t offset) {
  if (offset % 4) return kNone;
  if (offset == 412) return kInit;
  if (offset == 576) return kPnpInit;
  if (offset >= 416 && offset < 576) return kTable10[(offset - 416) / 4];
  if (offset >= 588 && offset < 808) return kTable20[(offset - 588) / 4];
  return kNone;
}

// Any number past the name table gives "unknown" instead of indexing out of bounds.
const char* serviceName(uint32_t service) {
  return service < kServiceEnd ? kNames[service] : "unknown";
}

// A function-local static, so the one engine is built on first use and shared by every caller.
Engine& engine() {
  static Engine e;
  return e;
}

// Memory is capped at 64 MB: 100000 KB becomes 65536 KB, or 67108864 bytes, all zeroed. A bank of
// -1 marks "no bank selected" for syncWindow. Clip, mix, patterns and stipple are not touched
// here.
void Engine::reset(uint32_t memoryKB) {
  memory_.assign(size_t(std::min<uint32_t>(memoryKB, 64 * 1024)) * 1024, 0);
  std::memset(window_, 0, sizeof window_);
  std::memset(io_, 0, sizeof io_);
  std::memset(palette_, 0, sizeof palette_);
  std::memset(calls_, 0, sizeof calls_);
  bank_ = -1;
  width_ = height_ = bits_ = pitch_ = 0;
  activeOffset_ = visibleOffset_ = 0;
  stereo_ = false;
}

// limit is the last byte asked for, so the size is limit + 1, taken in 64 bits so that a limit of
// 0xFFFFFFFF cannot wrap to zero. A request larger than its backing store, or an unknown base,
// gives null.
uint8_t* Engine::map(uint32_t base, uint32_t limit) {
  const uint64_t bytes = uint64_t(limit) + 1;
  if (base == kLinearBase) return bytes <= memory_.size() ? memory_.data() : nullptr;
  if (base == kBankedBase) return bytes <= kWindowBytes ? window_ : nullptr;
  for (uint32_t i = 0; i < 4; i++) {
    // The four I/O windows lie one window size apart from kIoBase.
    if (base == kIoBase + i * kWindowBytes) return bytes <= kWindowBytes ? io_[i] : nullptr;
  }
  return nullptr;
}

int32_t Engine::setVideoMode(int32_t width, int32_t height, int32_t bits, int32_t bytesPerLine,
                             int32_t buffers, bool) {
  count(kSetVideoMode);
  // All buffers must fit in memory, with the product taken in 64 bits: 640 by 480 at 1280 bytes a
  // line with 2 buffers needs 1228800 bytes.
  if (width <= 0 || height <= 0 || bytesPerLine <= 0 || buffers < 1 ||
      uint64_t(bytesPerLine) * uint64_t(height) * uint64_t(buffers) > memory_.size()) {
    return -1;
  }
  const PixelFormat f = formatForDepth(bits);
  // A depth formatForDepth does not support (bits 0), or a mode the display refuses, fails before
  // any state changes.
  if (f.bits == 0 || !setDisplayMode({width, height, f})) return -1;
  width_ = width;
  height_ = height;
  bits_ = bits;
  pitch_ = bytesPerLine;
  // A new mode drops the bank selection and puts both buffers at offset 0. The mix goes back to
  // replace, stereo goes off, the palette is resent on the next present, and the clip covers the
  // whole mode.
  bank_ = -1;
  activeOffset_ = visibleOffset_ = 0;
  mix_ = 0;
  stereo_ = false;
  paletteShown_ = false;
  clip_[0] = clip_[1] = 0;
  clip_[2] = width - 1;
  clip_[3] = height - 1;
  return 0;
}

void Engine::restoreTextMode() {
  count(kRestoreTextMode);
  // With width_ zero, present shows nothing until a mode is set again.
  width_ = height_ = bits_ = 0;
}

uint32_t Engine::closestPixelClock(uint32_t clock, uint32_t maxClock) {
  count(kGetClosestPixelClock);
  // The clock synthesiser steps by 10 kHz and tops out at the mode's limit.
  uint32_t c = (clock + 5000) / 10000 * 10000;
  // A limit of zero means no limit. Otherwise a clock above the limit becomes the limit rounded
  // down to a step, so the result never exceeds it.
  if (maxClock && c > maxClock) c = maxClock / 10000 * 10000;
  return c;
}

// Each palette entry is 4 bytes. The count is cut so that no entry passes 255: first 250 with
// count 10 copies 6 entries. Nothing is shown until present runs.
void Engine::setPalette(const uint8_t* entries, int32_t count, int32_t first) {
  this->count(kSetPaletteData);
  if (!entries || first < 0 || first > 255 || count <= 0) return;
  count = std::min(count, 256 - first);
  std::memcpy(palette_ + first * 4, entries, size_t(count) * 4);
}

// Writes the window back into memory at the selected bank. A bank lying past the end of memory is
// not written back.
void Engine::syncWindow() {
  // Until a bank is selected the window holds nothing of video memory.
  if (bank_ < 0) return;
  const size_t at = size_t(bank_) * kWindowBytes;
  if (at + kWindowBytes <= memory_.size()) std::memcpy(memory_.data() + at, window_, kWindowBytes);
}

void Engine::setBank(int32_t bank) {
  count(kSetBank);
  // The old window must be flushed before it is replaced, or anything written through it to the
  // previous bank would be lost.
  syncWindow();
  // A negative bank is treated as bank 0. A bank past the end of memory leaves the window zeroed,
  // and syncWindow later discards what was written to it.
  const size_t at = size_t(std::max(bank, 0)) * kWindowBytes;
  bank_ = std::max(bank, 0);
  if (at + kWindowBytes <= memory_.size())
    std::memcpy(window_, memory_.data() + at, kWindowBytes);
  else
    std::memset(window_, 0, kWindowBytes);
}

// The low 15 bits give the buffer number. In stereo each number owns two buffers, and bit 15 picks
// the second: index 0x8001 gives buffer 3, at 3 * pitch * height bytes.
uint64_t Engine::bufferOffset(int32_t index) const {
  uint64_t buffer = uint64_t(index & 0x7FFF);
  if (stereo_) buffer = 2 * buffer + ((index & 0x8000) ? 1 : 0);
  return buffer * uint64_t(pitch_) * uint64_t(height_);
}

// Counts the whole lines of pitch_ between the active buffer and the end of memory, which bounds
// vertical clipping: 2097152 bytes at 1280 a line from offset 0 gives 1638 lines. It is 0 before a
// pitch is set.
int64_t Engine::linesFromOrigin() const {
  if (pitch_ <= 0 || activeOffset_ > memory_.size()) return 0;
  return int64_t((memory_.size() - activeOffset_) / size_t(pitch_));
}

void Engine::setActiveBuffer(int32_t index) {
  count(kSetActiveBuffer);
  const uint64_t at = bufferOffset(index);
  // The buffer must fit whole; otherwise the previous active offset stays.
  if (at + uint64_t(pitch_) * uint64_t(height_) <= memory_.size()) activeOffset_ = uint32_t(at);
}

void Engine::setVisibleBuffer(int32_t index, bool) {
  count(kSetVisibleBuffer);
  const uint64_t at = bufferOffset(index);
  // The same fit rule applies. The flag is ignored, and the frame is shown at once.
  if (at + uint64_t(pitch_) * uint64_t(height_) <= memory_.size()) visibleOffset_ = uint32_t(at);
  present();
}

int32_t Engine::displayStartStatus() {
  count(kGetDisplayStartStatus);
  // Always 1, because flips are never queued.
  return 1;  // a flip is taken at once
}

// The foreground mix serves set pattern bits and solid drawing. The background mix serves clear
// pattern bits, and in patternBox a background of 4 leaves them untouched.
void Engine::setMix(int32_t foreground, int32_t background) {
  count(kSetMix);
  mix_ = foreground;
  backMix_ = background;
}

void Engine::set8x8MonoPattern(const uint8_t* rows) {
  count(kSet8x8MonoPattern);
  if (rows) std::memcpy(monoPattern_, rows, sizeof monoPattern_);
}

void Engine::set8x8ColorPattern(int32_t index, const uint32_t* pixels) {
  count(kSet8x8ColorPattern);
  // Eight patterns, each 8 rows of 8 32-bit pixels. Out-of-range indexes and null data are
  // ignored.
  if (pixels && index >= 0 && index < 8) std::memcpy(colorPatterns_[index], pixels, 64 * 4);
}

void Engine::use8x8ColorPattern(int32_t index) {
  count(kUse8x8ColorPattern);
  // An out-of-range index keeps the current pattern.
  if (index >= 0 && index < 8) colorPattern_ = index;
}

void Engine::drawPattScan(uint32_t fg, uint32_t bg, int32_t y, int32_t x1, int32_t x2) {
  count(kDrawPattScan);
  // The end x is exclusive, so width x2 - x1 is zero for equal ends and patternBox draws nothing.
  if (x2 < x1) std::swap(x1, x2);
  patternBox(false, fg, bg, x1, y, x2 - x1, 1);
}

void Engine::drawPattScanList(uint32_t fg, uint32_t bg, int32_t y, int32_t length,
                              const uint16_t* pairs) {
  count(kDrawPattScanList);
  if (!pairs) return;
  // Each pair covers row y + i, with its second x exclusive. For example, pair {10, 4} at i = 2
  // fills x 4 to 9 on row y + 2.
  for (int32_t i = 0; i < length; i++) {
    int32_t a = pairs[2 * i], b = pairs[2 * i + 1];
    if (b < a) std::swap(a, b);
    patternBox(false, fg, bg, a, y + i, b - a, 1);
  }
}

void Engine::drawPattRect(uint32_t fg, uint32_t bg, int32_t left, int32_t top, int32_t width,
                          int32_t height) {
  count(kDrawPattRect);
  patternBox(false, fg, bg, left, top, width, height);
}

void Engine::drawColorPattScan(int32_t y, int32_t x1, int32_t x2) {
  count(kDrawColorPattScan);
  if (x2 < x1) std::swap(x1, x2);
  patternBox(true, 0, 0, x1, y, x2 - x1, 1);
}

void Engine::drawColorPattScanList(int32_t y, int32_t length, const uint16_t* pairs) {
  count(kDrawColorPattScanList);
  if (!pairs) return;
  for (int32_t i = 0; i < length; i++) {
    int32_t a = pairs[2 * i], b = pairs[2 * i + 1];
    if (b < a) std::swap(a, b);
    patternBox(true, 0, 0, a, y + i, b - a, 1);
  }
}

void Engine::drawColorPattRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  count(kDrawColorPattRect);
  patternBox(true, 0, 0, left, top, width, height);
}


// Stored as given, with right and bottom inclusive as fillBox and patternBox use them. left >
// right or top > bottom clips everything away.
void Engine::setClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  count(kSetClipRect);
  clip_[0] = left;
  clip_[1] = top;
  clip_[2] = right;
  clip_[3] = bottom;
}

namespace {

// 15-bit pixels take 2 bytes, and other depths round up: 24 gives 3, 32 gives 4, and 0 (no mode)
// gives 0.
int bytesOf(int bits) {
  return bits == 15 ? 2 : (bits + 7) / 8;
}

// Mixes as the graphics library numbers its write modes: 0 replace, 1 AND,
// 2 OR, 3 XOR.
uint32_t mixed(uint32_t dst, uint32_t src, int32_t mix) {
  // Any other value, 0 included, replaces.
  switch (mix) {
    case 1:
      return dst & src;
    case 2:
      return dst | src;
    case 3:
      return dst ^ src;
    default:
      return src;
  }
}

}  // namespace

// The whole pitch counts as drawable width, padding included: 1280 bytes at 16 bits gives 640. It
// is 0 before a mode is set.
int64_t Engine::pixelsPerLine() const {
  const int64_t n = bytesOf(bits_);
  return n > 0 && pitch_ > 0 ? pitch_ / n : 0;
}

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
namespace {

bool haveAvx2() {
  // The CPU is queried once and the answer is cached.
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Rows from row `top` on, each `bytes` long, filled with a 32-bit word whose
// period fits any pixel boundary: unaligned head and tail around aligned
// 32-byte stores.
__attribute__((target("avx2"))) void fillRowsAvx2(uint8_t* first, size_t pitch, int64_t rows,
                                                  size_t bytes, uint32_t word, int64_t top) {
  const __m256i v = _mm256_set1_epi32(int32_t(word));
  alignas(32) uint8_t pattern[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pattern), v);
  for (int64_t i = 0; i < rows; i++) {
    uint8_t* row = first + size_t(top + i) * pitch;
    // Rows shorter than one vector take the pattern's first bytes.
    if (bytes < 32) {
      std::memcpy(row, pattern, bytes);
      continue;
    }
    uint8_t* const end = row + bytes;
    // An unaligned store covers the first 32 bytes. p is then the first 32-byte boundary after
    // row, which is row + 32 when row is already aligned, so the head and the aligned stores may
    // overlap.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), v);
    auto* p = reinterpret_cast<__m256i*>((reinterpret_cast<uintptr_t>(row) + 32) & ~uintptr_t{31});
    for (; reinterpret_cast<uint8_t*>(p + 4) <= end; p += 4) {
      _mm256_store_si256(p, v);
      _mm256_store_si256(p + 1, v);
      _mm256_store_si256(p + 2, v);
      _mm256_store_si256(p + 3, v);
    }
    for (; reinterpret_cast<uint8_t*>(p + 1) <= end; p++) _mm256_store_si256(p, v);
    // This last unaligned store ends exactly at end, covering whatever the aligned stores left.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
  }
}

}  // namespace
#endif

void Engine::drawRect(uint32_t color, int32_t left, int32_t top, int32_t width, int32_t height) {
  count(kDrawRect);
  fillBox(color, left, top, width, height);
}

// The end x is exclusive; equal ends draw nothing.
void Engine::drawScan(uint32_t color, int32_t y, int32_t x1, int32_t x2) {
  count(kDrawScan);
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  fillBox(color, x1, y, x2 - x1, 1);
}

void Engine::drawScanList(uint32_t color, int32_t y, int32_t length, const uint16_t* pairs) {
  count(kDrawScanList);
  if (!pairs) return;
  for (int32_t i = 0; i < length; i++) {
    int32_t a = pairs[2 * i], b = pairs[2 * i + 1];
    // Empty pairs are skipped; a reversed pair is swapped and its larger x is exclusive.
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    fillBox(color, a, y + i, b - a, 1);
  }
}

// Edges are 16.16 fixed point and the right edge is exclusive: x1 = 0x58000 (5.5) rounds to
// (0x58000 + 0x8000) >> 16 = 6. The trapezoid is advanced in place, so the caller gets back edges
// and y for the row after the last.
void Engine::drawTrap(uint32_t color, Trapezoid& t) {
  count(kDrawTrap);
  for (int32_t i = 0; i < t.count; i++) {
    // Each edge rounded to the nearest pixel; the registers wrap.
    int32_t l = int32_t((uint32_t(t.x1) + 0x8000u) >> 16);
    int32_t r = int32_t((uint32_t(t.x2) + 0x8000u) >> 16);
    if (l != r) {
      if (r < l) std::swap(l, r);
      fillBox(color, l, t.y, r - l, 1);
    }
    // The sums are done in unsigned arithmetic so that they wrap instead of overflowing a signed
    // value.
    t.x1 = int32_t(uint32_t(t.x1) + uint32_t(t.dx1));
    t.x2 = int32_t(uint32_t(t.x2) + uint32_t(t.dx2));
    t.y++;
  }
}

namespace {

// 16.16 to the nearest pixel, halves up.
int32_t nearestPixel(int64_t v) {
  // The shift is arithmetic, so -0.5 (-0x8000) rounds to 0 and 1.5 (0x18000) rounds to 2.
  return int32_t((v + 0x8000) >> 16);
}

int32_t wrapped(int64_t v) {
  // Keeps the low 32 bits, so a sum outside int32 wraps as a 32-bit register would.
  return int32_t(uint32_t(uint64_t(v)));
}

// The first edge from position i on that goes down: its x step a row (the
// raw difference for an edge under a pixel tall). False when the chain
// turns upwards or runs out first; flat edges are passed over.
bool nextEdge(const FixPoint* chain, int32_t length, int32_t& i, int32_t& step) {
  for (;; i++) {
    if (i + 1 >= length) return false;
    const int64_t dy = int64_t{chain[i + 1].y} - chain[i].y;
    if (dy < 0) return false;
    if (dy == 0) continue;
    const int64_t dx = int64_t{chain[i + 1].x} - chain[i].x;
    // For example, dx 0x30000 over dy 0x20000 gives 0x30000 * 65536 / 0x20000 = 0x18000, or 1.5
    // pixels a row.
    step = dy <= 0x10000 ? wrapped(dx) : wrapped(dx * 65536 / dy);
    return true;
  }
}

// Its y is INT32_MIN, so the edge into it always goes upward and nextEdge stops there.
constexpr FixPoint kChainEnd{0, INT32_MIN};

}  // namespace

// Walks two vertex chains down from a shared top, one on each side, filling each row between their
// current x. The rows run in bands up to the nearer next vertex. At the end of an edge, that
// chain's x is reset to its vertex and its step recomputed. Filling ends at the clip bottom or
// when either chain stops going down.
void Engine::fillChains(uint32_t color, const FixPoint* a, int32_t count, const FixPoint* b,
                        int32_t lengthB, int32_t xOffset, int32_t yOffset) {
  int32_t pa = 0, pb = 0, dx1 = 0, dx2 = 0;
  // If either chain has no downward edge, nothing is drawn.
  if (!nextEdge(a, count, pa, dx1) || !nextEdge(b, lengthB, pb, dx2)) return;
  const int64_t top = std::max<int64_t>(clip_[1], 0);
  // The bottom is the lower of the clip and the last line held in memory.
  const int64_t bottom = std::min<int64_t>(clip_[3], linesFromOrigin() - 1);
  int32_t x1 = wrapped(int64_t{a[pa].x} + xOffset);
  int32_t x2 = wrapped(int64_t{b[pb].x} + xOffset);
  // Rows count from the rounded top with the offset, bands by the rounded
  // vertex rows without it.
  int64_t y = nearestPixel(int64_t{a[pa].y} + yOffset);
  // Bands use raw vertex y without yOffset, so the offset moves the rows drawn but not where the
  // bands split.
  int32_t yPrev = a[pa].y;
  for (;;) {
    const int32_t yA = a[pa + 1].y, yB = b[pb + 1].y;
    const int32_t yEnd = std::min(yA, yB);
    // The rows in a band are the difference of the rounded vertex rows: yPrev 0x18000 rounds to 2
    // and yEnd 0x50000 to 5, giving 3 rows.
    for (int32_t n = nearestPixel(yEnd) - nearestPixel(yPrev); n > 0; n--, y++) {
      // Rows only increase, so passing the bottom ends the whole fill.
      if (y > bottom) return;
      // Rows above the clip top are not drawn, but x still steps so that later rows stay correct.
      if (y >= top) {
        int32_t l = nearestPixel(x1), r = nearestPixel(x2);
        if (r < l) std::swap(l, r);
        // The right x is exclusive; edges rounding to the same pixel draw nothing.
        if (l < r) fillBox(color, l, int32_t(y), r - l, 1);
      }
      x1 = wrapped(int64_t{x1} + dx1);
      x2 = wrapped(int64_t{x2} + dx2);
    }
    // Both chains may end on the same y, in which case both advance.
    if (yA == yEnd) {
      pa++;
      if (!nextEdge(a, count, pa, dx1)) return;
      x1 = wrapped(int64_t{a[pa].x} + xOffset);
    }
    yPrev = yEnd;
    if (yB == yEnd) {
      pb++;
      if (!nextEdge(b, lengthB, pb, dx2)) return;
      x2 = wrapped(int64_t{b[pb].x} + xOffset);
    }
  }
}

void Engine::drawTri(uint32_t color, const FixPoint& v1, const FixPoint& v2, const FixPoint& v3,
                     int32_t xOffset, int32_t yOffset) {
  count(kDrawTri);
  // Top, middle and bottom by y; equal rows keep the order given.
  FixPoint t = v1, m = v2, b = v3;
  if (b.y < m.y) std::swap(m, b);
  if (m.y < t.y) std::swap(t, m);
  if (b.y < m.y) std::swap(m, b);
  // The left chain bends at the middle vertex and the right goes straight to the bottom; which
  // side is which does not matter, because fillChains orders l and r on each row. kChainEnd stops
  // the right chain after b.
  const FixPoint left[3] = {t, m, b};
  const FixPoint right[4] = {t, b, m, kChainEnd};
  fillChains(color, left, 3, right, 4, xOffset, yOffset);
}

void Engine::drawQuad(uint32_t color, const FixPoint& v1, const FixPoint& v2, const FixPoint& v3,
                      const FixPoint& v4, int32_t xOffset, int32_t yOffset) {
  count(kDrawQuad);
  const FixPoint v[4] = {v1, v2, v3, v4};
  // From the topmost vertex (the first of equals) round the outline both ways.
  int32_t first = 0;
  for (int32_t i = 1; i < 4; i++)
    if (v[i].y < v[first].y) first = i;
  FixPoint forward[4], backward[5];
  for (int32_t i = 0; i < 4; i++) {
    // With first = 2, forward runs v2, v3, v0, v1 and backward runs v2, v1, v0, v3. Each chain
    // ends at its first upward edge.
    forward[i] = v[(first + i) % 4];
    backward[i] = v[(first + 4 - i) % 4];
  }
  backward[4] = kChainEnd;
  fillChains(color, forward, 4, backward, 5, xOffset, yOffset);
}

void Engine::patternBox(bool color, uint32_t fg, uint32_t bg, int32_t left, int32_t top,
                        int32_t width, int32_t height) {
  // Empty or negative sizes draw nothing. Clipping is as in fillBox.
  if (width <= 0 || height <= 0) return;
  const int64_t n = bytesOf(bits_);
  const int64_t l = std::max<int64_t>({left, clip_[0], 0});
  const int64_t t = std::max<int64_t>({top, clip_[1], 0});
  const int64_t r = std::min<int64_t>({int64_t(left) + width - 1, clip_[2], pixelsPerLine() - 1});
  const int64_t b = std::min<int64_t>({int64_t(top) + height - 1, clip_[3], linesFromOrigin() - 1});
  for (int64_t y = t; y <= b; y++) {
    uint8_t* p = memory_.data() + activeOffset_ + size_t(y) * size_t(pitch_) + size_t(l * n);
    // The pattern is anchored to screen coordinates (y & 7, x & 7), not to the box's corner. Bit 7
    // of a row byte is the leftmost pixel.
    const uint8_t bits = monoPattern_[y & 7];
    const uint32_t* pixels = &colorPatterns_[colorPattern_][(y & 7) * 8];
    for (int64_t x = l; x <= r; x++, p += n) {
      uint32_t v = 0;
      if (color) {
        // Colour patterns ignore both mixes and write the first n bytes of the 32-bit pixel.
        v = pixels[x & 7];
      } else {
        const bool on = (bits >> (7 - (x & 7))) & 1;
        // A background mix of 4 leaves clear bits transparent; other values mix the background
        // colour in.
        if (!on && backMix_ == 4) continue;
        std::memcpy(&v, p, size_t(n));
        v = mixed(v, on ? fg : bg, on ? mix_ : backMix_);
      }
      std::memcpy(p, &v, size_t(n));
    }
  }
}

Engine::Area Engine::drawArea() const {
  // The clip is intersected with the drawable memory, and bytes is at least 1 even before a mode
  // is set.
  const int32_t n = std::max(bytesOf(bits_), 1);
  return {std::max<int64_t>(clip_[0], 0), std::max<int64_t>(clip_[1], 0),
          std::min<int64_t>(clip_[2], pixelsPerLine() - 1),
          std::min<int64_t>(clip_[3], linesFromOrigin() - 1), n};
}

void Engine::plot(const Area& a, uint32_t color, int64_t x, int64_t y, bool replace) {
  // All bounds are inclusive. replace writes the colour as is; otherwise it is mixed with mix_.
  if (x < a.left || x > a.right || y < a.top || y > a.bottom) return;
  uint8_t* p = memory_.data() + activeOffset_ + size_t(y) * size_t(pitch_) +
               size_t(x) * size_t(a.bytes);
  uint32_t v = 0;
  if (a.bytes == 4) {
    std::memcpy(&v, p, 4);
    v = replace ? color : mixed(v, color, mix_);
    std::memcpy(p, &v, 4);
    return;
  }
  std::memcpy(&v, p, size_t(a.bytes));
  v = replace ? color : mixed(v, color, mix_);
  std::memcpy(p, &v, size_t(a.bytes));
}

void Engine::drawStippleLine(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  count(kDrawStippleLine);
  // major is the longer axis length in 16.16.
  const int64_t major = std::max(std::abs(int64_t{x2} - x1), std::abs(int64_t{y2} - y1));
  const uint32_t first = stippleCount_;
  // The stipple position advances by the line's pixel count even when nothing is drawn, so the
  // next line continues the pattern: a major of 0x50000 adds 6.
  stippleCount_ = first + uint32_t((major >> 16) + 1);
  if (stipple_ == 0) return;
  // Resumes the 16-bit pattern at the bit where the last line stopped.
  uint32_t current = stipple_ >> (first & 15);
  const Area area = drawArea();
  // From the left end, rounding half up; ties stay on the major axis.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  auto round16 = [](int64_t v) { return (v + 0x8000) >> 16; };
  auto product = [](int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; };
  const int32_t ystep = y2 < y1 ? -1 : 1;
  const int64_t dx = int64_t{x2} - x1, ady = std::abs(int64_t{y2} - y1);
  const bool xMajor = dx >= ady;
  const int64_t big = xMajor ? dx : ady, small = xMajor ? ady : dx;
  int64_t x = int32_t(round16(x1)), y = int32_t(round16(y1));
  // ex and ey are the offsets from the true start to its rounded pixel in 16.16, with ey turned to
  // the direction of travel.
  const int64_t ex = x * 65536 - x1, ey = (y * 65536 - y1) * ystep;
  // A Bresenham term scaled to 16.16, corrected by the start's sub-pixel offset with rounded
  // products.
  int64_t d = 2 * small - big;
  d += xMajor ? product(2 * small, ex) - product(2 * big, ey)
              : product(2 * small, ey) - product(2 * big, ex);
  for (int64_t n = (big >> 16) + 1; n > 0; n--) {
    if (current & 1) plot(area, color, x, y, true);
    current >>= 1;
    // Once the shifted pattern has no set bits left, it starts again from bit 0.
    if (current == 0) current = stipple_;
    if (xMajor) {
      x++;
    } else {
      y += ystep;
    }
    // A positive term takes a minor step and pulls the term back by 2 * big.
    if (d > 0) {
      if (xMajor) {
        y += ystep;
      } else {
        x++;
      }
      d += 2 * small - 2 * big;
    } else {
      d += 2 * small;
    }
  }
}

void Engine::drawLine(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  count(kDrawLine);
  auto nearest = [](int32_t v) { return int32_t((uint32_t(v) + 0x8000u) >> 16); };
  // A vertical line plots every row between its rounded ends, both included.
  if (x1 == x2) {
    const int32_t ya = nearest(y1), yb = nearest(y2), x = nearest(x1);
    const Area area = drawArea();
    for (int64_t y = std::min(ya, yb); y <= std::max(ya, yb); y++) plot(area, color, x, y);
    return;
  }
  // Bresenham's walk from the nearest pixel of the first end point, its
  // decision term corrected by the sub-pixel offset of that point (the
  // products truncated), never passing the minor pixel of the second.
  auto product = [](int64_t a, int64_t b) { return (a * b) >> 16; };
  int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const bool down = dy >= 0;
  if (!down) dy = -dy;
  const int32_t yStep = down ? 1 : -1;
  const bool yMajor = dy > dx;
  const int64_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  int64_t x = nearest(x1), y = nearest(y1);
  // The pixel count is the whole part of the major length plus one: 0x28000 (2.5) gives 3 pixels.
  const int64_t pixels = (major >> 16) + 1;
  const int64_t ex = x * 65536 - x1, ey = y * 65536 - y1;
  const int64_t sign = down ? 1 : -1;
  int64_t d = 2 * minor - major, minorSteps = 0;
  if (yMajor) {
    d += sign * product(2 * minor, ey) - product(2 * major, ex);
    // minorSteps caps the minor moves so that the walk never passes the rounded minor coordinate
    // of the second end.
    minorSteps = int64_t{nearest(x2)} - x;
  } else {
    d += product(2 * minor, ex) - sign * product(2 * major, ey);
    minorSteps = std::abs(int64_t{nearest(y2)} - y);
  }
  // With any mix but replace, a zero term also takes the minor step; with replace the term must be
  // positive.
  const bool tieSteps = mix_ != 0;
  const Area area = drawArea();
  for (int64_t i = 0; i < pixels; i++) {
    plot(area, color, x, y);
    if (yMajor) {
      y += yStep;
    } else {
      x++;
    }
    if ((tieSteps ? d >= 0 : d > 0) && minorSteps > 0) {
      minorSteps--;
      if (yMajor) {
        x++;
      } else {
        y += yStep;
      }
      d += 2 * minor - 2 * major;
    } else {
      d += 2 * minor;
    }
  }
}

void Engine::putMonoImage(uint32_t color, int32_t x, int32_t y, int32_t byteWidth,
                          const uint8_t* image, int32_t srcX, int32_t srcY, int32_t width,
                          int32_t height) {
  count(kPutMonoImage);
  // The source columns must lie inside one image row of byteWidth * 8 bits. Rows are not checked
  // against the image's length.
  if (!image || byteWidth <= 0 || srcX < 0 || srcY < 0 || width <= 0 || height <= 0 ||
      int64_t(srcX) + width > int64_t(byteWidth) * 8) {
    return;
  }
  const Area area = drawArea();
  for (int64_t r = srcY; r < int64_t(srcY) + height; r++) {
    const uint8_t* row = image + size_t(r) * size_t(byteWidth);
    for (int64_t c = srcX; c < int64_t(srcX) + width; c++)
      if (row[c >> 3] & (0x80 >> (c & 7))) plot(area, color, x + c, y + r);
  }
}

// Clips to the clip rectangle, the pixels per pitch and the lines in memory. Before a mode is set,
// pixelsPerLine is 0, so the box is empty.
void Engine::fillBox(uint32_t color, int32_t left, int32_t top, int32_t width, int32_t height) {
  const int64_t l = std::max<int64_t>({left, clip_[0], 0});
  const int64_t t = std::max<int64_t>({top, clip_[1], 0});
  const size_t n = size_t(bytesOf(bits_));
  const int64_t r = std::min<int64_t>({int64_t(left) + width - 1, clip_[2], pixelsPerLine() - 1});
  const int64_t b = std::min<int64_t>({int64_t(top) + height - 1, clip_[3], linesFromOrigin() - 1});
  if (l > r || t > b) return;
  const size_t bytes = size_t(r - l + 1) * n;
  uint8_t* first = memory_.data() + activeOffset_ + size_t(l) * n;
#if defined(__SSE2__)
  // Vector stores apply only to replace mix, and not to 3-byte pixels, whose period does not
  // divide 4.
  if (mix_ == 0 && n != 3) {
    // 8, 16 and 32 bits: the colour repeated over 16 bytes, stored straight
    // into each row two vectors at a time.
    uint32_t word = color;
    // Narrow colours are repeated to fill a word: 0xAB becomes 0xABABABAB, and 0x1234 becomes
    // 0x12341234.
    if (n == 1) word = (color & 0xFF) * 0x01010101u;
    if (n == 2) word = (color & 0xFFFF) * 0x00010001u;
#if defined(__x86_64__) && defined(__GNUC__)
    // Wide stores where the processor has them.
    if (haveAvx2()) {
      fillRowsAvx2(first, size_t(pitch_), b - t + 1, bytes, word, t);
      return;
    }
#endif
    const __m128i v = _mm_set1_epi32(int32_t(word));
    alignas(16) uint8_t pattern[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(pattern), v);
    // The pattern's period divides 4, so it fits any pixel boundary: an
    // unaligned head and tail around aligned stores.
    for (int64_t y = t; y <= b; y++) {
      uint8_t* row = first + size_t(y) * size_t(pitch_);
      if (bytes < 16) {
        std::memcpy(row, pattern, bytes);
        continue;
      }
      uint8_t* const end = row + bytes;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row), v);
      auto* p = reinterpret_cast<__m128i*>((reinterpret_cast<uintptr_t>(row) + 16) & ~uintptr_t{15});
      for (; reinterpret_cast<uint8_t*>(p + 4) <= end; p += 4) {
        _mm_store_si128(p, v);
        _mm_store_si128(p + 1, v);
        _mm_store_si128(p + 2, v);
        _mm_store_si128(p + 3, v);
      }
      for (; reinterpret_cast<uint8_t*>(p + 1) <= end; p++) _mm_store_si128(p, v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
    }
    return;
  }
#endif
  if (mix_ == 0) {
    // One screen row of the colour, made once per colour and copied into
    // every row.
    const size_t rowBytes = size_t(pitch_) / n * n;
    // It is rebuilt only when the colour or the row size changes. Each doubling copies what is
    // already there, so 3 bytes become 6, then 12, and so on.
    if (rowScratch_.size() != rowBytes || scratchColor_ != color) {
      rowScratch_.resize(rowBytes);
      std::memcpy(rowScratch_.data(), &color, n);
      for (size_t done = n; done < rowBytes; done *= 2)
        std::memcpy(&rowScratch_[done], rowScratch_.data(), std::min(done, rowBytes - done));
      scratchColor_ = color;
    }
    for (int64_t y = t; y <= b; y++)
      std::memcpy(first + size_t(y) * size_t(pitch_), rowScratch_.data(), bytes);
    return;
  }
  // Other mixes read, mix and write back each pixel.
  for (int64_t y = t; y <= b; y++) {
    uint8_t* row = first + size_t(y) * size_t(pitch_);
    for (size_t x = 0; x < bytes; x += n) {
      uint32_t v = 0;
      std::memcpy(&v, row + x, n);
      v = mixed(v, color, mix_);
      std::memcpy(row + x, &v, n);
    }
  }
}

void Engine::bitBlt(int32_t left, int32_t top, int32_t width, int32_t height, int32_t dstLeft,
                    int32_t dstTop, int32_t op) {
  count(kBitBlt);
  // Both rectangles lie in the active buffer and must fit whole; otherwise nothing is copied.
  if (width <= 0 || height <= 0 || left < 0 || top < 0 || dstLeft < 0 || dstTop < 0 ||
      int64_t(left) + width > pixelsPerLine() || int64_t(dstLeft) + width > pixelsPerLine() ||
      int64_t(top) + height > linesFromOrigin() || int64_t(dstTop) + height > linesFromOrigin()) {
    return;
  }
  const int n = bytesOf(bits_);
  uint8_t* base = memory_.data() + activeOffset_;
  const size_t rowBytes = size_t(width) * size_t(n);
  // Mixed copies first take each source row into `line`, so overlap within a row cannot feed back
  // written pixels.
  std::vector<uint8_t> line(op == 0 ? 0 : rowBytes);
  // Rows in the order that never reads a row already written.
  const bool up = dstTop > top;
  for (int32_t i = 0; i < height; i++) {
    // When the destination lies below, rows go bottom up. With top 10, dstTop 12 and height 5, row
    // 14 is read before row 16 is written, and row 12 only after row 14.
    const int32_t k = up ? height - 1 - i : i;
    const uint8_t* src = base + size_t(top + k) * size_t(pitch_) + size_t(left) * size_t(n);
    uint8_t* dst = base + size_t(dstTop + k) * size_t(pitch_) + size_t(dstLeft) * size_t(n);
    if (op == 0) {
      // memmove handles sideways overlap within a row.
      std::memmove(dst, src, rowBytes);
      continue;
    }
    std::memcpy(line.data(), src, rowBytes);
    for (size_t x = 0; x < size_t(width); x++) {
      uint32_t d = 0, s = 0;
      std::memcpy(&d, dst + x * size_t(n), size_t(n));
      std::memcpy(&s, line.data() + x * size_t(n), size_t(n));
      d = mixed(d, s, op);
      std::memcpy(dst + x * size_t(n), &d, size_t(n));
    }
  }
}

void Engine::transBlt(int32_t left, int32_t top, int32_t width, int32_t height, int32_t dstLeft,
                      int32_t dstTop, uint32_t key, bool sourceKey) {
  count(sourceKey ? kSrcTransBlt : kDstTransBlt);
  if (width <= 0 || height <= 0 || left < 0 || top < 0 || dstLeft < 0 || dstTop < 0 ||
      int64_t(left) + width > pixelsPerLine() || int64_t(dstLeft) + width > pixelsPerLine() ||
      int64_t(top) + height > linesFromOrigin() || int64_t(dstTop) + height > linesFromOrigin()) {
    return;
  }
  const size_t n = size_t(bytesOf(bits_));
  // The key is cut to the pixel size, so at 2 bytes only its low 16 bits count.
  const uint32_t mask = n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1;
  key &= mask;
  uint8_t* base = memory_.data() + activeOffset_;
  const size_t rowBytes = size_t(width) * n;
  std::vector<uint8_t> line(rowBytes);
  const bool up = dstTop > top;
  for (int32_t i = 0; i < height; i++) {
    const int32_t k = up ? height - 1 - i : i;
    std::memcpy(line.data(), base + size_t(top + k) * size_t(pitch_) + size_t(left) * n, rowBytes);
    uint8_t* dst = base + size_t(dstTop + k) * size_t(pitch_) + size_t(dstLeft) * n;
    for (size_t x = 0; x < size_t(width); x++) {
      uint32_t sv = 0, dv = 0;
      std::memcpy(&sv, line.data() + x * n, n);
      std::memcpy(&dv, dst + x * n, n);
      // A source key skips source pixels equal to it. A destination key writes only where the
      // destination equals it.
      if (sourceKey ? sv == key : dv != key) continue;
      std::memcpy(dst + x * n, &sv, n);
    }
  }
}

void Engine::bitBltLin(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                       int32_t dstLeft, int32_t dstTop, int32_t op) {
  count(kBitBltLin);
  // Only the low two bits of op are kept, giving one of the four mixes.
  linearCopy(srcOffset, srcPitch, width, height, dstLeft, dstTop, op & 3, 0);
}

void Engine::transBltLin(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                         int32_t dstLeft, int32_t dstTop, uint32_t key, bool sourceKey) {
  count(sourceKey ? kSrcTransBltLin : kDstTransBltLin);
  // The negative codes tell linearCopy to use a key: -1 for a source key, -2 for a destination
  // key.
  linearCopy(srcOffset, srcPitch, width, height, dstLeft, dstTop, sourceKey ? -1 : -2, key);
}

void Engine::linearCopy(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                        int32_t dstLeft, int32_t dstTop, int32_t op, uint32_t key) {
  const int64_t n = bytesOf(bits_);
  // The source is an absolute offset in video memory, not relative to the active buffer. Its last
  // row must end inside memory: offset 0, pitch 100, height 3 and 80-byte rows need 280 bytes.
  if (width <= 0 || height <= 0 || srcPitch <= 0 || dstLeft < 0 || dstTop < 0 ||
      int64_t(width) * n > srcPitch || int64_t(dstLeft) + width > pixelsPerLine() ||
      int64_t(dstTop) + height > linesFromOrigin() ||
      uint64_t(srcOffset) + uint64_t(height - 1) * uint64_t(srcPitch) + uint64_t(width * n) >
          memory_.size()) {
    return;
  }
  const size_t rowBytes = size_t(width * n);
  // The source first, whole: it may overlap the destination.
  std::vector<uint8_t> source(rowBytes * size_t(height));
  for (int32_t i = 0; i < height; i++)
    std::memcpy(&source[rowBytes * size_t(i)], &memory_[srcOffset + size_t(i) * size_t(srcPitch)],
                rowBytes);
  // The key is masked to the pixel size, as in transBlt.
  key &= n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1;
  for (int32_t i = 0; i < height; i++) {
    uint8_t* dst = memory_.data() + activeOffset_ + size_t(dstTop + i) * size_t(pitch_) +
                   size_t(dstLeft * n);
    const uint8_t* src = &source[rowBytes * size_t(i)];
    // Mix 0 is a plain copy; negative codes use keys and copy the source pixel unchanged.
    if (op == 0) {
      std::memcpy(dst, src, rowBytes);
      continue;
    }
    for (size_t x = 0; x < rowBytes; x += size_t(n)) {
      uint32_t sv = 0, dv = 0;
      std::memcpy(&sv, src + x, size_t(n));
      std::memcpy(&dv, dst + x, size_t(n));
      if (op == -1 && sv == key) continue;
      if (op == -2 && dv != key) continue;
      const uint32_t v = op < 0 ? sv : mixed(dv, sv, op);
      std::memcpy(dst + x, &v, size_t(n));
    }
  }
}

void Engine::present() {
  // Nothing is shown without a mode or memory, or when the display has no frame or a size other
  // than the mode's.
  if (width_ <= 0 || memory_.empty()) return;
  if (!displayFrame() || displayMode().width != width_ || displayMode().height != height_) return;
  if (bits_ == 8) {
    PaletteColor colors[256];
    // Each 4-byte entry goes to the display with bytes 2, 1 and 0 in that order.
    for (int i = 0; i < 256; i++) colors[i] = {palette_[i * 4 + 2], palette_[i * 4 + 1], palette_[i * 4]};
    // A palette change redoes the whole frame: only when it changed.
    static_assert(sizeof colors <= sizeof shownPalette_);
    // The palette is first sent after each mode set, because setVideoMode clears paletteShown_.
    if (!paletteShown_ || std::memcmp(colors, shownPalette_, sizeof colors) != 0) {
      paletteShown_ = true;
      std::memcpy(shownPalette_, colors, sizeof colors);
      setDisplayPalette(0, colors);
    }
  }
  const uint64_t bytes = uint64_t(pitch_) * uint64_t(height_);
  // A visible buffer that does not fit whole in memory is not shown.
  if (uint64_t(visibleOffset_) + bytes > memory_.size()) return;
  presentDisplayFrom(memory_.data() + visibleOffset_, pitch_, {0, 0, width_, height_});
}

}  // namespace platform::accel
