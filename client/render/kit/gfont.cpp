/*
 * Loads the ten .fon files into one module-wide State and draws text from the current font into
 * the current target. parseFont keeps the file bytes and points each glyph at its rows inside
 * them, so each Font owns the memory its glyphs use. Select must succeed before DrawText,
 * TextWidth or LineHeight give results, and SetTarget must run before anything is drawn. DrawText
 * chooses the 8- or 16-bit path once per call, and drawString takes the per-pixel clipping path
 * only for a glyph that does not lie wholly inside the target.
 */
#include "client/render/kit/gfont.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/render/render_fatal.h"
#include "client/util/load_file.h"

namespace GFont {

const char* const kFontFiles[kFontCount] = {"688.fon",   "avant.fon",  "hv10.fon", "hv12.fon",
                                            "hv9.fon",   "hvbold.fon", "memo12.fon",
                                            "memo8.fon", "ny9.fon",    "tinyfont.fon"};

namespace {

struct Glyph {
  const uint8_t* rows = nullptr;  // null: no glyph
  int32_t width = 0, height = 0, verticalOffset = 0;
};

struct Font {
  std::unique_ptr<uint8_t[]> data;
  int32_t height = 0;
  Glyph glyphs[256];
};

struct State {
  Font fonts[kFontCount];
  const Font* current = nullptr;
  uint8_t* target = nullptr;
  int32_t width = 0, height = 0, pitch = 0, bytesPerPixel = 1, leftMargin = 0;
  int32_t cursorX = 0, cursorY = 0;
  uint32_t colour = 0, style = 0, underlineColour = 0;
  // lineAdvance is set by Select; gap is the spacing added after each glyph, and a space is three
  // gaps wide.
  int32_t lineAdvance = 0, gap = 1;
};
State g;

bool parseFont(Font& f, std::unique_ptr<uint8_t[]> bytes, int32_t size) {
  if (!bytes || size < 1) return false;
  f = Font{};
  // Byte 0 is the font height; every other byte is optional.
  f.height = bytes[0];
  const size_t n = size_t(size);
  for (int c = 33; c < 256; ++c) {
    const size_t at = 1 + 3 * size_t(c - 33);
    // A file too short for the entry of c ends the table, so no later character gets a glyph
    // either.
    if (at + 3 > n) break;
    const size_t offset = size_t(bytes[at]) | size_t(bytes[at + 1]) << 8;
    // Offset 0 means no glyph, and the offset must leave room for the width and height bytes.
    if (offset == 0 || offset + 2 > n) continue;
    const int32_t w = bytes[offset], h = bytes[offset + 1];
    // The rows, h times ceil(w / 2) bytes, must fit between the glyph header and the file end: w =
    // 5, h = 7 needs 21 bytes.
    if (size_t(h) * size_t((w + 1) / 2) > n - offset - 2) continue;
    // The row pointer stays valid because bytes is moved into f.data below; the vertical offset
    // byte is read as signed.
    f.glyphs[c] = Glyph{bytes.get() + offset + 2, w, h, int8_t(bytes[at + 2])};
  }
  f.data = std::move(bytes);
  return true;
}

// Writes a glyph with its bottom row on row baseY; Clip checks each pixel.
template <int Bpp, bool Clip>
void drawGlyph(const Glyph& gl, int32_t x0, int32_t baseY) {
  const int32_t rowBytes = (gl.width + 1) / 2;
  const uint8_t* src = gl.rows;
  const uint32_t colour = g.colour;
  for (int32_t r = 0; r < gl.height; ++r, src += rowBytes) {
    const int32_t y = baseY - r;
    // Rows above or below the target are skipped whole in the clipping version.
    if (Clip && (y < 0 || y >= g.height)) continue;
    uint8_t* line = g.target + size_t(y) * size_t(g.pitch);
    auto put = [&](int32_t x) {
      if (Clip && (x < 0 || x >= g.width)) return;
      if constexpr (Bpp == 1) {
        line[x] = uint8_t(colour);
      } else {
        const uint16_t v = uint16_t(colour);
        std::memcpy(line + 2 * size_t(x), &v, 2);
      }
    };
    for (int32_t i = 0; i < rowBytes; ++i) {
      const uint8_t b = src[i];
      const int32_t x = x0 + 2 * i;
      // For an odd width the last byte's low nibble lies past the glyph and is never drawn.
      const bool second = 2 * i + 1 < gl.width;
      // The four whole-byte cases: 0xFF draws nothing, 0x00 both pixels, 0x0F only the left and
      // 0xF0 only the right.
      if (b == 0xFF) continue;
      if (b == 0x00) {
        put(x);
        if (second) put(x + 1);
      } else if (b == 0x0F) {
        put(x);
      } else if (b == 0xF0) {
        if (second) put(x + 1);
      } else if (Bpp == 1) {
        // Mixed nibbles: 0 paints, 15 and the shades (no shade table) leave.
        if ((b >> 4) == 0) put(x);
        if (second && (b & 15) == 0) put(x + 1);
      }
    }
  }
}

void underline(int32_t x, int32_t length) {
  if (g.bytesPerPixel != 1) return;
  // The underline sits two rows below the font's height, measured from the cursor row.
  const int32_t y = g.cursorY + g.current->height + 2;
  if (y < 0 || y >= g.height) return;
  // Clamped to the target's columns; a run wholly outside draws nothing.
  const int32_t a = std::max(x, 0), b = std::min(x + length, g.width);
  if (a < b) std::memset(g.target + size_t(y) * size_t(g.pitch) + size_t(a),
                         int(g.underlineColour & 0xFF), size_t(b - a));
}

template <int Bpp>
void drawString(const uint8_t* s) {
  const Font& f = *g.current;
  for (; *s; ++s) {
    const uint8_t c = *s;
    // Each CR and each LF starts a line on its own, so a CR LF pair moves down two lines.
    if (c == 13 || c == 10) {
      g.cursorX = g.leftMargin;
      g.cursorY += g.lineAdvance;
      continue;
    }
    if (c == 27) continue;
    if (c < 32) return;
    if (c == 32) {
      // A space draws no glyph but is still underlined across its three gaps.
      if (g.style & kStyleUnderline) underline(g.cursorX, 3 * g.gap);
      g.cursorX += 3 * g.gap;
      continue;
    }
    const Glyph& gl = f.glyphs[c];
    if (!gl.rows) continue;
    // The bottom row lands font height below the cursor, moved by the glyph's offset: cursorY 10,
    // height 9, offset -2 puts it on row 17.
    const int32_t baseY = g.cursorY + f.height + gl.verticalOffset;
    // A glyph wholly inside the target takes the version without per-pixel checks.
    const bool inside = g.cursorX >= 0 && g.cursorX + gl.width <= g.width &&
                        baseY < g.height && baseY - gl.height + 1 >= 0;
    if (inside) {
      drawGlyph<Bpp, false>(gl, g.cursorX, baseY);
    } else {
      drawGlyph<Bpp, true>(gl, g.cursorX, baseY);
    }
    // Bold widens the advance by one pixel; the glyph itself is drawn once.
    const int32_t advance = gl.width + g.gap + ((g.style & kStyleBold) ? 1 : 0);
    if (g.style & kStyleUnderline) underline(g.cursorX, advance);
    g.cursorX += advance;
  }
}

// Converted from the 8 x 13 face of the console fonts (console-setup's
// Fixed13, public domain): width, then rows top first.
constexpr uint8_t kBuiltin[95][14] = {
#include "client/render/kit/builtin_glyphs.inc"
};

}  // namespace

void LoadAll() {
  for (int32_t n = 0; n < kFontCount; ++n) {
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes = LoadFile(kFontFiles[n], &size, false, false, false);
    if (!bytes || !parseFont(g.fonts[n], std::move(bytes), size)) {
      const std::string detail = std::string("Failed to load ") + kFontFiles[n];
      // If RenderFatal returns, the loop stops here and the later fonts stay unloaded.
      RenderFatal(nullptr, detail.c_str(), "GameClient\\gfont\\font", __LINE__);
      return;
    }
  }
}

void FreeAll() {}

void Reset() {
  // Dropping the State frees every font's bytes and the glyph rows with them; current becomes
  // null, so Select is needed again.
  g = State{};
}

bool LoadFromBytes(int32_t n, std::unique_ptr<uint8_t[]> bytes, int32_t size) {
  if (n < 0 || n >= kFontCount) return false;
  return parseFont(g.fonts[n], std::move(bytes), size);
}

bool Select(int32_t n) {
  if (n < 0 || n >= kFontCount || !g.fonts[n].data) return false;
  g.current = &g.fonts[n];
  // A line is the height plus a quarter of it, rounded down: height 12 gives 15.
  g.lineAdvance = g.current->height + g.current->height / 4;
  g.gap = 1;
  return true;
}

void SetTarget(void* buffer, int32_t width, int32_t height, int32_t pitch, int32_t bytesPerPixel) {
  g.target = static_cast<uint8_t*>(buffer);
  g.width = width;
  g.height = height;
  g.pitch = pitch;
  // Any depth other than 2 is treated as 8-bit.
  g.bytesPerPixel = bytesPerPixel == 2 ? 2 : 1;
  g.leftMargin = 0;
}

void SetStyle(uint32_t styleBits, uint32_t underlineColour) {
  g.style = styleBits;
  g.underlineColour = underlineColour;
}

void DrawText(const char* text, int32_t x, int32_t y, uint32_t colour) {
  // Colour and cursor are stored even when nothing can be drawn.
  g.colour = colour;
  g.cursorX = x;
  g.cursorY = y;
  if (!text || !g.current || !g.target || g.width <= 0 || g.height <= 0) return;
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  if (g.bytesPerPixel == 2) {
    drawString<2>(s);
  } else {
    drawString<1>(s);
  }
}

int32_t TextWidth(const char* text) {
  if (!text || !g.current) return 0;
  int32_t w = 0;
  bool any = false;
  for (const auto* s = reinterpret_cast<const uint8_t*>(text); *s; ++s) {
    // Control bytes add no width here, unlike DrawText, which stops or starts a new line at them.
    if (*s < 32) continue;
    any = true;
    if (*s == 32) {
      w += 3 * g.gap;
    } else {
      const Glyph& gl = g.current->glyphs[*s];
      // A character without a glyph still counts one gap.
      w += (gl.rows ? gl.width : 0) + g.gap;
    }
  }
  // The trailing gap is dropped: glyphs 4 and 5 wide with gap 1 give 4 + 1 + 5 = 10.
  return any ? w - g.gap : 0;
}

bool TruncateToWidth(char* text, int32_t width) {
  if (!text || TextWidth(text) < width) return false;
  // Each pass removes one byte and measures the whole string again; it stops at the empty string
  // even if width is 0 or less.
  for (size_t n = std::strlen(text); n > 0 && TextWidth(text) >= width;) text[--n] = 0;
  return true;
}

int32_t LineHeight() {
  return g.lineAdvance;
}

int32_t Height() {
  return g.current ? g.current->height : 0;
}

const uint8_t* BuiltinGlyph(int32_t c) {
  // Rows of kBuiltin start at code 32.
  return c >= 32 && c <= 126 ? kBuiltin[c - 32] : nullptr;
}

}  // namespace GFont
