/*
 * Wraps the VESA BIOS services (int 0x10, function 0x4F) for the library. Calls that pass a block
 * go through one real-mode transfer buffer that VBE_init allocates; any of them made before
 * VBE_init ends the program. The file-scope State is shared by all calls: VBE_detect records the
 * version and memory size, and most functions check that version before calling. The
 * protected-mode table is requested once and copied, and the window entry, the bank routine and
 * the MMIO selector are all taken from that copy.
 */
#include "frontend/gfx/drivers/vesavbe.h"

#include <cstdlib>
#include <cstring>

#include "frontend/gfx/drivers/vga/vga_ports.h"
#include "frontend/gfx/frame_buffer.h"
#include "frontend/gfx/full_direct.h"
#include "platform/os/system.h"
#include "platform/os/message_box.h"

namespace {

struct State {
  uint8_t* buffer = nullptr;  // the transfer buffer as the library sees it
  uint16_t segment = 0, offset = 0;
  int32_t version = 0;
  uint32_t memoryKB = 0;
  char strings[VBE_STRING_AREA] = {};
  uint16_t modes[VBE_MAX_MODES] = {};
  // One mapped linear pointer per pixel depth: 8, 15, 16, 24 and 32 bits in that order.
  void* linear[5] = {};
  // A copy of the protected-mode interface table, empty when there is none.
  std::vector<uint8_t> pm;
  uint16_t mmioSelector = 0;
  // Set before the first request, so a failed request is never repeated.
  bool pmAsked = false;
  uint8_t bank[VBE_BANK_ROUTINE_SIZE] = {};
};
State g;
// Kept outside State so that VBE_reset never registers the exit handler a second time.
bool gExitRegistered = false;
constexpr uint32_t kBufferSize = 1024;

// Shows a message box and exits with status 1; it never returns.
[[noreturn]] void fatal(const char* message) {
  platform::messageBox(message, "VESAVBE.C Fatal Error!", platform::MessageBoxButtons::Ok,
                       platform::MessageBoxIcon::Warning);
  platform::exitProcess(1);
}

void needInit() {
  if (!g.buffer) fatal("You *MUST* call VBE_init() before you can call the VESAVBE.C module!");
}

RMREGS regs(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  RMREGS r;
  r.eax = eax;
  r.ebx = ebx;
  r.ecx = ecx;
  r.edx = edx;
  return r;
}

// A VBE call succeeded when AX holds 0x004F.
bool ok(const RMREGS& r) { return (r.eax & 0xFFFF) == 0x004F; }

// A call that passes `size` bytes of `block` in ES:DI.
bool callWithBlock(RMREGS in, void* block, uint32_t size) {
  needInit();
  std::memcpy(g.buffer, block, size);
  in.es = g.segment;
  in.edi = g.offset;
  RMREGS out;
  PM_int86x(0x10, &in, &out);
  std::memcpy(block, g.buffer, size);
  return ok(out);
}

// Makes the call directly with no transfer buffer, so it does not check for VBE_init.
bool call(RMREGS in, RMREGS* out = nullptr) {
  RMREGS o;
  FD_int386(0x10, &in, &o);
  if (out) *out = o;
  return ok(o);
}

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Copies the NUL-terminated real-mode string at a far pointer into the
// string area at *used; stops at the area's end and at the end of real-mode
// memory, always terminating the copy. Null for a null pointer.
const char* copyString(uint32_t far, int32_t* used) {
  if (far == 0) return nullptr;
  // Segment times 16 plus offset; 0xC000:0x0010 gives 0xC0010.
  const uint32_t linear = ((far >> 16) << 4) + (far & 0xFFFF);
  char* out = g.strings + *used;
  const int32_t room = VBE_STRING_AREA - *used;
  // A full area gives null instead of a string.
  if (room <= 0) return nullptr;
  int32_t n = 0;
  for (; n < room - 1 && linear + uint32_t(n) < 0x100000; n++) {
    const uint8_t* p = static_cast<const uint8_t*>(PM_mapRealPointer(0, 0));
    const char c = p ? char(p[linear + uint32_t(n)]) : 0;
    if (!c) break;
    out[n] = c;
  }
  out[n] = 0;
  *used += n + 1;
  return out;
}

}  // namespace

void VBE_exit() {
  // The pointer is nulled, so a second call does nothing.
  if (g.buffer) PM_freeRealSeg(g.buffer);
  g.buffer = nullptr;
}

void VBE_init() {
  // Repeated calls keep the existing buffer.
  if (g.buffer) return;
  g.buffer = static_cast<uint8_t*>(PM_allocRealSeg(kBufferSize, &g.segment, &g.offset));
  if (!g.buffer) fatal("Real mode memory allocation failed!");
  if (!gExitRegistered) {
    gExitRegistered = true;
    std::atexit(VBE_exit);
  }
}

void VBE_reset() {
  // Frees the protected-mode table and restores the defaults.
  VBE_freePMInterface();
  g = State{};
}

int32_t VBE_version() { return g.version; }
uint32_t VBE_memoryKB() { return g.memoryKB; }

int32_t VBE_detect(VBEInfo* info) {
  if (!info) return 0;
  std::memset(info->block, 0, sizeof info->block);
  // Writing "VBE2" first asks the BIOS for the extended 512-byte information block.
  std::memcpy(info->block, "VBE2", 4);
  if (!callWithBlock(regs(0x4F00), info->block, 512)) return 0;
  if (std::memcmp(info->block, "VESA", 4) != 0) return 0;
  const uint8_t* b = info->block;
  int32_t version = b[4] | b[5] << 8;
  // A 2.0 or later answer without a vendor-name pointer is treated as version 1.2.
  if (version >= 0x200 && u32(b + 22) == 0) version = 0x102;
  info->version = uint16_t(version);
  info->capabilities = u32(b + 10);
  // Memory is counted in 64 KB units; 64 units give memoryKB 4096.
  info->totalMemory = uint32_t(b[18] | b[19] << 8);
  int32_t used = 0;
  info->oemString = copyString(u32(b + 6), &used);
  info->vendorName = info->productName = info->productRev = nullptr;
  if (version >= 0x200) {
    info->vendorName = copyString(u32(b + 22), &used);
    info->productName = copyString(u32(b + 26), &used);
    info->productRev = copyString(u32(b + 30), &used);
  }
  // The mode list, up to its end marker, the area's room and the end of
  // real-mode memory.
  const uint32_t far = u32(b + 14);
  const uint32_t linear = ((far >> 16) << 4) + (far & 0xFFFF);
  const uint8_t* real = static_cast<const uint8_t*>(PM_mapRealPointer(0, 0));
  int32_t n = 0;
  for (; n < VBE_MAX_MODES - 1 && real && far && linear + 2 * uint32_t(n) + 1 < 0x100000; n++) {
    const uint16_t m = uint16_t(real[linear + 2 * n] | real[linear + 2 * n + 1] << 8);
    if (m == 0xFFFF) break;
    g.modes[n] = m;
  }
  // The copied list always ends with 0xFFFF, even when it was cut short.
  g.modes[n] = 0xFFFF;
  info->modes = g.modes;
  g.memoryKB = info->totalMemory * 64;
  g.version = version;
  return version;
}

int32_t VBE_getModeInfo(int32_t mode, VBEModeInfo* info) {
  if (!info) return 0;
  std::memset(info, 0, sizeof *info);
  if (!callWithBlock(regs(0x4F01, 0, uint32_t(mode) & 0xFFFF), info, sizeof *info)) return 0;
  // Returns 0 when the call fails or the mode's supported bit (0x1) is clear.
  if (!(info->modeAttributes & 0x1)) return 0;
  // A packed-pixel model (4) deeper than 8 bits is rewritten as direct colour (6) with fixed masks
  // for 15, 16 and 24 bits; other depths get all-zero masks.
  if (info->memoryModel == 4 && info->bitsPerPixel > 8) {
    info->memoryModel = 6;
    struct Masks {
      uint8_t m[8];
    };
    Masks masks{};
    if (info->bitsPerPixel == 15) masks = {{5, 10, 5, 5, 5, 0, 1, 15}};
    if (info->bitsPerPixel == 16) masks = {{5, 11, 6, 5, 5, 0, 0, 0}};
    if (info->bitsPerPixel == 24) masks = {{8, 16, 8, 8, 8, 0, 0, 0}};
    std::memcpy(&info->redMaskSize, masks.m, 8);
  }
  // A 16-bit mode with a 1-bit reserved mask is reported as 15 bits.
  if (info->bitsPerPixel == 16 && info->rsvdMaskSize == 1) info->bitsPerPixel = 15;
  return 1;
}

int32_t VBE_setVideoMode(int32_t mode, const uint8_t* crtc) {
  // Before version 2.0, a mode below 0x100 goes through the plain BIOS mode set, which always
  // reports success.
  if (mode < 0x100 && g.version < 0x200) {
    RMREGS in = regs(uint32_t(mode) & 0xFF), out;
    PM_int86(0x10, &in, &out);
    return 1;
  }
  // The 0x800 bit (CRTC values follow) needs version 3.0; with values, 19 bytes are sent in a
  // zeroed 64-byte block and the mode number is passed unmasked.
  if ((mode & 0x800) && g.version < 0x300) return 0;
  if ((mode & 0x800) && crtc) {
    uint8_t block[64] = {};
    std::memcpy(block, crtc, 19);
    return callWithBlock(regs(0x4F02, uint32_t(mode)), block, sizeof block) ? 1 : 0;
  }
  return call(regs(0x4F02, uint32_t(mode) & 0xFFFF)) ? 1 : 0;
}

int32_t VBE_setBank(int32_t window, int32_t bank) {
  // The window goes in BL and the bank in DX.
  return call(regs(0x4F05, uint32_t(window) & 0xFF, 0, uint32_t(bank) & 0xFFFF)) ? 1 : 0;
}

int32_t VBE_setScanlineLength(int32_t pixels, int32_t* bytes, int32_t* outPixels, int32_t* maxLines) {
  RMREGS out;
  if (!call(regs(0x4F06, 0, uint32_t(pixels) & 0xFFFF), &out)) return 0;
  if (bytes) *bytes = int32_t(out.ebx & 0xFFFF);
  if (outPixels) *outPixels = int32_t(out.ecx & 0xFFFF);
  if (maxLines) *maxLines = int32_t(out.edx & 0xFFFF);
  return 1;
}

int32_t VBE_setDisplayStart(uint32_t address, int32_t wait) {
  if (g.version < 0x300) return 0;
  // wait chooses the 0x82 subfunction instead of 0x02.
  return call(regs(0x4F07, wait ? 0x82 : 0x02, address)) ? 1 : 0;
}

int32_t VBE_getDisplayStartStatus() {
  if (g.version < 0x300) return -1;
  RMREGS out;
  if (!call(regs(0x4F07, 0x04), &out)) return -1;
  // -1 before version 3.0 or on failure; otherwise 1 when ECX is nonzero.
  return (out.ecx & 0xFFFF) != 0 ? 1 : 0;
}

int32_t VBE_enableStereoMode() {
  return g.version >= 0x300 && call(regs(0x4F07, 0x05)) ? 1 : 0;
}
int32_t VBE_disableStereoMode() {
  return g.version >= 0x300 && call(regs(0x4F07, 0x06)) ? 1 : 0;
}

int32_t VBE_setStereoDisplayStart(uint32_t left, uint32_t right, int32_t wait) {
  if (g.version < 0x300) return 0;
  return call(regs(0x4F07, wait ? 0x83 : 0x03, left, right)) ? 1 : 0;
}

int32_t VBE_getClosestClock(int32_t mode, int32_t clock) {
  if (g.version < 0x300) return -1;
  RMREGS out;
  if (!call(regs(0x4F0B, 0, uint32_t(clock), uint32_t(mode) & 0xFFFF), &out)) return -1;
  // -1 before version 3.0 or on failure; otherwise ECX, unchanged.
  return int32_t(out.ecx);
}

int32_t VBE_setDACWidth(int32_t bits) {
  // The width is passed in BH, and VBE_getDACWidth reads it back from BH.
  return call(regs(0x4F08, (uint32_t(bits) & 0xFF) << 8)) ? 1 : 0;
}

int32_t VBE_getDACWidth() {
  RMREGS out;
  if (!call(regs(0x4F08, 0x01), &out)) return -1;
  return out.bh();
}

int32_t VBE_setPalette(int32_t first, int32_t count, const uint8_t* palette, int32_t wait) {
  // Each entry is 4 bytes, so first + count up to 256 keeps the copy within 1024 bytes; first 250
  // with count 10 is refused.
  if (!palette || first < 0 || count <= 0 || first + count > 256) return 0;
  uint8_t block[1024];
  std::memcpy(block, palette, size_t(count) * 4);
  return callWithBlock(regs(0x4F09, wait ? 0x80 : 0x00, uint32_t(count), uint32_t(first)), block,
                       uint32_t(count) * 4)
             ? 1
             : 0;
}

int32_t VBE_getPMInterface() {
  if (g.version < 0x200) return 0;
  if (g.pmAsked) return g.pm.empty() ? 0 : 1;
  g.pmAsked = true;
  RMREGS out;
  if (!call(regs(0x4F0A), &out)) return 0;
  const uint32_t length = out.ecx & 0xFFFF;
  const uint8_t* real = static_cast<const uint8_t*>(PM_mapRealPointer(0, 0));
  const uint32_t at = (uint32_t(out.es) << 4) + (out.edi & 0xFFFF);
  // The table must lie below 1 MB and hold at least the first four header words.
  if (!real || length < 8 || at + length > 0x100000) return 0;
  g.pm.assign(real + at, real + at + length);
  // The fourth header word is the offset of the port list; 0 means there is none.
  const uint32_t list = uint32_t(g.pm[6] | g.pm[7] << 8);
  if (list != 0 && g.mmioSelector == 0) {
    // Skip the port list, then a memory range may follow; both within the
    // table.
    uint32_t i = list;
    while (i + 1 < length && (g.pm[i] | g.pm[i + 1] << 8) != 0xFFFF) i += 2;
    // Steps over the list's 0xFFFF marker; a memory range may start there, and a selector with
    // limit 0x7FFFF is made for its 32-bit base.
    i += 2;
    if (i + 1 < length && (g.pm[i] | g.pm[i + 1] << 8) != 0xFFFF && i + 4 <= length) {
      g.mmioSelector = PM_createSelector(u32(&g.pm[i]), 0x7FFFF);
    }
  }
  return 1;
}

namespace {
// The table's first words hold entry offsets: word 0 is the window entry, word 1 the display start
// and word 2 the palette; an offset outside the table gives null.
const uint8_t* pmEntry(int word) {
  if (g.version < 0x200 || g.pm.empty()) return nullptr;
  const uint32_t off = uint32_t(g.pm[2 * word] | g.pm[2 * word + 1] << 8);
  return off < g.pm.size() ? g.pm.data() + off : nullptr;
}
}  // namespace

const uint8_t* VBE_getSetWindowEntry() { return pmEntry(0); }
const uint8_t* VBE_getSetDisplayStartEntry() { return pmEntry(1); }
const uint8_t* VBE_getSetPaletteEntry() { return pmEntry(2); }
int32_t VBE_pmInterfaceLength() { return int32_t(g.pm.size()); }
uint16_t VBE_mmioSelector() { return g.mmioSelector; }

void VBE_freePMInterface() {
  g.pm.clear();
  g.pm.shrink_to_fit();
}

// Maps once per depth and then reuses the mapping; the mapped span is the whole reported memory,
// and the result is null before VBE_detect, while memoryKB is still 0.
void* VBE_getLinearPointer(const VBEModeInfo* info) {
  if (!info) return nullptr;
  int slot = -1;
  switch (info->bitsPerPixel) {
    case 8: slot = 0; break;
    case 15: slot = 1; break;
    case 16: slot = 2; break;
    case 24: slot = 3; break;
    case 32: slot = 4; break;
    default: return nullptr;
  }
  if (!g.linear[slot] && g.memoryKB)
    g.linear[slot] = PM_mapPhysicalAddr(info->physBasePtr, g.memoryKB * 1024 - 1);
  return g.linear[slot];
}

uint32_t VBE_getPageSize(const VBEModeInfo* info) {
  if (!info) return 0;
  const uint32_t size = uint32_t(info->bytesPerScanLine) * info->yResolution;
  // Depths other than 4 bits round up to 64 KB: 640 by 480 at 8 bits is 307200 bytes and becomes
  // 327680.
  if (info->bitsPerPixel != 4) return (size + 0xFFFF) & ~0xFFFFu;
  // 4-bit pages take the first of 8, 16, 32 or 64 KB that the page fits into; 12000 bytes give
  // 16384, and anything over 64 KB rounds up to a multiple of 64 KB.
  uint32_t page = (size + 0x1FFF) & ~0x1FFFu;
  if (page == 0x2000) return page;
  for (uint32_t step : {0x4000u, 0x8000u, 0x10000u}) {
    page = (size + step - 1) & ~(step - 1);
    if (page == step) return page;
  }
  return page;
}

int32_t VBE_getBankFunc32(const uint8_t** routine, int32_t* length, int32_t dual, int32_t shift) {
  (void)dual;
  // Only for version 2.0 or later with a protected-mode table and no MMIO selector; dual has no
  // effect.
  if (g.version < 0x200 || !VBE_getPMInterface() || g.mmioSelector != 0) return 0;
  const uint8_t* src = VBE_getSetWindowEntry();
  if (!src) return 0;
  const size_t avail = size_t(g.pm.data() + g.pm.size() - src);
  size_t n = 0;
  // With the marker at byte 8, the length comes from byte 12, minus one; without it, the routine
  // runs up to its first 0xC3 byte.
  if (g.pm.size() >= 16 && u32(&g.pm[8]) == 0xFBADFBADu) {
    const uint32_t stated = u32(&g.pm[12]);
    n = stated ? stated - 1 : 0;
  } else {
    while (n < avail && src[n] != 0xC3) n++;
    if (n == avail) return 0;  // no return inside the table
  }
  // The copy must lie inside the table and fit the routine buffer.
  if (n > avail || n + 12 > sizeof g.bank) return 0;
  static constexpr uint8_t kHead[10] = {0x53, 0x51, 0x8B, 0xD0, 0x33, 0xDB, 0xB1, 0x00, 0xD2, 0xE2};
  std::memcpy(g.bank, kHead, sizeof kHead);
  // Byte 7 of the fixed head is replaced by the caller's shift.
  g.bank[7] = uint8_t(shift);
  std::memcpy(g.bank + 10, src, n);
  g.bank[10 + n] = 0x59;
  g.bank[11 + n] = 0x5B;
  if (routine) *routine = g.bank;
  // The head is 10 bytes, the routine n and the tail 2, so a 20-byte routine gives a length of 32.
  if (length) *length = int32_t(n + 12);
  return 1;
}

// The window position comes from ZVG_bankWindowPosition for the bank.
void VBE_bankSwitchA(int32_t bank) { PM_setBankA(ZVG_bankWindowPosition(bank)); }

void VBE_bankSwitchAB(int32_t bank) { PM_setBankAB(ZVG_bankWindowPosition(bank)); }

void VBE_displayStartXY(int32_t x, int32_t y, int32_t wait) {
  // Before version 2.0, a waiting call waits for active display, sets the start without waiting,
  // and then returns only once retrace has begun.
  if (g.version >= 0x200 || !wait) {
    PM_setCRTStart(x, y, wait);
    return;
  }
  VGA_waitDisplayActive();
  PM_setCRTStart(x, y, 0);
  VGA_waitRetraceStart();
}
