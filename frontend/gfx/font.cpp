/*
 * Loads fonts into one heap block and measures and draws text with the font of ZVG_dc. The native
 * loader copies the stored body straight into the record's layout. The Windows importer builds the
 * record field by field from a version 0x0200 header, then turns each glyph from column order into
 * row order. Both loaders check that every glyph offset lies inside the allocated glyph area
 * before returning, and they report failures through ZVG_setResult.
 */
#include "frontend/gfx/font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/file_read.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/stroke.h"

namespace {

constexpr size_t kHeaderSize = 256;
constexpr size_t kNameArea = 58;
// A font block larger than this is not a font.
constexpr long kMaxFontBytes = 4L << 20;

// Bytes of a bitmap glyph of character c.
size_t bitmapGlyphBytes(const ZVGFont* f, int c) {
  // A row takes whole bytes. For example, bit width 10 with height 16 gives 16 * 2 = 32 bytes.
  return size_t(f->fontHeight) * ((size_t(f->bitWidths[c]) + 7) / 8);
}

// Every glyph of the font lies inside a glyph area of the given size; a
// vector glyph must end inside it.
bool glyphsInside(const ZVGFont* f, size_t area) {
  const uint8_t* glyphs = ZVG_fontGlyphs(f);
  for (int c = 0; c < 256; c++) {
    size_t at = f->offsets[c];
    if (at == ZVG_NO_GLYPH) continue;
    if (f->fontType == ZVG_FONT_VECTOR) {
      bool ended = false;
      // A vector glyph is read in 2-byte steps and ends at the first step whose first byte has bit
      // 0 clear. If the end of the area comes first, the font is rejected.
      for (; at + 2 <= area; at += 2) {
        if (!(glyphs[at] & 1)) {
          ended = true;
          break;
        }
      }
      if (!ended) return false;
    } else if (f->fontType == ZVG_FONT_FIXED || f->fontType == ZVG_FONT_PROP) {
      if (f->fontHeight <= 0 || at + bitmapGlyphBytes(f, c) > area) return false;
    }
  }
  return true;
}

int16_t s16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(ZVG_le16(b, at));
}

// Fills the record from the stored body (everything from fontType on).
bool parseNativeBody(ZVGFont* f, std::span<const uint8_t> body) {
  f->fontType = s16(body, 0);
  f->maxWidth = s16(body, 2);
  f->maxKern = s16(body, 4);
  f->fontWidth = s16(body, 6);
  f->fontHeight = s16(body, 8);
  f->ascent = s16(body, 10);
  f->descent = s16(body, 12);
  f->leading = s16(body, 14);
  // The body is at least 784 bytes (the caller checks this), so the widths and offsets tables can
  // be read without bounds tests.
  std::memcpy(f->widths, body.data() + 16, 256);
  for (int c = 0; c < 256; c++) f->offsets[c] = static_cast<uint16_t>(ZVG_le16(body, 272 + 2 * c));
  // The rest (bitmap tables and glyphs, or vector glyphs) is bytes as stored.
  std::memcpy(reinterpret_cast<uint8_t*>(f) + ZVG_VECTOR_GLYPHS, body.data() + 784,
              body.size() - 784);
  bool bitmap = f->fontType == ZVG_FONT_FIXED || f->fontType == ZVG_FONT_PROP;
  size_t head = bitmap ? ZVG_BITMAP_GLYPHS : ZVG_VECTOR_GLYPHS;
  // The glyph area is what the block holds past the start of the font kind's glyphs. For bitmap
  // fonts this can be negative when the body is short.
  if (kNameArea + body.size() < head) return false;
  return glyphsInside(f, kNameArea + body.size() - head);
}

// Turns a glyph stored column by column (h rows of each 8-pixel column in
// turn) into rows of b bytes.
bool transposeGlyph(uint8_t* glyph, int32_t h, int32_t b) {
  if (b <= 1) return true;
  size_t n = size_t(h) * size_t(b);
  std::array<uint8_t, 512> small;
  uint8_t* tmp = small.data();
  // Large glyphs of a valid font get a buffer of their own.
  if (n > small.size()) {
    tmp = static_cast<uint8_t*>(ZVG_malloc(n));
    if (!tmp) return false;
  }
  std::memcpy(tmp, glyph, n);
  for (int32_t c = 0; c < b; c++) {
    // For example, with h = 2 and b = 2, the stored order c0r0, c0r1, c1r0, c1r1 becomes c0r0,
    // c1r0, c0r1, c1r1.
    for (int32_t r = 0; r < h; r++) glyph[size_t(r) * b + c] = tmp[size_t(c) * h + r];
  }
  if (tmp != small.data()) ZVG_free(tmp);
  return true;
}

ZVGFont* fail(ZVGFont* f, int32_t code) {
  ZVG_free(f);
  ZVG_setResult(code);
  return nullptr;
}

}  // namespace

ZVGFont* ZVG_loadFontFile(void* file, long offset, long size) {
  ZVG_setResult(ZVG_RESULT_OK);
  uint8_t header[kHeaderSize];
  // A header that cannot be read or does not carry the magic is retried as a Windows font. That
  // importer resets the result code itself.
  if (!ZVG_seekTo(file, offset) || ZVG_readBytes(file, header, kHeaderSize) != kHeaderSize ||
      std::memcmp(header, ZVG_FONT_MAGIC, sizeof ZVG_FONT_MAGIC) != 0) {
    ZVG_setResult(ZVG_RESULT_FONT_CORRUPT);
    return ZVG_importWindowsFont(file, offset);
  }
  // The body holds at least the metrics, widths and offsets.
  if (size < long(kHeaderSize + 784) || size > kMaxFontBytes) {
    ZVG_setResult(ZVG_RESULT_FONT_CORRUPT);
    return nullptr;
  }
  size_t bodySize = size_t(size) - kHeaderSize;
  // The block always covers the whole record, even when the stored body is shorter than a bitmap
  // font's tables.
  size_t block = std::max(kNameArea + bodySize, sizeof(ZVGFont));
  auto* f = static_cast<ZVGFont*>(ZVG_calloc(1, block));
  if (!f) return fail(nullptr, ZVG_RESULT_DRIVER_NO_MEMORY);
  std::vector<uint8_t> body(bodySize);
  if (ZVG_readBytes(file, body.data(), bodySize) != bodySize || !parseNativeBody(f, body)) {
    return fail(f, ZVG_RESULT_FONT_CORRUPT);
  }
  // The stored name may be longer than the record's field.
  size_t len = strnlen(reinterpret_cast<const char*>(header) + 21, kHeaderSize - 21);
  len = std::min(len, kNameArea - 1);
  std::memcpy(f->name, header + 21, len);
  f->name[len] = 0;
  return f;
}

ZVGFont* ZVG_importWindowsFont(void* file, long offset) {
  ZVG_setResult(ZVG_RESULT_OK);
  uint8_t raw[118];
  if (!ZVG_seekTo(file, offset) || ZVG_readBytes(file, raw, sizeof raw) != sizeof raw) {
    ZVG_setResult(ZVG_RESULT_FONT_CORRUPT);
    return nullptr;
  }
  std::span<const uint8_t> h(raw);
  if (ZVG_le16(h, 66) != 0) {
    ZVG_setResult(ZVG_RESULT_FONT_CORRUPT);
    return nullptr;
  }
  if (ZVG_le16(h, 0) != 0x0200) {
    ZVG_setResult(ZVG_RESULT_WIN_FONT_ONLY);
    return nullptr;
  }
  const int32_t ascent = int32_t(ZVG_le16(h, 74));
  const int32_t leading = int32_t(ZVG_le16(h, 78));
  const int32_t pixWidth = int32_t(ZVG_le16(h, 86));
  const int32_t pixHeight = int32_t(ZVG_le16(h, 88));
  const int32_t maxWidth = int32_t(ZVG_le16(h, 93));
  const int32_t first = int32_t(ZVG_le8(h, 95));
  const int32_t last = int32_t(ZVG_le8(h, 96));
  const int32_t defaultChar = int32_t(ZVG_le8(h, 97));
  const uint32_t face = ZVG_le32(h, 105);
  const uint32_t bits = ZVG_le32(h, 113);
  // Every field the record keeps in 16 bits, and a glyph area the offsets reach.
  if (pixHeight <= 0 || pixHeight > 0x7FFF || ascent > 0x7FFF || leading > 0x7FFF ||
      maxWidth > 0x7FFF || pixWidth > 0x7FFF || first > last || face <= bits ||
      face - bits > uint32_t(kMaxFontBytes) || bits > uint32_t(kMaxFontBytes)) {
    ZVG_setResult(ZVG_RESULT_FONT_CORRUPT);
    return nullptr;
  }
  const size_t area = face - bits;
  // The extra byte is spare room past the glyph area.
  auto* f = static_cast<ZVGFont*>(ZVG_calloc(1, ZVG_BITMAP_GLYPHS + area + 1));
  if (!f) return fail(nullptr, ZVG_RESULT_DRIVER_NO_MEMORY);

  if (!ZVG_seekTo(file, offset + long(face))) return fail(f, ZVG_RESULT_FONT_CORRUPT);
  size_t got = ZVG_readBytes(file, f->name, kNameArea);
  // A short read still yields a terminated name. At worst it is empty.
  f->name[std::min(got, kNameArea - 1)] = 0;

  f->fontType = pixWidth ? ZVG_FONT_FIXED : ZVG_FONT_PROP;
  f->fontWidth = static_cast<int16_t>(pixWidth ? pixWidth : maxWidth);
  f->fontHeight = static_cast<int16_t>(pixHeight);
  f->maxWidth = static_cast<int16_t>(maxWidth);
  f->maxKern = 0;
  f->ascent = static_cast<int16_t>(ascent);
  // The descent is zero or negative. For example, ascent 12 with height 16 gives -4.
  f->descent = static_cast<int16_t>(ascent - pixHeight);
  f->leading = static_cast<int16_t>(leading);

  // The table has one entry past the last character: its offset ends the last glyph.
  const size_t count = size_t(last - first + 1);
  std::vector<uint8_t> table((count + 1) * 4);
  if (!ZVG_seekTo(file, offset + 118)) return fail(f, ZVG_RESULT_FONT_CORRUPT);
  size_t tableGot = ZVG_readBytes(file, table.data(), table.size());
  // A missing final entry is tolerated. The last glyph then simply does not advance total.
  if (tableGot < count * 4) return fail(f, ZVG_RESULT_FONT_CORRUPT);
  uint8_t* glyphs = reinterpret_cast<uint8_t*>(f) + ZVG_BITMAP_GLYPHS;
  if (!ZVG_seekTo(file, offset + long(bits)) || ZVG_readBytes(file, glyphs, area) != area) {
    return fail(f, ZVG_RESULT_FONT_CORRUPT);
  }

  size_t total = 0;
  for (int c = 0; c < 256; c++) {
    if (c < first || c > last) {
      f->offsets[c] = ZVG_NO_GLYPH;
      continue;
    }
    size_t i = size_t(c - first);
    uint32_t width = ZVG_le16(table, i * 4);
    // Row lengths are kept in a byte.
    if (width > 248 || total >= ZVG_NO_GLYPH) return fail(f, ZVG_RESULT_FONT_CORRUPT);
    f->widths[c] = static_cast<uint8_t>(width);
    // For example, width 10 gives bit width 16, so b = 2 bytes per row.
    f->bitWidths[c] = static_cast<uint8_t>((width + 7) & ~7u);
    f->offsets[c] = static_cast<uint16_t>(total);
    f->kernOffsets[c] = 0;
    int32_t b = f->bitWidths[c] / 8;
    // The bounds check comes before the transpose, so the transpose never writes past the area.
    if (total + bitmapGlyphBytes(f, c) > area) return fail(f, ZVG_RESULT_FONT_CORRUPT);
    if (!transposeGlyph(glyphs + total, pixHeight, b)) {
      return fail(f, ZVG_RESULT_DRIVER_NO_MEMORY);
    }
    if (i + 1 < count || tableGot >= (count + 1) * 4) {
      uint32_t here = ZVG_le16(table, i * 4 + 2);
      uint32_t next = ZVG_le16(table, i * 4 + 6);
      // Glyphs follow one another in the file.
      if (next < here) return fail(f, ZVG_RESULT_FONT_CORRUPT);
      // The glyph's size in the area is the distance to the next table offset.
      total += next - here;
    }
  }
  int32_t def = first + defaultChar;
  // Character 0 takes the default character's entries, because characters with ZVG_NO_GLYPH fall
  // back to character 0.
  if (def <= last) {
    f->widths[0] = f->widths[def];
    f->bitWidths[0] = f->bitWidths[def];
    f->offsets[0] = f->offsets[def];
    f->kernOffsets[0] = f->kernOffsets[def];
  }
  return f;
}

int32_t ZVG_textHeight() {
  const ZVGFont* f = ZVG_dc.font;
  if (!f) return 0;
  // For example, ascent 12, descent -4 and leading 2 give 12 + 4 + 2 + 1 = 19. Vector fonts scale
  // this by the DC's Y ratio, and a zero denominator gives 0.
  int32_t h = f->ascent - f->descent + f->leading + 1;
  if (f->fontType != ZVG_FONT_VECTOR) return h;
  if (ZVG_dc.szDenomY == 0) return 0;
  return int32_t(int64_t{h} * ZVG_dc.szNumerY / ZVG_dc.szDenomY);
}

int32_t ZVG_charWidth(int32_t ch) {
  const ZVGFont* f = ZVG_dc.font;
  if (!f) return 0;
  int c = ch & 0xFF;
  // Characters without a glyph measure as character 0.
  int32_t w = f->offsets[c] == ZVG_NO_GLYPH ? f->widths[0] : f->widths[c];
  switch (f->fontType) {
    case ZVG_FONT_VECTOR:
      if (ZVG_dc.szDenomX == 0) return 0;
      return int32_t(int64_t{w} * ZVG_dc.szNumerX / ZVG_dc.szDenomX) + ZVG_dc.spaceExtra;
    case ZVG_FONT_FIXED:
      // Fixed-width fonts ignore spaceExtra. Proportional and vector fonts add it once for each
      // character.
      return f->fontWidth;
    case ZVG_FONT_PROP:
      return w + ZVG_dc.spaceExtra;
    default:
      return 0;
  }
}

int32_t ZVG_textWidth(const char* str) {
  const ZVGFont* f = ZVG_dc.font;
  if (!str || !f) return 0;
  if (f->fontType == ZVG_FONT_FIXED) return int32_t(std::strlen(str)) * f->fontWidth;
  if (f->fontType != ZVG_FONT_VECTOR && f->fontType != ZVG_FONT_PROP) return 0;
  int32_t w = 0;
  // Summing ZVG_charWidth adds spaceExtra for every character, including the last one.
  for (const char* p = str; *p; p++) w += ZVG_charWidth(static_cast<unsigned char>(*p));
  return w;
}

void ZVG_drawStrXY(int32_t x, int32_t y, const char* str) {
  ZVGDC& d = ZVG_dc;
  const ZVGFont* f = d.font;
  if (!str || !f) return;
  // Viewport coordinates become device coordinates: add the viewport's corner and subtract its
  // origin.
  x += d.viewport.left - d.viewportOriginX;
  y += d.viewport.top - d.viewportOriginY;
  if (f->fontType == ZVG_FONT_FIXED || f->fontType == ZVG_FONT_PROP) {
    d.r.drawStrBitmap(x, y, str, f);
  } else if (f->fontType == ZVG_FONT_VECTOR) {
    ZVG_drawStrokeText(x, y, str, f);
  }
}
