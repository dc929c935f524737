// Writers of the formats the graphics library reads: native and Windows 2.x
// raster fonts drawn from a small font of our own, BMP files of every depth,
// and JPEG files made with the JPEG library's compressor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/glyph_source/glyph_source.h"

namespace gfxfix {

using Bytes = std::vector<uint8_t>;

// Our bitmap font: characters first..last, a fixed width or widths that
// vary by character (3 to 12 pixels, so some glyphs need two bytes a row).
// With a face the glyphs are its letters: a fixed font takes the cell, a
// proportional one each glyph's inked columns and one blank column.
struct FontSpec {
  std::string name = "Vorantis Test";
  int height = 16;
  int ascent = 12;
  int leading = 2;
  int fixedWidth = 8;  // 0: proportional
  int first = 32;
  int last = 126;
  int defaultChar = 31;  // relative to first ('?')
  const glyphs::BitmapFont* face = nullptr;
};
int glyphWidth(const FontSpec& desc, int c);
// Whether pixel (col, row) of character c's glyph is set.
bool glyphBit(const FontSpec& desc, int c, int row, int col);

Bytes nativeBitmapFont(const FontSpec& desc);
Bytes windowsFont(const FontSpec& desc);

// A vector font whose glyph for each character of first..last is a box
// boxWidth x boxHeight from the origin with one diagonal, drawn as
// move (0,0), line (w,0), line (w,h), line (0,h), line (0,0), line (w,h).
// With a face each glyph is instead the face's strokes (glyphs::strokesOf)
// one unit a pixel, y up from the baseline, advancing by the cell width.
struct VectorSpec {
  std::string name = "Vorantis Strokes";
  int first = 'A';
  int last = 'Z';
  int boxWidth = 6;
  int boxHeight = 8;
  int advance = 8;
  const glyphs::BitmapFont* face = nullptr;
};
Bytes nativeVectorFont(const VectorSpec& desc);

// A console font image (version 1 or 2) of font's cells; codes[i] lists the
// code points of glyph i for the character table (none written when empty;
// 0xFFFE starts the glyph's sequences).
// Version 1 keeps only the first 256 or 512 cells and a height below 256.
Bytes psfFont(int version, const glyphs::BitmapFont& font,
              const std::vector<std::vector<uint32_t>>& codes);

// The sample world's typeface, the console font glyphs::kConsoleFont, read
// on first use; null (and the reason in error) when it cannot be read.
const glyphs::BitmapFont* worldFace(std::string* error = nullptr);
// Fonts of every character 32..126 made from a face.
FontSpec faceFont(const glyphs::BitmapFont& face, const std::string& name, bool proportional);
VectorSpec faceStrokes(const glyphs::BitmapFont& face, const std::string& name);

struct Rgb {
  uint8_t r, g, b;
};

// A BMP of width x |height| pixels; pixel values are palette indices (1, 4,
// 8 bits) or raw pixels in the file's layout (16, 24, 32 bits), top row
// first. A negative height stores the rows top-down.
struct BmpSpec {
  int width = 0;
  int height = 0;
  int bits = 8;
  std::vector<uint32_t> pixels;
  std::vector<Rgb> palette;  // written as biClrUsed entries (0 = all)
  uint32_t compression = 0;  // 3 adds the three masks
  uint32_t masks[3] = {0, 0, 0};
};
Bytes bmpFile(const BmpSpec& desc);

// A baseline JPEG of RGB (components 3), grey (1) or CMYK (4) samples, top
// row first.
Bytes jpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
               int quality = 95);

// The same baseline JPEG with the frame size of its header changed (the
// coded data stays as it was); the bytes unchanged when it has no frame.
Bytes withJpegFrame(Bytes jpeg, int width, int height);

// The JPEG library's own decode of a file (RGB or grey samples, top row
// first), with no quantisation; empty when it fails.
std::vector<uint8_t> decodeJpeg(const Bytes& file, int* width, int* height, int* components);

// A test picture: smooth colour gradients with a few solid blocks.
std::vector<uint8_t> testPictureRGB(int width, int height);

}  // namespace gfxfix
