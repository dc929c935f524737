/*
 * Reads and writes the little-endian .TX3 layout. ParseTx3 takes a whole file buffer and checks
 * the header through ParseTx3Header. It refuses a version other than 103, or a count whose records
 * would pass the end, and then decodes each 45-byte record with ParseTx3Record. A refusal comes
 * back as text in Tx3Contents.fault, with the header as read and no records. WriteTx3Record lays
 * one record out the way ParseTx3Record reads it.
 */
#include "client/render/obj3d/tx3_file.h"

#include <cstring>

namespace {
// Low byte first on any host: bytes 01 02 00 00 read as 0x201, which is 513.
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

bool ParseTx3Header(std::span<const uint8_t> bytes, Tx3Header* header) {
  if (bytes.size() < kTx3HeaderSize) return false;
  header->version = u32(bytes.data());
  header->count = u32(bytes.data() + 4);
  return true;
}

Tx3Record ParseTx3Record(std::span<const uint8_t, kTx3RecordSize> bytes) {
  Tx3Record r;
  const uint8_t* p = bytes.data();
  // Names fill their 16 bytes without a terminator when they are that long.
  std::memcpy(r.name, p, 16);
  std::memcpy(r.linked, p + 16, 16);
  r.flags = p[32];
  const uint32_t bits = u32(p + 33);
  // The four bytes are the float's bit pattern, copied through memcpy rather than converted as an
  // integer.
  std::memcpy(&r.value, &bits, 4);
  r.imageOffset = u32(p + 37);
  // The fields so far are name 0–15, linked 16–31, flags 32, value 33–36 and offset 37–40, so
  // width 41–42 and height 43–44 close the 45 bytes.
  r.width = uint16_t(p[41] | p[42] << 8);
  r.height = uint16_t(p[43] | p[44] << 8);
  return r;
}

void WriteTx3Record(const Tx3Record& record, uint8_t out[kTx3RecordSize]) {
  std::memset(out, 0, kTx3RecordSize);
  // strnlen stops at 16, so a 16-character name goes out without a terminator, and shorter ones
  // are zero padded by the memset, which is what ParseTx3Record expects.
  std::memcpy(out, record.name, strnlen(record.name, 16));
  std::memcpy(out + 16, record.linked, strnlen(record.linked, 16));
  out[32] = record.flags;
  uint32_t bits;
  std::memcpy(&bits, &record.value, 4);
  putU32(out + 33, bits);
  putU32(out + 37, record.imageOffset);
  out[41] = uint8_t(record.width);
  out[42] = uint8_t(record.width >> 8);
  out[43] = uint8_t(record.height);
  out[44] = uint8_t(record.height >> 8);
}

Tx3Contents ParseTx3(std::span<const uint8_t> bytes) {
  Tx3Contents c;
  if (!ParseTx3Header(bytes, &c.header)) {
    c.fault = "header is cut short";
    return c;
  }
  if (c.header.version != kTx3Version) {
    c.fault = "version " + std::to_string(c.header.version) + " is not read";
    return c;
  }
  // Counted in 64 bits so a huge count cannot wrap; two records need 8 + 2 × 45 = 98 bytes.
  const uint64_t need = kTx3HeaderSize + uint64_t(c.header.count) * kTx3RecordSize;
  if (need > bytes.size()) {
    c.fault = std::to_string(c.header.count) + " records pass the end of the file";
    return c;
  }
  c.records.reserve(c.header.count);
  for (uint32_t i = 0; i < c.header.count; ++i) {
    // After the check above every slice is in bounds, so first<45> yields the fixed-size span that
    // ParseTx3Record takes.
    c.records.push_back(ParseTx3Record(
        bytes.subspan(kTx3HeaderSize + i * kTx3RecordSize).first<kTx3RecordSize>()));
  }
  return c;
}
