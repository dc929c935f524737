#include "tools/sample_world/hud_fonts.h"

#include "tools/glyph_source/glyph_source.h"
#include "tools/image_writers/fon_writer.h"

namespace sample_world {
namespace {

// Each font's face: a console font of about the size the HUD asks for.
struct FontSource {
  const char* name;
  const char* face;
};
constexpr FontSource kSources[] = {
    {"688.fon", "Lat15-Fixed13"},        {"avant.fon", "Lat15-Fixed14"},
    {"hv10.fon", "Lat15-Terminus14"},    {"hv12.fon", "Lat15-Terminus16"},
    {"hv9.fon", "Lat15-Terminus12x6"},   {"hvbold.fon", "Lat15-TerminusBold16"},
    {"memo12.fon", "Lat15-Fixed15"},     {"memo8.fon", "Lat15-VGA8"},
    {"ny9.fon", "Lat15-Fixed13"},        {"tinyfont.fon", "Lat15-Terminus12x6"},
};

// tinyfont.fon's symbols 128..136 come from these Latin-1 characters:
// << >> degree plus-minus middle-dot times divide currency section.
constexpr int kTinySymbols[9] = {0xAB, 0xBB, 0xB0, 0xB1, 0xB7, 0xD7, 0xF7, 0xA4, 0xA7};

// The glyph of face character c as it sits on the baseline: its inked box,
// with its bottom row placed by the vertical offset.
bool addGlyph(const glyphs::BitmapFont& face, int ascent, int c, int code,
              image_writers::FonFont& font) {
  const glyphs::Ink ink = glyphs::inkOf(face, c);
  if (ink.empty()) return false;
  const int w = ink.right - ink.left + 1, h = ink.bottom - ink.top + 1;
  std::vector<bool> bits(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[size_t(y * w + x)] = face.pixel(c, ink.top + y, ink.left + x);
  // Cell row r lands on the cursor row + r: the bottom row at H + offset.
  font.glyphs[code] =
      image_writers::fonGlyphFromBits(w, h, bits, int8_t(ink.bottom - ascent));
  return true;
}

}  // namespace

std::vector<NamedFile> hudFonts(std::string* error) {
  std::vector<NamedFile> out;
  for (const FontSource& s : kSources) {
    glyphs::BitmapFont face;
    std::string problem;
    const std::string path = std::string("/usr/share/consolefonts/") + s.face + ".psf.gz";
    if (!glyphs::loadPsf(path, face, problem)) {
      if (error) *error = path + ": " + problem;
      return {};
    }
    image_writers::FonFont font;
    const int ascent = glyphs::ascentOf(face);
    font.height = uint8_t(ascent);
    for (int c = 33; c <= 126; ++c)
      if (face.has(c)) addGlyph(face, ascent, c, c, font);
    if (std::string(s.name) == "tinyfont.fon")
      for (int i = 0; i < 9; ++i)
        if (face.has(kTinySymbols[i])) addGlyph(face, ascent, kTinySymbols[i], 128 + i, font);
    std::vector<uint8_t> bytes = image_writers::writeFon(font);
    if (bytes.empty()) {
      if (error) *error = std::string(s.name) + ": does not fit the .fon format";
      return {};
    }
    out.push_back({s.name, std::move(bytes)});
  }
  return out;
}

}  // namespace sample_world
