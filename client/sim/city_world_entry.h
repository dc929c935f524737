// The world's objects of the city load's per-city set-up (elevators,
// fires, city 19's car, the environment), for the client core.
#pragma once

struct CityWorldExports;

namespace CityWorldEntry {
const CityWorldExports& Exports();
}  // namespace CityWorldEntry
