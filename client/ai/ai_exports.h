// The AI's one table of exports, which `direct` installs in the client core
// (client/core/seams/ai_seam.h).
#pragma once

struct AiExports;

namespace AiLibrary {
const AiExports& Exports();
}  // namespace AiLibrary
