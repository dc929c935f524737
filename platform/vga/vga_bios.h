// The emulated video BIOS (interrupt 0x10) over the emulated adapter, with
// the real-mode memory it keeps its data area in.
//
// Answered: display combination (AX=0x1A00), mode query (AH=0x0F), mode set
// (AH=0x00: text mode 3, 16-colour 0x12, 256-colour 0x13; bit 7 keeps
// memory) with the standard register values, cursor shape (AH=0x01), scan
// lines for the next text mode (AH=0x12 BL=0x30), fonts (AX=0x1111, 0x1112,
// 0x1114, 0x1124, 0x1130). Anything else leaves the registers as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vga/vga_adapter.h"

namespace platform {

struct BiosRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t es = 0, ds = 0;
  bool carry = false;

  uint8_t al() const { return static_cast<uint8_t>(eax); }
  uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
  uint16_t ax() const { return static_cast<uint16_t>(eax); }
  uint8_t bl() const { return static_cast<uint8_t>(ebx); }
  uint8_t bh() const { return static_cast<uint8_t>(ebx >> 8); }
  uint16_t bx() const { return static_cast<uint16_t>(ebx); }
  uint8_t dl() const { return static_cast<uint8_t>(edx); }
  void setAl(uint8_t v) { eax = (eax & ~0xFFu) | v; }
  void setAh(uint8_t v) { eax = (eax & ~0xFF00u) | (uint32_t{v} << 8); }
  void setBl(uint8_t v) { ebx = (ebx & ~0xFFu) | v; }
  void setBh(uint8_t v) { ebx = (ebx & ~0xFF00u) | (uint32_t{v} << 8); }
  void setDl(uint8_t v) { edx = (edx & ~0xFFu) | v; }
};

// BIOS data area bytes (offsets from 0x400).
inline constexpr uint32_t BDA_EQUIPMENT = 0x10;
inline constexpr uint32_t BDA_VIDEO_MODE = 0x49;
inline constexpr uint32_t BDA_COLUMNS = 0x4A;
inline constexpr uint32_t BDA_CURSOR_END = 0x60;
inline constexpr uint32_t BDA_CURSOR_START = 0x61;
inline constexpr uint32_t BDA_ROWS = 0x84;       // rows - 1
inline constexpr uint32_t BDA_CHAR_HEIGHT = 0x85;
inline constexpr uint32_t BDA_VIDEO_CONTROL = 0x87;

inline constexpr uint32_t REAL_MODE_MEMORY = 0x100000;

// What the card offers.
struct VgaCardProfile {
  bool vga = true;            // answers the display-combination call
  uint16_t vbeVersion = 0x300;  // 0: no VBE
  bool vendorName = true;     // the 2.0+ controller block names its vendor
  bool dac8 = true;           // the DAC can switch to 8 bits
  uint32_t memoryKB = 4096;   // video memory of the VBE modes
  // Over-long strings and mode lists in the controller block (tests).
  bool overlong = false;
  // The OEM string of the controller block (null: the card's own).
  const char* oemString = nullptr;
  // The system runs in safe mode: the library saves video memory around
  // its full-screen modes.
  bool safeMode = false;
  // The stereo modes show left and right from separate display starts.
  bool dualDisplayStart = false;
};


class VgaBios {
 public:
  // vga false: an older adapter that does not answer the VGA calls.
  VgaBios(VgaAdapter& vga, bool vga_present = true);
  VgaBios(VgaAdapter& vga, const VgaCardProfile& profile);

  void int10(BiosRegisters& regs);

  uint8_t* realMemory() { return memory_.data(); }
  uint8_t bda(uint32_t offset) const { return memory_[0x400 + offset]; }
  void setBda(uint32_t offset, uint8_t value) { memory_[0x400 + offset] = value; }

  // The VBE side: video memory, the mode set last (0 in a VGA mode), its
  // geometry and where the display starts in it.
  std::vector<uint8_t>& videoMemory() { return vram_; }
  uint16_t vbeMode() const { return vbeMode_; }
  int vbeWidth() const { return vbeWidth_; }
  int vbeHeight() const { return vbeHeight_; }
  int vbeBits() const { return vbeBits_; }
  uint32_t vbeBytesPerLine() const { return vbePitch_; }
  uint32_t vbeDisplayStart() const { return vbeStart_; }
  int vbeBank() const { return vbeBank_; }
  // In a VBE mode the 64 KB window at 0xA0000 shows one bank of video
  // memory: a bank switch writes back what the window changed and loads
  // the new bank. The display writes back first too.
  void flushWindow();
  bool vbeStereo() const { return vbeStereo_; }
  uint64_t vbeGeneration() const { return vbeGeneration_; }
  void touchVideoMemory() { ++vbeGeneration_; }
  // Real-mode address of the protected-mode table (tests patch it).
  static constexpr uint32_t kPmTableAddress = 0xC8000;
  // The closest clock the card makes: the nearest 0.25 MHz step between
  // 12 MHz and the mode's maximum, -1 outside.
  static int32_t closestClock(uint32_t hz, uint32_t maxHz);
  static constexpr uint32_t kMaxPixelClock = 230000000;

 private:
  bool setMode(uint8_t mode);
  void vbe(BiosRegisters& regs);
  void writeRomData();
  bool vbeModeInfo(uint16_t mode, uint8_t* block);
  bool setVbeMode(uint16_t mode, const uint8_t* crtc);
  uint8_t* realAt(uint16_t segment, uint32_t offset);
  void loadTextFont(int charHeight);
  void loadWindow(int bank);

  VgaAdapter& vga_;
  bool vgaPresent_;
  int textScanLines_ = 400;
  std::vector<uint8_t> memory_;
  VgaCardProfile profile_;
  std::vector<uint8_t> vram_;
  uint16_t vbeMode_ = 0;
  int vbeWidth_ = 0, vbeHeight_ = 0, vbeBits_ = 0;
  uint32_t vbePitch_ = 0, vbeStart_ = 0, vbeStereoRight_ = 0;
  int vbeBank_ = 0;
  bool vbeStereo_ = false;
  std::vector<uint8_t> windowShadow_;  // the window as last loaded or written back
  uint64_t vbeGeneration_ = 0;
};

}  // namespace platform
