/*
 * Builds the bytes of a synthetic VBEAF.DRV driver file, shaped by Options. The file is a header
 * of kHeaderBytes, then a list of mode numbers ended by 0xFFFF, then one 40-byte table entry per
 * mode and, when bankCode is set, the bank routine. layoutOf reads the offsets of these parts back
 * from a file. With the ten built-in modes the list is 22 bytes and the table 400, so a file is
 * kHeaderBytes + 422 bytes, plus 16 with the routine.
 */
#include "tools/vbeaf_writer/vbeaf_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/vga/accel_engine.h"

namespace vbeaf {

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// A read past the end returns 0, so layoutOf on a short file gives zeros rather than reading out
// of range.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

struct Mode {
  uint16_t number;
  int width, height, bits;
};
const Mode kModes[] = {{0x101, 640, 480, 8},  {0x103, 800, 600, 8},  {0x110, 640, 480, 15},
                       {0x113, 800, 600, 15}, {0x111, 640, 480, 16}, {0x114, 800, 600, 16},
                       {0x112, 640, 480, 24}, {0x115, 800, 600, 24}, {0x120, 640, 480, 32},
                       {0x121, 800, 600, 32}};

// Bit depths without a table of their own, such as the 8-bit modes, get all-zero masks.
void masksOf(int bits, uint8_t out[8]) {
  const uint8_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t m15[8] = {5, 10, 5, 5, 5, 0, 1, 15};
  const uint8_t m16[8] = {5, 11, 6, 5, 5, 0, 0, 0};
  const uint8_t m24[8] = {8, 16, 8, 8, 8, 0, 0, 0};
  const uint8_t m32[8] = {8, 16, 8, 8, 8, 0, 8, 24};
  const uint8_t* m = bits == 15 ? m15 : bits == 16 ? m16 : bits == 24 ? m24 : bits == 32 ? m32 : none;
  std::memcpy(out, m, 8);
}

// A bank routine as data: bytes a driver would hold, ending in a return.
const uint8_t kBankRoutine[] = {0x50, 0x52, 0x66, 0xBA, 0xCE, 0x03, 0xB0, 0x09, 0xEE, 0x42,
                                0x88, 0xD8, 0xEE, 0x5A, 0x58, 0xC3};

}  // namespace

std::vector<uint16_t> defaultModeNumbers() {
  std::vector<uint16_t> out;
  for (const Mode& m : kModes) out.push_back(m.number);
  return out;
}

std::vector<uint8_t> driverFile(const Options& o) {
  using namespace platform::accel;
  const size_t modes = sizeof kModes / sizeof kModes[0];
  const uint32_t list = kHeaderBytes;
  const uint32_t table = list + uint32_t(modes + 1) * 2;
  const uint32_t code = table + uint32_t(modes) * 40;
  std::vector<uint8_t> b(code + (o.bankCode ? sizeof kBankRoutine : 0), 0);
  std::memcpy(b.data(), "VBEAF.DRV", 9);
  put32(b, 12, o.version);
  put32(b, 180, list);
  put32(b, 184, o.memoryKB);
  put32(b, 188, (o.accel ? 0x10u : 0u) | 0x4000u);
  put32(b, 192, 64);
  put32(b, 196, kBankedBase);
  put32(b, 200, o.linear ? o.memoryKB : 0);
  put32(b, 204, o.linear ? kLinearBase : 0);
  put32(b, 216, kIoBase);
  put32(b, 232, 0x1000);
  // Offscreen memory: the last megabyte, as rows of the widest mode.
  const uint32_t pitch = 800 * 4;
  // With memoryKB 2048, the offscreen area starts at byte 1048576, which is row 327 of 3200-byte
  // rows, and the last row is 2097152 / 3200 - 1 = 654. With 1024 KB or less, the offscreen offset
  // and its row are 0.
  const uint32_t offscreen = o.memoryKB > 1024 ? (o.memoryKB - 1024) * 1024 : 0;
  put32(b, 332, 799);
  put32(b, 344, offscreen);
  put32(b, 348, offscreen / pitch);
  put32(b, 352, o.memoryKB * 1024 / pitch - 1);
  if (o.bankCode) {
    put32(b, 396, sizeof kBankRoutine);
    put32(b, 400, code);
    std::memcpy(&b[code], kBankRoutine, sizeof kBankRoutine);
  }
  put32(b, 412, o.initRefuses ? kInitRefuses : kInit);
  put32(b, 576, kPnpInit);
  // Without accel, services from kSetMix upward are left out; without directAccess, the
  // direct-access pair is left out. Their entries stay zero.
  auto wanted = [&](uint32_t service) {
    if (!o.accel && service >= kSetMix) return false;
    if (!o.directAccess && (service == kEnableDirectAccess || service == kDisableDirectAccess))
      return false;
    return true;
  };
  // Entries 416 to 572 are filled only for versions below 0x200. In both ranges, entries that map
  // to kNone stay zero.
  for (uint32_t at = 416; at < 576; at += 4) {
    const uint32_t s = serviceForEntry(at);
    if (o.version < 0x200 && s != kNone && wanted(s)) put32(b, at, s);
  }
  for (uint32_t at = 588; at < 808; at += 4) {
    const uint32_t s = serviceForEntry(at);
    if (s != kNone && wanted(s)) put32(b, at, s);
  }
  put32(b, 808, table);
  put32(b, 812, uint32_t(modes));
  for (size_t i = 0; i < modes; i++) {
    const Mode& m = kModes[i];
    put16(b, list + 2 * i, m.number);
    const size_t at = table + 40 * i;
    // 15-bit modes use 2 bytes per pixel, and the rest round their bits up to whole bytes: 1, 2, 3
    // and 4 bytes for 8, 16, 24 and 32 bits.
    const uint32_t bytes = m.bits == 15 ? 2 : uint32_t(m.bits + 7) / 8;
    const uint32_t linPitch = uint32_t(m.width) * bytes;
    const uint32_t bankPitch = linPitch;
    // Counts the frames that fit in memory, at most 4. With 2048 KB, 640x480x8 fits 6 frames and
    // is capped at 4, while 800x600x32 fits once and so lacks bit 0x1.
    const uint32_t pages = std::min<uint32_t>(o.memoryKB * 1024 / (linPitch * uint32_t(m.height)), 4);
    uint32_t attributes = 0x2 | 0x40 | 0x400 | 0x1000;  // stereo
    if (pages > 1) attributes |= 0x1;
    if (o.linear) attributes |= 0x8;
    if (o.accel) attributes |= 0x10;
    put16(b, at, m.number);
    put16(b, at + 2, attributes);
    put16(b, at + 4, uint32_t(m.width));
    put16(b, at + 6, uint32_t(m.height));
    put16(b, at + 8, bankPitch);
    b[at + 10] = uint8_t(m.bits);
    b[at + 11] = uint8_t(pages);
    masksOf(m.bits, &b[at + 12]);
    put16(b, at + 20, linPitch);
    b[at + 22] = uint8_t(pages);
    b[at + 23] = uint8_t(pages);
    masksOf(m.bits, &b[at + 24]);
    put32(b, at + 32, m.width == 640 ? 75000000u : 110000000u);
  }
  put16(b, list + 2 * modes, 0xFFFF);
  return b;
}

Layout layoutOf(const std::vector<uint8_t>& file) {
  // Returns the mode list offset, the table offset, the bank routine offset (0 without bankCode)
  // and the file size.
  return {get32(file, 180), get32(file, 808), get32(file, 400), uint32_t(file.size())};
}

}  // namespace vbeaf
