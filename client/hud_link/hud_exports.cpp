// Everything the in-game display offers the client core: the HUD's panels,
// and its view of the world, which this library connects.
#include "client/hud_link/hud_exports.h"

#include "client/core/seams/hud_seam.h"
#include "client/hud/hud_panels.h"
#include "client/hud/hud_world.h"
#include "client/hud/panel_world.h"
#include "client/hud_link/panel_link.h"

namespace {
const char* missingSeam() {
  if (!PanelWorldConnected()) return "panels' world";
  if (!HudWorldConnected()) return "HUD's world";
  return nullptr;
}
}  // namespace

namespace HudLibrary {
const HudExports& Exports() {
  static const HudExports table{&Hud::Exports(), &PanelLink::Install, &missingSeam};
  return table;
}
}  // namespace HudLibrary
