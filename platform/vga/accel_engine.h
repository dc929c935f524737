// The accelerator engine behind the accelerator driver file: one native
// service for every entry such a driver has, over emulated video memory.
// A driver file names these services by number; nothing in the file runs.
//
// Physical layout: the linear framebuffer at kLinearBase (the whole video
// memory), the banked window at kBankedBase (64 KB, one bank of video
// memory at a time), and I/O memory regions of up to 64 KB at kIoBase,
// kIoBase + 0x10000, ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::accel {

enum Service : uint32_t {
  kNone = 0,
  kInit,         // the driver's initialisation: succeeds
  kInitRefuses,  // an initialisation that refuses
  kPnpInit,      // plug-and-play initialisation: succeeds
  kPnpInitRefuses,
  kGetModeInfo,
  kSetVideoMode,
  kRestoreTextMode,
  kGetClosestPixelClock,
  kSetDisplayStart,
  kSetActiveBuffer,
  kSetVisibleBuffer,
  kGetDisplayStartStatus,
  kEnableStereoMode,
  kSetPaletteData,
  kSetGammaData,
  kSetBank,
  kSetCursor,
  kSetCursorPos,
  kSetCursorColor,
  kShowCursor,
  kWaitTillIdle,
  kEnableDirectAccess,
  kDisableDirectAccess,
  kSetMix,
  kSet8x8MonoPattern,
  kSet8x8ColorPattern,
  kUse8x8ColorPattern,
  kSetLineStipple,
  kSetLineStippleCount,
  kSetClipRect,
  kDrawScan,
  kDrawPattScan,
  kDrawColorPattScan,
  kDrawScanList,
  kDrawPattScanList,
  kDrawColorPattScanList,
  kDrawRect,
  kDrawPattRect,
  kDrawColorPattRect,
  kDrawLine,
  kDrawStippleLine,
  kDrawTrap,
  kDrawTri,
  kDrawQuad,
  kPutMonoImage,
  kBitBlt,
  kBitBltLin,
  kSrcTransBlt,
  kSrcTransBltLin,
  kDstTransBlt,
  kDstTransBltLin,
  kServiceEnd,
};

bool knownService(uint32_t service);
// The service that belongs at an entry offset of a driver header (the 1.0
// table, the 2.0 table and the two initialisations); kNone for an offset
// without one. An initialisation may also hold its refusing twin.
uint32_t serviceForEntry(uint32_t offset);
const char* serviceName(uint32_t service);

inline constexpr uint32_t kLinearBase = 0xE0000000u;
inline constexpr uint32_t kBankedBase = 0xA0000u;
inline constexpr uint32_t kIoBase = 0xFE000000u;
inline constexpr uint32_t kWindowBytes = 0x10000;

// A trapezoid as the drawing call takes it: rows from y on, edges in 16.16
// stepped by dx1 and dx2 a row; the call leaves it moved past its rows.
struct Trapezoid {
  int32_t y, count;
  int32_t x1, x2, dx1, dx2;
};

// A vertex of the triangle and quadrilateral calls: 16.16 x and y.
struct FixPoint {
  int32_t x, y;
};

class Engine {
 public:
  // Video memory of this many KB, cleared; forgets the mode and counts.
  void reset(uint32_t memoryKB);
  // The host pointer of a physical range, null outside the engine's.
  uint8_t* map(uint32_t base, uint32_t limit);

  // Services (results as a driver's: 0 success).
  int32_t setVideoMode(int32_t width, int32_t height, int32_t bits, int32_t bytesPerLine,
                       int32_t buffers, bool linear);
  void restoreTextMode();
  uint32_t closestPixelClock(uint32_t clock, uint32_t maxClock);
  void setPalette(const uint8_t* entries, int32_t count, int32_t first);
  void setBank(int32_t bank);

  // Buffers and drawing, on the mode set last (active buffer: the one
  // drawing goes to; visible: the one shown).
  // Stereo: buffer p of an eye (0x8000 the right) is buffer 2p or 2p + 1.
  void enableStereo(bool on) {
    count(kEnableStereoMode);
    stereo_ = on;
  }
  bool stereo() const { return stereo_; }
  void setActiveBuffer(int32_t index);
  void setVisibleBuffer(int32_t index, bool waitRetrace);
  int32_t displayStartStatus();
  uint32_t activeOffset() const { return activeOffset_; }
  // Mixes: 0 replace, 1 AND, 2 OR, 3 XOR (blits take the same codes).
  // The background mix draws the clear bits of a mono pattern; 4 leaves
  // them alone.
  void setMix(int32_t foreground, int32_t background = 4);
  // 8x8 patterns, anchored at the buffer's top left: a mono one (bit 7 the
  // leftmost) drawn in the foreground and background colours with their
  // mixes, and colour ones (8 slots of 64 pixel values) copied in as they are.
  void set8x8MonoPattern(const uint8_t* rows);
  void set8x8ColorPattern(int32_t index, const uint32_t* pixels);
  void use8x8ColorPattern(int32_t index);
  void drawPattScan(uint32_t fg, uint32_t bg, int32_t y, int32_t x1, int32_t x2);
  void drawPattScanList(uint32_t fg, uint32_t bg, int32_t y, int32_t length, const uint16_t* pairs);
  void drawPattRect(uint32_t fg, uint32_t bg, int32_t left, int32_t top, int32_t width,
                    int32_t height);
  void drawColorPattScan(int32_t y, int32_t x1, int32_t x2);
  void drawColorPattScanList(int32_t y, int32_t length, const uint16_t* pairs);
  void drawColorPattRect(int32_t left, int32_t top, int32_t width, int32_t height);
  const uint8_t* monoPattern() const { return monoPattern_; }
  void setClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);  // inclusive
  void drawRect(uint32_t color, int32_t left, int32_t top, int32_t width, int32_t height);
  // A row from x1 to x2 (exclusive, either order); a list of such rows, one
  // a line down from y.
  void drawScan(uint32_t color, int32_t y, int32_t x1, int32_t x2);
  void drawScanList(uint32_t color, int32_t y, int32_t length, const uint16_t* pairs);
  void drawTrap(uint32_t color, Trapezoid& t);
  // A triangle or quadrilateral, its vertices moved by the 16.16 offsets,
  // filled under the mix and the clip rectangle. Rows are top-inclusive and
  // bottom-exclusive, columns left-inclusive and right-exclusive after
  // rounding half up; the bands between vertex rows are stepped as the
  // graphics library's software renderer steps them, so both fill the same
  // pixels. The quadrilateral's vertices go round its outline.
  void drawTri(uint32_t color, const FixPoint& v1, const FixPoint& v2, const FixPoint& v3,
               int32_t xOffset, int32_t yOffset);
  void drawQuad(uint32_t color, const FixPoint& v1, const FixPoint& v2, const FixPoint& v3,
                const FixPoint& v4, int32_t xOffset, int32_t yOffset);
  // A line between 16.16 end points, each pixel mixed in; ties of the
  // decision term step the minor axis under every mix but replace.
  void drawLine(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The set bits (first bit the leftmost) of rows of byteWidth bytes, the
  // image's top left at (x, y): only the part from column srcX and row srcY
  // on, width by height pixels of it.
  // A stippled line: the 16-bit stipple from bit (count & 15) on, one bit a
  // pixel walked from the left end, reloaded whole once it runs out; set
  // bits replace. The count advances by the pixels walked.
  void setLineStipple(uint32_t stipple) {
    count(kSetLineStipple);
    stipple_ = stipple & 0xFFFF;
  }
  void setLineStippleCount(uint32_t n) {
    count(kSetLineStippleCount);
    stippleCount_ = n;
  }
  uint32_t lineStippleCount() const { return stippleCount_; }
  void drawStippleLine(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void putMonoImage(uint32_t color, int32_t x, int32_t y, int32_t byteWidth, const uint8_t* image,
                    int32_t srcX, int32_t srcY, int32_t width, int32_t height);
  void bitBlt(int32_t left, int32_t top, int32_t width, int32_t height, int32_t dstLeft,
              int32_t dstTop, int32_t op);
  // A copy that leaves out the source pixels equal to the key (source
  // key), or writes only over destination pixels equal to it.
  void transBlt(int32_t left, int32_t top, int32_t width, int32_t height, int32_t dstLeft,
                int32_t dstTop, uint32_t key, bool sourceKey);
  // Copies from anywhere in video memory: rows of srcPitch bytes from byte
  // srcOffset, width by height pixels, to the active buffer; op as bitBlt,
  // or a source or destination key as transBlt. Nothing is drawn unless
  // both areas lie whole in video memory.
  void bitBltLin(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                 int32_t dstLeft, int32_t dstTop, int32_t op);
  void transBltLin(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                   int32_t dstLeft, int32_t dstTop, uint32_t key, bool sourceKey);
  void setCursorColor(uint8_t red, uint8_t green, uint8_t blue) {
    count(kSetCursorColor);
    cursorColor_[0] = red;
    cursorColor_[1] = green;
    cursorColor_[2] = blue;
  }
  const uint8_t* cursorColor() const { return cursorColor_; }
  // Shows the visible buffer on the display.
  void present();

  std::vector<uint8_t>& memory() { return memory_; }
  int32_t bank() const { return bank_; }
  const uint8_t* palette() const { return palette_; }
  int32_t modeWidth() const { return width_; }

  // Calls of each service so far (tests).
  uint32_t calls(uint32_t service) const {
    return service < kServiceEnd ? calls_[service] : 0;
  }
  void count(uint32_t service) {
    if (service < kServiceEnd) calls_[service]++;
  }

  // What the platform reports: a virtual linear framebuffer over the
  // banked window can be made; the system runs in safe mode (the save of
  // video memory is wanted).
  bool virtualFramebuffer = true;
  bool safeMode = false;

 private:
  void syncWindow();
  void fillBox(uint32_t color, int32_t left, int32_t top, int32_t width, int32_t height);
  // Fills between two vertex chains that start at the shape's top vertex:
  // chain a over its first count vertices, chain b until it turns upwards.
  void fillChains(uint32_t color, const FixPoint* a, int32_t count, const FixPoint* b,
                  int32_t lengthB, int32_t xOffset, int32_t yOffset);
  // The pixels drawing may touch: the clip rectangle within the active
  // buffer's rows of video memory (inclusive), and the bytes of a pixel.
  struct Area {
    int64_t left, top, right, bottom;
    int32_t bytes;
  };
  Area drawArea() const;
  // One pixel mixed in, inside the area only.
  void plot(const Area& area, uint32_t color, int64_t x, int64_t y, bool replace = false);
  // The linear blits: op 0-3, or key (op -1 source key, -2 destination).
  void linearCopy(uint32_t srcOffset, int32_t srcPitch, int32_t width, int32_t height,
                  int32_t dstLeft, int32_t dstTop, int32_t op, uint32_t key);
  uint64_t bufferOffset(int32_t index) const;
  // Lines of video memory from the active buffer's origin (offscreen
  // memory lies below the buffers).
  int64_t linesFromOrigin() const;
  // Pixels in a line of video memory in the mode set; none without a mode
  // (before the first, or back in text mode), so that nothing is drawn.
  int64_t pixelsPerLine() const;
  std::vector<uint8_t> memory_;
  uint8_t window_[kWindowBytes] = {};
  uint8_t io_[4][kWindowBytes] = {};
  int32_t bank_ = -1;  // the bank in the window, -1 none
  int32_t width_ = 0, height_ = 0, bits_ = 0, pitch_ = 0;
  uint32_t activeOffset_ = 0, visibleOffset_ = 0;
  int32_t mix_ = 0;
  uint32_t stipple_ = 0, stippleCount_ = 0;
  int32_t backMix_ = 4;
  uint8_t monoPattern_[8] = {};
  uint32_t colorPatterns_[8][64] = {};
  int32_t colorPattern_ = 0;
  // A box of a pattern: the mono one in fg and bg, or the colour one in use.
  void patternBox(bool color, uint32_t fg, uint32_t bg, int32_t left, int32_t top, int32_t width,
                  int32_t height);
  bool stereo_ = false;
  uint8_t cursorColor_[3] = {};
  std::vector<uint8_t> rowScratch_;  // a row of scratchColor_
  uint32_t scratchColor_ = 0;
  int32_t clip_[4] = {0, 0, -1, -1};
  uint8_t palette_[256 * 4] = {};
  uint8_t shownPalette_[256 * 4] = {};  // as last given to the display
  bool paletteShown_ = false;
  uint32_t calls_[kServiceEnd] = {};
};

Engine& engine();

}  // namespace platform::accel
