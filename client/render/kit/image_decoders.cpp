/*
 * Decodes LBM (IFF), PCX and GIF images into 8-bit rows written through RasterPutRow, with a size
 * reader and a palette reader for each format. The size readers and decoders clear gFault first,
 * and a failure stores a fixed message there for ImageDecodeFault. A decoder returns -1 when the
 * view or header cannot be used; past that point it returns its format's value (the LBM
 * transparent index, the GIF background index, 0 for PCX) even when the data fails partway and a
 * fault is set. Palettes come out with every byte shifted right by two. GifDecode keeps its string
 * table and buffers in static storage that every call shares.
 */
#include "client/render/kit/image_decoders.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The last failure text; null while the last size read or decode recorded none.
const char* gFault = nullptr;

uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint16_t be16(const uint8_t* p) {
  return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Stores the message and returns -1, so a caller can return fault(...) directly or pair it with
// another value through the comma operator.
int32_t fault(const char* text) {
  gFault = text;
  return -1;
}

void copyPalette(const uint8_t* src, size_t bytes, uint8_t palette[768]) {
  // Only whole RGB triples, at most 256, are converted; palette entries past the source keep their
  // old values.
  bytes = std::min<size_t>(bytes, 768) / 3 * 3;
  for (size_t i = 0; i < bytes; ++i) palette[i] = uint8_t(src[i] >> 2);
}

// ------------------------------------------------------------------ LBM

// For each plane byte, its eight bits as the low bits of eight pixel bytes,
// the leftmost pixel in the lowest byte.
const uint64_t* spreadTable() {
  // Built once, on first use.
  static const auto table = [] {
    std::vector<uint64_t> t(256);
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k)
        if (b & (0x80 >> k)) t[size_t(b)] |= uint64_t{1} << (8 * k);
    return t;
  }();
  return table.data();
}

struct LbmHeader {
  uint16_t width, height;
  uint8_t planes, masking, compression, transparent;
};

bool lbmHeader(ImageBytes file, LbmHeader* h) {
  const uint8_t* end;
  const uint8_t* d = IffFindChunk("BMHD", file, &end);
  if (!d) return fault("LBM file has no BMHD chunk"), false;
  if (end - d < 14) return fault("LBM BMHD chunk is cut short"), false;
  *h = LbmHeader{be16(d), be16(d + 2), d[8], d[9], d[10], d[13]};
  return true;
}

// ------------------------------------------------------------------ PCX

struct PcxHeader {
  int32_t width, height, bytesPerLine;
};

bool pcxHeader(ImageBytes f, PcxHeader* h) {
  if (f.size() < 128 + 768) return fault("PCX file is shorter than its header and palette"), false;
  const uint16_t x0 = le16(&f[4]), y0 = le16(&f[6]), x1 = le16(&f[8]), y1 = le16(&f[10]);
  // The window is inclusive: x0 0 and x1 319 give a width of 320.
  if (x1 < x0 || y1 < y0) return fault("PCX window is empty"), false;
  h->width = uint16_t(x1 - x0 + 1);
  h->height = uint16_t(y1 - y0 + 1);
  h->bytesPerLine = le16(&f[66]);
  // Zero is refused, and so is anything above kDecoderMaxRow.
  if (h->bytesPerLine == 0 || h->bytesPerLine > kDecoderMaxRow)
    return fault("PCX bytes per line out of range"), false;
  return true;
}

// ------------------------------------------------------------------ GIF

struct GifHeader {
  size_t globalAt = 0, globalBytes = 0;
  size_t localAt = 0, localBytes = 0;
  size_t dataAt = 0;  // the LZW minimum code size byte
  uint16_t width = 0, height = 0;
  bool interlaced = false;
  uint8_t background = 0;
};

bool gifHeader(ImageBytes f, GifHeader* h) {
  if (f.size() < 13) return fault("GIF header is cut short"), false;
  h->background = f[11];
  size_t pos = 13;
  if (f[10] & 0x80) {
    h->globalAt = pos;
    // A size field k means 2^(k+1) entries of three bytes: k = 7 gives 768 bytes.
    h->globalBytes = 3u << ((f[10] & 7) + 1);
    pos += h->globalBytes;
    if (pos > f.size()) return fault("GIF colour table passes the end of the file"), false;
  }
  // Extension blocks before the image are skipped.
  while (pos < f.size() && f[pos] == 0x21) {
    // Skips the 0x21 introducer and the label byte, then each sub-block until one of length zero.
    pos += 2;
    for (;;) {
      if (pos >= f.size()) return fault("GIF extension block passes the end of the file"), false;
      const uint8_t n = f[pos++];
      if (n == 0) break;
      pos += n;
    }
  }
  // The descriptor is 10 bytes from its 0x2C separator: width at +5, height at +7, flags at +9.
  if (pos + 10 > f.size() || f[pos] != 0x2C) return fault("GIF has no image descriptor"), false;
  h->width = le16(&f[pos + 5]);
  h->height = le16(&f[pos + 7]);
  const uint8_t flags = f[pos + 9];
  h->interlaced = (flags & 0x40) != 0;
  pos += 10;
  if (flags & 0x80) {
    h->localAt = pos;
    h->localBytes = 3u << ((flags & 7) + 1);
    pos += h->localBytes;
    if (pos > f.size()) return fault("GIF colour table passes the end of the file"), false;
  }
  if (pos >= f.size()) return fault("GIF image data is missing"), false;
  h->dataAt = pos;
  return true;
}

}  // namespace

const char* ImageDecodeFault() {
  return gFault;
}

const uint8_t* IffFindChunk(const char id[4], ImageBytes file, const uint8_t** dataEnd) {
  // The first 12 bytes, the FORM header, are passed over unread.
  size_t pos = 12;
  while (pos < file.size()) {
    while (pos < file.size() && file[pos] == 0) ++pos;  // pad bytes
    // A chunk header needs 8 bytes: four for the id and four for the big-endian length.
    if (file.size() - pos < 8) break;
    const uint32_t length = be32(&file[pos + 4]);
    if (std::memcmp(&file[pos], id, 4) == 0) {
      const uint8_t* data = file.data() + pos + 8;
      if (dataEnd) {
        const size_t left = file.size() - pos - 8;
        *dataEnd = data + std::min<size_t>(length, left);
      }
      return data;
    }
    // A non-matching chunk longer than the rest of the file ends the search.
    if (length > file.size() - pos - 8) break;
    // A chunk of odd length is followed by one pad byte.
    pos += 8 + size_t(length) + (length & 1);
  }
  return nullptr;
}

uint32_t LbmGetSize(ImageBytes file) {
  gFault = nullptr;
  LbmHeader h;
  if (!lbmHeader(file, &h)) return 0;
  // Width in the high 16 bits and height in the low; 0 when the header cannot be read.
  return uint32_t(h.width) << 16 | h.height;
}

void LbmGetPalette(ImageBytes file, uint8_t palette[768]) {
  const uint8_t* end;
  if (const uint8_t* d = IffFindChunk("CMAP", file, &end)) copyPalette(d, size_t(end - d), palette);
}

int32_t LbmDecode(const RasterView& view, ImageBytes file) {
  gFault = nullptr;
  RasterClip clip;
  if (rasterClipOf(view, &clip)) return fault("LBM target view is empty");
  if (file.size() < 12) return fault("LBM header is cut short");
  LbmHeader h;
  if (!lbmHeader(file, &h)) return -1;
  // A masking value of 1 returns the transparent index without writing any row.
  if (h.masking == 1) return h.transparent;  // a mask plane: not decoded
  // FORM type ILBM is planar; any other type is read as one byte per pixel.
  const bool planar = std::memcmp(&file[8], "ILBM", 4) == 0;
  if (h.width > kLbmMaxRowPixels) return fault("LBM rows are too wide");
  // Each plane row is padded to an even byte count: width 20 needs 3 bytes, rounded up to 4.
  const int32_t planeRow = ((h.width + 7) / 8 + 1) & ~1;
  int32_t planes = 8;
  if (planar) {
    planes = h.planes;
    if (planes < 1 || planes > 8) return fault("LBM plane count is not 1 to 8");
  }
  // Chunky rows are even too: width 21 gives 22 bytes.
  const int32_t rowBytes = planar ? planes * planeRow : (h.width + 1) & ~1;
  if (rowBytes > kLbmMaxRowBytes) return fault("LBM rows are too wide");
  // Rows and pixels are cut to the view's size; rows beyond the image's height are never written.
  const int32_t rows = std::min<int64_t>(h.height, int64_t{view.y1} - view.y0 + 1) > 0
                           ? int32_t(std::min<int64_t>(h.height, int64_t{view.y1} - view.y0 + 1))
                           : 0;
  const int32_t pixels = int32_t(std::min<int64_t>(h.width, int64_t{view.x1} - view.x0 + 1));
  const uint8_t* body = IffFindChunk("BODY", file);
  if (!body) return fault("LBM file has no BODY chunk");
  const uint8_t* in = body;
  const uint8_t* end = file.data() + file.size();
  uint8_t* out = rasterRowScratch();
  // The raw row lies after room for one row of output pixels in the scratch buffer.
  uint8_t* raw = out + kLbmMaxRowPixels;
  for (int32_t y = 0; y < rows; ++y) {
    if (h.compression == 1) {
      int32_t n = 0;
      // ByteRun1: a byte below 128 copies that many plus one literal bytes, one above 128 repeats
      // the next byte 257 minus it times, and 128 does nothing.
      while (n < rowBytes) {
        // A short BODY sets the fault but still returns the transparent index; rows already
        // written stay in the view.
        if (in >= end) return fault("LBM BODY ends early"), h.transparent;
        const uint8_t c = *in++;
        // Runs are mostly short: plain loops beat library calls here.
        if (c < 128) {
          const int32_t count = c + 1;
          if (end - in < count) return fault("LBM BODY ends early"), h.transparent;
          if (count >= 16) {
            std::memcpy(raw + n, in, size_t(count));
          } else {
            for (int32_t k = 0; k < count; ++k) raw[n + k] = in[k];
          }
          in += count;
          n += count;
        } else if (c > 128) {
          if (in >= end) return fault("LBM BODY ends early"), h.transparent;
          const uint8_t v = *in++;
          const int32_t count = 257 - c;
          if (count >= 16) {
            std::memset(raw + n, v, size_t(count));
          } else {
            for (int32_t k = 0; k < count; ++k) raw[n + k] = v;
          }
          n += count;
        }
      }
    } else {
      // Uncompressed rows are copied whole, padding bytes included.
      if (end - in < rowBytes) return fault("LBM BODY ends early"), h.transparent;
      std::memcpy(raw, in, size_t(rowBytes));
      in += rowBytes;
    }
    if (!planar) {
      RasterPutRow(view, y, raw, pixels);
      continue;
    }
    // Eight pixels at a time: each plane byte spreads its bits over the
    // eight pixel bytes, shifted to the plane's bit.
    const uint64_t* spread = spreadTable();
    for (int32_t j = 0; j * 8 < pixels; ++j) {
      uint64_t v = 0;
      // Plane p's bit becomes bit p of every pixel byte: with planes 0 and 1 set for a pixel, that
      // pixel's byte is 3.
      for (int32_t p = 0; p < planes; ++p) v |= spread[raw[p * planeRow + j]] << p;
      // On little-endian hosts the packed word's bytes are already in pixel order.
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out + 8 * j, &v, 8);
      } else {
        for (int k = 0; k < 8; ++k) out[8 * j + k] = uint8_t(v >> (8 * k));
      }
    }
    RasterPutRow(view, y, out, pixels);
  }
  return h.transparent;
}

uint32_t PcxGetSize(ImageBytes file) {
  gFault = nullptr;
  PcxHeader h;
  if (!pcxHeader(file, &h)) return 0;
  return uint32_t(h.width) << 16 | uint32_t(h.height);
}

void PcxGetPalette(ImageBytes file, uint8_t palette[768]) {
  // The palette is taken from the last 768 bytes of the file.
  if (file.size() >= 768) copyPalette(file.data() + file.size() - 768, 768, palette);
}

int32_t PcxDecode(const RasterView& view, ImageBytes file) {
  gFault = nullptr;
  RasterClip clip;
  if (rasterClipOf(view, &clip)) return fault("PCX target view is empty");
  PcxHeader h;
  if (!pcxHeader(file, &h)) return -1;
  const uint8_t* in = file.data() + 128;
  const uint8_t* end = file.data() + file.size();
  uint8_t* row = rasterRowScratch();
  // Each row is written at the full bytesPerLine, which may be wider than the window width.
  for (int32_t y = 0; y < h.height; ++y) {
    int32_t n = 0;
    while (n < h.bytesPerLine) {
      // Running out of data returns 0 with the fault set; the earlier rows are already placed.
      if (in >= end) return fault("PCX image data ends early"), 0;
      const uint8_t b = *in++;
      // With the top two bits set, the low six bits (0 to 63) count repeats of the next byte; any
      // other byte is one pixel.
      if ((b & 0xC0) == 0xC0) {
        if (in >= end) return fault("PCX image data ends early"), 0;
        const int32_t count = b & 0x3F;
        std::memset(row + n, *in++, size_t(count));
        n += count;
      } else {
        row[n++] = b;
      }
    }
    RasterPutRow(view, y, row, h.bytesPerLine);
  }
  return 0;
}

uint32_t GifGetSize(ImageBytes file) {
  gFault = nullptr;
  GifHeader h;
  if (!gifHeader(file, &h)) return 0;
  return uint32_t(h.width) << 16 | h.height;
}

void GifGetPalette(ImageBytes file, uint8_t palette[768]) {
  GifHeader h;
  // gifHeader may set gFault; the caller's value is put back, so a palette read never changes the
  // fault.
  const char* saved = gFault;
  if (gifHeader(file, &h)) {
    if (h.globalBytes) copyPalette(&file[h.globalAt], h.globalBytes, palette);
    // The local table is copied over the global one, so where both exist the image's own colours
    // win.
    if (h.localBytes) copyPalette(&file[h.localAt], h.localBytes, palette);
  }
  gFault = saved;
}

namespace {

void gifInitTable(GifState* s, uint32_t clear) {
  for (uint32_t c = 0; c < clear; ++c) {
    // Root codes stand for single bytes with prefix 0xFFFF; every code past them gets prefix
    // 0xFFFE.
    s->first[c] = s->suffix[c] = uint8_t(c);
    s->prefix[c] = 0xFFFF;
  }
  std::fill(s->prefix + clear, s->prefix + 4096, uint16_t{0xFFFE});
  // The clear and end codes follow the roots; the first free code comes after them.
  s->nextFree = clear + 2;
  // Codes widen when nextFree reaches codeLimit: with m = 8, 9-bit codes become 10-bit at 512.
  s->codeLimit = 2 * clear;
}

// The image's data sub-blocks joined into one run of bytes, up to the
// zero-length block or the file's end.
void gatherBlocks(ImageBytes f, size_t pos, std::vector<uint8_t>* out) {
  out->clear();
  while (pos < f.size()) {
    const size_t n = f[pos++];
    if (n == 0) break;
    const size_t take = std::min(n, f.size() - pos);
    out->insert(out->end(), f.begin() + long(pos), f.begin() + long(pos + take));
    pos += take;
    // A truncated last block ends the run.
    if (take < n) break;
  }
}

}  // namespace

int32_t GifDecode(const RasterView& view, ImageBytes file, GifState* s) {
  gFault = nullptr;
  // Zeroes only the fields laid out before stack; stack itself keeps its contents.
  std::memset(s, 0, offsetof(GifState, stack));
  RasterClip clip;
  if (rasterClipOf(view, &clip)) return fault("GIF target view is empty");
  GifHeader h;
  if (!gifHeader(file, &h)) return -1;
  const int32_t result = h.background;
  const uint32_t m = file[h.dataAt];
  if (m < 2 || m > 11) return fault("GIF LZW code size out of range"), result;
  if (h.width > kDecoderMaxRow) return fault("GIF image is too wide"), result;
  // An image of zero width or height returns the background index with no fault.
  if (h.width == 0 || h.height == 0) return result;
  const size_t total = size_t(h.width) * h.height;
  if (total > kGifMaxPixels) return fault("GIF image is too large"), result;
  s->width = h.width;
  s->height = h.height;
  s->interlaced = h.interlaced;
  const uint32_t clear = 1u << m, endCode = clear + 1;
  s->codeSize = int32_t(m) + 1;
  gifInitTable(s, clear);
  s->missing = s->width;
  // The pixels are decoded in stream order into one buffer, where every
  // string the table holds has already been written once: a code's string
  // is copied from where it last came out (its start and length), with no
  // walk along the prefix chain. Rows go to the view at the end.
  static std::vector<uint8_t> out;
  // The static buffers stay allocated and are reused by every later call.
  out.resize(total);
  static uint32_t start[4096];
  static uint16_t length[4096];
  // Root strings are one byte long; their start is never read, since codes below clear are written
  // directly.
  for (uint32_t c = 0; c < clear; ++c) length[c] = 1;
  static std::vector<uint8_t> data;
  gatherBlocks(file, h.dataAt + 1, &data);
  const uint8_t* in = data.data();
  const size_t dataSize = data.size();
  size_t at = 0, o = 0;
  uint64_t bits = 0;
  int32_t bitCount = 0;
  int32_t prev = -1;
  size_t prevStart = 0;
  bool corrupt = false;
  while (o < total) {
    if (bitCount < s->codeSize) {
      // Fills up to 64 bits a byte at a time; codes are taken from the least significant bits
      // first.
      while (bitCount <= 56 && at < dataSize) {
        bits |= uint64_t(in[at++]) << bitCount;
        bitCount += 8;
      }
      if (bitCount < s->codeSize) break;  // the data ends
    }
    const uint32_t code = uint32_t(bits) & ((1u << s->codeSize) - 1);
    bits >>= s->codeSize;
    bitCount -= s->codeSize;
    // After a clear, prev is -1, so the next code adds no table entry.
    if (code == clear) {
      gifInitTable(s, clear);
      s->codeSize = int32_t(m) + 1;
      prev = -1;
      continue;
    }
    if (code == endCode) break;
    const uint32_t n = s->nextFree;
    // A code above the next free one, or the string being defined with no
    // string before it, cannot come from an encoder.
    if (code > n || (code == n && prev < 0)) {
      corrupt = true;
      break;
    }
    // Once 4096 codes exist no entry is added, but decoding goes on at 12-bit codes.
    if (prev >= 0 && n < 4096) {
      // The previous string plus the first character of this one: where
      // the previous string came out, one longer.
      s->prefix[n] = uint16_t(prev);
      // The new string starts where prev's string came out; its last byte is the first byte this
      // code writes at o.
      start[n] = uint32_t(prevStart);
      length[n] = uint16_t(length[prev] + 1);
      // The code width stops growing at 12 bits.
      if (++s->nextFree == s->codeLimit && s->codeSize < 12) {
        ++s->codeSize;
        s->codeLimit *= 2;
      }
    }
    prevStart = o;
    if (code < clear) {
      out[o++] = uint8_t(code);
    } else {
      // Capped at the pixels still left, so a string never writes past the buffer.
      const size_t len = std::min<size_t>(length[code], total - o);
      const uint8_t* from = out.data() + start[code];
      uint8_t* to = out.data() + o;
      if (code == n) {
        // The string being defined overlaps its own source by one byte.
        for (size_t k = 0; k < len; ++k) to[k] = from[k];
      } else {
        std::memcpy(to, from, len);
      }
      o += len;
    }
    prev = int32_t(code);
  }
  // Finished rows, placed row by row or by the interlace passes.
  static constexpr int32_t kStep[4] = {8, 8, 4, 2}, kStart[4] = {0, 4, 2, 1};
  // Only whole rows are placed; the pixel count of a partial last row goes to s->x.
  const size_t rows = o / h.width;
  for (size_t r = 0; r < rows; ++r) {
    RasterPutRow(view, s->y, out.data() + r * h.width, s->width);
    if (s->interlaced) {
      // Interlaced rows go 0, 8, 16, then 4, 12, then 2, 6, 10, then odd rows; for height 10 that
      // is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      s->y += kStep[s->pass];
      while (s->y >= s->height && s->pass < 3) s->y = kStart[++s->pass];
    } else {
      ++s->y;
    }
  }
  s->x = int32_t(o % h.width);
  // missing counts the pixels still owed to the current row.
  s->missing = s->width - s->x;
  if (corrupt) return fault("GIF code stream is corrupt"), result;
  // Running out of data sets the fault, but the background index is still returned.
  if (o < total) fault("GIF image data ends early");
  return result;
}
