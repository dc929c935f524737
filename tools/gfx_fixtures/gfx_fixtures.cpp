#include "tools/gfx_fixtures/gfx_fixtures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/font.h"

namespace gfxfix {
namespace {

void put8(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 1) b.resize(at + 1);
  b[at] = uint8_t(v);
}
void put16(Bytes& b, size_t at, uint32_t v) {
  put8(b, at, v);
  put8(b, at + 1, v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

// Row-order glyph of character c: bitWidth / 8 bytes a row.
Bytes glyphRows(const FontSpec& spec, int c) {
  int w = glyphWidth(spec, c);
  int bytes = (w + 7) / 8;
  Bytes g(size_t(bytes) * spec.height);
  for (int r = 0; r < spec.height; r++) {
    for (int x = 0; x < w; x++) {
      if (glyphBit(spec, c, r, x)) g[size_t(r) * bytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return g;
}

}  // namespace

int glyphWidth(const FontSpec& spec, int c) {
  if (spec.fixedWidth) return spec.fixedWidth;
  return 3 + (c * 7) % 10;
}

bool glyphBit(const FontSpec& spec, int c, int row, int col) {
  int w = glyphWidth(spec, c);
  if (col < 0 || col >= w || row < 0 || row >= spec.height) return false;
  // A frame on the left and top edges and a pattern that differs by
  // character, so rotations and mix-ups show.
  if (col == 0 || row == 0) return true;
  return (c * 31 + row * 7 + col * 13) % 5 == 0;
}

Bytes nativeBitmapFont(const FontSpec& spec) {
  Bytes out(256, 0);
  std::memcpy(out.data(), ZVG_FONT_MAGIC, sizeof ZVG_FONT_MAGIC);
  std::memcpy(out.data() + 21, spec.name.data(), std::min<size_t>(spec.name.size(), 234));
  // Body: the record from fontType on.
  Bytes body(ZVG_BITMAP_GLYPHS - 58, 0);
  Bytes glyphs;
  int maxWidth = 0;
  std::vector<int> offsets(256, 0xFFFF), widths(256, 0), bitWidths(256, 0);
  for (int c = spec.first; c <= spec.last; c++) {
    Bytes g = glyphRows(spec, c);
    offsets[c] = int(glyphs.size());
    widths[c] = glyphWidth(spec, c);
    bitWidths[c] = (widths[c] + 7) & ~7;
    maxWidth = std::max(maxWidth, widths[c]);
    glyphs.insert(glyphs.end(), g.begin(), g.end());
  }
  int def = spec.first + spec.defaultChar;
  offsets[0] = offsets[def];
  widths[0] = widths[def];
  bitWidths[0] = bitWidths[def];
  put16(body, 0, spec.fixedWidth ? 2 : 3);
  put16(body, 2, uint32_t(maxWidth));
  put16(body, 4, 0);
  put16(body, 6, uint32_t(spec.fixedWidth ? spec.fixedWidth : maxWidth));
  put16(body, 8, uint32_t(spec.height));
  put16(body, 10, uint32_t(spec.ascent));
  put16(body, 12, uint32_t(spec.ascent - spec.height));
  put16(body, 14, uint32_t(spec.leading));
  for (int c = 0; c < 256; c++) {
    put8(body, 16 + c, uint32_t(widths[c]));
    put16(body, 272 + 2 * c, uint32_t(offsets[c]));
    put8(body, 784 + c, uint32_t(bitWidths[c]));
    put8(body, 1040 + c, 0);
  }
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

Bytes windowsFont(const FontSpec& spec) {
  const int count = spec.last - spec.first + 1;
  const size_t tableAt = 118;
  const size_t bitsAt = tableAt + size_t(count + 1) * 4;
  Bytes out(bitsAt, 0);
  int maxWidth = 0;
  Bytes bits;
  for (int c = spec.first; c <= spec.last; c++) {
    int w = glyphWidth(spec, c);
    maxWidth = std::max(maxWidth, w);
    size_t i = size_t(c - spec.first);
    put16(out, tableAt + 4 * i, uint32_t(w));
    put16(out, tableAt + 4 * i + 2, uint32_t(bitsAt + bits.size()));
    // Column by column: all rows of each 8-pixel column in turn.
    Bytes rows = glyphRows(spec, c);
    int b = (w + 7) / 8;
    for (int col = 0; col < b; col++) {
      for (int r = 0; r < spec.height; r++) bits.push_back(rows[size_t(r) * b + col]);
    }
  }
  put16(out, tableAt + 4 * size_t(count), 0);
  put16(out, tableAt + 4 * size_t(count) + 2, uint32_t(bitsAt + bits.size()));
  const size_t faceAt = bitsAt + bits.size();
  put16(out, 0, 0x0200);
  put32(out, 2, uint32_t(faceAt + spec.name.size() + 1));
  const char copyright[] = "Vorantis test font";
  std::memcpy(out.data() + 6, copyright, sizeof copyright);
  put16(out, 66, 0);
  put16(out, 68, uint32_t(spec.height * 3 / 4));
  put16(out, 70, 96);
  put16(out, 72, 96);
  put16(out, 74, uint32_t(spec.ascent));
  put16(out, 76, 0);
  put16(out, 78, uint32_t(spec.leading));
  put16(out, 83, 400);
  put16(out, 86, uint32_t(spec.fixedWidth));
  put16(out, 88, uint32_t(spec.height));
  put16(out, 91, uint32_t(spec.fixedWidth ? spec.fixedWidth : maxWidth));
  put16(out, 93, uint32_t(maxWidth));
  put8(out, 95, uint32_t(spec.first));
  put8(out, 96, uint32_t(spec.last));
  put8(out, 97, uint32_t(spec.defaultChar));
  put8(out, 98, 0);
  put32(out, 105, uint32_t(faceAt));
  put32(out, 113, uint32_t(bitsAt));
  out.insert(out.end(), bits.begin(), bits.end());
  out.insert(out.end(), spec.name.begin(), spec.name.end());
  out.push_back(0);
  return out;
}

Bytes nativeVectorFont(const VectorSpec& spec) {
  Bytes out(256, 0);
  std::memcpy(out.data(), ZVG_FONT_MAGIC, sizeof ZVG_FONT_MAGIC);
  std::memcpy(out.data() + 21, spec.name.data(), std::min<size_t>(spec.name.size(), 234));
  Bytes body(ZVG_VECTOR_GLYPHS - 58, 0);
  Bytes glyphs;
  auto word = [&](int x, int y, bool move) {
    uint16_t w = uint16_t(1 | ((x & 0x7F) << 1) | (move ? 0x100 : 0) | ((y & 0x7F) << 9));
    glyphs.push_back(uint8_t(w));
    glyphs.push_back(uint8_t(w >> 8));
  };
  std::vector<int> offsets(256, 0xFFFF);
  const int w = spec.boxWidth, h = spec.boxHeight;
  for (int c = spec.first; c <= spec.last; c++) {
    offsets[c] = int(glyphs.size());
    word(0, 0, true);
    word(w, 0, false);
    word(w, h, false);
    word(0, h, false);
    word(0, 0, false);
    word(w, h, false);
    glyphs.push_back(0);
    glyphs.push_back(0);
  }
  offsets[0] = offsets[spec.first];
  put16(body, 0, 1);
  put16(body, 2, uint32_t(w));
  put16(body, 4, 0);
  put16(body, 6, uint32_t(spec.advance));
  put16(body, 8, uint32_t(h + 2));
  put16(body, 10, uint32_t(h));
  put16(body, 12, uint32_t(-2) & 0xFFFF);
  put16(body, 14, 1);
  for (int c = 0; c < 256; c++) {
    put8(body, 16 + c, offsets[c] == 0xFFFF ? 0 : uint32_t(spec.advance));
    put16(body, 272 + 2 * c, uint32_t(offsets[c]));
  }
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

Bytes bmpFile(const BmpSpec& spec) {
  const int w = spec.width, h = std::abs(spec.height);
  const int bits = spec.bits;
  size_t row = bits == 1   ? (size_t(w) + 7) / 8
               : bits == 4 ? (size_t(w) + 1) / 2
                           : size_t(w) * (bits / 8);
  row = (row + 3) & ~size_t{3};
  const size_t masks = spec.compression == 3 ? 12 : 0;
  const size_t pal = bits <= 8 ? spec.palette.size() * 4 : 0;
  const size_t dataAt = 54 + masks + pal;
  Bytes out(dataAt + row * h, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, uint32_t(out.size()));
  put32(out, 10, uint32_t(dataAt));
  put32(out, 14, 40);
  put32(out, 18, uint32_t(w));
  put32(out, 22, uint32_t(spec.height));
  put16(out, 26, 1);
  put16(out, 28, uint32_t(bits));
  put32(out, 30, spec.compression);
  put32(out, 34, uint32_t(row * h));
  put32(out, 46, bits <= 8 ? uint32_t(spec.palette.size()) : 0);
  size_t at = 54;
  if (masks) {
    for (uint32_t m : spec.masks) {
      put32(out, at, m);
      at += 4;
    }
  }
  for (size_t i = 0; i < pal / 4; i++) {
    out[at++] = spec.palette[i].b;
    out[at++] = spec.palette[i].g;
    out[at++] = spec.palette[i].r;
    out[at++] = 0;
  }
  for (int y = 0; y < h; y++) {
    // Bottom-up files store the last row first.
    int fileRow = spec.height < 0 ? y : h - 1 - y;
    uint8_t* p = out.data() + dataAt + row * size_t(fileRow);
    for (int x = 0; x < w; x++) {
      uint32_t v = spec.pixels[size_t(y) * w + x];
      switch (bits) {
        case 1:
          if (v & 1) p[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case 4:
          p[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          p[x] = uint8_t(v);
          break;
        case 16:
          p[2 * x] = uint8_t(v);
          p[2 * x + 1] = uint8_t(v >> 8);
          break;
        case 24:
          p[3 * x] = uint8_t(v);
          p[3 * x + 1] = uint8_t(v >> 8);
          p[3 * x + 2] = uint8_t(v >> 16);
          break;
        default:
          std::memcpy(p + 4 * x, &v, 4);
          break;
      }
    }
  }
  return out;
}

Bytes jpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
               int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  return out;
}

std::vector<uint8_t> decodeJpeg(const Bytes& file, int* width, int* height, int* components) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
  std::vector<uint8_t> out(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  *width = int(cinfo.output_width);
  *height = int(cinfo.output_height);
  *components = cinfo.output_components;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

std::vector<uint8_t> testPictureRGB(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * height * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* p = &px[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = uint8_t(y * 255 / std::max(1, height - 1));
      p[2] = uint8_t(128 + (x - y) / 4);
      // Solid blocks: a red and a blue square.
      if (x >= width / 8 && x < width / 4 && y >= height / 8 && y < height / 4) {
        p[0] = 220, p[1] = 30, p[2] = 30;
      }
      if (x >= width * 5 / 8 && x < width * 3 / 4 && y >= height * 5 / 8 && y < height * 3 / 4) {
        p[0] = 30, p[1] = 30, p[2] = 220;
      }
    }
  }
  return px;
}

}  // namespace gfxfix
