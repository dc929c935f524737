// The four codecs of compressed files, on memory buffers.
//
// Encoders return the encoded size, or 0 when the output reaches the
// destination's capacity (the data cannot be compressed into it). Decoders
// return true only when the stream is well formed and yields exactly
// dst.size() bytes; every count, distance and bit read is checked against
// what is there, so hostile input fails cleanly.
#pragma once

#include <cstdint>
#include <span>

namespace codec {

// Codec 2: implode stream (binary literals, 1024-byte dictionary) and its
// explode decoder, which also accepts 2048- and 4096-byte dictionaries.
int32_t implode(std::span<const uint8_t> src, std::span<uint8_t> dst);
bool explode(std::span<const uint8_t> src, std::span<uint8_t> dst);

// Codec 3 is CompressHuff (compress_huff.h).

// Codec 4: run-length packets.
int32_t rleEncode(std::span<const uint8_t> src, std::span<uint8_t> dst);
bool rleDecode(std::span<const uint8_t> src, std::span<uint8_t> dst);

// Codec 5: order-0 arithmetic coding with a count header.
int32_t arithEncode(std::span<const uint8_t> src, std::span<uint8_t> dst);
bool arithDecode(std::span<const uint8_t> src, std::span<uint8_t> dst);

// Largest output each codec can produce from `encoded` input bytes; used to
// refuse headers that promise more than the data can hold.
uint64_t maxDecodedSize(int32_t codecNumber, uint64_t encoded);

}  // namespace codec
