/*
 * Implements the LINEAR8..LINEAR32 drivers on the VESA BIOS. Detection probes the BIOS once and
 * keeps its graphics modes in VBE_detected. It matches each of modes 11 to 85 to a BIOS mode and
 * fills a lazily built template with the mode number, pitch, pages and layout, marked 0x4000 for a
 * linear framebuffer or 0x800 for banked access. Init copies the template into the DC, attaches
 * the member's counted shared state and installs the packed rasterizers. VBE_createDisplayDC then
 * sets the mode (with GTF timings for a refresh request on VBE 3.0), picks a linear,
 * virtual-framebuffer or banked surface, and installs the page, display-start, palette, retrace
 * and stereo hooks. Video memory can be saved to a temporary file and read back when text mode
 * returns.
 */
#include "frontend/gfx/drivers/linear_drivers.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/accel_drivers.h"
#include "frontend/gfx/drivers/gtf.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/vga/vga_ports.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/frame_buffer.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/system.h"

// Filled once by VBE_detectDriver and cleared by VBE_resetDrivers.
VBEDetected VBE_detected;
// -1 when no rate was asked for. VBE_createDisplayDC stores the rate it used, and
// linearRestoreMode asks for that rate again.
int32_t VBE_refreshRate = -1;

namespace {

constexpr int32_t kFirstMode = 11;
constexpr int32_t kModes = 75;
// Matched as a prefix of the BIOS's OEM string; that BIOS is given no bank routine and no
// protected-mode interface.
constexpr char kUniversal[] = "Universal VESA VBE";
constexpr uint32_t kWindowBytes = 0x10000;

VBEAFModeTemplate gTemplates[kModes];
bool gTemplatesMade = false;

// Built on first use, and again after VBE_resetDrivers clears the flag. Only extent and depth are
// set here; VBE_findMode sets the rest.
VBEAFModeTemplate* templates() {
  if (!gTemplatesMade) {
    for (int32_t i = 0; i < kModes; i++) {
      int32_t w = 0, h = 0, bits = 0;
      ZVG_modeResolution(kFirstMode + i, &w, &h, &bits);
      gTemplates[i] = {};
      gTemplates[i].maxX = w - 1;
      gTemplates[i].maxY = h - 1;
      gTemplates[i].bitsPerPixel = bits;
    }
    gTemplatesMade = true;
  }
  return gTemplates;
}

struct Member {
  int32_t firstMode, lastMode;
  void (*vectors)(ZVGDC*);
};
// Member K covers modes firstMode..lastMode of one depth with that depth's packed vector set-up; K
// also picks gState[K].
constexpr Member kMembers[4] = {{11, 25, ZVG_pack8Vectors},
                                {26, 55, ZVG_pack16Vectors},
                                {56, 70, ZVG_pack24Vectors},
                                {71, 85, ZVG_pack32Vectors}};
// One state per member, shared by all of that member's DCs and counted in useCount.
ZVGLinearState* gState[4];

// The pending save of video memory.
struct Save {
  // Empty while no save is pending.
  std::string file;
  // The BIOS mode the save was taken in, with the linear bit when the save went through a linear
  // framebuffer.
  int32_t mode = 0;
  int32_t shift = 0;
  bool dual = false;
};
Save gSave;

// The window of the banked surface, mapped once.
uint8_t* gWindow = nullptr;

ZVGLinearState* stateOf(ZVGDC* dc) { return static_cast<ZVGLinearState*>(dc->v); }

bool universal() { return std::strncmp(VBE_detected.oem, kUniversal, sizeof kUniversal - 1) == 0; }

// 15-bit pixels take two bytes; other depths take whole bytes rounded up, so 24 bits take 3.
int32_t bytesOfPixel(int32_t bits) { return bits == 15 ? 2 : (bits + 7) / 8; }

// n such that 64 >> n is the window granularity in KB (0 for anything
// that is not a power of two up to 64).
int32_t granularityShift(const VBEModeInfo& info) {
  for (int32_t n = 0; n <= 6; n++)
    if ((64 >> n) == info.winGranularity) return n;
  return 0;
}

// Unless window A's first three attribute bits are all set, window B is set to the same bank as
// well.
bool twoWindows(const VBEModeInfo& info) { return (info.winAAttributes & 0x7) != 0x7; }

// Issues interrupt 0x10 with only EAX to EDX set, and returns the registers as the call leaves
// them.
RMREGS bios(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  RMREGS in, out;
  in.eax = eax;
  in.ebx = ebx;
  in.ecx = ecx;
  in.edx = edx;
  PM_int86(0x10, &in, &out);
  return out;
}

// ---- video-memory save ----

bool setSaveMode(VBEModeInfo* info) {
  // Mode info is read for the low nine bits of the mode number. The set-mode call 0x4F02 gets the
  // full number, and it counts as done only when AX returns 0x004F.
  if (!VBE_getModeInfo(gSave.mode & 0x1FF, info)) return false;
  if ((bios(0x4F02, uint32_t(gSave.mode) & 0xFFFF).eax & 0xFFFF) != 0x004F) return false;
  // The palette is blanked through the BIOS for a mode with attribute 0x20, and through the VGA
  // ports otherwise.
  const uint8_t black[256 * 4] = {};
  if (info->modeAttributes & 0x20)
    VBE_setPalette(0, 256, black, 0);
  else
    VGA_setPalette(black, 256, 0, 0, 0);
  gSave.shift = granularityShift(*info);
  gSave.dual = twoWindows(*info);
  return true;
}

// All of video memory through the linear framebuffer, or bank by bank
// through the window (every 64 KB bank: a copy of half would lose the rest).
bool transfer(platform::File& f, const VBEModeInfo& info, bool write) {
  // Covers the whole of video memory: on the banked path, 1024 KB makes 16 banks of 64 KB.
  const size_t total = size_t(VBE_detected.memoryKB) * 1024;
  if (gSave.mode & 0x4000) {
    auto* p = static_cast<uint8_t*>(VBE_getLinearPointer(&info));
    if (!p) ZVG_fatalError("Unable to obtain pointer to linear framebuffer!");
    return write ? f.write(p, total) == total : f.read(p, total) == total;
  }
  if (!gWindow) gWindow = static_cast<uint8_t*>(PM_mapPhysicalAddr(0xA0000, 0xFFFF));
  if (!gWindow) ZVG_fatalError("Unable to obtain video memory pointer!\n");
  const size_t banks = total / kWindowBytes;
  for (size_t i = 0; i < banks; i++) {
    const int32_t position = int32_t(uint32_t(i) << gSave.shift);
    VBE_setBank(0, position);
    if (gSave.dual) VBE_setBank(1, position);
    const size_t n = kWindowBytes;
    if ((write ? f.write(gWindow, n) : f.read(gWindow, n)) != n) return false;
  }
  // Switching away writes the last bank read back into video memory.
  if (!write && banks > 0) VBE_setBank(0, 0);
  return true;
}

// ---- display-state hooks ----

uint32_t pageOffset(ZVGDC* dc, int32_t page) {
  // The low 15 bits are the page and bit 15 is the right eye. Stereo places both eyes of a page
  // side by side, so with page size S the right eye of page 1 starts at 3S.
  const int32_t p = page & 0x7FFF;
  const bool right = (page & 0x8000) != 0;
  const uint32_t size = uint32_t(VBE_dcPageSize(dc));
  if (stateOf(dc)->stereoFlags & 0x2) return uint32_t(2 * p + (right ? 1 : 0)) * size;
  return uint32_t(p) * size;
}

void linearSetActivePage(ZVGDC* dc, int32_t page) {
  const int32_t p = page & 0x7FFF;
  // Pages outside 0..maxPage are ignored.
  if (p < 0 || p > dc->maxPage) return;
  stateOf(dc)->activePage = page;
  const uint32_t offset = pageOffset(dc, page);
  auto* base = reinterpret_cast<uint8_t*>(VBE_dcBufferBase(dc));
  // Banked: the surface points into the window, and the bank takes the 64 KB part; offset 0x12345
  // gives bank 1 and a surface at base + 0x2345.
  if (VBESurface(VBE_dcSurfaceKind(dc)) == VBESurface::banked) {
    dc->surface = base + offset % kWindowBytes;
    ZVG_setBank(int32_t(offset / kWindowBytes));
  } else {
    dc->surface = base + offset;
    VBEAF_announceSurface(dc);
  }
  dc->activePageOffset = int32_t(offset);
  // Keeps the current DC's copy in ZVG_dc pointing at the new surface.
  if (dc == ZVG_currentDC) ZVG_dc.surface = dc->surface;
}

// Shows the byte address of video memory: through the VBE 3.0 display
// start (with the right eye's buffer one page on when stereo shows from
// separate starts), else through the display-start routine.
void showAddress(ZVGDC* dc, uint32_t address, int32_t wait) {
  ZVGLinearState* s = stateOf(dc);
  if (VBE_version() >= 0x300) {
    if (s->stereoOn && (s->stereoFlags & 0x4))
      VBE_setStereoDisplayStart(address, address + uint32_t(VBE_dcPageSize(dc)), wait == 1);
    else
      VBE_setDisplayStart(address, wait == 1);
    return;
  }
  ZVG_setDisplayStart(address, dc->bitsPerPixel, dc->bytesPerLine, wait == 1);
}

void linearSetDisplayStart(ZVGDC* dc, int32_t x, int32_t y, int32_t wait) {
  // Without a virtual screen there is nothing to pan, and the call does nothing.
  if (VBE_dcVirtualX(dc) == -1) return;
  VBE_dcStartX(dc) = x;
  VBE_dcStartY(dc) = y;
  // A wait of -1 records the start without showing it.
  if (wait == -1) return;
  int32_t column = x;
  // The byte offset into the line is x / 8 at 4 bits, 2x at 15 or 16 bits and 3x at 24 bits. For
  // example, 10 pixels into row 2 of a 1280-byte 16-bit line at page offset 0 gives address 2580.
  switch (dc->bitsPerPixel) {
    case 4: column = x / 8; break;
    case 8: column = x; break;
    case 15:
    case 16: column = 2 * x; break;
    case 24: column = 3 * x; break;
    default: column = 4 * x; break;
  }
  const uint32_t address =
      uint32_t(y) * uint32_t(dc->bytesPerLine) + uint32_t(VBE_dcPageOffset(dc)) + uint32_t(column);
  showAddress(dc, address, wait);
}

void linearSetVisualPage(ZVGDC* dc, int32_t page, int32_t wait) {
  const int32_t p = page & 0x7FFF;
  if (p < 0 || p > dc->maxPage) return;
  ZVGLinearState* s = stateOf(dc);
  s->visualPage = page;
  // (A banked surface's last scanline may lie outside the window.)
  if (s->stereoOn && VBESurface(VBE_dcSurfaceKind(dc)) != VBESurface::banked)
    ZVG_drawStereoSync(dc, page, linearSetActivePage, s->activePage);
  // A two-page DC never flips without a wait.
  if (dc->maxPage == 1 && wait == 0) wait = 1;
  // Flag 0x10 comes from mode attribute 0x400 in VBE_findMode.
  if ((VBE_dcModeFlags(dc) & 0x10) && wait == 0) {
    // Triple buffering: only until the previous flip was taken (a BIOS
    // that cannot tell stops the wait).
    for (int32_t tries = 0; tries < 1000000; tries++)
      if (VBE_getDisplayStartStatus() != 0) break;
  }
  const uint32_t offset = pageOffset(dc, page & 0x7FFF);
  // With a virtual screen, the page offset is kept and the pan position is shown relative to it.
  if (VBE_dcVirtualX(dc) != -1) {
    VBE_dcPageOffset(dc) = offset;
    linearSetDisplayStart(dc, int32_t(VBE_dcStartX(dc)), int32_t(VBE_dcStartY(dc)), wait);
    return;
  }
  showAddress(dc, offset, wait);
}

void displayStartHook(ZVGDC* dc, int32_t x, int32_t y, int32_t wait) {
  // A wait of 0 becomes 1, so this hook waits unless it is given -1 or another code.
  linearSetDisplayStart(dc, x, y, wait == 0 ? 1 : wait);
}

// The DC whose visual page linearWaitRetrace shows again; VBE_createDisplayDC sets it and close
// clears it.
ZVGDC* gRetraceDC = nullptr;

void linearWaitRetrace() {
  // From VBE 2.0 on, the wait shows the current visual page again with wait 1; before that, it
  // polls the VGA retrace.
  if (VBE_version() >= 0x200 && gRetraceDC && gRetraceDC->v) {
    linearSetVisualPage(gRetraceDC, stateOf(gRetraceDC)->visualPage, 1);
    return;
  }
  VGA_waitRetrace();
}

void linearRealizePalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                          int32_t wait) {
  // Nothing happens for a null palette, a first index outside 0..255 or a count that is not
  // positive.
  if (!pal || first < 0 || first > 255 || count <= 0) return;
  // Clamped to the end of the palette: first 250 with count 10 sets 6 entries.
  count = std::min(count, 256 - first);
  ZVGLinearState* s = stateOf(dc);
  if (!(VBE_dcModeAttributes(dc) & 0x20)) {
    VGA_realizePaletteHook(dc, pal, count, first, wait);
    return;
  }
  // Not VGA compatible: through the BIOS, 6-bit values unless the DAC is 8.
  uint8_t local[256 * 4];
  std::memcpy(local, pal + first, size_t(count) * 4);
  if (!s || !s->dac8)
    for (int32_t i = 0; i < count * 4; i++) local[i] = uint8_t(local[i] >> 2);
  VBE_setPalette(first, count, local, wait);
}

void linearEnableStereo(ZVGDC* dc) {
  ZVGLinearState* s = stateOf(dc);
  // Only a DC created with stereo has flag 0x2.
  if (!(s->stereoFlags & 0x2)) return;
  // Without flag 0x8, palette index 255, which colours the sync lines in 8-bit modes, is set and
  // reloaded.
  if (!(s->stereoFlags & 0x8)) {
    dc->palette[255] = {255, 0, 0, 0};
    linearRealizePalette(dc, dc->palette, 256, 0, 0);
  }
  VBE_enableStereoMode();
  s->stereoOn = 1;
  // Shows the visual page again; with stereoOn now set, this also draws the sync lines on a
  // surface that is not banked.
  linearSetVisualPage(dc, s->visualPage, 2);
}

void linearDisableStereo(ZVGDC* dc) {
  ZVGLinearState* s = stateOf(dc);
  if (!s->stereoOn) return;
  VBE_disableStereoMode();
  s->stereoOn = 0;
}

void linearRestoreTextMode(ZVGDC* dc) {
  ZVGLinearState* s = stateOf(dc);
  // The display start goes back to 0 before the saved memory is read back.
  ZVG_setDisplayStart(0, dc->bitsPerPixel, dc->bytesPerLine, 0);
  VBE_restoreVideoMemory();
  // A saved BIOS mode 7 sets bits 0x30 of BIOS byte 0x10 before mode 3 is set.
  if (s->savedBiosMode == 7) ZVG_setBiosByte(0x10, uint8_t(ZVG_biosByte(0x10) | 0x30));
  bios(0x0003);
  ZVG_restoreTextLines(s->savedLines);
  ZVG_wdStopEvents();
  // The virtual framebuffer is shut down last, after events have stopped.
  if (ZVG_fd.vfExit) ZVG_fd.vfExit();
}

void linearRestoreMode(ZVGDC* dc) {
  ZVGLinearState* s = stateOf(dc);
  // Read first, because VBE_createDisplayDC resets stereoOn.
  const bool stereo = s->stereoOn != 0;
  // Uses the template mode without 0x800, the kept virtual size, maxPage + 1 buffers, no stereo
  // request and the last refresh rate.
  if (VBE_createDisplayDC(dc, int32_t(VBE_dcTemplateMode(dc) & ~0x800), &s->savedBiosMode,
                          &s->savedLines, int32_t(VBE_dcVirtualX(dc)),
                          int32_t(VBE_dcVirtualY(dc)), dc->maxPage + 1, 0, VBE_refreshRate) &&
      stereo) {
    linearEnableStereo(dc);
  }
}

// Adapts the BIOS clock query to GTFClosestClock.
int32_t closestClock(int32_t mode, int32_t clock) { return VBE_getClosestClock(mode, clock); }

// ---- the drivers ----

template <int K>
void vectors(ZVGDC* dc) {
  ZVG_resetRenderVector(&dc->r);
  // Only the 8-bit member sets paletteChunk, to 256, and only once the state is attached.
  if (K == 0 && stateOf(dc)) stateOf(dc)->paletteChunk = 256;
  dc->r.getWinDC = ZVG_drvGetWinDC;
  dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
  ZVG_computePixelShifts(dc);
  kMembers[K].vectors(dc);
}

template <int K>
void close(ZVGDC* dc) {
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  // A closing DC stops serving the retrace wait.
  if (gRetraceDC == dc) gRetraceDC = nullptr;
  ZVGLinearState* s = stateOf(dc);
  // Only the last DC frees the shared state. A zero count is left alone, and a state that is not
  // gState[K] is a fatal error.
  if (s && s->useCount > 0 && --s->useCount == 0) {
    if (s != gState[K]) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(s);
    gState[K] = nullptr;
  }
  dc->v = nullptr;
}

template <int K>
int32_t detect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t*,
               ZVGModeRow* modes) {
  if (preferredClass < ZVG_CLASS_LINEAR) return 0;
  int32_t ignored = 0;
  // A null driverClass gets a local to write to.
  if (!VBE_detectDriver(driverClass ? driverClass : &ignored)) return 0;
  for (int32_t mode = kMembers[K].firstMode; mode <= kMembers[K].lastMode; mode++)
    VBE_addMode(modes, mode, uint8_t(driverId), VBE_linearTemplate(mode), 1);
  return 1;
}

template <int K>
int32_t init(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX,
             int32_t virtualY, int32_t buffers, int32_t stereo, int32_t refreshRate) {
  if (mode < kMembers[K].firstMode || mode > kMembers[K].lastMode) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  // The template is used unchecked, which the range test above makes possible.
  const VBEAFModeTemplate& t = *VBE_linearTemplate(mode);
  dc->maxX = t.maxX;
  dc->maxY = t.maxY;
  dc->bitsPerPixel = t.bitsPerPixel;
  dc->numberOfPlanes = 1;
  dc->maxColor = ZVG_maxColorOfDepth(t.bitsPerPixel);
  dc->maxPage = t.maxPage;
  dc->bytesPerLine = t.bytesPerLine;
  dc->aspectRatio = 1000;
  // The page size from VBE_findMode fills both this word and VBE_dcPageSize.
  dc->deviceWords53[0] = t.fields7[1];
  dc->redMaskSize = t.layout[0];
  dc->redFieldPosition = t.layout[1];
  dc->greenMaskSize = t.layout[2];
  dc->greenFieldPosition = t.layout[3];
  dc->blueMaskSize = t.layout[4];
  dc->blueFieldPosition = t.layout[5];
  dc->rsvdMaskSize = t.layout[6];
  dc->rsvdFieldPosition = t.layout[7];
  VBE_dcTemplateMode(dc) = t.driverMode;
  VBE_dcModeAttributes(dc) = t.modeAttributes;
  VBE_dcModeFlags(dc) = t.modeFlags;
  VBE_dcPageSize(dc) = t.fields7[1];
  // Allocated zeroed on a member's first init, and reused by later inits of that member.
  if (!gState[K]) {
    gState[K] = static_cast<ZVGLinearState*>(ZVG_calloc(1, sizeof(ZVGLinearState)));
    if (!gState[K]) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return 0;
    }
  }
  ZVGLinearState* s = gState[K];
  dc->v = s;
  s->useCount++;
  s->close = close<K>;
  s->driverClass = driverClass;
  s->mode = mode;
  s->window = window;
  s->value = driverClass;
  s->leaveGraphics = linearRestoreTextMode;
  s->reenterGraphics = linearRestoreMode;
  s->vectors = vectors<K>;
  dc->type = ZVG_DC_DISPLAY;
  dc->deviceWords168[0] = 9000;
  dc->deviceWords168[1] = 7000;
  // The vectors go in before the mode is set, with dc->v already attached for the 8-bit palette
  // chunk.
  vectors<K>(dc);
  // 0x800 is cleared here because VBE_createDisplayDC sets that bit only when it builds CRTC
  // timings. VBE_dcTemplateMode keeps the template's own bit for choosing the surface.
  return VBE_createDisplayDC(dc, t.driverMode & ~0x800, &s->savedBiosMode, &s->savedLines,
                             virtualX, virtualY, buffers, stereo, refreshRate);
}

}  // namespace

ZVGDriverHeader ZVG_linear8Header =
    ZVG_makeDriverHeader("LINEAR8.DRV", ZVG_CLASS_LINEAR, detect<0>, init<0>);
ZVGDriverHeader ZVG_linear16Header =
    ZVG_makeDriverHeader("LINEAR16.DRV", ZVG_CLASS_LINEAR, detect<1>, init<1>);
ZVGDriverHeader ZVG_linear24Header =
    ZVG_makeDriverHeader("LINEAR24.DRV", ZVG_CLASS_LINEAR, detect<2>, init<2>);
ZVGDriverHeader ZVG_linear32Header =
    ZVG_makeDriverHeader("LINEAR32.DRV", ZVG_CLASS_LINEAR, detect<3>, init<3>);

// Returns null outside modes 11..85.
VBEAFModeTemplate* VBE_linearTemplate(int32_t mode) {
  if (mode < kFirstMode || mode >= kFirstMode + kModes) return nullptr;
  return &templates()[mode - kFirstMode];
}

const std::string& VBE_saveFileName() { return gSave.file; }

// Removes any pending save file and clears the cached detection, templates and refresh rate, so
// the next detection probes again. The window mapping is only forgotten.
void VBE_resetDrivers() {
  if (!gSave.file.empty()) std::filesystem::remove(gSave.file);
  gSave = Save{};
  VBE_detected = {};
  gTemplatesMade = false;
  gWindow = nullptr;
  VBE_refreshRate = -1;
}

int32_t VBE_detectDriver(int32_t* bestType) {
  // The probe runs only once; later calls answer from found, even after a first probe that failed.
  if (!VBE_detected.tried) {
    VBE_detected.tried = true;
    ZVG_initPlatform();
    if (!ZVG_platformState.fullDirectPresent) return 0;
    VBE_init();
    static VBEInfo info;
    if (!VBE_detect(&info)) return 0;
    VBEDetected& d = VBE_detected;
    d.version = info.version;
    // totalMemory counts 64 KB blocks, so 16 means 1024 KB.
    d.memoryKB = info.totalMemory * 64;
    d.capabilities = info.capabilities;
    if (info.oemString) {
      std::strncpy(d.oem, info.oemString, sizeof d.oem - 1);
      d.oem[sizeof d.oem - 1] = 0;
    }
    d.count = 0;
    // The list ends at 0xFFFF, and at most VBE_MAX_MODES - 1 entries are read, so the terminator
    // always fits.
    for (int32_t i = 0; info.modes && info.modes[i] != 0xFFFF && i < VBE_MAX_MODES - 1; i++) {
      const uint16_t number = info.modes[i];
      VBEModeInfo m;
      // Only VESA modes from 0x100 upward with attribute 0x10 (graphics) are kept.
      if (number < 0x100 || !VBE_getModeInfo(number, &m) || !(m.modeAttributes & 0x10)) continue;
      d.modes[d.count++] = {number, uint32_t(m.xResolution) - 1, uint32_t(m.yResolution) - 1,
                            m.bitsPerPixel};
    }
    d.modes[d.count].number = 0xFFFFFFFFu;
    if (ZVG_fd.vfAvailable && ZVG_fd.vfAvailable() && !universal()) {
      const uint8_t* routine = nullptr;
      int32_t length = 0;
      // A bank routine is looked for only when the virtual framebuffer is available and the BIOS
      // is not the universal one.
      d.bankRoutine = VBE_getBankFunc32(&routine, &length, 0, 0) != 0;
    }
    d.found = true;
  }
  if (!VBE_detected.found) return 0;
  // The caller's class is raised to LINEAR, never lowered.
  if (bestType && *bestType < ZVG_CLASS_LINEAR) *bestType = ZVG_CLASS_LINEAR;
  return 1;
}

// Takes the first detected BIOS mode with the template's extent and depth, and fills the template
// from its info. It returns 0 when no mode matches, or when the mode can be reached neither
// linearly nor through the bank routine.
int32_t VBE_findMode(VBEAFModeTemplate* t, VBEModeInfo* info, int32_t linear, uint32_t* flags) {
  const VBEDetected& d = VBE_detected;
  if (!t || !info || d.count == 0) return 0;
  const VBEDetected::Mode* found = nullptr;
  for (int32_t i = 0; i < d.count && !found; i++) {
    const VBEDetected::Mode& m = d.modes[i];
    if (int32_t(m.maxX) == t->maxX && int32_t(m.maxY) == t->maxY && m.bits == t->bitsPerPixel)
      found = &m;
  }
  if (!found || !VBE_getModeInfo(int32_t(found->number), info)) return 0;
  const bool v3 = d.version >= 0x300;
  // Linear access is used only when asked for and when attribute 0x80 offers a linear framebuffer.
  const bool useLinear = linear && (info->modeAttributes & 0x80);
  if (!useLinear) {
    // Banked: through the virtual framebuffer's routine, and only with
    // windowed access.
    if (!d.bankRoutine || (info->modeAttributes & 0x40)) return 0;
  }
  t->driverMode = int32_t(found->number);
  t->modeAttributes = info->modeAttributes;
  // VBE 3.0 reports a separate pitch for linear access.
  t->bytesPerLine = v3 && useLinear ? info->linBytesPerScanLine : info->bytesPerScanLine;
  // Palette modes get this fixed layout in place of masks.
  static constexpr int32_t kPalette[8] = {8, 16, 8, 8, 8, 0, 0, 0};
  // The linear set of a VBE 3.0 linear mode; a BIOS that left it empty
  // (packed-pixel modes get their masks only in the banked set) gives the
  // banked one.
  const uint8_t* masks = &info->redMaskSize;
  if (v3 && useLinear && (info->linRedMaskSize | info->linGreenMaskSize | info->linBlueMaskSize))
    masks = &info->linRedMaskSize;
  // masks points at eight consecutive size and position bytes, red through reserved.
  for (int i = 0; i < 8; i++) t->layout[i] = t->bitsPerPixel <= 8 ? kPalette[i] : masks[i];
  // The BIOS page counts give the number of pages beyond the first, which is maxPage itself.
  t->maxPage = v3 ? (useLinear ? info->linNumberOfImagePages : info->bnkNumberOfImagePages)
                  : info->numberOfImagePages;
  // Flags 0x1 (linear) and 0x2 (VBE 3.0) come first. Flags 0x4, 0x8, 0x10, 0x20 and 0x40 follow
  // mode attributes 0x200, 0x100, 0x400, 0x800 and 0x1000, and flags 0x80 and 0x100 follow
  // capabilities 0x8 and 0x10. Flag 0x8 is GTF's double-scan bit, 0x10 triple buffering and 0x20
  // stereo; 0x40 and 0x80 become stereo flags 0x4 and 0x8.
  uint32_t f = useLinear ? 0x1 : 0;
  if (v3) {
    f |= 0x2;
    if (info->modeAttributes & 0x200) f |= 0x4;
    if (info->modeAttributes & 0x100) f |= 0x8;
    if (info->modeAttributes & 0x400) f |= 0x10;
    if (info->modeAttributes & 0x800) f |= 0x20;
    if (info->modeAttributes & 0x1000) f |= 0x40;
    if (d.capabilities & 0x8) f |= 0x80;
    if (d.capabilities & 0x10) f |= 0x100;
  }
  t->modeFlags = int32_t(f);
  t->fields7[1] = int32_t(VBE_getPageSize(info));
  if (flags) *flags = f;
  return 1;
}

// Marks the template 0x4000 for a linear mode, or 0x800 for banked access through the virtual
// framebuffer, and leaves out a mode with neither. VBE_findMode assigns driverMode afresh each
// time, so marks never pile up.
void VBE_addMode(ZVGModeRow* table, int32_t mode, uint8_t driver, VBEAFModeTemplate* t,
                 int32_t linear) {
  VBEModeInfo info;
  uint32_t flags = 0;
  if (!VBE_findMode(t, &info, linear, &flags)) return;
  if (linear && (info.modeAttributes & 0x80))
    t->driverMode |= 0x4000;
  else if (VBE_detected.bankRoutine && ZVG_fd.vfAvailable && ZVG_fd.vfAvailable())
    t->driverMode |= 0x800;
  else
    return;
  // The page count saturates at 255.
  if (table && mode >= 0 && mode < ZVG_NUM_MODES)
    table[mode] = {driver, uint8_t(std::min(t->maxPage + 1, 255)), flags};
}

void VBE_saveVideoMemory(int32_t mode) {
  // At most one save is pending, and a save happens only when the platform reports safe mode.
  if (!gSave.file.empty() || !ZVG_fd.isSafeMode || !ZVG_fd.isSafeMode()) return;
  // Bit 15 asks the BIOS not to clear memory at the mode set; the caller's linear bit is kept.
  gSave.mode = 0x8101 | (mode & 0x4000);
  VBEModeInfo info;
  if (!setSaveMode(&info)) return;
  // Tries TEMP, then TMP, then the root of drive C.
  const std::string dir =
      platform::getEnv("TEMP").value_or(platform::getEnv("TMP").value_or("c:\\"));
  // A name of our own making, never a predictable one.
  const std::string path = (platform::resolvePath(dir) / "vbeXXXXXX").string();
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  // mkstemp creates the file under a unique name; the file is closed and then reopened by name for
  // the copy.
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  ::close(fd);
  gSave.file = name.data();
  platform::File f = platform::File::open(gSave.file, "wb");
  bool ok = f && transfer(f, info, true);
  ok = f.close() && ok;
  // A failed open, copy or close deletes the file, so no partial save is ever restored.
  if (!ok) {
    std::filesystem::remove(gSave.file);
    gSave.file.clear();
  }
}

void VBE_restoreVideoMemory() {
  if (gSave.file.empty()) return;
  VBEModeInfo info;
  if (!setSaveMode(&info)) return;
  platform::File f = platform::File::open(gSave.file, "rb");
  if (!f) return;
  // The file is deleted whether or not the read succeeded.
  transfer(f, info, false);
  f.close();
  std::filesystem::remove(gSave.file);
  gSave.file.clear();
}

// Returns 0 when stereo is asked of a mode without flag 0x20, when the buffer count or virtual
// size is unusable, or when the mode cannot be set.
int32_t VBE_createDisplayDC(ZVGDC* dc, int32_t mode, uint16_t* savedBiosMode,
                            uint32_t* savedLines, int32_t virtualX, int32_t virtualY,
                            int32_t buffers, int32_t stereo, int32_t refreshRate) {
  ZVGLinearState* s = stateOf(dc);
  const uint32_t modeFlags = uint32_t(VBE_dcModeFlags(dc));
  s->stereoFlags = 0;
  if (stereo) {
    if (!(modeFlags & 0x20)) return 0;
    // Stereo bit 0x2 is always set, while 0x4 and 0x8 follow template flags 0x40 and 0x80; each
    // buffer then needs one page per eye.
    s->stereoFlags = 0x2 | ((modeFlags & 0x40) ? 0x4 : 0) | ((modeFlags & 0x80) ? 0x8 : 0);
    buffers *= 2;
  }
  if (buffers <= 0) return 0;
  const bool virtualScreen = virtualX != -1 && virtualY != -1;
  // A virtual screen must be larger than the mode in both directions.
  if (virtualScreen && (virtualX <= dc->maxX || virtualY <= dc->maxY)) return 0;
  const VBEAFModeTemplate* t = nullptr;
  for (int32_t m = kFirstMode; m < kFirstMode + kModes && !t; m++) {
    const VBEAFModeTemplate* c = VBE_linearTemplate(m);
    if ((c->driverMode & 0x1FF) == (mode & 0x1FF) && c->bitsPerPixel == dc->bitsPerPixel) t = c;
  }
  const int32_t modeMaxPage = t ? t->maxPage : dc->maxPage;
  // All requested pages or none: 3 buffers need maxPage 2, so a mode whose maxPage is 1 gets 0. In
  // stereo, 2 buffers become 4 and give maxPage 1.
  if (buffers - 1 <= modeMaxPage && modeMaxPage > 0)
    dc->maxPage = s->stereoFlags ? buffers / 2 - 1 : buffers - 1;
  else
    dc->maxPage = 0;
  ZVG_initPlatform();
  ZVG_wdStartFullScreen(dc->maxX + 1, dc->maxY + 1);
  ZVG_recordTextState(savedBiosMode, savedLines);
  VBEModeInfo info;
  if (!VBE_getModeInfo(mode & ~0x4000 & 0xFFFF, &info)) return 0;
  GTFCrtcBlock crtc{};
  bool haveCrtc = false;
  // Timings are built only for a requested rate on VBE 3.0. The rate is capped at the highest one
  // the mode's pixel clock reaches, and kept at 60 Hz or more.
  if (refreshRate != -1 && VBE_version() >= 0x300) {
    const GTFMode g{dc->maxX, dc->maxY, modeFlags};
    int32_t rate = refreshRate;
    const uint32_t maxClock = info.maxPixelClock;
    const int32_t top = GTF_maxRefresh(g, int32_t(std::min<uint32_t>(maxClock, INT32_MAX)), 0);
    if (top > 0) rate = std::min(rate, top);
    rate = std::max(rate, 60);
    if (GTF_computeCRTC(g, mode & 0x1FF, rate, 0, &crtc, closestClock)) {
      // Bit 0x800 makes the set-mode call take the CRTC block.
      mode |= 0x800;
      haveCrtc = true;
    }
    // The clamped rate is recorded even when no block was built.
    refreshRate = rate;
  }
  ZVG_setBiosByte(0x10, uint8_t((ZVG_biosByte(0x10) & 0xEF) | 0x20));
  ZVG_setBiosByte(0x49, 0x10);
  // Saved before the mode set, in a mode without the CRTC bit.
  VBE_saveVideoMemory(mode & ~0x800);
  if (!VBE_setVideoMode(mode, haveCrtc ? crtc.bytes : nullptr)) return 0;
  s->dac8 = 0;
  // The 8-bit DAC is tried only for palette modes without stereo, and is used only if the width
  // reads back as 8.
  if (dc->bitsPerPixel <= 8 && !s->stereoFlags)
    s->dac8 = VBE_setDACWidth(8) && VBE_getDACWidth() == 8 ? 1 : 0;
  VBE_dcMode(dc) = mode;
  VBE_dcVirtualX(dc) = virtualScreen ? virtualX : -1;
  VBE_dcVirtualY(dc) = virtualScreen ? virtualY : -1;
  VBE_dcBuffers(dc) = buffers;
  VBE_dcPageOffset(dc) = 0;
  VBE_refreshRate = refreshRate;
  s->stereoOn = 0;
  s->hardwareCursor = 0;
  s->enableStereo = linearEnableStereo;
  s->disableStereo = linearDisableStereo;
  s->setActivePage = linearSetActivePage;
  s->setVisualPage = linearSetVisualPage;
  s->setDisplayStart = displayStartHook;
  s->waitRetrace = linearWaitRetrace;
  // The newest display DC serves the retrace wait.
  gRetraceDC = dc;
  dc->r.realizePalette = linearRealizePalette;
  // The window's granularity and count, and the BIOS's protected-mode
  // entries (never those of the universal driver).
  const int32_t shift = granularityShift(info);
  const bool dual = twoWindows(info);
  if (!universal()) VBE_getPMInterface();
  VBE_dcPageSize(dc) = int32_t(VBE_getPageSize(&info));
  // Both surface flags are cleared, so a re-created DC carries only the new kind.
  dc->flags &= ~uint32_t(VBEAF_DC_VIRTUAL_LFB | VBEAF_DC_LINEAR);
  if (mode & 0x4000) {
    void* p = VBE_getLinearPointer(&info);
    if (!p) ZVG_fatalError("Unable to obtain pointer to linear framebuffer!");
    VBE_dcBufferBase(dc) = reinterpret_cast<intptr_t>(p);
    VBE_dcSurfaceKind(dc) = int32_t(VBESurface::linear);
    dc->flags |= VBEAF_DC_LINEAR;
  } else if ((VBE_dcTemplateMode(dc) & 0x800) && dc->bitsPerPixel > 4) {
    const uint8_t* routine = nullptr;
    int32_t length = 0;
    void* p = nullptr;
    if (VBE_getBankFunc32(&routine, &length, dual ? 1 : 0, shift)) {
      // Any earlier virtual framebuffer is shut down before the new one is mapped, sized from the
      // BIOS window.
      ZVG_fd.vfExit();
      p = ZVG_fd.vfInit(uint32_t(info.winSize) * 1024, length, routine);
    }
    if (!p) ZVG_fatalError("Unable to initialise virtual linear framebuffer!");
    VBE_dcBufferBase(dc) = reinterpret_cast<intptr_t>(p);
    VBE_dcSurfaceKind(dc) = int32_t(VBESurface::virtualFramebuffer);
    dc->flags |= VBEAF_DC_VIRTUAL_LFB;
  } else {
    if (!gWindow) gWindow = static_cast<uint8_t*>(PM_mapPhysicalAddr(0xA0000, 0xFFFF));
    if (!gWindow) {
      ZVG_wdStopEvents();
      ZVG_fatalError("Unable to obtain video memory pointer!\n");
    }
    VBE_dcBufferBase(dc) = reinterpret_cast<intptr_t>(gWindow);
    VBE_dcSurfaceKind(dc) = int32_t(VBESurface::banked);
    // Banked access switches window A, or both A and B, at the window granularity.
    ZVG_setBankSwitch(dual ? VBE_bankSwitchAB : VBE_bankSwitchA, shift);
  }
  ZVG_setDisplayStartHandler(VBE_displayStartXY);
  if (virtualScreen) {
    int32_t bytes = 0, pixels = 0, lines = 0;
    // A failure returns to text mode before returning 0.
    if (!VBE_setScanlineLength(virtualX, &bytes, &pixels, &lines) || bytes <= 0) {
      linearRestoreTextMode(dc);
      return 0;
    }
    // Drawing now covers the whole virtual screen, and the display start pans over it from 0, 0.
    dc->bytesPerLine = bytes;
    dc->maxX = virtualX - 1;
    dc->maxY = virtualY - 1;
    VBE_dcStartX(dc) = 0;
    VBE_dcStartY(dc) = 0;
    VBEModeInfo page = info;
    page.bytesPerScanLine = uint16_t(bytes);
    page.yResolution = uint16_t(virtualY);
    // The page size is recomputed from the virtual pitch and height.
    VBE_dcPageSize(dc) = int32_t(VBE_getPageSize(&page));
    // Pages that lie wholly within the scanlines the BIOS reported.
    int32_t fit = lines / virtualY - 1;
    const uint64_t size = uint64_t(VBE_dcPageSize(dc));
    if (size > 0) {
      const uint64_t pages = uint64_t(lines) * uint64_t(bytes) / size;
      fit = std::min<int32_t>(fit, int32_t(std::min<uint64_t>(pages, 0x7FFF)) - 1);
    }
    // Stereo halves the pages: a fit of 3 becomes 1.
    if (s->stereoFlags) fit = (fit + 1) / 2 - 1;
    dc->maxPage = std::max(0, std::min(dc->maxPage, fit));
  }
  dc->deviceWords53[0] = VBE_dcPageSize(dc);
  // Drawing starts on page 0, and page 0 is shown.
  linearSetActivePage(dc, 0);
  linearSetVisualPage(dc, 0, 2);
  return 1;
}

// Marks each eye's page for the stereo hardware by filling its last scanline blue up to a split
// and black after it. The split is a quarter of the width for the left eye and three quarters for
// the right; at 640 wide the splits are 159 and 479. Palette modes write index 255. The given
// active page is restored afterwards.
void ZVG_drawStereoSync(ZVGDC* dc, int32_t page, void (*setActive)(ZVGDC*, int32_t),
                        int32_t activePage) {
  if (!dc || !setActive) return;
  const int32_t n = bytesOfPixel(dc->bitsPerPixel);
  uint32_t blue = 255;
  // A blue mask of 5 bits at position 0 gives 0x1F.
  if (dc->bitsPerPixel > 8) blue = ((1u << dc->blueMaskSize) - 1) << dc->blueFieldPosition;
  const int32_t p = page & 0x7FFF;
  for (int32_t eye = 0; eye < 2; eye++) {
    setActive(dc, eye ? (p | 0x8000) : p);
    auto* row = static_cast<uint8_t*>(dc->surface) + size_t(dc->maxY) * size_t(dc->bytesPerLine);
    const int32_t split = eye ? 3 * dc->maxX / 4 : dc->maxX / 4;
    for (int32_t x = 0; x <= dc->maxX; x++) {
      const uint32_t v = x < split ? blue : 0;
      // Copies the first n bytes of v, which on a little-endian machine are its low-order bytes.
      std::memcpy(row + size_t(x) * size_t(n), &v, size_t(n));
    }
  }
  setActive(dc, activePage);
}
