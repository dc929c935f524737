/*
 * Drives a standard VGA display through real-mode BIOS calls and the port layer, which is bound to
 * the full-screen library's emulated adapter. VGA_createDisplayDC records the text state, sets the
 * BIOS mode and maps the 0xA0000 window once into a shared pointer. It then installs the page,
 * flip, palette and retrace hooks. VGA_restoreTextMode undoes this: it resets the display start,
 * sets mode 3 and brings back any 43/50-line text.
 */
#include "frontend/gfx/drivers/vga/vga_display.h"

#include <algorithm>
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/vga/vga_ports.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/vga/vga_machine.h"

namespace {

// Shared by every display DC. It is mapped by the first VGA_createDisplayDC and kept until
// VGA_forgetMachine clears it.
uint8_t* gVideo = nullptr;

ZVGDisplayState* stateOf(ZVGDC* dc) { return static_cast<ZVGDisplayState*>(dc->v); }

// Each lambda looks the machine up through platform::vgaMachine() on every access rather than
// holding it. The two null entries leave two optional hooks unset.
const VGAPortAccess kMachinePorts = {
    [](uint16_t p) { return platform::vgaMachine().vga().inb(p); },
    [](uint16_t p) { return platform::vgaMachine().vga().inw(p); },
    [](uint16_t p) { return platform::vgaMachine().vga().ind(p); },
    [](uint16_t p, uint8_t v) { platform::vgaMachine().vga().outb(p, v); },
    [](uint16_t p, uint16_t v) { platform::vgaMachine().vga().outw(p, v); },
    [](uint16_t p, uint32_t v) { platform::vgaMachine().vga().outd(p, v); },
    nullptr,
    nullptr,
    [](uint32_t o) { return platform::vgaMachine().vga().readMemory(o); },
    [](uint32_t o, uint8_t v) { platform::vgaMachine().vga().writeMemory(o, v); },
};

RMREGS call(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  RMREGS in, out;
  in.eax = eax;
  in.ebx = ebx;
  in.ecx = ecx;
  in.edx = edx;
  PM_int86(0x10, &in, &out);
  return out;
}

void noCursor(ZVGDC*) {}

}  // namespace

void VGA_bindMachine() {
  if (!VGA_portsBound()) VGA_bindPorts(&kMachinePorts);
}

uint8_t* VGA_videoBase() { return gVideo; }

void VGA_forgetMachine() {
  gVideo = nullptr;
  VGA_bindPorts(nullptr);
}

int32_t VGA_detect(int32_t* bestType) {
  ZVG_initPlatform();
  if (!ZVG_platformState.fullDirectPresent) return 0;
  VGA_bindMachine();
  const RMREGS r = call(0x1A00);
  // AL comes back as 0x1A only when the BIOS supports the display combination call. An active code
  // of 7 or 8, or an alternate code of 8, then counts as a VGA.
  if (r.al() != 0x1A) return 0;
  if (r.bl() != 8 && r.bl() != 7 && r.bh() != 8) return 0;
  if (bestType && *bestType < ZVG_CLASS_VGA) *bestType = ZVG_CLASS_VGA;
  return 1;
}

void VGA_addMode(ZVGModeRow* modes, int32_t mode, uint8_t driverId, ZVGVgaModeTemplate* t) {
  static constexpr uint8_t kFormat[8] = {8, 16, 8, 8, 8, 0, 0, 0};
  // The layout is filled even when the row is skipped. The row records maxPage + 1 pages, for
  // example 4 when maxPage is 3.
  std::memcpy(t->layout, kFormat, sizeof kFormat);
  if (!modes || mode < 0 || mode >= ZVG_NUM_MODES) return;
  modes[mode] = {driverId, uint8_t(t->maxPage + 1), 0};
}

void ZVG_recordTextState(uint16_t* savedBiosMode, uint32_t* savedLines) {
  const RMREGS m = call(0x0F00);
  const uint16_t mode = m.al() & 0x7F;
  uint32_t lines = 0;
  if (mode == 3) {
    const RMREGS f = call(0x1130);
    // DL holds the screen rows minus one, so 42 or 49 means a 43- or 50-line screen.
    if (f.dl() == 42 || f.dl() == 49) lines = 1;
  }
  if (savedBiosMode) *savedBiosMode = mode;
  if (savedLines) *savedLines = lines;
  call(0x0083);
}

void ZVG_restoreTextLines(uint32_t savedLines) {
  if (!savedLines) return;
  call(0x1112);
  const RMREGS f = call(0x1130);
  if (f.dl() == 42) {
    ZVG_setBiosByte(0x87, uint8_t(ZVG_biosByte(0x87) | 0x01));
    call(0x0100, 0, 0x0607);
  }
}

int32_t VGA_createDisplayDC(ZVGDC* dc, uint16_t ax, uint16_t bx, uint16_t* savedBiosMode,
                            uint32_t* savedLines, void (*hook)(uint16_t)) {
  ZVG_initPlatform();
  VGA_bindMachine();
  if (dc) ZVG_wdStartFullScreen(dc->maxX + 1, dc->maxY + 1);
  ZVG_recordTextState(savedBiosMode, savedLines);
  // Sets bits 5:4 of this BIOS byte to 10. VGA_restoreTextMode sets them to 11 again when the
  // saved mode was 7.
  ZVG_setBiosByte(0x10, uint8_t((ZVG_biosByte(0x10) & 0xEF) | 0x20));
  if (hook) hook(bx);
  ZVG_setBiosByte(0x49, 0x10);
  call(ax, bx);
  if (!gVideo) {
    gVideo = static_cast<uint8_t*>(PM_mapPhysicalAddr(0xA0000, 0xFFFF));
    if (!gVideo) {
      ZVG_wdStopEvents();
      ZVG_fatalError("Unable to obtain video memory pointer!\n");
    }
  }
  if (!dc) return 1;
  ZVGDisplayState* s = stateOf(dc);
  s->stereoFlags = 0;
  s->stereoOn = 0;
  dc->surface = gVideo;
  s->setActivePage = VGA_setActivePageHook;
  s->setVisualPage = VGA_setVisualPageHook;
  s->setDisplayStart = nullptr;
  s->waitRetrace = VGA_waitRetrace;
  dc->r.realizePalette = VGA_realizePaletteHook;
  dc->r.beginAccessCounted = noCursor;
  dc->r.endAccessCounted = noCursor;
  return 1;
}

void VGA_restoreTextMode(uint16_t savedBiosMode, uint32_t savedLines, void (*hook)(uint16_t)) {
  VGA_setDisplayStart(0, 0, 0);
  if (hook) hook(0);
  if (savedBiosMode == 7) ZVG_setBiosByte(0x10, uint8_t(ZVG_biosByte(0x10) | 0x30));
  call(0x0003);
  ZVG_restoreTextLines(savedLines);
  ZVG_wdStopEvents();
}

void VGA_setActivePageHook(ZVGDC* dc, int32_t page) {
  if (page < 0 || page > dc->maxPage) return;
  stateOf(dc)->activePage = page;
  // deviceWords53[0] holds the bytes per page. With 16000 bytes per page, page 2 starts at offset
  // 32000.
  dc->activePageOffset = int32_t(dc->deviceWords53[0] * page);
  dc->surface = gVideo + dc->activePageOffset;
  if (dc == ZVG_currentDC) ZVG_dc.surface = dc->surface;
}

void VGA_setVisualPageHook(ZVGDC* dc, int32_t page, int32_t wait) {
  if (page < 0 || page > dc->maxPage) return;
  stateOf(dc)->visualPage = page;
  // The page index is passed as the y argument, which VGA_setDisplayStart ignores. A wait of 0
  // becomes 1, so a flip always waits for the status edges.
  VGA_setDisplayStart(uint32_t(dc->deviceWords53[0] * page), page, wait == 0 ? 1 : wait);
}

void VGA_realizePaletteHook(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                            int32_t wait) {
  if (!pal || first < 0 || first > 255 || count <= 0) return;
  // Clamps to the end of the 256-entry DAC: first 250 with count 10 writes 6 entries.
  count = std::min(count, 256 - first);
  ZVGDisplayState* s = stateOf(dc);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pal + first);
  uint8_t local[256 * 4];
  // Without an 8-bit DAC, or with no state, each component is shifted down to 6 bits (255 becomes
  // 63). The shift goes into a local copy, so the caller's palette is left as it was.
  if (!s || !s->dac8) {
    for (int32_t i = 0; i < count; i++) {
      local[4 * i] = bytes[4 * i] >> 2;
      local[4 * i + 1] = bytes[4 * i + 1] >> 2;
      local[4 * i + 2] = bytes[4 * i + 2] >> 2;
      local[4 * i + 3] = 0;
    }
    bytes = local;
  }
  VGA_setPalette(bytes, count, first, s ? s->paletteChunk : 0, wait);
}
