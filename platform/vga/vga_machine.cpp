/*
 * Owns the process-wide emulated display machine, built lazily from VORANTIS_ADAPTER. mapPhysical
 * hands out host pointers into adapter, real-mode or VBE memory, and allocReal carves transfer
 * buffers from a fixed real-mode pool. pump presents either the VBE framebuffer through the
 * display layer or the adapter through VgaScreen. File-level caches of what was last shown persist
 * across calls and are cleared by resetVgaMachine.
 */
#include "platform/vga/vga_machine.h"

#include <cstring>
#include <memory>

#include "platform/display/display.h"
#include "platform/os/system.h"

namespace platform {

// Each recognised name changes only its own fields; everything else keeps the struct defaults.
VgaCardProfile vgaCardProfileFromEnvironment() {
  VgaCardProfile p;
  const std::string name = getEnv("VORANTIS_ADAPTER").value_or("");
  if (name == "vga") {
    p.vbeVersion = 0;
  } else if (name == "old") {
    p.vga = false;
    p.vbeVersion = 0;
  } else if (name == "vbe12") {
    p.vbeVersion = 0x102;
  } else if (name == "vbe20-novendor") {
    p.vbeVersion = 0x200;
    p.vendorName = false;
  } else if (name == "no-dac8") {
    p.dac8 = false;
  }
  return p;
}

namespace {

constexpr uint32_t kVgaWindow = 0xA0000;
constexpr uint32_t kLinearBase = 0xE0000000u;

std::unique_ptr<VgaMachine>& slot() {
  static std::unique_ptr<VgaMachine> m;
  return m;
}

// The last bytes shown of a mode whose memory is written without the
// adapter seeing it.
std::vector<uint8_t> gShown;
// All ones means nothing has been shown yet, which forces the next palette upload.
uint64_t gShownGeneration = ~uint64_t{0};
std::vector<uint8_t> gShownPalette;

// Copies the bytes when they differ, so the first call and any changed call return false, and an
// unchanged repeat returns true.
bool sameAsShown(const uint8_t* p, size_t n) {
  if (gShown.size() == n && std::memcmp(gShown.data(), p, n) == 0) return true;
  gShown.assign(p, p + n);
  return false;
}

}  // namespace

// vga_ is declared before bios_ and screen_, which take references to it, so it is built first.
VgaMachine::VgaMachine(const VgaCardProfile& profile)
    : profile_(profile), bios_(vga_, profile), screen_(vga_) {
  // A drawing program writes millions of ports; tests turn the log on.
  vga_.setLogWrites(false);
  BiosRegisters r;
  r.eax = 0x0003;  // the text mode a machine starts in
  bios_.int10(r);
}

void VgaMachine::interrupt(int number, BiosRegisters& regs) {
  if (number == 0x10) bios_.int10(regs);
}

// Bounds are checked in 64 bits so base + limit cannot wrap. limit acts as the last byte's offset,
// so base 0xA0000 with limit 0xFFFF maps the whole window. The window is tested before real
// memory, so it resolves to adapter memory.
uint8_t* VgaMachine::mapPhysical(uint32_t base, uint32_t limit) {
  const uint64_t end = uint64_t(base) + limit;
  if (base >= kVgaWindow && end < kVgaWindow + 0x10000) return vga_.linear() + (base - kVgaWindow);
  if (end < REAL_MODE_MEMORY) return realMemory() + base;
  std::vector<uint8_t>& vram = bios_.videoMemory();
  if (base >= kLinearBase && end < uint64_t(kLinearBase) + vram.size())
    return vram.data() + (base - kLinearBase);
  return nullptr;
}

uint8_t* VgaMachine::allocReal(uint32_t size, uint16_t* segment, uint16_t* offset) {
  // Sizes round up to 16 bytes and blocks are never freed. For example, 20 bytes take 32, and the
  // first block sits at 0x90000, segment 0x9000, offset 0; the pool ends at 0xA0000.
  const uint32_t rounded = (size + 15) & ~15u;
  if (size == 0 || rounded > 0xA0000 - realTop_) return nullptr;
  const uint32_t at = realTop_;
  realTop_ += rounded;
  if (segment) *segment = uint16_t(at >> 4);
  if (offset) *offset = 0;
  return realMemory() + at;
}

bool VgaMachine::pump() {
  if (bios_.vbeMode() != 0) {
    // Writes made through the bank window reach video memory before it is read.
    bios_.flushWindow();
    const int w = bios_.vbeWidth(), h = bios_.vbeHeight(), bits = bios_.vbeBits();
    const uint32_t pitch = bios_.vbeBytesPerLine(), start = bios_.vbeDisplayStart();
    std::vector<uint8_t>& vram = bios_.videoMemory();
    const size_t bytes = size_t(pitch) * size_t(h);
    if (w <= 0 || h <= 0 || start > vram.size() || bytes > vram.size() - start) return false;
    // The display takes video memory in the mode's own layout; it compares
    // with what it showed and presents only what changed.
    const DisplayMode mode{w, h, formatForDepth(bits)};
    if (mode.format.bits == 0) return false;
    if (!(displayMode() == mode)) {
      if (!setDisplayMode(mode)) return false;
      // A new mode resets the sentinel so its palette is uploaded.
      gShownGeneration = ~uint64_t{0};
    }
    if (bits == 8) {
      PaletteColor colors[256];
      for (int i = 0; i < 256; i++) {
        const uint32_t c = dacColor(vga_, i);
        colors[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
      }
      // A palette change redoes the whole frame: only when it changed.
      if (gShownGeneration == ~uint64_t{0} || gShownPalette.size() != sizeof colors ||
          std::memcmp(gShownPalette.data(), colors, sizeof colors) != 0) {
        gShownPalette.assign(reinterpret_cast<const uint8_t*>(colors),
                             reinterpret_cast<const uint8_t*>(colors) + sizeof colors);
        setDisplayPalette(0, colors);
      }
    }
    gShownGeneration = bios_.vbeGeneration();
    presentDisplayFrom(vram.data() + start, int(pitch), {0, 0, w, h});
    return true;
  }
  // Chain-4 memory can be written through mapPhysical without the adapter's generation changing.
  // So the whole memory is compared, and the screen is invalidated on any difference.
  if (visibleLayout(vga_) == VgaLayout::Chain4 && !sameAsShown(vga_.linear(), VGA_MEMORY_SIZE))
    screen_.invalidate();
  return screen_.pump();
}

VgaMachine& vgaMachine() {
  if (!slot()) slot() = std::make_unique<VgaMachine>(vgaCardProfileFromEnvironment());
  return *slot();
}

void resetVgaMachine(const VgaCardProfile& profile) {
  // The shown caches are cleared too, so the new machine's first pump repaints and uploads the
  // palette again.
  slot() = std::make_unique<VgaMachine>(profile);
  gShown.clear();
  gShownPalette.clear();
  gShownGeneration = ~uint64_t{0};
}

void resetVgaMachine() { resetVgaMachine(vgaCardProfileFromEnvironment()); }

}  // namespace platform
