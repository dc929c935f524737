/*
 * Writes GIF, PCX and IFF (PBM or ILBM) files from one palette picture, with options that steer
 * layout choices. Each writer builds its header first, then encodes the pixel rows in its format's
 * order and compression. The LBM writer patches its total size once the body is done.
 */
#include "tools/image_writers/image_writers.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace image_writers {
namespace {

void le16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void be16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void be32(Bytes& b, uint32_t v) {
  be16(b, v >> 16);
  be16(b, v & 0xFFFF);
}
void putBe32(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}
// Returns the smallest k with 2^k >= n: 16 gives 4 and 5 gives 3.
int log2Of(int32_t n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}
// Appends entries colours starting at palette entry from, with zeros past the palette's end.
void table(Bytes& b, const Picture& p, int32_t from, int32_t entries) {
  for (int32_t i = 0; i < entries * 3; ++i) {
    const size_t at = size_t(from) * 3 + size_t(i);
    b.push_back(at < p.palette.size() ? p.palette[at] : 0);
  }
}

// The LZW code stream of the pixels in the order given.
Bytes gifCodes(const std::vector<uint8_t>& pixels, const GifOptions& o) {
  // Clear is 2^m and end follows it, so the first free code comes after both; codes start one bit
  // wider than m.
  const uint32_t m = uint32_t(o.minCodeSize), clear = 1u << m, end = clear + 1;
  uint32_t cs = m + 1, next = clear + 2;
  std::unordered_map<uint32_t, uint32_t> dict;
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  // Codes pack least significant bit first, and each byte leaves as soon as eight bits are ready.
  auto emit = [&](uint32_t code) {
    acc |= code << bits;
    bits += int(cs);
    while (bits >= 8) {
      out.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto reset = [&] {
    dict.clear();
    cs = m + 1;
    next = clear + 2;
  };
  emit(clear);
  if (pixels.empty()) {
    emit(end);
  } else {
    uint32_t prefix = pixels[0];
    int32_t late = 0;
    for (size_t i = 1; i < pixels.size(); ++i) {
      const uint8_t p = pixels[i];
      // The key is the prefix code with the next pixel in the low 8 bits; prefix codes stay below
      // 4096, so the key fits.
      const uint32_t key = prefix << 8 | p;
      auto it = dict.find(key);
      if (it != dict.end()) {
        prefix = it->second;
        continue;
      }
      emit(prefix);
      if (next < 4096) {
        dict[key] = next++;
        // Widening follows the assignment of code 2^cs: with m = 2, assigning code 8 makes next 9
        // and the width 4.
        if (next > (1u << cs) && cs < 12) ++cs;
        if (next == 4096 && o.clearWhenFull) {
          emit(clear);
          reset();
        }
      } else if (++late >= o.codesBeforeLateClear) {
        emit(clear);
        reset();
        late = 0;
      }
      prefix = p;
    }
    emit(prefix);
    emit(end);
  }
  if (bits > 0) out.push_back(uint8_t(acc));
  return out;
}

}  // namespace

Bytes writeGif(const Picture& p, const GifOptions& o, int32_t localFrom) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  le16(b, uint32_t(p.width));
  le16(b, uint32_t(p.height));
  // 0xF0 marks a global table with colour resolution 7, and the low bits give its size as log2 -
  // 1, so 4 entries write 1; 0x70 means no global table.
  b.push_back(o.globalEntries ? uint8_t(0xF0 | (log2Of(o.globalEntries) - 1)) : uint8_t(0x70));
  b.push_back(o.background);
  b.push_back(0);
  if (o.globalEntries) table(b, p, 0, o.globalEntries);
  if (o.graphicControlExtension) b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
  b.push_back(0x2C);
  le16(b, 0);
  le16(b, 0);
  le16(b, uint32_t(p.width));
  le16(b, uint32_t(p.height));
  uint8_t flags = o.interlaced ? 0x40 : 0;
  if (o.localEntries) flags |= uint8_t(0x80 | (log2Of(o.localEntries) - 1));
  b.push_back(flags);
  if (o.localEntries) table(b, p, localFrom, o.localEntries);
  b.push_back(uint8_t(o.minCodeSize));
  std::vector<uint8_t> order;
  order.reserve(p.pixels.size());
  auto row = [&](int32_t y) {
    order.insert(order.end(), p.pixels.begin() + long(y) * p.width,
                 p.pixels.begin() + long(y + 1) * p.width);
  };
  if (o.interlaced) {
    // Interlaced rows go in four passes: every eighth row from 0, every eighth from 4, every
    // fourth from 2, then every odd row.
    static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int32_t y = kStart[pass]; y < p.height; y += kStep[pass]) row(y);
  } else {
    for (int32_t y = 0; y < p.height; ++y) row(y);
  }
  const Bytes codes = gifCodes(order, o);
  // Image data goes in sub-blocks of subBlockSize bytes, each led by its length; a zero length
  // ends them, and 0x3B ends the file.
  for (size_t i = 0; i < codes.size(); i += size_t(o.subBlockSize)) {
    const size_t n = std::min(codes.size() - i, size_t(o.subBlockSize));
    b.push_back(uint8_t(n));
    b.insert(b.end(), codes.begin() + long(i), codes.begin() + long(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

Bytes writePcx(const Picture& p, const PcxOptions& o) {
  // Lines default to the width rounded up to even, so 7 pixels give 8 bytes with zero padding.
  const int32_t bpl = o.bytesPerLine ? o.bytesPerLine : (p.width + 1) & ~1;
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  auto put16 = [&](size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  // These are the maximum coordinates; the minimum pair at offsets 4 to 7 stays zero.
  put16(8, uint32_t(p.width - 1));
  put16(10, uint32_t(p.height - 1));
  put16(12, 72);
  put16(14, 72);
  b[65] = 1;
  put16(66, uint32_t(bpl));
  put16(68, 1);
  std::vector<uint8_t> stream;
  std::vector<uint8_t> line(size_t(bpl), 0);
  auto encode = [&](const std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size();) {
      size_t run = 1;
      while (i + run < data.size() && data[i + run] == data[i] && run < 63) ++run;
      // A byte of 0xC0 or more would read as a count, so it needs a run of one; runs stop at 63,
      // the most the 6 count bits hold.
      if (run > 1 || data[i] >= 0xC0 || o.allRuns) {
        b.push_back(uint8_t(0xC0 | run));
        b.push_back(data[i]);
      } else {
        b.push_back(data[i]);
      }
      i += run;
    }
  };
  for (int32_t y = 0; y < p.height; ++y) {
    std::fill(line.begin(), line.end(), 0);
    std::memcpy(line.data(), p.pixels.data() + size_t(y) * size_t(p.width),
                size_t(std::min(p.width, bpl)));
    if (o.runsAcrossRows) {
      stream.insert(stream.end(), line.begin(), line.end());
    } else {
      encode(line);
    }
  }
  // Encoding the whole image as one stream lets a run span the end of one line and the start of
  // the next.
  if (o.runsAcrossRows) encode(stream);
  b.push_back(0x0C);
  for (size_t i = 0; i < 768; ++i) b.push_back(i < p.palette.size() ? p.palette[i] : 0);
  return b;
}

namespace {

void byteRun1(Bytes& b, const uint8_t* row, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && row[i + run] == row[i] && run < 128) ++run;
    // Runs of three or more repeat; shorter ones stay in the literal.
    if (run >= 3 || (run == 2 && i + 2 == n)) {
      // A header of 257 - run is -(run - 1) as a signed byte, so a run of 3 writes 254.
      b.push_back(uint8_t(257 - run));
      b.push_back(row[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    // A literal stops before three equal bytes in a row, which go out as a run, or at 128 bytes.
    while (i + lit < n && lit < 128 &&
           !(i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]))
      ++lit;
    b.push_back(uint8_t(lit - 1));
    b.insert(b.end(), row + i, row + i + lit);
    i += lit;
  }
}

// Writes the chunk ID, a big-endian size and the data, with a pad byte after odd data that the
// size does not count.
void chunk(Bytes& b, const char* id, const Bytes& data) {
  b.insert(b.end(), id, id + 4);
  be32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
}

}  // namespace

Bytes writeLbm(const Picture& p, const LbmOptions& o) {
  Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  const char* type = o.planar ? "ILBM" : "PBM ";
  b.insert(b.end(), type, type + 4);
  Bytes bmhd;
  be16(bmhd, uint32_t(p.width));
  // headerHeight, when zero or more, replaces the picture height in the header only.
  be16(bmhd, uint32_t(o.headerHeight >= 0 ? o.headerHeight : p.height));
  // Next come origin 0,0, 8 planes, masking, compression, a pad byte, the transparent colour, a
  // 1:1 aspect and the page size.
  be32(bmhd, 0);
  bmhd.push_back(8);
  bmhd.push_back(o.masking);
  bmhd.push_back(o.compress ? 1 : 0);
  bmhd.push_back(0);
  be16(bmhd, o.transparent);
  bmhd.push_back(1);
  bmhd.push_back(1);
  be16(bmhd, uint32_t(p.width));
  be16(bmhd, uint32_t(p.height));
  chunk(b, "BMHD", bmhd);
  Bytes cmap(768, 0);
  std::copy_n(p.palette.begin(), std::min<size_t>(768, p.palette.size()), cmap.begin());
  chunk(b, "CMAP", cmap);
  // Planar rows round up to 16 pixels, so 20 pixels take 4 bytes per plane.
  const size_t planeRow = size_t(((p.width + 15) / 16) * 2);
  const size_t chunkyRow = size_t((p.width + 1) & ~1);
  Bytes body;
  std::vector<uint8_t> row;
  for (int32_t y = 0; y < p.height; ++y) {
    const uint8_t* src = p.pixels.data() + size_t(y) * size_t(p.width);
    if (o.planar) {
      // Plane pl holds bit pl of each pixel, with the leftmost pixel in the top bit; the mask
      // plane added when masking is 1 stays zero.
      const int planes = 8 + (o.masking == 1 ? 1 : 0);
      row.assign(planeRow * size_t(planes), 0);
      for (int32_t x = 0; x < p.width; ++x)
        for (int pl = 0; pl < 8; ++pl)
          if (src[x] & (1 << pl)) row[size_t(pl) * planeRow + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    } else {
      row.assign(chunkyRow, 0);
      std::memcpy(row.data(), src, size_t(p.width));
    }
    // ByteRun1 reads the byte 128 as a no-op.
    if (o.noOps) body.push_back(128);
    if (o.compress) {
      byteRun1(body, row.data(), row.size());
    } else {
      body.insert(body.end(), row.begin(), row.end());
    }
  }
  chunk(b, "BODY", body);
  // FORM's size counts everything after its ID and size field.
  putBe32(b, 4, uint32_t(b.size() - 8));
  return b;
}

}  // namespace image_writers
