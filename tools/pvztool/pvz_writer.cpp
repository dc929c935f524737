/*
 * Builds the bytes of the three visibility files from zones and levels held in memory, and
 * WriteFromDescription parses a text description into those zones and levels and writes all three
 * files. Every integer goes out little-endian through PutU32. Pvz writes a zeroed offset table
 * first and patches each entry with SetU32 once that zone's compressed data is appended. Pvz and
 * Pvw always write 1024 zone entries, treating zones missing from the vector as empty and ignoring
 * any past index 1023.
 */
#include "tools/pvztool/pvz_writer.h"

#include <algorithm>
#include <sstream>

#include "client/util/codecs.h"
#include "platform/os/file.h"

namespace pvz_writer {
namespace {

// Fixed count of zones in every table.
constexpr uint32_t kZones = 1024;

// Little-endian: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes already written; at + 3 must be inside out.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<Zone> EmptyZones() { return std::vector<Zone>(kZones); }

// A bit p of row r is set unless (p + seed + r) % 3 == 0. With seed 1, row 0 clears bits 2 and 5
// of byte 0, giving 0xDB.
Zone PatternZone(uint32_t rows, uint32_t bytesPerRow, uint32_t seed) {
  Zone z;
  z.rows = rows;
  z.bits.assign(size_t{rows} * bytesPerRow, 0);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t p = 0; p < bytesPerRow * 8; ++p)
      if ((p + seed + r) % 3 != 0) z.bits[size_t{r} * bytesPerRow + p / 8] |= uint8_t(1u << (p % 8));
  return z;
}

std::vector<uint8_t> Pvz(uint32_t bytesPerRow, const std::vector<Zone>& zones) {
  uint32_t maxRows = 0;
  for (const Zone& z : zones) maxRows = std::max(maxRows, z.rows);
  std::vector<uint8_t> out;
  // Header: the number 101, the zone count, bytes per row and the largest row count of any zone.
  PutU32(out, 101);
  PutU32(out, kZones);
  PutU32(out, bytesPerRow);
  PutU32(out, maxRows);
  for (uint32_t i = 0; i < kZones; ++i) PutU32(out, i < zones.size() ? zones[i].rows : 0);
  const size_t offsets = out.size();
  for (uint32_t i = 0; i < kZones; ++i) PutU32(out, 0);
  for (uint32_t i = 0; i < kZones; ++i)
    PutU32(out, i < zones.size() && zones[i].reference >= 0 ? uint32_t(zones[i].reference + 1) : 0);
  // A zero word ends the tables, so the first zone's data starts at 16 + 3 * 4096 + 4 = 12308.
  PutU32(out, 0);
  for (uint32_t i = 0; i < zones.size() && i < kZones; ++i) {
    const Zone& z = zones[i];
    if (z.rows == 0) continue;
    std::vector<uint8_t> raw = z.bits;
    // Pads with zeros or cuts the bits to exactly rows * bytesPerRow.
    raw.resize(size_t{z.rows} * bytesPerRow);
    // XORs against the reference zone's plain bits, up to the shorter of the two; a reference past
    // the end of the vector is written into the table but not applied here.
    if (z.reference >= 0 && size_t(z.reference) < zones.size()) {
      const std::vector<uint8_t>& ref = zones[size_t(z.reference)].bits;
      for (size_t k = 0; k < raw.size() && k < ref.size(); ++k) raw[k] ^= ref[k];
    }
    std::vector<uint8_t> packed(raw.size() * 2 + 64);
    const int32_t n = codec::implode(raw, packed);
    // A negative result from implode leaves no data, only a size word of 0.
    packed.resize(static_cast<size_t>(std::max(n, 0)));
    // The offset points at the zone's size word; zones without rows keep offset 0.
    SetU32(out, offsets + 4 * i, static_cast<uint32_t>(out.size()));
    PutU32(out, static_cast<uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

// Work file: no version word, the zone count, bytes per row, 1024 row counts, then 0 for each
// built zone and 0xFFFFFFFF for each pending or absent one, then the uncompressed bits of built
// zones with rows, in zone order and without offsets.
std::vector<uint8_t> Pvw(uint32_t bytesPerRow, const std::vector<Zone>& zones) {
  std::vector<uint8_t> out;
  PutU32(out, kZones);
  PutU32(out, bytesPerRow);
  for (uint32_t i = 0; i < kZones; ++i) PutU32(out, i < zones.size() ? zones[i].rows : 0);
  for (uint32_t i = 0; i < kZones; ++i)
    PutU32(out, i < zones.size() && zones[i].built ? 0 : 0xFFFFFFFFu);
  for (uint32_t i = 0; i < kZones && i < zones.size(); ++i) {
    const Zone& z = zones[i];
    if (!z.built || z.rows == 0) continue;
    std::vector<uint8_t> raw = z.bits;
    raw.resize(size_t{z.rows} * bytesPerRow);
    out.insert(out.end(), raw.begin(), raw.end());
  }
  return out;
}

// The stable sort keeps input order among levels of the same zone; each zone entry then gives its
// level count and the index of its first level in the sorted list, or 0 when it has none. For
// levels in zones 33, 33 and 40, zone 33 gets count 2 and first 0, and zone 40 gets count 1 and
// first 2.
std::vector<uint8_t> Alt(const std::vector<Level>& levels) {
  std::vector<uint32_t> count(kZones, 0), first(kZones, 0);
  std::vector<Level> sorted = levels;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Level& a, const Level& b) { return a.zone < b.zone; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const uint32_t z = static_cast<uint32_t>(sorted[i].zone) % kZones;
    if (count[z] == 0) first[z] = static_cast<uint32_t>(i);
    ++count[z];
  }
  std::vector<uint8_t> out;
  for (uint32_t z = 0; z < kZones; ++z) {
    PutU32(out, count[z]);
    PutU32(out, first[z]);
  }
  // After the 1024 count and first pairs come the level total and each level's low and high,
  // negatives as their 32-bit patterns.
  PutU32(out, static_cast<uint32_t>(sorted.size()));
  for (const Level& l : sorted) {
    PutU32(out, static_cast<uint32_t>(l.low));
    PutU32(out, static_cast<uint32_t>(l.high));
  }
  return out;
}

// Reads line by line; '#' cuts off the rest of a line and blank lines are skipped. The first bad
// line returns "line N: …" before any file is written.
std::string WriteFromDescription(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  uint32_t bytes = 0;
  std::vector<Zone> zones = EmptyZones();
  std::vector<Level> levels;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (kind == "bytes") {
      // The row size must appear before any zone line, since a zone is refused while bytes is
      // still 0.
      if (!(words >> bytes) || bytes == 0 || bytes > 65536) return where + "bad row size";
    } else if (kind == "zone") {
      uint32_t z = 0, rows = 0;
      std::string word;
      if (!(words >> z) || z >= kZones || !(words >> word) || word != "rows" || !(words >> rows) ||
          rows > 64 || bytes == 0)
        return where + "bad zone";
      Zone zone;
      zone.rows = rows;
      zone.bits.assign(size_t{rows} * bytes, 0);
      // Options may come in any order, but "pattern" replaces the whole bit array, so ROW:BIT
      // pairs given before it are lost; "set" is only skipped, so pairs work with or without it.
      while (words >> word) {
        if (word == "ref") {
          if (!(words >> zone.reference) || zone.reference < 0 || zone.reference >= int32_t(kZones))
            return where + "bad reference";
        } else if (word == "pattern") {
          uint32_t seed = 0;
          if (!(words >> seed)) return where + "bad pattern";
          zone.bits = PatternZone(rows, bytes, seed).bits;
        } else if (word == "pending") {
          zone.built = false;
        } else if (word == "set") {
          continue;
        } else {
          uint32_t row = 0, bit = 0;
          char colon = 0;
          std::istringstream pair(word);
          // With 4 bytes per row, "2:13" sets bit 5 of byte 2 * 4 + 1 = 9.
          if (!(pair >> row >> colon >> bit) || colon != ':' || row >= rows || bit >= bytes * 8)
            return where + "bad bit " + word;
          zone.bits[size_t{row} * bytes + bit / 8] |= uint8_t(1u << (bit % 8));
        }
      }
      // A later line for the same zone replaces the earlier one completely.
      zones[z] = std::move(zone);
    } else if (kind == "level") {
      Level l{};
      // Each level needs a zone below 1024 and low not above high.
      if (!(words >> l.zone >> l.low >> l.high) || l.zone < 0 || l.zone >= int32_t(kZones) || l.low > l.high)
        return where + "bad level";
      levels.push_back(l);
    } else {
      return where + "unknown item " + kind;
    }
  }
  // A description without a bytes line fails even when it has no other items.
  if (bytes == 0) return "no row size";
  // Writes PVZ, PVW, then ALT; a failure stops the rest and files already written stay.
  if (!platform::writeFileAtomic(name + ".PVZ", Pvz(bytes, zones)) ||
      !platform::writeFileAtomic(name + ".PVW", Pvw(bytes, zones)) ||
      !platform::writeFileAtomic(name + ".ALT", Alt(levels)))
    return "cannot write " + name;
  return {};
}

}  // namespace pvz_writer
