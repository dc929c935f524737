// Everything the AI offers the client core and the simulation, gathered
// from the modules that provide it.
#include "client/ai/ai_exports.h"

#include "client/ai/ai_tools_entry.h"
#include "client/ai/nav_entry.h"
#include "client/ai/pod_ai.h"
#include "client/ai/pvs.h"
#include "client/ai/pvs_shots.h"
#include "client/ai/unit_ai_entry.h"
#include "client/core/seams/ai_seam.h"

namespace {
// The pods' and the units' AI cores, the awareness and the rail paths in
// the simulation; the visibility builder's shots from the renderer.
void connectSimulation() {
  PodAi::Install();
  UnitAiEntry::Install();
  Pvs::SetShotRenderer(PvsShots::Installed());
}
}  // namespace

namespace AiLibrary {
const AiExports& Exports() {
  static const AiExports table{&NavGraphEntry::Exports(), &AiToolsEntry::Exports(),
                               &CityVisibilityEntry::Exports(), &connectSimulation};
  return table;
}
}  // namespace AiLibrary
