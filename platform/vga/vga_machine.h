// The emulated display machine behind the full-screen helper library: one
// VGA adapter, its video BIOS (with the VBE extension the card profile
// offers), the real-mode memory the BIOS keeps its data in, and the screen
// that shows what the adapter shows.
//
// The card comes from VORANTIS_ADAPTER:
//   (unset) or "vbe3"  a VGA with a VBE 3.0 BIOS and an 8-bit DAC
//   "vga"              a VGA without VBE
//   "old"              an older adapter that does not answer the VGA calls
//   "vbe12"            VBE 1.2
//   "vbe20-novendor"   VBE 2.0 whose controller block has no vendor name
//   "no-dac8"          VBE 3.0 with a DAC fixed at 6 bits
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_bios.h"
#include "platform/vga/vga_picture.h"

namespace platform {


// The profile VORANTIS_ADAPTER names; an unknown name gives the default.
VgaCardProfile vgaCardProfileFromEnvironment();

class VgaMachine {
 public:
  explicit VgaMachine(const VgaCardProfile& profile);

  const VgaCardProfile& profile() const { return profile_; }
  VgaAdapter& vga() { return vga_; }
  VgaBios& bios() { return bios_; }
  uint8_t* realMemory() { return bios_.realMemory(); }

  // Interrupt 0x10 (other interrupts leave the registers alone).
  void interrupt(int number, BiosRegisters& regs);

  // A host pointer for a physical range: the 64 KB VGA window at 0xA0000
  // (the adapter's memory, which a chain-4 mode sees as plain bytes), the
  // real-mode megabyte below 0x100000 otherwise, and the linear framebuffer
  // of the VBE modes. Null for anything else or a range that overruns.
  uint8_t* mapPhysical(uint32_t base, uint32_t limit);

  // Real-mode memory for transfer buffers: the segment and offset of `size`
  // bytes, null when the pool is spent.
  uint8_t* allocReal(uint32_t size, uint16_t* segment, uint16_t* offset);

  // Presents what the adapter (or the VBE mode) shows when it changed.
  bool pump();

 private:
  VgaCardProfile profile_;
  VgaAdapter vga_;
  VgaBios bios_;
  VgaScreen screen_;
  uint32_t realTop_ = 0x90000;
};

// The machine of this process, made from the environment on first use.
VgaMachine& vgaMachine();
// Starts over with a fresh machine of the given profile (tests).
void resetVgaMachine(const VgaCardProfile& profile);
void resetVgaMachine();

}  // namespace platform
