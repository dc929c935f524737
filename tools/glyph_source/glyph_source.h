// Glyphs read from a console font (PSF version 1 or 2, plain or gzip), and
// what the font writers make of them: the ink box of a glyph, the baseline
// of the face, and stroke segments that trace a glyph's one-pixel lines.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glyphs {

// The console font the sample fonts are made from (package
// console-setup-linux): Latin-1, 8 x 16 cells, strokes one pixel wide.
inline constexpr const char* kConsoleFont = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";

struct BitmapFont {
  int width = 0;   // cell width in pixels
  int height = 0;  // cell height in pixels
  int rowBytes = 0;
  int glyphCount = 0;
  std::vector<uint8_t> bits;  // glyphCount cells, rows top first, MSB leftmost
  // Glyph index for each Latin-1 character code, -1 when the font has none.
  std::array<int, 256> glyphOf{};

  bool has(int c) const { return c >= 0 && c < 256 && glyphOf[size_t(c)] >= 0; }
  // Whether pixel (col, row) of character c's cell is set; false outside.
  bool pixel(int c, int row, int col) const;
};

// Parses a font image; gzip data is inflated first. Returns false and an
// error text for anything that is not a whole, consistent font.
bool readPsf(std::span<const uint8_t> bytes, BitmapFont& out, std::string& error);
bool loadPsf(const std::string& path, BitmapFont& out, std::string& error);

// The columns and rows a glyph inks; empty for a blank cell.
struct Ink {
  int left = 0, right = -1, top = 0, bottom = -1;
  bool empty() const { return right < left; }
};
Ink inkOf(const BitmapFont& font, int c);

// Rows above the baseline: one past the lowest inked row of 'H' (of the
// cell's height when the font has no 'H').
int ascentOf(const BitmapFont& font);

// Straight segments in cell coordinates (x right, y down, pixel centres)
// joining each inked pixel to its inked neighbours; collinear steps are
// merged, a diagonal is left out where two straight steps already join its
// ends, and a lone pixel is a segment of length 0.
struct Segment {
  int x0, y0, x1, y1;
};
std::vector<Segment> strokesOf(const BitmapFont& font, int c);

}  // namespace glyphs
