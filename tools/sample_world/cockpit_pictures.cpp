/*
 * Draws the cockpit's palettized pictures (status panel, reticule, module list, target panel, 22
 * target silhouettes, score sheet, radar) and the sample city's map, and returns them as named
 * image files. Each picture starts from blank, which zeroes every pixel and the whole palette. set
 * and ramp then fill palette entries, while rect, bar and plate paint index values into pixels.
 * Pictures share no state, and cockpitPictures alone fixes the file names and their order.
 */
#include "tools/sample_world/cockpit_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/image_writers/image_writers.h"

namespace sample_world {

namespace {

using image_writers::Picture;

// All pixels start at index 0 and all 256 palette entries start black; builders then set only the
// entries and pixels they use.
Picture blank(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(size_t(w) * size_t(h), 0);
  p.palette.assign(768, 0);
  return p;
}

// Each channel is clamped to 0..255; index must be 0..255 to stay inside the 768-byte palette.
void set(Picture& p, int index, int r, int g, int b) {
  p.palette[size_t(index) * 3] = uint8_t(std::clamp(r, 0, 255));
  p.palette[size_t(index) * 3 + 1] = uint8_t(std::clamp(g, 0, 255));
  p.palette[size_t(index) * 3 + 2] = uint8_t(std::clamp(b, 0, 255));
}

// A ramp of n entries from a dim shade of the colour to the colour.
void ramp(Picture& p, int start, int n, int r, int g, int b) {
  // The brightness factor f runs from 60 at k = 0 to 255 at the last entry, and max keeps n = 1
  // from dividing by zero. For red 255 that gives 12 + 60 = 72 at the dim end and 12 + 255,
  // clamped to 255, at the bright end.
  for (int k = 0; k < n; ++k) {
    const int f = 60 + 195 * k / std::max(n - 1, 1);
    set(p, start + k, 12 + r * f / 255, 12 + g * f / 255, 12 + b * f / 255);
  }
}

void rect(Picture& p, int x0, int y0, int x1, int y1, uint8_t v) {
  // Corners are inclusive and clipped to the picture, so a rectangle partly outside is cut, and
  // one with x0 > x1 paints nothing.
  for (int y = std::max(y0, 0); y <= std::min(y1, p.height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, p.width - 1); ++x)
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = v;
}

// A bar of n segments of w pixels (one pixel apart), segment k painted
// with index start + k.
void bar(Picture& p, int x, int y, int n, int w, int h, int start) {
  // Segment k starts at x + k * (w + 1); 16 segments of 6 starting at x = 6 span 6..117.
  for (int k = 0; k < n; ++k) rect(p, x + k * (w + 1), y, x + k * (w + 1) + w - 1, y + h - 1, uint8_t(start + k));
}

// A plate: a filled rectangle with a lighter border.
void plate(Picture& p, int x0, int y0, int x1, int y1, uint8_t fill, uint8_t border) {
  // The border is painted over the whole rectangle first, then a fill inset by one pixel, which
  // leaves a one-pixel border.
  rect(p, x0, y0, x1, y1, border);
  rect(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}

NamedFile pcx(const char* name, const Picture& p) {
  return {name, image_writers::writePcx(p)};
}

// The palette runs are teams 16..79 (four runs of 16), hull and shield 80..143 (alternating
// eights), energy 144..159 and pair 160..175; no run overlaps another.
Picture statusPicture() {
  Picture p = blank(256, 64);
  set(p, 2, 34, 40, 52);
  set(p, 3, 90, 104, 128);
  for (int i = 4; i < 16; ++i) set(p, i, 20 + i * 3, 20 + i * 3, 26 + i * 3);
  // The team power runs (magenta, red, green, blue), the energy run, the
  // pair run, then hull (amber) and shield (cyan) runs of eight.
  const int teams[4][3] = {{255, 60, 255}, {255, 60, 40}, {60, 255, 60}, {70, 120, 255}};
  for (int t = 0; t < 4; ++t) ramp(p, 16 + 16 * t, 16, teams[t][0], teams[t][1], teams[t][2]);
  ramp(p, 144, 16, 255, 230, 60);
  ramp(p, 160, 16, 200, 200, 220);
  for (int start : {112, 128, 80, 96}) ramp(p, start, 8, 255, 160, 40);
  for (int start : {120, 136, 88, 104}) ramp(p, start, 8, 60, 220, 255);
  set(p, 252, 255, 255, 255);
  set(p, 253, 255, 140, 40);
  set(p, 254, 80, 255, 200);
  plate(p, 0, 0, 255, 63, 2, 3);
  // Four team rows, 10 pixels apart from y = 5, each made of 16 segments shaded along that team's
  // own run.
  for (int t = 0; t < 4; ++t) bar(p, 6, 5 + 10 * t, 16, 6, 7, 16 + 16 * t);
  bar(p, 6, 47, 16, 6, 11, 144);
  // The pair bar starts at 161, so it uses 15 entries and leaves 160 unpainted; 15 segments of 7
  // starting at x = 134 end at x = 253.
  bar(p, 134, 47, 15, 7, 11, 161);
  // Row i takes hull run hull[i] at x 134..189 and shield run shield[i] at x 194..249.
  const int hull[4] = {112, 128, 80, 96}, shield[4] = {120, 136, 88, 104};
  for (int i = 0; i < 4; ++i) {
    bar(p, 134, 5 + 10 * i, 8, 6, 7, hull[i]);
    bar(p, 194, 5 + 10 * i, 8, 6, 7, shield[i]);
  }
  return p;
}

Picture reticulePicture() {
  Picture p = blank(64, 64);
  set(p, 2, 200, 255, 200);
  // Hull shades 16 (whole) .. 24 (worst), shield shades 32 .. 40.
  for (int k = 0; k <= 8; ++k) {
    set(p, 16 + k, 60 + k * 24, 255 - k * 24, 40);
    set(p, 32 + k, 40, 200 - k * 18, 255 - k * 16);
  }
  // Four two-pixel ticks around the centre leave 29..34 open in both directions.
  rect(p, 31, 24, 32, 28, 2);
  rect(p, 31, 35, 32, 39, 2);
  rect(p, 24, 31, 28, 32, 2);
  rect(p, 35, 31, 39, 32, 2);
  // Four inner brackets (hull) and four outer ones (shields), top, right,
  // bottom, left.
  for (int ring = 0; ring < 2; ++ring) {
    // Ring 0 is the band from radius 18 up to 21 and paints 16..19; ring 1 runs from 26 up to 29
    // and paints 20..23.
    const int r0 = ring ? 26 : 18, base = ring ? 20 : 16;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double dx = x - 31.5, dy = y - 31.5, d = std::sqrt(dx * dx + dy * dy);
        if (d < r0 || d >= r0 + 3) continue;
        // Because y grows downward, angles near -90 lie above the centre: q is 0 at the top, 1
        // right, 2 bottom and 3 left. Each bracket spans 60 degrees, and the 30-degree gaps
        // between them stay 0.
        const double a = std::atan2(dy, dx) * 180.0 / 3.14159265358979;
        int q;
        if (a > -120 && a < -60)
          q = 0;
        else if (a > -30 && a < 30)
          q = 1;
        else if (a > 60 && a < 120)
          q = 2;
        else if (a > 150 || a < -150)
          q = 3;
        else
          continue;
        p.pixels[size_t(y) * 64 + size_t(x)] = uint8_t(base + q);
      }
  }
  return p;
}

Picture modListPicture() {
  Picture p = blank(128, 128);
  set(p, 2, 18, 24, 36);
  set(p, 3, 34, 46, 66);
  set(p, 4, 70, 90, 120);
  set(p, 8, 255, 236, 170);
  set(p, 16, 255, 130, 90);
  set(p, 17, 200, 230, 255);
  set(p, 18, 255, 255, 96);
  set(p, 20, 120, 255, 120);
  plate(p, 0, 0, 127, 9, 3, 4);
  // Ten 12-pixel rows sit under a 10-pixel header, row i spanning 10 + 12i to 21 + 12i; rect clips
  // the last row at the bottom edge.
  for (int i = 0; i < 10; ++i) plate(p, 0, 10 + 12 * i, 127, 10 + 12 * i + 11, 2, 3);
  return p;
}

Picture targetPanelPicture() {
  Picture p = blank(64, 64);
  // Greys fill 1..15 and yellow fills 16..31; alternating amber and cyan eights then fill 32..95.
  for (int i = 1; i < 16; ++i) set(p, i, 20 + i * 4, 24 + i * 4, 30 + i * 4);
  ramp(p, 16, 16, 255, 230, 60);
  for (int start : {64, 80, 32, 48}) ramp(p, start, 8, 255, 160, 40);
  for (int start : {72, 88, 40, 56}) ramp(p, start, 8, 60, 220, 255);
  plate(p, 0, 0, 63, 63, 2, 5);
  const int first[4] = {64, 80, 32, 48}, second[4] = {72, 88, 40, 56};
  for (int i = 0; i < 4; ++i) {
    // The left column (x 3..26) and the right column (x 33..56) each take eight 2-pixel segments,
    // with rows 11 pixels apart.
    bar(p, 3, 4 + 11 * i, 8, 2, 8, first[i]);
    bar(p, 33, 4 + 11 * i, 8, 2, 8, second[i]);
  }
  // 16 segments of 2 starting at x = 3 reach x = 50.
  bar(p, 3, 50, 16, 2, 9, 16);
  return p;
}

// A target picture: a silhouette in the 24 shades (raised by 96 when the
// client loads it), lit from the top.
Picture targetPicture(int slot) {
  Picture p = blank(64, 64);
  // Greys run from 0 to 230 in steps of 10; the background keeps index 0, which is black.
  for (int k = 0; k < 24; ++k) set(p, k, k * 10, k * 10, k * 10);
  // Rows darken downward: y = 0 gives 22, y = 24 gives 16 and y = 63 gives 7.
  auto shade = [](int y) { return uint8_t(std::clamp(22 - y / 4, 4, 23)); };
  // fill clips to 64 x 64; disc reuses it one pixel at a time.
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (x >= 0 && x < 64 && y >= 0 && y < 64) p.pixels[size_t(y) * 64 + size_t(x)] = shade(y);
  };
  auto disc = [&](int cx, int cy, int r) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) fill(x, y, x, y);
  };
  if (slot <= 2) {  // pods: a body on two legs
    // Slots 0, 1 and 2 get body radii 13, 16 and 10.
    const int r = slot == 1 ? 16 : slot == 2 ? 10 : 13;
    disc(32, 24, r);
    fill(22, 24, 25, 58);
    fill(38, 24, 41, 58);
    fill(16, 56, 27, 59);
    fill(36, 56, 47, 59);
  } else if (slot <= 4) {  // towers
    // Slot 4's tower starts 4 rows higher and gets a dome of radius 8 instead of 6.
    fill(26, 6 - (slot - 3) * 4, 37, 60);
    fill(18, 50, 45, 60);
    disc(31, 8, 6 + (slot - 3) * 2);
  } else if (slot <= 7) {  // aircraft
    fill(8, 28, 55, 35);
    fill(26, 14, 37, 50);
    if (slot == 7) disc(31, 24, 8);
  } else if (slot <= 10) {  // hover vehicles
    fill(8, 30, 55, 48);
    // The cabin starts 4 pixels further right for each slot after 8.
    fill(18 + (slot - 8) * 4, 20, 45, 30);
  } else if (slot <= 14) {  // defences
    fill(14, 40, 49, 58);
    disc(31, 36, 10);
    // The barrel top moves 3 rows lower for each slot after 11, and slot 11 adds a second barrel.
    fill(30, 10 + (slot - 11) * 3, 33, 36);
    if (slot == 11) fill(36, 12, 39, 36);
  } else {  // modules and the crate: a box with a mark
    fill(14, 18, 49, 53);
    // Slots 15..21 get marks of radius 4..10.
    disc(31, 35, 4 + (slot - 15));
  }
  return p;
}

Picture scorePicture() {
  Picture p = blank(128, 167);
  for (int i = 1; i < 8; ++i) set(p, i, 14 + i * 6, 18 + i * 7, 28 + i * 9);
  set(p, 14, 90, 255, 130);
  set(p, 16, 200, 230, 255);
  set(p, 18, 255, 255, 255);
  set(p, 32, 80, 255, 80);
  set(p, 33, 170, 255, 60);
  set(p, 34, 255, 230, 40);
  set(p, 35, 255, 150, 40);
  set(p, 36, 255, 60, 40);
  // Rows 0..63: the standing rows; 64..127: the bonus rows; 141..166 the
  // bounty and last-bonus strips.
  const int standing[5] = {1, 13, 25, 39, 51};
  // Each standing plate covers rows y - 1 to y + 9, an 11-row band; bonus plates reuse the same
  // offsets 64 rows lower, with colours 4 and 5.
  for (int y : standing) plate(p, 0, y - 1, 127, y + 9, 2, 3);
  const int bonus[4] = {15, 27, 39, 53};
  for (int y : bonus) plate(p, 0, 64 + y - 1, 127, 64 + y + 9, 4, 5);
  plate(p, 0, 141, 127, 153, 2, 3);
  plate(p, 0, 154, 127, 166, 4, 5);
  return p;
}

Picture radarPicture() {
  Picture p = blank(128, 128);
  set(p, 2, 60, 70, 84);
  set(p, 3, 110, 124, 140);
  set(p, 4, 170, 184, 200);
  set(p, 5, 40, 46, 56);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const double dx = x - 63.5, dy = y - 63.5, d = std::sqrt(dx * dx + dy * dy);
      uint8_t v = 0;
      // Outside the disc is index 1, which is never set and stays black; bands 5, 4 and 3 run from
      // the rim inward, and everything inside radius 59 is 0.
      if (d >= 64)
        v = 1;
      else if (d >= 62)
        v = 5;
      else if (d >= 60.5)
        v = 4;
      else if (d >= 59)
        v = 3;
      p.pixels[size_t(y) * 128 + size_t(x)] = v;
    }
  return p;
}

// The sample city's map: fields around the city, its blocks and streets in
// the middle (the picture spans 768 world units a pixel).
Picture cityMap() {
  Picture p = blank(512, 512);
  set(p, 1, 26, 40, 22);
  set(p, 2, 34, 52, 28);
  set(p, 3, 70, 74, 80);
  set(p, 4, 120, 124, 132);
  set(p, 5, 30, 34, 40);
  set(p, 6, 30, 60, 110);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Fields alternate between 1 and 2 every 32 pixels. Later tests overwrite earlier ones, so
      // the city square covers the 64-pixel grid lines and the blue rectangle covers both.
      uint8_t v = ((x / 32 + y / 32) & 1) ? 1 : 2;
      if (x % 64 == 0 || y % 64 == 0) v = 5;
      const int cx = x - 256, cy = y - 256;
      // The city square is 101 pixels across, about 77,600 world units, with 3-pixel streets every
      // 14 pixels.
      if (std::abs(cx) <= 50 && std::abs(cy) <= 50)
        v = (std::abs(cx) % 14 < 3 || std::abs(cy) % 14 < 3) ? 3 : 4;
      // The rectangle covers cx 71..129 and cy -39..19.
      if (cx > 70 && cx < 130 && cy > -40 && cy < 20) v = 6;
      p.pixels[size_t(y) * 512 + size_t(x)] = v;
    }
  return p;
}

}  // namespace

std::vector<NamedFile> cockpitPictures() {
  std::vector<NamedFile> files;
  files.push_back(pcx("status.pcx", statusPicture()));
  files.push_back(pcx("reticule.pcx", reticulePicture()));
  files.push_back(pcx("modlist.pcx", modListPicture()));
  files.push_back(pcx("tstat.pcx", targetPanelPicture()));
  const char* const targets[22] = {
      "pod2t.pcx",  "hvpodt.pcx", "ltpodt.pcx", "towert.pcx",   "mtowert.pcx", "dshipt.pcx",
      "ravent.pcx", "jammert.pcx", "tankt.pcx", "hapct.pcx",    "freightt.pcx", "dualt.pcx",
      "monot.pcx",  "basedt.pcx", "airdt.pcx",  "mod00t.pcx",   "mod01t.pcx",  "mod02t.pcx",
      "mod03t.pcx", "mod04t.pcx", "mod05t.pcx", "cratet.pcx"};
  // Names are listed in slot order, so each name's position picks its silhouette group in
  // targetPicture.
  for (int slot = 0; slot < 22; ++slot) files.push_back(pcx(targets[slot], targetPicture(slot)));
  files.push_back(pcx("mpscore2.pcx", scorePicture()));
  files.push_back(pcx("radar.pcx", radarPicture()));
  // The map is written as a GIF; every other picture is a PCX.
  files.push_back({"map7.gif", image_writers::writeGif(cityMap())});
  return files;
}

}  // namespace sample_world
