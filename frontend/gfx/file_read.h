// Reading loader input through the file hooks, and little-endian fields of
// what was read. Readers check every count against the bytes they have.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Seeks to offset from the start of the file; false when the hook refuses.
bool ZVG_seekTo(void* file, long offset);
// Reads up to n bytes at the current position; returns how many came.
size_t ZVG_readBytes(void* file, void* buffer, size_t n);
// Bytes from the current position to the end of the file, or -1 when the
// hooks cannot tell. The position is left unchanged.
long ZVG_bytesLeft(void* file);

// Fields of a buffer; an index past its end reads as zero.
inline uint32_t ZVG_le8(std::span<const uint8_t> b, size_t at) {
  return at < b.size() ? b[at] : 0;
}
inline uint32_t ZVG_le16(std::span<const uint8_t> b, size_t at) {
  return ZVG_le8(b, at) | (ZVG_le8(b, at + 1) << 8);
}
inline uint32_t ZVG_le32(std::span<const uint8_t> b, size_t at) {
  return ZVG_le16(b, at) | (ZVG_le16(b, at + 2) << 16);
}
