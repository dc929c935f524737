// The HUD pass: the installed HUD draws it; without one (core tests) the
// call is a least-layer call.
#include "client/core/app_connect_least.h"

#include "client/core/least_layer.h"
#include "client/core/render_least.h"

void DrawHud(bool cockpit) {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->drawHud(cockpit);
  leastLayerCall("DrawHud");
}
