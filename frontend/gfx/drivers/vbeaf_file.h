// Reading the accelerator driver file (vbeaf_file.md): every offset, count
// and length is checked against the file before anything is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr char VBEAF_SIGNATURE[] = "VBEAF.DRV";
inline constexpr size_t VBEAF_HEADER_BYTES = 816;
inline constexpr size_t VBEAF_MODE_INFO_BYTES = 40;
inline constexpr size_t VBEAF_BANK_CODE_MAX = 251;  // the routine buffer is 256 bytes

// Header offsets.
enum : uint32_t {
  VBEAF_OFS_VERSION = 12,
  VBEAF_OFS_MODE_LIST = 180,
  VBEAF_OFS_TOTAL_MEMORY = 184,
  VBEAF_OFS_ATTRIBUTES = 188,
  VBEAF_OFS_BANK_SIZE = 192,
  VBEAF_OFS_BANKED_BASE = 196,
  VBEAF_OFS_LINEAR_SIZE = 200,
  VBEAF_OFS_LINEAR_BASE = 204,
  VBEAF_OFS_IO_BASE = 216,
  VBEAF_OFS_IO_LENGTH = 232,
  VBEAF_OFS_BUFFER_END_X = 332,
  VBEAF_OFS_ORIGIN_OFFSET = 340,
  VBEAF_OFS_OFFSCREEN_OFFSET = 344,
  VBEAF_OFS_OFFSCREEN_START_Y = 348,
  VBEAF_OFS_OFFSCREEN_END_Y = 352,
  VBEAF_OFS_BANK_CODE_LENGTH = 396,
  VBEAF_OFS_BANK_CODE = 400,
  VBEAF_OFS_INIT = 412,
  VBEAF_OFS_TABLE10 = 416,
  VBEAF_OFS_PNP_INIT = 576,
  VBEAF_OFS_TABLE20 = 588,
  VBEAF_OFS_TABLE20_END = 808,  // one past the last 2.0 entry
  VBEAF_OFS_MODE_INFO = 808,
  VBEAF_OFS_MODE_INFO_COUNT = 812,
};

// Attributes.
inline constexpr uint32_t VBEAF_HAVE_ACCEL_2D = 0x10;
inline constexpr uint32_t VBEAF_HW_STEREO_SYNC = 0x4000;
inline constexpr uint32_t VBEAF_EVC_STEREO_SYNC = 0x8000;

// One mode of the driver, as its mode information gives it.
struct VBEAFModeInfo {
  uint16_t mode;
  uint16_t attributes;
  uint16_t xResolution, yResolution;
  uint16_t bytesPerLine;
  uint8_t bitsPerPixel;
  uint8_t maxBuffers;
  uint8_t masks[8];  // red size, position, green, blue, reserved
  uint16_t linBytesPerLine;
  uint8_t maxBuffers10;
  uint8_t linMaxBuffers;
  uint8_t linMasks[8];
  uint32_t maxPixelClock;
};

// A checked driver file: the bytes and what was read from them.
struct VBEAFImage {
  std::vector<uint8_t> bytes;
  uint32_t version;
  std::vector<uint16_t> modes;          // the mode list, without its end mark
  std::vector<VBEAFModeInfo> modeInfo;  // the table
  uint32_t bankCodeOffset;              // the routine blob, 0 without one
  uint32_t bankCodeLength;
  // Whether the file offers offscreen memory; its place follows each mode.
  bool offscreen = false;

  uint32_t u32(uint32_t offset) const;  // a header field
  // The service of an entry at a table offset, 0 when absent or unknown to
  // the engine.
  uint32_t service(uint32_t offset) const;
  const VBEAFModeInfo* info(uint16_t mode) const;
  std::span<const uint8_t> bankCode() const {
    return bankCodeOffset ? std::span<const uint8_t>(bytes).subspan(bankCodeOffset, bankCodeLength)
                          : std::span<const uint8_t>();
  }
};

// Reads a driver file; false (the file is corrupted) when anything in it
// reaches past its end or the signature is wrong.
bool VBEAF_parseFile(std::span<const uint8_t> bytes, VBEAFImage& out);
