/*
 * Checks the INT 10h video services of VgaBios against a VgaAdapter. Each test loads a register
 * set, calls int10, then checks the returned registers, the BIOS data-area bytes read through
 * bda(), and the adapter's CRTC, DAC and memory state. The calls covered are display combination,
 * mode sets, font loads and cursor shape, including an adapter built without VGA support.
 */
#include "platform/vga/vga_bios.h"

#include <gtest/gtest.h>

#include "platform/vga/vga_picture.h"

namespace {

using namespace platform;

// Fills AX to DX, runs the interrupt and returns the registers, so callers read results from AL,
// AH, BL or DL.
BiosRegisters call(VgaBios& bios, uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  BiosRegisters r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  bios.int10(r);
  return r;
}

TEST(VgaBios, DisplayCombinationTellsAVgaFromAnOlderAdapter) {
  VgaAdapter vga;
  VgaBios bios(vga);
  BiosRegisters r = call(bios, 0x1A00);
  // AL echoing 0x1A marks the function as supported. The adapter built with false answers AL=0,
  // and its mode set leaves the mode byte at 0.
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bl(), 0x08);
  VgaBios older(vga, false);
  r = call(older, 0x1A00);
  EXPECT_EQ(r.al(), 0x00);
  // The older adapter sets no modes either.
  call(older, 0x0013);
  EXPECT_EQ(older.bda(BDA_VIDEO_MODE), 0);
}

TEST(VgaBios, ModeSetsLoadStandardRegistersAndTheDataArea) {
  struct Case {
    uint8_t mode;
    int width, height;
    VgaLayout layout;
    uint8_t columns, rows, charHeight;
  };
  const Case cases[] = {
      {0x03, 640, 400, VgaLayout::Text, 80, 24, 16},
      {0x12, 640, 480, VgaLayout::Planar, 80, 29, 16},
      {0x13, 320, 200, VgaLayout::Chain4, 40, 24, 8},
  };
  for (const Case& c : cases) {
    VgaAdapter vga;
    VgaBios bios(vga);
    vga.linear()[100] = 9;
    call(bios, c.mode);
    int w = 0, h = 0;
    visibleSize(vga, w, h);
    EXPECT_EQ(w, c.width) << int(c.mode);
    EXPECT_EQ(h, c.height) << int(c.mode);
    EXPECT_EQ(visibleLayout(vga), c.layout) << int(c.mode);
    EXPECT_EQ(bios.bda(BDA_VIDEO_MODE), c.mode);
    EXPECT_EQ(bios.bda(BDA_COLUMNS), c.columns);
    // Rows are stored one less than the count: 400/16 is 25 rows stored as 24, 480/16 is 30 stored
    // as 29, and 200/8 is 25 stored as 24.
    EXPECT_EQ(bios.bda(BDA_ROWS), c.rows) << int(c.mode);
    EXPECT_EQ(bios.bda(BDA_CHAR_HEIGHT), c.charHeight);
    EXPECT_NE(vga.linear()[100], 9) << "memory cleared";
    EXPECT_TRUE(vga.writeLog().empty()) << "the BIOS's own loads are not logged";
    BiosRegisters r = call(bios, 0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
  }
  // Bit 7 keeps video memory and says so in the data area.
  VgaAdapter vga;
  VgaBios bios(vga);
  vga.linear()[100] = 9;
  // 0x93 is mode 0x13 with bit 7 set, so byte 100 keeps its 9.
  call(bios, 0x0093);
  EXPECT_EQ(vga.linear()[100], 9);
  EXPECT_EQ(bios.bda(BDA_VIDEO_MODE), 0x13);
  EXPECT_EQ(bios.bda(BDA_VIDEO_CONTROL) & 0x80, 0x80);
  // Mode 13's first colours: 1 is blue, 15 white, 31 the top of the grey ramp.
  EXPECT_EQ(dacColor(vga, 1), 0x0000AAu);
  EXPECT_EQ(dacColor(vga, 15), 0xFFFFFFu);
  EXPECT_EQ(dacColor(vga, 31), 0xFFFFFFu);
  EXPECT_EQ(dacColor(vga, 16), 0x000000u);
}

TEST(VgaBios, TextFontsGiveTheirLineCounts) {
  struct Case {
    int scanLines;  // AH=0x12 BL=0x30 selection
    uint16_t font;
    uint8_t rows;
  };
  // Selection 1 gives 350 scan lines and 2 gives 400, and DL is rows minus one: 400/8=50 gives 49,
  // 350/8=43 gives 42, 350/16=21 gives 20, and 400/14=28 gives 27.
  const Case cases[] = {{2, 0x1112, 49}, {1, 0x1112, 42}, {1, 0x1114, 20}, {2, 0x1111, 27}};
  for (const Case& c : cases) {
    VgaAdapter vga;
    VgaBios bios(vga);
    BiosRegisters r = call(bios, 0x1200u | uint32_t(c.scanLines), 0x30);
    EXPECT_EQ(r.al(), 0x12);
    call(bios, 0x0003);
    call(bios, c.font);
    r = call(bios, 0x1130);
    EXPECT_EQ(r.dl(), c.rows) << std::hex << c.font;
  }
  // Graphics font for 25 rows, then the cursor shape.
  VgaAdapter vga;
  VgaBios bios(vga);
  call(bios, 0x0012);
  // BL=2 asks for 25 rows, which the data area stores as 24 with a 16-line character height.
  call(bios, 0x1124, 0x02);
  EXPECT_EQ(bios.bda(BDA_ROWS), 24);
  EXPECT_EQ(bios.bda(BDA_CHAR_HEIGHT), 16);
  // CH=6 and CL=7 become the cursor start and end in CRTC registers 0x0A and 0x0B.
  call(bios, 0x0100, 0, 0x0607);
  EXPECT_EQ(vga.crtc(0x0A), 6);
  EXPECT_EQ(vga.crtc(0x0B), 7);
  EXPECT_EQ(bios.bda(BDA_CURSOR_START), 6);
}

}  // namespace
