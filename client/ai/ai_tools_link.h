// The AI developer tools' entry points for the client core.
#pragma once

struct AiToolEntryPoints;

namespace AiToolsEntry {
const AiToolEntryPoints& EntryPoints();
}  // namespace AiToolsEntry
