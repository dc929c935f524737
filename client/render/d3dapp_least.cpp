/*
 * Empty texture and overlay entry points: loaders and restorers report success, the texture count
 * is 0, and any index yields no surface.
 */
#include "client/render/d3dapp_least.h"

bool D3DAppLoadAllTextures() {
  return true;
}
void D3DAppReleaseAllTextures() {}
bool D3DAppReloadTextureSurface(int) {
  return true;
}

int D3DAppTextureCount() {
  return 0;
}
platform::DdSurface D3DAppTextureSurface(int) {
  return platform::DdSurface::none;
}

bool StatsInitBuffers() {
  return true;
}
void StatsReleaseBuffers() {}
void StatsResetTiming() {}
bool StatsRestoreSurfaces() {
  return true;
}
