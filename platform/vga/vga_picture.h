// What the emulated adapter shows: the visible size and layout read from
// its registers, and the picture decoded to 0x00RRGGBB.
//
// Size: the CRTC's horizontal display end gives 8-dot character clocks
// (halved in 256-colour modes); the vertical display end gives scan lines,
// divided by the maximum scan line (and double scanning) in graphics modes.
// Layout: text, 16-colour planar, chain-4, unchained (mode X).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vga/vga_adapter.h"

namespace platform {

enum class VgaLayout { Text, Planar, Chain4, Unchained };

struct VgaPicture {
  int width = 0;
  int height = 0;
  VgaLayout layout = VgaLayout::Text;
  std::vector<uint32_t> pixels;  // width x height, rows top first
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

VgaLayout visibleLayout(const VgaAdapter& vga);
void visibleSize(const VgaAdapter& vga, int& width, int& height);

// The DAC entry as 0x00RRGGBB: a 6-bit component v widens to
// (v << 2) | (v >> 4); an 8-bit DAC's are used as they are.
uint32_t dacColor(const VgaAdapter& vga, int index);

// Decodes the visible picture (text shows its attribute's background
// colour per cell). Returns false when the registers give no picture.
bool decodeVisible(const VgaAdapter& vga, VgaPicture& out);

// Pushes the picture into platform/display and presents it when anything
// visible changed since the last call on this adapter.
class VgaScreen {
 public:
  explicit VgaScreen(VgaAdapter& vga) : vga_(vga) {}
  // True when a new frame was presented.
  bool pump();
  // The next pump decodes even without a register or port change (memory
  // written straight through a chain-4 window).
  void invalidate() { shown_ = ~uint64_t{0}; }

 private:
  VgaAdapter& vga_;
  uint64_t shown_ = ~uint64_t{0};
  VgaPicture picture_;
};

}  // namespace platform
