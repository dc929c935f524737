// The few services the core adds over the renderer.
#include "client/core/render_services.h"

#include <cstdio>

#include "client/core/seams/ai_seam.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/settings.h"
#include "client/render/city_environment.h"
#include "client/util/call_probe.h"

bool gGlideActive = false;

int32_t DirectDeviceClass() {
  // The Direct3D device's texture format: 3 is the 4444 format of devices
  // that blend everything they draw.
  return static_cast<int32_t>(DirectTextureFormatInfo().formatCode);
}

void StartScreenBurst(int32_t ticks) {
  ScreenBurst::Start(0u, ticks, 0);
}

bool LodRampStep() {
  // The zoom ramp, at the frame's base distance scale.
  bool installed = false;
  const bool zoomed = AiToolsLink::ZoomStep(1.8f, &installed);
  if (installed) return zoomed;
  return probeCall("LodRampStep", 0) != 0;
}

void AppSetEnvMapMode(int32_t mode) {
  CityEnvironment::SetSkyVariant(mode);
}
