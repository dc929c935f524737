// The city's buildings as the client core reaches them: bound to the loaded
// city mesh's polygons, updated, and marked at a mission's first frame.
#pragma once

struct CityBuildingsExports;

namespace CityBuildingsEntry {
const CityBuildingsExports& Exports();
}  // namespace CityBuildingsEntry
