/*
 * Wraps the codecs in a file format: three little-endian 32-bit words (signature, codec number,
 * decoded size) followed by the encoded bytes. Compress runs one codec, or for kCodecBest tries
 * each codec from kCodecImplode to kCodecArith and keeps the smallest, and each codec result is
 * decoded again and compared with the source before it counts. On reading, CheckCompressedHeader
 * rejects sizes out of range or larger than the payload could decode to, and DecodeCompressedFile
 * decodes into exactly that size.
 */
#include "client/util/compressed_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "client/util/codecs.h"
#include "client/util/compress_huff.h"
#include "platform/os/file.h"

namespace {

uint32_t readU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void writeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t encodeWith(int32_t codecNumber, std::span<const uint8_t> src, std::span<uint8_t> dst) {
  switch (codecNumber) {
    case kCodecImplode:
      return codec::implode(src, dst);
    case kCodecHuff: {
      CompressHuff huff;
      // CompressHuff reports failure as -1; clamping turns it into the 0 that the other encoders
      // return on failure.
      return std::max(0, huff.Compress(src, dst));
    }
    case kCodecRle:
      return codec::rleEncode(src, dst);
    case kCodecArith:
      return codec::arithEncode(src, dst);
    default:
      return 0;
  }
}

bool decodeWith(int32_t codecNumber, std::span<const uint8_t> src, std::span<uint8_t> dst) {
  switch (codecNumber) {
    case kCodecImplode:
      return codec::explode(src, dst);
    case kCodecHuff: {
      CompressHuff huff;
      // Expand also succeeds with a shorter output, so only a decoded count equal to dst's size is
      // accepted.
      return huff.Expand(src, dst) == static_cast<int32_t>(dst.size());
    }
    case kCodecRle:
      return codec::rleDecode(src, dst);
    case kCodecArith:
      return codec::arithDecode(src, dst);
    default:
      return false;
  }
}

const char* codecLabel(int32_t codecNumber) {
  switch (codecNumber) {
    case kCodecImplode:
      return "CODEC LZW   :";
    case kCodecHuff:
      return "CODEC HUFF  :";
    case kCodecRle:
      return "CODEC RLE   :";
    default:
      return "CODEC ARITH :";
  }
}

// One codec, with the check decode into a scratch buffer of the source size.
int32_t encodeChecked(int32_t codecNumber, std::span<const uint8_t> src, std::span<uint8_t> dst,
                      bool verbose) {
  if (verbose) std::printf("%s", codecLabel(codecNumber));
  int32_t size = encodeWith(codecNumber, src, dst);
  // Only a positive size is checked: decoding into scratch of the source size must succeed and
  // reproduce the source, or the result drops to 0.
  if (size > 0) {
    std::vector<uint8_t> check(src.size());
    if (!decodeWith(codecNumber, dst.first(static_cast<size_t>(size)), check) ||
        (!src.empty() && std::memcmp(check.data(), src.data(), src.size()) != 0))
      size = 0;
  }
  if (verbose) {
    if (size > 0) {
      // Integer percent: 1000 bytes encoded to 250 print Savings 75%.
      const int64_t savings =
          src.empty() ? 0
                      : 100 - static_cast<int64_t>(size) * 100 / static_cast<int64_t>(src.size());
      std::printf("FROM: %4d TO: %4d Savings %3d%%\n", static_cast<int>(src.size()), size,
                  static_cast<int>(savings));
    } else {
      std::printf("Unable to compress using this codec.\n");
    }
  }
  return size;
}

}  // namespace

namespace codec {

uint64_t maxDecodedSize(int32_t codecNumber, uint64_t encoded) {
  switch (codecNumber) {
    case kCodecImplode:
      // A 518-byte copy takes at least 22 bits.
      return encoded * 189;
    case kCodecHuff:
      // Every symbol takes at least one bit.
      return encoded * 8;
    case kCodecRle:
      // The best packet is 2 bytes, a run control and its byte, giving 128 bytes: 64 per encoded
      // byte.
      return encoded * 64;
    // 8 bits divided by about 0.00565 bits per symbol is about 1416.7, rounded up to 1417 per
    // encoded byte.
    case kCodecArith:
      // A count is at most 255 of a total of at least 256: no symbol costs
      // less than -log2(255/256) bits.
      return encoded * 1417 + 16;
    default:
      return 0;
  }
}

}  // namespace codec

int32_t Compress(CompressionRecord* record, const uint8_t* src, uint8_t* dst, int32_t srcSize,
                 int32_t capacity, int32_t codecNumber, bool verbose) {
  // The record is filled on every path, failures included; its codec stays the requested number
  // unless kCodecBest picks one.
  CompressionRecord result;
  result.codec = codecNumber;
  result.output = dst;
  result.unpackedSize = srcSize;
  int32_t size = 0;
  if (srcSize < 0 || capacity < 0 || (srcSize > 0 && !src) || (capacity > 0 && !dst)) {
    size = 0;
  } else {
    const std::span<const uint8_t> in(src, static_cast<size_t>(srcSize));
    const std::span<uint8_t> out(dst, static_cast<size_t>(capacity));
    if (codecNumber == kCodecCopy) {
      if (verbose) std::printf("No compression, just copying source to dest.\n");
      // Only copy mode reports a too-small destination as -1, and it needs just capacity >=
      // srcSize, while the encoders fail on reaching capacity.
      if (capacity < srcSize) {
        size = -1;
      } else {
        if (srcSize > 0) std::memcpy(dst, src, static_cast<size_t>(srcSize));
        size = srcSize;
      }
    } else if (codecNumber == kCodecBest) {
      std::vector<uint8_t> scratch(static_cast<size_t>(capacity));
      int32_t best = 0;
      int32_t bestCodec = kCodecBest;
      for (int32_t c = kCodecImplode; c <= kCodecArith; ++c) {
        const int32_t s = encodeChecked(c, in, scratch, verbose);
        // A result must be strictly smaller than the source, and a tie keeps the lower codec:
        // sizes 400, 380, 380, 500 for codecs 2 to 5 pick codec 3.
        if (s > 0 && s < srcSize && (best == 0 || s < best)) {
          best = s;
          bestCodec = c;
        }
      }
      if (best > 0) {
        // The winner is encoded again straight into dst, which has the same capacity as scratch,
        // without a second check; with no winner size stays 0 and the codec stays kCodecBest.
        size = encodeWith(bestCodec, in, out);
        result.codec = bestCodec;
      }
    } else if (codecNumber >= kCodecImplode && codecNumber <= kCodecArith) {
      size = encodeChecked(codecNumber, in, out, verbose);
    }
  }
  // A negative size from copy mode is recorded as 0 but returned as is.
  result.encodedSize = std::max(0, size);
  if (record) *record = result;
  return size;
}

bool Decompress(int32_t codecNumber, const uint8_t* src, uint8_t* dst, int32_t encodedSize,
                int32_t unpackedSize) {
  if (encodedSize < 0 || unpackedSize < 0 || (encodedSize > 0 && !src) ||
      (unpackedSize > 0 && !dst))
    return false;
  return decodeWith(codecNumber, {src, static_cast<size_t>(encodedSize)},
                    {dst, static_cast<size_t>(unpackedSize)});
}

bool WriteCompressedFile(const CompressionRecord& record, std::string_view fileName) {
  // An unpacked size below 1 is refused, as CheckCompressedHeader rejects a stored size of 0.
  if (record.encodedSize <= 0 || !record.output || record.unpackedSize < 1) return false;
  std::vector<uint8_t> file(kCompressedHeaderSize + static_cast<size_t>(record.encodedSize));
  writeU32(&file[0], kCompressedSignature);
  writeU32(&file[4], static_cast<uint32_t>(record.codec));
  writeU32(&file[8], static_cast<uint32_t>(record.unpackedSize));
  std::memcpy(&file[kCompressedHeaderSize], record.output, static_cast<size_t>(record.encodedSize));
  return platform::writeFileAtomic(fileName, file);
}

uint32_t CheckCompressedHeader(std::span<const uint8_t> image, int32_t* codecOut) {
  // Every failure returns 0, which never clashes with a result because an accepted size is at
  // least 1.
  if (image.size() < kCompressedHeaderSize) return 0;
  if (readU32(image, 0) != kCompressedSignature) return 0;
  const uint32_t codecNumber = readU32(image, 4);
  if (codecNumber < kCodecImplode || codecNumber > kCodecArith) return 0;
  const uint32_t size = readU32(image, 8);
  if (size < 1 || size > kMaxDecodedSize) return 0;
  // For example, a Huffman payload of 100 bytes cannot claim more than 800 decoded bytes.
  if (size > codec::maxDecodedSize(static_cast<int32_t>(codecNumber),
                                   image.size() - kCompressedHeaderSize))
    return 0;
  if (codecOut) *codecOut = static_cast<int32_t>(codecNumber);
  return size;
}

bool DecodeCompressedFile(std::span<const uint8_t> image, uint8_t* dst, uint32_t expectedSize) {
  int32_t codecNumber = 0;
  const uint32_t size = CheckCompressedHeader(image, &codecNumber);
  // The stored size must match what the caller expects; dst must hold expectedSize bytes.
  if (size == 0 || size != expectedSize || !dst) return false;
  return decodeWith(codecNumber, image.subspan(kCompressedHeaderSize), {dst, size});
}
