// The camera's visibility row, the ".ALT" level table and the builder of
// the visibility table.
//
// Zone (column c, row r), index r x 32 + c, is the 4096-unit grid square
// from (c - 16) x 4096 in grid units; the camera turns world units into grid
// units with the factor 170/256 and the builders go back with 384/256.
//
// ".ALT" file: 1024 (entry count, first entry) u32 pairs in zone order, a
// u32 entry count E, then E (low, high) i32 pairs: the height bands of a
// zone's lower floors (under bridges and decks), each with a row of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

// (key, height) pairs that space the builder's camera shots in height.
struct ShotHeightNode : ListNode {
  int32_t key = 0;
  int32_t height = 0;
};

class ShotHeights {
 public:
  static constexpr int32_t kListId = 39;
  ShotHeights() : list_(kListId) {}
  // False when a pair with the key lies nearer than `separation` in height;
  // otherwise records the pair.
  bool TryAdd(int32_t key, int32_t height, int32_t separation);
  int32_t Count() const { return list_.count(); }

 private:
  PooledList<ShotHeightNode> list_;
};

struct AltLevel {
  int32_t low = 0;
  int32_t high = 0;
};

// The level table: per zone its run of levels.
struct AltTable {
  static constexpr int32_t kBuildCapacity = 8192;
  uint32_t count[1024] = {};
  uint32_t first[1024] = {};
  std::vector<AltLevel> entries;

  std::span<const AltLevel> Levels(int32_t zone) const;
  std::vector<uint8_t> Bytes() const;
  // False when the bytes are not a consistent table (the table is then
  // left empty).
  bool Parse(std::span<const uint8_t> bytes, const char** fault = nullptr);
};

// Renders the city mesh from a point and sets the bit of every polygon it
// sees in the row. The game's software raster does this; until it is there
// a shot draws nothing.
class PvsShotRenderer {
 public:
  virtual ~PvsShotRenderer() = default;
  virtual void Shot(const WorldPoint& eye, int32_t pitch, int32_t heading, uint8_t* row,
                    uint32_t bytesPerRow) = 0;
  // Esc asked to stop between zones.
  virtual bool StopRequested() { return false; }
};

namespace Pvs {
inline constexpr int32_t kCameraScale = 170;
inline constexpr int32_t kBuildScale = 384;

// Status of the camera's zone and rows: -2 outside the grid, -4 no ground,
// -1 under the top surface, -3 on a lower floor of no level, 0 on the top
// surface (row 0), 1 over it (rows 0 and 1), 2 more than 4000 over it (rows
// 0, 1 and 2), 3 + k on level k (row 3 + k).
int32_t CameraStatus(int32_t x, int32_t y, int32_t z, int32_t* zone);
// Every frame: hands the city mesh the camera's row (or none).
void UpdateForCamera(int32_t x, int32_t y, int32_t z);
void ResetCamera();

// Reads NAME.ALT; when it is absent or refused, builds the table from the
// ground and writes the file, whole or not at all.
void LoadAlt(std::string_view cityName);
// Appends the zone's levels to the table (which the caller emptied).
void BuildAltZone(AltTable& table, int32_t column, int32_t row);
AltTable& Alt();

// The "pvs" command: builds every pending zone, then "PVS complete!".
void BuildAll();
void BuildEntry(int32_t column, int32_t row);
// Null puts back the renderer that draws nothing.
void SetShotRenderer(PvsShotRenderer* renderer);
// Shots taken since the counter was cleared, for tests.
int32_t ShotCount(int32_t row);
void ClearShotCounts();

void Reset();
}  // namespace Pvs
