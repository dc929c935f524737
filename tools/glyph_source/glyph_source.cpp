/*
 * Reads PSF console fonts into a BitmapFont and derives shapes from its glyphs. readPsf inflates
 * gzip input first. parse then recognises the version 1 or 2 header, copies the glyph bitmaps and
 * fills the Latin-1 glyph map, either from the font's Unicode table or one to one. pixel addresses
 * single bits in the copied bitmaps, and inkOf, ascentOf and strokesOf build every result from
 * pixel alone.
 */
#include "tools/glyph_source/glyph_source.h"

#include <zlib.h>

#include <algorithm>

#include "platform/os/file.h"

namespace glyphs {
namespace {

// Far above any console font; a larger inflated image is refused.
constexpr size_t kMaxImage = 8u << 20;

bool inflateGzip(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::string& error) {
  z_stream s{};
  // A window-bits value of 15 + 16 makes zlib expect a gzip wrapper rather than a zlib one.
  if (inflateInit2(&s, 15 + 16) != Z_OK) {
    error = "cannot start the inflater";
    return false;
  }
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = uInt(in.size());
  out.clear();
  int rc = Z_OK;
  while (rc == Z_OK) {
    // Output grows 64 KiB at a time; once it reaches the limit the loop stops, and the result
    // counts as too large unless the stream had just ended.
    if (out.size() >= kMaxImage) break;
    const size_t at = out.size();
    out.resize(at + 65536);
    s.next_out = out.data() + at;
    s.avail_out = 65536;
    rc = inflate(&s, Z_NO_FLUSH);
    out.resize(at + 65536 - s.avail_out);
    // No progress with all input used means the data stops before the gzip end.
    if (rc == Z_BUF_ERROR && s.avail_in == 0) break;
  }
  inflateEnd(&s);
  if (rc != Z_STREAM_END) {
    error = out.size() >= kMaxImage ? "font image too large" : "damaged gzip data";
    return false;
  }
  return true;
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void mapCode(BitmapFont& f, uint32_t code, int glyph) {
  // Only the first glyph that claims a code keeps it; codes 256 and up are dropped.
  if (code < 256 && f.glyphOf[code] < 0) f.glyphOf[code] = glyph;
}

// Version 1 table: 16-bit code points per glyph up to 0xFFFF; 0xFFFE starts
// the glyph's sequences, which are skipped.
bool readTable1(std::span<const uint8_t> t, BitmapFont& f) {
  size_t i = 0;
  for (int g = 0; g < f.glyphCount; g++) {
    bool inSequence = false;
    for (;;) {
      if (i + 2 > t.size()) return false;
      const uint32_t u = uint32_t(t[i]) | uint32_t(t[i + 1]) << 8;
      i += 2;
      if (u == 0xFFFF) break;
      // Once the marker is seen, the rest of this glyph's entries up to 0xFFFF are sequences and
      // map nothing.
      if (u == 0xFFFE) inSequence = true;
      if (!inSequence) mapCode(f, u, g);
    }
  }
  return true;
}

// Version 2 table: UTF-8 code points per glyph up to 0xFF; 0xFE starts the
// sequences. Code points that do not decode are skipped.
bool readTable2(std::span<const uint8_t> t, BitmapFont& f) {
  size_t i = 0;
  for (int g = 0; g < f.glyphCount; g++) {
    bool inSequence = false;
    for (;;) {
      if (i >= t.size()) return false;
      const uint8_t b = t[i];
      if (b == 0xFF) {
        i++;
        break;
      }
      if (b == 0xFE) {
        inSequence = true;
        i++;
        continue;
      }
      // The lead byte gives the count of continuation bytes; any other lead, such as a stray
      // continuation byte, marks the code point as bad. For example, C3 A9 gives 0x03 << 6 | 0x29
      // = 0xE9.
      int more = b < 0x80             ? 0
                 : (b & 0xE0) == 0xC0 ? 1
                 : (b & 0xF0) == 0xE0 ? 2
                 : (b & 0xF8) == 0xF0 ? 3
                                      : -1;
      uint32_t u = more == 0 ? b : more == 1 ? b & 0x1Fu : more == 2 ? b & 0x0Fu : b & 0x07u;
      i++;
      bool ok = more >= 0;
      for (int k = 0; ok && k < more; k++, i++) {
        if (i >= t.size() || (t[i] & 0xC0) != 0x80)
          ok = false;
        else
          u = u << 6 | (t[i] & 0x3Fu);
      }
      if (ok && !inSequence) mapCode(f, u, g);
    }
  }
  return true;
}

bool parse(std::span<const uint8_t> d, BitmapFont& f, std::string& error) {
  f = BitmapFont{};
  f.glyphOf.fill(-1);
  size_t glyphsAt = 0, tableAt = 0;
  bool table = false, version2 = false;
  // Version 1 has the two magic bytes, a mode byte (bit 0 for 512 glyphs, bit 1 or 2 for a table)
  // and the cell height; cells are always 8 wide.
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    f.width = 8;
    f.height = d[3];
    f.rowBytes = 1;
    f.glyphCount = (mode & 1) ? 512 : 256;
    table = (mode & 6) != 0;
    glyphsAt = 4;
  } else if (d.size() >= 32 && le32(d.data()) == 0x864AB572u) {
    // The version 2 header words, little-endian: header size, flags, glyph count, bytes per glyph,
    // height and width.
    const uint32_t headerSize = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
    const uint32_t charSize = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
    if (width == 0 || width > 64 || height == 0 || height > 64 || count == 0 || count > 65536 ||
        headerSize < 32 || headerSize > d.size()) {
      error = "implausible font header";
      return false;
    }
    f.width = int(width);
    f.height = int(height);
    // Rows round up to whole bytes, so a width of 12 needs 2.
    f.rowBytes = int((width + 7) / 8);
    if (charSize != uint32_t(f.rowBytes) * height) {
      error = "glyph size does not match the cell";
      return false;
    }
    f.glyphCount = int(count);
    table = (flags & 1) != 0;
    version2 = true;
    glyphsAt = headerSize;
  } else {
    error = "not a console font";
    return false;
  }
  if (f.height == 0) {
    error = "glyphs of no height";
    return false;
  }
  // The header limits keep this product at most 65536 * 8 * 64 bytes, so it cannot overflow.
  const size_t glyphBytes = size_t(f.glyphCount) * size_t(f.rowBytes) * size_t(f.height);
  if (glyphsAt + glyphBytes > d.size()) {
    error = "font ends inside its glyphs";
    return false;
  }
  f.bits.assign(d.begin() + long(glyphsAt), d.begin() + long(glyphsAt + glyphBytes));
  tableAt = glyphsAt + glyphBytes;
  if (!table) {
    // Without a table, character code c is glyph c, for as many glyphs as the font has.
    for (int c = 0; c < 256 && c < f.glyphCount; c++) f.glyphOf[size_t(c)] = c;
    return true;
  }
  const auto t = d.subspan(tableAt);
  if (!(version2 ? readTable2(t, f) : readTable1(t, f))) {
    error = "font ends inside its character table";
    return false;
  }
  return true;
}

}  // namespace

bool BitmapFont::pixel(int c, int row, int col) const {
  if (!has(c) || row < 0 || row >= height || col < 0 || col >= width) return false;
  // Cells follow one another, each made of height rows of rowBytes bytes. With 2 row bytes, col 10
  // reads byte 1 of the row, bit 5 counting from the low end.
  const size_t at = (size_t(glyphOf[size_t(c)]) * size_t(height) + size_t(row)) * size_t(rowBytes) +
                    size_t(col / 8);
  return (bits[at] >> (7 - col % 8)) & 1;
}

bool readPsf(std::span<const uint8_t> bytes, BitmapFont& out, std::string& error) {
  // gzip data starts with the bytes 1F 8B.
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    std::vector<uint8_t> plain;
    if (!inflateGzip(bytes, plain, error)) return false;
    return parse(plain, out, error);
  }
  return parse(bytes, out, error);
}

bool loadPsf(const std::string& path, BitmapFont& out, std::string& error) {
  const auto data = platform::readWholeFile(path);
  if (!data) {
    error = "cannot read " + path + " (installed by console-setup-linux)";
    return false;
  }
  if (!readPsf(*data, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

Ink inkOf(const BitmapFont& font, int c) {
  // The box starts inverted, so the first inked pixel sets all four sides; with no inked pixel it
  // stays empty and is replaced by the default Ink.
  Ink ink{font.width, -1, font.height, -1};
  for (int r = 0; r < font.height; r++) {
    for (int x = 0; x < font.width; x++) {
      if (!font.pixel(c, r, x)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, r);
      ink.bottom = std::max(ink.bottom, r);
    }
  }
  if (ink.empty()) return Ink{};
  return ink;
}

int ascentOf(const BitmapFont& font) {
  const Ink h = inkOf(font, 'H');
  // If 'H' is inked down to row 11, the ascent is 12.
  return h.empty() ? font.height : h.bottom + 1;
}

std::vector<Segment> strokesOf(const BitmapFont& font, int c) {
  auto on = [&](int x, int y) { return font.pixel(c, y, x); };
  // A step from (x, y) to (x + dx, y + dy) is drawn when both ends are inked;
  // a diagonal only when no straight pair of steps joins its ends.
  auto step = [&](int x, int y, int dx, int dy) {
    if (!on(x, y) || !on(x + dx, y + dy)) return false;
    if (dx != 0 && dy != 0) return !on(x + dx, y) && !on(x, y + dy);
    return true;
  };
  // Only forward directions are tried, so each pair of neighbours is looked at once.
  static constexpr int kDirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  std::vector<Segment> out;
  for (int y = 0; y < font.height; y++) {
    for (int x = 0; x < font.width; x++) {
      if (!on(x, y)) continue;
      bool joined = false;
      for (const auto& d : kDirs) {
        // joined records whether any step, forward or backward, touches this pixel in any
        // direction.
        joined = joined || step(x, y, d[0], d[1]) || step(x - d[0], y - d[1], d[0], d[1]);
        // Each maximal run starts at the pixel with no step behind it.
        if (!step(x, y, d[0], d[1]) || step(x - d[0], y - d[1], d[0], d[1])) continue;
        int ex = x, ey = y;
        while (step(ex, ey, d[0], d[1])) {
          ex += d[0];
          ey += d[1];
        }
        out.push_back({x, y, ex, ey});
      }
      if (!joined) out.push_back({x, y, x, y});
    }
  }
  return out;
}

}  // namespace glyphs
