/*
 * Turns the raw bytes of a driver file into a VBEAFImage: the signature, the version, the mode
 * list up to its 0xFFFF marker, the fixed 40-byte mode records and the place of the bank routine,
 * each checked against the file size before it is read. The whole file is kept, so later header
 * fields are read through u32 and service, which treat anything past the end as 0.
 */
#include "frontend/gfx/drivers/vbeaf_file.h"

#include <cstring>

#include "platform/vga/accel_engine.h"

namespace {

// Reads without bounds checks; every caller checks the range first.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

uint32_t VBEAFImage::u32(uint32_t offset) const {
  // The sum is widened first, so an offset such as 0xFFFFFFFE cannot wrap around; a field past the
  // end reads as 0.
  if (size_t(offset) + 4 > bytes.size()) return 0;
  return le32(bytes, offset);
}

uint32_t VBEAFImage::service(uint32_t offset) const {
  // Only the engine's service for that entry counts: any other number is
  // absent, whatever it names.
  const uint32_t s = u32(offset);
  return s != 0 && s == platform::accel::serviceForEntry(offset) ? s : 0;
}

const VBEAFModeInfo* VBEAFImage::info(uint16_t mode) const {
  // Linear search; the first record with that number wins when a number repeats.
  for (const VBEAFModeInfo& m : modeInfo)
    if (m.mode == mode) return &m;
  return nullptr;
}

bool VBEAF_parseFile(std::span<const uint8_t> b, VBEAFImage& out) {
  // Cleared first, so a failed parse leaves an empty image.
  out = {};
  if (b.size() < VBEAF_HEADER_BYTES) return false;
  char signature[12];
  std::memcpy(signature, b.data(), 12);
  if (std::memcmp(signature, VBEAF_SIGNATURE, sizeof VBEAF_SIGNATURE) != 0) return false;
  out.version = le32(b, VBEAF_OFS_VERSION);
  // The mode list ends inside the file.
  const uint32_t list = le32(b, VBEAF_OFS_MODE_LIST);
  if (list < VBEAF_HEADER_BYTES || list >= b.size()) return false;
  for (size_t at = list;; at += 2) {
    // A list with no 0xFFFF marker before the end of the file fails the parse.
    if (at + 2 > b.size()) return false;
    const uint16_t m = le16(b, at);
    if (m == 0xFFFF) break;
    out.modes.push_back(m);
  }
  const uint32_t table = le32(b, VBEAF_OFS_MODE_INFO);
  const uint32_t count = le32(b, VBEAF_OFS_MODE_INFO_COUNT);
  if (count > 0) {
    // The test subtracts rather than adds, so it cannot overflow: with a 1000-byte file and the
    // table at 900, three records (120 bytes) exceed the 100 bytes left.
    if (table < VBEAF_HEADER_BYTES || table > b.size() ||
        uint64_t(count) * VBEAF_MODE_INFO_BYTES > b.size() - table) {
      return false;
    }
    for (uint32_t i = 0; i < count; i++) {
      const size_t at = table + size_t(i) * VBEAF_MODE_INFO_BYTES;
      VBEAFModeInfo m{};
      m.mode = le16(b, at);
      m.attributes = le16(b, at + 2);
      m.xResolution = le16(b, at + 4);
      m.yResolution = le16(b, at + 6);
      m.bytesPerLine = le16(b, at + 8);
      m.bitsPerPixel = b[at + 10];
      m.maxBuffers = b[at + 11];
      std::memcpy(m.masks, &b[at + 12], 8);
      m.linBytesPerLine = le16(b, at + 20);
      m.maxBuffers10 = b[at + 22];
      m.linMaxBuffers = b[at + 23];
      std::memcpy(m.linMasks, &b[at + 24], 8);
      m.maxPixelClock = le32(b, at + 32);
      out.modeInfo.push_back(m);
    }
  }
  const uint32_t codeAt = le32(b, VBEAF_OFS_BANK_CODE);
  const uint32_t codeLength = le32(b, VBEAF_OFS_BANK_CODE_LENGTH);
  if (codeAt != 0) {
    if (codeAt < VBEAF_HEADER_BYTES || codeAt > b.size() || codeLength == 0 ||
        codeLength > VBEAF_BANK_CODE_MAX || codeLength > b.size() - codeAt) {
      return false;
    }
  }
  out.bytes.assign(b.begin(), b.end());
  if (codeAt != 0) {
    out.bankCodeOffset = codeAt;
    out.bankCodeLength = codeLength;
  }
  // Records whether the file gives an offscreen offset; placeOffscreen only writes the offscreen
  // fields when this is true.
  out.offscreen = out.u32(VBEAF_OFS_OFFSCREEN_OFFSET) != 0;
  return true;
}
