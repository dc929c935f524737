// Writers of the formats the graphics library reads: native and Windows 2.x
// raster fonts drawn from a small font of our own, BMP files of every depth,
// and JPEG files made with the JPEG library's compressor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gfxfix {

using Bytes = std::vector<uint8_t>;

// Our bitmap font: characters first..last, a fixed width or widths that
// vary by character (3 to 12 pixels, so some glyphs need two bytes a row).
struct FontSpec {
  std::string name = "Vorantis Test";
  int height = 16;
  int ascent = 12;
  int leading = 2;
  int fixedWidth = 8;  // 0: proportional
  int first = 32;
  int last = 126;
  int defaultChar = 31;  // relative to first ('?')
};
int glyphWidth(const FontSpec& desc, int c);
// Whether pixel (col, row) of character c's glyph is set.
bool glyphBit(const FontSpec& desc, int c, int row, int col);

Bytes nativeBitmapFont(const FontSpec& desc);
Bytes windowsFont(const FontSpec& desc);

// A vector font whose glyph for each character of first..last is a box
// boxWidth x boxHeight from the origin with one diagonal, drawn as
// move (0,0), line (w,0), line (w,h), line (0,h), line (0,0), line (w,h).
struct VectorSpec {
  std::string name = "Vorantis Strokes";
  int first = 'A';
  int last = 'Z';
  int boxWidth = 6;
  int boxHeight = 8;
  int advance = 8;
};
Bytes nativeVectorFont(const VectorSpec& desc);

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
