/*
 * Draws, encodes, inspects and recolours run-length sprites held in sprite sets. Each reader finds
 * a sprite record through the set's offset table at byte 8 and reads the record's rectangle. It
 * then walks the record's rows with walkRows, which decodes the control bytes and passes each
 * drawn run to a callback; drawing, in-place translation and bounds are all such callbacks.
 * RleSpriteEncode writes the same row format that walkRows reads. The translation table is
 * file-wide state shared by translated drawing and RleSpriteTranslate, so RleSetTranslation has to
 * come first.
 */
#include "client/render/kit/rle_sprite.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Set only by RleSetTranslation. Static storage starts it all zero, so a translated draw made
// before any set writes index 0 for every pixel.
uint8_t gTranslation[256];

// Little-endian 32-bit read, independent of host byte order and alignment; wr below is its
// inverse.
uint32_t rd(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t rdi(const uint8_t* p) {
  return static_cast<int32_t>(rd(p));
}
void wr(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

struct SpriteRect {
  int32_t left, top, right, bottom;
};
// Bytes 8 to 23 of a sprite record, after the two user words.
SpriteRect rectOf(const uint8_t* s) {
  return {rdi(s + 8), rdi(s + 12), rdi(s + 16), rdi(s + 20)};
}

// Walks the rows of a sprite record: fn(row, column, pixel byte pointer,
// count, repeat) for every drawn run, columns relative to the left edge.
template <typename Fn>
void walkRows(const uint8_t* s, Fn fn) {
  const SpriteRect r = rectOf(s);
  const uint8_t* p = s + kRleSpriteHeader;
  // One control sequence per row, bottom - top + 1 rows; an empty rectangle (bottom < top) yields
  // none, and each row is read until its 0 byte.
  for (int32_t row = 0; row <= r.bottom - r.top; ++row) {
    int32_t col = 0;
    for (;;) {
      const uint8_t c = *p++;
      const int n = c >> 1;
      // n is taken before the checks: 0 ends the row and 1 is the skip token with no run of its
      // own, so only c >= 2 reaches the run branches.
      if (c == 0) break;
      if (c == 1) {
        col += *p++;
      } else if (c & 1) {
        fn(row, col, p, n, false);
        p += n;
        col += n;
      } else {
        fn(row, col, p, n, true);
        // A repeat run stores its byte once, so the pointer advances one byte whatever n is.
        ++p;
        col += n;
      }
    }
  }
}

// Translate chooses at compile time between the raw byte and gTranslation; both entry points share
// the clip, origin and clipping logic.
template <bool Translate>
int32_t draw(const RasterView& view, const uint8_t* set, int32_t index, int32_t x, int32_t y) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  const uint8_t* s = rleSpriteRecord(set, index);
  const SpriteRect r = rectOf(s);
  if (r.right < r.left || r.bottom < r.top) return kRasterEmptyRect;
  // Bitmap position of the rectangle's top-left cell, computed in 64 bits so that view offsets,
  // positions and rectangle values cannot overflow before the clip compare. Example: x0 10, x 5,
  // left -3 gives ox 12.
  const int64_t ox = int64_t{view.x0} + x + r.left, oy = int64_t{view.y0} + y + r.top;
  const int64_t ex = ox + (int64_t{r.right} - r.left), ey = oy + (int64_t{r.bottom} - r.top);
  if (ex < c.left || ox > c.right || ey < c.top || oy > c.bottom) return kRasterOutside;
  // When the whole rectangle lies inside the clip, the per-run checks below are skipped.
  const bool inside = ox >= c.left && ex <= c.right && oy >= c.top && ey <= c.bottom;
  const RasterBitmap& bm = *view.bitmap;
  const size_t stride = size_t(bm.maxX) + 1;
  walkRows(s, [&](int32_t row, int32_t col, const uint8_t* px, int n, bool repeat) {
    const int64_t by = oy + row;
    int64_t bx = ox + col;
    int skip = 0;
    if (!inside) {
      if (by < c.top || by > c.bottom) return;
      // Clips one run: skip its cells left of the clip and cut n at the right edge. Example: clip
      // 0..99, bx -2, n 5: skip 2, n stays 5, so cells 2..4 land on columns 0..2; with bx 98, n
      // becomes 2. A run wholly to the right gets n <= 0 and writes nothing.
      if (bx < c.left) skip = int(std::min<int64_t>(c.left - bx, n));
      n = int(std::min<int64_t>(n, c.right - bx + 1));
    }
    uint8_t* out = bm.pixels + size_t(by) * stride;
    for (int i = skip; i < n; ++i) {
      const uint8_t v = repeat ? px[0] : px[i];
      out[bx + i] = Translate ? gTranslation[v] : v;
    }
  });
  return 0;
}

}  // namespace

// Each sprite has 8 bytes in the table from byte 8: the sprite record offset, then the palette
// record offset.
const uint8_t* rleSpriteRecord(const uint8_t* set, int32_t index) {
  return set + rd(set + 8 + 8 * size_t(index));
}

int32_t RleSpriteDraw(const RasterView& view, const uint8_t* set, int32_t index, int32_t x,
                      int32_t y) {
  return draw<false>(view, set, index, x, y);
}

int32_t RleSpriteDrawTranslated(const RasterView& view, const uint8_t* set, int32_t index,
                                int32_t x, int32_t y) {
  return draw<true>(view, set, index, x, y);
}

void RleSetTranslation(const uint8_t table[256]) {
  std::memcpy(gTranslation, table, 256);
}

void rleTranslationTable(uint8_t out[256]) {
  std::memcpy(out, gTranslation, 256);
}

void RleSpriteTranslate(uint8_t* set, int32_t index) {
  // Same lookup as rleSpriteRecord but writable. A repeat run has one stored byte, so it is
  // translated once, and skip counts never reach the callback and stay unchanged.
  uint8_t* s = set + rd(set + 8 + 8 * size_t(index));
  walkRows(s, [&](int32_t, int32_t, const uint8_t* px, int n, bool repeat) {
    uint8_t* w = const_cast<uint8_t*>(px);
    for (int i = 0; i < (repeat ? 1 : n); ++i) w[i] = gTranslation[w[i]];
  });
}

void RleSpriteBounds(const uint8_t* set, int32_t index, int32_t x, int32_t y, int32_t flags,
                     int32_t rect[4]) {
  const uint8_t* s = rleSpriteRecord(set, index);
  const SpriteRect r = rectOf(s);
  int32_t l = INT32_MAX, rr = INT32_MIN, t = INT32_MAX, b = INT32_MIN;
  // Only drawn runs count, so skip tokens widen nothing; rr ends one past the last drawn column.
  walkRows(s, [&](int32_t row, int32_t col, const uint8_t*, int n, bool) {
    l = std::min(l, col);
    rr = std::max(rr, col + n);
    t = std::min(t, row);
    b = std::max(b, row);
  });
  // No drawn run at all, including a sprite with no rows, leaves t at its start value.
  if (t == INT32_MAX) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    return;
  }
  rect[0] = x + r.left + l;
  rect[2] = x + r.left + rr;
  rect[1] = y + r.top + t;
  rect[3] = y + r.top + b;
  // Mirroring swaps the edges: with x 10 and left/right 12/15, the result is 5/8.
  if (flags & 1) {
    const int32_t nl = 2 * x - rect[2], nr = 2 * x - rect[0];
    rect[0] = nl;
    rect[2] = nr;
  }
  if (flags & 2) {
    const int32_t nt = 2 * y - rect[3], nb = 2 * y - rect[1];
    rect[1] = nt;
    rect[3] = nb;
  }
}

int32_t RleSpriteEncode(const RasterView& view, uint8_t key, int32_t hotX, int32_t hotY,
                        uint8_t* out) {
  RasterClip c;
  if (int32_t e = rasterClipOf(view, &c)) return e;
  const RasterBitmap& bm = *view.bitmap;
  const size_t stride = size_t(bm.maxX) + 1;
  auto at = [&](int32_t x, int32_t y) { return bm.pixels[size_t(y) * stride + size_t(x)]; };
  // First pass finds the bounding box, in bitmap coordinates, of clip pixels that differ from key;
  // only this box is encoded.
  int32_t l = INT32_MAX, r = INT32_MIN, t = INT32_MAX, b = INT32_MIN;
  for (int32_t y = c.top; y <= c.bottom; ++y)
    for (int32_t x = c.left; x <= c.right; ++x)
      if (at(x, y) != key) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
  std::vector<uint8_t> rec(kRleSpriteHeader);
  // Word 0 packs the view's own extents minus one, not those of the clip or the box; word 1 packs
  // the hot point.
  wr(rec.data(), uint32_t(view.x1 - view.x0) << 16 | (uint32_t(view.y1 - view.y0) & 0xFFFF));
  wr(rec.data() + 4, uint32_t(hotX) << 16 | (uint32_t(hotY) & 0xFFFF));
  if (l == INT32_MAX) {
    // Nothing but key: an empty rectangle and no rows.
    wr(rec.data() + 8, 0);
    wr(rec.data() + 12, 0);
    wr(rec.data() + 16, uint32_t(-1));
    wr(rec.data() + 20, uint32_t(-1));
  } else {
    // The rectangle is stored relative to the hot point in view coordinates, so drawing at (hotX,
    // hotY) in the same view puts each pixel back where it was.
    const int32_t vl = l - view.x0 - hotX, vt = t - view.y0 - hotY;
    wr(rec.data() + 8, uint32_t(vl));
    wr(rec.data() + 12, uint32_t(vt));
    wr(rec.data() + 16, uint32_t(vl + (r - l)));
    wr(rec.data() + 20, uint32_t(vt + (b - t)));
    for (int32_t y = t; y <= b; ++y) {
      int32_t x = l;
      bool segmentStart = true;  // at the row start or after a skip or repeat run
      std::vector<uint8_t> literal;
      // Literals are emitted in chunks of at most 127 bytes, so the control byte 2n + 1 stays
      // within 255.
      auto flushLiteral = [&] {
        for (size_t i = 0; i < literal.size(); i += 127) {
          const size_t n = std::min<size_t>(127, literal.size() - i);
          rec.push_back(uint8_t(2 * n + 1));
          rec.insert(rec.end(), literal.begin() + long(i), literal.begin() + long(i + n));
        }
        literal.clear();
      };
      // Example row K A A B C C C with key K gives (1,1) (4,A) (3,B) (6,C) 0.
      while (x <= r) {
        const uint8_t v = at(x, y);
        int32_t run = 1;
        while (x + run <= r && at(x + run, y) == v) ++run;
        // Key pixels inside the box become skip tokens of at most 255 each, including those that
        // trail a row up to the box's right edge; a key run of 300 gives (1,255)(1,45).
        if (v == key) {
          flushLiteral();
          for (int32_t left = run; left > 0; left -= 255) {
            rec.push_back(1);
            rec.push_back(uint8_t(std::min(left, 255)));
          }
          segmentStart = true;
        } else if (run >= 3 || (run >= 2 && segmentStart && literal.empty())) {
          // Runs of 3 or more, or of 2 at a segment start (2 bytes as a repeat against 3 as a new
          // literal), become repeat tokens in chunks of at most 127.
          flushLiteral();
          for (int32_t left = run; left > 0; left -= 127) {
            rec.push_back(uint8_t(2 * std::min(left, 127)));
            rec.push_back(v);
          }
          segmentStart = true;
        } else {
          literal.insert(literal.end(), size_t(run), v);
          segmentStart = false;
        }
        x += run;
      }
      flushLiteral();
      rec.push_back(0);
    }
  }
  // The record is built in full first, so a null out can measure; out must hold the returned size.
  if (out) std::memcpy(out, rec.data(), rec.size());
  return int32_t(rec.size());
}

int32_t RleSpriteCount(const uint8_t* set) {
  return rdi(set + 4);
}
int32_t RleSpriteUserWord0(const uint8_t* set, int32_t index) {
  return rdi(rleSpriteRecord(set, index));
}
int32_t RleSpriteUserWord1(const uint8_t* set, int32_t index) {
  return rdi(rleSpriteRecord(set, index) + 4);
}
int32_t RleSpriteSize(const uint8_t* set, int32_t index) {
  const SpriteRect r = rectOf(rleSpriteRecord(set, index));
  // An empty sprite (right = left - 1, bottom = top - 1) gives 0 in both halves.
  return int32_t(uint32_t(r.right - r.left + 1) << 16 | (uint32_t(r.bottom - r.top + 1) & 0xFFFF));
}
int32_t RleSpriteOrigin(const uint8_t* set, int32_t index) {
  const SpriteRect r = rectOf(rleSpriteRecord(set, index));
  return int32_t(uint32_t(r.left) << 16 | (uint32_t(r.top) & 0xFFFF));
}

// Palette offsets sit 4 bytes after each sprite offset; 0 means the sprite has no palette and is
// returned as null.
static const uint8_t* paletteRecord(const uint8_t* set, int32_t index) {
  const uint32_t off = rd(set + 12 + 8 * size_t(index));
  return off ? set + off : nullptr;
}

void RleSpriteApplyPalette(const uint8_t* set, int32_t index, uint8_t palette[768]) {
  const uint8_t* p = paletteRecord(set, index);
  if (!p) return;
  const int32_t n = rdi(p);
  for (int32_t i = 0; i < n; ++i) {
    // Each 4-byte entry is index, red, green, blue; only the listed palette slots change.
    const uint8_t* e = p + 4 + 4 * size_t(i);
    std::memcpy(palette + 3 * size_t(e[0]), e + 1, 3);
  }
}

int32_t RleSpriteGetPaletteWords(const uint8_t* set, int32_t index, uint32_t* words) {
  const uint8_t* p = paletteRecord(set, index);
  if (!p) return 0;
  const int32_t n = rdi(p);
  // Read as little-endian words, so the index is the low byte; words must hold the entry count.
  for (int32_t i = 0; i < n; ++i) words[i] = rd(p + 4 + 4 * size_t(i));
  return n;
}

int32_t RleSpritePutPaletteWords(uint8_t* set, int32_t index, const uint32_t* words) {
  uint8_t* p = const_cast<uint8_t*>(paletteRecord(set, index));
  if (!p) return 0;
  const int32_t n = rdi(p);
  for (int32_t i = 0; i < n; ++i) wr(p + 4 + 4 * size_t(i), words[i]);
  return n;
}

// Distinctness is by offset, not content: identical records at two offsets count twice, and for
// palettes offset 0 (none) counts as one value. first receives the first index of each offset in
// index order; the search is linear per sprite.
static int32_t unique(const uint8_t* set, int32_t* first, size_t field) {
  const int32_t count = RleSpriteCount(set);
  std::vector<uint32_t> seen;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t off = rd(set + 8 + field + 8 * size_t(i));
    if (std::find(seen.begin(), seen.end(), off) != seen.end()) continue;
    if (first) first[seen.size()] = i;
    seen.push_back(off);
  }
  return int32_t(seen.size());
}

int32_t RleSpriteUniqueImages(const uint8_t* set, int32_t* firstIndices) {
  return unique(set, firstIndices, 0);
}
int32_t RleSpriteUniquePalettes(const uint8_t* set, int32_t* firstIndices) {
  return unique(set, firstIndices, 4);
}
