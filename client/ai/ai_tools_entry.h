// The AI developer tools' entry points for the client core.
#pragma once

struct AiToolExports;
struct CityVisibilityExports;

namespace AiToolsEntry {
const AiToolExports& Exports();
}  // namespace AiToolsEntry

// The visibility cells and zones for the city load and the city drawing.
namespace CityVisibilityEntry {
const CityVisibilityExports& Exports();
}  // namespace CityVisibilityEntry
