// The 8-bit raster kit: drawing on one-byte-per-pixel memory bitmaps through
// clipped views. Every operation that takes a view computes its clip (the
// view's inclusive rectangle intersected with the bitmap) first and returns
// one of the error codes below before it touches memory; coordinates are
// view-relative, so point (x, y) is bitmap point (x0 + x, y0 + y).
#pragma once

#include <cstddef>
#include <cstdint>

struct RasterBitmap {
  uint8_t* pixels = nullptr;
  int32_t maxX = -1;  // width - 1; the row stride is maxX + 1
  int32_t maxY = -1;  // height - 1
  int32_t user0 = 0;  // not read by the kit
  int32_t user1 = 0;
};

struct RasterView {
  RasterBitmap* bitmap = nullptr;
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive, bitmap coordinates

  // A panel's locked pixels as a bitmap and a view over all of it.
  static void Init(RasterBitmap* surface, RasterView* view);
  static void SetSurface(RasterBitmap* surface, uint8_t* pixels, int32_t width, int32_t height);
  static void SetViewport(RasterView* view, RasterBitmap* surface, int32_t width, int32_t height);
};

inline constexpr int32_t kRasterBadBitmap = -1;    // max x or max y negative
inline constexpr int32_t kRasterEmptyClip = -2;    // the clip holds no pixel
inline constexpr int32_t kRasterOutside = -3;      // point or shape wholly outside the clip
inline constexpr int32_t kRasterEmptyRect = -4;    // empty or clipped-away rectangle

// The clip in bitmap coordinates (inclusive).
struct RasterClip {
  int32_t left, top, right, bottom;
};
// 0 and the clip, or kRasterBadBitmap / kRasterEmptyClip.
int32_t rasterClipOf(const RasterView& view, RasterClip* clip);

// Scratch shared by operations that never run at the same time. The image
// decoders use the last kRasterRowScratch bytes; a run that passes the end of
// a row may spill into the slack after it.
inline constexpr size_t kRasterScratchSize = 6144;
inline constexpr size_t kRasterRowScratch = 4864;
inline constexpr size_t kRasterScratchSlack = 256;
uint8_t* rasterScratch();
uint8_t* rasterRowScratch();

// Pixels. RasterPutPixel returns the old value.
int32_t RasterPutPixel(const RasterView& view, int32_t x, int32_t y, uint8_t colour);
int32_t RasterGetPixel(const RasterView& view, int32_t x, int32_t y);

// Fills. The checker writes pixel (x, y) when x - left + bottom - y is even,
// left and bottom taken after clipping.
int32_t RasterClear(const RasterView& view, uint8_t colour);
int32_t RasterFillChecker(const RasterView& view, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t colour);

// Writes count pixels as row y (view-relative) from the view's left edge,
// clipped; rows outside the clip are dropped.
int32_t RasterPutRow(const RasterView& view, int32_t y, const uint8_t* pixels, int32_t count);

// Lines. Mode 0 (or negative) writes the colour value; 1 maps each pixel
// through the 256-byte table value points at; 2 and above calls the point
// routine value points at (RasterPointFn) with view-relative coordinates.
// Returns 2 when nothing lies inside the clip, 1 when clipped, else 0.
using RasterPointFn = void (*)(int32_t x, int32_t y);
int32_t RasterLine(const RasterView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t mode, intptr_t value);

// Midpoint ellipses; a zero radius draws the line across the box. Radii
// above 32767 or below 0 give kRasterEmptyRect.
int32_t RasterEllipse(const RasterView& view, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                      uint8_t colour);
int32_t RasterFillEllipse(const RasterView& view, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                          uint8_t colour);

// Copies the source's clip so that its point (x, y) lands on destination
// point (dx, dy), limited to the destination clip; fill 0..255 fills that
// area instead. kRasterOutside when the areas do not meet.
int32_t RasterBlit(const RasterView& source, int32_t x, int32_t y, const RasterView& destination,
                   int32_t dx, int32_t dy, int32_t fill);

// Moves the clip's contents by (dx, dy). With wrap, the contents re-enter on
// the other side through a snapshot in buffer (w * h bytes): without a
// buffer the call returns w * h, and a smaller buffer gives kRasterEmptyRect.
// Without wrap the uncovered area is filled with colour.
int32_t RasterScroll(const RasterView& view, int32_t dx, int32_t dy, bool wrap, uint8_t colour,
                     uint8_t* buffer, size_t bufferSize);

// Copies up to count pixels from source to destination in the order of a
// maximal-length shift register over the smaller of the two views (at most
// 768 rows). State 0 starts; the result is the next call's state and is 1
// once every pixel has been visited. Negative: an error code.
int32_t RasterDissolve(const RasterView& source, const RasterView& destination, int32_t count,
                       int32_t state);

// Distinct pixel values of the view's clip, rows top to bottom and each row
// right to left; each new value is listed (when list is given, 256 words).
int32_t RasterCountColours(const RasterView& view, int32_t* list);

// Driver hooks: 0 returns the driver's name (a const char*), 5 waits for the
// next vertical retrace, 8 reads palette entry a into the 3 bytes at b, 9
// writes entry a from the 3 bytes at b. Unset hooks are skipped.
using RasterHook = intptr_t (*)(intptr_t a, intptr_t b);
inline constexpr int kRasterHookCount = 13;
void RasterSetDriverHooks(const RasterHook hooks[kRasterHookCount]);
// Copies the name hook 0 of the table returns into the 13-byte name buffer
// ("MCGA.DLL" until then) and returns the buffer.
const char* RasterDriverName(const RasterHook hooks[kRasterHookCount]);

// Fades the palette entries the bitmap uses towards target, one step per
// entry of the largest component difference, waiting retraces per step.
void PaletteFadeTo(const RasterBitmap& bitmap, const uint8_t target[768], int32_t retraces);

// The kit font: height at byte 8, from byte 16 a table of 256 offsets from
// the font's start to each glyph (a 32-bit width, then width * height
// bytes). Fonts are built by the program.
int32_t KitFontHeight(const uint8_t* font);
const uint8_t* KitFontGlyph(const uint8_t* font, uint8_t code);
// Returns the glyph width. With a table each pixel is translated and kept
// unless it becomes 0xFF.
int32_t KitDrawChar(const RasterView& view, int32_t x, int32_t y, const uint8_t* font,
                    uint8_t code, const uint8_t* table);
int32_t KitDrawString(const RasterView& view, int32_t x, int32_t y, const uint8_t* font,
                      const char* text, const uint8_t* table);

// Resets the kit's static state (tables, hooks, name) for tests.
void rasterKitReset();
