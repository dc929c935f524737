// Stand-ins for the framework's texture files and its frame-rate overlay
// until they are built: the client queues no framework textures, and the
// overlay has no surfaces.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"

bool D3DAppLoadAllTextures();
void D3DAppReleaseAllTextures();
bool D3DAppReloadTextureSurface(int index);
int D3DAppTextureCount();
platform::DdSurface D3DAppTextureSurface(int index);

bool StatsInitBuffers();
void StatsReleaseBuffers();
void StatsResetTiming();
// Restores and redraws the overlay's surfaces that were lost.
bool StatsRestoreSurfaces();
