/*
 * Draws the sample world's shop, hub and briefing screens in code and packs them, with generated
 * mission scripts and voices, into named files. A `Picture` is an in-memory RGB raster whose shape
 * methods compose every screen. The finished pictures go to the `gfxfix` BMP or JPEG encoders.
 * `shopFiles` and `campaignMissions` each load the Terminus console fonts first and return an
 * empty list if any font fails. Every texture, map and voice comes from a fixed-seed generator, so
 * each run writes the same bytes.
 */
#include "tools/sample_world/shop_files.h"

#include <cmath>
#include <cstdint>

#include "tools/campaign_files/campaign_files.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/sample_sounds/sound_writer.h"

namespace sample_world {
namespace {

// Builds the font's path under the system console-font directory. On failure it reports that path
// with the loader's problem, but only when `error` is non-null. It returns false and leaves any
// earlier `error` text untouched on success.
bool loadFace(const char* face, glyphs::BitmapFont& out, std::string* error) {
  std::string problem;
  const std::string path = std::string("/usr/share/consolefonts/") + face + ".psf.gz";
  if (glyphs::loadPsf(path, out, problem)) return true;
  if (error) *error = path + ": " + problem;
  return false;
}

// An RGB picture with the few shapes these screens are drawn from.
struct Picture {
  // Width and height in pixels; `px` holds `w * h` colours row by row, top row first.
  int w, h;
  std::vector<uint32_t> px;  // 0xRRGGBB
  // Every pixel starts at colour `c`, which is black by default. The size is computed as an `int`
  // product before the cast.
  Picture(int width, int height, uint32_t c = 0) : w(width), h(height), px(size_t(width * height), c) {}
  // Clips silently, so every drawing method may pass coordinates off the picture, including
  // negative ones.
  void put(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
  }
  // Right and bottom edges are exclusive: `fill(0, 0, 2, 1, c)` sets exactly pixels (0,0) and
  // (1,0).
  void fill(int l, int t, int r, int b, uint32_t c) {
    for (int y = t; y < b; y++)
      for (int x = l; x < r; x++) put(x, y, c);
  }
  // Blends each 8-bit channel separately with integer maths. For example, mixing `0x000000`
  // towards `0xFF0000` at k = 128 gives a red channel of 0 + 255 * 128 / 255 = 128, so the result
  // is `0x800000`. k = 0 returns `a` and k = 255 returns `b`.
  static uint32_t mix(uint32_t a, uint32_t b, int k) {  // k of 255 towards b
    uint32_t c = 0;
    for (int s = 0; s < 24; s += 8) {
      const int x = int((a >> s) & 0xFF), z = int((b >> s) & 0xFF);
      c |= uint32_t(x + (z - x) * k / 255) << s;
    }
    return c;
  }
  // Vertical only: the first row gets `top` and the last row gets exactly `bottom`. For t = 0 and
  // b = 3 the rows get k = 0, 127 and 255. A one-row band gets k = 0, which avoids dividing by
  // zero.
  void gradient(int l, int t, int r, int b, uint32_t top, uint32_t bottom) {
    for (int y = t; y < b; y++) {
      const uint32_t c = mix(top, bottom, b - t > 1 ? (y - t) * 255 / (b - t - 1) : 0);
      for (int x = l; x < r; x++) put(x, y, c);
    }
  }
  // Draws `width` nested rectangular rings inside the box, with `light` on the top and left and
  // `dark` on the bottom and right. The columns are drawn after the rows, so the top-right corner
  // ends dark and the bottom-left corner light. Swapping the two colours turns a raised edge into
  // a recessed one.
  void bevel(int l, int t, int r, int b, int width, uint32_t light, uint32_t dark) {
    for (int i = 0; i < width; i++) {
      for (int x = l + i; x < r - i; x++) {
        put(x, t + i, light);
        put(x, b - 1 - i, dark);
      }
      for (int y = t + i; y < b - i; y++) {
        put(l + i, y, light);
        put(r - 1 - i, y, dark);
      }
    }
  }
  // Tests each pixel's centre (hence the `+ 0.5`) against the normalised ellipse equation. The
  // loop covers only the bounding box, and `put` clips whatever falls outside the picture.
  void ellipse(double cx, double cy, double rx, double ry, uint32_t c) {
    for (int y = int(cy - ry); y <= int(cy + ry); y++)
      for (int x = int(cx - rx); x <= int(cx + rx); x++) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(x, y, c);
      }
  }
  // A filled triangle.
  void triangle(double x0, double y0, double x1, double y1, double x2, double y2, uint32_t c) {
    // Twice the signed area of triangle a-b-p: positive on one side of the line a→b, negative on
    // the other, zero on it.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // A degenerate triangle (three collinear points) has zero area and draws nothing; returning
    // here also avoids the division below.
    const double area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) return;
    // Scans the whole picture rather than the triangle's bounding box, so each call costs `w * h`
    // tests.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const double px0 = x + 0.5, py0 = y + 0.5;
        // Dividing by the signed area makes all three weights non-negative inside the triangle,
        // whichever way its corners wind. Pixel centres exactly on an edge count as inside.
        const double a = edge(x1, y1, x2, y2, px0, py0) / area;
        const double b = edge(x2, y2, x0, y0, px0, py0) / area;
        const double g = edge(x0, y0, x1, y1, px0, py0) / area;
        if (a >= 0 && b >= 0 && g >= 0) put(x, y, c);
      }
  }
  // Each set glyph pixel becomes a `scale`×`scale` block, and the pen advances `f.width * scale`
  // per character. The cast to `uint8_t` keeps bytes above 127 from becoming negative glyph
  // indices.
  void text(const glyphs::BitmapFont& f, int x, int y, const std::string& s, uint32_t c,
            int scale = 1) {
    for (char ch : s) {
      for (int row = 0; row < f.height; row++)
        for (int col = 0; col < f.width; col++)
          if (f.pixel(uint8_t(ch), row, col))
            fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
      x += f.width * scale;
    }
  }
  // Centres by character count, assuming a fixed-width face. For example, five characters at scale
  // 2 in a face 8 pixels wide span 80 pixels, so they start 40 pixels left of `cx`.
  void centred(const glyphs::BitmapFont& f, int cx, int y, const std::string& s, uint32_t c,
               int scale = 1) {
    text(f, cx - int(s.size()) * f.width * scale / 2, y, s, c, scale);
  }
  // Unpacks `0xRRGGBB` into three bytes per pixel in R, G, B order, the interleaved layout passed
  // to the JPEG encoder.
  std::vector<uint8_t> rgb() const {
    std::vector<uint8_t> out;
    out.reserve(px.size() * 3);
    for (uint32_t c : px) {
      out.push_back(uint8_t(c >> 16));
      out.push_back(uint8_t(c >> 8));
      out.push_back(uint8_t(c));
    }
    return out;
  }
};

// Hands the packed colours to the BMP writer at 24 bits per pixel.
std::vector<uint8_t> bmp(const Picture& p) {
  gfxfix::BmpSpec desc;
  desc.width = p.w;
  desc.height = p.h;
  desc.bits = 24;
  desc.pixels = p.px;
  return gfxfix::bmpFile(desc);
}

// Three components, fed from `rgb()` rather than the packed `px` that `bmp` uses.
std::vector<uint8_t> jpg(const Picture& p) { return gfxfix::jpegFile(p.w, p.h, 3, p.rgb(), 92); }

// Brushed steel: a gradient with faint horizontal grain.
void steel(Picture& p, int l, int t, int r, int b, uint32_t top, uint32_t bottom) {
  // Fills the gradient first; the grain pass below then darkens some of its rows.
  p.gradient(l, t, r, b, top, bottom);
  // A fixed seed makes the grain identical on every run and on every screen that uses `steel`.
  uint32_t seed = 11;
  // Only every third row can carry grain, and the generator advances once per candidate row.
  for (int y = t; y < b; y += 3) {
    seed = seed * 214013u + 2531011u;
    // About a third of the candidate rows are skipped, which keeps the grain irregular.
    if ((seed >> 16) % 3 == 0) continue;
    // Darkens each pixel of a grain row by 18/255 towards black, reading its current colour from
    // `px`.
    for (int x = l; x < r; x++) p.put(x, y, Picture::mix(p.px[size_t(y * p.w + x)], 0x000000, 18));
  }
}

// A recessed well the lists sit in.
void well(Picture& p, int l, int t, int r, int b) {
  // The bevel sits in the three pixels around the well, dark above and light below, so the list
  // area itself stays fully usable and looks sunk in.
  p.bevel(l - 3, t - 3, r + 3, b + 3, 3, 0x060A10, 0x5A7088);
  p.fill(l, t, r, b, 0x04080C);
  // Separator lines every 38 pixels from the top. For the shop wells (t = 73, b = 453) this gives
  // nine lines at y = 110, 148, … 414, marking ten rows of 38 pixels.
  for (int y = t + 38; y < b; y += 38) p.fill(l + 4, y - 1, r - 4, y, 0x0E1820);
}

// The 800×600 supply-depot screen. All positions are fixed pixel coordinates: two list wells, a
// trade column between them, a header with a credits plate and a tab rail.
Picture suppliesPicture(const glyphs::BitmapFont& bold, const glyphs::BitmapFont& small) {
  Picture p(800, 600);
  steel(p, 0, 0, 800, 600, 0x34404E, 0x12161C);
  p.bevel(0, 0, 800, 600, 3, 0x8094A8, 0x05070A);
  // Header band with the title and the money plate.
  p.bevel(8, 8, 792, 62, 2, 0x05070A, 0x6A7C90);
  p.gradient(10, 10, 790, 60, 0x1C2430, 0x0C1016);
  p.centred(bold, 400, 20, "SUPPLY DEPOT", 0xF0C040, 2);
  // The money plate is inset on the right of the header band, with only its caption drawn.
  p.bevel(610, 14, 786, 56, 2, 0x05070A, 0x4A5C70);
  p.fill(612, 16, 784, 54, 0x061006);
  p.text(small, 618, 20, "CREDITS", 0x3C8A3C);
  // The two lists and their titles.
  well(p, 24, 73, 335, 453);
  well(p, 464, 73, 775, 453);
  p.centred(small, 179, 460, "MARKET", 0x9AB0C8);
  p.centred(small, 619, 460, "SQUAD STORAGE", 0x9AB0C8);
  // Between the lists: the trade column.
  p.bevel(344, 73, 456, 453, 2, 0x5A7088, 0x060A10);
  p.gradient(346, 75, 454, 451, 0x222C38, 0x10161E);
  p.centred(small, 400, 100, "TRADE", 0xC8D4E0);
  p.centred(small, 400, 200, "buy: price", 0x7A8CA0);
  p.centred(small, 400, 320, "sell: 2/3", 0x7A8CA0);
  // The category tab rail.
  p.bevel(16, 510, 784, 566, 2, 0x05070A, 0x6A7C90);
  // Only the rail's ground is drawn here; the category tabs are the separate button files.
  p.fill(18, 512, 782, 564, 0x0C1016);
  p.centred(small, 400, 576, "Double click to buy or sell.  Right click for a description.",
            0x7A8CA0);
  return p;
}

// A bevelled button face with a label, up or pressed.
Picture buttonFace(const glyphs::BitmapFont& bold, int w, int h, const std::string& label,
                   bool pressed, uint32_t face, uint32_t lit) {
  // Pressed and unpressed faces share size and label, so a pair can be swapped in place.
  Picture p(w, h);
  // Pressing lifts the top colour 170/255 of the way towards `lit`, and the gradient then darkens
  // 110/255 towards black at the bottom.
  const uint32_t top = pressed ? Picture::mix(face, lit, 170) : face;
  const uint32_t bottom = Picture::mix(top, 0x000000, 110);
  p.gradient(0, 0, w, h, top, bottom);
  // The bevel swaps its light and dark sides when pressed, so the face appears sunk.
  p.bevel(0, 0, w, h, 2, pressed ? 0x101010 : Picture::mix(face, 0xFFFFFF, 120),
          pressed ? Picture::mix(face, 0xFFFFFF, 80) : 0x101010);
  // A pressed label moves one pixel right and down and turns dark.
  const int s = pressed ? 1 : 0;
  p.centred(bold, w / 2 + s, (h - bold.height) / 2 + s, label, pressed ? 0x101010 : 0xF0F4F8);
  return p;
}

// One shop category: the file-name stem, the letter drawn on its icon and the icon's base colour.
struct CategoryIcon {
  const char* stem;
  const char* letter;
  uint32_t colour;
};
// Seven categories. `shopFiles` writes two icon files for each, so 14 icon files in all.
constexpr CategoryIcon kIcons[] = {
    {"DefMod", "D", 0x3C78D8}, {"EnrMod", "E", 0x20C0D0}, {"ExpMod", "X", 0xE07020},
    {"PowMod", "P", 0xE0C020}, {"BasMod", "S", 0x909CA8}, {"PodMod", "V", 0x40B040},
    {"PilMod", "@", 0xC07850},
};

// Square icon tinted from `icon.colour`; its bevel width is `size / 16`, which is 1 pixel at 16
// and 2 at 32.
Picture iconPicture(const glyphs::BitmapFont& f, const CategoryIcon& icon, int size, int scale) {
  Picture p(size, size, 0x000000);
  p.gradient(0, 0, size, size, Picture::mix(icon.colour, 0xFFFFFF, 60),
             Picture::mix(icon.colour, 0x000000, 120));
  p.bevel(0, 0, size, size, size / 16, Picture::mix(icon.colour, 0xFFFFFF, 160), 0x101010);
  // The letter is drawn twice: first in black, then in white one pixel up and left, giving a drop
  // shadow.
  p.centred(f, size / 2, (size - f.height * scale) / 2, icon.letter, 0x000000, scale);
  p.centred(f, size / 2 - 1, (size - f.height * scale) / 2 - 1, icon.letter, 0xFFFFFF, scale);
  return p;
}

// A hangar bay behind a unit: floor lines and a lit back wall.
Picture bay(int w, int h) {
  // Wall in the upper two-thirds, floor in the lower third.
  Picture p(w, h);
  p.gradient(0, 0, w, h * 2 / 3, 0x18222C, 0x283848);
  p.gradient(0, h * 2 / 3, w, h, 0x1A1E22, 0x0A0C0E);
  // Diagonal floor lines every 24 pixels. Each line shifts half a pixel right per row, and
  // starting at x = -h lets lines rooted left of the picture still cross it; `put` clips the rest.
  for (int x = -h; x < w; x += 24) {
    for (int y = h * 2 / 3; y < h; y++) p.put(x + (y - h * 2 / 3) / 2 + h / 2, y, 0x30383E);
  }
  p.bevel(0, 0, w, h, 2, 0x5A7088, 0x05070A);
  return p;
}

// Draws one pod model in a 205×130 bay; `model` is expected to be 1 to 3, the values `shopFiles`
// passes.
Picture podPicture(const glyphs::BitmapFont& small, int model) {
  Picture p = bay(205, 130);
  static constexpr uint32_t kHull[] = {0x6A8C5A, 0x5A7C9C, 0x9C6A5A};
  // Picks the hull colour by model: 1, 2 and 3 map to entries 0, 1 and 2.
  const uint32_t hull = kHull[(model - 1) % 3];
  // The hull grows with the model: the half-length is 50, 56 or 62 pixels for models 1 to 3.
  const double cx = 110, cy = 78, len = 44 + 6 * model;
  p.ellipse(cx, cy + 18, len + 6, 6, 0x080A0C);                      // shadow
  p.ellipse(cx, cy, len, 16 + 2 * model, hull);                     // hull
  p.ellipse(cx, cy - 4, len - 6, 10 + model, Picture::mix(hull, 0xFFFFFF, 60));
  p.ellipse(cx + len * 0.45, cy - 8, 12, 7, 0x60D0F0);              // canopy
  p.ellipse(cx - len + 4, cy, 6, 8, 0xF08030);                     // thruster
  // One dark 6×6 square per model level along the hull, 12 pixels apart.
  for (int i = 0; i < model; i++) p.fill(int(cx - 20 + 12 * i), int(cy + 4), int(cx - 14 + 12 * i), int(cy + 10), 0x202020);
  p.text(small, 150, 112, "MK" + std::to_string(model), 0x506070);
  return p;
}

Picture emptyBay(const glyphs::BitmapFont& bold, bool unavailable) {
  Picture p = bay(205, 130);
  // Dashed outline of an empty slot: 4-pixel dashes every 8 pixels along all four sides of the box
  // from (40,50) to (170,106).
  for (int x = 40; x < 170; x += 8) {
    p.fill(x, 50, x + 4, 52, 0x506070);
    p.fill(x, 104, x + 4, 106, 0x506070);
  }
  for (int y = 50; y < 106; y += 8) {
    p.fill(40, y, 42, y + 4, 0x506070);
    p.fill(168, y, 170, y + 4, 0x506070);
  }
  p.centred(bold, 105, 70, unavailable ? "NOT AVAILABLE" : "EMPTY BAY",
            unavailable ? 0x804040 : 0x7A8CA0);
  return p;
}

// A hover tank in a bay, built from a shadow, a bevelled body, a turret, a barrel and a glow line.
Picture tankPicture() {
  Picture p = bay(205, 130);
  p.ellipse(105, 104, 70, 6, 0x080A0C);
  p.fill(45, 78, 165, 100, 0x5C6A3C);
  p.bevel(45, 78, 165, 100, 2, 0x8C9A6C, 0x2C3418);
  p.ellipse(105, 76, 30, 12, 0x6C7A4C);
  p.fill(130, 70, 185, 76, 0x3C4428);
  p.ellipse(105, 102, 62, 4, 0x40F0FF);  // hover glow
  return p;
}

// An aircraft in a bay drawn from three triangles, with a canopy and an engine glow.
Picture ravenPicture() {
  Picture p = bay(205, 130);
  p.triangle(40, 80, 170, 70, 170, 90, 0x6A7480);
  p.triangle(95, 80, 140, 40, 150, 80, 0x8A94A0);
  p.triangle(95, 80, 140, 120, 150, 80, 0x5A6470);
  p.ellipse(165, 80, 12, 7, 0x60D0F0);
  p.ellipse(45, 80, 8, 5, 0xF08030);
  return p;
}

// 16×16 padlock: red when locked, green when open.
Picture lockIcon(bool locked) {
  Picture p(16, 16, 0x000000);
  const uint32_t body = locked ? 0xD03020 : 0x30B040;
  // The shackle: closed over the body, or swung open to the right.
  const int off = locked ? 0 : 4;
  // The shackle's two sides, shifted 4 pixels right when open so that one side stands beside the
  // body.
  for (int y = 1; y < 8; y++) {
    p.put(4 + off, y, 0xC0C0C0);
    p.put(11 + off, y, 0xC0C0C0);
  }
  p.fill(4 + off, 1, 12 + off, 2, 0xC0C0C0);
  if (!locked) p.fill(4, 6, 6, 8, 0x000000);
  p.fill(2, 7, 14, 15, body);
  p.fill(7, 9, 9, 13, 0x101010);
  return p;
}

// Description box: a steel frame around a recessed 300×160 text area, with a close hint at the
// bottom.
Picture infoBox(const glyphs::BitmapFont& small) {
  Picture p(340, 240);
  steel(p, 0, 0, 340, 240, 0x3A4656, 0x141A22);
  p.bevel(0, 0, 340, 240, 3, 0x9AACBF, 0x05070A);
  p.bevel(18, 62, 322, 226, 2, 0x05070A, 0x5A7088);
  p.fill(20, 64, 320, 224, 0x1A2430);
  p.text(small, 250, 228, "click to close", 0x5A6C80);
  return p;
}

// The hub: a command room whose consoles are the hot spots.
Picture missionControlPicture(const glyphs::BitmapFont& bold, const glyphs::BitmapFont& small) {
  // The hub's 800×600 background. Each console rectangle below marks where a clickable area sits.
  Picture p(800, 600);
  steel(p, 0, 0, 800, 600, 0x141C28, 0x06080C);
  // Floor and a wall of screens.
  p.gradient(0, 430, 800, 600, 0x10141A, 0x040506);
  for (int x = 0; x < 800; x += 40) p.fill(x, 430, x + 1, 600, 0x182028);
  p.centred(bold, 560, 14, "MISSION CONTROL", 0xF0C040, 2);
  // The position, size, label and glow colour of one console.
  struct Console {
    int x, y, w, h;
    const char* label;
    uint32_t glow;
  };
  // Eight consoles with absolute coordinates. The two mission consoles stack at x = 360, one pixel
  // apart in height.
  const Console consoles[] = {
      {0, 92, 90, 241, "EXIT", 0xC04030},       {360, 56, 147, 139, "MISSION 1", 0x40C0F0},
      {360, 195, 147, 140, "MISSION 2", 0x40C0F0}, {669, 88, 79, 51, "OPTIONS", 0x60D060},
      {293, 222, 56, 46, "SHOP", 0xF0B040},      {278, 273, 59, 51, "SAVE", 0x9090E0},
      {516, 303, 103, 64, "LOAD", 0x9090E0},     {708, 337, 91, 75, "SKIRMISH", 0xE06060},
  };
  for (const Console& c : consoles) {
    p.bevel(c.x, c.y, c.x + c.w, c.y + c.h, 2, 0x5A7088, 0x020304);
    p.gradient(c.x + 2, c.y + 2, c.x + c.w - 2, c.y + c.h - 2, Picture::mix(c.glow, 0x000000, 170),
               Picture::mix(c.glow, 0x000000, 230));
    // Uses the bold face only if the label plus 6 pixels of margin fits the console width, and
    // otherwise falls back to the small face. For example, a seven-letter label in a face 8 pixels
    // wide needs 62 pixels.
    const glyphs::BitmapFont& f = int(std::string(c.label).size()) * bold.width + 6 <= c.w ? bold : small;
    p.centred(f, c.x + c.w / 2, c.y + c.h / 2 - f.height / 2, c.label, Picture::mix(c.glow, 0xFFFFFF, 120));
  }
  // Mission screens: a map grid on each briefing console.
  for (int k = 0; k < 2; k++) {
    // Both grid tops sit six pixels below their consoles' tops (56 and 195).
    const int top = k == 0 ? 62 : 201;
    for (int x = 368; x < 500; x += 16) p.fill(x, top, x + 1, top + 40, 0x205070);
    for (int y = top; y < top + 40; y += 10) p.fill(366, y, 501, y + 1, 0x205070);
  }
  p.text(small, 12, 580, "Click a console.", 0x5A6C80);
  return p;
}

// The briefing room: a text panel, a map frame and a tape deck.
Picture briefingPicture(const glyphs::BitmapFont& bold, const glyphs::BitmapFont& small) {
  Picture p(800, 600);
  steel(p, 0, 0, 800, 600, 0x202A36, 0x0A0E14);
  p.bevel(0, 0, 800, 600, 3, 0x8094A8, 0x05070A);
  p.text(bold, 31, 20, "MISSION BRIEFING", 0xF0C040, 2);
  well(p, 31, 69, 400, 468);
  well(p, 437, 69, 758, 365);
  p.text(small, 437, 372, "TACTICAL MAP", 0x7A8CA0);
  // The tape deck under the text and its lamp windows.
  p.bevel(80, 488, 300, 570, 2, 0x5A7088, 0x05070A);
  p.fill(82, 490, 298, 568, 0x10161E);
  // Dark recesses for the three tape lamps, each 16×16.
  for (int x : {122, 196, 265}) p.fill(x - 2, 544, x + 14, 560, 0x05070A);
  p.text(small, 84, 574, "rewind   pause    play", 0x7A8CA0);
  return p;
}

// A lamp: a small glowing disc.
Picture lampPicture(uint32_t colour) {
  // A 12×12 lamp: a dimmed outer disc, a full-colour core and a white highlight up and to the
  // left.
  Picture p(12, 12, 0x05070A);
  p.ellipse(6, 6, 6, 6, Picture::mix(colour, 0x000000, 120));
  p.ellipse(6, 6, 4, 4, colour);
  p.ellipse(5, 5, 1.5, 1.5, 0xFFFFFF);
  return p;
}

// The sample map: terrain shades, a river, roads and a grid.
Picture mapPicture(const glyphs::BitmapFont& small) {
  Picture p(321, 296);
  // Fixed seed, so the terrain noise is the same on every run. The generator advances once per
  // pixel.
  uint32_t seed = 5;
  for (int y = 0; y < 296; y++)
    for (int x = 0; x < 321; x++) {
      seed = seed * 214013u + 2531011u;
      // A noise value of 0 to 11 darkens each pixel by up to 33/255.
      const int n = int((seed >> 16) % 12);
      // Diagonal bands 40 units wide in `3x + 2y`, cycling through three greens.
      const int hill = (x * 3 + y * 2) / 40 % 3;
      p.put(x, y, Picture::mix(hill == 0 ? 0x3C5A2C : hill == 1 ? 0x4A6A34 : 0x56703C, 0x000000, n * 3));
    }
  for (int y = 0; y < 296; y++) {
    // The river swings 40 pixels either side of x = 150 with a period of about 251 rows, and each
    // row gets a 12-pixel-wide strip.
    const int cx = 150 + int(40 * std::sin(y / 40.0));
    p.fill(cx - 6, y, cx + 6, y + 1, 0x2A4A7A);
  }
  p.fill(0, 140, 321, 144, 0x8A7A5A);
  p.fill(60, 0, 64, 296, 0x8A7A5A);
  for (int x = 0; x < 321; x += 40) p.fill(x, 0, x + 1, 296, 0x24381C);
  for (int y = 0; y < 296; y += 40) p.fill(0, y, 321, y + 1, 0x24381C);
  p.text(small, 6, 4, "RUKARA VALLEY", 0xE8EEF4);
  return p;
}

// A mission's briefing map, twice the map gadget's size so that zooming in
// shows detail: fields and hills, a river with its bridge, roads, a grid.
Picture missionMap(const glyphs::BitmapFont& small, uint32_t seed, int riverX, const char* title) {
  // The map is 642×592. Grid lines every 64 pixels replace the 40 used by `mapPicture`.
  const int w = 642, h = 592;
  Picture p(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The `seed` parameter is advanced in place, so each mission number yields its own noise
      // pattern.
      seed = seed * 214013u + 2531011u;
      const int n = int((seed >> 16) % 12);
      // The sum `2 sin + 2 cos + 4` stays between 0 and 8; dividing by 3 gives a band of 0, 1 or
      // 2. For example, at (0,0) it is 6, giving band 2, the lightest green.
      const int hill = int(std::sin(x / 70.0) * 2 + std::cos(y / 55.0) * 2 + 4) / 3 % 3;
      p.put(x, y, Picture::mix(hill == 0 ? 0x3C5A2C : hill == 1 ? 0x4A6A34 : 0x5C7440, 0x000000, n * 3));
    }
  for (int y = 0; y < h; y++) {
    // The river is centred on `riverX`, swings up to 60 pixels either way and is 20 pixels wide.
    // That is why each mission passes a different `riverX`.
    const int cx = riverX + int(60 * std::sin(y / 80.0));
    p.fill(cx - 10, y, cx + 10, y + 1, 0x2A4A7A);
  }
  p.fill(0, 286, w, 294, 0x8A7A5A);  // the east road and its bridge
  p.fill(116, 0, 124, h, 0x8A7A5A);  // the west road
  for (int x = 0; x < w; x += 64) p.fill(x, 0, x + 1, h, 0x24381C);
  for (int y = 0; y < h; y += 64) p.fill(0, y, w, y + 1, 0x24381C);
  p.text(small, 8, 6, title, 0xE8EEF4);
  return p;
}

}  // namespace

// Returns every shop, hub and briefing-screen file as a name and bytes. It returns an empty list
// if a font fails to load.
std::vector<NamedFile> shopFiles(std::string* error) {
  glyphs::BitmapFont bold, small, icon;
  // Three faces: `bold` for titles and button labels, `small` for captions, and `icon` for
  // category letters.
  if (!loadFace("Lat15-TerminusBold16", bold, error) ||
      !loadFace("Lat15-Terminus12x6", small, error) ||
      !loadFace("Lat15-TerminusBold14", icon, error)) {
    // The `||` stops at the first failing load, so `error` names that font and the later ones are
    // not tried.
    return {};
  }
  std::vector<NamedFile> out;
  // One picture is encoded twice, under two file names.
  const Picture supplies = suppliesPicture(bold, bold);
  out.push_back({"supplies.bmp", bmp(supplies)});
  out.push_back({"ArmingScreen.bmp", bmp(supplies)});
  struct Face {
    const char* file;
    const char* label;
    int w, h;
    uint32_t face, lit;
  };
  const Face faces[] = {
      {"exit", "EXIT", 100, 40, 0x8A2A22, 0xF06040}, {"buy", "BUY >>", 88, 44, 0x2A6A34, 0x60F070},
      {"sell", "<< SELL", 88, 44, 0x6A5A22, 0xF0D060},
      {"explosive", "EXPLOSIVE", 105, 38, 0x2C3A4C, 0xF0A040},
      {"energy", "ENERGY", 105, 38, 0x2C3A4C, 0xF0A040},
      {"defense", "DEFENSE", 105, 38, 0x2C3A4C, 0xF0A040},
      {"tower", "POWER", 105, 38, 0x2C3A4C, 0xF0A040},
      {"basic", "BASIC", 105, 38, 0x2C3A4C, 0xF0A040},
      {"pilot", "PILOTS", 105, 38, 0x2C3A4C, 0xF0A040},
      {"unit", "UNITS", 105, 38, 0x2C3A4C, 0xF0A040},
  };
  for (const Face& f : faces) {
    out.push_back({std::string(f.file) + ".bmp",
                   bmp(buttonFace(bold, f.w, f.h, f.label, false, f.face, f.lit))});
    out.push_back({std::string(f.file) + " push.bmp",
                   bmp(buttonFace(bold, f.w, f.h, f.label, true, f.face, f.lit))});
  }
  // The `i` prefix marks the 16-pixel icon at scale 1, and `ib` the 32-pixel icon at scale 2.
  for (const CategoryIcon& i : kIcons) {
    out.push_back({std::string("i") + i.stem + ".bmp", bmp(iconPicture(icon, i, 16, 1))});
    out.push_back({std::string("ib") + i.stem + ".bmp", bmp(iconPicture(icon, i, 32, 2))});
  }
  // Writes `MK1Pods.jpg` to `MK3Pods.jpg`, drawn with models 1 to 3.
  for (int model = 1; model <= 3; model++) {
    out.push_back({"MK" + std::to_string(model) + "Pods.jpg", jpg(podPicture(small, model))});
  }
  out.push_back({"EmptyPods.jpg", jpg(emptyBay(bold, false))});
  out.push_back({"NullPods.jpg", jpg(emptyBay(bold, true))});
  out.push_back({"Tanks.jpg", jpg(tankPicture())});
  out.push_back({"Ravens.jpg", jpg(ravenPicture())});
  out.push_back({"lockiconA.bmp", bmp(lockIcon(true))});
  out.push_back({"lockiconB.bmp", bmp(lockIcon(false))});
  // The same box is written as both a JPEG and a BMP.
  const Picture info = infoBox(small);
  out.push_back({"3Dinfobox.jpg", jpg(info)});
  out.push_back({"DescBack.bmp", bmp(info)});
  out.push_back({"miscon1.jpg", jpg(missionControlPicture(bold, small))});
  out.push_back({"missionbriefing.jpg", jpg(briefingPicture(bold, small))});
  out.push_back({"rukara.bmp", bmp(mapPicture(small))});
  struct Tape {
    const char* normal;
    const char* pressed;
    const char* label;
    int w, h;
    uint32_t face;
    bool jpeg;
  };
  // Each entry names its up and pressed files and picks the encoder through `jeep`; the name's
  // extension matches that choice in every row. All of them are lit in the same amber when
  // pressed.
  const Tape tapes[] = {
      {"beg.jpg", "begp.jpg", "|<<", 44, 40, 0x2C3A4C, true},
      {"pause.jpg", "pausep.jpg", "||", 44, 40, 0x2C3A4C, true},
      {"play.jpg", "playp.jpg", ">", 44, 40, 0x2C3A4C, true},
      {"loadn.bmp", "loadp.bmp", "LOAD", 70, 34, 0x2C3A4C, false},
      {"saven.bmp", "savep.bmp", "SAVE", 70, 34, 0x2C3A4C, false},
      {"optionsn.bmp", "optionsp.bmp", "OPTIONS", 70, 34, 0x2C3A4C, false},
      {"exitn.bmp", "exitp.bmp", "EXIT", 70, 34, 0x8A2A22, false},
      {"launchn.jpg", "launchp.jpg", "LAUNCH", 150, 50, 0x8A2A22, true},
      {"armn.jpg", "armp.jpg", "ARM SQUAD", 150, 50, 0x2A6A34, true},
  };
  // The two faces differ only in the `pressed` flag, so each pair lines up pixel for pixel.
  for (const Tape& t : tapes) {
    const Picture up = buttonFace(bold, t.w, t.h, t.label, false, t.face, 0xF0C040);
    const Picture down = buttonFace(bold, t.w, t.h, t.label, true, t.face, 0xF0C040);
    out.push_back({t.normal, t.jpeg ? jpg(up) : bmp(up)});
    out.push_back({t.pressed, t.jpeg ? jpg(down) : bmp(down)});
  }
  out.push_back({"ledhome.jpg", jpg(lampPicture(0xF0C040))});
  out.push_back({"ledpause.jpg", jpg(lampPicture(0xF04030))});
  out.push_back({"ledplay.jpg", jpg(lampPicture(0x40F050))});
  return out;
}

namespace {

// A spoken briefing stand-in: syllable-like tone bursts in phrases, with
// pauses between them.
std::vector<uint8_t> briefingVoice(uint32_t seed, int32_t seconds = 30) {
  // 8 kHz mono; a 30-second voice is 240,000 samples.
  constexpr int32_t kRate = 8000;
  // Preallocated as silence; any time not covered by a syllable stays zero.
  std::vector<int16_t> samples(size_t(kRate) * size_t(seconds), 0);
  // Speech starts after half a second of silence.
  size_t at = kRate / 2;
  while (at < samples.size()) {
    // A phrase has 3 to 8 syllables. The generator step is folded into this expression, and the
    // cast happens after the shift, so the modulo is never negative.
    const int syllables = 3 + int((seed = seed * 214013u + 2531011u) >> 16) % 6;
    // Also stops mid-phrase once the buffer is full.
    for (int k = 0; k < syllables && at < samples.size(); k++) {
      seed = seed * 214013u + 2531011u;
      // Pitch runs from 140 to 229 Hz.
      const double pitch = 140 + double((seed >> 16) % 90);
      // Syllables last 90 to 229 ms, which is 720 to 1832 samples at 8 kHz.
      const size_t length = size_t(kRate) * (90 + (seed >> 8) % 140) / 1000;
      for (size_t i = 0; i < length && at + i < samples.size(); i++) {
        // A half-sine envelope fades each syllable in and out, so bursts start and end at zero
        // without clicks.
        const double t = double(i) / kRate, env = std::sin(3.14159265 * double(i) / double(length));
        // The fundamental plus an octave at 0.4 strength; the sum peaks below 1.4.
        const double v = std::sin(2 * 3.14159265 * pitch * t) + 0.4 * std::sin(2 * 3.14159265 * pitch * 2 * t);
        // At most about 9000 × 1.4 ≈ 12,600, which stays well inside the `int16_t` range.
        samples[at + i] = int16_t(9000 * env * v);
      }
      // Each syllable is followed by a 40 ms (320-sample) gap.
      at += length + size_t(kRate) * 40 / 1000;
    }
    // Phrases are separated by 350 to 849 ms of silence; the loop ends once `at` passes the
    // buffer's end.
    at += size_t(kRate) * (350 + (seed >> 4) % 500) / 1000;
  }
  // The sample rate and channel count passed here must match `kRate` and the single channel filled
  // above.
  return sound_writer::pcmWav(kRate, 1, 8, samples);
}

// The valley mission: the squad comes up the west road to the bridge, a
// raider column comes down from the north-east, the tower falls.
std::string briefingEvents61() {
  // The `SOUNDFILE` and `MAPFILE` names match the `brief61.wav` and `map61.jpg` that
  // `campaignMissions` adds to this mission's library. The last event, at 0:25, falls inside the
  // 30-second voice.
  return "; the briefing of the river crossing\n"
         "SOUNDFILE brief61.wav\n"
         "MAPFILE map61.jpg\n"
         "BRIEFINGTEXT\n"
         "Commander, the Rukara valley is ours to take. Raiders hold the river crossing "
         "and the road north.\n"
         "ENDTEXT\n"
         "BRIEFINGTEXT\n"
         "Your squad lands at the drop zone in the south-west and moves up the west road "
         "to the bridge.\n"
         "ENDTEXT\n"
         "BRIEFINGTEXT\n"
         "A raider column of hover tanks is coming down from the north-east. Meet it at "
         "the crossing and bring down their tower.\n"
         "ENDTEXT\n"
         "BRIEFINGTEXT\n"
         "Hold the crossing until the convoy is through. Arm your squad and launch when "
         "ready. Good hunting.\n"
         "ENDTEXT\n"
         "NEWPATH westroad\n120,520\n120,300\n200,290\n280,290\nENDPATH\n"
         "NEWPATH raiders\n600,60\n520,140\n420,240\n360,280\nENDPATH\n"
         "NEWPATH skyline\n40,80\n320,160\n600,420\nENDPATH\n"
         "EVENT 0:01\n"
         "  ADD TOWER tower1 AT 420 250 ANGLE 0 COLOR 255 80 60\n"
         "  ADD MISSIONOBJECTIVE bridge AT 300 290 ANGLE 0 COLOR 255 220 60\n"
         "  ADD WAYPOINT drop AT 120 530 ANGLE 0 COLOR 220 220 255 \"Drop zone\"\n"
         "  BLINKON drop\n"
         "ENDEVENT\n"
         "EVENT 0:03\n"
         "  ADD VORANPOD leader AT 120 540 ANGLE 90 COLOR 80 200 255\n"
         "  ADD VORANPOD wing LEADER leader 100 560 ANGLE 90 COLOR 80 200 255\n"
         "  ADD TEXT squad AT 120 570 ANGLE 0 COLOR 255 255 255 \"Your squad\"\n"
         "ENDEVENT\n"
         "EVENT 0:05 for 0:12\n"
         "  NEXTPAGE\n"
         "  TRACK leader WITH westroad PAN\n"
         "ENDEVENT\n"
         "EVENT 0:06 for 0:03\n"
         "  ZOOM TO 160 420 AT 55%\n"
         "ENDEVENT\n"
         "EVENT 0:09\n"
         "  BLINKOFF drop\n"
         "  DELETE squad\n"
         "ENDEVENT\n"
         "EVENT 0:10 for 0:10\n"
         "  NEXTPAGE\n"
         "  ADD HOVERTANK raider1 AT 600 60 ANGLE 225 COLOR 255 60 60\n"
         "  TRACK raider1 WITH raiders NOPAN\n"
         "  ADD HOVERTANK raider2 LEADER raider1 630 40 ANGLE 225 COLOR 255 60 60\n"
         "ENDEVENT\n"
         "EVENT 0:12 for 0:02\n"
         "  HIGHLIGHT ring ON tower1 RADIUS 70 16 COLOR 255 255 0\n"
         "ENDEVENT\n"
         "EVENT 0:15 for 0:02\n"
         "  ZOOM TO bridge AT 50%\n"
         "ENDEVENT\n"
         "EVENT 0:18\n"
         "  DELETE tower1 EXPLODE\n"
         "  DELETE ring\n"
         "ENDEVENT\n"
         "EVENT 0:20 for 0:07\n"
         "  NEXTPAGE\n"
         "  ADD AIRCRAFT raven AT 40 80 ANGLE 0 COLOR 200 220 255\n"
         "  TRACK raven WITH skyline NOPAN\n"
         "  ZOOM TO 321 296 AT 100%\n"
         "ENDEVENT\n"
         "EVENT 0:23\n"
         "  DELETE raider1 EXPLODE\n"
         "  BREAKOFF raider2\n"
         "ENDEVENT\n"
         "EVENT 0:25\n"
         "  FOLLOW leader WITH raider2\n"
         "  SETFONT MEDIUM\n"
         "  ADD TEXT held AT 300 250 ANGLE 0 COLOR 255 255 255 \"Crossing held\"\n"
         "  BLINKON held 500 250\n"
         "ENDEVENT\n";
}

// The ridge mission: one relay tower stands on the ridge road a short walk
// north of the drop point; the squad walks up and brings it down.
std::string briefingEvents60() {
  // References `brief60.wav` and `map60.jpg`. Its events run until 0:14, well within the generated
  // voice.
  return "; the briefing of the north ridge\n"
         "SOUNDFILE brief60.wav\n"
         "MAPFILE map60.jpg\n"
         "BRIEFINGTEXT\n"
         "The raiders have raised a relay tower on the north ridge road, a short walk "
         "north of your drop point.\n"
         "ENDTEXT\n"
         "BRIEFINGTEXT\n"
         "Walk up the road with your wingman and destroy the relay tower with your "
         "pod's weapons.\n"
         "ENDTEXT\n"
         "NEWPATH ridge\n120,560\n120,440\nENDPATH\n"
         "EVENT 0:01\n"
         "  ADD TOWER relay AT 120 400 ANGLE 0 COLOR 255 80 60\n"
         "  ADD WAYPOINT start AT 120 560 ANGLE 0 COLOR 220 220 255 \"Start\"\n"
         "ENDEVENT\n"
         "EVENT 0:04 for 0:10\n"
         "  ADD VORANPOD leader AT 120 580 ANGLE 90 COLOR 80 200 255\n"
         "  TRACK leader WITH ridge PAN\n"
         "ENDEVENT\n"
         "EVENT 0:05\n"
         "  ADD VORANPOD wing LEADER leader 100 580 ANGLE 90 COLOR 80 200 255\n"
         "  BLINKON start\n"
         "ENDEVENT\n"
         "EVENT 0:08 for 0:03\n"
         "  NEXTPAGE\n"
         "  ZOOM TO relay AT 70%\n"
         "  HIGHLIGHT ring ON relay RADIUS 60 16 COLOR 255 255 0\n"
         "ENDEVENT\n"
         "EVENT 0:14\n"
         "  DELETE relay EXPLODE\n"
         "  DELETE ring\n"
         "  BLINKOFF start\n"
         "ENDEVENT\n";
}

// The landing: the squad comes down at the drop zone, raider pods wait
// on the road north, the beacon ahead is the way out.
std::string briefingEvents24() {
  // References `brief24.wav` and `map24.jpg`. The last event, at 0:11, closes the briefing.
  return "; the briefing of the landing\n"
         "SOUNDFILE brief24.wav\n"
         "MAPFILE map24.jpg\n"
         "BRIEFINGTEXT\n"
         "Welcome to the Rukara valley, commander. Your squad lands at the drop zone "
         "in the south.\n"
         "ENDTEXT\n"
         "BRIEFINGTEXT\n"
         "Raider pods patrol the road north. Fight through them and reach the beacon.\n"
         "ENDTEXT\n"
         "NEWPATH road\n140,520\n140,300\n260,180\nENDPATH\n"
         "EVENT 0:01\n"
         "  ADD WAYPOINT drop AT 140 530 ANGLE 0 COLOR 220 220 255 \"Drop zone\"\n"
         "  ADD WAYPOINT beacon AT 260 170 ANGLE 0 COLOR 255 220 60 \"Beacon\"\n"
         "  BLINKON beacon\n"
         "ENDEVENT\n"
         "EVENT 0:03 for 0:10\n"
         "  ADD VORANPOD leader AT 140 540 ANGLE 90 COLOR 80 200 255\n"
         "  TRACK leader WITH road PAN\n"
         "ENDEVENT\n"
         "EVENT 0:06\n"
         "  NEXTPAGE\n"
         "  ADD VORANPOD raider1 AT 200 260 ANGLE 270 COLOR 255 60 60\n"
         "  ADD VORANPOD raider2 AT 230 240 ANGLE 270 COLOR 255 60 60\n"
         "ENDEVENT\n"
         "EVENT 0:11\n"
         "  DELETE raider1 EXPLODE\n"
         "  DELETE raider2 EXPLODE\n"
         "  BLINKOFF beacon\n"
         "ENDEVENT\n";
}

// The spoken debriefing of a mission: block 0 after a win, block 1 after
// a loss, each a voice and two timed pages.
std::string debriefing(const std::string& n, const std::string& won, const std::string& wonNext,
                       const std::string& lost) {
  // Each block's two pages run from 0:00 to 0:05 and from 0:05 to 0:11, matching the 11-second
  // debriefing voices that `campaignMissions` generates.
  auto block = [](const std::string& voice, const std::string& first, const std::string& second) {
    return "VOICE " + voice + "\nPAGE 0:00 FOR 0:05\n\"" + first + "\"\nPAGE 0:05 FOR 0:06\n\"" +
           second + "\"\nEND\n";
  };
  // The voice names `debrief<n>w.wav` and `debrief<n>l.wav` are the same names `campaignMissions`
  // stores in the mission's library. The loss page's second line is shared by every mission.
  return "DEBRIEFING\n" + block("debrief" + n + "w.wav", won, wonNext) +
         block("debrief" + n + "l.wav", lost,
               "Your squad is back at base. Rearm and try again, commander.") +
         "ENDDEBRIEFING\n";
}

}  // namespace

// Returns one library per mission, in the order listed: 24, 61, 60. Each holds an inventory, an
// events script, three voices and a map, and the list is empty if the small font fails to load.
std::vector<MissionLibrary> campaignMissions(std::string* error) {
  glyphs::BitmapFont small;
  if (!loadFace("Lat15-Terminus12x6", small, error)) return {};
  // Market rows name catalogue positions (id - 1) or types, with a count
  // and a price; storage rows a count (and a price).
  const std::string head =
      "; the squad's equipment before its first mission\n"
      "NAME=New Player\n"
      "CLAN=0\n"
      "RANK=1\n"
      "CAN_SHOP=YES\n"
      "CAN_ARM=YES\n";
  // The money, the market and the storage of a new campaign.
  const std::string stock =
      "SET_MONEY=120000\n"
      "SET_MARKET_BEGIN\n"
      "0,6,1500\n"
      "E_POD_MK1,2,20000\n"
      "E_POD_MK2,1,35000\n"
      "E_POD_MK3,1,50000\n"
      "E_HTANK,2,12000\n"
      "E_RAVEN,1,18000\n"
      "6,6,2500\n"
      "7,8,3000\n"
      "8,10,1200\n"
      "9,10,800\n"
      "10,10,900\n"
      "11,6,2000\n"
      "12,4,4000\n"
      "13,2,6000\n"
      "14,20,100\n"
      "SET_MARKET_END\n"
      "ADD_PILOT_TO_MARKET=Rhea Calloway,0.900000,60,58,3,61,4,0,0\n"
      "ADD_PILOT_TO_MARKET=Oren Hask,1.100000,72,66,9,70,12,0,0\n"
      "SET_STORAGE_BEGIN\n"
      "E_POD_MK1,2\n"
      "E_POD_MK2,1\n"
      "0,3\n"
      "6,4\n"
      "7,8\n"
      "8,6\n"
      "9,6\n"
      "11,2\n"
      "E_HTANK,1\n"
      "E_RAVEN,2\n"
      "SET_STORAGE_END\n"
      "ADD_PILOT_TO_STORAGE=Tomas Reed,1.200000,50,50,0,50,0,0,0\n"
      "ADD_PILOT_TO_STORAGE=Juno Farrow,1.000000,64,48,2,57,3,0,0\n";
  // What command issues for a later mission: the pods and modules its slots
  // take from storage, a full rack of rockets being four. The block keeps
  // the market and storage the squad brought (salvage included): a file
  // whose first slot comes before any stock line gets a fresh default stock
  // instead. Issued and taken cancel out, so reading the file again (the
  // hub's briefing buttons) neither costs nor gains anything.
  const std::string issue =
      "ADD_STORAGE_BEGIN\n"
      "E_POD_MK2,1\n"
      "E_POD_MK1,1\n"
      "M_PULSE,1\n"
      "M_HSHIELD,1\n"
      "M_REPAIR,1\n"
      "M_TROCKET,1\n"
      "ADD_STORAGE_END\n";
  // Every mission shares the same slots. The player's model-2 pod and a full model-1 wing pod
  // match the pods and modules that the `issue` block adds.
  const std::string slots =
      "MAX_TANKS=2\n"
      "POD_SLOT_BEGIN\n"
      "MUST_HAVE\n"
      "PILOT=PLAYER\n"
      "MODEL=2\n"
      "USER\n"
      "M_PULSE,0\n"
      "M_HSHIELD,0\n"
      "POD_SLOT_END\n"
      "POD_SLOT_BEGIN\n"
      "FULL\n"
      "PILOT=Kell Ingram,1.000000,58,61,1,55,2,0,0\n"
      "MODEL=1\n"
      "M_REPAIR,0\n"
      "M_TROCKET,0\n"
      "M_TROCKET,0\n"
      "M_TROCKET,0\n"
      "M_TROCKET,0\n"
      "POD_SLOT_END\n"
      "POD_SLOT_BEGIN\n"
      "EMPTY\n"
      "POD_SLOT_END\n";
  // A mission's number, which also names its files and seeds its noise, plus its script text,
  // river position and map title.
  struct Mission {
    int32_t number;
    std::string events;
    int riverX;
    const char* title;
  };
  // Mission 24 comes first and is the only one given the opening `stock`, so it starts the
  // campaign.
  const Mission missions[] = {
      {24,
       briefingEvents24() +
           debriefing("24", "The landing zone is ours and the road north is open.",
                      "The squad is back at the hub; the river and the ridge wait.",
                      "The raiders held the road and the squad fell back to the drop zone."),
       200, "RUKARA VALLEY - LANDING ZONE"},
      {61,
       briefingEvents61() + debriefing("61", "The crossing held and the convoy is through.",
                                       "The raider column is broken. The ridge road lies ahead.",
                                       "The raiders hold the crossing and the convoy turned back."),
       300, "RUKARA VALLEY - RIVER CROSSING"},
      {60,
       briefingEvents60() +
           debriefing("60", "The relay tower is down and the ridge is quiet.",
                      "What the raiders left on the ridge is yours: check your storage.",
                      "The relay tower still stands on the ridge road."),
       420, "RUKARA VALLEY - NORTH RIDGE"},
  };
  std::vector<MissionLibrary> out;
  for (const Mission& m : missions) {
    const std::string n = std::to_string(m.number);
    // Starts with no files; the loop then adds exactly six: the inventory, the events script,
    // three voices and the map.
    MissionLibrary library{m.number, {}};
    // Each mission names its own script and briefing; the first one also
    // opens the campaign's market and storage, the later ones add to them.
    const std::string own = head + "SCRIPTFILE=terall" + n + ".vrx\n" + "EVENTSFILE=terallbr" + n +
                            ".txt\n";
    // Inventory order is header, then stock or issue, then slots; the `issue` comment relies on
    // its block coming before the first slot. Both text files pass through `campaign_files::crlf`
    // and are then stored as raw bytes.
    const std::string inventory =
        campaign_files::crlf(own + (m.number == 24 ? stock : issue) + slots);
    library.files.push_back({"terall" + n + ".inv", {inventory.begin(), inventory.end()}});
    const std::string events = campaign_files::crlf(m.events);
    library.files.push_back({"terallbr" + n + ".txt", {events.begin(), events.end()}});
    // The briefing voice is seeded with the mission number, and the win and loss voices with
    // number + 100 and number + 200. All three therefore differ, and none matches another
    // mission's.
    library.files.push_back({"brief" + n + ".wav", briefingVoice(uint32_t(m.number))});
    // Eleven seconds, covering the debriefing pages' 0:00–0:11 span.
    library.files.push_back({"debrief" + n + "w.wav", briefingVoice(uint32_t(m.number) + 100, 11)});
    library.files.push_back({"debrief" + n + "l.wav", briefingVoice(uint32_t(m.number) + 200, 11)});
    // The map shares its seed with the briefing voice, but the two generators draw independently.
    library.files.push_back(
        {"map" + n + ".jpg", jpg(missionMap(small, uint32_t(m.number), m.riverX, m.title))});
    out.push_back(std::move(library));
  }
  return out;
}

}  // namespace sample_world
