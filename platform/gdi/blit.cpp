/*
 * Implements device-context blits. bitBlt copies a rectangle one to one, stretchBlt scales by
 * sampling, and getDIBits reads a bitmap out into a caller buffer in a requested DIB layout. The
 * copying goes through copyMapped, which walks destination rows and columns using maps of source
 * indices where -1 means leave the pixel alone. Per pixel it uses a Converter, which picks a plain
 * copy, a lookup table or conversion through 0x00RRGGBB. When the two surfaces share memory, the
 * source is copied first. Blits onto a window DC then present the touched rectangle.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"

namespace platform {

namespace {

// Moves pixels from one layout to another: a plain copy when they agree, a
// table of destination pixels when the source is indexed, else through
// 0x00RRGGBB.
class Converter {
 public:
  // For an indexed source the table has 2^bits entries. Each entry is a destination index (the
  // same index when the colour matches, else the nearest one) or a destination pixel word. Equal
  // indexed layouts whose indices all map to themselves become a copy.
  Converter(const Surface& src, const Surface& dst)
      : src_(src), dst_(dst), srcCodec_(src.format), dstCodec_(dst.format) {
    const bool si = src.format.indexed(), di = dst.format.indexed();
    if (si) {
      mode_ = Mode::Table;
      bool identity = di && src.format.bits == dst.format.bits;
      const int n = 1 << src.format.bits;
      for (int i = 0; i < n; ++i) {
        const uint32_t rgb = srcColor(uint32_t(i));
        if (di) {
          int index = i;
          if (i >= dst.colorCount || dst.colors[i] != rgb) index = nearestDst(rgb);
          table_[i] = uint32_t(index);
          identity = identity && index == i;
        } else {
          table_[i] = dstCodec_.fromRgb(rgb);
        }
      }
      if (identity) mode_ = Mode::Copy;
    } else if (!di && src.format == dst.format) {
      mode_ = Mode::Copy;
    }
  }

  bool tableMode() const { return mode_ == Mode::Table; }
  const uint32_t* table() const { return table_; }
  // Sub-byte layouts cannot be copied with memcpy at arbitrary x, so only layouts of 8 bits or
  // more qualify.
  bool plainCopy() const { return mode_ == Mode::Copy && src_.format.bits >= 8; }

  uint32_t convert(uint32_t raw) {
    switch (mode_) {
      case Mode::Copy:
        return raw;
      case Mode::Table:
        // Indexed sources have at most 8 bits, so the mask keeps the lookup inside the 256
        // entries.
        return table_[raw & 0xFF];
      case Mode::General:
        break;
    }
    // For example, 16-bit to 32-bit goes through toRgb and then fromRgb, and indexed sources use
    // their colour table.
    const uint32_t rgb = src_.format.indexed() ? srcColor(raw) : srcCodec_.toRgb(raw);
    return dst_.format.indexed() ? uint32_t(nearestDst(rgb)) : dstCodec_.fromRgb(rgb);
  }

 private:
  enum class Mode { Copy, Table, General };

  uint32_t srcColor(uint32_t index) const {
    // Indices past the colour table read as black.
    return int(index) < src_.colorCount ? src_.colors[index] : 0;
  }

  // Results are cached per colour, so repeated colours search the table once. An empty destination
  // table gives index 0.
  int nearestDst(uint32_t rgb) {
    auto it = nearest_.find(rgb);
    if (it != nearest_.end()) return it->second;
    const int index =
        dst_.colorCount ? nearestColorIndex({dst_.colors, size_t(dst_.colorCount)}, rgb) : 0;
    nearest_.emplace(rgb, index);
    return index;
  }

  const Surface& src_;
  const Surface& dst_;
  PixelCodec srcCodec_;
  PixelCodec dstCodec_;
  Mode mode_ = Mode::General;
  uint32_t table_[256] = {};
  std::unordered_map<uint32_t, int> nearest_;
};

// A copy of the rows a blit reads, for blits within one surface.
struct RowCopy {
  std::vector<uint8_t> bytes;
  Surface view;
};

// Overlap test of two half-open byte ranges, each covering pitch * height bytes.
bool sameMemory(const Surface& a, const Surface& b) {
  const uint8_t* a0 = a.bits;
  const uint8_t* a1 = a.bits + a.pitch * size_t(a.height);
  const uint8_t* b0 = b.bits;
  const uint8_t* b1 = b.bits + b.pitch * size_t(b.height);
  return a0 < b1 && b0 < a1;
}

// The returned view points into copy.bytes and is valid only while copy lives.
Surface detach(const Surface& s, RowCopy& copy) {
  copy.bytes.assign(s.bits, s.bits + s.pitch * size_t(s.height));
  copy.view = s;
  copy.view.bits = copy.bytes.data();
  return copy.view;
}

void showIfScreen(Dc dst, const Rect& r) {
  // Only window DCs reach the screen, and empty rectangles are skipped.
  if (dst->kind == DcKind::Window && r.left < r.right && r.top < r.bottom)
    presentDisplayRects(std::span(&r, 1));
}

// Copies dst rows [y0, y1) and columns [x0, x1), reading the source column
// and row that `cols` and `rows` give for each (indexed from x0 and y0).
void copyMapped(const Surface& src, const Surface& dst, const std::vector<int>& cols,
                const std::vector<int>& rows, int x0, int y0) {
  Converter conv(src, dst);
  const int sb = src.format.bits, db = dst.format.bits;
  // Table entries are already 32-bit destination words, so each pixel is one lookup and a 4-byte
  // store.
  if (sb == 8 && db == 32 && conv.tableMode()) {
    // An 8-bit picture on a true-colour screen: the common windowed case.
    const uint32_t* table = conv.table();
    for (size_t j = 0; j < rows.size(); ++j) {
      // A row of -1 lies outside the source, so that destination row keeps its pixels.
      if (rows[j] < 0) continue;
      const uint8_t* srow = src.row(rows[j]);
      uint8_t* drow = dst.row(y0 + int(j)) + size_t(x0) * 4;
      for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] >= 0) std::memcpy(drow + 4 * i, &table[srow[cols[i]]], 4);
    }
    return;
  }
  for (size_t j = 0; j < rows.size(); ++j) {
    if (rows[j] < 0) continue;
    const uint8_t* srow = src.row(rows[j]);
    uint8_t* drow = dst.row(y0 + int(j));
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i] < 0) continue;
      writeRawPixel(drow, x0 + int(i), db, conv.convert(readRawPixel(srow, cols[i], sb)));
    }
  }
}

}  // namespace

bool bitBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY) {
  // Dead DCs fail; an empty size succeeds and draws nothing.
  if (!liveDc(dst) || !liveDc(src)) return false;
  Surface s, d;
  if (!surfaceOf(src, s) || !surfaceOf(dst, d)) return false;
  if (width <= 0 || height <= 0) return true;
  // Destination pixels whose source and destination both exist.
  const int64_t dx = int64_t(x) - srcX, dy = int64_t(y) - srcY;
  const int64_t x0 = std::max({int64_t(x), int64_t(0), dx});
  const int64_t x1 = std::min({int64_t(x) + width, int64_t(d.width), dx + s.width});
  const int64_t y0 = std::max({int64_t(y), int64_t(0), dy});
  const int64_t y1 = std::min({int64_t(y) + height, int64_t(d.height), dy + s.height});
  if (x0 >= x1 || y0 >= y1) return true;
  RowCopy copy;
  // Detaching before the Converter is built makes it read the copy, so overlapping rows are never
  // read after being overwritten.
  if (sameMemory(s, d)) s = detach(s, copy);
  Converter conv(s, d);
  const int n = int(x1 - x0);
  const int sx0 = int(x0 - dx);
  if (conv.plainCopy()) {
    const size_t bpp = size_t(d.format.bits / 8);
    // A plain copy means both sides share one layout, so the destination's bytes per pixel serve
    // both.
    for (int64_t yy = y0; yy < y1; ++yy)
      std::memcpy(d.row(int(yy)) + size_t(x0) * bpp, s.row(int(yy - dy)) + size_t(sx0) * bpp,
                  size_t(n) * bpp);
  } else {
    std::vector<int> cols(static_cast<size_t>(n)), rows(static_cast<size_t>(y1 - y0));
    for (int i = 0; i < n; ++i) cols[size_t(i)] = sx0 + i;
    for (size_t j = 0; j < rows.size(); ++j) rows[j] = int(y0 - dy) + int(j);
    copyMapped(s, d, cols, rows, int(x0), int(y0));
  }
  showIfScreen(dst, {int(x0), int(y0), int(x1), int(y1)});
  return true;
}

int setStretchBltMode(Dc dc, int mode) {
  // Accepts modes 1..4 and returns the previous mode, or 0 when refused.
  if (!liveDc(dc) || mode < 1 || mode > 4) return 0;
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

bool stretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                int srcWidth, int srcHeight) {
  // Only COLORONCOLOR stretching is done; other modes return false.
  if (!liveDc(dst) || !liveDc(src) || dst->stretchMode != COLORONCOLOR) return false;
  Surface s, d;
  if (!surfaceOf(src, s) || !surfaceOf(dst, d)) return false;
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return true;
  // Only the destination is clipped here; source pixels outside the surface become -1 in the maps.
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + width, d.width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + height, d.height);
  if (x0 >= x1 || y0 >= y1) return true;
  // Each destination pixel takes the source pixel under its centre.
  auto pick = [](int64_t i, int64_t size, int64_t srcSize, int64_t origin, int limit) {
    // Maps the centre of destination pixel i into the source. 4 pixels from 2 give 0, 0, 1, 1; 2
    // pixels from 5 give 1 and 3.
    const int64_t v = origin + (2 * i + 1) * srcSize / (2 * size);
    return v >= 0 && v < limit ? int(v) : -1;
  };
  std::vector<int> cols(static_cast<size_t>(x1 - x0)), rows(static_cast<size_t>(y1 - y0));
  for (size_t i = 0; i < cols.size(); ++i)
    cols[i] = pick(x0 - x + int64_t(i), width, srcWidth, srcX, s.width);
  for (size_t j = 0; j < rows.size(); ++j)
    rows[j] = pick(y0 - y + int64_t(j), height, srcHeight, srcY, s.height);
  RowCopy copy;
  if (sameMemory(s, d)) s = detach(s, copy);
  copyMapped(s, d, cols, rows, int(x0), int(y0));
  showIfScreen(dst, {int(x0), int(y0), int(x1), int(y1)});
  return true;
}

int getDIBits(Dc dc, Bitmap bitmap, int start, int lines, void* bits, BitmapInfo& info,
              uint32_t usage) {
  // Only DIB_RGB_COLORS is supported.
  if (!liveDc(dc) || !liveBitmap(bitmap) || usage != DIB_RGB_COLORS) return 0;
  const BitmapObject& b = *bitmap;
  const PixelFormat& f = b.format;
  // With no buffer, the header is filled only when bitCount is 0; then the colour table or channel
  // masks are reported and 1 is returned.
  if (!bits) {
    BitmapInfoHeader& h = info.header;
    if (h.bitCount == 0) {
      h.size = 40;
      h.width = b.width;
      h.height = b.height;
      h.planes = 1;
      h.bitCount = uint16_t(f.bits);
      h.compression = (f.bits == 16 || f.bits == 32) ? BI_BITFIELDS : BI_RGB;
      h.sizeImage = uint32_t(paddedRowBytes(b.width, f.bits) * size_t(b.height));
      h.clrUsed = 0;
    }
    if (f.indexed()) {
      // Table entries are stored blue, green, red, then a zero byte.
      for (int i = 0; i < b.colorCount; ++i)
        info.colors[i] = {uint8_t(b.colors[i]), uint8_t(b.colors[i] >> 8),
                          uint8_t(b.colors[i] >> 16), 0};
    } else if (h.compression == BI_BITFIELDS) {
      info.masks[0] = f.redMask;
      info.masks[1] = f.greenMask;
      info.masks[2] = f.blueMask;
    }
    return 1;
  }
  const PixelFormat want = dibFormat(info);
  // Indexed output from a non-indexed bitmap is refused, as are a negative start and fewer than
  // one line.
  if (!want.bits || (want.indexed() && !f.indexed()) || start < 0 || lines < 1) return 0;
  const int imageHeight = info.header.height < 0 ? -info.header.height : info.header.height;
  // Only rows that both the requested image and the bitmap have are copied; n is the count
  // returned.
  const int height = std::min(imageHeight, b.height);
  if (start >= height) return 0;
  const int n = std::min(lines, height - start);
  const bool bottomUp = info.header.height > 0;
  if (want.indexed()) {
    for (int i = 0; i < b.colorCount && i < 256; ++i)
      info.colors[i] = {uint8_t(b.colors[i]), uint8_t(b.colors[i] >> 8), uint8_t(b.colors[i] >> 16),
                        0};
  }
  Surface s{const_cast<uint8_t*>(b.storage.data()),
            b.width,
            b.height,
            b.pitch,
            b.bottomUp,
            f,
            b.colors,
            b.colorCount};
  Surface d;
  d.bits = static_cast<uint8_t*>(bits);
  // Width is limited to the narrower of the request and the bitmap.
  d.width = std::min(info.header.width, b.width);
  d.height = n;
  d.pitch = dibRowBytes(info.header);
  d.bottomUp = bottomUp;
  d.format = want;
  d.colors = b.colors;
  d.colorCount = want.indexed() ? b.colorCount : 0;
  // Scan line k of a bottom-up image is row height - 1 - k from the top.
  const int firstRow = bottomUp ? b.height - start - n : start;
  std::vector<int> cols(static_cast<size_t>(d.width)), rows(static_cast<size_t>(n));
  for (size_t i = 0; i < cols.size(); ++i) cols[i] = int(i);
  for (int j = 0; j < n; ++j) rows[size_t(j)] = firstRow + j;
  copyMapped(s, d, cols, rows, 0, 0);
  return n;
}

}  // namespace platform
