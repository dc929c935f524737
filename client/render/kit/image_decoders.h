// Decoders of the HUD's LBM, PCX and GIF pictures. Each works on the whole
// file in memory, reports the size packed as (width << 16) | height, copies
// the palette as red, green, blue components of 0..63 (entries the file
// does not supply stay as they were) and decodes into an 8-bit view one row
// at a time through RasterPutRow. Files are untrusted: every read is checked
// against the file's end, a file that breaks the decoder's limits is refused
// or stops the decode where the fault lies, rows already written stay, and
// nothing is written outside the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "client/render/kit/raster_kit.h"

using ImageBytes = std::span<const uint8_t>;

// The GIF decoder's state; ImageFile owns one and passes it in.
struct GifState {
  uint32_t nextFree;
  uint32_t codeLimit;
  int32_t x;
  int32_t y;
  int32_t blockLeft;
  uint32_t bitBuffer;
  int32_t bitCount;
  int32_t codeSize;
  int32_t missing;
  int32_t width, height;
  uint8_t interlaced, pass;
  uint8_t stack[4096];
  uint8_t first[4096];
  uint8_t suffix[4096];
  uint16_t prefix[4096];
};

// The data of the first chunk with the given id, searched from byte 12;
// null when the file ends first. *dataEnd receives the end of the data the
// chunk's length allows (or of the file, when shorter).
const uint8_t* IffFindChunk(const char id[4], ImageBytes file, const uint8_t** dataEnd = nullptr);

// 0 for a file whose size cannot be had.
uint32_t LbmGetSize(ImageBytes file);
uint32_t PcxGetSize(ImageBytes file);
uint32_t GifGetSize(ImageBytes file);

void LbmGetPalette(ImageBytes file, uint8_t palette[768]);
void PcxGetPalette(ImageBytes file, uint8_t palette[768]);
void GifGetPalette(ImageBytes file, uint8_t palette[768]);

// Results: the low byte of the BMHD transparent colour, 0, and the GIF
// background index; -1 when the file is refused before any row.
int32_t LbmDecode(const RasterView& view, ImageBytes file);
int32_t PcxDecode(const RasterView& view, ImageBytes file);
int32_t GifDecode(const RasterView& view, ImageBytes file, GifState* state);

// What stopped or refused the last decode (one line), or null when the last
// decode met no fault. Each decode and each size query resets it.
const char* ImageDecodeFault();

// Row limits of the decoders' scratch.
inline constexpr int32_t kLbmMaxRowPixels = 3328;
inline constexpr int32_t kLbmMaxRowBytes = 1536;
inline constexpr int32_t kDecoderMaxRow = 4864;
// The largest GIF image decoded (width x height).
inline constexpr size_t kGifMaxPixels = 4096 * 4096;
