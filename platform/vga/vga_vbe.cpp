// The VBE functions 0x4F00-0x4F0B of the emulated video BIOS.
#include <algorithm>
#include <cstring>

#include "platform/vga/vga_bios.h"

namespace platform {

namespace {

// One entry of the fixed mode table that mode info, mode setting and the ROM mode list all read.
struct VbeMode {
  uint16_t number;
  uint16_t width, height;
  uint8_t bits;         // as the block reports it
  uint8_t model;        // 4 packed pixel, 6 direct colour
  // Copied verbatim into mode info bytes 31-38 and, for VBE 3, 54-61.
  uint8_t masks[8];     // red size/pos, green, blue, reserved
  bool linear;
};

// 15-bit modes are reported as 16 bits with a one-bit reserved field and
// the 24-bit ones as packed pixels without masks, as many BIOSes do.
constexpr VbeMode kVbeModes[] = {
    {0x100, 640, 400, 8, 4, {}, false},
    {0x101, 640, 480, 8, 4, {}, true},
    {0x103, 800, 600, 8, 4, {}, true},
    {0x110, 640, 480, 16, 6, {5, 10, 5, 5, 5, 0, 1, 15}, true},
    {0x111, 640, 480, 16, 6, {5, 11, 6, 5, 5, 0, 0, 0}, true},
    {0x112, 640, 480, 24, 4, {}, true},
    {0x113, 800, 600, 16, 6, {5, 10, 5, 5, 5, 0, 1, 15}, true},
    {0x114, 800, 600, 16, 6, {5, 11, 6, 5, 5, 0, 0, 0}, true},
    {0x115, 800, 600, 24, 4, {}, true},
    {0x120, 640, 480, 32, 6, {8, 16, 8, 8, 8, 0, 8, 24}, true},
    {0x121, 800, 600, 32, 6, {8, 16, 8, 8, 8, 0, 8, 24}, true},
};

// Flag bits above 0x1FF (linear, keep memory, CRTC) are ignored, so 0x4101 finds 0x101; any other
// number gives null.
const VbeMode* findMode(uint16_t number) {
  for (const VbeMode& m : kVbeModes)
    if (m.number == (number & 0x1FF)) return &m;
  return nullptr;
}

// Little-endian stores into guest memory.
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// The physical address reported as the linear frame buffer in mode info.
constexpr uint32_t kLinearBase = 0xE0000000u;
constexpr uint16_t kRomSegment = 0xC000;
// The linear address of kRomSegment (0xC000 * 16); far pointers written to guest blocks are
// kRomSegment << 16 | offset.
constexpr uint32_t kRom = 0xC0000;
// Offsets in the ROM segment.
constexpr uint32_t kOemString = 0x0100, kVendor = 0x0140, kProduct = 0x0180, kRevision = 0x01C0;
constexpr uint32_t kModeList = 0x0200;
// Used only by the overlong profile, kept clear of the normal strings and list.
constexpr uint32_t kLongString = 0x1000, kLongModeList = 0x2000;

// The protected-mode table: three routine offsets, the port-list offset,
// then the routines (data only; nothing runs them) and the port list.
constexpr uint8_t kPmTable[] = {
    0x08, 0x00, 0x18, 0x00, 0x20, 0x00, 0x24, 0x00,
    // set window at 8: 14 bytes, then the return
    0x50, 0x52, 0x66, 0xBA, 0xCE, 0x03, 0x88, 0xD4, 0xB0, 0x09, 0x66, 0xEF, 0x5A, 0x58, 0xC3, 0x90,
    // display start at 0x18
    0x66, 0xBA, 0xD4, 0x03, 0x66, 0xEF, 0xC3, 0x90,
    // palette at 0x20
    0x90, 0x90, 0xC3, 0x90,
    // ports at 0x24, then an empty memory list
    0xCE, 0x03, 0xCF, 0x03, 0xD4, 0x03, 0xD5, 0x03, 0xFF, 0xFF, 0xFF, 0xFF};

// One bank window is 64 KiB; bank numbers index vram_ in these units.
constexpr size_t kWindow = 0x10000;

}  // namespace

void VgaBios::flushWindow() {
  const size_t at = size_t(vbeBank_) * kWindow;
  // Nothing is copied outside a VBE mode, before a window is loaded, or when the bank would run
  // past the end of vram_.
  if (!vbeMode_ || windowShadow_.size() != kWindow || at + kWindow > vram_.size()) return;
  const uint8_t* w = vga_.linear();
  bool changed = false;
  // Whole 64-byte pieces compared at once; only a piece that differs is
  // written back byte by byte (video memory may have changed under the
  // window's unchanged bytes).
  constexpr size_t kPiece = 64;
  // E.g. one changed byte copies one byte and bumps the generation once, however many pieces
  // differ.
  for (size_t p = 0; p < kWindow; p += kPiece) {
    if (std::memcmp(w + p, windowShadow_.data() + p, kPiece) == 0) continue;
    for (size_t i = p; i < p + kPiece; i++) {
      if (w[i] != windowShadow_[i]) {
        vram_[at + i] = w[i];
        windowShadow_[i] = w[i];
      }
    }
    changed = true;
  }
  // vbeGeneration_ moves only when at least one byte reached vram_.
  if (changed) ++vbeGeneration_;
}

// Callers flush first when switching banks so the old bank's writes reach vram_ before the window
// is overwritten.
void VgaBios::loadWindow(int bank) {
  vbeBank_ = bank;
  const size_t at = size_t(bank) * kWindow;
  // Zeroed first, so a bank past the end of vram_ shows zeros.
  windowShadow_.assign(kWindow, 0);
  if (at + kWindow <= vram_.size()) std::memcpy(windowShadow_.data(), vram_.data() + at, kWindow);
  // The shadow now equals the adapter's window, so the next flush sees only later guest writes.
  std::memcpy(vga_.linear(), windowShadow_.data(), kWindow);
}

// Rounds to the nearest 250 kHz; e.g. 25,175,000 Hz gives (25,175,000 + 125,000) / 250,000 = 101
// steps, 25,250,000 Hz. Below 12 MHz or above maxHz returns -1.
int32_t VgaBios::closestClock(uint32_t hz, uint32_t maxHz) {
  if (hz < 12000000 || hz > maxHz) return -1;
  const uint32_t step = 250000;
  return int32_t((hz + step / 2) / step * step);
}

uint8_t* VgaBios::realAt(uint16_t segment, uint32_t offset) {
  const uint32_t a = (uint32_t(segment) << 4) + offset;
  // Only the first byte is range-checked; callers check the end of their blocks.
  return a < REAL_MODE_MEMORY ? memory_.data() + a : nullptr;
}

void VgaBios::writeRomData() {
  uint8_t* rom = memory_.data() + kRom;
  auto str = [&](uint32_t at, const char* s) { std::memcpy(rom + at, s, std::strlen(s) + 1); };
  const char* oem = profile_.oemString ? profile_.oemString : "Vorantis Emulated VGA";
  // At most 63 characters plus the terminator, so the OEM string fits the 0x40 bytes before
  // kVendor.
  std::memcpy(rom + kOemString, oem, std::min<size_t>(std::strlen(oem), 0x3F));
  rom[kOemString + std::min<size_t>(std::strlen(oem), 0x3F)] = 0;
  str(kVendor, "Vorantis");
  str(kProduct, "Emulated SVGA");
  str(kRevision, "1.0");
  uint8_t* list = rom + kModeList;
  for (const VbeMode& m : kVbeModes) {
    put16(list, m.number);
    list += 2;
  }
  // The list holds every table mode and ends with 0xFFFF.
  put16(list, 0xFFFF);
  if (profile_.overlong) {
    // An OEM string of 600 bytes, a product name that runs into the end of
    // real-mode memory, and a mode list of 4000 entries without an end.
    std::memset(rom + kLongString, 'A', 600);
    rom[kLongString + 600] = 0;
    std::memset(memory_.data() + REAL_MODE_MEMORY - 16, 'B', 16);
    for (uint32_t i = 0; i < 4000; i++) put16(rom + kLongModeList + 2 * i, 0x101);
  }
  // Function 0x0A hands out kPmTableAddress and this table's size.
  std::memcpy(memory_.data() + kPmTableAddress, kPmTable, sizeof kPmTable);
}

bool VgaBios::vbeModeInfo(uint16_t number, uint8_t* b) {
  const VbeMode* m = findMode(number);
  if (!m) return false;
  // The whole 256-byte block is cleared, so every field not written below reads as zero.
  std::memset(b, 0, 256);
  const bool v2 = profile_.vbeVersion >= 0x200;
  // Bytes per pixel rounded up: 15 and 16 bits give 2, 24 gives 3.
  const uint32_t bytes = (m->bits + 7) / 8;
  const uint32_t pitch = m->width * bytes;
  // Rounded up to whole 64 KiB banks; e.g. 640x480x8 is 307,200 bytes, a 327,680-byte page.
  const uint32_t pageSize = (pitch * m->height + 0xFFFF) & ~0xFFFFu;
  // E.g. 4096 KB of memory over 327,680-byte pages gives 12 pages, reported below as 11 extra
  // image pages.
  const uint32_t pages = pageSize ? profile_.memoryKB * 1024 / pageSize : 1;
  // Supported, extended information present, colour, graphics; bit 7 adds the linear buffer only
  // for VBE 2 and up.
  uint16_t attributes = 0x01 | 0x02 | 0x08 | 0x10;
  if (v2 && m->linear) attributes |= 0x80;
  if (profile_.vbeVersion >= 0x300) attributes |= 0x800 | 0x400;  // stereo, triple buffering
  if (profile_.vbeVersion >= 0x300 && profile_.dualDisplayStart) attributes |= 0x1000;
  put16(b + 0, attributes);
  // Window A exists and is readable and writable; window B stays zero.
  b[2] = 0x07;
  b[3] = 0x00;
  put16(b + 4, 64);
  put16(b + 6, 64);
  put16(b + 8, 0xA000);
  // Far pointer C000:0008 for the window function.
  put32(b + 12, uint32_t(kRomSegment) << 16 | 0x0008);
  put16(b + 16, pitch);
  put16(b + 18, m->width);
  put16(b + 20, m->height);
  b[22] = 8;
  b[23] = 16;
  b[24] = 1;
  b[25] = m->bits;
  b[26] = 1;
  b[27] = m->model;
  // Number of image pages beyond the first, capped at 255.
  b[29] = uint8_t(std::min<uint32_t>(pages ? pages - 1 : 0, 255));
  b[30] = 1;
  std::memcpy(b + 31, m->masks, 8);
  if (v2 && m->linear) put32(b + 40, kLinearBase);
  // VBE 3 linear fields mirror the banked ones: same pitch, same page count, same masks.
  if (profile_.vbeVersion >= 0x300) {
    put16(b + 50, pitch);
    b[52] = b[29];
    b[53] = b[29];
    std::memcpy(b + 54, m->masks, 8);
    put32(b + 62, kMaxPixelClock);
  }
  return true;
}

bool VgaBios::setVbeMode(uint16_t number, const uint8_t*) {
  const VbeMode* m = findMode(number);
  if (!m) return false;
  // Bit 14 (linear buffer) needs VBE 2 and a mode that has one.
  if ((number & 0x4000) && (profile_.vbeVersion < 0x200 || !m->linear)) return false;
  vbeMode_ = number & 0x1FF;
  vbeWidth_ = m->width;
  vbeHeight_ = m->height;
  // A 16-bit mode with a one-bit reserved field (masks[6]) is 15-bit internally, e.g. 0x110.
  vbeBits_ = (m->bits == 16 && m->masks[6] == 1) ? 15 : m->bits;
  vbePitch_ = m->width * ((m->bits + 7) / 8);
  vbeStart_ = 0;
  vbeStereo_ = false;
  // Bit 15 set keeps video memory; otherwise it is cleared.
  if (!(number & 0x8000)) std::fill(vram_.begin(), vram_.end(), 0);
  loadWindow(0);
  // Every VBE mode set returns the DAC to 6 bits.
  vga_.setDacWidth(6);
  setBda(BDA_VIDEO_MODE, 0x62);
  ++vbeGeneration_;
  return true;
}

void VgaBios::vbe(BiosRegisters& regs) {
  const uint16_t ver = profile_.vbeVersion;
  const bool v3 = ver >= 0x300;
  // Both keep EAX's upper half and set AX to 0x004F (success) or 0x014F (failure).
  auto ok = [&] { regs.eax = (regs.eax & ~0xFFFFu) | 0x004F; };
  auto fail = [&] { regs.eax = (regs.eax & ~0xFFFFu) | 0x014F; };
  const uint8_t bl = regs.bl();
  switch (regs.al()) {
    case 0x00: {
      uint8_t* b = realAt(regs.es, regs.edi & 0xFFFF);
      // 512 bytes must fit even when only a 256-byte block is written.
      if (!b || (regs.es << 4) + (regs.edi & 0xFFFF) + 512 > REAL_MODE_MEMORY) return fail();
      // A "VBE2" signature asks for the 512-byte block with its extra fields, granted only when
      // the profile is VBE 2 or later.
      const bool v2Block = std::memcmp(b, "VBE2", 4) == 0 && ver >= 0x200;
      std::memset(b, 0, v2Block ? 512 : 256);
      std::memcpy(b, "VESA", 4);
      put16(b + 4, ver);
      const uint32_t rom = uint32_t(kRomSegment) << 16;
      put32(b + 6, rom | (profile_.overlong ? kLongString : kOemString));
      // Capability bit 0 means the DAC can switch to 8 bits.
      put32(b + 10, profile_.dac8 ? 1 : 0);
      put32(b + 14, rom | (profile_.overlong ? kLongModeList : kModeList));
      // Total memory in 64 KiB units.
      put16(b + 18, profile_.memoryKB / 64);
      if (v2Block) {
        put16(b + 20, 0x0100);
        // Null when the profile has no vendor name.
        put32(b + 22, profile_.vendorName ? (rom | kVendor) : 0);
        put32(b + 26, profile_.overlong ? 0xF000FFF0u : (rom | kProduct));
        put32(b + 30, rom | kRevision);
      }
      return ok();
    }
    case 0x01: {
      uint8_t* b = realAt(regs.es, regs.edi & 0xFFFF);
      if (!b || (regs.es << 4) + (regs.edi & 0xFFFF) + 256 > REAL_MODE_MEMORY) return fail();
      return vbeModeInfo(uint16_t(regs.ecx), b) ? ok() : fail();
    }
    case 0x02: {
      const uint16_t bx = regs.bx();
      // Numbers below 0x100 go to the legacy mode set, with bit 15 (keep memory) moved into bit 7
      // of the old mode number.
      if ((bx & 0x1FF) < 0x100) {
        setMode(uint8_t((bx & 0x7F) | ((bx & 0x8000) ? 0x80 : 0)));
        return ok();
      }
      // Bit 11 (CRTC values) needs VBE 3; the CRTC block itself is not read.
      if ((bx & 0x800) && !v3) return fail();
      return setVbeMode(bx, nullptr) ? ok() : fail();
    }
    case 0x03:
      // The VBE mode when one is set, else the BIOS data area mode.
      regs.ebx = (regs.ebx & ~0xFFFFu) | (vbeMode_ ? vbeMode_ : bda(BDA_VIDEO_MODE));
      return ok();
    case 0x04:
      // State size for DL = 0 is one 64-byte block; the save and restore subfunctions succeed
      // without doing anything.
      if (regs.dl() == 0) regs.ebx = (regs.ebx & ~0xFFFFu) | 1;
      return ok();
    case 0x05: {
      if (regs.bh() == 1) {
        regs.edx = (regs.edx & ~0xFFFFu) | uint32_t(vbeBank_);
        return ok();
      }
      const uint32_t bank = regs.edx & 0xFFFF;
      // Only windows A and B, and the bank must start inside vram_.
      if (bl > 1 || (uint64_t(bank) << 16) >= vram_.size()) return fail();
      // Without a VBE mode only the bank number is recorded.
      if (vbeMode_) {
        flushWindow();
        loadWindow(int(bank));
      } else {
        vbeBank_ = int(bank);
      }
      return ok();
    }
    case 0x06: {
      if (!vbeMode_) return fail();
      const uint32_t bytes = uint32_t((vbeBits_ + 7) / 8);
      // BL 0 takes CX in pixels, BL 2 in bytes; never shorter than one visible row, and height
      // rows must fit vram_. E.g. 1024 pixels in 16-bit mode give 2048 bytes. Both then fall
      // through to report the new values.
      if (bl == 0 || bl == 2) {
        uint32_t want = bl == 0 ? (regs.ecx & 0xFFFF) * bytes : (regs.ecx & 0xFFFF);
        want = std::max(want, uint32_t(vbeWidth_) * bytes);
        if (want * uint32_t(vbeHeight_) > vram_.size()) return fail();
        vbePitch_ = want;
        ++vbeGeneration_;
      } else if (bl == 3) {
        // Maximum line: vram_ size over height in bytes, capped at 0xFFFF, and the same in pixels.
        regs.ebx = (regs.ebx & ~0xFFFFu) | std::min<uint32_t>(uint32_t(vram_.size()) / uint32_t(vbeHeight_), 0xFFFF);
        regs.ecx = (regs.ecx & ~0xFFFFu) | (uint32_t(vram_.size()) / uint32_t(vbeHeight_) / bytes & 0xFFFF);
        return ok();
      } else if (bl != 1) {
        return fail();
      }
      regs.ebx = (regs.ebx & ~0xFFFFu) | (vbePitch_ & 0xFFFF);
      regs.ecx = (regs.ecx & ~0xFFFFu) | ((vbePitch_ / bytes) & 0xFFFF);
      // DX gets how many lines of the current pitch fit vram_.
      regs.edx = (regs.edx & ~0xFFFFu) | std::min<uint32_t>(uint32_t(vram_.size()) / vbePitch_, 0xFFFF);
      return ok();
    }
    case 0x07: {
      const uint8_t fn = bl & 0x7F;
      if (fn >= 2 && !v3) return fail();
      if (!vbeMode_ && fn != 4) return fail();
      const uint32_t bytes = uint32_t((vbeBits_ + 7) / 8);
      switch (fn) {
        // DX is the line and CX the pixel; e.g. pitch 1280, CX = 8, DX = 2 at 16 bits gives 2 *
        // 1280 + 16 = 2576.
        case 0: vbeStart_ = (regs.edx & 0xFFFF) * vbePitch_ + (regs.ecx & 0xFFFF) * bytes; break;
        case 1:
          regs.ecx = (regs.ecx & ~0xFFFFu) | ((vbeStart_ % vbePitch_) / bytes);
          regs.edx = (regs.edx & ~0xFFFFu) | (vbeStart_ / vbePitch_);
          regs.ebx &= ~0xFFFFu;
          return ok();
        // Functions 2 and 3 take a byte address in ECX; 3 also stores the right-eye address from
        // EDX.
        case 2: vbeStart_ = regs.ecx; break;
        case 3:
          vbeStart_ = regs.ecx;
          vbeStereoRight_ = regs.edx;
          break;
        // Scheduled flip status always reports complete, even without a VBE mode.
        case 4: regs.ecx = (regs.ecx & ~0xFFFFu) | 1; return ok();
        case 5: vbeStereo_ = true; break;
        case 6: vbeStereo_ = false; break;
        default: return fail();
      }
      // A start beyond vram_ falls back to 0.
      if (vbeStart_ >= vram_.size()) vbeStart_ = 0;
      ++vbeGeneration_;
      return ok();
    }
    case 0x08:
      if (bl == 0) {
        // BH of 8 or more asks for 8 bits, granted only with a dac8 profile; BH returns the width
        // in effect, and the call fails when 8 bits were asked but 6 were set.
        const bool wants8 = regs.bh() >= 8;
        const int bits = wants8 && profile_.dac8 ? 8 : 6;
        vga_.setDacWidth(bits);
        regs.setBh(uint8_t(bits));
        ++vbeGeneration_;
        return wants8 && bits != 8 ? fail() : ok();
      }
      if (bl == 1) {
        regs.setBh(uint8_t(vga_.dacWidth()));
        return ok();
      }
      return fail();
    case 0x09: {
      if (ver < 0x200) return fail();
      const uint32_t count = regs.ecx & 0xFFFF, first = regs.edx & 0xFFFF;
      uint8_t* b = realAt(regs.es, regs.edi & 0xFFFF);
      // first + count must stay within 256 entries and the four-byte entries must fit real-mode
      // memory.
      if (!b || first + count > 256 || (regs.es << 4) + (regs.edi & 0xFFFF) + count * 4 > REAL_MODE_MEMORY)
        return fail();
      const uint8_t mask = vga_.dacWidth() == 8 ? 0xFF : 0x3F;
      // Caller entries are blue, green, red, reserved, masked to the DAC width; BL bit 7 is
      // ignored.
      if ((bl & 0x7F) == 0) {
        for (uint32_t i = 0; i < count; i++)
          vga_.setDacEntry(int(first + i), b[4 * i + 2] & mask, b[4 * i + 1] & mask, b[4 * i] & mask);
      } else if ((bl & 0x7F) == 1) {
        for (uint32_t i = 0; i < count; i++) {
          auto c = vga_.dac(int(first + i));
          b[4 * i] = c[2];
          b[4 * i + 1] = c[1];
          b[4 * i + 2] = c[0];
          b[4 * i + 3] = 0;
        }
      } else {
        return fail();
      }
      ++vbeGeneration_;
      return ok();
    }
    case 0x0A:
      if (ver < 0x200 || bl != 0) return fail();
      // Returned as ES:DI with the address split into segment (address >> 4) and offset (low four
      // bits).
      regs.es = uint16_t(kPmTableAddress >> 4);
      regs.edi = kPmTableAddress & 0xF;
      regs.ecx = (regs.ecx & ~0xFFFFu) | sizeof kPmTable;
      return ok();
    case 0x0B: {
      if (!v3 || bl != 0) return fail();
      const VbeMode* m = findMode(uint16_t(regs.edx));
      if (!m) return fail();
      // An out-of-range clock comes back as 0xFFFFFFFF in ECX.
      regs.ecx = uint32_t(closestClock(regs.ecx, kMaxPixelClock));
      return ok();
    }
    default: return fail();
  }
}

}  // namespace platform
