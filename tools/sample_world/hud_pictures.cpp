#include "tools/sample_world/hud_pictures.h"

#include <algorithm>

#include "tools/image_writers/image_writers.h"

namespace sample_world {

namespace {

void set(std::vector<uint8_t>& palette, int index, int r, int g, int b) {
  palette[size_t(index) * 3] = uint8_t(r);
  palette[size_t(index) * 3 + 1] = uint8_t(g);
  palette[size_t(index) * 3 + 2] = uint8_t(b);
}

}  // namespace

NamedFile menuPicture() {
  image_writers::Picture p;
  p.width = 128;
  p.height = 20;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  p.palette.assign(768, 0);
  // The colours the window prints in.
  set(p.palette, 1, 8, 16, 40);      // pop-up text outline, inner frame
  set(p.palette, 8, 255, 236, 170);  // menu title
  set(p.palette, 9, 255, 214, 90);   // key labels
  set(p.palette, 10, 200, 230, 255); // menu items, page lines
  set(p.palette, 11, 255, 255, 96);  // highlighted item, pop-up text and frame
  set(p.palette, 12, 120, 130, 140); // items without a key
  set(p.palette, 253, 120, 255, 120);
  // Steel blues for the strip and the rows: entries 16..31 dark to light.
  for (int i = 0; i < 16; ++i) set(p.palette, 16 + i, 14 + i * 5, 24 + i * 7, 44 + i * 10);
  // Amber for the key caps' rims: entries 32..39; their faces, nearly
  // black: entries 40 and 41.
  for (int i = 0; i < 8; ++i) set(p.palette, 32 + i, 60 + i * 12, 36 + i * 8, 8 + i * 3);
  set(p.palette, 40, 22, 13, 3);
  set(p.palette, 41, 30, 18, 5);

  // The window is added onto the scene, so every colour here brightens what
  // lies behind it: the places the window prints on stay dark and even, and
  // only the texts and the rims are bright.
  auto at = [&](int x, int y) -> uint8_t& { return p.pixels[size_t(y) * 128 + size_t(x)]; };
  // Title strip: a dark bar that fades out to the right, the title's letters
  // filling its rows 1 to 8.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 128; ++x) {
      const int shade = (y == 0 || y == 8 ? 3 : 5) - x / 32;
      at(x, y) = uint8_t(16 + std::clamp(shade, 1, 15));
    }
  // Row background: a key cap on the left (columns 0..26, centred on 13, as
  // wide as the window's key labels may be), a dark plate for the text.
  for (int y = 10; y < 20; ++y)
    for (int x = 0; x < 128; ++x) {
      const int row = y - 10;
      uint8_t c;
      if (x <= 26) {
        const bool edge = row == 0 || row == 9 || x == 0 || x == 26;
        c = uint8_t(edge ? 32 + 6 : 40 + (row < 5 ? 1 : 0));
      } else if (x >= 28) {
        const int fade = std::max(0, (x - 28) / 20);
        c = uint8_t(16 + std::clamp(4 - fade + (row == 0 ? 3 : 0), 1, 15));
      } else {
        c = 0;
      }
      at(x, y) = c;
    }
  return {"menu.pcx", image_writers::writePcx(p)};
}

}  // namespace sample_world
