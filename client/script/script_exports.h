// The script machine's one table of exports, which `direct` installs in the
// client core (client/core/seams/script_seam.h).
#pragma once

struct ScriptExports;

namespace ScriptLibrary {
const ScriptExports& Exports();
}  // namespace ScriptLibrary
