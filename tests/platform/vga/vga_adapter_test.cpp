#include "platform/vga/vga_adapter.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Unchained planar set-up as the 16-colour modes leave it.
void planar(VgaAdapter& vga) {
  vga.outw(VGA_SEQ_INDEX, 0x0604);  // memory mode: sequential, not chain-4
  vga.outw(VGA_SEQ_INDEX, 0x0F02);  // all planes
  vga.outw(VGA_GC_INDEX, 0x0506);   // A000 64 KB window, graphics
  vga.outw(VGA_GC_INDEX, 0xFF08);   // bit mask
}

TEST(VgaAdapter, WriteModesCombineLatchesSetResetAndBitMask) {
  VgaAdapter vga;
  planar(vga);
  for (int p = 0; p < 4; ++p) vga.setPlaneByte(p, 10, static_cast<uint8_t>(0x11 * (p + 1)));

  // Write mode 0 with set/reset on planes 0 and 2, XOR against the latches,
  // only the high nibble through the bit mask.
  vga.readMemory(10);
  vga.outw(VGA_GC_INDEX, 0x0500);  // set/reset 0101
  vga.outw(VGA_GC_INDEX, 0x0501);  // enable set/reset on planes 0 and 2
  vga.outw(VGA_GC_INDEX, 0x1803);  // XOR, no rotate
  vga.outw(VGA_GC_INDEX, 0xF008);
  vga.writeMemory(10, 0x3C);
  EXPECT_EQ(vga.planeByte(0, 10), 0xE1);  // 0x11 ^ 0xF0 in the high nibble
  EXPECT_EQ(vga.planeByte(1, 10), 0x12);  // 0x22 ^ 0x3C -> high nibble 0x1
  EXPECT_EQ(vga.planeByte(2, 10), 0xC3);  // 0x33 ^ 0xF0
  EXPECT_EQ(vga.planeByte(3, 10), 0x74);  // 0x44 ^ 0x30

  // Write mode 1 copies the latches to another address (latch copy).
  vga.outw(VGA_GC_INDEX, 0x0001);
  vga.outw(VGA_GC_INDEX, 0x0003);
  vga.outw(VGA_GC_INDEX, 0xFF08);
  vga.outw(VGA_GC_INDEX, 0x0105);
  vga.readMemory(10);
  vga.writeMemory(20, 0x00);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.planeByte(p, 20), vga.planeByte(p, 10)) << p;

  // Write mode 2 spreads the colour's bits over the planes.
  vga.outw(VGA_GC_INDEX, 0x0205);
  vga.outw(VGA_GC_INDEX, 0x0F08);
  vga.readMemory(30);
  vga.writeMemory(30, 0x09);
  EXPECT_EQ(vga.planeByte(0, 30), 0x0F);
  EXPECT_EQ(vga.planeByte(1, 30), 0x00);
  EXPECT_EQ(vga.planeByte(3, 30), 0x0F);

  // Write mode 3: the rotated CPU byte ANDed with the bit mask selects
  // which bits take the set/reset colour.
  vga.outw(VGA_GC_INDEX, 0x0305);
  vga.outw(VGA_GC_INDEX, 0x0600);  // colour 6
  vga.outw(VGA_GC_INDEX, 0xFF08);
  vga.outw(VGA_GC_INDEX, 0x0403);  // rotate right 4
  vga.readMemory(30);
  vga.writeMemory(30, 0x0F);  // rotated: 0xF0
  EXPECT_EQ(vga.planeByte(0, 30), 0x0F);
  EXPECT_EQ(vga.planeByte(1, 30), 0xF0);
  EXPECT_EQ(vga.planeByte(2, 30), 0xF0);
  EXPECT_EQ(vga.planeByte(3, 30), 0x0F);

  // The map mask keeps planes out of every write mode.
  vga.outw(VGA_SEQ_INDEX, 0x0102);
  vga.outw(VGA_GC_INDEX, 0x0005);
  vga.outw(VGA_GC_INDEX, 0x0003);
  vga.writeMemory(40, 0xAA);
  EXPECT_EQ(vga.planeByte(0, 40), 0xAA);
  EXPECT_EQ(vga.planeByte(1, 40), 0x00);
}

TEST(VgaAdapter, ReadModesSelectAPlaneOrCompareColours) {
  VgaAdapter vga;
  planar(vga);
  vga.setPlaneByte(0, 5, 0b11110000);
  vga.setPlaneByte(1, 5, 0b11001100);
  vga.setPlaneByte(2, 5, 0b10101010);
  vga.setPlaneByte(3, 5, 0b00000000);
  vga.outw(VGA_GC_INDEX, 0x0204);
  EXPECT_EQ(vga.readMemory(5), 0b10101010);
  // Read mode 1: pixels of colour 3 (planes 0 and 1 set, 2 and 3 clear).
  vga.outw(VGA_GC_INDEX, 0x0805);
  vga.outw(VGA_GC_INDEX, 0x0302);
  vga.outw(VGA_GC_INDEX, 0x0F07);
  EXPECT_EQ(vga.readMemory(5), 0b01000000);
  // Plane 2 as don't care: colours 3 and 7 both match.
  vga.outw(VGA_GC_INDEX, 0x0B07);
  EXPECT_EQ(vga.readMemory(5), 0b11000000);
}

TEST(VgaAdapter, ChainFourAndWindowsArePlainInterleavedMemory) {
  VgaAdapter vga;
  vga.outw(VGA_SEQ_INDEX, 0x0E04);
  vga.outw(VGA_SEQ_INDEX, 0x0F02);
  vga.outw(VGA_GC_INDEX, 0x0506);
  for (uint32_t a = 0; a < 8; ++a) vga.writeMemory(a, static_cast<uint8_t>(a + 1));
  for (uint32_t a = 0; a < 8; ++a) EXPECT_EQ(vga.linear()[a], a + 1);
  EXPECT_EQ(vga.planeByte(1, 1), 6);  // byte 5 is plane 1, offset 1
  EXPECT_EQ(vga.readMemory(7), 8);
  // Outside the 64 KB window: reads float high, writes vanish.
  EXPECT_EQ(vga.readMemory(0x10000), 0xFF);
  vga.writeMemory(0x10000, 1);
  // Text window at B800 (offset 0x18000) in odd/even addressing.
  vga.outw(VGA_SEQ_INDEX, 0x0304);
  vga.outw(VGA_GC_INDEX, 0x0E06);
  vga.writeMemory(0x18000, 'A');
  vga.writeMemory(0x18001, 0x1F);
  EXPECT_EQ(vga.planeByte(0, 0), 'A');
  EXPECT_EQ(vga.planeByte(1, 0), 0x1F);
  EXPECT_EQ(vga.readMemory(0x18001), 0x1F);
  EXPECT_EQ(vga.readMemory(0x0), 0xFF);
}

TEST(VgaAdapter, PortsRegistersAndTheirQuirks) {
  VgaAdapter vga;
  // CRTC 0-7 are locked by bit 7 of 0x11, except register 7's bit 4.
  vga.outw(VGA_CRTC_INDEX, 0x5F00);
  vga.outw(VGA_CRTC_INDEX, 0x8E11);
  vga.outw(VGA_CRTC_INDEX, 0x1200);
  vga.outw(VGA_CRTC_INDEX, 0xFF07);
  EXPECT_EQ(vga.crtc(0), 0x5F);
  EXPECT_EQ(vga.crtc(7), 0x10);
  vga.outw(VGA_CRTC_INDEX, 0x0E11);
  vga.outw(VGA_CRTC_INDEX, 0x1200);
  EXPECT_EQ(vga.crtc(0), 0x12);
  vga.outw(VGA_CRTC_INDEX, 0x120C);
  vga.outw(VGA_CRTC_INDEX, 0x340D);
  EXPECT_EQ(vga.startAddress(), 0x1234u);

  // Attribute controller: index then data, and a status read puts the
  // flip-flop back to index.
  vga.outb(VGA_ATTR_INDEX, 0x10);
  vga.inb(VGA_STATUS);
  vga.outb(VGA_ATTR_INDEX, 0x31);
  vga.outb(VGA_ATTR_INDEX, 0x41);
  EXPECT_EQ(vga.attr(0x11), 0x41);
  EXPECT_EQ(vga.attr(0x10), 0x00);

  // DAC: three components per entry, 6 bits kept unless the DAC is 8-bit.
  vga.outb(VGA_DAC_WRITE_INDEX, 255);
  for (uint8_t v : {0xFF, 0x20, 0x3F, 0x01, 0x02, 0x03}) vga.outb(VGA_DAC_DATA, v);
  EXPECT_EQ(vga.dac(255), (std::array<uint8_t, 3>{0x3F, 0x20, 0x3F}));
  EXPECT_EQ(vga.dac(0), (std::array<uint8_t, 3>{1, 2, 3}));
  vga.setDacWidth(8);
  vga.outb(VGA_DAC_WRITE_INDEX, 7);
  for (uint8_t v : {0xFF, 0x80, 0x40}) vga.outb(VGA_DAC_DATA, v);
  vga.outb(VGA_DAC_READ_INDEX, 7);
  EXPECT_EQ(vga.inb(VGA_DAC_DATA), 0xFF);
  EXPECT_EQ(vga.inb(VGA_DAC_DATA), 0x80);
  EXPECT_EQ(vga.inb(VGA_DAC_DATA), 0x40);

  // CMOS through 0x70/0x71.
  vga.setCmos(0x14, 0x41);
  vga.outb(CMOS_INDEX, 0x14);
  EXPECT_EQ(vga.inb(CMOS_DATA), 0x41);

  // Word and dword writes log once and reach consecutive ports.
  vga.clearWriteLog();
  vga.outw(VGA_SEQ_INDEX, 0x0F02);
  vga.outd(VGA_GC_INDEX, 0x00000805);
  ASSERT_EQ(vga.writeLog().size(), 2u);
  EXPECT_EQ(vga.writeLog()[0], (VgaPortWrite{VGA_SEQ_INDEX, 0x0F02, 2}));
  EXPECT_EQ(vga.seq(2), 0x0F);
  EXPECT_EQ(vga.gc(5), 0x08);
}

TEST(VgaAdapter, StatusFollowsABeamAdvancedByReads) {
  VgaAdapter vga;
  int retraceStarts = 0, blanks = 0;
  bool inRetrace = false;
  for (int i = 0; i < 3 * VGA_FRAME_READS; ++i) {
    uint8_t s = vga.inb(VGA_STATUS);
    bool retrace = (s & VGA_STATUS_RETRACE) != 0;
    if (retrace && !inRetrace) ++retraceStarts;
    if (retrace) {
      EXPECT_TRUE(s & VGA_STATUS_DISPLAY_OFF);
    }
    if (!retrace && (s & VGA_STATUS_DISPLAY_OFF)) ++blanks;
    inRetrace = retrace;
  }
  EXPECT_EQ(retraceStarts, 3);
  EXPECT_GT(blanks, 0);
  EXPECT_EQ(vga.statusReads(), 3u * VGA_FRAME_READS);
}

}  // namespace
