/*
 * Stores one draw call and runs it on request; with none stored, nothing is drawn.
 */
#include "client/render/cockpit_markers_hook.h"

namespace HudHooks {
namespace {
DrawCall gDraw = nullptr;
}  // namespace

void SetCockpitMarkers(DrawCall draw) {
  gDraw = draw;
}

void DrawCockpitMarkers() {
  if (gDraw) gDraw();
}
}  // namespace HudHooks
