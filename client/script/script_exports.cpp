/*
 * Builds the export table on first use, with CreateVRLScript as its first entry.
 */
#include "client/script/script_exports.h"

#include "client/core/seams/script_seam.h"
#include "client/script/vrl_script.h"

namespace ScriptLibrary {
const ScriptExports& Exports() {
  static const ScriptExports table{&CreateVRLScript};
  return table;
}
}  // namespace ScriptLibrary
