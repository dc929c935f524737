/*
 * Builds the sample world's front-end files: bitmap fonts fitted from console PSF faces, JPEG
 * screen pictures, a BMP pointer, and WAV clicks and music. Each public function loads the console
 * faces it needs through loadFace, draws on an RGB Canvas with the helper painters below, and
 * returns a list of named files. If a face cannot be read, the function returns an empty list and
 * sets the error text. frontEndFonts passes each kFonts entry through fitFace, which trims edges
 * that rowBlank and columnBlank report as empty and then crops or scales the face to the target
 * cell. cityBackdrop and musicTrack start from fixed seeds, so every run produces the same bytes.
 */
#include "tools/sample_world/frontend_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/sample_sounds/sound_writer.h"

namespace sample_world {
namespace {

// "fixWxH" fonts are W x H cells; "helvNN" fonts are proportional and NN
// pixels high.
struct FontSource {
  const char* name;
  const char* face;
  int width;  // 0: proportional
  int height;
  // Only when proportional is true is width ignored; fitFace then keeps the console face's own
  // width and fits only the height.
  bool proportional;
};
// Each entry's title is "Vorantis " plus the name up to its dot, so helv22b.fnt becomes "Vorantis
// helv22b".
constexpr FontSource kFonts[] = {
    {"fix4x6.fnt", "Lat15-Terminus12x6", 4, 6, false},
    {"fix6x12.fnt", "Lat15-Terminus12x6", 6, 12, false},
    {"fix7x14.fnt", "Lat15-Terminus14", 7, 14, false},
    {"fix9x17.fnt", "Lat15-Terminus18x10", 9, 17, false},
    {"fix14x26.fnt", "Lat15-Terminus28x14", 14, 26, false},
    {"helv11.fnt", "Lat15-Terminus12x6", 0, 11, true},
    {"helv15.fnt", "Lat15-Terminus16", 0, 15, true},
    {"helv17.fnt", "Lat15-Terminus18x10", 0, 17, true},
    {"helv22.fnt", "Lat15-Terminus22x11", 0, 22, true},
    {"helv29.fnt", "Lat15-Terminus32x16", 0, 29, true},
    {"helv13.fnt", "Lat15-Terminus14", 0, 13, true},
    {"helv22b.fnt", "Lat15-TerminusBold22x11", 0, 22, true},
    {"fix7x13.fnt", "Lat15-Fixed13", 7, 13, false},
    {"helv13b.fnt", "Lat15-TerminusBold14", 0, 13, true},
    {"helv15b.fnt", "Lat15-TerminusBold16", 0, 15, true},
    {"helv17b.fnt", "Lat15-TerminusBold18x10", 0, 17, true},
    {"fix5x8.fnt", "Lat15-Terminus12x6", 6, 11, false},
};

// On failure the error becomes "path: problem", but only when error is non-null.
bool loadFace(const char* face, glyphs::BitmapFont& out, std::string* error) {
  std::string problem;
  const std::string path = std::string("/usr/share/consolefonts/") + face + ".psf.gz";
  if (glyphs::loadPsf(path, out, problem)) return true;
  if (error) *error = path + ": " + problem;
  return false;
}

// Only codes 32..126 are checked, so a row counts as blank even if glyphs outside that range have
// ink in it.
bool rowBlank(const glyphs::BitmapFont& f, int row) {
  for (int c = 32; c < 127; c++)
    for (int x = 0; x < f.width; x++)
      if (f.pixel(c, row, x)) return false;
  return true;
}

bool columnBlank(const glyphs::BitmapFont& f, int col) {
  for (int c = 32; c < 127; c++)
    for (int y = 0; y < f.height; y++)
      if (f.pixel(c, y, col)) return false;
  return true;
}

// ---- pictures ----

struct Canvas {
  // rgb holds w*h pixels row by row from the top, three bytes each in R, G, B order.
  int w, h;
  std::vector<uint8_t> rgb;
  Canvas(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3) {}
  // Colours are 0xRRGGBB. Writes outside the canvas are dropped, which lets painters draw shapes
  // that overhang the edges.
  void put(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
  }
  // The box is half-open (columns l..r-1, rows t..b-1) and is empty when r<=l or b<=t.
  void fill(int l, int t, int r, int b, uint32_t c) {
    for (int y = t; y < b; y++)
      for (int x = l; x < r; x++) put(x, y, c);
  }
  // A vertical gradient between two colours.
  void gradient(int l, int t, int r, int b, uint32_t top, uint32_t bottom) {
    for (int y = t; y < b; y++) {
      // k runs from 0 on the top row to 255 on the bottom row; for t=0 and b=30, row 29 gives
      // 29*255/29=255. A one-row box gets k=0, the top colour.
      const int k = b - t > 1 ? (y - t) * 255 / (b - t - 1) : 0;
      uint32_t c = 0;
      for (int s = 0; s < 24; s += 8) {
        // Each channel is blended on its own at shifts 0, 8 and 16; for example a=0x5A (90),
        // z=0x2E (46) and k=255 give 90-44=46.
        const int a = int((top >> s) & 0xFF), z = int((bottom >> s) & 0xFF);
        c |= uint32_t(a + (z - a) * k / 255) << s;
      }
      for (int x = l; x < r; x++) put(x, y, c);
    }
  }
  // Ring i is inset by i on every side. Top and left get light, bottom and right get dark, so
  // light-then-dark looks raised and dark-then-light looks sunken. The vertical pass runs last, so
  // the top-right corner ends dark and the bottom-left ends light.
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
  // Counts face.width for every character, so centring holds only for fixed-width faces.
  int textWidth(const glyphs::BitmapFont& face, const std::string& text) const {
    return int(text.size()) * face.width;
  }
  // The background stays untouched. The char is cast to uint8_t so Latin-1 bytes above 127 index
  // their glyph rather than a negative code.
  void text(const glyphs::BitmapFont& face, int x, int y, const std::string& s, uint32_t c) {
    for (char ch : s) {
      for (int row = 0; row < face.height; row++)
        for (int col = 0; col < face.width; col++)
          if (face.pixel(uint8_t(ch), row, col)) put(x + col, y + row, c);
      x += face.width;
    }
  }
};

gfxfix::Bytes jpeg(const Canvas& c) {
  return gfxfix::jpegFile(c.w, c.h, 3, c.rgb, 92);
}

// The dismiss button, up or pressed: a bevelled steel face with "OK".
Canvas dismissButton(const glyphs::BitmapFont& face, bool pressed) {
  Canvas c(80, 30);
  c.gradient(0, 0, 80, 30, pressed ? 0x2A4660 : 0x5A88B0, pressed ? 0x1C3044 : 0x2E5678);
  c.bevel(0, 0, 80, 30, 2, pressed ? 0x10202E : 0xA8C8E4, pressed ? 0x7EA4C8 : 0x14283A);
  const std::string label = "OK";
  // The pressed state moves the label one pixel right and down and swaps the bevel to dark-top,
  // light-bottom. With an 8-wide face, "OK" starts at (80-16)/2+1=33.
  const int shift = pressed ? 1 : 0;
  c.text(face, (80 - c.textWidth(face, label)) / 2 + shift, (30 - face.height) / 2 + shift, label,
         0xF4F8FC);
  return c;
}

// The message box: a dark panel with a raised rim and an inset text well.
Canvas dialogPanel(const glyphs::BitmapFont& face) {
  Canvas c(390, 250);
  c.gradient(0, 0, 390, 250, 0x22344A, 0x0E1824);
  c.bevel(0, 0, 390, 250, 3, 0x7A96B4, 0x060A10);
  // A sunken well with a 2-pixel rim; the fill below covers only its inside.
  c.bevel(14, 14, 347, 192, 2, 0x060A10, 0x4A6482);
  c.fill(16, 16, 345, 190, 0x101C2A);
  c.text(face, 20, 216, "VORANTIS", 0x4A6482);
  return c;
}

// Text drawn scale times its size, for titles.
void bigText(Canvas& c, const glyphs::BitmapFont& face, int x, int y, const std::string& s,
             int scale, uint32_t colour) {
  // Each inked pixel becomes a scale x scale block, and the pen advances face.width*scale per
  // character.
  for (char ch : s) {
    for (int row = 0; row < face.height; row++)
      for (int col = 0; col < face.width; col++)
        if (face.pixel(uint8_t(ch), row, col))
          c.fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                 colour);
    x += face.width * scale;
  }
}

void centredText(Canvas& c, const glyphs::BitmapFont& face, int cx, int y, const std::string& s,
                 int scale, uint32_t colour) {
  // Moves the start left by half the scaled width: 11 characters, 8 wide, at scale 4 give
  // 352/2=176, so drawing starts at x=224.
  bigText(c, face, cx - int(s.size()) * face.width * scale / 2, y, s, scale, colour);
}

// A night sky over a city skyline: the backdrop of the front end's screens.
Canvas cityBackdrop(uint32_t skyTop, uint32_t skyBottom) {
  Canvas c(800, 600);
  c.gradient(0, 0, 800, 600, skyTop, skyBottom);
  // Every star, building and window draws from this one sequence, so changing the number or order
  // of next() calls changes everything drawn after it.
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 214013u + 2531011u;
    return int((seed >> 16) & 0x7FFF);
  };
  // 120 stars in the top 360 rows; buildings drawn later may cover the lower ones.
  for (int i = 0; i < 120; i++) c.put(next() % 800, next() % 360, 0xC8D0E0);
  // Buildings are 30..79 wide and 80..279 tall with 2-pixel gaps. The last one can run past x=800
  // and is clipped by put.
  for (int x = 0; x < 800;) {
    const int w = 30 + next() % 50, h = 80 + next() % 200;
    c.fill(x, 600 - h, x + w, 600, 0x0A0E16);
    // Window rows start 8 below the roof, every 14 pixels down to 590, and every 10 pixels across;
    // about one in three is lit.
    for (int wy = 600 - h + 8; wy < 590; wy += 14)
      for (int wx = x + 5; wx < x + w - 6; wx += 10)
        if (next() % 3 == 0) c.fill(wx, wy, wx + 4, wy + 6, 0xD8B040);
    x += w + 2;
  }
  return c;
}

// A labelled panel on a screen: a bevelled frame around a menu choice.
void menuPanel(Canvas& c, const glyphs::BitmapFont& face, int l, int t, int w, int h,
               const std::string& label) {
  c.bevel(l, t, l + w, t + h, 2, 0x6A8CB0, 0x10202E);
  c.fill(l + 2, t + 2, l + w - 2, t + h - 2, 0x1A2A3C);
  // Double size is used only if the label at scale 2 plus 8 pixels of margin fits; with an 8-wide
  // face, "LOAD GAME" needs 9*16+8=152 <= 162.
  const int scale = int(label.size()) * face.width * 2 + 8 <= w ? 2 : 1;
  centredText(c, face, l + w / 2, t + h / 2 - face.height * scale / 2, label, scale, 0xE8EEF4);
}

Canvas mainScreenPicture(const glyphs::BitmapFont& bold) {
  Canvas c = cityBackdrop(0x04060E, 0x283C5A);
  centredText(c, bold, 400, 40, "VORANTIS II", 4, 0xF0C040);
  menuPanel(c, bold, 256 + 40, 172 + 60, 322 - 80, 413 - 160, "NEW GAME");
  menuPanel(c, bold, 10, 64 + 40, 166, 239 - 80, "ONLINE");
  menuPanel(c, bold, 627, 218, 112, 117, "SKIRMISH");
  menuPanel(c, bold, 617 + 10, 10, 162, 139, "LOAD GAME");
  menuPanel(c, bold, 579, 451, 100, 97, "OPTIONS");
  menuPanel(c, bold, 30, 421, 185, 101, "EXIT");
  c.text(bold, 4, 566, "Credits", 0x7A8CA0);
  c.text(bold, 750, 562, "Intro", 0x7A8CA0);
  return c;
}

Canvas finalPicture(const glyphs::BitmapFont& bold) {
  Canvas c = cityBackdrop(0x000000, 0x1C1410);
  centredText(c, bold, 400, 200, "VORANTIS II", 4, 0xF0C040);
  centredText(c, bold, 400, 300, "Thank you for playing", 2, 0xE8EEF4);
  centredText(c, bold, 400, 560, "Press any key", 1, 0x8A9AB0);
  return c;
}

Canvas deathPicture(const glyphs::BitmapFont& bold, bool clanTwo) {
  // The two death screens differ in the sky's top colour and in where the text sits, high at y=120
  // or low at y=470.
  Canvas c = cityBackdrop(clanTwo ? 0x200404 : 0x100410, 0x3A0C08);
  const int y = clanTwo ? 120 : 470;
  centredText(c, bold, 400, y, "YOUR VORANPOD WAS DESTROYED", 2, 0xF04030);
  return c;
}

// The pointer: a white arrow with a dark rim on the see-through colour of
// its top-left pixel.
gfxfix::Bytes cursorBmp() {
  gfxfix::BmpSpec bmp;
  bmp.width = 16;
  bmp.height = 16;
  bmp.bits = 24;
  // Every pixel starts as 0xFF00FF. The arrow loops begin at 2, so the top-left pixel keeps that
  // colour.
  bmp.pixels.assign(256, 0xFF00FF);
  for (int y = 2; y < 16; y++)
    for (int x = 2; x < 16; x++) {
      const int dx = x - 2, dy = y - 2;
      // The arrow is the triangle dx<=dy, dx+dy<=18 from (2,2). Its rim is the left edge (dx==0),
      // the diagonal (dx==dy) and the bottom band (dx+dy>=17).
      if (dx > dy || dx + dy > 18) continue;
      const bool rim = dx == 0 || dx == dy || dx + dy >= 17;
      bmp.pixels[size_t(y * 16 + x)] = rim ? 0x101010 : 0xF0F0F0;
    }
  return gfxfix::bmpFile(bmp);
}

// A short phrase of notes: a music track of the sample world.
std::vector<uint8_t> musicTrack(int seed) {
  // The A-minor scale from 220 Hz up to 440 Hz.
  static constexpr double kScale[] = {220.0, 246.9, 261.6, 293.7, 329.6, 349.2, 392.0, 440.0};
  const int32_t rate = 11025;
  std::vector<int16_t> samples;
  // The multiplier spreads small seeds apart, and the +1 keeps seed 0 from giving state 0.
  uint32_t state = uint32_t(seed) * 7919u + 1;
  for (int note = 0; note < 8; note++) {
    state = state * 214013u + 2531011u;
    const double f = kScale[(state >> 16) % 8];
    // Each note lasts a quarter second, 11025/4=2756 samples. It fades linearly from full level to
    // near silence, so the peak is 9000 of 32767.
    const int n = rate / 4;
    for (int i = 0; i < n; i++) {
      const double env = 1.0 - double(i) / n;
      // 6.283185307 is 2*pi.
      samples.push_back(int16_t(9000.0 * env * std::sin(6.283185307 * f * i / rate)));
    }
  }
  return sound_writer::pcmWav(rate, 1, 16, samples);
}

}  // namespace

std::vector<NamedFile> screenFiles(std::string* error) {
  glyphs::BitmapFont bold;
  // Every file in this list is drawn with the one bold face, so a load failure returns nothing.
  if (!loadFace("Lat15-TerminusBold16", bold, error)) return {};
  std::vector<NamedFile> out;
  out.push_back({"mainscrn.jpg", jpeg(mainScreenPicture(bold))});
  out.push_back({"final.jpg", jpeg(finalPicture(bold))});
  out.push_back({"tadeath.jpg", jpeg(deathPicture(bold, false))});
  out.push_back({"dideath.jpg", jpeg(deathPicture(bold, true))});
  out.push_back({"DefCursor.bmp", cursorBmp()});
  out.push_back({"click.wav", sound_writer::toneWav(1500.0, 30)});
  return out;
}

std::vector<NamedFile> musicFiles() {
  std::vector<NamedFile> out;
  // Tracks get seeds 1..6 in list order.
  int seed = 1;
  for (const char* name : {"Prelude.wav", "WithinTheCity.wav", "Ready.wav", "syrensfate.wav",
                           "Jeb.wav", "Bloop.wav"})
    out.push_back({name, musicTrack(seed++)});
  return out;
}

namespace {

}  // namespace

glyphs::BitmapFont fitFace(const glyphs::BitmapFont& face, int width, int height) {
  // Trimming goes bottom, then top, then right, then left, and stops as soon as the size fits, so
  // the right and bottom edges are cut first.
  int top = 0, bottom = face.height, left = 0, right = face.width;
  while (bottom - top > height && rowBlank(face, bottom - 1)) bottom--;
  while (bottom - top > height && rowBlank(face, top)) top++;
  while (right - left > width && columnBlank(face, right - 1)) right--;
  while (right - left > width && columnBlank(face, left)) left++;
  // Still too big by a little: cut the bottom rows and right columns; by a
  // lot (a third or more): scale, keeping every inked pixel of a box.
  const int sh = bottom - top, sw = right - left;
  // Scaling happens only when the trimmed size is more than 1.5 times the target. Sixteen rows
  // into 6 scale (32>18); sixteen rows into 11 are cropped (32>33 is false).
  const bool scaleRows = sh > height && sh * 2 > height * 3;
  const bool scaleCols = sw > width && sw * 2 > width * 3;
  glyphs::BitmapFont out;
  out.width = width;
  out.height = height;
  out.rowBytes = (width + 7) / 8;
  // -1 marks codes the source lacks. Present codes get consecutive glyph indices in code order.
  out.glyphOf.fill(-1);
  for (int c = 0; c < 256; c++) {
    if (!face.has(c)) continue;
    out.glyphOf[size_t(c)] = out.glyphCount++;
    const size_t base = out.bits.size();
    // Each glyph gets rowBytes*height zero bytes, so pixels that are never set stay blank.
    out.bits.resize(base + size_t(out.rowBytes) * size_t(height));
    for (int y = 0; y < height; y++) {
      // When scaling, output row y ORs source rows top+y*sh/height up to but not including
      // top+(y+1)*sh/height; with sh=12 and height=6, row 2 takes rows 4 and 5. Otherwise it takes
      // the single row top+y.
      const int y0 = top + (scaleRows ? y * sh / height : y);
      const int y1 = scaleRows ? top + (y + 1) * sh / height : y0 + 1;
      for (int x = 0; x < width; x++) {
        const int x0 = left + (scaleCols ? x * sw / width : x);
        const int x1 = scaleCols ? left + (x + 1) * sw / width : x0 + 1;
        bool ink = false;
        // The bottom and right guards keep padded cells (target larger than the trimmed face)
        // blank.
        for (int sy = y0; sy < y1 && sy < bottom && !ink; sy++)
          for (int sx = x0; sx < x1 && sx < right && !ink; sx++) ink = face.pixel(c, sy, sx);
        if (ink)
          out.bits[base + size_t(y) * out.rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

std::vector<NamedFile> frontEndFonts(std::string* error) {
  std::vector<NamedFile> out;
  for (const FontSource& s : kFonts) {
    glyphs::BitmapFont face;
    // One unreadable face discards every font already built.
    if (!loadFace(s.face, face, error)) return {};
    const glyphs::BitmapFont fitted =
        fitFace(face, s.proportional ? face.width : s.width, s.height);
    std::string title = s.name;
    title = "Vorantis " + title.substr(0, title.find('.'));
    const gfxfix::FontSpec font = gfxfix::faceFont(fitted, title, s.proportional);
    out.push_back({s.name, gfxfix::windowsFont(font)});
  }
  return out;
}

namespace {

// The options screen: a dark green field with a lit rim, a band for the
// title and tabs, and a panel where the pages sit.
Canvas optionsBackground(const glyphs::BitmapFont& face) {
  // The title band (16..70) and page panel (72..532) are both sunken. The panel's fill 0x0C1905 is
  // the colour joystickPicture paints behind the stick.
  Canvas c(800, 600);
  c.gradient(0, 0, 800, 600, 0x0C2410, 0x040C06);
  c.bevel(0, 0, 800, 600, 3, 0x3C7A44, 0x020604);
  c.bevel(14, 16, 786, 70, 2, 0x020604, 0x2E5C34);
  c.bevel(14, 72, 786, 532, 2, 0x020604, 0x2E5C34);
  c.fill(16, 74, 784, 530, 0x0C1905);
  c.text(face, 24, 556, "VORANTIS II  SETUP", 0x2E5C34);
  return c;
}

// The options screen's exit button, up or pressed.
Canvas exitButton(const glyphs::BitmapFont& face, bool pressed) {
  Canvas c(100, 40);
  c.gradient(0, 0, 100, 40, pressed ? 0x12401A : 0x2E8A3C, pressed ? 0x0A2410 : 0x145A22);
  c.bevel(0, 0, 100, 40, 2, pressed ? 0x06140A : 0x7CD88A, pressed ? 0x4AA858 : 0x06200C);
  const std::string label = "EXIT";
  const int shift = pressed ? 1 : 0;
  c.text(face, (100 - c.textWidth(face, label)) / 2 + shift, (40 - face.height) / 2 + shift, label,
         0xE8FFE8);
  return c;
}

// A filled disc, for the joystick's knobs and buttons.
void disc(Canvas& c, int cx, int cy, int r, uint32_t colour) {
  // Points on the circle's edge are included; r=0 draws one pixel.
  for (int y = -r; y <= r; y++)
    for (int x = -r; x <= r; x++)
      if (x * x + y * y <= r * r) c.put(cx + x, cy + y, colour);
}

// A band between two points, for the stick's shaft.
void band(Canvas& c, int x0, int y0, int x1, int y1, int half, uint32_t colour) {
  // Stepping along the longer axis leaves no gaps along it. Each step paints one 2*half+1 wide
  // horizontal span, which suits the near-vertical shaft drawn here. max(steps,1) avoids dividing
  // by zero when both ends coincide.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; i++) {
    const int x = x0 + (x1 - x0) * i / std::max(steps, 1);
    const int y = y0 + (y1 - y0) * i / std::max(steps, 1);
    c.fill(x - half, y, x + half + 1, y + 1, colour);
  }
}

// The joystick page's picture: a flight stick with its hat, buttons and
// twist grip on a base with a throttle lever, on the page's own dark green.
Canvas joystickPicture() {
  Canvas c(300, 420);
  c.fill(0, 0, 300, 420, 0x0C1905);
  // The base: a bevelled slab with a throttle slot on its left.
  c.gradient(20, 300, 290, 400, 0x3A4650, 0x161C22);
  c.bevel(20, 300, 290, 400, 3, 0x7A8A98, 0x0A0E12);
  c.fill(38, 318, 54, 388, 0x06080A);
  c.gradient(30, 330, 62, 350, 0xB02020, 0x601010);
  c.bevel(30, 330, 62, 350, 2, 0xE06060, 0x300808);
  // Buttons 5 to 8 on the base.
  for (const auto& [x, y] : {std::pair{120, 372}, {250, 326}, {220, 372}, {250, 356}}) {
    // The radius-9 dark disc under the radius-7 face leaves a 2-pixel rim.
    disc(c, x, y, 9, 0x0A0E12);
    disc(c, x, y, 7, 0xC8A030);
  }
  // The boot and the shaft.
  disc(c, 160, 306, 30, 0x20262C);
  // A wide dark band, then a narrower light core over it, gives the shaft a highlight.
  band(c, 160, 300, 150, 170, 11, 0x4A5662);
  band(c, 160, 300, 150, 170, 5, 0x6E7E8C);
  // The grip, with its twist ring.
  c.gradient(110, 60, 190, 180, 0x5A6874, 0x222A32);
  c.bevel(110, 60, 190, 180, 3, 0x9AAAB8, 0x0E1216);
  // The twist ring sticks out 6 pixels past each side of the grip.
  c.fill(104, 150, 196, 160, 0x2E8A3C);
  // The hat on top and buttons 1 to 4 round it.
  disc(c, 150, 40, 18, 0x0A0E12);
  disc(c, 150, 40, 14, 0x8A9AA8);
  // Two bars form the hat's cross.
  c.fill(146, 26, 154, 54, 0x2A323A);
  c.fill(136, 36, 164, 44, 0x2A323A);
  for (const auto& [x, y] : {std::pair{100, 100}, {205, 92}, {122, 86}, {98, 128}}) {
    disc(c, x, y, 8, 0x0A0E12);
    disc(c, x, y, 6, 0xC03030);
  }
  return c;
}

}  // namespace

std::vector<NamedFile> optionsFiles(std::string* error) {
  glyphs::BitmapFont bold;
  if (!loadFace("Lat15-TerminusBold16", bold, error)) return {};
  std::vector<NamedFile> out;
  out.push_back({"options.jpg", jpeg(optionsBackground(bold))});
  out.push_back({"optexit_up.jpg", jpeg(exitButton(bold, false))});
  out.push_back({"optexit_dn.jpg", jpeg(exitButton(bold, true))});
  out.push_back({"joy4.jpg", jpeg(joystickPicture())});
  return out;
}

std::vector<NamedFile> overFiles(std::string* error) {
  glyphs::BitmapFont bold, plain;
  // The loads short-circuit: if the bold face fails, the plain one is never tried, and the error
  // names the bold face's path.
  if (!loadFace("Lat15-TerminusBold16", bold, error) ||
      !loadFace("Lat15-Terminus16", plain, error)) {
    return {};
  }
  std::vector<NamedFile> out;
  out.push_back({"dismissn.jpg", jpeg(dismissButton(bold, false))});
  out.push_back({"dismissp.jpg", jpeg(dismissButton(bold, true))});
  // The dialog is the only picture here drawn with the plain face.
  out.push_back({"dialog.jpg", jpeg(dialogPanel(plain))});
  out.push_back({"click1.wav", sound_writer::toneWav(1800.0, 25)});
  out.push_back({"click2.wav", sound_writer::toneWav(1200.0, 30)});
  return out;
}

}  // namespace sample_world
