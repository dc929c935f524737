// The emulated VGA adapter: its I/O ports (sequencer, graphics controller,
// CRTC, attribute controller, miscellaneous output, DAC, input status and
// the CMOS clock), 256 KB of planar memory with latches, and a log of every
// port write for tests.
//
// The four planes are stored interleaved: byte o of plane p sits at 4o + p,
// so a chain-4 or linear window over the memory is plain memory. Planar and
// mode-X code reaches memory only through readMemory/writeMemory, which apply
// the latches, map mask, read and write modes as the hardware does.
//
// Input status 1 (0x3DA) follows a simulated beam that each status read
// advances; there is no wall clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr uint16_t VGA_ATTR_INDEX = 0x3C0;
inline constexpr uint16_t VGA_ATTR_READ = 0x3C1;
inline constexpr uint16_t VGA_MISC_WRITE = 0x3C2;
inline constexpr uint16_t VGA_SEQ_INDEX = 0x3C4;
inline constexpr uint16_t VGA_SEQ_DATA = 0x3C5;
inline constexpr uint16_t VGA_DAC_MASK = 0x3C6;
inline constexpr uint16_t VGA_DAC_READ_INDEX = 0x3C7;
inline constexpr uint16_t VGA_DAC_WRITE_INDEX = 0x3C8;
inline constexpr uint16_t VGA_DAC_DATA = 0x3C9;
inline constexpr uint16_t VGA_MISC_READ = 0x3CC;
inline constexpr uint16_t VGA_GC_INDEX = 0x3CE;
inline constexpr uint16_t VGA_GC_DATA = 0x3CF;
inline constexpr uint16_t VGA_CRTC_INDEX = 0x3D4;
inline constexpr uint16_t VGA_CRTC_DATA = 0x3D5;
inline constexpr uint16_t VGA_STATUS = 0x3DA;
inline constexpr uint16_t CMOS_INDEX = 0x70;
inline constexpr uint16_t CMOS_DATA = 0x71;

// Input status 1 bits.
inline constexpr uint8_t VGA_STATUS_DISPLAY_OFF = 0x01;  // horizontal or vertical blank
inline constexpr uint8_t VGA_STATUS_RETRACE = 0x08;      // vertical retrace

inline constexpr size_t VGA_PLANE_SIZE = 64 * 1024;
inline constexpr size_t VGA_MEMORY_SIZE = 4 * VGA_PLANE_SIZE;

// The simulated beam: one frame is this many status reads, the last
// kRetraceReads of them in vertical retrace; every other read in the
// displayed part is in horizontal blank.
inline constexpr int VGA_FRAME_READS = 64;
inline constexpr int VGA_RETRACE_READS = 8;

struct VgaPortWrite {
  uint16_t port = 0;
  uint32_t value = 0;
  int size = 1;  // 1, 2 or 4 bytes
  bool operator==(const VgaPortWrite&) const = default;
};

class VgaAdapter {
 public:
  VgaAdapter();

  // Back to power-on state: registers zero, memory clear, log empty.
  void reset();

  void outb(uint16_t port, uint8_t value);
  // A word write is index then data (low byte to port, high byte to port+1).
  void outw(uint16_t port, uint16_t value);
  void outd(uint16_t port, uint32_t value);
  uint8_t inb(uint16_t port);
  uint16_t inw(uint16_t port);
  uint32_t ind(uint16_t port);

  // The BIOS's own register loads at a mode set: written straight into the
  // registers (past the CRTC lock), not logged, the attribute flip-flop left
  // at index. Sizes: 5 sequencer, 25 CRTC, 9 graphics, 21 attribute.
  void loadRegisters(uint8_t misc, const uint8_t* seq, const uint8_t* crtc, const uint8_t* gc,
                     const uint8_t* attr);
  void setDacEntry(int entry, uint8_t r, uint8_t g, uint8_t b) {
    dac_[entry & 255] = {r, g, b};
    ++generation_;
  }
  void setCrtcDirect(int index, uint8_t value) {
    crtc_[index & 31] = value;
    ++generation_;
  }

  // Memory through the 0xA0000 window (offset from the window start), as
  // the CPU sees it under the current sequencer and graphics-controller
  // set-up. Offsets beyond the mapped window read 0xFF and drop writes.
  uint8_t readMemory(uint32_t offset);
  void writeMemory(uint32_t offset, uint8_t value);

  // Direct views for decoding and tests.
  uint8_t planeByte(int plane, uint32_t offset) const {
    return memory_[((offset & (VGA_PLANE_SIZE - 1)) << 2) | (plane & 3)];
  }
  void setPlaneByte(int plane, uint32_t offset, uint8_t value) {
    memory_[((offset & (VGA_PLANE_SIZE - 1)) << 2) | (plane & 3)] = value;
  }
  uint8_t* linear() { return memory_.data(); }
  const uint8_t* linear() const { return memory_.data(); }

  uint8_t seq(int index) const { return seq_[index & 7]; }
  uint8_t gc(int index) const { return gc_[index & 15]; }
  uint8_t crtc(int index) const { return crtc_[index & 31]; }
  uint8_t attr(int index) const { return attr_[index & 31]; }
  uint8_t misc() const { return misc_; }
  uint8_t seqIndex() const { return seqIndex_; }
  uint8_t gcIndex() const { return gcIndex_; }
  uint8_t crtcIndex() const { return crtcIndex_; }
  // The 6- or 8-bit component values of a DAC entry (r, g, b).
  std::array<uint8_t, 3> dac(int entry) const { return dac_[entry & 255]; }
  // 6 or 8: how many bits each DAC component keeps.
  int dacWidth() const { return dacWidth_; }
  void setDacWidth(int bits) { dacWidth_ = bits == 8 ? 8 : 6; }
  uint32_t startAddress() const { return (uint32_t{crtc_[0x0C]} << 8) | crtc_[0x0D]; }
  bool chain4() const { return (seq_[4] & 0x08) != 0; }
  std::array<uint8_t, 4> latches() const { return latch_; }

  uint8_t cmos(int index) const { return cmos_[index & 127]; }
  void setCmos(int index, uint8_t value) { cmos_[index & 127] = value; }

  // Bumped on every change that can alter the visible picture (memory,
  // palette, start address, mode registers), so a display pump can decode
  // only when something changed.
  uint64_t generation() const { return generation_; }

  const std::vector<VgaPortWrite>& writeLog() const { return log_; }
  void clearWriteLog() { log_.clear(); }
  // Whether port writes are logged (on after construction).
  void setLogWrites(bool on) { logWrites_ = on; }
  // Status reads since reset (the beam position is this modulo a frame).
  uint64_t statusReads() const { return statusReads_; }

 private:
  void portWrite(uint16_t port, uint8_t value);
  uint8_t portRead(uint16_t port);
  uint8_t statusRead();
  bool windowOffset(uint32_t offset, uint32_t& out) const;

  std::vector<uint8_t> memory_;
  std::array<uint8_t, 8> seq_{};
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 32> crtc_{};
  std::array<uint8_t, 32> attr_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  std::array<uint8_t, 128> cmos_{};
  std::array<uint8_t, 4> latch_{};
  uint8_t seqIndex_ = 0, gcIndex_ = 0, crtcIndex_ = 0, attrIndex_ = 0;
  bool attrFlipFlopData_ = false;
  uint8_t misc_ = 0, dacMask_ = 0xFF, cmosIndex_ = 0;
  int dacWriteIndex_ = 0, dacWriteComponent_ = 0;
  int dacReadIndex_ = 0, dacReadComponent_ = 0;
  std::array<uint8_t, 3> dacPending_{};
  int dacWidth_ = 6;
  uint64_t statusReads_ = 0;
  uint64_t generation_ = 0;
  std::vector<VgaPortWrite> log_;
  bool logWrites_ = true;
};

}  // namespace platform
