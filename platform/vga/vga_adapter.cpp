/*
 * Emulates a VGA's registers and its plane memory. Port writes and reads decode the index/data
 * pairs of the sequencer, graphics, CRT and attribute controllers, the DAC and a CMOS pair. Memory
 * accesses pass through the graphics controller's window selection and its read and write modes.
 * Planar reads load the four latches that the write modes then use, so the order of reads and
 * writes matters. generation_ is bumped on memory writes and on most register and palette changes,
 * but not on index, DAC mask or CMOS writes. When logging is on, port writes are logged before
 * they take effect.
 */
#include "platform/vga/vga_adapter.h"

#include <algorithm>

namespace platform {

namespace {

uint8_t rotateRight(uint8_t v, int n) {
  n &= 7;
  // Rotates within 8 bits by n mod 8; for example 0x81 rotated by 1 gives 0xC0. Passing all of GC
  // 3 is fine, since only bits 0-2 count.
  return n == 0 ? v : static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}

// Graphics controller logical functions: 0 passes the data, 1 ANDs it with the latch, 2 ORs and 3
// XORs.
uint8_t applyFunction(uint8_t data, uint8_t latch, int function) {
  switch (function) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

}  // namespace

VgaAdapter::VgaAdapter() : memory_(VGA_MEMORY_SIZE, 0) { reset(); }

void VgaAdapter::reset() {
  // Clears memory and every register, except that the DAC mask goes back to 0xFF and the DAC width
  // to 6 bits. The log is emptied, but whether logging is on is kept.
  std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  seq_.fill(0);
  gc_.fill(0);
  crtc_.fill(0);
  attr_.fill(0);
  for (auto& e : dac_) e.fill(0);
  cmos_.fill(0);
  latch_.fill(0);
  seqIndex_ = gcIndex_ = crtcIndex_ = attrIndex_ = 0;
  attrFlipFlopData_ = false;
  misc_ = 0;
  dacMask_ = 0xFF;
  cmosIndex_ = 0;
  dacWriteIndex_ = dacWriteComponent_ = dacReadIndex_ = dacReadComponent_ = 0;
  dacPending_.fill(0);
  dacWidth_ = 6;
  statusReads_ = 0;
  // It is bumped rather than cleared, so a reset still shows as a change.
  ++generation_;
  log_.clear();
}

// Loads a whole register set without the CRTC write-protect check. The arrays must hold at least
// 5, 25, 9 and 21 bytes. The attribute flip-flop goes back to index state, so the next attribute
// write is an index.
void VgaAdapter::loadRegisters(uint8_t misc, const uint8_t* seq, const uint8_t* crtc, const uint8_t* gc,
                               const uint8_t* attr) {
  misc_ = misc;
  std::copy(seq, seq + 5, seq_.begin());
  std::copy(crtc, crtc + 25, crtc_.begin());
  std::copy(gc, gc + 9, gc_.begin());
  std::copy(attr, attr + 21, attr_.begin());
  attrFlipFlopData_ = false;
  ++generation_;
}

void VgaAdapter::outb(uint16_t port, uint8_t value) {
  // The log keeps the value and access width as issued, before the value is split into bytes.
  if (logWrites_) log_.push_back({port, value, 1});
  portWrite(port, value);
}

void VgaAdapter::outw(uint16_t port, uint16_t value) {
  if (logWrites_) log_.push_back({port, value, 2});
  // The low byte goes to port and the high byte to port + 1, so one write sets an index and its
  // data; outw(GC index, 0x0805) selects register 5 and stores 0x08.
  portWrite(port, static_cast<uint8_t>(value));
  portWrite(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void VgaAdapter::outd(uint16_t port, uint32_t value) {
  if (logWrites_) log_.push_back({port, value, 4});
  for (int i = 0; i < 4; ++i)
    portWrite(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
}

uint8_t VgaAdapter::inb(uint16_t port) { return portRead(port); }

uint16_t VgaAdapter::inw(uint16_t port) {
  uint8_t lo = portRead(port);
  uint8_t hi = portRead(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t VgaAdapter::ind(uint16_t port) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{portRead(static_cast<uint16_t>(port + i))} << (8 * i);
  return v;
}

void VgaAdapter::portWrite(uint16_t port, uint8_t value) {
  switch (port) {
    case VGA_ATTR_INDEX:
      // The attribute controller takes index and data on one port, alternating with each write; a
      // status read puts it back to index.
      if (!attrFlipFlopData_) {
        attrIndex_ = value & 0x3F;
      } else {
        attr_[attrIndex_ & 31] = value;
        ++generation_;
      }
      attrFlipFlopData_ = !attrFlipFlopData_;
      break;
    case VGA_MISC_WRITE:
      misc_ = value;
      ++generation_;
      break;
    case VGA_SEQ_INDEX: seqIndex_ = value; break;
    case VGA_SEQ_DATA:
      seq_[seqIndex_ & 7] = value;
      ++generation_;
      break;
    case VGA_DAC_MASK: dacMask_ = value; break;
    case VGA_DAC_READ_INDEX:
      dacReadIndex_ = value;
      dacReadComponent_ = 0;
      break;
    case VGA_DAC_WRITE_INDEX:
      dacWriteIndex_ = value;
      dacWriteComponent_ = 0;
      break;
    case VGA_DAC_DATA:
      // In 6-bit mode only the low six bits are kept. Components wait in dacPending_ until the
      // third arrives, then the whole entry is stored and the index moves on, wrapping from 255 to
      // 0.
      dacPending_[dacWriteComponent_] = dacWidth_ == 8 ? value : (value & 0x3F);
      if (++dacWriteComponent_ == 3) {
        dac_[dacWriteIndex_] = dacPending_;
        dacWriteIndex_ = (dacWriteIndex_ + 1) & 255;
        dacWriteComponent_ = 0;
        ++generation_;
      }
      break;
    case VGA_GC_INDEX: gcIndex_ = value; break;
    case VGA_GC_DATA:
      gc_[gcIndex_ & 15] = value;
      // Of the graphics registers, only 5 and 6 bump generation_.
      if ((gcIndex_ & 15) == 5 || (gcIndex_ & 15) == 6) ++generation_;
      break;
    case VGA_CRTC_INDEX: crtcIndex_ = value; break;
    case VGA_CRTC_DATA: {
      int index = crtcIndex_ & 31;
      // With bit 7 of register 0x11 set, registers 0-7 are write-protected
      // except the line-compare bit of register 7.
      if (index <= 7 && (crtc_[0x11] & 0x80)) {
        // While protection is on, only bit 4 of register 7 can change; writing 0xFF over 0x00
        // leaves 0x10.
        if (index == 7) crtc_[7] = static_cast<uint8_t>((crtc_[7] & ~0x10) | (value & 0x10));
        break;
      }
      crtc_[index] = value;
      ++generation_;
      break;
    }
    case CMOS_INDEX: cmosIndex_ = value & 0x7F; break;
    case CMOS_DATA: cmos_[cmosIndex_] = value; break;
    default: break;  // feature control and unknown ports
  }
}

uint8_t VgaAdapter::portRead(uint16_t port) {
  switch (port) {
    case VGA_ATTR_INDEX: return attrIndex_;
    case VGA_ATTR_READ: return attr_[attrIndex_ & 31];
    case VGA_SEQ_INDEX: return seqIndex_;
    case VGA_SEQ_DATA: return seq_[seqIndex_ & 7];
    case VGA_DAC_MASK: return dacMask_;
    case VGA_DAC_WRITE_INDEX: return static_cast<uint8_t>(dacWriteIndex_);
    case VGA_DAC_DATA: {
      // Reads step through entries in the same three-component order as writes, with their own
      // index and counter.
      uint8_t v = dac_[dacReadIndex_][dacReadComponent_];
      if (++dacReadComponent_ == 3) {
        dacReadComponent_ = 0;
        dacReadIndex_ = (dacReadIndex_ + 1) & 255;
      }
      return v;
    }
    case VGA_MISC_READ: return misc_;
    case VGA_GC_INDEX: return gcIndex_;
    case VGA_GC_DATA: return gc_[gcIndex_ & 15];
    case VGA_CRTC_INDEX: return crtcIndex_;
    case VGA_CRTC_DATA: return crtc_[crtcIndex_ & 31];
    case VGA_STATUS: return statusRead();
    case CMOS_INDEX: return cmosIndex_;
    case CMOS_DATA: return cmos_[cmosIndex_];
    // Unknown ports read as 0xFF.
    default: return 0xFF;
  }
}

uint8_t VgaAdapter::statusRead() {
  // Reading input status resets the attribute controller to its index state.
  attrFlipFlopData_ = false;
  // The status comes from a read counter. Each frame is VGA_FRAME_READS reads, and the last
  // VGA_RETRACE_READS of them show retrace with display-off. Outside retrace, display-off is set
  // on odd positions.
  int pos = static_cast<int>(statusReads_ % VGA_FRAME_READS);
  ++statusReads_;
  bool retrace = pos >= VGA_FRAME_READS - VGA_RETRACE_READS;
  uint8_t status = 0;
  if (retrace) status |= VGA_STATUS_RETRACE | VGA_STATUS_DISPLAY_OFF;
  else if (pos & 1) status |= VGA_STATUS_DISPLAY_OFF;
  return status;
}

bool VgaAdapter::windowOffset(uint32_t offset, uint32_t& out) const {
  // Bits 2-3 of GC 6 pick the window: 0 takes 128 KB and 1 takes 64 KB, unchanged. 2 and 3 take
  // the 32 KB ranges at 0x10000 and 0x18000, rebased to 0. Offsets outside the window miss.
  switch ((gc_[6] >> 2) & 3) {
    case 0:
      if (offset >= 0x20000) return false;
      out = offset;
      return true;
    case 1:
      if (offset >= 0x10000) return false;
      out = offset;
      return true;
    case 2:
      if (offset < 0x10000 || offset >= 0x18000) return false;
      out = offset - 0x10000;
      return true;
    default:
      if (offset < 0x18000 || offset >= 0x20000) return false;
      out = offset - 0x18000;
      return true;
  }
}

uint8_t VgaAdapter::readMemory(uint32_t offset) {
  uint32_t a = 0;
  if (!windowOffset(offset, a)) return 0xFF;
  // Chain-4 addresses memory linearly, masked by VGA_MEMORY_SIZE - 1, and loads no latches.
  if (chain4()) return memory_[a & (VGA_MEMORY_SIZE - 1)];
  uint32_t planeOffset = a;
  if ((seq_[4] & 0x04) == 0) planeOffset = a & ~1u;  // odd/even addressing
  // Each planar read loads all four latches, which the next planar write uses.
  for (int p = 0; p < 4; ++p) latch_[p] = planeByte(p, planeOffset);
  // Odd/even in read mode 0: bit 1 of GC 4 picks the plane pair and the address's low bit picks
  // within it, so map 2 at an odd address reads plane 3.
  if ((seq_[4] & 0x04) == 0 && (gc_[5] & 0x08) == 0) return latch_[(gc_[4] & 2) | (a & 1)];
  if ((gc_[5] & 0x08) == 0) return latch_[gc_[4] & 3];
  // Read mode 1: a bit is set where every plane that takes part matches the
  // colour compare value.
  uint8_t result = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if (!(gc_[7] & (1 << p))) continue;
    result &= (gc_[2] & (1 << p)) ? latch_[p] : static_cast<uint8_t>(~latch_[p]);
  }
  return result;
}

void VgaAdapter::writeMemory(uint32_t offset, uint8_t value) {
  uint32_t a = 0;
  if (!windowOffset(offset, a)) return;
  uint8_t mapMask = seq_[2] & 0x0F;
  // It is bumped for any write inside the window, even one the map mask blocks.
  ++generation_;
  if (chain4()) {
    // The low two address bits choose the plane, whose map-mask bit must be set; with mask 0x01,
    // only addresses that are multiples of 4 are written.
    if (mapMask & (1 << (a & 3))) memory_[a & (VGA_MEMORY_SIZE - 1)] = value;
    return;
  }
  if ((seq_[4] & 0x04) == 0) {
    // Odd/even: even addresses reach planes 0 and 2, odd ones 1 and 3.
    uint8_t oddEven = (a & 1) ? 0x0A : 0x05;
    for (int p = 0; p < 4; ++p)
      if (mapMask & oddEven & (1 << p)) setPlaneByte(p, a & ~1u, value);
    return;
  }
  // The write mode is GC 5 bits 0-1, the function is GC 3 bits 3-4, and the rotate count is GC 3
  // bits 0-2.
  int mode = gc_[5] & 3;
  int function = (gc_[3] >> 3) & 3;
  uint8_t bitMask = gc_[8];
  uint8_t rotated = rotateRight(value, gc_[3]);
  for (int p = 0; p < 4; ++p) {
    if (!(mapMask & (1 << p))) continue;
    uint8_t latch = latch_[p];
    uint8_t setReset = (gc_[0] & (1 << p)) ? 0xFF : 0x00;
    uint8_t result = 0;
    switch (mode) {
      case 0: {
        // Mode 0: planes enabled in GC 1 take the set/reset value instead of the rotated data. The
        // function is then applied, and bits clear in the bit mask keep the latch.
        uint8_t data = (gc_[1] & (1 << p)) ? setReset : rotated;
        data = applyFunction(data, latch, function);
        result = static_cast<uint8_t>((data & bitMask) | (latch & ~bitMask));
        break;
      }
      // Mode 1 writes the latches back unchanged, copying what the last read loaded.
      case 1: result = latch; break;
      case 2: {
        // Mode 2: bit p of the written value expands to a full byte for plane p.
        uint8_t data = (value & (1 << p)) ? 0xFF : 0x00;
        data = applyFunction(data, latch, function);
        result = static_cast<uint8_t>((data & bitMask) | (latch & ~bitMask));
        break;
      }
      default: {
        // Mode 3: the rotated value ANDed with the bit mask becomes the mask, and the set/reset
        // colour is the data.
        uint8_t mask = rotated & bitMask;
        uint8_t data = applyFunction(setReset, latch, function);
        result = static_cast<uint8_t>((data & mask) | (latch & ~mask));
        break;
      }
    }
    setPlaneByte(p, a, result);
  }
}

}  // namespace platform
