/*
 * Implements interrupt 0x10 over VgaAdapter: a mode set copies a fixed register table into the
 * adapter, programs the DAC, may clear video memory and records the geometry in the data area of
 * this object's 1 MB real-mode memory. Font calls rewrite only the CRTC cell and cursor registers.
 * The AH=0x12 scan-line choice is read only by the next text-mode set.
 */
#include "platform/vga/vga_bios.h"

#include <algorithm>

namespace platform {

namespace {

// One mode: the register values loadRegisters takes, plus the columns and cell height written to
// the data area.
struct ModeTable {
  uint8_t mode;
  uint8_t misc;
  uint8_t seq[5];
  uint8_t crtc[25];
  uint8_t gc[9];
  uint8_t attr[21];
  uint8_t columns;
  uint8_t charHeight;
  bool text;
};

// Only modes 0x03, 0x12 and 0x13 exist; setMode fails for any other.
constexpr ModeTable kModes[] = {
    {0x03, 0x67, {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
     80, 16, true},
    {0x12, 0xE3, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00},
     80, 16, false},
    {0x13, 0x63, {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x0E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
     40, 8, false},
};

// The 64 colours of the 16-colour modes: bits 2/5 red, 1/4 green, 0/3
// blue, primary worth 0x2A and secondary 0x15.
uint8_t egaComponent(int index, int primaryBit) {
  // Example: index 0x14 gives red 0x2A (bit 2), green 0x15 (bit 4) and blue 0.
  return static_cast<uint8_t>(((index >> primaryBit) & 1) * 0x2A + ((index >> (primaryBit + 3)) & 1) * 0x15);
}

constexpr uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
constexpr uint8_t kSixteen[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

// The adapter is held by reference, so it must outlive the BIOS.
VgaBios::VgaBios(VgaAdapter& vga, bool vgaPresent)
    : vga_(vga), vgaPresent_(vgaPresent), memory_(REAL_MODE_MEMORY, 0) {
  setBda(BDA_EQUIPMENT, 0x20);  // 80x25 colour
}

bool VgaBios::setMode(uint8_t value) {
  // Bit 7 keeps video memory; the low seven bits pick the table.
  const uint8_t mode = value & 0x7F;
  const bool keep = (value & 0x80) != 0;
  const ModeTable* table = nullptr;
  for (const ModeTable& t : kModes)
    if (t.mode == mode) table = &t;
  if (!table) return false;

  uint8_t misc = table->misc;
  uint8_t crtc[25];
  std::copy(std::begin(table->crtc), std::end(table->crtc), crtc);
  int charHeight = table->charHeight;
  int lines = 0;
  // After AH=0x12 chose 350 lines, text mode takes other timing values and a 14-line cell: 350 /
  // 14 - 1 = 24 rows.
  if (table->text && textScanLines_ == 350) {
    misc = 0xA3;
    crtc[0x07] = 0x1F;
    crtc[0x09] = 0x4D;
    crtc[0x0A] = 0x0B;
    crtc[0x0B] = 0x0C;
    crtc[0x10] = 0x83;
    crtc[0x11] = 0x85;
    crtc[0x12] = 0x5D;
    crtc[0x15] = 0x63;
    crtc[0x16] = 0xBA;
    charHeight = 14;
  }
  vga_.loadRegisters(misc, table->seq, crtc, table->gc, table->attr);
  // The vertical display end is CRTC 0x12, with bit 1 of 0x07 as bit 8 and bit 6 as bit 9, plus
  // one. For mode 0x13 that is 0x8F + 256 + 1 = 400. CRTC 0x09 gives (0x41 & 0x1F) + 1 = 2, which
  // halves it to 200, so 200 / 8 - 1 = 24 rows.
  lines = (crtc[0x12] | ((crtc[0x07] & 0x02) << 7) | ((crtc[0x07] & 0x40) << 3)) + 1;
  if (!table->text) lines /= (crtc[0x09] & 0x1F) + 1;

  // Entries 0-63 get the 64 egaComponent colours. Mode 0x13 then sets 0-15 to the 16 colours,
  // 16-31 to a grey ramp and 32-255 to black.
  for (int i = 0; i < 64; ++i) vga_.setDacEntry(i, egaComponent(i, 2), egaComponent(i, 1), egaComponent(i, 0));
  if (mode == 0x13) {
    for (int i = 0; i < 16; ++i) {
      int e = kSixteen[i];
      vga_.setDacEntry(i, egaComponent(e, 2), egaComponent(e, 1), egaComponent(e, 0));
      vga_.setDacEntry(16 + i, kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]);
    }
    for (int i = 32; i < 256; ++i) vga_.setDacEntry(i, 0, 0, 0);
  }
  // Every mode set returns the DAC to 6-bit components.
  vga_.setDacWidth(6);

  // Without bit 7 all planes are zeroed. Text modes then put a space in plane 0 and 0x07 in plane
  // 1 at every even offset.
  if (!keep) {
    uint8_t* mem = vga_.linear();
    std::fill(mem, mem + VGA_MEMORY_SIZE, uint8_t{0});
    if (table->text) {
      for (uint32_t o = 0; o < VGA_PLANE_SIZE; o += 2) {
        vga_.setPlaneByte(0, o, ' ');
        vga_.setPlaneByte(1, o, 0x07);
      }
    }
  }

  setBda(BDA_VIDEO_MODE, mode);
  setBda(BDA_COLUMNS, table->columns);
  setBda(BDA_CHAR_HEIGHT, static_cast<uint8_t>(charHeight));
  setBda(BDA_ROWS, static_cast<uint8_t>(lines / charHeight - 1));
  // Bit 7 of the video-control byte records the keep flag; the other bits stay.
  setBda(BDA_VIDEO_CONTROL, static_cast<uint8_t>((bda(BDA_VIDEO_CONTROL) & 0x7F) | (keep ? 0x80 : 0)));
  setBda(BDA_CURSOR_START, crtc[0x0A]);
  setBda(BDA_CURSOR_END, crtc[0x0B]);
  return true;
}

// Changes only the cell height. CRTC 0x09 keeps its top three bits, the cursor covers the cell's
// last two lines, and rows follow from the current display end, e.g. 400 / 8 - 1 = 49.
void VgaBios::loadTextFont(int charHeight) {
  int lines = (vga_.crtc(0x12) | ((vga_.crtc(0x07) & 0x02) << 7) | ((vga_.crtc(0x07) & 0x40) << 3)) + 1;
  vga_.setCrtcDirect(0x09, static_cast<uint8_t>((vga_.crtc(0x09) & 0xE0) | (charHeight - 1)));
  vga_.setCrtcDirect(0x0A, static_cast<uint8_t>(charHeight - 2));
  vga_.setCrtcDirect(0x0B, static_cast<uint8_t>(charHeight - 1));
  setBda(BDA_CHAR_HEIGHT, static_cast<uint8_t>(charHeight));
  setBda(BDA_ROWS, static_cast<uint8_t>(lines / charHeight - 1));
}

void VgaBios::int10(BiosRegisters& regs) {
  if (!vgaPresent_) {
    // An older adapter: only the mode query is answered.
    if (regs.ah() == 0x0F) {
      regs.setAl(bda(BDA_VIDEO_MODE));
      regs.setAh(bda(BDA_COLUMNS));
      regs.setBh(0);
    }
    return;
  }
  switch (regs.ah()) {
    case 0x00: setMode(regs.al()); return;
    // CH is the start line and CL the end line. The data area keeps them unmasked, while the CRTC
    // masks them.
    case 0x01: {
      uint8_t start = static_cast<uint8_t>(regs.ecx >> 8), end = static_cast<uint8_t>(regs.ecx);
      setBda(BDA_CURSOR_START, start);
      setBda(BDA_CURSOR_END, end);
      vga_.setCrtcDirect(0x0A, start & 0x3F);
      vga_.setCrtcDirect(0x0B, end & 0x1F);
      return;
    }
    case 0x0F:
      regs.setAl(bda(BDA_VIDEO_MODE));
      regs.setAh(bda(BDA_COLUMNS));
      regs.setBh(0);
      return;
    case 0x11:
      switch (regs.al()) {
        case 0x01: case 0x11: loadTextFont(14); return;
        case 0x02: case 0x12: loadTextFont(8); return;
        case 0x04: case 0x14: loadTextFont(16); return;
        case 0x24: {
          static constexpr uint8_t kRows[4] = {0, 14, 25, 43};
          // BL 0 takes rows from DL, BL 1-3 take them from the table, and anything else gives 25.
          // Zero rows leaves the stored rows alone, and the cell height becomes 16 regardless.
          int rows = regs.bl() == 0 ? regs.dl() : (regs.bl() < 4 ? kRows[regs.bl()] : 25);
          if (rows > 0) setBda(BDA_ROWS, static_cast<uint8_t>(rows - 1));
          setBda(BDA_CHAR_HEIGHT, 16);
          return;
        }
        // The whole ECX becomes the cell height. BP steps by 0x1000 per BH value, so BH 2 gives
        // ES:BP = 0xC000:0x3000.
        case 0x30:
          regs.ecx = bda(BDA_CHAR_HEIGHT);
          regs.setDl(bda(BDA_ROWS));
          regs.es = 0xC000;
          regs.ebp = 0x1000u + uint32_t{regs.bh()} * 0x1000u;
          return;
        default: return;
      }
    case 0x12:
      // AL 1 picks 350 lines and AL 0 or 2 picks 400; AL 0x12 reports success.
      if (regs.bl() == 0x30 && regs.al() <= 2) {
        textScanLines_ = regs.al() == 1 ? 350 : 400;
        regs.setAl(0x12);
      }
      return;
    case 0x1A:
      if (regs.al() == 0x00) {
        regs.setAl(0x1A);
        regs.setBl(0x08);
        regs.setBh(0x00);
      }
      return;
    default: return;
  }
}

}  // namespace platform
