// The AI developer tools' entry points for the client core.
#pragma once

struct AiToolEntryPoints;
struct CityVisibilityEntryPoints;

namespace AiToolsEntry {
const AiToolEntryPoints& EntryPoints();
}  // namespace AiToolsEntry

// The visibility cells and zones for the city load and the city drawing.
namespace CityVisibilityEntry {
const CityVisibilityEntryPoints& EntryPoints();
}  // namespace CityVisibilityEntry
