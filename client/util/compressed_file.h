// .CMP compressed files and the codec entry points.
//
// A .CMP file is a 12-byte little-endian header (signature 102, codec 2-5,
// decoded size of at least 1) followed by the encoded data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr uint32_t kCompressedSignature = 102;
inline constexpr int32_t kCompressedHeaderSize = 12;
// Larger decoded sizes are refused before anything is allocated.
inline constexpr uint32_t kMaxDecodedSize = 256u << 20;

inline constexpr int32_t kCodecCopy = 0;
inline constexpr int32_t kCodecBest = 1;  // tries 2 to 5 and keeps the smallest
inline constexpr int32_t kCodecImplode = 2;
inline constexpr int32_t kCodecHuff = 3;
inline constexpr int32_t kCodecRle = 4;
inline constexpr int32_t kCodecArith = 5;

// The result of Compress. `output` is the destination passed in; a record
// with encodedSize 0 holds no encoded data.
struct CompressionRecord {
  int32_t codec = 0;
  uint8_t* output = nullptr;
  int32_t encodedSize = 0;
  int32_t unpackedSize = 0;
};

// Encodes src into dst with the codec. The encoded size; 0 when the codec
// cannot compress into the capacity (or, for kCodecBest, when no codec gets
// below the source size); -1 for kCodecCopy when the capacity is too small.
// Verbose prints each codec's result on standard output.
int32_t Compress(CompressionRecord* record, const uint8_t* src, uint8_t* dst, int32_t srcSize,
                 int32_t capacity, int32_t codec, bool verbose);

// Decodes with codec 2 to 5; true only when exactly unpackedSize bytes were
// decoded from a well-formed stream.
bool Decompress(int32_t codec, const uint8_t* src, uint8_t* dst, int32_t encodedSize,
                int32_t unpackedSize);

// Writes the header and the encoded bytes as a plain disk file, whole or not
// at all; false when the record holds no data or the write fails.
bool WriteCompressedFile(const CompressionRecord& record, std::string_view fileName);

// The decoded size named by a valid header, else 0. Sizes beyond
// kMaxDecodedSize or beyond what the codec can make of the data that
// follows are refused.
uint32_t CheckCompressedHeader(std::span<const uint8_t> image, int32_t* codec);

// Decodes a whole .CMP image into dst; false unless the header checks, its
// size equals expectedSize and the data decodes.
bool DecodeCompressedFile(std::span<const uint8_t> image, uint8_t* dst, uint32_t expectedSize);
