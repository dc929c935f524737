/*
 * Implements the three standard VGA drivers as one template, instantiated once per kind. detect
 * fills the mode rows for the kind's range of modes. init copies the mode record into the DC and
 * attaches the kind's shared, reference-counted display state. It then installs the render
 * vectors, sets the BIOS mode and reprograms the registers for the planar or mode X layout. The
 * mode tables are also exported, together with an ordered-dither index into a 6x6x6 colour cube
 * that starts at entry 20.
 */
#include "frontend/gfx/drivers/vga/vga_drivers.h"

#include <utility>

#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/vga/vga_display.h"
#include "frontend/gfx/drivers/vga/vga_ports.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/windc.h"

namespace {

// Indexed by library mode 0-10, with row 5 left empty. Mode 7 is BIOS mode 0x13 with four pages of
// 16000 bytes (80 x 200). Modes 8-10 are taller mode X variants with fewer pages: 80 x 240, 80 x
// 400 and 80 x 480 bytes.
constexpr ZVGVgaModeRecord kRecords[11] = {
    {319, 199, 4, 4, 15, 7, 40, 1200, 8192, 0x0D, {}},
    {639, 199, 4, 4, 15, 3, 80, 2400, 16384, 0x0E, {}},
    {639, 349, 4, 4, 15, 1, 80, 1371, 32768, 0x10, {}},
    {639, 399, 4, 4, 15, 1, 80, 1200, 32768, 0x10, {}},
    {639, 479, 4, 4, 15, 0, 80, 1000, 65536, 0x12, {}},
    {},
    {319, 199, 8, 1, 255, 0, 320, 1200, 65536, 0x13, {}},
    {319, 199, 8, 1, 255, 3, 80, 1200, 16000, 0x13, {}},
    {319, 239, 8, 1, 255, 2, 80, 1000, 19200, 0x13, {}},
    {319, 399, 8, 1, 255, 1, 80, 600, 32000, 0x13, {}},
    {319, 479, 8, 1, 255, 0, 80, 500, 38400, 0x13, {}},
};

// Rows for modes 7-10 in order, applied after BIOS mode 0x13. Each row is a misc output value and
// count CRTC (index, value) pairs.
constexpr ZVGModeXTable kModeX[4] = {
    {0x63, 2, {{0x14, 0x00}, {0x17, 0xE3}}},
    {0xE3, 10, {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC},
                {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}}},
    {0x63, 3, {{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}}},
    {0xE3, 10, {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x40}, {0x10, 0xEA}, {0x11, 0xAC},
                {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}}},
};

enum Kind { kVga4, kVgaX, kVga8 };
struct Family {
  int32_t firstMode, lastMode;
  int32_t recordBytes;
};
constexpr Family kFamilies[3] = {{0, 4, 116}, {7, 10, 116}, {6, 6, 112}};
// One display state per kind, shared by every open DC of that kind and freed when its useCount
// drops to zero.
ZVGDisplayState* gState[3];

ZVGDisplayState* stateOf(ZVGDC* dc) { return static_cast<ZVGDisplayState*>(dc->v); }

void programModeX(int32_t mode) {
  const ZVGModeXTable& t = kModeX[mode - 7];
  // The sequencer is held in reset while the misc output changes. Bit 7 of CRTC 0x11 is cleared
  // before the table is written so that the write-protected CRTC registers accept the pairs.
  VGA_outpw(0x3C4, 0x0604);
  VGA_outpw(0x3C4, 0x0100);
  VGA_outp(0x3C2, t.misc);
  VGA_outpw(0x3C4, 0x0300);
  VGA_clearRegBits(0x3D4, 0x11, 0x80);
  // Each pair goes out as one word, value high and index low: {0x06, 0x0D} becomes 0x0D06.
  for (int32_t i = 0; i < t.count; i++) VGA_outpw(0x3D4, uint16_t(t.pairs[i][1] << 8 | t.pairs[i][0]));
  VGA_outp(0x3C4, 2);
}

void programPlanar(int32_t mode) {
  // Mode 3 (640 x 400) starts from BIOS mode 0x10 and is retimed here through the misc output and
  // CRTC, followed by BIOS call 0x1124.
  if (mode == 3) {
    VGA_outp(0x3C2, uint8_t((VGA_inp(0x3CC) & 0x3F) | 0x40));
    for (auto [index, value] : {std::pair<uint8_t, uint8_t>{0x10, 0x9C}, {0x11, 0x8E}, {0x12, 0x8F},
                                {0x15, 0x96}, {0x16, 0xB9}}) {
      VGA_writeReg(0x3D4, index, value);
    }
    RMREGS in, out;
    in.eax = 0x1124;
    in.ebx = 2;
    PM_int86(0x10, &in, &out);
  }
  // Reading 0x3DA resets the attribute controller's index/data toggle. The loop maps palette
  // registers 0-15 to themselves, so pixel value i selects DAC entry i. Writing 0x20 turns video
  // output back on.
  VGA_inp(0x3DA);
  for (uint8_t i = 0; i < 16; i++) {
    VGA_outp(0x3C0, i);
    VGA_outp(0x3C0, i);
  }
  VGA_outp(0x3C0, 0x20);
}

template <int K>
void program(ZVGDC* dc) {
  const int32_t mode = stateOf(dc)->mode;
  if (K == kVgaX) programModeX(mode);
  if (K == kVga4) programPlanar(mode);
}

template <int K>
void close(ZVGDC* dc) {
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  ZVGDisplayState* s = stateOf(dc);
  // Only the drop to zero frees the state, and the state must be the kind's own.
  if (s && s->useCount > 0 && --s->useCount == 0) {
    if (s != gState[K]) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(s);
    gState[K] = nullptr;
  }
  dc->v = nullptr;
}

template <int K>
void restoreText(ZVGDC* dc) {
  ZVGDisplayState* s = stateOf(dc);
  VGA_restoreTextMode(s->savedBiosMode, s->savedLines, nullptr);
}

template <int K>
void reenter(ZVGDC* dc) {
  ZVGDisplayState* s = stateOf(dc);
  VGA_createDisplayDC(dc, uint16_t(dc->deviceWords53[1]), 0, &s->savedBiosMode, &s->savedLines,
                      nullptr);
  program<K>(dc);
}

ZVGPaletteEntry* defaultPalette16(ZVGDC*) {
  // One static buffer serves every call. The 16 defaults are copied in each time, and entries
  // 16-255 are never written here.
  static ZVGPaletteEntry copy[256];
  for (int i = 0; i < 16; i++) copy[i] = ZVG_vgaDefaultPalette16()[i];
  return copy;
}

template <int K>
void vectors(ZVGDC* dc) {
  ZVG_resetRenderVector(&dc->r);
  // The 256-colour kinds describe colours as 8-8-8 RGB at bits 16, 8 and 0 before the pixel shifts
  // are derived.
  if (K != kVga4) {
    dc->redMaskSize = 8;
    dc->redFieldPosition = 16;
    dc->greenMaskSize = 8;
    dc->greenFieldPosition = 8;
    dc->blueMaskSize = 8;
    dc->blueFieldPosition = 0;
    ZVG_computePixelShifts(dc);
  }
  if (K == kVga8) {
    ZVG_pack8Vectors(dc);
    dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
  } else if (K == kVgaX) {
    VGA_modeXVectors(dc);
    dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
  } else {
    VGA_planarVectors(dc);
    dc->r.getDefaultPalette = defaultPalette16;
  }
  dc->r.getWinDC = ZVG_drvGetWinDC;
}

template <int K>
int32_t detect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t* suggestedMode,
               ZVGModeRow* modes) {
  if (preferredClass < ZVG_CLASS_VGA) return 0;
  int32_t ignored = 0;
  if (!VGA_detect(driverClass ? driverClass : &ignored)) return 0;
  for (int32_t m = kFamilies[K].firstMode; m <= kFamilies[K].lastMode; m++) {
    ZVGVgaModeTemplate t{{}, kRecords[m].maxPage};
    VGA_addMode(modes, m, uint8_t(driverId), &t);
  }
  // A suggestion is filled in only when none was given (-1): mode 4 for VGA4 and 6 for VGA8. VGAX
  // leaves it as is.
  if (suggestedMode && *suggestedMode == -1) {
    if (K == kVga4) *suggestedMode = 4;
    if (K == kVga8) *suggestedMode = 6;
  }
  return 1;
}

template <int K>
int32_t init(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX,
             int32_t virtualY, int32_t, int32_t flag, int32_t) {
  if (virtualX != -1 || virtualY != -1 || flag != 0) return 0;
  if (mode < kFamilies[K].firstMode || mode > kFamilies[K].lastMode) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  const ZVGVgaModeRecord& rec = kRecords[mode];
  dc->maxX = rec.maxX;
  dc->maxY = rec.maxY;
  dc->bitsPerPixel = rec.bits;
  dc->numberOfPlanes = rec.planes;
  dc->maxColor = uint32_t(rec.maxColor);
  dc->maxPage = rec.maxPage;
  dc->bytesPerLine = rec.bytesPerLine;
  dc->aspectRatio = rec.aspect;
  dc->deviceWords53[0] = rec.pageSize;
  dc->deviceWords53[1] = rec.biosMode;
  if (!gState[K]) {
    gState[K] = static_cast<ZVGDisplayState*>(ZVG_calloc(1, sizeof(ZVGDisplayState)));
    if (!gState[K]) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return 0;
    }
  }
  ZVGDisplayState* s = gState[K];
  dc->v = s;
  s->useCount++;
  s->driverClass = driverClass;
  s->window = window;
  s->mode = mode;
  s->value = driverClass;
  s->paletteChunk = K == kVga4 ? 0 : 256;
  s->dac8 = 0;
  dc->type = ZVG_DC_DISPLAY;
  dc->deviceWords168[0] = 9000;
  dc->deviceWords168[1] = 7000;
  s->close = close<K>;
  s->leaveGraphics = restoreText<K>;
  s->reenterGraphics = reenter<K>;
  // Vectors go in before the BIOS mode set, because VGA_createDisplayDC then sets the palette and
  // access entries on top of them.
  vectors<K>(dc);
  const int32_t result = VGA_createDisplayDC(dc, uint16_t(rec.biosMode), 0, &s->savedBiosMode,
                                             &s->savedLines, nullptr);
  program<K>(dc);
  VGA_setActivePageHook(dc, 0);
  s->visualPage = 0;
  return result;
}

}  // namespace

const ZVGDriverHeader ZVG_vga4Header =
    ZVG_makeDriverHeader("VGA4.DRV", ZVG_CLASS_VGA, detect<kVga4>, init<kVga4>);
const ZVGDriverHeader ZVG_vgaxHeader =
    ZVG_makeDriverHeader("VGAX.DRV", ZVG_CLASS_VGA, detect<kVgaX>, init<kVgaX>);
const ZVGDriverHeader ZVG_vga8Header =
    ZVG_makeDriverHeader("VGA8.DRV", ZVG_CLASS_VGA, detect<kVga8>, init<kVga8>);

const ZVGVgaModeRecord* ZVG_vgaModeRecord(int32_t mode) {
  if (mode < 0 || mode > 10 || mode == 5) return nullptr;
  return &kRecords[mode];
}

const ZVGModeXTable* ZVG_modeXTable(int32_t mode) {
  return mode >= 7 && mode <= 10 ? &kModeX[mode - 7] : nullptr;
}

uint8_t ZVG_vgaDitherIndex(uint32_t rgb, int32_t x, int32_t y) {
  static constexpr uint8_t kThreshold[64] = {
      0,  38, 9,  47, 2,  40, 11, 50, 25, 12, 35, 22, 27, 15, 37, 24, 6,  44, 3,  41, 8,  47,
      5,  43, 31, 19, 28, 15, 34, 21, 31, 18, 1,  39, 11, 49, 0,  39, 10, 48, 27, 14, 36, 23,
      26, 13, 35, 23, 7,  46, 4,  43, 7,  45, 3,  42, 33, 20, 30, 17, 32, 19, 29, 16};
  // Example at (0, 0), where the threshold is 0, with rgb 0x00FF8000. The low byte 0 gives 0. 128
  // gives 2 remainder 26, raised to 3 because 0 < 26. 255 gives 5 remainder 0 and stays 5. Index =
  // 20 + 36*0 + 6*3 + 5 = 43.
  const uint32_t t = kThreshold[(x & 7) * 8 + (y & 7)];
  uint32_t q[3];
  for (int i = 0; i < 3; i++) {
    const uint32_t v = (rgb >> (8 * i)) & 0xFF;
    q[i] = v / 51 + (t < v % 51 ? 1 : 0);
  }
  return uint8_t(20 + 36 * q[0] + 6 * q[1] + q[2]);
}
