// Render entries of the planar 16-colour and the unchained 256-colour (mode
// X) VGA display DCs. Video memory is reached only through the adapter's
// window, so the latches, map mask and graphics-controller functions act as
// on the hardware; everything not here is the portable set built on these
// pixel, scanline and span entries.
#include <algorithm>
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/common_driver.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/drivers/sw_render.h"
#include "frontend/gfx/drivers/vga/vga_display.h"
#include "frontend/gfx/drivers/vga/vga_drivers.h"
#include "frontend/gfx/drivers/vga/vga_ports.h"

// Declared here and installed by portableBase after the portable entries, so that the VGA pixel,
// scanline and fill entries set by the callers can replace what it installs.
void ZVG_installLowDepthRenderer(ZVGDC* dc);

namespace {

// Writes a graphics-controller register as one word to 0x3CE, with the index in the low byte and
// the value in the high byte. The indexes used below are 0 set/reset, 1 enable set/reset, 3
// function select (the logical operation sits in bits 3-4), 4 read map select, 5 mode, 7 colour
// don't care and 8 bit mask.
inline void gc(uint8_t index, uint8_t value) { VGA_outpw(0x3CE, uint16_t(value << 8 | index)); }
// Mode X keeps the sequencer index at the map mask.
inline void mapMask(uint8_t mask) { VGA_outp(0x3C5, mask); }
// Sets the sequencer map mask together with its index (2), for the planar paths, which cannot
// count on the sequencer index already pointing at the map mask.
inline void seqMapMask(uint8_t mask) { VGA_outpw(0x3C4, uint16_t(mask << 8 | 2)); }

// Gives the byte offset of the DC's page inside the adapter window: the distance from the video
// base to the DC's surface, or 0 when there is no base. Every offset below starts from it, so
// changing the surface pointer changes the page that is drawn to.
uint32_t pageOf(const ZVGDC* dc) {
  const uint8_t* base = VGA_videoBase();
  return base ? uint32_t(static_cast<const uint8_t*>(dc->surface) - base) : 0;
}

// Applies a write mode in the CPU, numbered as the controller's function select: 1 is AND, 2 is
// OR, 3 is XOR, and any other value makes src replace dst.
inline uint8_t combine(uint8_t dst, uint8_t src, int32_t op) {
  switch (op) {
    case 1: return dst & src;
    case 2: return dst | src;
    case 3: return dst ^ src;
    default: return src;
  }
}

// Puts back the planar defaults after a routine changed them: no set/reset, replace, write and
// read mode 0, all planes compared, all bits writable. The mode X paths put back mode 0x40
// themselves instead.
void restoreGCDefaults() {
  gc(0, 0);
  gc(1, 0);
  gc(3, 0);
  gc(5, 0);
  gc(7, 0x0F);
  gc(8, 0xFF);
}

// ---- mode X ----

inline uint32_t xOffset(const ZVGDC* dc, int32_t x, int32_t y) {
  // In mode X four pixels share each byte address, one per plane, and a row is 80 bytes. For
  // example x = 13, y = 2 gives offset 2 * 80 + 3 = 163 in plane 13 & 3 = 1.
  return pageOf(dc) + uint32_t(y) * 80 + uint32_t(x >> 2);
}

ZVGColor xGetPixel(int32_t x, int32_t y) {
  // A read returns only the plane chosen by read map select, so the pixel's plane is selected
  // first.
  gc(4, uint8_t(x & 3));
  return VGA_readMem(xOffset(&ZVG_dc, x, y));
}

void xPutPixel(int32_t x, int32_t y) {
  const uint32_t o = xOffset(&ZVG_dc, x, y);
  const uint8_t c = uint8_t(ZVG_dc.colorPixel);
  mapMask(uint8_t(1 << (x & 3)));
  // Replace writes straight through. Other write modes read the pixel back from its plane and
  // combine in the CPU, because the map mask alone cannot apply a logical operation.
  if (ZVG_dc.writeMode == 0) {
    VGA_writeMem(o, c);
  } else {
    gc(4, uint8_t(x & 3));
    VGA_writeMem(o, combine(VGA_readMem(o), c, ZVG_dc.writeMode));
  }
}

void xPutPixelRGB(int32_t x, int32_t y) {
  // Draws a true colour by setting the current colour to the dither index for this position and
  // drawing through the indexed pixel entry. The saved colour must be put back afterwards, or
  // later drawing would use the dither index.
  const ZVGColor saved = ZVG_dc.color;
  ZVG_dc.r.setColor(ZVG_vgaDitherIndex(saved, x, y));
  ZVG_dc.r.putPixel(x, y);
  ZVG_dc.r.setColor(saved);
}

void xGetScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  auto* out = static_cast<uint8_t*>(buffer);
  // Works one plane at a time, so read map select changes at most four times per row rather than
  // once per pixel.
  for (int32_t p = 0; p < 4; p++) {
    // Finds the first x at or after x1 that lies in plane p. With x1 = 5 this gives 8 for plane 0
    // and 5 for plane 1; a plane with no pixel before x2 is skipped.
    int32_t x = x1 + ((p - x1) & 3);
    if (x >= x2) continue;
    gc(4, uint8_t(p));
    // The buffer byte is the destination of combine and the screen pixel is the source, so op 0
    // copies the screen.
    for (; x < x2; x += 4) out[x - x1] = combine(out[x - x1], VGA_readMem(xOffset(dc, x, y)), op);
  }
}

void xPutScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t, int32_t op) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (int32_t p = 0; p < 4; p++) {
    int32_t x = x1 + ((p - x1) & 3);
    if (x >= x2) continue;
    mapMask(uint8_t(1 << p));
    // Read map select is needed only when the old pixel has to be read back for a logical
    // operation.
    if (op) gc(4, uint8_t(p));
    for (; x < x2; x += 4) {
      const uint32_t o = xOffset(dc, x, y);
      VGA_writeMem(o, op ? combine(VGA_readMem(o), in[x - x1], op) : in[x - x1]);
    }
  }
  mapMask(0x0F);
}

// Copies a row with a colour key. With DstKey, each screen pixel equal to the key takes the source
// pixel, which needs the plane selected for reading; otherwise source pixels equal to the key are
// skipped.
template <bool DstKey>
void xPutKeyScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, const void* src, ZVGColor key) {
  const auto* in = static_cast<const uint8_t*>(src);
  const uint8_t k = uint8_t(key);
  for (int32_t p = 0; p < 4; p++) {
    int32_t x = x1 + ((p - x1) & 3);
    if (x >= x2) continue;
    mapMask(uint8_t(1 << p));
    if (DstKey) gc(4, uint8_t(p));
    for (; x < x2; x += 4) {
      const uint32_t o = xOffset(dc, x, y);
      if (DstKey ? VGA_readMem(o) == k : in[x - x1] != k) VGA_writeMem(o, in[x - x1]);
    }
  }
  mapMask(0x0F);
}

// These are plane masks for a row's partial end bytes. kLeftMask, indexed by x1 & 3, enables the
// planes from x1 to the end of its byte; kRightMask, indexed by (x2 - 1) & 3, enables those from
// the byte's start to the last pixel.
constexpr uint8_t kLeftMask[4] = {0x0F, 0x0E, 0x0C, 0x08};
constexpr uint8_t kRightMask[4] = {0x01, 0x03, 0x07, 0x0F};

// One row x1..x2-1 in the current colour; with a write mode other than
// replace the caller has set up the logical operation and each byte is
// read first to load the latches.
void xSolidRow(uint32_t row, int32_t x1, int32_t x2, uint8_t c, bool op) {
  // For x1 = 5, x2 = 14: lm = 0x0E covers x 5-7 in byte 1, byte 2 is whole, and rm = 0x03 covers x
  // 12-13 in byte 3. For x1 = 5, x2 = 7 the span stays in one byte and gets 0x0E & 0x07 = 0x06,
  // planes 1 and 2.
  const uint8_t lm = kLeftMask[x1 & 3], rm = kRightMask[(x2 - 1) & 3];
  const uint32_t first = uint32_t(x1 >> 2), last = uint32_t((x2 - 1) >> 2);
  auto put = [&](uint32_t o) {
    // The dummy read loads the four latches, so the controller can combine the written colour with
    // the old pixels.
    if (op) VGA_readMem(o);
    VGA_writeMem(o, c);
  };
  if (first == last) {
    mapMask(lm & rm);
    put(row + first);
  } else {
    mapMask(lm);
    put(row + first);
    mapMask(0x0F);
    for (uint32_t o = first + 1; o < last; o++) put(row + o);
    mapMask(rm);
    put(row + last);
  }
  mapMask(0x0F);
}

// Sets function select from the write mode, the mode register to 0x40 plus the read-mode-1 bit,
// and colour don't care to 0; each write then combines the colour with the latches loaded by the
// read before it. Every set-up must be followed by xLogicalRestore.
void xLogicalSetUp(int32_t wm) {
  gc(3, uint8_t(wm << 3));
  gc(5, 0x48);
  gc(7, 0x00);
}
void xLogicalRestore() {
  gc(5, 0x40);
  gc(7, 0x0F);
  gc(3, 0x00);
}

// Fills the span x1..x2-1; the ends may come in either order, and equal ends draw nothing.
// Patterned pens go to the generic span routine, while solid spans are written a byte at a time
// with the map mask choosing the planes.
void xScanLine(int32_t y, int32_t x1, int32_t x2) {
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  if (ZVG_dc.penStyle != 0) {
    ZVG_scanLineGeneric(y, x1, x2);
    return;
  }
  const int32_t wm = ZVG_dc.writeMode;
  if (wm) xLogicalSetUp(wm);
  xSolidRow(pageOf(&ZVG_dc) + uint32_t(y) * 80, x1, x2, uint8_t(ZVG_dc.colorPixel), wm != 0);
  if (wm) xLogicalRestore();
}

void xFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right <= left || bottom <= top) return;
  // Patterned pens and logical write modes go row by row through the active span entry. Otherwise
  // each row goes straight to xSolidRow in replace mode.
  if (ZVG_dc.writeMode != 0 || ZVG_dc.penStyle != 0) {
    for (int32_t y = top; y < bottom; y++) ZVG_dc.r.active.scanLine(y, left, right);
    return;
  }
  const uint32_t page = pageOf(&ZVG_dc);
  const uint8_t c = uint8_t(ZVG_dc.colorPixel);
  for (int32_t y = top; y < bottom; y++) xSolidRow(page + uint32_t(y) * 80, left, right, c, false);
}

// One span per row from y down.
void spanList(int32_t y, int32_t count, const uint16_t* pairs) {
  for (int32_t i = 0; i < count; i++) ZVG_dc.r.active.scanLine(y + i, pairs[2 * i], pairs[2 * i + 1]);
}

// ---- planar ----

inline uint32_t pOffset(const ZVGDC* dc, int32_t x, int32_t y) {
  // In planar modes eight pixels share a byte, with the leftmost in bit 7, and each of the four
  // planes has bytesPerLine bytes per row.
  return pageOf(dc) + uint32_t(y) * uint32_t(dc->bytesPerLine) + uint32_t(x >> 3);
}

// Builds the 4-bit colour from the pixel's bit in each plane, plane p giving bit p. Each plane
// needs its own read map select.
ZVGColor pGetPixel(int32_t x, int32_t y) {
  const uint32_t o = pOffset(&ZVG_dc, x, y);
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  ZVGColor c = 0;
  for (int32_t p = 3; p >= 0; p--) {
    gc(4, uint8_t(p));
    if (VGA_readMem(o) & bit) c |= 1u << p;
  }
  return c;
}

// Writes one pixel in write mode 2. The bit mask limits the write to the pixel's bit, and the
// dummy read loads the latches so the other seven pixels of the byte are written back unchanged;
// the low four bits of color go to the four planes.
void pWritePixel(uint32_t o, int32_t x, uint8_t color) {
  gc(8, uint8_t(0x80 >> (x & 7)));
  VGA_readMem(o);
  VGA_writeMem(o, color);
}

void pPutPixel(int32_t x, int32_t y) {
  gc(5, 0x02);
  gc(3, uint8_t(ZVG_dc.writeMode << 3));
  pWritePixel(pOffset(&ZVG_dc, x, y), x, uint8_t(ZVG_dc.colorPixel & 15));
  gc(8, 0xFF);
  gc(5, 0x00);
  gc(3, 0x00);
}

// Scanline buffers are rows of the library's 4-bit memory DCs: the pixel
// at an even x in the low nibble.
inline uint8_t nibbleAt(const uint8_t* buf, int32_t i) {
  // For example, i = 3 reads the high nibble of buf[1].
  return (i & 1) ? buf[i >> 1] >> 4 : buf[i >> 1] & 0x0F;
}
inline void setNibble(uint8_t* buf, int32_t i, uint8_t v, int32_t op) {
  uint8_t& b = buf[i >> 1];
  const int shift = (i & 1) ? 4 : 0;
  const uint8_t old = uint8_t((b >> shift) & 0x0F);
  // Only the addressed nibble changes, to combine(old, v, op); the other nibble of the byte keeps
  // its value.
  b = uint8_t((b & ~(0x0F << shift)) | (combine(old, v, op) & 0x0F) << shift);
}

void pGetScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                  int32_t op) {
  auto* out = static_cast<uint8_t*>(buffer);
  // phase is 1 when the buffer row starts at an odd pixel, so pixel x lands at nibble phase + (x -
  // x1).
  const int32_t phase = bufferX & 1;
  // Each pass takes one byte column: its four plane bytes are read once and every pixel of
  // x1..x2-1 in that column is built from them. For x1 = 3, x2 = 13 the passes cover column 0 (x
  // 3-7) and column 1 (x 8-12).
  for (int32_t col = x1 >> 3; col <= (x2 - 1) >> 3; col++) {
    const uint32_t o = pageOf(dc) + uint32_t(y) * uint32_t(dc->bytesPerLine) + uint32_t(col);
    uint8_t planes[4];
    for (int32_t p = 3; p >= 0; p--) {
      gc(4, uint8_t(p));
      planes[p] = VGA_readMem(o);
    }
    for (int32_t x = std::max(x1, col * 8); x < std::min(x2, col * 8 + 8); x++) {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      uint8_t c = 0;
      for (int32_t p = 0; p < 4; p++)
        if (planes[p] & bit) c |= uint8_t(1 << p);
      setNibble(out, phase + (x - x1), c, op);
    }
  }
}

void pPutScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                  int32_t op) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int32_t phase = bufferX & 1;
  const uint32_t row = pageOf(dc) + uint32_t(y) * uint32_t(dc->bytesPerLine);
  int32_t x = x1;
  // Partial bytes pixel by pixel in write mode 2; whole bytes in replace
  // mode a plane at a time.
  auto single = [&](int32_t at) {
    gc(5, 0x02);
    gc(3, uint8_t(op << 3));
    pWritePixel(row + uint32_t(at >> 3), at, nibbleAt(in, phase + (at - x1)));
    gc(8, 0xFF);
    gc(5, 0x00);
    gc(3, 0x00);
  };
  // Sets write mode 0 and replace for the whole-byte path.
  gc(5, 0x00);
  gc(3, 0x00);
  while (x < x2) {
    // A byte-aligned run of eight pixels in replace mode goes out as four whole plane bytes: bit p
    // of pixel i's colour sets bit 0x80 >> i of planes[p]. Any other pixel goes out alone through
    // single, which restores mode 0 and replace, so the two paths can alternate.
    if ((x & 7) == 0 && x + 8 <= x2 && op == 0) {
      uint8_t planes[4] = {};
      for (int32_t i = 0; i < 8; i++) {
        const uint8_t c = nibbleAt(in, phase + (x + i - x1));
        for (int32_t p = 0; p < 4; p++)
          if (c & (1 << p)) planes[p] |= uint8_t(0x80 >> i);
      }
      for (int32_t p = 0; p < 4; p++) {
        seqMapMask(uint8_t(1 << p));
        VGA_writeMem(row + uint32_t(x >> 3), planes[p]);
      }
      seqMapMask(0x0F);
      x += 8;
    } else {
      single(x);
      x++;
    }
  }
}

// Every plane takes its bit from set/reset (enable 0x0F), so the byte the CPU writes does not
// matter. The bit mask chooses the pixels, and function select applies the write mode against the
// latches. The caller must then call restoreGCDefaults.
void pSolidSetUp(uint8_t color, int32_t wm) {
  gc(0, color);
  gc(5, 0x00);
  gc(1, 0x0F);
  gc(3, uint8_t(wm << 3));
}

void pSolidRow(uint32_t row, int32_t x1, int32_t x2) {
  // lm keeps the pixels from x1 to the end of its byte, and rm those from the start of the last
  // byte to x2 - 1. For x1 = 3, x2 = 13 this gives 0x1F for byte 0 and 0xF8 for byte 1; x1 = 3, x2
  // = 6 stays in one byte and gets 0x1F & 0xFC = 0x1C.
  const int32_t r = x2 - 1;
  const uint8_t lm = uint8_t(0xFF >> (x1 & 7));
  const uint8_t rm = uint8_t(0xFF << (7 - (r & 7)));
  const int32_t first = x1 >> 3, last = r >> 3;
  auto put = [&](int32_t col, uint8_t mask) {
    gc(8, mask);
    const uint32_t o = row + uint32_t(col);
    // The read comes first so the latches hold the old pixels: bits outside the mask keep them,
    // and logical operations combine with them.
    VGA_readMem(o);
    VGA_writeMem(o, 0xFF);
  };
  if (first == last) {
    put(first, lm & rm);
    return;
  }
  put(first, lm);
  if (last > first + 1) {
    gc(8, 0xFF);
    for (int32_t col = first + 1; col < last; col++) {
      const uint32_t o = row + uint32_t(col);
      VGA_readMem(o);
      VGA_writeMem(o, 0xFF);
    }
  }
  put(last, rm);
}

void pScanLine(int32_t y, int32_t x1, int32_t x2) {
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  if (ZVG_dc.penStyle != 0) {
    ZVG_scanLineGeneric(y, x1, x2);
    return;
  }
  pSolidSetUp(uint8_t(ZVG_dc.colorPixel & 15), ZVG_dc.writeMode);
  pSolidRow(pOffset(&ZVG_dc, 0, y), x1, x2);
  restoreGCDefaults();
}

// Unlike mode X, logical write modes stay on the direct path here, because set/reset against the
// latches applies them in hardware; only patterned pens go row by row.
void pFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right <= left || bottom <= top) return;
  if (ZVG_dc.penStyle != 0) {
    for (int32_t y = top; y < bottom; y++) ZVG_dc.r.active.scanLine(y, left, right);
    return;
  }
  pSolidSetUp(uint8_t(ZVG_dc.colorPixel & 15), ZVG_dc.writeMode);
  for (int32_t y = top; y < bottom; y++) pSolidRow(pOffset(&ZVG_dc, 0, y), left, right);
  restoreGCDefaults();
}

// Opens direct pixel access: write mode 2, with the current write mode as the function select,
// holds until pEndAccess restores the defaults.
void pBeginAccess(ZVGDC*) {
  gc(5, 0x02);
  gc(3, uint8_t(ZVG_dc.writeMode << 3));
}
void pEndAccess(ZVGDC*) { restoreGCDefaults(); }

// The planar save-under block: n, rows and the page offset as 16-bit
// words, then plane 3's rows, plane 2's, plane 1's and plane 0's.
int32_t pAreaSize(ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // An empty area gives the bare 18 bytes. n counts the byte columns touched: left = 1, right = 33
  // touches 5 columns, and 32 rows then need 5 * 32 * 4 + 18 = 658 bytes. The product runs in 64
  // bits and is capped at INT32_MAX.
  if (right <= left || bottom <= top) return 18;
  const int64_t n = (int64_t{right} - 1) / 8 - left / 8 + 1;
  return int32_t(std::min<int64_t>(n * (int64_t{bottom} - top) * 4 + 18, INT32_MAX));
}

void pSaveArea(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, void* block) {
  auto* out = static_cast<uint8_t*>(block);
  const int32_t n = right > left ? (right - 1) / 8 - left / 8 + 1 : 0;
  const int32_t rows = bottom > top && n > 0 ? bottom - top : 0;
  // This offset is relative to the page, with pageOf added on each access. It is stored in the
  // header, so pRestoreArea needs nothing but the block.
  const uint32_t offset = uint32_t(top) * uint32_t(dc->bytesPerLine) + uint32_t(left / 8);
  const uint16_t header[3] = {uint16_t(n), uint16_t(rows), uint16_t(offset)};
  for (int i = 0; i < 3; i++) {
    out[2 * i] = uint8_t(header[i]);
    out[2 * i + 1] = uint8_t(header[i] >> 8);
  }
  out += 6;
  // Read mode 0 makes each read return the plane chosen by read map select.
  gc(5, 0x00);
  for (int32_t p = 3; p >= 0; p--) {
    gc(4, uint8_t(p));
    for (int32_t r = 0; r < rows; r++)
      for (int32_t i = 0; i < n; i++)
        *out++ = VGA_readMem(pageOf(dc) + offset + uint32_t(r * dc->bytesPerLine + i));
  }
}

void pRestoreArea(ZVGDC* dc, const void* block) {
  const auto* in = static_cast<const uint8_t*>(block);
  const uint32_t n = uint32_t(in[0] | in[1] << 8), rows = uint32_t(in[2] | in[3] << 8);
  const uint32_t offset = uint32_t(in[4] | in[5] << 8);
  const uint32_t bpl = uint32_t(dc->bytesPerLine);
  // A block that would reach past the page is not put back.
  if (n == 0 || rows == 0 || n > bpl || uint64_t(offset) + (rows - 1) * uint64_t(bpl) + n >
                                             uint64_t(dc->deviceWords53[0]))
    return;
  in += 6;
  // Each plane's rows are written with only that plane enabled, in the same order as they were
  // saved, plane 3 down to plane 0.
  gc(5, 0x00);
  for (int32_t p = 3; p >= 0; p--) {
    seqMapMask(uint8_t(1 << p));
    for (uint32_t r = 0; r < rows; r++)
      for (uint32_t i = 0; i < n; i++) VGA_writeMem(pageOf(dc) + offset + r * bpl + i, *in++);
  }
  seqMapMask(0x0F);
}

void pCopyRect(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
               int32_t dstY, int32_t op) {
  const int32_t w = right - left, h = bottom - top;
  const bool overlap = dstX < right && left < dstX + w && dstY < bottom && top < dstY + h;
  const int32_t firstFull = (left + 7) & ~7, lastFull = right & ~7;
  // The latch copy needs replace mode, rectangles that do not overlap, the same bit position
  // within the byte at source and destination, and at least one whole byte column; otherwise the
  // software copy takes the whole rectangle. For left = 3, right = 30, columns 1-2 (x 8-23) go by
  // latch and the edges x 3-7 and 24-29 go by software.
  if (op != 0 || overlap || ((left ^ dstX) & 7) != 0 || lastFull <= firstFull) {
    ZVG_swCopyRect(dc, left, top, right, bottom, dstX, dstY, op);
    return;
  }
  // Whole bytes through the latches (write mode 1), the edges generically.
  const uint32_t bpl = uint32_t(dc->bytesPerLine), page = pageOf(dc);
  const int32_t shift = dstX - left;
  // In write mode 1 each read loads all four planes into the latches and each write stores them,
  // so four planes move per byte and the data byte is ignored. shift is a multiple of 8, so shift
  // >> 3 is the exact byte shift.
  gc(5, 0x01);
  seqMapMask(0x0F);
  for (int32_t y = 0; y < h; y++) {
    const uint32_t src = page + uint32_t(top + y) * bpl, dst = page + uint32_t(dstY + y) * bpl;
    for (int32_t col = firstFull >> 3; col < lastFull >> 3; col++) {
      VGA_readMem(src + uint32_t(col));
      VGA_writeMem(dst + uint32_t(col + (shift >> 3)), 0);
    }
  }
  // Switches back to write mode 0 before the edges, which the software copy draws through the
  // pixel entries.
  gc(5, 0x00);
  if (firstFull > left) ZVG_swCopyRect(dc, left, top, firstFull, bottom, dstX, dstY, 0);
  if (right > lastFull) ZVG_swCopyRect(dc, lastFull, top, right, bottom, lastFull + shift, dstY, 0);
}

// Entries every VGA planar or mode X vector starts from: the portable set
// over the pixel and scanline entries.
void portableBase(ZVGDC* dc) {
  // The portable entries go in first, and the callers then overwrite the pixel and scanline
  // entries, so this order must be kept.
  ZVG_swInstallEntries(dc);
  ZVGRenderVector& r = dc->r;
  r.setClipRect = ZVG_setClipRectDC;
  r.setWriteMode = ZVG_drvSetWriteMode;
  r.setPenStyle = ZVG_drvSetPenStyle;
  r.setLineStipple = ZVG_drvSetLineStipple;
  r.setLineStippleCount = ZVG_drvSetLineStippleCount;
  r.setPenBitmapPattern = ZVG_drvSetPenBitmapPattern;
  r.setPenPixmapPattern = ZVG_drvSetPenPixmapPattern;
  r.setColor = ZVG_drvSetColor;
  r.setBackColor = ZVG_drvSetBackColor;
  ZVG_setVariantSlot1(dc, ZVG_scanLineGeneric);
  ZVG_lowBlitVectors(dc);
  ZVG_installLowDepthRenderer(dc);
}

// Own span, fill and span-list entries in every table but the colour-mode
// one, which keeps the portable entries over the RGB pixel.
template <class Span, class Fill>
void ownFills(ZVGDC* dc, Span span, Fill fillRect) {
  for (int32_t t = 0; t < ZVG_VARIANT_COUNT; t++) {
    if (t == ZVG_VARIANT_RGB) continue;
    dc->r.variant[t].scanLine = span;
    dc->r.variant[t].fillRect = fillRect;
    dc->r.variant[t].scanList = spanList;
  }
  // active gets a copy of the solid table, so drawing starts with the VGA fill entries.
  dc->r.active = dc->r.variant[ZVG_VARIANT_SOLID];
}

}  // namespace

// Mode X supplies its own pixel, scanline and keyed scanline entries; keyed blits and trapezoids
// use the portable routines built on top of them.
void VGA_modeXVectors(ZVGDC* dc) {
  portableBase(dc);
  ZVGRenderVector& r = dc->r;
  r.getPixel = xGetPixel;
  r.putPixel = xPutPixel;
  r.putPixelRGB = xPutPixelRGB;
  r.getScanLine = xGetScanLine;
  r.putScanLine = xPutScanLine;
  r.putSrcTransScanLine = xPutKeyScanLine<false>;
  r.putDstTransScanLine = xPutKeyScanLine<true>;
  r.srcTransBlt = ZVG_swPutDCRowsSrcKey;
  r.dstTransBlt = ZVG_swPutDCRowsDstKey;
  r.cTrapezoid = ZVG_swScanC;
  r.rgbTrapezoid = ZVG_swScanRGB;
  ownFills(dc, xScanLine, xFillRect);
}

// Planar mode supplies its own pixel and scanline entries, the direct-access bracket, save-under
// blocks (which the cursor uses) and the latch copy.
void VGA_planarVectors(ZVGDC* dc) {
  portableBase(dc);
  ZVGRenderVector& r = dc->r;
  r.getPixel = pGetPixel;
  r.putPixel = pPutPixel;
  r.getScanLine = pGetScanLine;
  r.putScanLine = pPutScanLine;
  r.beginDirectAccess = pBeginAccess;
  r.endDirectAccess = pEndAccess;
  r.areaSize = pAreaSize;
  r.saveArea = pSaveArea;
  r.restoreArea = pRestoreArea;
  r.bitBltDC = pCopyRect;
  ownFills(dc, pScanLine, pFillRect);
}
