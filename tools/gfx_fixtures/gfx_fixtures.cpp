/*
 * Builds test files byte by byte in memory: native bitmap and vector fonts, Windows raster fonts,
 * console fonts, BMP images, and JPEG files made and read back through libjpeg. The put8, put16
 * and put32 helpers write little-endian values at fixed offsets and grow the buffer as needed, so
 * header fields can be filled in any order. The font writers draw every glyph through glyphWidth
 * and glyphBit, which either make up a pattern or read a face's pixels, and glyphRows packs those
 * bits into rows. worldFace reads its face once and keeps the result in statics.
 */
#include "tools/gfx_fixtures/gfx_fixtures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/font.h"

namespace gfxfix {
namespace {

// Grows the buffer with zeros when at lies past its end, so a later field can be written before
// earlier ones; only the low 8 bits of v are kept.
void put8(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 1) b.resize(at + 1);
  b[at] = uint8_t(v);
}
// Little-endian: 0x1234 is stored as 34 then 12.
void put16(Bytes& b, size_t at, uint32_t v) {
  put8(b, at, v);
  put8(b, at + 1, v >> 8);
}
// Two 16-bit halves, low half first, so 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

// Row-order glyph of character c: bitWidth / 8 bytes a row.
Bytes glyphRows(const FontSpec& desc, int c) {
  int w = glyphWidth(desc, c);
  // Rows round up to whole bytes: a 10-pixel glyph takes 2 bytes a row, with the last 6 bits of
  // the second byte left clear.
  int bytes = (w + 7) / 8;
  Bytes g(size_t(bytes) * desc.height);
  for (int r = 0; r < desc.height; r++) {
    for (int x = 0; x < w; x++) {
      // Pixel x goes to byte x / 8 with the leftmost pixel in the top bit; x = 9 sets bit 0x40 of
      // the row's second byte.
      if (glyphBit(desc, c, r, x)) g[size_t(r) * bytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return g;
}

}  // namespace

int glyphWidth(const FontSpec& desc, int c) {
  // A fixed width takes precedence over a face's own widths.
  if (desc.fixedWidth) return desc.fixedWidth;
  if (desc.face) {
    const glyphs::Ink ink = glyphs::inkOf(*desc.face, c);
    // A blank glyph gets half the face's cell, rounded up; an inked one gets right - left + 2, so
    // ink from column 1 to 5 gives 6.
    return ink.empty() ? (desc.face->width + 1) / 2 : ink.right - ink.left + 2;
  }
  // Without a face, widths cycle through 3..12 by character code: 'A' (65) gives 3 + 455 % 10 = 8.
  return 3 + (c * 7) % 10;
}

bool glyphBit(const FontSpec& desc, int c, int row, int col) {
  int w = glyphWidth(desc, c);
  // Coordinates outside the cell read as clear, so callers may probe past a glyph's width.
  if (col < 0 || col >= w || row < 0 || row >= desc.height) return false;
  if (desc.face) {
    // A proportional glyph starts at its first inked column, so its column 0 reads face column
    // ink.left; a fixed glyph keeps the whole cell.
    const int left = desc.fixedWidth ? 0 : glyphs::inkOf(*desc.face, c).left;
    return desc.face->pixel(c, row, col + left);
  }
  // A frame on the left and top edges and a pattern that differs by
  // character, so rotations and mix-ups show.
  if (col == 0 || row == 0) return true;
  // For example c = 65, row 1, col 1 gives 2015 + 7 + 13 = 2035, a multiple of 5, so that pixel is
  // set.
  return (c * 31 + row * 7 + col * 13) % 5 == 0;
}

Bytes nativeBitmapFont(const FontSpec& desc) {
  Bytes out(256, 0);
  std::memcpy(out.data(), ZVG_FONT_MAGIC, sizeof ZVG_FONT_MAGIC);
  // The name is cut to 234 bytes, so it fills at most bytes 21..254 and the header's last byte
  // stays zero.
  std::memcpy(out.data() + 21, desc.name.data(), std::min<size_t>(desc.name.size(), 234));
  // Body: the record from fontType on.
  Bytes body(ZVG_BITMAP_GLYPHS - 58, 0);
  Bytes glyphs;
  int maxWidth = 0;
  // Codes outside first..last keep offset 0xFFFF and width 0 in the tables.
  std::vector<int> offsets(256, 0xFFFF), widths(256, 0), bitWidths(256, 0);
  for (int c = desc.first; c <= desc.last; c++) {
    Bytes g = glyphRows(desc, c);
    // Offsets count from the start of the glyph data, which follows the body.
    offsets[c] = int(glyphs.size());
    widths[c] = glyphWidth(desc, c);
    // Widths round up to a multiple of 8: a width of 10 gives 16.
    bitWidths[c] = (widths[c] + 7) & ~7;
    maxWidth = std::max(maxWidth, widths[c]);
    glyphs.insert(glyphs.end(), g.begin(), g.end());
  }
  // defaultChar counts from first: with the defaults 32 + 31 = 63. Slot 0 copies that character's
  // entries, so def must lie within first..last for it to point at a glyph.
  int def = desc.first + desc.defaultChar;
  offsets[0] = offsets[def];
  widths[0] = widths[def];
  bitWidths[0] = bitWidths[def];
  // The first field is 2 for a fixed font and 3 for a proportional one.
  put16(body, 0, desc.fixedWidth ? 2 : 3);
  put16(body, 2, uint32_t(maxWidth));
  put16(body, 4, 0);
  put16(body, 6, uint32_t(desc.fixedWidth ? desc.fixedWidth : maxWidth));
  put16(body, 8, uint32_t(desc.height));
  put16(body, 10, uint32_t(desc.ascent));
  // ascent - height is negative and keeps only its low 16 bits: 12 - 16 = -4 becomes 0xFFFC.
  put16(body, 12, uint32_t(desc.ascent - desc.height));
  put16(body, 14, uint32_t(desc.leading));
  // Four 256-entry tables, one entry per character code: width bytes at 16, 16-bit offsets at 272
  // (512 bytes), bit widths at 784 and zero bytes at 1040.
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

Bytes windowsFont(const FontSpec& desc) {
  const int count = desc.last - desc.first + 1;
  // The character table starts at byte 118 and has count + 1 entries of 4 bytes, a 16-bit width
  // and a 16-bit offset; with 8 characters the glyph bits start at 118 + 9 * 4 = 154.
  const size_t tableAt = 118;
  const size_t bitsAt = tableAt + size_t(count + 1) * 4;
  Bytes out(bitsAt, 0);
  int maxWidth = 0;
  Bytes bits;
  for (int c = desc.first; c <= desc.last; c++) {
    int w = glyphWidth(desc, c);
    maxWidth = std::max(maxWidth, w);
    size_t i = size_t(c - desc.first);
    put16(out, tableAt + 4 * i, uint32_t(w));
    // Offsets here count from the start of the file, hence bitsAt is added.
    put16(out, tableAt + 4 * i + 2, uint32_t(bitsAt + bits.size()));
    // Column by column: all rows of each 8-pixel column in turn.
    Bytes rows = glyphRows(desc, c);
    int b = (w + 7) / 8;
    for (int col = 0; col < b; col++) {
      // A 10-pixel glyph 16 rows high gives 16 bytes for its left 8 columns, then 16 bytes for the
      // remaining 2.
      for (int r = 0; r < desc.height; r++) bits.push_back(rows[size_t(r) * b + col]);
    }
  }
  // The extra entry after the last character has width 0 and points just past the glyph bits.
  put16(out, tableAt + 4 * size_t(count), 0);
  put16(out, tableAt + 4 * size_t(count) + 2, uint32_t(bitsAt + bits.size()));
  const size_t faceAt = bitsAt + bits.size();
  put16(out, 0, 0x0200);
  // Total size: header, table, bits, then the name and its terminating zero, which are appended
  // last at faceAt.
  put32(out, 2, uint32_t(faceAt + desc.name.size() + 1));
  const char copyright[] = "Vorantis test font";
  // sizeof includes the string's terminating zero.
  std::memcpy(out.data() + 6, copyright, sizeof copyright);
  put16(out, 66, 0);
  // Three quarters of the pixel height: 16 gives 12.
  put16(out, 68, uint32_t(desc.height * 3 / 4));
  put16(out, 70, 96);
  put16(out, 72, 96);
  put16(out, 74, uint32_t(desc.ascent));
  put16(out, 76, 0);
  put16(out, 78, uint32_t(desc.leading));
  put16(out, 83, 400);
  put16(out, 86, uint32_t(desc.fixedWidth));
  put16(out, 88, uint32_t(desc.height));
  put16(out, 91, uint32_t(desc.fixedWidth ? desc.fixedWidth : maxWidth));
  put16(out, 93, uint32_t(maxWidth));
  // first, last and defaultChar are stored as single bytes.
  put8(out, 95, uint32_t(desc.first));
  put8(out, 96, uint32_t(desc.last));
  put8(out, 97, uint32_t(desc.defaultChar));
  put8(out, 98, 0);
  put32(out, 105, uint32_t(faceAt));
  put32(out, 113, uint32_t(bitsAt));
  out.insert(out.end(), bits.begin(), bits.end());
  out.insert(out.end(), desc.name.begin(), desc.name.end());
  out.push_back(0);
  return out;
}

Bytes nativeVectorFont(const VectorSpec& desc) {
  Bytes out(256, 0);
  std::memcpy(out.data(), ZVG_FONT_MAGIC, sizeof ZVG_FONT_MAGIC);
  std::memcpy(out.data() + 21, desc.name.data(), std::min<size_t>(desc.name.size(), 234));
  Bytes body(ZVG_VECTOR_GLYPHS - 58, 0);
  Bytes glyphs;
  auto word = [&](int x, int y, bool move) {
    // Each 16-bit word has bit 0 set, x in bits 1-7, the move flag in bit 8 and y in bits 9-15.
    // Each coordinate keeps only 7 bits, so -1 is stored as 127. Because bit 0 is always set, a
    // glyph word is never zero, and the zero word can end a glyph.
    uint16_t w = uint16_t(1 | ((x & 0x7F) << 1) | (move ? 0x100 : 0) | ((y & 0x7F) << 9));
    glyphs.push_back(uint8_t(w));
    glyphs.push_back(uint8_t(w >> 8));
  };
  // Codes that have no glyph keep 0xFFFF and get an advance of 0 below.
  std::vector<int> offsets(256, 0xFFFF);
  const int w = desc.boxWidth, h = desc.boxHeight;
  // Without a face, the ascent equals the box height.
  const int ascent = desc.face ? glyphs::ascentOf(*desc.face) : h;
  for (int c = desc.first; c <= desc.last; c++) {
    offsets[c] = int(glyphs.size());
    if (desc.face) {
      // Pixel rows above the baseline have y 0, 1, ...; below it -1, -2, ...
      for (const glyphs::Segment& s : glyphs::strokesOf(*desc.face, c)) {
        // Each stroke becomes a move to its start and a line to its end. y is flipped so that
        // pixel row ascent - 1 maps to 0: with ascent 12, row 11 gives 0 and row 13 gives -2.
        word(s.x0, ascent - 1 - s.y0, true);
        word(s.x1, ascent - 1 - s.y1, false);
      }
      glyphs.push_back(0);
      glyphs.push_back(0);
      continue;
    }
    // The box outline, then its diagonal: one move followed by five lines.
    word(0, 0, true);
    word(w, 0, false);
    word(w, h, false);
    word(0, h, false);
    word(0, 0, false);
    word(w, h, false);
    glyphs.push_back(0);
    glyphs.push_back(0);
  }
  // Slot 0 reuses the first character's strokes.
  offsets[0] = offsets[desc.first];
  // Without a face, the height is two more than the box.
  const int height = desc.face ? desc.face->height : h + 2;
  put16(body, 0, 1);
  put16(body, 2, uint32_t(w));
  put16(body, 4, 0);
  put16(body, 6, uint32_t(desc.advance));
  put16(body, 8, uint32_t(height));
  put16(body, 10, uint32_t(ascent));
  // ascent - height is zero or negative, so it is masked to 16 bits: without a face 8 - 10 = -2
  // gives 0xFFFE.
  put16(body, 12, uint32_t(ascent - height) & 0xFFFF);
  put16(body, 14, 1);
  for (int c = 0; c < 256; c++) {
    // Every defined character gets the same advance.
    put8(body, 16 + c, offsets[c] == 0xFFFF ? 0 : uint32_t(desc.advance));
    put16(body, 272 + 2 * c, uint32_t(offsets[c]));
  }
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

Bytes psfFont(int version, const glyphs::BitmapFont& font,
              const std::vector<std::vector<uint32_t>>& codes) {
  Bytes out;
  // A non-empty codes list turns on the character-table flag in either version's header.
  const bool table = !codes.empty();
  if (version == 1) {
    // Version 1 header: two fixed bytes, then a mode byte whose bit 0 marks more than 256 glyphs
    // and bit 1 marks the table, then the height in one byte.
    out = {0x36, 0x04, uint8_t((font.glyphCount > 256 ? 1 : 0) | (table ? 2 : 0)),
           uint8_t(font.height)};
  } else {
    // Version 2 header is 32 bytes: a fixed first word, then header size 32 at offset 8, the table
    // flag, glyph count, bytes per glyph, height and width.
    out.assign(32, 0);
    put32(out, 0, 0x864AB572u);
    put32(out, 8, 32);
    put32(out, 12, table ? 1 : 0);
    put32(out, 16, uint32_t(font.glyphCount));
    // Bytes per glyph are rowBytes * height: 2 * 6 gives 12.
    put32(out, 20, uint32_t(font.rowBytes * font.height));
    put32(out, 24, uint32_t(font.height));
    put32(out, 28, uint32_t(font.width));
  }
  out.insert(out.end(), font.bits.begin(), font.bits.end());
  // Lists are written in order, so list i belongs to glyph i.
  for (const auto& list : codes) {
    for (uint32_t u : list) {
      if (version == 1) {
        // Version 1 stores every code, including 0xFFFE, as 16 bits little-endian.
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
      } else if (u == 0xFFFE) {
        out.push_back(0xFE);  // the glyph's sequences follow
      } else if (u < 0x80) {
        out.push_back(uint8_t(u));
      } else if (u < 0x800) {
        out.push_back(uint8_t(0xC0 | u >> 6));
        out.push_back(uint8_t(0x80 | (u & 0x3F)));
      } else {
        out.push_back(uint8_t(0xE0 | u >> 12));
        out.push_back(uint8_t(0x80 | (u >> 6 & 0x3F)));
        out.push_back(uint8_t(0x80 | (u & 0x3F)));
      }
    }
    // Each glyph's list ends with FF FF in version 1 or a single FF in version 2, even when the
    // list is empty.
    if (version == 1) {
      out.push_back(0xFF);
      out.push_back(0xFF);
    } else {
      out.push_back(0xFF);
    }
  }
  return out;
}

const glyphs::BitmapFont* worldFace(std::string* error) {
  static glyphs::BitmapFont face;
  static std::string problem;
  // The statics are set up on the first call only, so the file is read at most once and every
  // later call gets the same face or failure; error is filled on each failing call.
  static const bool loaded = glyphs::loadPsf(glyphs::kConsoleFont, face, problem);
  if (!loaded && error) *error = problem;
  return loaded ? &face : nullptr;
}

FontSpec faceFont(const glyphs::BitmapFont& face, const std::string& name, bool proportional) {
  // first, last and defaultChar keep FontSpec's defaults.
  FontSpec desc;
  desc.name = name;
  desc.face = &face;
  desc.height = face.height;
  desc.ascent = glyphs::ascentOf(face);
  desc.leading = 1;
  desc.fixedWidth = proportional ? 0 : face.width;
  return desc;
}

VectorSpec faceStrokes(const glyphs::BitmapFont& face, const std::string& name) {
  // boxHeight keeps its default, which a font drawn from a face does not use.
  VectorSpec desc;
  desc.name = name;
  desc.face = &face;
  desc.first = 32;
  desc.last = 126;
  desc.boxWidth = face.width;
  desc.advance = face.width;
  return desc;
}

Bytes bmpFile(const BmpSpec& desc) {
  const int w = desc.width, h = std::abs(desc.height);
  const int bits = desc.bits;
  // Row bytes before padding: 1-bit pixels pack 8 to a byte, 4-bit pixels 2 to a byte, deeper
  // formats take bits / 8 bytes each.
  size_t row = bits == 1   ? (size_t(w) + 7) / 8
               : bits == 4 ? (size_t(w) + 1) / 2
                           : size_t(w) * (bits / 8);
  // Rows are padded to 4 bytes: width 7 gives 4 bytes at 4 bits, and 21 bytes rounded up to 24 at
  // 24 bits.
  row = (row + 3) & ~size_t{3};
  // Compression 3 puts three 32-bit masks right after the 40-byte info header.
  const size_t masks = desc.compression == 3 ? 12 : 0;
  const size_t pal = bits <= 8 ? desc.palette.size() * 4 : 0;
  // Pixel data follows the 54 header bytes, the masks and the palette.
  const size_t dataAt = 54 + masks + pal;
  Bytes out(dataAt + row * h, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, uint32_t(out.size()));
  put32(out, 10, uint32_t(dataAt));
  put32(out, 14, 40);
  put32(out, 18, uint32_t(w));
  // The signed height is written as given, so a negative height marks top-down rows in the file.
  put32(out, 22, uint32_t(desc.height));
  put16(out, 26, 1);
  put16(out, 28, uint32_t(bits));
  put32(out, 30, desc.compression);
  put32(out, 34, uint32_t(row * h));
  put32(out, 46, bits <= 8 ? uint32_t(desc.palette.size()) : 0);
  size_t at = 54;
  if (masks) {
    for (uint32_t m : desc.masks) {
      put32(out, at, m);
      at += 4;
    }
  }
  // Palette entries are stored as blue, green, red and a zero byte.
  for (size_t i = 0; i < pal / 4; i++) {
    out[at++] = desc.palette[i].b;
    out[at++] = desc.palette[i].g;
    out[at++] = desc.palette[i].r;
    out[at++] = 0;
  }
  for (int y = 0; y < h; y++) {
    // Bottom-up files store the last row first.
    int fileRow = desc.height < 0 ? y : h - 1 - y;
    uint8_t* p = out.data() + dataAt + row * size_t(fileRow);
    for (int x = 0; x < w; x++) {
      // pixels must hold width * |height| values, read top row first whatever the storage order.
      uint32_t v = desc.pixels[size_t(y) * w + x];
      switch (bits) {
        case 1:
          // Bits and nibbles are ORed into the zeroed buffer with the leftmost pixel in the high
          // bits; for 4 bits, odd x fills the low nibble.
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
          // 32-bit pixels are copied in host byte order.
          std::memcpy(p + 4 * x, &v, 4);
          break;
      }
    }
  }
  return out;
}

Bytes withJpegFrame(Bytes jpeg, int width, int height) {
  // Finds the first FF C0 marker; after its 2-byte length and precision byte come the height at i
  // + 5..6 and the width at i + 7..8, big-endian, so i + 8 must be in range. Only the first match
  // is changed.
  for (size_t i = 0; i + 8 < jpeg.size(); i++) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

Bytes jpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
               int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output into mem and sets size by the end of compression; the bytes are
  // copied out before mem is freed.
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  // Four components give CMYK, three RGB, and any other count grayscale.
  cinfo.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // jpeg_set_defaults reads in_color_space, so it must come after that field is set and before
  // set_quality, which replaces the quantisation tables.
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
  // The output dimensions are known once start_decompress has run.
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
      // Red ramps from 0 to 255 across the picture and green from 0 to 255 down it; max(1, ...)
      // avoids dividing by zero for a 1-pixel size.
      p[0] = uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = uint8_t(y * 255 / std::max(1, height - 1));
      // Blue centres on 128 and shifts by (x - y) / 4, wrapping through uint8_t: x - y = -600
      // gives -22, stored as 234.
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
