// Encoders of the 8-bit picture formats the client reads: GIF (LZW), PCX
// (run-length, 8 bits, one plane) and LBM (IFF, chunky "PBM " or planar
// "ILBM", raw or ByteRun1). Pixels are row-major palette indices; palettes
// are 8-bit red, green, blue triples.
#pragma once

#include <cstdint>
#include <vector>

namespace image_writers {

using Bytes = std::vector<uint8_t>;

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width * height
  std::vector<uint8_t> palette;  // 3 bytes per entry, 256 entries unless said
};

struct GifOptions {
  int32_t minCodeSize = 8;      // 2..8; every pixel must be below 2^minCodeSize
  int32_t globalEntries = 256;  // power of two 2..256, 0 for no global table
  int32_t localEntries = 0;     // power of two 2..256, 0 for none
  bool interlaced = false;
  // With the table full: true emits a clear code at once (the usual way);
  // false keeps coding with 12-bit codes and the full table, and clears
  // only after this many further codes.
  bool clearWhenFull = true;
  int32_t codesBeforeLateClear = 64;
  bool graphicControlExtension = false;  // an extension block before the image
  uint8_t background = 0;
  int32_t subBlockSize = 255;
};
// The global table takes the palette's first entries; the local table takes
// the entries from localFrom on.
Bytes writeGif(const Picture& picture, const GifOptions& options = {}, int32_t localFrom = 0);

struct PcxOptions {
  // Bytes per line: the width rounded up to even unless given.
  int32_t bytesPerLine = 0;
  // Runs may continue from one row into the next.
  bool runsAcrossRows = false;
  // Every single pixel that needs no escape is still written as a run of 1.
  bool allRuns = false;
};
Bytes writePcx(const Picture& picture, const PcxOptions& options = {});

struct LbmOptions {
  bool planar = false;  // "ILBM" with eight planes, else "PBM "
  bool compress = true;
  uint8_t masking = 0;
  uint16_t transparent = 0;
  // Emit a no-op control byte (128) before every row.
  bool noOps = false;
  // The BMHD height, when it should differ from the picture's.
  int32_t headerHeight = -1;
};
Bytes writeLbm(const Picture& picture, const LbmOptions& options = {});

}  // namespace image_writers
