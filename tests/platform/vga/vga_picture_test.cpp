/*
 * Checks that picture decoding follows the adapter's registers as programmed through port writes.
 * The sequencer, graphics, attribute, CRTC and DAC registers are set, then visibleSize,
 * visibleLayout, dacColor and decodeVisible results are compared. A last test checks that
 * VgaScreen presents to the display only when something visible changed. The small helpers wrap
 * each port protocol so a case states only register values.
 */
#include "platform/vga/vga_picture.h"

#include <gtest/gtest.h>

#include "platform/display/display.h"

namespace {

using namespace platform;

void crtc(VgaAdapter& vga, int index, int value) {
  vga.outw(VGA_CRTC_INDEX, static_cast<uint16_t>(index | (value << 8)));
}
void attr(VgaAdapter& vga, int index, int value) {
  // Reading the status register resets the attribute flip-flop, so the next write is taken as the
  // index and the one after as the data.
  vga.inb(VGA_STATUS);
  vga.outb(VGA_ATTR_INDEX, static_cast<uint8_t>(index));
  vga.outb(VGA_ATTR_INDEX, static_cast<uint8_t>(value));
}
void dac(VgaAdapter& vga, int index, uint8_t r, uint8_t g, uint8_t b) {
  vga.outb(VGA_DAC_WRITE_INDEX, static_cast<uint8_t>(index));
  vga.outb(VGA_DAC_DATA, r);
  vga.outb(VGA_DAC_DATA, g);
  vga.outb(VGA_DAC_DATA, b);
}

// Vertical display end of `lines` scan lines, bits 8 and 9 in the overflow.
void displayEnd(VgaAdapter& vga, int chars, int lines, int maxScan) {
  // For 480 lines vde is 479 (0x1DF): 0xDF goes to register 0x12, bit 8 lands in overflow bit 1,
  // and bit 9, clear here, lands in bit 6. Register 0x13 gets chars/2, which is 40 for 80 columns.
  int vde = lines - 1;
  crtc(vga, 0x01, chars - 1);
  crtc(vga, 0x12, vde & 0xFF);
  crtc(vga, 0x07, ((vde >> 7) & 0x02) | ((vde >> 3) & 0x40));
  crtc(vga, 0x09, maxScan);
  crtc(vga, 0x13, chars / 2);
}

TEST(VgaPicture, SizesAndLayoutsFollowTheRegisters) {
  struct Case {
    const char* name;
    int seq4, gc6, attr10, chars, lines, maxScan;
    VgaLayout layout;
    int width, height;
  };
  // Chain-4 and unchained differ only in sequencer register 4 (0x0E against 0x06). Max scan 0x41
  // shows each line twice, halving 400 to 200 or 480 to 240. Attribute 0x41 halves 80 character
  // cells from 640 to 320 pixels.
  const Case cases[] = {
      {"text 80x25", 0x02, 0x0E, 0x0C, 80, 400, 0x0F, VgaLayout::Text, 640, 400},
      {"planar 640x480", 0x06, 0x05, 0x01, 80, 480, 0x40, VgaLayout::Planar, 640, 480},
      {"chain-4 320x200", 0x0E, 0x05, 0x41, 80, 400, 0x41, VgaLayout::Chain4, 320, 200},
      {"mode X 320x240", 0x06, 0x05, 0x41, 80, 480, 0x41, VgaLayout::Unchained, 320, 240},
      {"mode X 320x400", 0x06, 0x05, 0x41, 80, 400, 0x40, VgaLayout::Unchained, 320, 400},
  };
  for (const Case& c : cases) {
    VgaAdapter vga;
    vga.outw(VGA_SEQ_INDEX, static_cast<uint16_t>(0x04 | (c.seq4 << 8)));
    vga.outw(VGA_GC_INDEX, static_cast<uint16_t>(0x06 | (c.gc6 << 8)));
    attr(vga, 0x10, c.attr10);
    displayEnd(vga, c.chars, c.lines, c.maxScan);
    int w = 0, h = 0;
    visibleSize(vga, w, h);
    EXPECT_EQ(visibleLayout(vga), c.layout) << c.name;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
}

TEST(VgaPicture, DecodesPlanarUnchainedAndChainedPixels) {
  VgaAdapter vga;
  dac(vga, 5, 0x3F, 0x20, 0x01);
  // Six-bit components widen to eight bits: 0x3F becomes 0xFF, 0x20 becomes 0x82 and 0x01 becomes
  // 0x04.
  EXPECT_EQ(dacColor(vga, 5), 0xFF8204u);

  // Planar: pixel (9, 1) of colour 5 through the attribute palette.
  vga.outw(VGA_SEQ_INDEX, 0x0604);
  vga.outw(VGA_GC_INDEX, 0x0506);
  attr(vga, 0x10, 0x01);
  for (int c = 0; c < 16; ++c) attr(vga, c, c);
  displayEnd(vga, 80, 480, 0x40);
  crtc(vga, 0x0C, 0);
  crtc(vga, 0x0D, 10);  // start address 10
  // Row 1 starts at 10+80, and byte 1 holds x 8..15 with the leftmost pixel in the high bit. So
  // 0x40 is x=9, and the bits in planes 0 and 2 make colour 5.
  vga.setPlaneByte(0, 10 + 80 + 1, 0x40);
  vga.setPlaneByte(2, 10 + 80 + 1, 0x40);
  VgaPicture pic;
  ASSERT_TRUE(decodeVisible(vga, pic));
  EXPECT_EQ(pic.at(9, 1), 0xFF8204u);
  EXPECT_EQ(pic.at(8, 1), 0u);
  EXPECT_EQ(pic.at(10, 1), 0u);

  // Mode X: plane x & 3 at offset start + y * 80 + x / 4.
  attr(vga, 0x10, 0x41);
  displayEnd(vga, 80, 480, 0x41);
  // x=18 reads plane 18&3=2 at offset 10+3*80+18/4, in a frame now 320x240.
  vga.setPlaneByte(2, 10 + 80 * 3 + 4, 5);
  ASSERT_TRUE(decodeVisible(vga, pic));
  ASSERT_EQ(pic.width, 320);
  EXPECT_EQ(pic.at(18, 3), 0xFF8204u);
  EXPECT_EQ(pic.at(17, 3), 0u);

  // Chain-4: plain bytes from four times the start address.
  vga.outw(VGA_SEQ_INDEX, 0x0E04);
  // Start address 10 becomes byte 40 and each row is 320 bytes, so this byte is pixel (7,2).
  vga.linear()[40 + 320 * 2 + 7] = 5;
  ASSERT_TRUE(decodeVisible(vga, pic));
  EXPECT_EQ(pic.at(7, 2), 0xFF8204u);

  // An 8-bit DAC keeps its values.
  vga.setDacWidth(8);
  dac(vga, 5, 0x80, 0x81, 0x82);
  EXPECT_EQ(dacColor(vga, 5), 0x808182u);
}

TEST(VgaPicture, ScreenPresentsOnlyAfterAVisibleChange) {
  resetDisplay();
  VgaAdapter vga;
  vga.outw(VGA_SEQ_INDEX, 0x0E04);
  vga.outw(VGA_SEQ_INDEX, 0x0F02);
  vga.outw(VGA_GC_INDEX, 0x0506);
  attr(vga, 0x10, 0x41);
  displayEnd(vga, 80, 400, 0x41);
  dac(vga, 1, 0x3F, 0, 0);
  VgaScreen screen(vga);
  EXPECT_TRUE(screen.pump());
  EXPECT_FALSE(screen.pump());
  // Offset 321 is pixel (1,1) of the 320-wide chain-4 frame, and the 0x0F map mask written above
  // lets it reach memory.
  vga.writeMemory(321, 1);
  EXPECT_TRUE(screen.pump());
  PresentedFrame frame = presentedFrame();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  EXPECT_EQ(frame.at(1, 1), 0xFF0000u);
  // Clears the presented frame again so no other test sees this one.
  resetDisplay();
}

}  // namespace
