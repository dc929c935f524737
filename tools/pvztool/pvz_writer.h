// Writers of the visibility files: ".PVZ" (rows imploded, optionally as the
// XOR difference to a reference zone), ".PVW" work files and ".ALT" level
// tables, for tests, fuzz seeds and the sample world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvz_writer {

struct Zone {
  uint32_t rows = 0;
  std::vector<uint8_t> bits;  // rows x bytes per row
  int32_t reference = -1;     // stored as the XOR difference to this zone
  bool built = true;          // work files only
};

// 1024 zones, all without rows.
std::vector<Zone> EmptyZones();
// A zone whose every row has the bits of polygons p with (p + seed) % 3 != 0.
Zone PatternZone(uint32_t rows, uint32_t bytesPerRow, uint32_t seed);

std::vector<uint8_t> Pvz(uint32_t bytesPerRow, const std::vector<Zone>& zones);
std::vector<uint8_t> Pvw(uint32_t bytesPerRow, const std::vector<Zone>& zones);

struct Level {
  int32_t zone, low, high;
};
// Levels in zone order.
std::vector<uint8_t> Alt(const std::vector<Level>& levels);

// A description, one item a line ("#" starts a comment):
//   bytes N                      bytes per row
//   zone Z rows N [ref R] [pattern S] [set ROW:BIT ...] [pending]
//                                BIT is a polygon's index in the city mesh
//   level Z LOW HIGH
// Writes NAME.PVZ, NAME.PVW and NAME.ALT. Empty on success, else the fault.
std::string WriteFromDescription(const std::string& text, const std::string& name);

}  // namespace pvz_writer
