/*
 * Turns the emulated VGA adapter's register and memory state into a 0x00RRGGBB picture and puts it
 * on the display. visibleLayout and visibleSize read the graphics controller, attribute controller
 * and CRTC registers to pick the memory layout and visible dimensions. decodeVisible builds a
 * 256-entry palette through dacColor, then walks adapter memory row by row from the CRTC start
 * address with the decoder for that layout. VgaScreen::pump runs the decode only when the
 * adapter's generation differs from the one last shown, changes the display mode if the size
 * changed, copies the rows into the display frame and presents it.
 */
#include "platform/vga/vga_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/display/display.h"

namespace platform {

namespace {

// spread[b]: byte i holds bit (7 - i) of b, so OR-ing the four planes'
// spreads shifted by the plane number gives eight 4-bit pixels at once.
constexpr std::array<uint64_t, 256> makeSpread() {
  // Starts zeroed so bits are only ever ORed in; e.g. b = 0x81 sets bytes 0 and 7 to 1, giving
  // 0x0100000000000001.
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (0x80 >> i)) t[b] |= uint64_t{1} << (8 * i);
  return t;
}
// Built at compile time, so the planar decoder spends one table lookup per plane byte.
constexpr std::array<uint64_t, 256> kSpread = makeSpread();

// Attribute mode control bit 6 selects 256-colour operation, where two dot clocks make one pixel.
bool eightBit(const VgaAdapter& vga) { return (vga.attr(0x10) & 0x40) != 0; }

// Bytes per row in plane memory.
uint32_t rowBytes(const VgaAdapter& vga) { return uint32_t{vga.crtc(0x13)} * 2; }

}  // namespace

VgaLayout visibleLayout(const VgaAdapter& vga) {
  // Graphics controller register 6 bit 0 clear means alphanumeric mode; this is tested first, so
  // text is never decoded as graphics whatever the attribute controller says.
  if ((vga.gc(6) & 0x01) == 0) return VgaLayout::Text;
  if (!eightBit(vga)) return VgaLayout::Planar;
  // With chain-4, memory is read as one linear byte stream; without it, consecutive pixels come
  // from the four planes in turn.
  return vga.chain4() ? VgaLayout::Chain4 : VgaLayout::Unchained;
}

void visibleSize(const VgaAdapter& vga, int& width, int& height) {
  // The register holds the count minus one; e.g. 79 gives 80 character clocks, 640 dots.
  int chars = vga.crtc(0x01) + 1;
  width = chars * 8;
  // In 256-colour graphics 640 dots become 320 pixels.
  if (visibleLayout(vga) != VgaLayout::Text && eightBit(vga)) width /= 2;
  // Vertical display end is ten bits: overflow bit 1 supplies bit 8 and overflow bit 6 bit 9. E.g.
  // 0x8F with overflow 0x02 gives 0x8F + 0x100 + 1 = 400 lines.
  int lines = vga.crtc(0x12) + ((vga.crtc(0x07) & 0x02) << 7) + ((vga.crtc(0x07) & 0x40) << 3) + 1;
  if (visibleLayout(vga) != VgaLayout::Text) {
    // Graphics rows repeat over max-scan-line + 1 scan lines, doubled again by bit 7; e.g. 400
    // lines with max scan 1 give 200 rows. Text keeps every scan line as a pixel row.
    int scan = (vga.crtc(0x09) & 0x1F) + 1;
    if (vga.crtc(0x09) & 0x80) scan *= 2;
    lines /= scan;
  }
  height = lines;
}

uint32_t dacColor(const VgaAdapter& vga, int index) {
  auto c = vga.dac(index);
  auto widen = [&](uint8_t v) -> uint32_t {
    return vga.dacWidth() == 8 ? v : static_cast<uint32_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
  };
  // c[0], c[1] and c[2] land in the red, green and blue bytes.
  return (widen(c[0]) << 16) | (widen(c[1]) << 8) | widen(c[2]);
}

bool decodeVisible(const VgaAdapter& vga, VgaPicture& out) {
  int width = 0, height = 0;
  visibleSize(vga, width, height);
  // Bounding both sides before the assign keeps the allocation at most kMaxDisplaySide squared.
  if (width <= 0 || height <= 0 || width > kMaxDisplaySide || height > kMaxDisplaySide) return false;
  out.width = width;
  out.height = height;
  out.layout = visibleLayout(vga);
  out.pixels.assign(size_t(width) * size_t(height), 0);

  std::array<uint32_t, 256> palette{};
  // Every layout indexes this table, so the DAC is read 256 times per decode regardless of layout.
  for (int i = 0; i < 256; ++i) palette[i] = dacColor(vga, i);
  const uint32_t start = vga.startAddress();
  const uint32_t pitch = rowBytes(vga);
  const uint8_t* mem = vga.linear();
  // Plane offsets are ANDed with this mask so each group address stays inside one plane.
  constexpr uint32_t planeMask = VGA_PLANE_SIZE - 1;

  switch (out.layout) {
    case VgaLayout::Planar: {
      // The attribute controller maps each 4-bit pixel to a DAC entry.
      std::array<uint32_t, 16> colors{};
      for (int c = 0; c < 16; ++c)
        colors[c] = palette[(vga.attr(c) & 0x3F) | ((vga.attr(0x14) & 0x0C) << 4)];
      for (int y = 0; y < height; ++y) {
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(width);
        uint32_t o = start + uint32_t(y) * pitch;
        for (int x = 0; x < width; x += 8, ++o) {
          // Linear memory interleaves the planes: byte k of plane p sits at 4 * k + p.
          const uint8_t* group = mem + (size_t(o & planeMask) << 2);
          // Plane p supplies bit p of each pixel; e.g. 0x80 in planes 0 and 2 only gives pixel 0
          // the value 5.
          uint64_t px = kSpread[group[0]] | (kSpread[group[1]] << 1) | (kSpread[group[2]] << 2) |
                        (kSpread[group[3]] << 3);
          // Clips the last group when the width is not a multiple of eight.
          int n = std::min(8, width - x);
          for (int i = 0; i < n; ++i) row[x + i] = colors[(px >> (8 * i)) & 0x0F];
        }
      }
      break;
    }
    case VgaLayout::Chain4: {
      for (int y = 0; y < height; ++y) {
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(width);
        // Start and pitch count plane offsets, four linear bytes each; e.g. pitch 80 puts row 1 at
        // byte 320, and the mask wraps the row start inside video memory.
        uint32_t a = (start * 4 + uint32_t(y) * pitch * 4) & (VGA_MEMORY_SIZE - 1);
        // Whole rows before the end are read directly; a row crossing the end wraps each byte
        // address separately.
        if (a + uint32_t(width) <= VGA_MEMORY_SIZE) {
          const uint8_t* src = mem + a;
          for (int x = 0; x < width; ++x) row[x] = palette[src[x]];
        } else {
          for (int x = 0; x < width; ++x) row[x] = palette[mem[(a + uint32_t(x)) & (VGA_MEMORY_SIZE - 1)]];
        }
      }
      break;
    }
    case VgaLayout::Unchained: {
      // Four neighbouring pixels are one interleaved group of the planes.
      for (int y = 0; y < height; ++y) {
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(width);
        uint32_t o = start + uint32_t(y) * pitch;
        // One offset holds one pixel from each plane, so four pixels advance o by one.
        for (int x = 0; x < width; x += 4, ++o) {
          const uint8_t* group = mem + (size_t(o & planeMask) << 2);
          int n = std::min(4, width - x);
          for (int i = 0; i < n; ++i) row[x + i] = palette[group[i]];
        }
      }
      break;
    }
    case VgaLayout::Text: {
      // Cells of 8 x (max scan + 1) dots in their background colour.
      int cellHeight = (vga.crtc(0x09) & 0x1F) + 1;
      int columns = width / 8;
      for (int y = 0; y < height; ++y) {
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(width);
        uint32_t cellRow = uint32_t(y / cellHeight);
        for (int cx = 0; cx < columns; ++cx) {
          uint32_t o = (start + cellRow * pitch / 2 + uint32_t(cx)) * 2;
          // Attribute bytes come from plane 1.
          uint8_t attribute = vga.planeByte(1, o & planeMask);
          // Only attribute bits 4-6 are used, looked up through the attribute palette register;
          // colour select is not applied here.
          uint32_t color = palette[(vga.attr((attribute >> 4) & 0x07) & 0x3F)];
          std::fill(row + cx * 8, row + cx * 8 + 8, color);
        }
      }
      break;
    }
  }
  return true;
}

bool VgaScreen::pump() {
  // The generation is recorded before decoding, so a decode that fails is not retried until the
  // adapter changes again.
  if (vga_.generation() == shown_) return false;
  shown_ = vga_.generation();
  if (!decodeVisible(vga_, picture_)) return false;
  DisplayMode mode{picture_.width, picture_.height, formatForDepth(32)};
  // The mode is set only when size or format differs; if setting it fails the frame is dropped.
  if (!(displayMode() == mode) && !setDisplayMode(mode)) return false;
  uint8_t* frame = displayFrame();
  const int pitch = displayPitch();
  // Copied row by row because the display pitch can exceed width * 4.
  for (int y = 0; y < picture_.height; ++y)
    std::memcpy(frame + size_t(y) * size_t(pitch), picture_.pixels.data() + size_t(y) * size_t(picture_.width),
                size_t(picture_.width) * 4);
  presentDisplay();
  return true;
}

}  // namespace platform
