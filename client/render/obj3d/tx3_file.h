// The texture database file (.TX3), little-endian: u32 version (103; 102
// is the old layout, no longer read), u32 record count n, n records of 45
// packed bytes, then the embedded images at the offsets the records name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t kTx3Version = 103;
inline constexpr uint32_t kTx3OldVersion = 102;
inline constexpr size_t kTx3HeaderSize = 8;
inline constexpr size_t kTx3RecordSize = 45;

struct Tx3Record {
  char name[17] = {};    // 16 bytes of the file and a terminator of ours
  char linked[17] = {};  // the detail texture drawn over it; empty when none
  uint8_t flags = 0;     // handed to the palette remap
  float value = 0.0f;    // texture-coordinate scale of the linked pass
  uint32_t imageOffset = 0;
  uint16_t width = 0, height = 0;
};

struct Tx3Header {
  uint32_t version = 0;
  uint32_t count = 0;
};

// Reads the 8-byte header.
bool ParseTx3Header(std::span<const uint8_t> bytes, Tx3Header* header);
// Decodes one 45-byte record.
Tx3Record ParseTx3Record(std::span<const uint8_t, kTx3RecordSize> bytes);
void WriteTx3Record(const Tx3Record& record, uint8_t out[kTx3RecordSize]);

// A whole database in memory: the header, then every record. Refused (with
// a reason) when the version is not 103 or the records pass the end.
struct Tx3Contents {
  Tx3Header header;
  std::vector<Tx3Record> records;
  std::string fault;
};
Tx3Contents ParseTx3(std::span<const uint8_t> bytes);
