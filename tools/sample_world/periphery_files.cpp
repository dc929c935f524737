/*
 * Draws the screens around a mission and the credits, encodes the videos, and returns each as a
 * named file. A Picture is a 0xRRGGBB canvas on which frames and glyph text are all painted
 * through fill, and jpeg() unpacks it for the JPEG writer. peripheryFiles loads both console fonts
 * first and returns an empty list if either fails. It then adds the skirmish data, the debriefing
 * backdrop, an up and a down picture for each button, and eleven 8-bit credit pages. videoFiles
 * encodes each clip with its own seed and gives up at the first clip that fails.
 */
#include "tools/sample_world/periphery_files.h"

#include <cstdio>

#include "tools/campaign_files/campaign_files.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/glyph_source/glyph_source.h"
#include "tools/video_writer/video_writer.h"

namespace sample_world {
namespace {

// Pixels are stored row by row, the pixel at (x, y) at index y * w + x.
struct Picture {
  int w, h;
  std::vector<uint32_t> px;  // 0xRRGGBB
  Picture(int width, int height, uint32_t c) : w(width), h(height), px(size_t(width) * height, c) {}
  void fill(int l, int t, int r, int b, uint32_t c) {
    // The rectangle is half-open and clipped to the canvas: fill(-5, 0, 3, 2) paints columns 0 to
    // 2 of rows 0 and 1, and paints nothing when r <= l or b <= t.
    for (int y = std::max(t, 0); y < std::min(b, h); y++)
      for (int x = std::max(l, 0); x < std::min(r, w); x++) px[size_t(y) * w + x] = c;
  }
  // Each edge is two pixels thick and lies inside the rectangle, so a later fill two pixels in
  // keeps the border.
  void frame(int l, int t, int r, int b, uint32_t c) {
    fill(l, t, r, t + 2, c);
    fill(l, b - 2, r, b, c);
    fill(l, t, l + 2, b, c);
    fill(r - 2, t, r, b, c);
  }
  // Each set glyph pixel becomes a scale by scale square, and the pen advances f.width * scale per
  // character; fill clips whatever runs off the canvas.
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
  void centred(const glyphs::BitmapFont& f, int cx, int y, const std::string& s, uint32_t c,
               int scale = 1) {
    // Half the text's width is taken off the centre with integer division: six characters, 8 wide,
    // at scale 1 start 24 pixels left of cx.
    text(f, cx - int(s.size()) * f.width * scale / 2, y, s, c, scale);
  }
  std::vector<uint8_t> jpeg() const {
    std::vector<uint8_t> rgb;
    rgb.reserve(px.size() * 3);
    // Unpacks each pixel into three bytes, red first, for a three-channel image.
    for (uint32_t p : px) {
      rgb.push_back(uint8_t(p >> 16));
      rgb.push_back(uint8_t(p >> 8));
      rgb.push_back(uint8_t(p));
    }
    return gfxfix::jpegFile(w, h, 3, rgb, 92);
  }
};

bool face(const char* name, glyphs::BitmapFont& out, std::string* error) {
  std::string problem;
  // On failure the error, when one is given, holds this path and the loader's problem.
  const std::string path = std::string("/usr/share/consolefonts/") + name + ".psf.gz";
  if (glyphs::loadPsf(path, out, problem)) return true;
  if (error) *error = path + ": " + problem;
  return false;
}

Picture debriefBackdrop(const glyphs::BitmapFont& bold) {
  Picture p(800, 600, 0x0A1008);
  // Dark lines every fourth row, drawn before the panels so the panels cover them.
  for (int y = 0; y < 600; y += 4) p.fill(0, y, 800, y + 1, 0x0E160C);
  p.frame(20, 60, 412, 472, 0x3C6A30);
  // Fills inside the frame drawn just above and leaves its two-pixel border showing.
  p.fill(22, 62, 410, 470, 0x050A04);
  p.frame(430, 60, 766, 486, 0x3C6A30);
  p.text(bold, 24, 16, "MISSION DEBRIEFING", 0x7CE060, 2);
  p.fill(80, 486, 320, 572, 0x111A0E);
  p.frame(80, 486, 320, 572, 0x3C6A30);
  return p;
}

Picture button(const glyphs::BitmapFont& f, int w, int h, const std::string& label, bool down,
               uint32_t face) {
  // A pressed button halves each channel; the mask clears bits shifted in from the next channel.
  // For example, 0x2A6A34 becomes 0x15351A.
  Picture p(w, h, down ? (face >> 1 & 0x7F7F7F) : face);
  p.frame(0, 0, w, h, down ? 0x101010 : 0xC0D0B0);
  // The pressed label moves one pixel right and down, so it looks pushed in.
  const int shift = down ? 1 : 0;
  p.centred(f, w / 2 + shift, (h - f.height) / 2 + shift, label, 0xF0E8A0);
  return p;
}

// One page of the credits: a heading and its names, 8-bit for size.
std::vector<uint8_t> creditsPage(const glyphs::BitmapFont& big, const glyphs::BitmapFont& small,
                                 int index) {
  static const char* const kHeadings[] = {
      "VORANTIS",        "Design",          "Programming",     "Simulation",
      "Graphics",        "Sound and Music", "Mission Scripts", "The Cities",
      "Testing",         "Thanks",          "The End"};
  static const char* const kNames[] = {"Ada Korr",      "Ben Tallis",   "Cora Vent",
                                       "Dario Munk",    "Edda Rhee",    "Finn Oskarr",
                                       "Gala Treuve",   "Hal Vintner",  "Ines Marl",
                                       "Joss Quarrel",  "Kira Delmont", "Lev Oduya"};
  // The title page (index 0) is taller and carries one line beneath its heading.
  const int w = 640, h = index == 0 ? 420 : 300;
  gfxfix::BmpSpec bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.bits = 8;
  // Palette slots: 0 background, 1 heading, 2 names, 3 rule; ink starts all background.
  bmp.palette = {{19, 20, 22}, {120, 230, 100}, {210, 210, 200}, {70, 90, 60}};
  std::vector<uint8_t> ink(size_t(w) * h, 0);
  auto put = [&](const glyphs::BitmapFont& f, int cx, int y, const std::string& s, uint8_t c,
                 int scale) {
    // Works like Picture::centred, but writes palette indices and clips each pixel itself.
    int x = cx - int(s.size()) * f.width * scale / 2;
    for (char ch : s) {
      for (int row = 0; row < f.height; row++)
        for (int col = 0; col < f.width; col++)
          if (f.pixel(uint8_t(ch), row, col))
            for (int sy = 0; sy < scale; sy++)
              for (int sx = 0; sx < scale; sx++) {
                const int px = x + col * scale + sx, py = y + row * scale + sy;
                if (px >= 0 && px < w && py >= 0 && py < h) ink[size_t(py) * w + px] = c;
              }
      x += f.width * scale;
    }
  };
  // index must be 0 to 10, the range of kHeadings; peripheryFiles passes exactly those values.
  put(big, w / 2, 30, kHeadings[index], 1, index == 0 ? 3 : 2);
  for (int x = 160; x < 480; x++) ink[size_t(100) * w + x] = 3;
  for (int i = 0; i < (index == 0 ? 1 : 4); i++) {
    const std::string line =
        index == 0 ? "a rebuild for the curious" : kNames[size_t(index * 4 + i) % std::size(kNames)];
    put(small, w / 2, 130 + i * 36, line, 2, 1);
  }
  for (uint8_t v : ink) bmp.pixels.push_back(v);
  return gfxfix::bmpFile(bmp);
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

std::vector<NamedFile> peripheryFiles(std::string* error) {
  glyphs::BitmapFont bold, regular;
  // The regular font is tried only after the bold one loads, so the error names the first font
  // that failed.
  if (!face("Lat15-TerminusBold16", bold, error) || !face("Lat15-Terminus16", regular, error)) {
    return {};
  }
  std::vector<NamedFile> out;
  out.push_back({"skirmish.dat", bytesOf(campaign_files::skirmishDat())});
  out.push_back({"debrief.jpg", debriefBackdrop(bold).jpeg()});
  struct ButtonPicture {
    const char* up;
    const char* down;
    const char* label;
    int w, h;
    uint32_t face;
  };
  const ButtonPicture buttons[] = {
      {"replay_up.jpg", "replay_dn.jpg", "REPLAY", 150, 50, 0x2A6A34},
      {"loadn.jpg", "loadp.jpg", "LOAD", 70, 34, 0x2C3A4C},
      {"save_up.jpg", "save_dn.jpg", "SAVE", 70, 34, 0x2C3A4C},
      {"exitn.jpg", "exitp.jpg", "EXIT", 70, 34, 0x8A2A22}};
  for (const ButtonPicture& s : buttons) {
    out.push_back({s.up, button(bold, s.w, s.h, s.label, false, s.face).jpeg()});
    out.push_back({s.down, button(bold, s.w, s.h, s.label, true, s.face).jpeg()});
  }
  // Eleven pages, credits00.bmp to credits10.bmp, one for each heading of creditsPage.
  for (int i = 0; i < 11; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "credits%02d.bmp", i);
    out.push_back({name, creditsPage(bold, regular, i)});
  }
  return out;
}

std::vector<NamedFile> videoFiles(std::string* error) {
  struct Clip {
    const char* name;
    int w, h, frames, fps, tone;
  };
  // The logos and intros are what a player sees first; the campaign's
  // films are short.
  const Clip clips[] = {
      {"norvellstudios.smk", 320, 200, 24, 12, 330}, {"ostralogo.smk", 320, 200, 24, 12, 392},
      {"intro.smk", 640, 480, 24, 12, 262},          {"taintro.smk", 320, 200, 24, 12, 294},
      {"daintro.smk", 320, 200, 24, 12, 311},        {"ta1.smk", 320, 200, 20, 10, 349},
      {"ta2.smk", 320, 200, 20, 10, 370},            {"ta3.smk", 320, 200, 20, 10, 415},
      {"ta4.smk", 320, 200, 20, 10, 440},            {"taend.smk", 320, 200, 20, 10, 466},
      {"da1.smk", 320, 200, 20, 10, 494},            {"da2.smk", 320, 200, 20, 10, 523},
      {"da3.smk", 320, 200, 20, 10, 554},            {"da4.smk", 320, 200, 20, 10, 587},
      {"daend.smk", 320, 200, 20, 10, 622},
  };
  std::vector<NamedFile> out;
  // Clips get seeds 11 to 25 in list order.
  uint32_t seed = 11;
  for (const Clip& c : clips) {
    video_writer::ClipShape shape;
    shape.width = c.w;
    shape.height = c.h;
    shape.frames = c.frames;
    shape.framesPerSecond = c.fps;
    shape.toneHz = c.tone;
    shape.seed = seed++;
    std::string why;
    std::vector<uint8_t> bytes = video_writer::writeClip(shape, &why);
    // An empty result marks a failure: every clip is dropped and the error names the failing one.
    if (bytes.empty()) {
      if (error) *error = std::string(c.name) + ": " + why;
      return {};
    }
    out.push_back({c.name, std::move(bytes)});
  }
  return out;
}

}  // namespace sample_world
